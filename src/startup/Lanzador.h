#pragma once

// Starting things outside the program: the chart-of-accounts report through the suite's
// report runner, a sibling program of the suite with the current connection, a document
// or web address with its associated program, and the file check.

#include "data/BasesRegistradas.h"
#include "data/frmAcceso.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace startup {

// The selection window uses these too, so they live with it in the data layer.
using data::AbrirDocumento;
using data::ExisteArchivo;
using data::MarcaLlamador;

// Runs the report "rp_kx040" (for any report key that is not blank) when the report viewer
// is in the program folder; shows the integrity message when it is not. Never raises.
void LlamarReporteExterno(const QString &Reporte);

// What starts a sibling program: its file in the program folder and its one argument, the
// connection switches followed by the caller marker.
struct LlamadaPrograma {
    QString programa;
    QStringList argumentos;
};
// The program name is the option text from its seventh character on. A name that would
// leave the program folder (a folder separator, "." or "..") gives an empty program.
LlamadaPrograma ArmaLlamadaPrograma(const QString &Opcion, const QString &ParametroAdicional);

// The report viewer's call: "KX000R.EXE" in the program folder, with one argument made of
// the switches @Menu (the report), @Server, @DbName, @Usuario and @Password, each ended by
// ";", then the caller marker. The viewer is another program: it reads the password there,
// as the other sibling programs read theirs.
LlamadaPrograma ArmaLlamadaReporte(const QString &Reporte);

// Starts the report viewer on a report of the current company without waiting for it; shows
// the integrity message when the viewer is not in the program folder. A blank report name
// does nothing. Never raises.
void LlamarVisorReporte(const QString &Reporte);

// Starts the sibling program named by the option text ("SHELL:" + name) with the current
// connection, without a shell; IdTarea gets its process identifier, 0 when it could not be
// started (the user is told).
void LlamarPrograma(const QString &Opcion, const QString &ParametroAdicional, qint64 &IdTarea);

} // namespace startup
