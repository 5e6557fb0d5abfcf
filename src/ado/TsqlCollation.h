#pragma once

#include <QChar>

// The text order of the embedded engine: SQL Server's Modern_Spanish_CI_AS.
// - Case is ignored; accents count, but only after the letters: an accented letter sorts
//   with its base letter ("Ágil" < "Árbol" < "Banco"), and of two texts that differ only
//   in accents the one with the plain letter at the first difference comes first
//   ("Peru" < "Perú").
// - "ñ" is a letter of its own between "n" and "o" ("Nuñez" sorts after "Nunez" and
//   after "Nuzco").
// - Blanks, punctuation and symbols sort before digits, digits before letters.
// - Trailing blanks are ignored, as SQL Server pads the shorter text before comparing.
namespace ado::tsql {

// <0, 0 or >0 for two UTF-8 texts.
int compareText(const char *a, int lenA, const char *b, int lenB);
// The same order on one character each (LIKE's [a-z] ranges).
int compareChar(QChar a, QChar b);

} // namespace ado::tsql
