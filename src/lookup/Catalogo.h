#pragma once

// What the look-up control knows of the suite's tables: which column holds the description
// and which the code, which extra condition restricts a search, which table is really read,
// which task code grants the direct add, and the search statement itself. Plain functions,
// so the whole catalogue can be checked without a window or a database.

#include <QString>
#include <QVariant>

#include <optional>

namespace lookup {

// The control's state the catalogue sets for one table.
struct EstadoCatalogo {
    QString tabla;            // the table searched
    QString campoDescripcion; // kept from the previous table when a rule sets none
    QString campoCodigo;
    QString filtroBusqueda;           // empty, or conditions each beginning with "and"
    bool respuesta = true;            // the control may be used for the table
    bool calendario = false;          // the table is "FECHA": the control picks a date
    bool esArticulos = false;         // "V_MA_ARTICULOS": off when article look-up is disabled
    bool restriccionVendedor = false; // customers and suppliers: the user's salesman only
};

// First stage, matched on `tb` as given: the columns and any change of table. `tb` is the
// caller's string and some rules rewrite it. `st.tabla` must hold `tb` trimmed already.
void PrimeraEtapa(QString &tb, EstadoCatalogo &st);
// Second stage, on `st.tabla` after the first: the fixed filters and a few more tables.
void SegundaEtapa(const QString &tb, EstadoCatalogo &st);

// The task code of ta_tareas that lets a user add to a table, and the width of a new code.
struct DerechoAlta {
    QString tarea;
    int largoCodigo = 4;
};
std::optional<DerechoAlta> DerechoAltaDe(const QString &tabla);

// Table and column names enter statements as they stand, so only plain names pass: letters,
// digits and "_" (a schema prefix "dbo." allowed), or one bracketed name without "]".
bool EsNombreTabla(const QString &nombre);
bool EsNombreColumna(const QString &nombre);
// A description entry: one column or a comma-separated list of columns.
bool EsListaColumnas(const QString &lista);

// The search of one key stroke: the first 100 rows whose description or code holds the
// text (blanks standing for any run of characters), with the table's filter.
struct ParametrosBusqueda {
    QString idLista; // price list: the articles priced in it, whatever the table
    QString tabla;
    QString campoDescripcion;
    QString campoCodigo;
    QString filtroBusqueda;
    QString texto;
};
QString SentenciaBusqueda(const ParametrosBusqueda &p);
// The column a list row takes its description from (the first of a list of columns).
QString ColumnaDescripcion(const QString &campoDescripcion);

// A code in its fixed-width form: a number right-aligned in blanks to `largo` (cut to its
// leftmost characters when longer), anything else trimmed. Without a width greater than 0
// the width is the code's own length.
QString FmtLeerCodigo(const QString &codigo, const QVariant &largo = QVariant());

// The word the add question names the table by: the name without its "v_ta_", "v_ma_",
// "ta_" and "ma_" parts.
QString PalabraTabla(const QString &tabla);

// Blanks between the description and the code of a list row, and the code's width at most.
inline constexpr int kSeparacionFila = 50;
inline constexpr int kLargoCodigoFila = 15;
// A list row: the description, 50 blanks, the code.
QString FilaLista(const QString &descripcion, const QString &codigo);
// The code of a list row: its last 15 characters after trimming, trimmed again.
QString CodigoDeFila(const QString &fila);
// The description of a list row: the row without its last 50 characters, trimmed.
QString DescripcionDeFila(const QString &fila);

} // namespace lookup
