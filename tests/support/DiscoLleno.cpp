#include "DiscoLleno.h"

#include "ado/EmbeddedStore.h"

#include <QFileInfo>
#include <QMutex>

#include <sqlite3.h>

#include <atomic>

namespace testsupport {

namespace {

struct Estado {
    QMutex mutex;
    QStringList archivos;    // file names (no folder) whose writes fail
    QStringList soloLectura; // database files (no folder) this user may not write
    std::atomic<int> rechazadas{0};
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs capa{};
    sqlite3_io_methods metodos{};
};

Estado &estado()
{
    static Estado e;
    return e;
}

// One open file: the engine's own file follows it in the same allocation.
struct Archivo {
    sqlite3_file base;
    sqlite3_file *real;
    const char *nombre; // valid until the file is closed
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<Archivo *>(f)->real;
}

// The file belongs to a database whose disk is full: the database itself or a file of its
// own beside it ("-wal", "-shm", "-journal").
bool lleno(sqlite3_file *f)
{
    const char *nombre = reinterpret_cast<Archivo *>(f)->nombre;
    Estado &e = estado();
    const QMutexLocker lock(&e.mutex);
    if (!nombre || e.archivos.isEmpty())
        return false;
    const QString archivo = QFileInfo(QString::fromUtf8(nombre)).fileName();
    for (const QString &a : std::as_const(e.archivos))
        if (archivo == a || archivo.startsWith(a + u'-'))
            return true;
    return false;
}

int xClose(sqlite3_file *f)
{
    sqlite3_file *r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
{
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    if (lleno(f)) {
        ++estado().rechazadas;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 s)
{
    return real(f)->pMethods->xTruncate(real(f), s);
}
int xSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *s)
{
    return real(f)->pMethods->xFileSize(real(f), s);
}
int xLock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xLock(real(f), l);
}
int xUnlock(sqlite3_file *f, int l)
{
    return real(f)->pMethods->xUnlock(real(f), l);
}
int xCheckReservedLock(sqlite3_file *f, int *r)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), r);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
// Growing the index of the log takes room on the disk too: a connection opened on a full
// disk fails there, before it reads anything.
int xShmMap(sqlite3_file *f, int i, int size, int extend, void volatile **p)
{
    if (extend && lleno(f)) {
        ++estado().rechazadas;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xShmMap(real(f), i, size, extend, p);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p)
{
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

int xOpen(sqlite3_vfs *, sqlite3_filename nombre, sqlite3_file *f, int flags, int *salida)
{
    Estado &e = estado();
    auto *a = reinterpret_cast<Archivo *>(f);
    a->real = reinterpret_cast<sqlite3_file *>(a + 1);
    a->nombre = nombre;
    a->base.pMethods = nullptr;
    if (nombre && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE)) {
        const QMutexLocker lock(&e.mutex);
        // As the system's layer does for a file it may not write: opened for reading, and
        // the engine told so.
        if (e.soloLectura.contains(QFileInfo(QString::fromUtf8(nombre)).fileName()))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = e.real->xOpen(e.real, nombre, a->real, flags, salida);
    if (rc == SQLITE_OK && salida && (flags & SQLITE_OPEN_READONLY))
        *salida = (*salida & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    if (rc == SQLITE_OK && a->real->pMethods) {
        e.metodos.iVersion = a->real->pMethods->iVersion;
        a->base.pMethods = &e.metodos;
    }
    return rc;
}

bool instala()
{
    Estado &e = estado();
    e.real = sqlite3_vfs_find(nullptr);
    e.capa = *e.real;
    e.capa.zName = "planor_disco_lleno";
    e.capa.szOsFile = int(sizeof(Archivo)) + e.real->szOsFile;
    e.capa.xOpen = xOpen;
    sqlite3_io_methods &m = e.metodos;
    m.iVersion = 3;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    m.xShmMap = xShmMap;
    m.xShmLock = xShmLock;
    m.xShmBarrier = xShmBarrier;
    m.xShmUnmap = xShmUnmap;
    m.xFetch = xFetch;
    m.xUnfetch = xUnfetch;
    return sqlite3_vfs_register(&e.capa, 1) == SQLITE_OK;
}

} // namespace

DiscoLleno::DiscoLleno()
{
    static const bool instalada = instala();
    Q_UNUSED(instalada);
}

DiscoLleno::~DiscoLleno()
{
    libera();
}

void DiscoLleno::llena(const QStringList &bases)
{
    Estado &e = estado();
    const QMutexLocker lock(&e.mutex);
    e.archivos.clear();
    for (const QString &b : bases)
        e.archivos << QFileInfo(ado::EmbeddedStore::fileOf(b)).fileName();
    e.rechazadas = 0;
}

void DiscoLleno::libera()
{
    Estado &e = estado();
    const QMutexLocker lock(&e.mutex);
    e.archivos.clear();
    e.soloLectura.clear();
}

void DiscoLleno::soloLectura(const QStringList &bases)
{
    Estado &e = estado();
    const QMutexLocker lock(&e.mutex);
    e.soloLectura.clear();
    for (const QString &b : bases)
        e.soloLectura << QFileInfo(ado::EmbeddedStore::fileOf(b)).fileName();
}

int DiscoLleno::rechazadas() const
{
    return estado().rechazadas;
}

} // namespace testsupport
