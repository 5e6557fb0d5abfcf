#include "Lanzador.h"
#include "startup/Log.h"

#include "KXStuffContable.h"

#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/ImpresorReporte.h"
#include "suite/UtilGeneral.h"

#include <QProcess>

#include <exception>

namespace startup {

namespace {

QString rutaVisor()
{
    return suite::utilGeneral().AgregaBarra(platform::ProgramFolder())
        + suite::ImpresorReporte::NombreVisor;
}

// The viewer's file to start; empty, with the user told, when it is missing or another
// user could have put it there.
QString visorInstalado(const QString &visor)
{
    const platform::ProgramFile programa = platform::programToStart(visor);
    if (programa.status == platform::ProgramStatus::Ok)
        return programa.file;
    platform::MsgBox(programa.status == platform::ProgramStatus::Refused
                         ? programa.refusal
                         : QStringLiteral("Error de integridad en los Archivos del sistema "
                                          "(KX000R), copie este mensaje y comuniquese con su "
                                          "proveedor de software"),
                     platform::vbCritical, QStringLiteral("Aviso al operador"));
    return QString();
}

} // namespace

void LlamarReporteExterno(const QString &Reporte)
{
    if (platform::Trim(Reporte).isEmpty())
        return;
    try {
        if (visorInstalado(rutaVisor()).isEmpty())
            return;
        suite::ImpresorReporte &impresor = suite::impresorReporte();
        QString mensaje;
        impresor.PreparaReporte(QStringLiteral("rp_kx040"), QStringList{QString()}, QString(),
                                gDsnReporte, &mensaje, {}, {}, {}, {}, QString(), QString(),
                                QString());
        long modo = 10;
        impresor.EjecutaReporte(modo);
    } catch (const std::exception &) {
        // The report is a help to the user: when it cannot run the window goes on.
        platform::logCaught(lcStartup(), "report");
    }
}

LlamadaPrograma ArmaLlamadaReporte(const QString &Reporte)
{
    const data::DB_Dll &db = data::gDB();
    LlamadaPrograma llamada;
    llamada.programa = rutaVisor();
    llamada.argumentos << QStringLiteral("@Menu=") + Reporte + QStringLiteral(";@Server=")
            + db.gServidor + QStringLiteral(";@DbName=") + db.gDBName
            + QStringLiteral(";@Usuario=") + db.gUsuario + QStringLiteral(";@Password=")
            + db.gUserPassWord + QLatin1Char(';') + MarcaLlamador();
    return llamada;
}

void LlamarVisorReporte(const QString &Reporte)
{
    if (platform::Trim(Reporte).isEmpty())
        return;
    try {
        const LlamadaPrograma llamada = ArmaLlamadaReporte(Reporte);
        const QString visor = visorInstalado(llamada.programa);
        if (visor.isEmpty())
            return;
        QProcess proceso;
        proceso.setProgram(visor);
        proceso.setArguments(llamada.argumentos);
        proceso.setWorkingDirectory(platform::ProgramFolder());
        // Not waited for: the viewer lives on its own.
        if (!proceso.startDetached())
            qCWarning(lcStartup) << "report viewer not started:" << proceso.errorString();
    } catch (const std::exception &) {
        // The report is a help to the user: when it cannot run the window goes on.
        platform::logCaught(lcStartup(), "report viewer");
    }
}

LlamadaPrograma ArmaLlamadaPrograma(const QString &Opcion, const QString &ParametroAdicional)
{
    const QString nombre = Opcion.mid(6);
    const QString carpeta = suite::utilGeneral().AgregaBarra(platform::ProgramFolder());
    const data::DB_Dll &db = data::gDB();
    LlamadaPrograma llamada;
    // The name comes from a menu text: it may only name a file of the program folder.
    const bool fuera = nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\'))
        || nombre == QLatin1String(".") || nombre == QLatin1String("..");
    if (!nombre.isEmpty() && !fuera)
        llamada.programa = carpeta + nombre;
    // The blank that separated the program from its switches is not part of them.
    llamada.argumentos << QStringLiteral("; @server=") + db.gServidor
            + QStringLiteral("; @dbname=") + db.gDBName + QStringLiteral("; @usuario=")
            + db.gUsuario + QStringLiteral("; @Password=") + db.gUserPassWord
            + QStringLiteral("; @ParametroAdicional=") + ParametroAdicional + QStringLiteral("; ")
            + MarcaLlamador() + QStringLiteral(" ;");
    return llamada;
}

void LlamarPrograma(const QString &Opcion, const QString &ParametroAdicional, qint64 &IdTarea)
{
    IdTarea = 0;
    const LlamadaPrograma llamada = ArmaLlamadaPrograma(Opcion, ParametroAdicional);
    const platform::ProgramFile programa = platform::programToStart(llamada.programa);
    if (programa.status == platform::ProgramStatus::Refused) {
        platform::MsgBox(programa.refusal, platform::vbCritical, QStringLiteral("Atención"));
        return;
    }
    qint64 pid = 0;
    const bool arranca = programa.status == platform::ProgramStatus::Ok
        && QProcess::startDetached(programa.file, llamada.argumentos, platform::ProgramFolder(),
                                   &pid);
    if (!arranca) {
        platform::MsgBox(QStringLiteral("Opcion no Implementada!") + QLatin1Char('\r')
                             + QStringLiteral("Comuniquese con su proveedor de sistemas"),
                         platform::vbCritical, QStringLiteral("Atención"));
        return;
    }
    IdTarea = pid;
}

} // namespace startup
