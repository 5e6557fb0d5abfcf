#pragma once

// Shared libraries the suite opens when a feature first needs them, not at load: the
// password cipher and the spreadsheet export are rare, and linking them would make every
// start-up pay for them.

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <initializer_list>

namespace suite {

// A function of the library and where its address goes.
struct Simbolo {
    const char *nombre;
    void **destino;
};

template <class F>
Simbolo simbolo(const char *nombre, F *&destino)
{
    return {nombre, reinterpret_cast<void **>(&destino)};
}

// A table's member named as the library's function, declared with its type
// (`decltype(&::RAND_bytes) RAND_bytes`), and the function's name for the look-up.
#define PLANOR_SIMBOLO(tabla, funcion) ::suite::simbolo(#funcion, (tabla).funcion)

class BibliotecaDiferida {
public:
    // `archivo` is the versioned name the linker would record (libcrypto.so.3);
    // `funcion` says in the user's words what needs it.
    BibliotecaDiferida(const char *archivo, const char *funcion)
        : m_archivo(archivo), m_funcion(funcion)
    {
    }

    // Opens the library once and fills the table. Empty when loaded; else why not, in a
    // sentence for the user (also written to planor.suite).
    QString carga(std::initializer_list<Simbolo> tabla);

    // For tests: from now on the library is looked for under another file name (empty:
    // its own), as on a machine where it is missing.
    void sustituyeArchivo(const QByteArray &archivo);

private:
    QString fallo(const QByteArray &archivo, const QString &causa) const;

    QByteArray m_archivo;
    const char *m_funcion;
    QByteArray m_sustituto;
    QByteArray m_cargada; // the file the table was filled from
    QMutex m_mutex;
};

// The libraries the suite opens this way (the export's only in a build that has it).
BibliotecaDiferida &bibliotecaCifrado();
BibliotecaDiferida &bibliotecaXlsx();

} // namespace suite
