#include "Lib_ClsCons3.h"

#include "Lib_FrmCons3.h"
#include "Lib_FrmCons3Tree.h"
#include "Log.h"
#include "MascaraConsulta.h"

#include "data/BasesRegistradas.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <QStringDecoder>

#include <memory>

namespace query {

namespace {

using platform::InStr;
using platform::Trim;

// A stock-level setting: a stored empty text is the colour 0; the blank of a missing key
// stays, and leaves the rows plain.
QVariant nivelDeStock(const QString &valor)
{
    return valor.isEmpty() ? QVariant(0) : QVariant(valor);
}

void avisaMascaraInvalida(const QString &tabla, const QString &motivo)
{
    AvisaConsultaInvalida(tabla, "query-mask record", motivo);
}

// Text files are read as UTF-8 when they are valid UTF-8, else in the single-byte code page.
QString textoDeArchivo(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    return utf8.hasError() ? DesdeAnsi(bytes) : texto;
}

// The browse's statement: a WHERE only when the condition has more than blanks, sorted by
// the search field when there is one.
QString selectTop(int limit, const QString &columns, const QString &from, const QString &condition,
                  const QString &orderBy)
{
    QString s = QStringLiteral("SELECT TOP ") + QString::number(limit) + u' ' + columns
        + QStringLiteral(" FROM ") + from;
    if (!Trim(condition).isEmpty())
        s += QStringLiteral(" WHERE ");
    s += condition;
    if (!orderBy.isEmpty())
        s += QStringLiteral(" ORDER BY ") + orderBy;
    return s;
}

std::unique_ptr<Lib_ClsCons3> g_consulta;

} // namespace

Lib_ClsCons3::Lib_ClsCons3()
{
    try {
        MuestraStock = startup::Cfg(QStringLiteral("MostrarStockenConsultas"));
        for (int i = 0; i < 4; ++i)
            StkNivel[size_t(i)] =
                nivelDeStock(startup::Cfg(QStringLiteral("Stk_Nivel%1").arg(i + 1)));
        m_usaLike =
            platform::EqualsIgnoringCase(startup::Cfg(QStringLiteral("UsaConsultaLike")), "SI");
    } catch (const platform::VbError &) {
        platform::logCaught(lcQuery(), "Lib_ClsCons3: settings");
    }
}

int Lib_ClsCons3::LimiteFilas() const
{
    double n = 0;
    try {
        n = platform::Val(startup::Cfg(QStringLiteral("TopConsArt")));
    } catch (const platform::VbError &) {
        platform::logCaught(lcQuery(), "LimiteFilas");
    }
    n = platform::RoundHalfEven(n);
    // No limit, or one that no statement could carry, is the default.
    return n < 1 || n > 2147483647.0 ? 1000 : int(n);
}

std::optional<QString> Lib_ClsCons3::ArmaSentencia(const QString &sql, QString &CampoBusqueda,
                                                   QString &Where,
                                                   const QString &SentenciaOpcional)
{
    if (Trim(Where).size() > 1 && !Where.startsWith(u'('))
        Where = QStringLiteral(" (") + Where + QStringLiteral(") ");
    const int limite = LimiteFilas();
    if (InStr(sql, QStringLiteral("SELECT")) > 0) {
        QString s = sql;
        if (InStr(s, QStringLiteral("V_MA_ARTICULOS")) > 0)
            s = suite::utilGeneral().ReemplazaTexto(s, QStringLiteral("V_MA_ARTICULOS"),
                                                    QStringLiteral("VT_MA_ARTICULOS"));
        if (!Trim(Where).isEmpty()) {
            if (InStr(Where, QStringLiteral("WHERE")) == 0)
                Where = QStringLiteral(" WHERE ") + Where;
            s += Where;
        }
        return s;
    }
    if (gUsarMascarasConsultas) {
        std::optional<MascaraConsulta> mascara;
        try {
            mascara = BuscaMascaraConsulta(gRutaMascaraConsultas, sql);
        } catch (const platform::VbError &) {
            platform::logCaught(lcQuery(), "ArmaSentencia: query-mask file");
        }
        if (mascara)
            return sentenciaDeMascara(*mascara, CampoBusqueda, Where, limite);
    }
    if (!SentenciaOpcional.isEmpty())
        return SentenciaOpcional;
    return sentenciaConstruida(sql, CampoBusqueda, Where, limite);
}

std::optional<QString> Lib_ClsCons3::sentenciaDeMascara(const MascaraConsulta &mascara,
                                                        QString &CampoBusqueda,
                                                        const QString &Where, int limite)
{
    QString tabla = mascara.Tabla;
    QString campos = Trim(
        suite::utilGeneral().Reemplaza(mascara.Campos, QStringLiteral("|"), QStringLiteral(",")));
    if (campos.startsWith(u','))
        campos.remove(0, 1);
    if (campos.endsWith(u','))
        campos.chop(1);
    if (campos.isEmpty())
        campos = QStringLiteral("*");
    // The record's columns and condition run as written, expressions included, and nothing
    // else does: a table that is no plain name, columns that are not a list of expressions
    // or a condition that is not one expression refuse the record.
    QString motivo;
    if (!EsIdentificadorSimple(tabla))
        motivo = QStringLiteral("the table is not a plain name");
    else if (const QString f = maskPartFault(campos, MaskPart::Columns); !f.isEmpty())
        motivo = QStringLiteral("columns hold ") + f;
    else if (const QString c = maskPartFault(mascara.Condicion, MaskPart::Condition); !c.isEmpty())
        motivo = QStringLiteral("condition holds ") + c;
    const std::optional<QStringList> entradas = EntradasDeLista(campos);
    if (motivo.isEmpty() && !entradas)
        motivo = QStringLiteral("the columns are not one list");
    if (!motivo.isEmpty()) {
        avisaMascaraInvalida(tabla, motivo);
        return std::nullopt;
    }
    if (CampoBusqueda.isEmpty()) {
        if (entradas->size() < 2) {
            platform::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"),
                             platform::vbInformation | platform::vbOKOnly,
                             QStringLiteral("Aviso al operador"));
            return std::nullopt;
        }
        // The first column, an expression as a whole, searches and sorts.
        CampoBusqueda = SinAlias(entradas->first());
    }
    QString condicion = mascara.Condicion;
    if (condicion.isEmpty() && !Trim(Where).isEmpty())
        condicion = Where;
    if (platform::IsOneOf(tabla, {"VT_PROVEEDORES", "VT_CLIENTES"}) && condicion.isEmpty())
        condicion = QStringLiteral("Dada_De_Baja = 0");
    if (platform::EqualsIgnoringCase(tabla, "V_MA_ARTICULOS")) {
        tabla = QStringLiteral("VT_MA_ARTICULOS");
        if (condicion.isEmpty())
            condicion = QStringLiteral("SUSPENDIDO = 0");
    }
    const QString desde = tabla
        + (CampoBusqueda.isEmpty() ? QStringLiteral(" with(nolock) ")
                                   : QStringLiteral("  with(nolock) "));
    QString sentencia = selectTop(limite, campos, desde, condicion, CampoBusqueda);
    // The parts together, the caller's condition included, are one SELECT and no more.
    if (const QString f = singleSelectFault(sentencia); !f.isEmpty()) {
        avisaMascaraInvalida(mascara.Tabla, QStringLiteral("the statement holds ") + f);
        return std::nullopt;
    }
    return sentencia;
}

QString Lib_ClsCons3::sentenciaConstruida(const QString &tabla, QString &CampoBusqueda,
                                          const QString &Where, int limite)
{
    QString lista;
    if (platform::EqualsIgnoringCase(tabla, "V_TA_Unidad")) {
        lista = QStringLiteral("Descripcion,IdUnidad,");
        CampoBusqueda = QStringLiteral("IdUnidad");
    } else if (platform::EqualsIgnoringCase(tabla, "V_TA_DEPOSITO")) {
        lista = QStringLiteral("Descripcion,Unidad,IdDeposito,");
        CampoBusqueda = QStringLiteral("IdDeposito");
    } else if (platform::EqualsIgnoringCase(tabla, "V_TA_STATUS")) {
        lista = QStringLiteral("Descripcion,Tipo,CodigoEstado,");
        CampoBusqueda = QStringLiteral("CodigoEstado");
    } else {
        data::DB_Dll &db = data::gDB();
        ado::Recordset rs;
        try {
            db.AbrirRecordset(QStringLiteral("select top 1 * from ") + tabla, rs);
            const bool conId = platform::IsOneOf(tabla, {"v_mv_mutuales", "V_MV_TROPA_STOCK"});
            const int n = rs.State() == ado::adStateOpen ? rs.fieldCount() : 0;
            for (int i = 0; i < n; ++i) {
                const QString nombre = rs.Fields(i).Name();
                const QString columna = NombreEnSentencia(nombre);
                if (platform::IsOneOf(nombre,
                                      {"ID", "FECHAHORA_MODIFICACION", "FECHAHORA_GRABACION"})) {
                    if (conId) {
                        lista = columna + u',' + lista;
                        CampoBusqueda = columna;
                    }
                } else if (platform::IsOneOf(nombre, {"DESCRIPCION", "NOMBRE", "DETALLE"})) {
                    lista = columna + u',' + lista;
                    CampoBusqueda = columna;
                } else {
                    const bool primera = lista.isEmpty();
                    lista = columna + u',' + lista;
                    if (primera)
                        CampoBusqueda = columna;
                }
            }
        } catch (const platform::VbError &) {
            platform::logCaught(lcQuery(), "ArmaSentencia: column discovery");
        }
        db.CierraRecordset(rs);
    }
    if (lista.isEmpty())
        lista = QStringLiteral(" * ");
    else
        lista.chop(1);
    return selectTop(limite, lista, tabla, u' ' + Where, CampoBusqueda);
}

void Lib_ClsCons3::ConsultaSearch(const QString &sql, QStringList *CmpsDevueltosLlamador,
                                  const QString &Clave, QString *CampoBusquedaLlamador,
                                  QString *WhereLlamador, const QString &SentenciaOpcional,
                                  bool TreeView, const QString &ValoresDefault)
{
    QString campoBusqueda = CampoBusquedaLlamador ? *CampoBusquedaLlamador : QString();
    QString where = WhereLlamador ? *WhereLlamador : QString();
    if (gConnString.isEmpty())
        gConnString = data::gDB().gConnString;
    const std::optional<QString> sentencia =
        ArmaSentencia(sql, campoBusqueda, where, SentenciaOpcional);
    if (CampoBusquedaLlamador)
        *CampoBusquedaLlamador = campoBusqueda;
    if (WhereLlamador)
        *WhereLlamador = where;
    auto termina = [&] {
        CampoDevuelto.clear();
        if (CmpsDevueltosLlamador)
            CmpsDevueltosLlamador->clear();
    };
    if (!sentencia) {
        ValorDevuelto.clear();
        termina();
        return;
    }
    Valores.reset();
    if (TreeView) {
        auto ventana = std::make_unique<Lib_FrmCons3Tree>();
        ventana->sql = *sentencia;
        ventana->CampoDevuelto = CampoDevuelto;
        ventana->CheckBoxes = Checks;
        ventana->Form_Load();
        platform::ExecModal(*ventana);
        ValorDevuelto = ventana->ValorDevuelto;
        Valores = ventana->Valores;
        ventana->Form_Unload();
    } else {
        Cantidades.reset();
        auto ventana = std::make_unique<Lib_FrmCons3>();
        ventana->StkNivel = StkNivel;
        ventana->MuestraStock = MuestraStock;
        ventana->CfgUsaConsultaLIKE = m_usaLike;
        ventana->OrdenarPorLwv = InStr(*sentencia, QStringLiteral("ORDER BY")) == 0;
        ventana->FiltroInicial = Clave;
        ventana->CampoBusqueda = campoBusqueda;
        ventana->sql = *sentencia;
        ventana->gConnString = gConnString;
        ventana->CampoDevuelto = CampoDevuelto;
        ventana->CheckBoxes = Checks;
        ventana->UsaCantidades = UsaCantidades;
        ventana->ValoresDefault = ValoresDefault;
        if (CmpsDevueltosLlamador)
            ventana->CmpsDevueltos = *CmpsDevueltosLlamador;
        // The load gives the window empty value lists, as its first showing would.
        ventana->Form_Load();
        if (Checks)
            ventana->Modelo().desmarcaTodas();
        platform::ExecModal(*ventana);
        Valores = ventana->Valores;
        Cantidades = ventana->Cantidades;
        ValorDevuelto = ventana->ValorDevuelto;
        ventana->CampoDevuelto.clear();
        ventana->Form_Unload();
    }
    Checks = false;
    termina();
}

QString Lib_ClsCons3::opciones(const QString &Titulo, const QStringList &Opc, bool casillas,
                               bool primeraMarca)
{
    auto ventana = std::make_unique<Lib_FrmCons3>();
    ventana->Form_Load();
    ventana->PreparaLista(Titulo, casillas);
    qsizetype largo = Titulo.size();
    // Every option is listed, a single one too.
    for (const QString &o : Opc) {
        if (primeraMarca)
            ventana->AgregaOpcion(o.mid(1), o.startsWith(u'1'));
        else
            ventana->AgregaOpcion(o);
        largo = std::max(largo, o.size());
    }
    ventana->AjustaAnchoLista(int(largo));
    platform::ExecModal(*ventana);
    QString resultado;
    if (casillas)
        Valores = ventana->Valores;
    else
        resultado = ventana->ValorDevuelto;
    ventana->Form_Unload();
    return resultado;
}

QString Lib_ClsCons3::CheckOpciones(const QString &Titulo, QStringList *, const QStringList &Opc)
{
    opciones(Titulo, Opc, true, true);
    return QString();
}

QString Lib_ClsCons3::MenuOpciones(const QString &Titulo, const QStringList &Opc)
{
    return opciones(Titulo, Opc, false, false);
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString &Titulo, const QString &QueArchivo,
                                           const QString &)
{
    if (!data::ExisteArchivo(QueArchivo)) {
        platform::MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo
                         + QStringLiteral(" que desea consultar consulta "));
        return QString();
    }
    QStringList lineas;
    // A pipe put in the file's place after the check above is not waited on either.
    const platform::FileContent archivo = platform::readRegularFile(QueArchivo);
    if (archivo.ok()) {
        const QString texto = textoDeArchivo(archivo.data);
        lineas = texto.split(u'\n');
        if (!lineas.isEmpty() && lineas.last().isEmpty())
            lineas.removeLast(); // the last line's own end
        for (QString &l : lineas)
            if (l.endsWith(u'\r'))
                l.chop(1);
    } else {
        qCWarning(lcQuery) << "cannot read" << QueArchivo;
    }
    return opciones(Titulo, lineas, false, false);
}

Lib_ClsCons3 &gConsulta()
{
    if (!g_consulta)
        g_consulta = std::make_unique<Lib_ClsCons3>();
    return *g_consulta;
}

void resetConsulta()
{
    g_consulta.reset();
}

} // namespace query
