// Replication of a master-row change to the points of sale and the company group.

#include "ModGruposEmp.h"

#include "Destinos.h"
#include "Log.h"

#include "Pendientes.h"

#include "ado/Ado.h"
#include "data/ConexionServidor.h"
#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "data/SqlText.h"
#include "data/ValueText.h"
#include "platform/Dialogs.h"
#include "platform/Amounts.h"
#include "platform/ErrorSteps.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"
#include "startup/Sentencias.h"
#include "suite/UtilGeneral.h"
#include "suite/VentanaProgreso.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

#include <optional>
#include <vector>

namespace replication {

namespace {

// The user chose to leave the replication in the error dialog.
struct LlamadaAbandonada {};

// The target's link was lost during the call and it could not be reopened.
struct DestinoPerdido {};

// One step under the module's error handler: Retry runs it again, Ignore goes on after it,
// any other answer leaves the whole call. True when the step ran to its end.
template <class F>
bool runStep(F &&f)
{
    for (;;) {
        try {
            f();
            return true;
        } catch (const platform::VbError &e) {
            const int r =
                data::TratamientoErrores(e, std::nullopt, QStringLiteral("ActualizaGEmpresas"));
            if (r == platform::ActionRetry)
                continue;
            if (r == platform::ActionNext)
                return false;
            throw LlamadaAbandonada{};
        }
    }
}

bool mismo(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- Names and values in statements ----

// A table token must name one table: letters, digits, "_" and "-" (a few code tables of
// the suite carry one), or such a name in brackets.
bool esNombreTabla(const QString &tabla)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z0-9_\\-]+$"));
    static const QRegularExpression corchetes(QStringLiteral("^\\[[A-Za-z0-9_\\- ]+\\]$"));
    return simple.match(tabla).hasMatch() || corchetes.match(tabla).hasMatch();
}

QString sinCorchetes(const QString &nombre)
{
    if (nombre.startsWith(QLatin1Char('[')) && nombre.endsWith(QLatin1Char(']')))
        return nombre.mid(1, nombre.size() - 2);
    return nombre;
}

// The data-access object knows the kinds of the column type numbers.
bool esTipoNumerico(int tipo)
{
    const data::DB_Dll &db = data::gDB();
    return db.ADONumeric(tipo) || db.ADOCurrency(tipo);
}

bool esTipoFecha(int tipo)
{
    return data::gDB().adodate(tipo);
}

QString textoDe(const QVariant &v)
{
    try {
        return data::standardText(v);
    } catch (const platform::VbError &) {
        return v.toString();
    }
}

// A date and time as a literal, to the millisecond the column keeps.
QString literalFecha(const QDateTime &f)
{
    if (!f.isValid() || f.time().msec() == 0)
        return suite::utilGeneral().FechaSQL(f);
    return u'\'' + f.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'\'';
}

// A column value as a statement binds it, by the column's type. Text keeps every character
// and its letter case, so a text reading "Null" stays that text; only a real Null is Null.
// A floating-point value stays the double it is; a number or a date held as text binds as
// that number (exactly) or that date.
QVariant valorLigado(const QVariant &v, int tipo)
{
    if (v.isNull())
        return QVariant();
    if (tipo == ado::adBoolean) {
        if (v.typeId() == QMetaType::Bool)
            return int(v.toBool());
        const QString t = textoDe(v);
        return int(!t.isEmpty() && startup::EsVerdadero(t));
    }
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v;
    if ((v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        && std::isfinite(v.toDouble()))
        return v.toDouble();
    const QString texto = textoDe(v);
    if (esTipoNumerico(tipo)) {
        static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        const QString n = platform::Trim(texto).replace(QLatin1Char(','), QLatin1Char('.'));
        if (numero.match(n).hasMatch())
            if (const auto d = platform::Decimal::fromText(n))
                return QVariant::fromValue(*d);
    }
    if (esTipoFecha(tipo)) {
        if (const auto f = platform::DateTimeFromText(texto))
            return *f;
    }
    return texto;
}

// A bound value written as a literal: two values are compared in this form (as written,
// so a change of letter case alone counts as a change).
QString literalLigado(const QVariant &b)
{
    if (b.isNull())
        return QStringLiteral("NULL");
    switch (b.typeId()) {
    case QMetaType::QDateTime:
        return literalFecha(b.toDateTime());
    case QMetaType::QDate:
        return suite::utilGeneral().FechaSQL(b.toDate());
    case QMetaType::QString:
        return data::quotedLiteral(b.toString());
    default:
        return platform::exactText(b).value_or(b.toString());
    }
}

QString literal(const QVariant &v, int tipo)
{
    return literalLigado(valorLigado(v, tipo));
}

// A statement with `?` marks and the values they take, in order.
struct Ligada {
    QString texto;
    QVariantList valores;

    // The statement with its values written in, for the error log only: never run.
    QString conValores() const
    {
        QString out;
        qsizetype siguiente = 0;
        bool enLiteral = false;
        for (const QChar c : texto) {
            enLiteral = enLiteral != (c == u'\'');
            if (c == u'?' && !enLiteral && siguiente < valores.size())
                out += literalLigado(valores.at(siguiente++));
            else
                out += c;
        }
        return out;
    }
};

// The operation switches of a target: whether it takes inserts, updates and deletes.
struct Switches {
    bool inserta = false;
    bool actualiza = false;
    bool borra = false;

    // Points of sale take every operation.
    static Switches todas() { return {true, true, true}; }
    // A text of digits whose first, second and third characters allow each when "1".
    static Switches de(const QString &tipos)
    {
        const auto permite = [&](int i) { return tipos.mid(i, 1) == QLatin1String("1"); };
        return {permite(0), permite(1), permite(2)};
    }
};

// A target whose disk is full: the company has the change, the record of pending changes
// brings it there at a later save.
QString avisoDiscoLleno(const QString &quien)
{
    return QStringLiteral("No hay espacio libre en el disco de ") + quien
        + QStringLiteral(": el cambio no se grabó allí.\r\n\r\nQuedó pendiente y se grabará "
                         "en una próxima grabación, cuando haya espacio en el disco.");
}

// The notice of a target that could not be opened: a full disk told as such, anything
// else as the usual notice.
QString avisoSinConexion(data::DB_Dll &intento, const QString &aviso, const QString &quien)
{
    ado::Errors &errores = intento.gCnn().errors();
    if (errores.Count() == 0 || errores.Item(0).NativeError != ado::nativeDiskFull)
        return aviso;
    qCWarning(lcReplication) << "target of" << quien
                             << "not opened:" << errores.Item(0).Description;
    return avisoDiscoLleno(QStringLiteral("la base de datos del ") + quien);
}

// How a key value is told apart: as the server compares text (any case, trailing blanks
// not counted).
QString textoClave(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("\x01NULL");
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return literalFecha(v.toDateTime());
    return platform::RTrim(textoDe(v)).toUpper();
}

// ---- Rows read into memory ----

struct Filas {
    QStringList nombres;
    std::vector<int> tipos;
    QHash<QString, int> indice; // upper-case name -> position
    std::vector<std::vector<QVariant>> filas;

    int posicion(const QString &nombre) const
    {
        return indice.value(sinCorchetes(nombre).toUpper(), -1);
    }

    // A value as it is compared, formed once however many targets use it.
    const QString &literalDe(size_t fila, int columna) const
    {
        if (m_literales.size() != filas.size())
            m_literales.assign(filas.size(), std::vector<QString>(size_t(nombres.size())));
        QString &l = m_literales[fila][size_t(columna)];
        if (l.isNull())
            l = literal(filas[fila][size_t(columna)], tipos[size_t(columna)]);
        return l;
    }

    QVariant valorDe(size_t fila, int columna) const
    {
        return valorLigado(filas[fila][size_t(columna)], tipos[size_t(columna)]);
    }

private:
    mutable std::vector<std::vector<QString>> m_literales;
};

// A floating-point value no float column holds (an infinity or a NaN an older build let
// in): no target can take it as the number it is, and a text in its place would make the
// copy differ from the company.
void compruebaFlotantes(const Filas &f)
{
    for (const auto &fila : f.filas)
        for (size_t c = 0; c < fila.size(); ++c) {
            const QVariant &v = fila[c];
            if ((v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                && !std::isfinite(v.toDouble()))
                throw platform::VbError(
                    ado::adErrDataOverflow,
                    QStringLiteral("El campo %1 tiene un valor fuera del rango de un número "
                                   "(%2): el cambio no se repite en las otras bases de datos. "
                                   "Corrija ese valor y grabe de nuevo.")
                        .arg(f.nombres.value(int(c)), textoDe(v)),
                    QStringLiteral("ActualizaGEmpresas"));
        }
}

Filas leeFilas(ado::Recordset &rs)
{
    Filas f;
    const int n = rs.fieldCount();
    for (int i = 0; i < n; ++i) {
        ado::Field &campo = rs.Fields(i);
        f.nombres << campo.Name();
        f.tipos.push_back(campo.Type());
        f.indice.insert(campo.Name().toUpper(), i);
    }
    for (; !rs.EOF_(); rs.MoveNext()) {
        std::vector<QVariant> fila;
        fila.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            fila.push_back(rs.Fields(i).Value());
        f.filas.push_back(std::move(fila));
    }
    return f;
}

// ---- Which points of sale take a table ----

enum class GrupoTablas { Articulos, Precios, Cuentas, Tablas, Configuracion, Ninguno };

GrupoTablas grupoPuntoVenta(const QString &tabla)
{
    static const QHash<QString, GrupoTablas> grupos = [] {
        QHash<QString, GrupoTablas> g;
        const auto add = [&g](std::initializer_list<const char *> nombres, GrupoTablas grupo) {
            for (const char *n : nombres)
                g.insert(QString::fromLatin1(n).toUpper(), grupo);
        };
        add({"V_MA_ARTICULOS", "V_MA_INSUMOS", "S_TA_EQUIV", "V_MA_ARTCATREL"},
            GrupoTablas::Articulos);
        add({"V_MA_PRECIOS", "V_MA_PRECIOSCAB", "V_MA_Precios_Borrador"}, GrupoTablas::Precios);
        add({"PLANOR", "VT_CLIENTES", "VT_PROVEEDORES", "PLANORADIC", "MA_CLAVEPIN"},
            GrupoTablas::Cuentas);
        add({"TA_CCOSTO",       "TA_CONDIVA",     "TA_CUENTASIVA",      "TA_ESTADOS",
             "TA_MONEDAS",      "TA_PAISES",      "TA_TAREAS",          "TA_TIPODOCUMENTO",
             "TA_TIPOVEHICULO", "TA_USUARIOS",    "V_TA_BANCOS",        "V_TA_CAJAS",
             "V_TA_CATEGORIA",  "V_TA_COLORES",   "V_TA_CPRA_VTA",      "V_TA_CPRA_VTADIAS",
             "V_TA_DEPOSITO",   "V_TA_FAMILIAS",  "V_TA_INPUT_COMPRAS", "V_TA_INPUT_VENTAS",
             "V_TA_MOTIVOCPRA", "V_TA_MOTIVOVTA", "V_TA_MOTIVOSTOCK",   "V_TA_PERCEPCION",
             "V_TA_ORIGEN",     "V_TA_RUBROS",    "V_TA_STATUS",        "V_TA_TAREAS",
             "V_TA_TECNICOS",   "V_TA_UNIDAD",    "V_TA_UNIDADNEGOCIO", "V_TA_VENDEDORES"},
            GrupoTablas::Tablas);
        add({"TA_CONFIGURACION"}, GrupoTablas::Configuracion);
        return g;
    }();
    return grupos.value(tabla.toUpper(), GrupoTablas::Ninguno);
}

// The V_TA_TPV flags that keep a group of tables away from a point of sale.
constexpr std::array<const char *, 4> kExcepciones = {"OL_ExceptoArticulos", "OL_ExceptoPrecios",
                                                      "OL_ExceptoCuentas", "OL_ExceptoTablas"};

// The flag of kExcepciones for a group of tables; -1 for the configuration table, which
// every point of sale takes.
int excepcionDe(GrupoTablas grupo)
{
    switch (grupo) {
    case GrupoTablas::Articulos:
        return 0;
    case GrupoTablas::Precios:
        return 1;
    case GrupoTablas::Cuentas:
        return 2;
    case GrupoTablas::Tablas:
        return 3;
    default:
        return -1;
    }
}

// A flag of V_TA_TPV: Null is false, any value that is not zero true.
bool isFlagSet(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = platform::Trim(textoDe(v));
    return !t.isEmpty() && startup::EsVerdadero(t);
}

// ---- One replication call ----

class Replica {
public:
    Replica(const Change &cambio, const QString &condicion, const OmisionesReplica &omisiones = {})
        : m_operacion(cambio.operation), m_valores(cambio.keys),
          m_columnas(ColumnasDeValores(cambio.table)), m_condicionLlamada(condicion),
          m_omisiones(omisiones)
    {
        m_tabla = platform::Replace(cambio.table, QStringLiteral("@ADMIN_"), QString());
        // The access rows are named by their window in the singular: they are the rows of
        // PLANOR_USUARIOS (each key value names its own column).
        if (mismo(m_tabla, QStringLiteral("PLANOR_USUARIO")))
            m_tabla = QStringLiteral("PLANOR_USUARIOS");
    }

    ResultadoReplica ejecuta()
    {
        if (!prepara()) {
            m_resultado.rehusada = true;
            return m_resultado;
        }
        try {
            puntosDeVenta();
            grupo();
        } catch (const LlamadaAbandonada &) {
            qCWarning(lcReplication) << "replication of" << m_tabla << "left by the user";
            m_resultado.abandonada = true;
            if (!m_destinoEnCurso.isEmpty())
                m_resultado.fallidos << m_destinoEnCurso;
        }
        return m_resultado;
    }

private:
    bool escribe() const
    {
        return m_operacion == ReplicaGraba || m_operacion == ReplicaActualiza
            || m_operacion == ReplicaBorra;
    }

    bool prepara()
    {
        if (!esNombreTabla(m_tabla)) {
            qCWarning(lcReplication) << "replication refused: not a table name:" << m_tabla;
            return false;
        }
        m_claves = ObtieneCamposClave(m_tabla);
        m_sqlTabla = NombreSql(m_tabla);
        // The marker makes a reading address the base table, never a security synonym.
        m_lectura =
            EsIdentificadorSimple(m_tabla) ? QStringLiteral("@Admin_") + m_tabla : m_sqlTabla;
        if (!m_condicionLlamada.isEmpty()) {
            m_condicion = m_condicionLlamada.contains(QLatin1String("WHERE "), Qt::CaseInsensitive)
                ? m_condicionLlamada
                : QStringLiteral(" WHERE ") + m_condicionLlamada;
            // The condition follows the table name in every statement.
            if (!m_condicion.startsWith(QLatin1Char(' ')))
                m_condicion.prepend(QLatin1Char(' '));
        }
        m_donde.texto = m_condicion;
        for (size_t i = 0; i < m_valores.size(); ++i) {
            const KeyValue &k = m_valores[i];
            if (k.kind == KeyValue::None)
                continue;
            // The statements name the program's own key column of the slot.
            const QString &columna = m_columnas[i];
            if (columna.isEmpty()) {
                qCWarning(lcReplication)
                    << "replication refused:" << m_tabla << "has no key column" << i + 1;
                return false;
            }
            const QString y =
                m_condicion.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
            // The rows are read with the value written in; every write binds it.
            m_condicion += y + columna + QStringLiteral(" = ") + LiteralDe(k);
            m_donde.texto += y + columna + QStringLiteral(" = ?");
            m_donde.valores << k.bound();
        }
        if (m_condicion.isEmpty()) {
            qCWarning(lcReplication)
                << "replication refused: no key value nor condition for" << m_tabla;
            return false;
        }
        return true;
    }

    // ---- Targets ----

    // Whether the target is tried now. A target that already has the change is passed over;
    // one that failed earlier in the same run is passed over and counted as failed again.
    bool intenta(const QString &destino)
    {
        m_resultado.tomada = true;
        if (m_omisiones.hechos.contains(destino))
            return false;
        if (m_omisiones.caidos.contains(destino)) {
            m_resultado.fallidos << destino;
            return false;
        }
        m_destinoEnCurso = destino;
        return true;
    }

    void registra(bool ok)
    {
        (ok ? m_resultado.hechos : m_resultado.fallidos) << m_destinoEnCurso;
        m_destinoEnCurso.clear();
    }

    void puntosDeVenta()
    {
        const GrupoTablas grupo = grupoPuntoVenta(m_tabla);
        if (grupo == GrupoTablas::Ninguno)
            return;
        data::DB_Dll &db = data::gDB();
        Filas tpv;
        ado::Recordset rs;
        const bool leida = runStep([&] {
            db.AbrirRecordset(QStringLiteral("SELECT Codigo, Descripcion, Server, DBName, "
                                             "Usuario, PassWord, OL_ExceptoArticulos, "
                                             "OL_ExceptoPrecios, OL_ExceptoCuentas, "
                                             "OL_ExceptoTablas FROM V_TA_TPV  with(nolock)  "
                                             "WHERE INTERNET = 0 AND BAJA = 0 ORDER BY CODIGO "),
                              rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
            if (rs.State() == ado::adStateOpen)
                tpv = leeFilas(rs);
        });
        db.CierraRecordset(rs);
        // Without the list no point of sale can be said to have the change.
        if (!leida) {
            m_resultado.fallidos << QStringLiteral("PV");
            return;
        }
        const auto valor = [&](const std::vector<QVariant> &fila, const char *columna) {
            const int i = tpv.posicion(QString::fromLatin1(columna));
            return i < 0 ? QVariant() : fila[size_t(i)];
        };
        const auto texto = [&](const std::vector<QVariant> &fila, const char *columna) {
            return textoDe(valor(fila, columna));
        };
        for (const auto &fila : tpv.filas) {
            const int excepto = excepcionDe(grupo);
            if (excepto >= 0 && isFlagSet(valor(fila, kExcepciones[size_t(excepto)])))
                continue;
            if (!intenta(QStringLiteral("PV:") + platform::Trim(texto(fila, "Codigo"))))
                continue;
            const QString servidor =
                startup::QuitaHastaBarra(platform::Trim(texto(fila, "Server")));
            const QString base = platform::Trim(texto(fila, "DBName"));
            const QString usuario = platform::Trim(texto(fila, "Usuario"));
            const QString clave = ClaveLegible(platform::Trim(texto(fila, "PassWord")));
            const QString quien = QStringLiteral("Punto de ventas ") + texto(fila, "Descripcion");
            const QString aviso = QStringLiteral("No se pudo conectar al ") + quien;
            // Tests the point of sale afresh, which also records in V_TA_TPV whether it
            // answered.
            const auto prueba = [&] {
                bool conectado = false;
                runStep([&] {
                    conectado = startup::ConectaBaseRemota(texto(fila, "Server"), base, usuario,
                                                           clave, texto(fila, "Codigo"));
                });
                data::DB_Dll &remota = data::gDBRemota();
                if (remota.gOpenFlag) {
                    runStep([&] { remota.gCnn().Close(); });
                    remota.gOpenFlag = false;
                }
                return conectado;
            };
            const auto sinConexion = [&](data::DB_Dll &intento) {
                registra(false);
                platform::MsgBox(avisoSinConexion(intento, aviso, quien), platform::vbInformation,
                                 QStringLiteral("Aviso al operador"));
            };
            // A point of sale already reached stays open while it answers, and is recorded
            // as connected as its test would record it; the others are tested first.
            data::DB_Dll *destino = DestinoVivo(servidor, base, usuario, clave);
            if (destino) {
                runStep([&] {
                    db.EjecutaConsultaSQL(
                        QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 1 WHERE CODIGO = ?"),
                        {valor(fila, "Codigo")});
                });
            } else {
                if (!prueba()) {
                    sinConexion(data::gDBRemota());
                    continue;
                }
                runStep([&] { destino = &ConectaBaseDestino(servidor, base, usuario, clave); });
                if (!destino || !destino->gOpenFlag) {
                    registra(false);
                    platform::MsgBox(destino ? avisoSinConexion(*destino, aviso, quien) : aviso,
                                     platform::vbInformation, QStringLiteral("Aviso al operador"));
                    continue;
                }
            }
            try {
                registra(replicaEn(*destino, Switches::todas()));
            } catch (const DestinoPerdido &) {
                // Gone during the call: told, and its test records it as disconnected.
                prueba();
                sinConexion(data::gDBRemota());
            }
        }
    }

    void grupo()
    {
        AjustesGrupo ajustes;
        bool habilitada = false;
        std::optional<AjustesGrupo> *deLaCorrida = m_omisiones.ajustes;
        const bool leidos = runStep([&] {
            if (deLaCorrida && deLaCorrida->has_value()) {
                ajustes = **deLaCorrida;
            } else {
                ajustes = LeeAjustesGrupo();
                if (deLaCorrida)
                    *deLaCorrida = ajustes;
            }
            habilitada = TomaElGrupo(m_tabla, ajustes);
        });
        if (!leidos) {
            m_resultado.fallidos << QStringLiteral("GRUPO");
            return;
        }
        if (!habilitada || !intenta(QStringLiteral("GRUPO")))
            return;
        data::DB_Dll *destino = nullptr;
        runStep([&] {
            destino = &ConectaBaseDestino(ajustes.servidor, ajustes.base, ajustes.usuario,
                                          ajustes.clave);
        });
        const QString aviso =
            QStringLiteral("No se pudo conectar a la base de datos del grupo de empresas ")
            + ajustes.base + QStringLiteral(" Server: ") + ajustes.servidor;
        if (!destino || !destino->gOpenFlag) {
            registra(false);
            platform::MsgBox(
                destino ? avisoSinConexion(*destino, aviso,
                                           QStringLiteral("grupo de empresas ") + ajustes.base)
                        : aviso,
                platform::vbInformation, QStringLiteral("Aviso al operador"));
            return;
        }
        try {
            registra(replicaEn(*destino, Switches::de(ajustes.tipos)));
        } catch (const DestinoPerdido &) {
            registra(false);
            platform::MsgBox(aviso, platform::vbInformation, QStringLiteral("Aviso al operador"));
        }
    }

    // A target whose link was lost and could not be reopened ends its part of the call.
    static void compruebaEnlace(data::DB_Dll &destino)
    {
        if (destino.gOpenFlag && destino.gCnn().State() == ado::adStateOpen)
            return;
        qCWarning(lcReplication) << "target" << destino.gDBName << "on" << destino.gServidor
                                 << "lost during the replication";
        throw DestinoPerdido{};
    }

    // ---- One target ----

    // True when the target has the change afterwards (or the switches keep it away).
    bool replicaEn(data::DB_Dll &destino, const Switches &permite)
    {
        if (!escribe())
            return true;
        if (m_operacion == ReplicaBorra) {
            if (permite.borra)
                return ejecuta(
                    destino,
                    {QStringLiteral("DELETE FROM ") + m_sqlTabla + m_donde.texto, m_donde.valores},
                    false);
            return true;
        }
        std::vector<ColumnaDestino> columnas;
        if (!runStep([&] { columnas = ColumnasDestino(destino, m_tabla); })) {
            compruebaEnlace(destino);
            return false;
        }
        if (columnas.empty()) {
            // The table is missing on this target: reading it tells the user why.
            if (leeDestino(destino))
                qCWarning(lcReplication) << "no columns of" << m_tabla << "on" << destino.gDBName;
            return false;
        }
        const Filas *origen = fuente();
        if (!origen)
            throw LlamadaAbandonada{};
        if (origen->filas.empty()) {
            qCInfo(lcReplication) << "no source row of" << m_tabla << "for" << m_condicion;
            return true;
        }
        if (const auto clavesOrigen = posicionesDeClave(*origen, columnas))
            return replicaPorClave(destino, columnas, *origen, *clavesOrigen, permite);
        return replicaSinClave(destino, columnas, *origen, permite.inserta, permite.actualiza);
    }

    // Where the table's key columns stand among the source columns; nothing when the table
    // has no key, or a key column is missing in the source or on the target.
    std::optional<std::vector<int>> posicionesDeClave(const Filas &origen,
                                                      const std::vector<ColumnaDestino> &columnas)
    {
        std::vector<int> posiciones;
        for (const QString &c : m_claves) {
            if (c.isEmpty())
                break;
            const int p = origen.posicion(c);
            const bool enDestino =
                std::any_of(columnas.begin(), columnas.end(), [&](const ColumnaDestino &d) {
                    return mismo(d.nombre, sinCorchetes(c));
                });
            if (p < 0 || !enDestino)
                return std::nullopt;
            posiciones.push_back(p);
        }
        if (posiciones.empty())
            return std::nullopt;
        return posiciones;
    }

    // Each source row is found on the target by its full key, so every row of a multi-row
    // selection (the cost-centre lines of an account) arrives.
    bool replicaPorClave(data::DB_Dll &destino, const std::vector<ColumnaDestino> &columnas,
                         const Filas &origen, const std::vector<int> &clavesOrigen,
                         const Switches &permite)
    {
        std::optional<Filas> actuales;
        std::vector<int> clavesDestino;
        QHash<QString, int> enDestino;
        for (size_t r = 0; r < origen.filas.size(); ++r) {
            platform::DoEvents();
            if (permite.inserta) {
                // The insert itself tests that the key is absent: one statement for a new row.
                const auto hecho = insertaSiFalta(destino, columnas, origen, r,
                                                  condicionDeFila(origen, r, clavesOrigen));
                if (!hecho)
                    return false;
                if (*hecho)
                    continue;
            }
            if (!permite.actualiza)
                continue;
            if (!actuales) {
                actuales = leeDestino(destino);
                if (!actuales)
                    return false;
                for (const QString &c : m_claves) {
                    if (c.isEmpty())
                        break;
                    clavesDestino.push_back(actuales->posicion(c));
                }
                if (std::any_of(clavesDestino.begin(), clavesDestino.end(),
                                [](int i) { return i < 0; }))
                    return false;
                for (size_t i = 0; i < actuales->filas.size(); ++i)
                    enDestino.insert(claveDe(actuales->filas[i], clavesDestino), int(i));
            }
            const auto it = enDestino.constFind(claveDe(origen.filas[r], clavesOrigen));
            if (it == enDestino.constEnd())
                continue;
            if (!actualiza(destino, origen, r, *actuales, size_t(*it),
                           condicionDeFila(*actuales, size_t(*it), clavesDestino)))
                return false;
        }
        return true;
    }

    // A table without key columns: the caller's condition alone names the rows; a target
    // without them takes every source row, one with them is updated from the first.
    bool replicaSinClave(data::DB_Dll &destino, const std::vector<ColumnaDestino> &columnas,
                         const Filas &origen, bool inserta, bool actualizaFilas)
    {
        const std::optional<Filas> actuales = leeDestino(destino);
        if (!actuales)
            return false;
        if (actuales->filas.empty()) {
            if (!inserta)
                return true;
            for (size_t r = 0; r < origen.filas.size(); ++r) {
                platform::DoEvents();
                if (!ejecuta(destino, textoInsert(columnas, origen, r), true))
                    return false;
            }
        } else if (actualizaFilas) {
            return actualiza(destino, origen, 0, *actuales, 0, m_donde);
        }
        return true;
    }

    static QString claveDe(const std::vector<QVariant> &fila, const std::vector<int> &posiciones)
    {
        QString k;
        for (int i : posiciones)
            k += textoClave(fila[size_t(i)]) + QChar(0x1f);
        return k;
    }

    // The target's rows under the call's condition.
    std::optional<Filas> leeDestino(data::DB_Dll &destino)
    {
        std::optional<Filas> actuales;
        runStep([&] {
            ado::Recordset rs;
            destino.AbrirRecordset(QStringLiteral("SELECT * FROM ") + m_lectura + m_condicion, rs,
                                   nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
            if (rs.State() == ado::adStateOpen)
                actuales = leeFilas(rs);
            destino.CierraRecordset(rs);
        });
        if (!actuales) {
            compruebaEnlace(destino);
            qCWarning(lcReplication)
                << "target rows of" << m_tabla << "could not be read on" << destino.gDBName;
        }
        return actuales;
    }

    // The source rows, read once per call from the company database.
    const Filas *fuente()
    {
        if (m_fuente)
            return &*m_fuente;
        data::DB_Dll &db = data::gDB();
        bool leidas = false;
        Filas filas;
        runStep([&] {
            ado::Recordset rs;
            db.AbrirRecordset(QStringLiteral("SELECT * FROM ") + m_lectura + m_condicion, rs,
                              nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
            if (rs.State() == ado::adStateOpen) {
                filas = leeFilas(rs);
                db.CierraRecordset(rs);
                // Refused before any target is written.
                compruebaFlotantes(filas);
                leidas = true;
            }
            db.CierraRecordset(rs);
        });
        if (!leidas) {
            qCWarning(lcReplication) << "source rows of" << m_tabla << "could not be read";
            return nullptr;
        }
        m_fuente = std::move(filas);
        return &*m_fuente;
    }

    // The condition that names one row by its full key, the values bound.
    Ligada condicionDeFila(const Filas &filas, size_t fila,
                           const std::vector<int> &posiciones) const
    {
        Ligada w;
        for (size_t i = 0; i < posiciones.size(); ++i) {
            w.texto += w.texto.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
            const QVariant valor = filas.valorDe(fila, posiciones[i]);
            if (valor.isNull()) {
                w.texto += m_claves[i] + QStringLiteral(" IS NULL");
                continue;
            }
            w.texto += m_claves[i] + QStringLiteral(" = ?");
            w.valores << valor;
        }
        return w;
    }

    struct ListasInsert {
        QString nombres;
        QString marcas; // one "?" for each name
        QVariantList valores;
    };

    // The column list and the values of a source row: the target's insertable columns that
    // the company's table also has (a column the company lacks keeps the target's default).
    // Targets of one schema have the same columns: the lists of the last target serve the next.
    const ListasInsert &listasInsert(const std::vector<ColumnaDestino> &columnas,
                                     const Filas &origen, size_t fila)
    {
        const auto mismaColumna = [](const ColumnaDestino &a, const ColumnaDestino &b) {
            return a.insertable == b.insertable && a.nombre == b.nombre
                && a.nombreSql == b.nombreSql;
        };
        if (m_listas && m_listas->fila == fila
            && std::equal(columnas.begin(), columnas.end(), m_listas->columnas.begin(),
                          m_listas->columnas.end(), mismaColumna))
            return m_listas->listas;
        QStringList nombres;
        ListasInsert listas;
        for (const ColumnaDestino &c : columnas) {
            const int p = c.insertable ? origen.posicion(c.nombre) : -1;
            if (p < 0)
                continue;
            nombres << c.nombreSql;
            listas.valores << origen.valorDe(fila, p);
        }
        listas.nombres = nombres.join(u',');
        listas.marcas =
            nombres.isEmpty() ? QString() : QStringLiteral(",?").repeated(nombres.size()).mid(1);
        m_listas = ListasDeFila{columnas, fila, std::move(listas)};
        return m_listas->listas;
    }

    Ligada textoInsert(const std::vector<ColumnaDestino> &columnas, const Filas &origen,
                       size_t fila)
    {
        const ListasInsert &l = listasInsert(columnas, origen, fila);
        return {QStringLiteral("INSERT INTO ") + m_sqlTabla + QLatin1Char('(') + l.nombres
                    + QStringLiteral(")  VALUES (") + l.marcas + QLatin1Char(')'),
                l.valores};
    }

    // Inserts the row unless its key is on the target already. True when inserted, False
    // when the key was there, nothing when the target refused the statement.
    std::optional<bool> insertaSiFalta(data::DB_Dll &destino,
                                       const std::vector<ColumnaDestino> &columnas,
                                       const Filas &origen, size_t fila,
                                       const Ligada &condicionFila)
    {
        const ListasInsert &l = listasInsert(columnas, origen, fila);
        if (l.nombres.isEmpty()) {
            qCWarning(lcReplication) << m_tabla << "has no column to insert on" << destino.gDBName;
            return std::nullopt;
        }
        long insertadas = 0;
        if (!ejecuta(destino,
                     {QStringLiteral("INSERT INTO ") + m_sqlTabla + QLatin1Char('(') + l.nombres
                          + QStringLiteral(") SELECT ") + l.marcas
                          + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") + m_sqlTabla
                          + condicionFila.texto + QLatin1Char(')'),
                      l.valores + condicionFila.valores},
                     true, &insertadas))
            return std::nullopt;
        return insertadas > 0;
    }

    bool actualiza(data::DB_Dll &destino, const Filas &origen, size_t fila, const Filas &actuales,
                   size_t actual, const Ligada &condicion)
    {
        static const QStringList excluidas = {QStringLiteral("ID"), QStringLiteral("IMAGE"),
                                              QStringLiteral("OBSERVACIONES"),
                                              QStringLiteral("DescripcionAdicional")};
        QStringList cambios;
        Ligada sentencia;
        for (int i = 0; i < actuales.nombres.size(); ++i) {
            const QString &nombre = actuales.nombres.at(i);
            if (excluidas.contains(nombre, Qt::CaseInsensitive))
                continue;
            const int p = origen.posicion(nombre);
            if (p < 0)
                continue;
            // Compared as written, so a change of letter case alone is repeated too.
            if (origen.literalDe(fila, p) == actuales.literalDe(actual, i))
                continue;
            cambios << NombreSql(nombre) + QStringLiteral("=?");
            sentencia.valores << origen.valorDe(fila, p);
        }
        if (cambios.isEmpty())
            return true;
        sentencia.texto = QStringLiteral("UPDATE ") + m_sqlTabla + QStringLiteral(" SET ")
            + cambios.join(QStringLiteral(", ")) + condicion.texto;
        sentencia.valores += condicion.valores;
        return ejecuta(destino, sentencia, false);
    }

    // Runs a statement on the target; a refusal is written to AUX_ERR and told to the user.
    bool ejecuta(data::DB_Dll &destino, const Ligada &sentencia, bool esInsert,
                 long *afectadas = nullptr)
    {
        bool ejecutada = false;
        runStep([&] {
            destino.EjecutaConsultaSQL(sentencia.texto, sentencia.valores, afectadas);
            ejecutada = true;
        });
        ado::Errors &errores = destino.gCnn().errors();
        if (ejecutada && errores.Count() == 0)
            return true;
        // A target that went away refused nothing: it is told as one not reached.
        compruebaEnlace(destino);
        ado::Error primero;
        if (errores.Count() > 0)
            primero = errores.Item(0);
        else
            primero.Description = QStringLiteral("No se pudo ejecutar la sentencia");
        const QString descripcion = data::SinClave(primero.Description, destino.gUserPassWord);
        qCWarning(lcReplication) << "target" << destino.gDBName << "refused:" << descripcion;
        runStep([&] {
            startup::RegistraErrorSQL(sentencia.conValores(),
                                      platform::ExeName() + QLatin1Char('/') + destino.gServidor,
                                      primero.NativeError, descripcion);
        });
        suite::ventanaProgreso().CierraProgreso();
        if (primero.NativeError == ado::nativeDiskFull) {
            platform::MsgBox(
                avisoDiscoLleno(QStringLiteral("la base de datos ") + destino.gDBName),
                platform::vbInformation, QStringLiteral("Atención"));
        } else if (esInsert) {
            platform::MsgBox(QStringLiteral("Error en base de datos ") + descripcion,
                             platform::vbInformation, QStringLiteral("Atencion"));
        } else {
            platform::MsgBox(descripcion + QStringLiteral("\r\n")
                                 + QStringLiteral("No se pudo actualizar la base de datos ")
                                 + destino.gDBName + QStringLiteral(" Server: ")
                                 + destino.gServidor,
                             platform::vbCritical, QStringLiteral("Atención"));
        }
        return false;
    }

    QString m_tabla;
    long m_operacion;
    std::array<KeyValue, 6> m_valores;
    std::array<QString, 6> m_columnas; // the key column each value stands for
    QString m_condicionLlamada;
    std::array<QString, 8> m_claves;
    QString m_sqlTabla;
    QString m_lectura;
    QString m_condicion; // the rows read, with the key values written in
    Ligada m_donde;      // the same rows for a write, the key values bound
    std::optional<Filas> m_fuente;
    struct ListasDeFila {
        std::vector<ColumnaDestino> columnas;
        size_t fila;
        ListasInsert listas;
    };
    std::optional<ListasDeFila> m_listas;
    OmisionesReplica m_omisiones;
    ResultadoReplica m_resultado;
    QString m_destinoEnCurso;
};

} // namespace

void ActualizaGEmpresas(const QString &Tabla, long Operacion, const QString &Valor1,
                        const QString &Valor2, const QString &Valor3, const QString &Valor4,
                        const QString &Valor5, const QString &Valor6, const QString &Condicion,
                        const QString &Reservado, bool Indicador)
{
    Q_UNUSED(Reservado)
    Q_UNUSED(Indicador)
    // The values come in SQL form: each literal becomes the typed value it writes; anything
    // else the caller wrote stays a condition of its own on that key column.
    const QString valores[6] = {Valor1, Valor2, Valor3, Valor4, Valor5, Valor6};
    const std::array<QString, 6> columnas = ColumnasDeValores(Tabla);
    Change cambio;
    cambio.table = Tabla;
    cambio.operation = Operacion;
    QString condicion = Condicion;
    for (size_t i = 0; i < 6; ++i) {
        if (valores[i].isEmpty())
            continue;
        if (std::optional<KeyValue> v = ValorDeLiteral(valores[i]); v && !columnas[i].isEmpty()) {
            v->column = columnas[i];
            cambio.keys[i] = *v;
        } else if (columnas[i].isEmpty()) {
            qCWarning(lcReplication)
                << "replication refused:"
                << platform::Replace(Tabla, QStringLiteral("@ADMIN_"), QString())
                << "has no key column" << i + 1;
            return;
        } else {
            condicion += (condicion.isEmpty() ? QString() : QStringLiteral(" AND ")) + columnas[i]
                + QStringLiteral(" = ") + valores[i];
        }
    }
    Replica(cambio, condicion).ejecuta();
}

bool AlcanceReplica::toma(const QString &Tabla)
{
    const QString tabla = platform::Replace(Tabla, QStringLiteral("@ADMIN_"), QString());
    try {
        if (!m_ajustes)
            m_ajustes = LeeAjustesGrupo();
        if (TomaElGrupo(tabla, *m_ajustes))
            return true;
    } catch (const platform::VbError &) {
        platform::logCaught(lcReplication(), "AlcanceReplica: group settings");
        return true;
    }
    const GrupoTablas grupo = grupoPuntoVenta(tabla);
    if (grupo == GrupoTablas::Ninguno)
        return false;
    if (!m_puntosDeVenta && !m_sinLista) {
        data::DB_Dll &db = data::gDB();
        try {
            QStringList columnas;
            for (const char *c : kExcepciones)
                columnas << QString::fromLatin1(c);
            ado::Recordset rs = db.gCnn().Execute(db.SS_TSinonimos(
                QStringLiteral("SELECT ") + columnas.join(u',')
                + QStringLiteral(" FROM V_TA_TPV WHERE INTERNET = 0 AND BAJA = 0")));
            std::vector<std::array<bool, 4>> puntos;
            for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
                std::array<bool, 4> excepto{};
                for (size_t i = 0; i < excepto.size(); ++i)
                    excepto[i] = isFlagSet(rs.Fields(int(i)).Value());
                puntos.push_back(excepto);
            }
            m_puntosDeVenta = std::move(puntos);
        } catch (const platform::VbError &) {
            platform::logCaught(lcReplication(), "AlcanceReplica: points of sale");
            m_sinLista = true;
        }
    }
    if (m_sinLista)
        return true;
    const int e = excepcionDe(grupo);
    return std::any_of(
        m_puntosDeVenta->begin(), m_puntosDeVenta->end(),
        [&](const std::array<bool, 4> &excepto) { return e < 0 || !excepto[size_t(e)]; });
}

ResultadoReplica ReplicaEnDestinos(const Change &cambio, const QString &Condicion,
                                   const OmisionesReplica &Omisiones)
{
    return Replica(cambio, Condicion, Omisiones).ejecuta();
}

} // namespace replication
