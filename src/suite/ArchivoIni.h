#pragma once

#include <QString>

namespace suite {

// INI files with the platform's profile semantics: sections and keys compared without
// regard to case, no escape processing, the default when a key is missing, and a write
// that never rewrites the file's other lines. Files named bare live in the program folder.
// A file that another user owns or may write, or that lies in such a folder, is neither
// read (its values read as the defaults, and the user is told once) nor written.
class ArchivoIni {
public:
    QString LeeValorIni(const QString &archivo, const QString &seccion, const QString &clave,
                        const QString &defecto = QString()) const;
    void GrabaValorIni(const QString &archivo, const QString &seccion, const QString &clave,
                       const QString &valor) const;
    // The full path of a file named bare.
    static QString RutaArchivo(const QString &archivo);
};

ArchivoIni &archivoIni();

} // namespace suite
