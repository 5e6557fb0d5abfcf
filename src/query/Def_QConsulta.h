#pragma once

// The look-up resolver behind F5 in a code box: for a table named by the box's tag it knows
// the key column, the describing columns and a further column worth returning, lets the
// query engine show the rows and returns the chosen code.

#include <QString>

namespace query {

// The catalogue alone: sets the three column names for the tables it knows (and rewrites
// two table names); a table it does not know keeps what the caller passed.
void CatalogoQConsulta(QString &Tabla, QString &CampoDescripcion, QString &Codigo,
                       QString &CampoExtra);

// True when the query-mask file is in the program folder and this program is not one of
// the suite's programs that must not use it.
bool MascaraDisponible();

// Browses the table and returns the chosen code in `Codigo` (empty when nothing was
// chosen) and, through the mask path, the chosen row's extra column in `CampoExtra`. With
// no mask file and `ConsultaSinMascara` false it only fills the column names.
void QConsulta(QString &Tabla, QString &CampoDescripcion, QString &Codigo, QString &CampoExtra,
               bool ConsultaSinMascara, QString &Where);

} // namespace query
