#pragma once

// The date side of the look-up control without its widgets: month names, days of a month,
// the first column of a month in a Sunday-first grid, and the key mask of a date box.

#include <QString>

namespace lookup {

// "Enero" .. "Diciembre"; empty for a number outside 1 to 12.
QString NombreDeMes(int numero);
// The number of a month name, any case; 0 for any other text.
int NumeroDeMes(const QString &nombre);
// Days of a month; 0 for a month outside 1 to 12.
int DiasDelMes(int mes, int año);
// The grid column (0 Sunday .. 6 Saturday) of the first day of the month; -1 when invalid.
int ColumnaPrimerDia(int mes, int año);

// The key mask of a date box (dd/mm/yyyy): what the box holds and where its caret goes
// after one key (a platform key code). The box never receives the key itself.
struct TextoConCursor {
    QString texto;
    int cursor = 0;
};
TextoConCursor MascaraFecha(const QString &texto, int cursor, int largoMaximo, int tecla);

} // namespace lookup
