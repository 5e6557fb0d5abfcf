#pragma once

// The print library's report runner. The suite's report viewer is a program of its own,
// "KX000R.EXE" in the report folder: PreparaReporte keeps what the report needs and
// EjecutaReporte starts the viewer on it and returns without waiting.
//
// The viewer receives the report name, the mode and the parameters as arguments
// ("/REPORTE=name", "/MODO=n", then one "/PARAMETRO=value" per non-empty parameter).
// The connection text carries the password, so it never goes on the command line, which
// other users of the machine can read: the viewer finds it in its environment, in
// KX_REPORTE_CONEXION.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace suite {

class ImpresorReporte {
public:
    static inline const QString NombreVisor = QStringLiteral("KX000R.EXE");
    static inline const QString VariableConexion = QStringLiteral("KX_REPORTE_CONEXION");

    // The folder of the reports and of the viewer (the program folder; a trailing "\" or
    // "/" is accepted).
    void CarpetaReportes(const QString &ruta) { m_carpeta = ruta; }
    QString Carpeta() const { return m_carpeta; }

    // Keeps the report to run: its name, its parameters, the selection text, the
    // connection text. `mensaje`, when given, is emptied (nothing is reported back). The
    // further arguments are accepted and kept for the viewer's sake only.
    void PreparaReporte(const QString &nombreReporte, const QStringList &parametros = {},
                        const QString &seleccion = QString(), const QString &conexion = QString(),
                        QString *mensaje = nullptr, const QVariant &opcion1 = {},
                        const QVariant &opcion2 = {}, const QVariant &opcion3 = {},
                        const QVariant &opcion4 = {}, const QString &texto1 = QString(),
                        const QString &texto2 = QString(), const QString &texto3 = QString());

    // Starts the viewer on the prepared report in the given mode (callers pass 10: show
    // it on screen) and returns at once. Raises platform::VbError 53 when the viewer is
    // not in the report folder, 70 when another user could have put it or a folder on its
    // way there (the description says which and what to do, platform::programToStart), 5
    // when no report was prepared, 75 when it cannot start.
    void EjecutaReporte(long &modo);

    // The full path of the viewer.
    QString RutaVisor() const;
    // The arguments the viewer gets for a mode.
    QStringList ArgumentosVisor(long modo) const;

    QString Reporte() const { return m_reporte; }
    QString ConexionReporte() const { return m_conexion; }

private:
    QString m_carpeta;
    QString m_reporte;
    QStringList m_parametros;
    QString m_seleccion;
    QString m_conexion;
};

// The program's shared instance, created at first use.
ImpresorReporte &impresorReporte();

} // namespace suite
