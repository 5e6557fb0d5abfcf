#pragma once

#include <QString>
#include <QUrl>

namespace suite {

// The suite's system utilities: computer and user names, temporary folder, and opening a
// document or web address with the program associated with it.
class UtilSistema {
public:
    QString NombreEquipo() const;
    QString NombreUsuarioWindows() const;
    QString CarpetaTemporal() const;
    // Arguments in the order of the shell's open call; only Archivo is used here.
    long EjecutaArchivo(long hWnd, const QString &operacion, const QString &archivo,
                        const QString &parametros, const QString &carpeta, int mostrar) const;
    // What EjecutaArchivo opens: a web or mail address as it is, anything else as a file.
    static QUrl DireccionDeArchivo(const QString &archivo);

private:
    // The name of the account the program runs under, from the system's user list.
    static QString nombreDeCuenta();
};

UtilSistema &utilSistema();

} // namespace suite
