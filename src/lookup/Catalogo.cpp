#include "Catalogo.h"

#include "data/SqlText.h"
#include "platform/Vb.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <initializer_list>

namespace lookup {

namespace {

bool igual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool unoDe(const QString &t, std::initializer_list<const char *> nombres)
{
    for (const char *n : nombres)
        if (igual(t, QLatin1String(n)))
            return true;
    return false;
}

bool empiezaCon(const QString &t, const char *prefijo)
{
    return t.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive);
}

// "ID" and the name after `desde` characters, a final S of either case dropped.
QString raiz(const QString &tb, int desde, bool quitaS = true)
{
    QString r = QStringLiteral("ID") + tb.mid(desde);
    if (quitaS && r.endsWith(u's', Qt::CaseInsensitive))
        r.chop(1);
    return r;
}

void columnas(EstadoCatalogo &st, const QString &descripcion, const QString &codigo)
{
    st.campoDescripcion = descripcion;
    st.campoCodigo = codigo;
}

} // namespace

void PrimeraEtapa(QString &tb, EstadoCatalogo &st)
{
    const QString &t = tb;
    if (unoDe(t, {"vt_clientes", "vt_proveedores"})) {
        columnas(st, QStringLiteral("Razon_Social"), QStringLiteral("Codigo"));
    } else if (unoDe(t, {"V_TA_Cpte", "TA_COMPROBANTES"})) {
        columnas(st, QStringLiteral("Descripcion"), QStringLiteral("Codigo"));
        tb = QStringLiteral("VT_TA_Cpte");
    } else if (igual(t, QStringLiteral("V_TA_PERCEPCION"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("IDPERCEPCION"));
    } else if (igual(t, QStringLiteral("V_TA_RETENCIONES"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("IDRETENCION"));
    } else if (igual(t, QStringLiteral("V_TA_UNIDADNEGOCIO"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"));
    } else if (igual(t, QStringLiteral("V_ta_PoliticaPrecios"))) {
        columnas(st, QStringLiteral("Descripcion"), QStringLiteral("codigo"));
    } else if (igual(t, QStringLiteral("V_TA_CATEGORIAARTICULO"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("idcategoria"));
    } else if (unoDe(t,
                     {"V_TA_ORIGEN", "V_TA_DESTINO", "V_TA_CATEGORIA", "V_TA_CPRA_VTA",
                      "V_TA_MotivoStock", "V_TA_Rubros", "V_TA_TipoArticulo", "V_TA_Unidad",
                      "V_TA_Tareas", "V_TA_Tecnicos", "V_TA_Deposito", "V_TA_MotivoCpra",
                      "V_TA_MotivoVta", "V_TA_Bancos", "V_TA_Cajas"})) {
        QString codigo = raiz(t, 5);
        if (igual(t, QStringLiteral("V_TA_CPRA_VTA")))
            codigo = QStringLiteral("IDCOND_CPRA_VTA");
        else if (igual(t, QStringLiteral("V_TA_TipoArticulo")))
            codigo = QStringLiteral("IDTIPO");
        else if (igual(t, QStringLiteral("V_TA_Cajas")))
            codigo = QStringLiteral("IDCajas");
        columnas(st,
                 igual(t, QStringLiteral("V_TA_Tecnicos")) ? QStringLiteral("NOMBRE")
                                                           : QStringLiteral("DESCRIPCION"),
                 codigo);
    } else if (unoDe(t,
                     {"P_TA_EstadoCivil", "P_TA_Parentesco", "P_TA_ESTADOPOSTULANTE",
                      "P_TA_TITULOs", "P_TA_IDIOMAS", "P_TA_Areas", "P_TA_EstadoBusqueda",
                      "P_TA_Grupos", "P_TA_MotivoEgreso", "P_TA_ObraSocial", "P_TA_ZONARESIDENCIA",
                      "P_MA_Empresas", "P_TA_FormasDePago", "P_TA_CentroMedico",
                      "P_TA_Categorizacion", "P_TA_CONOCIMIENTOS", "P_TA_NIVELESTUDIO"})) {
        columnas(st,
                 igual(t, QStringLiteral("P_MA_Empresas")) ? QStringLiteral("NombreEmpresa")
                                                           : QStringLiteral("Descripcion"),
                 raiz(t, 5, !igual(t, QStringLiteral("P_TA_Areas"))));
    } else if (igual(t, QStringLiteral("P_SINDICATOS"))) {
        columnas(st, QStringLiteral("Descripcion"), QStringLiteral("IdSindicato"));
    } else if (igual(t, QStringLiteral("P_TA_Funciones"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), raiz(t, 5, false));
    } else if (unoDe(t,
                     {"TA_Rubros", "TA_TipoArticulo", "TA_MotivoStock", "TA_Deposito",
                      "TA_Categoria"})) {
        columnas(st, QStringLiteral("DESCRIPCION"),
                 igual(t, QStringLiteral("TA_TipoArticulo")) ? QStringLiteral("IDTIPO")
                                                             : raiz(t, 3));
    } else if (igual(t, QStringLiteral("P_MA_Clientes"))) {
        columnas(st, QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"));
    } else if (igual(t, QStringLiteral("TA_Cpte"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"));
    } else if (igual(t, QStringLiteral("V_MA_MANTENIMIENTOS"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"));
    } else if (igual(t, QStringLiteral("V_TA_VENDEDORES"))) {
        columnas(st, QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"));
    } else if (igual(t, QStringLiteral("V_MA_ARTICULOS"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), raiz(t, 5));
        st.esArticulos = true;
    } else if (igual(t, QStringLiteral("V_MV_COTIZAR"))) {
        columnas(st, QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"));
    } else if (igual(t, QStringLiteral("MA_ARTICULOS"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), raiz(t, 3));
    } else if (igual(t, QStringLiteral("MA_MODELOS"))) {
        columnas(st, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    } else if (igual(t, QStringLiteral("MA_CHOFERES"))) {
        columnas(st, QStringLiteral("APELLIDO"), QStringLiteral("CODIGO"));
    } else if (igual(t, QStringLiteral("MA_DESTINATARIOS"))) {
        columnas(st, QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"));
    } else if (igual(t, QStringLiteral("MA_VEHICULOS"))) {
        columnas(st, QStringLiteral("PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO"),
                 QStringLiteral("PATENTE"));
    } else if (igual(t, QStringLiteral("MV_EJERCICIOS"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("PERIODO"));
    } else if (igual(t, QStringLiteral("TA_USUARIOS"))) {
        columnas(st, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    } else if (igual(t.mid(0, 3), QStringLiteral("TA_"))
               || igual(t.mid(4, 3), QStringLiteral("TA_"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"));
        if (empiezaCon(t, "FIS_")) {
            tb = tb.mid(4);
            st.tabla = tb;
        }
        if (igual(tb, QStringLiteral("TA_COMPROBANTES_1"))) {
            tb = QStringLiteral("TA_COMPROBANTES");
            st.tabla = tb;
        }
    } else if (empiezaCon(t, "PLANOR")) {
        columnas(st, QStringLiteral("Descripcion"), QStringLiteral("Codigo"));
    } else if (igual(t.mid(0, 3), QStringLiteral("MA_"))) {
        const QString seis = t.left(6);
        columnas(st,
                 unoDe(seis, {"MA_PRO", "MA_VEN", "MA_TRA", "MA_CON", "MA_AGE", "MA_CLI"})
                     ? QStringLiteral("Razon_Social")
                     : QStringLiteral("Descripcion"),
                 QStringLiteral("Codigo"));
    } else if (igual(t.mid(0, 3), QStringLiteral("[MA"))) {
        if (igual(t.left(6), QStringLiteral("[MA_CA")))
            columnas(st, QStringLiteral("nombre"), QStringLiteral("Codigo"));
    } else if (igual(t.mid(0, 3), QStringLiteral("MV_"))) {
        if (igual(t.left(6), QStringLiteral("MV_PRO")))
            columnas(st, QStringLiteral("ASUNTO"), QStringLiteral("ID"));
    } else if (unoDe(t, {"SERIE", "MPAGO"})) {
        columnas(st, QStringLiteral("Descripcion"), QStringLiteral("CodigoOpcional"));
        st.tabla = QStringLiteral("VT_MP_PAGOS");
    } else if (igual(t, QStringLiteral("TC"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"));
        tb = QStringLiteral("TA_COMPROBANTES");
        st.tabla = tb;
    } else if (igual(t, QStringLiteral("V_TA_MOTIVOS"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"));
    } else if (igual(t, QStringLiteral("FECHA"))) {
        st.calendario = true;
    } else {
        st.respuesta = false;
    }
}

void SegundaEtapa(const QString &tb, EstadoCatalogo &st)
{
    const QString t = st.tabla;
    if (igual(t, QStringLiteral("PLANOR_CAJAYBANCO"))) {
        st.tabla = QStringLiteral("PLANOR");
        st.filtroBusqueda = QStringLiteral("and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and "
                                           "titulo = 0 AND CAJAYBANCO = 1");
        st.respuesta = true;
    } else if (igual(t, QStringLiteral("PLANOR"))) {
        st.filtroBusqueda = QStringLiteral(" and Dada_De_Baja = 0 ");
        st.respuesta = true;
    } else if (igual(t, QStringLiteral("PLANOR/SOLOIMPUTABLES"))) {
        st.tabla = QStringLiteral("PLANOR");
        st.filtroBusqueda = QStringLiteral(
            " and (TIPOVISTA IS NULL OR TIPOVISTA = '') AND (MEDIODEPAGO IS NULL OR "
            "MEDIODEPAGO = '' OR MEDIODEPAGO = 'RI' OR MEDIODEPAGO = 'RG' OR MEDIODEPAGO = "
            "'RB')  AND TITULO = 0 AND Dada_De_Baja = 0 ");
        st.respuesta = true;
    } else if (unoDe(t, {"VT_PROVEEDORES", "VT_CLIENTES"})) {
        st.filtroBusqueda = QStringLiteral("and Dada_De_Baja = 0");
        st.restriccionVendedor = true;
    } else if (unoDe(t, {"V_MA_ARTICULOS", "VT_MA_ARTICULOS"})) {
        // The first stage does not know the articles' view; it has the table's columns.
        if (igual(t, QStringLiteral("VT_MA_ARTICULOS")))
            columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("IDARTICULO"));
        st.filtroBusqueda = QStringLiteral("and SUSPENDIDO = 0");
        st.respuesta = true;
    } else if (igual(t, QStringLiteral("MA_CONTACTOS"))) {
        columnas(st, QStringLiteral("Nombre_y_Apellido"), QStringLiteral("IdContacto"));
        st.respuesta = true;
    } else if (igual(t, QStringLiteral("V_TA_FAMILIAS"))) {
        columnas(st, QStringLiteral("DESCRIPCION"), QStringLiteral("IDFAMILIA"));
        st.tabla = tb;
        st.respuesta = true;
    }
}

std::optional<DerechoAlta> DerechoAltaDe(const QString &tabla)
{
    const QString t = tabla.trimmed();
    if (unoDe(t,
              {"TA_ESTADOS",        "TA_CCOSTO",        "TA_CLASIFICACIONES", "TA_TIPOVEHICULO",
               "TA_MARCAVEHICULO",  "TA_PAISES",        "TA_TIPICOS",         "TA_TIPODOCUMENTO",
               "V_TA_Bancos",       "V_Ta_Cajas",       "V_TA_Categoria",     "V_TA_Cpra_Vta",
               "V_TA_DEPOSITO",     "V_TA_DESTINO",     "V_TA_MotivoCpra",    "V_TA_MotivoStock",
               "V_TA_MotivoVta",    "V_TA_Origen",      "V_TA_Rubros",        "V_TA_STATUS",
               "V_TA_Tecnicos",     "V_TA_TIPOACEITES", "V_TA_TipoArticulo",  "V_TA_Unidad",
               "V_TA_UnidadNegocio"}))
        return DerechoAlta{QStringLiteral("D010301"), 4};
    if (igual(t, QStringLiteral("V_TA_VENDEDORES")))
        return DerechoAlta{QStringLiteral("D010160"), 4};
    if (igual(t, QStringLiteral("V_MA_MANTENIMIENTOS")))
        return DerechoAlta{QStringLiteral("D010180"), 25};
    return std::nullopt;
}

bool EsNombreColumna(const QString &nombre)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(nombre.trimmed()).hasMatch();
}

bool EsNombreTabla(const QString &nombre)
{
    static const QRegularExpression re(
        QStringLiteral("^((dbo\\.)?[A-Za-z_][A-Za-z0-9_]*|\\[[^\\]\\[';\\x00-\\x1f]+\\])$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(nombre.trimmed()).hasMatch();
}

bool EsListaColumnas(const QString &lista)
{
    const QStringList partes = lista.split(u',');
    for (const QString &p : partes)
        if (!EsNombreColumna(p))
            return false;
    return true;
}

QString ColumnaDescripcion(const QString &campoDescripcion)
{
    return campoDescripcion.section(u',', 0, 0).trimmed();
}

QString SentenciaBusqueda(const ParametrosBusqueda &p)
{
    QString texto = p.texto;
    texto.replace(u' ', u'%');
    const QString patron = data::quotedLiteral(u'%' + texto + u'%');
    const QString filtro =
        p.filtroBusqueda.trimmed().isEmpty() ? QString() : u' ' + p.filtroBusqueda.trimmed();
    if (!p.idLista.trimmed().isEmpty()) {
        return QStringLiteral("SELECT TOP 100 DESCRIPCION, v_ma_articulos.IDarticulo "
                              "FROM v_ma_articulos INNER JOIN v_ma_precios "
                              "ON v_ma_articulos.idarticulo = v_ma_precios.idarticulo "
                              "AND v_ma_precios.idlista = %1 "
                              "WHERE (v_ma_articulos.idarticulo LIKE %2 OR Descripcion LIKE %2)"
                              "%3 ORDER BY DESCRIPCION")
            .arg(data::quotedLiteral(FmtLeerCodigo(p.idLista, 4)), patron, filtro);
    }
    if (igual(p.tabla.trimmed(), QStringLiteral("MA_MODELOS"))) {
        return QStringLiteral("SELECT TOP 100 NOMBRE FROM MA_MODELOS WHERE NOMBRE LIKE %1 "
                              "GROUP BY NOMBRE")
            .arg(patron);
    }
    // A description made of several columns is compared column by column; the list row
    // shows the first of them.
    QStringList condiciones;
    for (const QString &c : p.campoDescripcion.split(u','))
        condiciones << c.trimmed() + QStringLiteral(" LIKE ") + patron;
    condiciones << p.campoCodigo + QStringLiteral(" LIKE ") + patron;
    // The table's filter applies to every match, so the alternatives go in parentheses.
    return QStringLiteral("SELECT TOP 100 %1, %2 FROM %3 WHERE (%4)%5 ORDER BY %6")
        .arg(p.campoDescripcion, p.campoCodigo, p.tabla.trimmed(),
             condiciones.join(QStringLiteral(" OR ")), filtro,
             ColumnaDescripcion(p.campoDescripcion));
}

QString FmtLeerCodigo(const QString &codigo, const QVariant &largo)
{
    int ancho = int(codigo.size());
    if (largo.isValid() && !largo.isNull()) {
        bool ok = false;
        const double v = largo.toDouble(&ok);
        if (ok && std::lround(v) > 0)
            ancho = int(std::lround(v));
    }
    if (!platform::IsNumeric(codigo))
        return codigo.trimmed();
    const QString t = codigo.trimmed();
    return t.size() >= ancho ? t.left(ancho) : t.rightJustified(ancho, u' ');
}

QString PalabraTabla(const QString &tabla)
{
    QString t = tabla;
    for (const char *p : {"v_ta_", "v_ma_", "ta_", "ma_"})
        t.remove(QLatin1String(p), Qt::CaseInsensitive);
    return t;
}

QString FilaLista(const QString &descripcion, const QString &codigo)
{
    return descripcion + QString(kSeparacionFila, u' ') + codigo;
}

QString CodigoDeFila(const QString &fila)
{
    return platform::Trim(platform::Trim(fila).right(kLargoCodigoFila));
}

QString DescripcionDeFila(const QString &fila)
{
    return platform::Trim(fila.left(std::max<qsizetype>(0, fila.size() - kSeparacionFila)));
}

} // namespace lookup
