#include "ImpresorReporte.h"

#include "platform/Files.h"
#include "platform/VbError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace suite {

void ImpresorReporte::PreparaReporte(const QString &nombreReporte, const QStringList &parametros,
                                     const QString &seleccion, const QString &conexion,
                                     QString *mensaje, const QVariant &, const QVariant &,
                                     const QVariant &, const QVariant &, const QString &,
                                     const QString &, const QString &)
{
    m_reporte = nombreReporte.trimmed();
    m_parametros = parametros;
    m_seleccion = seleccion;
    m_conexion = conexion;
    if (mensaje)
        mensaje->clear();
}

QString ImpresorReporte::RutaVisor() const
{
    QString folder = m_carpeta.trimmed();
    // The folder comes with the platform's trailing "\"; both separators close it.
    while (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/')))
        folder.chop(1);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(NombreVisor);
}

QStringList ImpresorReporte::ArgumentosVisor(long modo) const
{
    QStringList args{QStringLiteral("/REPORTE=") + m_reporte,
                     QStringLiteral("/MODO=") + QString::number(modo)};
    for (const QString &p : m_parametros)
        if (!p.isEmpty())
            args << QStringLiteral("/PARAMETRO=") + p;
    if (!m_seleccion.isEmpty())
        args << QStringLiteral("/SELECCION=") + m_seleccion;
    return args;
}

void ImpresorReporte::EjecutaReporte(long &modo)
{
    if (m_reporte.isEmpty())
        throw platform::VbError(5, QStringLiteral("No hay un reporte preparado."),
                                QStringLiteral("ImpresorReporte"));
    const QString viewer = RutaVisor();
    const platform::ProgramFile programa = platform::programToStart(viewer);
    if (programa.status == platform::ProgramStatus::Refused)
        throw platform::VbError(70, programa.refusal, QStringLiteral("ImpresorReporte"));
    if (programa.status != platform::ProgramStatus::Ok)
        throw platform::VbError(
            53,
            QStringLiteral("No se encuentra el visor de reportes %1.")
                .arg(QDir::toNativeSeparators(viewer.isEmpty() ? NombreVisor : viewer)),
            QStringLiteral("ImpresorReporte"));

    const QFileInfo info(programa.file);
    QProcess process;
    process.setProgram(programa.file);
    process.setArguments(ArgumentosVisor(modo));
    process.setWorkingDirectory(info.absolutePath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(VariableConexion, m_conexion);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    // The viewer runs on its own; no routine waits for it.
    if (!process.startDetached())
        throw platform::VbError(75,
                                QStringLiteral("No se pudo iniciar el visor de reportes %1.")
                                    .arg(QDir::toNativeSeparators(viewer)),
                                QStringLiteral("ImpresorReporte"));
}

ImpresorReporte &impresorReporte()
{
    static ImpresorReporte instance;
    return instance;
}

} // namespace suite
