#pragma once

// The query engine: one shared instance that the code boxes' F5 and the browse windows use.
// The start-up hands it the connection string and the query-mask file.

#include <QString>

namespace query {

class Lib_ClsCons3 {
public:
    // Reads the engine's settings, so the main connection must be open by then.
    Lib_ClsCons3();

    // The connection string with which the browse windows open their own queries.
    QString gConnString;
    // Look a table's query definition up in the query-mask file first.
    bool gUsarMascarasConsultas = false;
    // Full path of the query-mask file.
    QString gRutaMascaraConsultas;

    // Settings read when the engine is created.
    QString MostrarStockenConsultas;
    QString StkNivel[4];
    QString UsaConsultaLike;
};

// The shared instance, created on first use and kept until the program ends.
Lib_ClsCons3 &gConsulta();

} // namespace query
