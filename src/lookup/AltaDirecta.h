#pragma once

// The direct add of a new code from the look-up control: the typed text becomes the
// description of a new row with the next free code, in one transaction on the control's
// own connection; a new purchase or sales reason also gets its input settings for the
// eight VAT conditions. Two workstations adding at once never get the same code: when the
// code was taken meanwhile, the add starts again with the next number.

#include <QString>
#include <QVariant>

#include <functional>

namespace ado {
class Connection;
}

namespace lookup {

struct DatosAlta {
    QString texto; // the typed description, trimmed
    QString tabla;
    QString campoCodigo;
    QString campoDescripcion;
    QString cuenta; // written with a new maintenance
    int largoCodigo = 4;
};

struct ResultadoAlta {
    enum Estado { Hecho, Duplicado, SinFilas, Error };
    Estado estado = Error;
    QString codigo;    // the new code as stored (right-aligned)
    QString sentencia; // the insert of the new row, once built
    QString error;     // the database's message on Error
};

// How many times an add starts again after its code was taken by another workstation.
inline constexpr int kIntentosAlta = 5;

ResultadoAlta EjecutaAltaDirecta(ado::Connection &cn, const DatosAlta &datos);

// The code after the greatest one (Null or no row: the first), right-aligned to `largo`;
// a number as wide as `largo` or wider is kept whole. Raises VbError 6 past 32 bits.
QString SiguienteCodigo(const QVariant &maximo, int largo);
// The stored description: 50 characters, then without "," and "'".
QString DescripcionNueva(const QString &texto);

// Tests: runs between reading the greatest code and writing the new row, where another
// workstation's add can slip in.
void FijaAntesDeInsertar(std::function<void()> accion);

} // namespace lookup
