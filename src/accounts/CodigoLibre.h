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

// The code after the highest one under `titulo` at the next level (read through the key's
// index); when the highest is the level's last code, the lowest free one; retired accounts
// count as taken. Reads PLANOR through the main connection.
PropuestaCodigo SiguienteCodigoLibre(const QString &titulo,
                                     const startup::EstructuraNiveles &niveles);

} // namespace accounts
