#pragma once

// The account-code level structure: six levels (capítulo, subcapítulo, rubro, subrubro,
// cuenta, subcuenta) whose widths are company settings, their cumulative lengths, and the
// display form of a code.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

namespace startup {

// Widths of the six levels, 0 until first read.
extern qint16 gDigitosCapitulo;
extern qint16 gDigitosSubCapitulo;
extern qint16 gDigitosRubro;
extern qint16 gDigitosSubRubro;
extern qint16 gDigitosCuenta;
extern qint16 gDigitosSubCuenta;
// Cumulative lengths (end position of each level); gLargoSubCuenta is the longest code.
extern qint16 gLargoCapitulo;
extern qint16 gLargoSubCapitulo;
extern qint16 gLargoRubro;
extern qint16 gLargoSubRubro;
extern qint16 gLargoCuenta;
extern qint16 gLargoSubCuenta;

// The keys of the six widths, from capítulo to subcuenta.
extern const std::array<const char *, 6> kClavesDigitos;

struct EstructuraNiveles {
    std::array<qint16, 6> digitos{};
    std::array<qint16, 6> largos{};
};

// The structure from the six settings' texts: each width is the number the text begins
// with, rounded half to even; each cumulative length the rounded sum of the setting and
// the previous length. A value beyond an Integer raises VbError 6.
EstructuraNiveles EstructuraDesdeTextos(const std::array<QString, 6> &textos);

// The display form of a code for a given structure: "-" between the first five levels,
// the sixth (and anything longer) joined to the fifth.
QString FormateaCuentaCon(const QString &codigo, const EstructuraNiveles &niveles);

// Fill the module widths / cumulative lengths from the company settings, read at every call.
void LeeDigitosNiveles();
void LeeLargosNiveles();
// Fills both module structures from one reading of the level settings. The main window
// calls it when it loads, opens its account table and clears its panel.
void refreshLevelStructure();
// The display form of a code given without separators; reads the structure again.
QString FormateaCuenta(const QString &codigo);

// The structure as the module values hold it now.
EstructuraNiveles EstructuraActual();

} // namespace startup
