#pragma once

// What the additional-data window decides without its controls: the view of an account's
// range, the optional fields a view shows, the condition over the ranges, and the value a
// box's text becomes in its column.

#include "suite/ValorTecleado.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace account_detail {

// One row of TA_RANGOS_DATOS_ADIC, as read (Null as empty).
struct RangoDatosAdicionales {
    QString desde;
    QString hasta;
    QString vista;
};

// The trimmed view of the first range (in the given order) holding the account, compared
// trimmed, as text, without regard to case; nothing when no range holds it.
std::optional<QString> VistaDeCuenta(const std::vector<RangoDatosAdicionales> &rangos,
                                     const QString &cuenta);

// The optional fields of tab "Más Datos" a view shows, from the captions of its TA_VISTAS
// rows (compared without regard to case).
struct CamposVista {
    bool ninguno = true; // the view lists no caption at all
    bool condicion = false;
    bool limite = false;
    bool categoria = false;
};
CamposVista CamposDeVista(const QStringList &captions);

// The condition over CODIGO selecting every account of the ranges (in their order): each
// range " (LTRIM(RTRIM(CODIGO))>= '<desde>' AND LTRIM(RTRIM(CODIGO))<= '<hasta>' ) ", the
// bounds trimmed and quoted with their quotes doubled, joined by " OR "; empty for none.
QString CondicionRangos(const std::vector<RangoDatosAdicionales> &rangos);

// Typed numbers are read for their column by suite::LeeNumero (suite/ValorTecleado.h).
using suite::LeeNumero;
using suite::NumeroTecleado;
using suite::TextoNumerico;
using suite::TipoColumna;

// How a box's text is written into its PLANORADIC column.
struct ColumnaDestino {
    QString nombre;
    int tipo = 0;        // ADO type code
    long tamano = 0;     // defined size
    bool oculta = false; // the box is hidden by the account's view
    int precision = 0;   // numeric and money
    int escala = 0;
};
// CODIGO: trimmed, Null when blank. The document-type, category and condition codes: Null
// when blank or hidden, else right-aligned to 4. Other text columns: the trimmed text
// right-aligned to the column's size (a memo column: the trimmed text). Amounts and
// numbers: the number the text holds, 0 for a blank (raises VbError 3421 for a text
// LeeNumero refuses). Dates: the date the text holds (raises VbError 3421 when it holds
// none). Anything else: the trimmed text.
QVariant ValorDeCaja(const ColumnaDestino &columna, const QString &texto);

// The value a custom-field cell writes into its column: text columns take the text as
// typed; other columns Null for a blank cell; numbers as LeeNumero reads them; dates and the
// rest the text, which the database converts (raises VbError 3421 when a number or date
// column is given text that is none).
QVariant ValorDeCelda(const TipoColumna &columna, const QString &texto);

} // namespace account_detail
