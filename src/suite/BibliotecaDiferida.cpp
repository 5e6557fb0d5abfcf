#include "BibliotecaDiferida.h"

#include "Log.h"

#include <QMutexLocker>

#include <dlfcn.h>

#include <vector>

namespace suite {

QString BibliotecaDiferida::carga(std::initializer_list<Simbolo> tabla)
{
    QMutexLocker lock(&m_mutex);
    const QByteArray archivo = m_sustituto.isEmpty() ? m_archivo : m_sustituto;
    if (archivo == m_cargada)
        return {};
    // Never closed: the table's addresses stay good for the rest of the run.
    void *handle = dlopen(archivo.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fallo(archivo, QString::fromLocal8Bit(dlerror()));
    // All or nothing: a table half filled from another file would be taken as loaded.
    std::vector<void *> direcciones;
    for (const Simbolo &s : tabla) {
        direcciones.push_back(dlsym(handle, s.nombre));
        if (!direcciones.back())
            return fallo(archivo, QStringLiteral("le falta la función %1").arg(s.nombre));
    }
    auto direccion = direcciones.begin();
    for (const Simbolo &s : tabla)
        *s.destino = *direccion++;
    m_cargada = archivo;
    return {};
}

void BibliotecaDiferida::sustituyeArchivo(const QByteArray &archivo)
{
    QMutexLocker lock(&m_mutex);
    m_sustituto = archivo;
}

QString BibliotecaDiferida::fallo(const QByteArray &archivo, const QString &causa) const
{
    const QString funcion = QString::fromUtf8(m_funcion);
    const QString nombre = QString::fromLocal8Bit(archivo);
    qCWarning(lcSuite).noquote()
        << QStringLiteral("cannot load %1 (%2): %3").arg(nombre, funcion, causa);
    return QStringLiteral("%1 no está disponible: no se pudo cargar la biblioteca %2 (%3). "
                          "Instálela o reinstale el programa.")
        .arg(funcion, nombre, causa);
}

BibliotecaDiferida &bibliotecaCifrado()
{
    static BibliotecaDiferida biblioteca(PLANOR_SONAME_CRYPTO, "El cifrado de contraseñas");
    return biblioteca;
}

#ifdef PLANOR_HAVE_XLSXWRITER
BibliotecaDiferida &bibliotecaXlsx()
{
    static BibliotecaDiferida biblioteca(PLANOR_SONAME_XLSXWRITER, "La exportación a Excel");
    return biblioteca;
}
#endif

} // namespace suite
