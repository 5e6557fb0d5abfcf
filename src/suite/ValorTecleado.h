#pragma once

// A number typed into a box or a grid cell, read for the column that is to store it, before
// anything is written: a text that is no number, or a number the column cannot hold, is
// refused with a message that names the field. The database would read only the leading
// number of such a text ("12abc" as 12), or refuse the whole row with an overflow that names
// no field.

#include <QString>
#include <QVariant>

namespace suite {

// What a column keeps of a number: its ADO type and, for numeric and money, the digits it
// keeps and the decimals among them (10 digits for money: smallmoney).
struct TipoColumna {
    int tipo = 0;
    int precision = 0;
    int escala = 0;
};

// True for the column types that hold numbers and amounts (ADO's type codes).
bool EsTipoNumerico(int tipoAdo);

// A number as typed, read for its column. The text is the number whole: a sign, digits with
// one "." or one "," before the decimals, an exponent; nothing else ("12abc" and "1o000" are
// no numbers). A number the column cannot keep (more whole digits than it has, beyond its
// range, decimals in a whole-number column) is refused too. `rechazo` names the field
// (`rotulo`); a blank text gives neither value nor refusal.
struct NumeroTecleado {
    QVariant valor; // Currency (money), Decimal (numeric), qlonglong, double
    QString rechazo;
};
NumeroTecleado LeeNumero(const QString &texto, const QString &rotulo, const TipoColumna &columna);

// A typed number as LeeNumero reads it: trimmed, a lone "," (the locale's decimal comma, as
// the editors type it) read as the decimal point.
QString TextoNumerico(const QString &texto);

// Why `texto`, typed for the field `campo` of a column of that type, cannot be stored (as
// LeeNumero refuses it); empty when it can, and for a column that holds no number.
QString RechazoNumero(const QString &texto, int tipoAdo, const QString &campo, int precision = 0,
                      int escala = 0);

// Why `texto`, typed for the field `campo` of a text column of `tamano` characters, cannot be
// stored: it is longer than the column ("El valor del campo ... no puede superar los N
// caracteres."); empty when it fits, and for a column that holds no text of a fixed size.
QString RechazoLargo(const QString &texto, int tipoAdo, const QString &campo, long tamano);

} // namespace suite
