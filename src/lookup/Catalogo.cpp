#include "Catalogo.h"

#include "CatalogoTablas.h"

#include "data/SqlText.h"
#include "platform/Text.h"
#include "platform/Vb.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <initializer_list>

namespace lookup {

namespace {

void columnas(EstadoCatalogo &st, const QString &descripcion, const QString &codigo)
{
    st.campoDescripcion = descripcion;
    st.campoCodigo = codigo;
}

// The second stage, on the table about to be searched: a fixed filter, another table, or
// columns the first stage does not know.
struct ReglaBusqueda {
    const char *tabla;
    const char *filtro = "";
    const char *tablaBuscada = nullptr;
    const char *descripcion = nullptr; // with `codigo`; nullptr keeps the columns
    const char *codigo = nullptr;
    bool soloVendedor = false;    // the user's salesman's rows only; the answer stays as it is
    bool buscaNombreDado = false; // the name the caller gave is searched
};

constexpr ReglaBusqueda kReglasBusqueda[] = {
    {"PLANOR_CAJAYBANCO",
     "and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and titulo = 0 AND CAJAYBANCO = 1", "PLANOR"},
    {"PLANOR", " and Dada_De_Baja = 0 "},
    {"PLANOR/SOLOIMPUTABLES",
     " and (TIPOVISTA IS NULL OR TIPOVISTA = '') AND (MEDIODEPAGO IS NULL OR MEDIODEPAGO = '' "
     "OR MEDIODEPAGO = 'RI' OR MEDIODEPAGO = 'RG' OR MEDIODEPAGO = 'RB')  AND TITULO = 0 AND "
     "Dada_De_Baja = 0 ",
     "PLANOR"},
    {"VT_PROVEEDORES", "and Dada_De_Baja = 0", nullptr, nullptr, nullptr, true},
    {"VT_CLIENTES", "and Dada_De_Baja = 0", nullptr, nullptr, nullptr, true},
    {"V_MA_ARTICULOS", "and SUSPENDIDO = 0"},
    // The first stage does not know the articles' view; it has the table's columns.
    {"VT_MA_ARTICULOS", "and SUSPENDIDO = 0", nullptr, "DESCRIPCION", "IDARTICULO"},
    {"MA_CONTACTOS", "", nullptr, "Nombre_y_Apellido", "IdContacto"},
    {"V_TA_FAMILIAS", "", nullptr, "DESCRIPCION", "IDFAMILIA", false, true},
};

} // namespace

void PrimeraEtapa(QString &tb, EstadoCatalogo &st)
{
    const CatalogueRow *row = findCatalogueRow(tb, CatalogueReader::LookupControl);
    if (!row) {
        st.respuesta = false;
        return;
    }
    if (row->description)
        columnas(st, QString::fromLatin1(row->description), keyColumn(*row, tb));
    if (row->cut > 0) {
        tb = tb.mid(row->cut);
        st.tabla = tb;
    }
    if (row->renameTo)
        tb = QString::fromLatin1(row->renameTo);
    if (row->searchTable)
        st.tabla = QString::fromLatin1(row->searchTable);
    if (row->effect == CatalogueEffect::DatePicker)
        st.calendario = true;
    if (row->effect == CatalogueEffect::Articles)
        st.esArticulos = true;
}

void SegundaEtapa(const QString &tb, EstadoCatalogo &st)
{
    const auto regla = std::find_if(
        std::begin(kReglasBusqueda), std::end(kReglasBusqueda),
        [&](const ReglaBusqueda &r) { return platform::EqualsIgnoringCase(st.tabla, r.tabla); });
    if (regla == std::end(kReglasBusqueda))
        return;
    if (regla->tablaBuscada)
        st.tabla = QString::fromLatin1(regla->tablaBuscada);
    if (regla->buscaNombreDado)
        st.tabla = tb;
    if (*regla->filtro)
        st.filtroBusqueda = QString::fromLatin1(regla->filtro);
    if (regla->descripcion)
        columnas(st, QString::fromLatin1(regla->descripcion), QString::fromLatin1(regla->codigo));
    if (regla->soloVendedor)
        st.restriccionVendedor = true;
    else
        st.respuesta = true;
}

std::optional<DerechoAlta> DerechoAltaDe(const QString &tabla)
{
    const QString t = tabla.trimmed();
    if (platform::IsOneOf(
            t, {"TA_ESTADOS",        "TA_CCOSTO",        "TA_CLASIFICACIONES", "TA_TIPOVEHICULO",
                "TA_MARCAVEHICULO",  "TA_PAISES",        "TA_TIPICOS",         "TA_TIPODOCUMENTO",
                "V_TA_Bancos",       "V_Ta_Cajas",       "V_TA_Categoria",     "V_TA_Cpra_Vta",
                "V_TA_DEPOSITO",     "V_TA_DESTINO",     "V_TA_MotivoCpra",    "V_TA_MotivoStock",
                "V_TA_MotivoVta",    "V_TA_Origen",      "V_TA_Rubros",        "V_TA_STATUS",
                "V_TA_Tecnicos",     "V_TA_TIPOACEITES", "V_TA_TipoArticulo",  "V_TA_Unidad",
                "V_TA_UnidadNegocio"}))
        return DerechoAlta{QStringLiteral("D010301"), 4};
    if (platform::EqualsIgnoringCase(t, QStringLiteral("V_TA_VENDEDORES")))
        return DerechoAlta{QStringLiteral("D010160"), 4};
    if (platform::EqualsIgnoringCase(t, QStringLiteral("V_MA_MANTENIMIENTOS")))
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
    // What is typed is found as typed: its own %, _ and [ are no wildcards; only the blanks
    // stand for any run of characters.
    QString texto = data::likeText(p.texto);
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
    if (platform::EqualsIgnoringCase(p.tabla.trimmed(), QStringLiteral("MA_MODELOS"))) {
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
