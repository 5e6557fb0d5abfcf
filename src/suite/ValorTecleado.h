#pragma once

// A number typed into a box or a grid cell, checked against the type of the column that is to
// store it, before anything is written: a text that is no number, or a number the column
// cannot hold, is refused with a message that names the field. The database would read only
// the leading number of such a text, or refuse the whole row naming no field.

#include <QString>

namespace suite {

// True for the column types that hold numbers and amounts (ADO's type codes).
bool EsTipoNumerico(int tipoAdo);

// Why `texto`, typed for the field `campo` of a column of that type, cannot be stored: it is
// no number (letters, a number with a tail), or the column cannot hold it. Empty when it can,
// and for a blank text or a column that holds no number. `precision` and `escala` are the
// column's digits and decimals as declared (0: a decimal of SQL Server's widest, 38 digits;
// 10 for money: smallmoney).
QString RechazoNumero(const QString &texto, int tipoAdo, const QString &campo, int precision = 0,
                      int escala = 0);

} // namespace suite
