#pragma once

// The next free account code under a title, from the configured level widths: the title's
// level plus one, never a code of another length.

#include "startup/LBM_Common.h"

#include <QString>

namespace accounts {

struct PropuestaCodigo {
    enum Estado {
        Propuesto,        // `codigo` is free and one level below the title
        NivelLleno,       // every code of the next level under the title is taken
        SinNivelInferior, // the title's length is no level, or no level follows it
    };
    Estado estado = SinNivelInferior;
    QString codigo;
    // Digits of the level the proposal belongs to (0 without one).
    int ancho = 0;
};

// The first free code one level under `titulo`: the lowest number from 1 on that no
// account of the level uses (retired accounts count as taken; a two-digit level ends at
// 98, 99 meaning the title is full). Reads PLANOR through the main connection, by ranges
// of the key's index.
PropuestaCodigo SiguienteCodigoLibre(const QString &titulo,
                                     const startup::EstructuraNiveles &niveles);

// The next title to search when `titulo` is full: the first active title after it in code
// order whose code is as long as its own; empty when there is none.
QString SiguienteTitulo(const QString &titulo);

} // namespace accounts
