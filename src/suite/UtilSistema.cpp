#include "UtilSistema.h"

#include <QDesktopServices>
#include <QDir>
#include <QSysInfo>
#include <QUrl>

#include <mutex>

#include <pwd.h>
#include <unistd.h>

namespace suite {

QString UtilSistema::NombreEquipo() const
{
    return QSysInfo::machineHostName();
}

QString UtilSistema::NombreUsuarioWindows() const
{
    for (const char *name : {"USER", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return nombreDeCuenta();
}

QString UtilSistema::nombreDeCuenta()
{
    // The account's name is read from the system's user list once for each user id: every
    // save and audit row asks for it, and the list is a file read each time.
    static std::mutex guarda;
    static uid_t leidoDe = uid_t(-1);
    static QString nombre;
    const std::lock_guard<std::mutex> bloqueo(guarda);
    const uid_t uid = ::geteuid();
    if (uid != leidoDe) {
        // A failed look-up is not kept: it is tried again next time.
        const passwd *pw = ::getpwuid(uid);
        if (!pw)
            return QString();
        nombre = QString::fromLocal8Bit(pw->pw_name);
        leidoDe = uid;
    }
    return nombre;
}

QString UtilSistema::CarpetaTemporal() const
{
    return QDir::tempPath();
}

QUrl UtilSistema::DireccionDeArchivo(const QString &archivo)
{
    const QString text = archivo.trimmed();
    if (text.isEmpty())
        return QUrl();
    // A web or mail address opens as it is; anything else is a path of this computer.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1 && !url.isLocalFile())
        return url;
    return QUrl::fromLocalFile(QDir::cleanPath(text));
}

long UtilSistema::EjecutaArchivo(long, const QString &, const QString &archivo, const QString &,
                                 const QString &, int) const
{
    const QUrl url = DireccionDeArchivo(archivo);
    if (url.isEmpty())
        return 2;
    // Above 32 is success, as the shell's open call reports it.
    return QDesktopServices::openUrl(url) ? 33 : 31;
}

UtilSistema &utilSistema()
{
    static UtilSistema instance;
    return instance;
}

} // namespace suite
