#pragma once

// A process killed at any moment: work run in a forked child that is ended with SIGKILL,
// and readers of the database file it left (integrity and every row), taken straight from
// the file so that nothing of the program's layer hides a fault. Include only where the test
// links Qt6::Sql.

#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"

#include <QFile>
#include <QtGlobal>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// How a child ended.
enum class FinHijo { Termino, Muerto, Fallo };

// Runs `trabajo` in a child process. The caller closes its connections first: a database
// connection must never be used on both sides of a fork. Without `demora` the child runs to
// its end (or kills itself); with it, it gets SIGKILL after that long, wherever it is.
inline FinHijo correEnHijo(const std::function<void()> &trabajo,
                           std::optional<std::chrono::microseconds> demora = std::nullopt)
{
    const pid_t hijo = ::fork();
    if (hijo < 0)
        return FinHijo::Fallo;
    if (hijo == 0) {
        try {
            trabajo();
        } catch (const std::exception &e) {
            qWarning("the child's work failed: %s", e.what());
            ::_exit(2);
        } catch (...) {
            qWarning("the child's work failed");
            ::_exit(2);
        }
        ::_exit(0);
    }
    if (demora) {
        std::this_thread::sleep_for(*demora);
        ::kill(hijo, SIGKILL);
    }
    int estado = 0;
    if (::waitpid(hijo, &estado, 0) != hijo)
        return FinHijo::Fallo;
    if (WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL)
        return FinHijo::Muerto;
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0 ? FinHijo::Termino : FinHijo::Fallo;
}

// The moments of a kill test, drawn from a seed that a failure reports so it can be looked
// into: even runs kill themselves at a random step of the work (`pasos` steps in a whole
// run), odd runs are killed from outside after a random delay of up to a little more than a
// whole run in a child takes (`duracion`).
class Matanza {
public:
    Matanza(int pasos, std::chrono::microseconds duracion)
        : m_pasos(pasos), m_duracion(duracion), m_semilla(std::random_device{}()),
          m_azar(m_semilla)
    {
    }
    quint32 semilla() const { return m_semilla; }
    static bool propia(int corrida) { return corrida % 2 == 0; }

    // Runs the work of run `corrida` in a child; the work calls `alPaso` at each step.
    FinHijo corre(int corrida,
                  const std::function<void(const std::function<void()> &alPaso)> &trabajo)
    {
        const int en = std::uniform_int_distribution<int>(1, std::max(1, m_pasos))(m_azar);
        const auto demora = std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, m_duracion.count() * 6 / 5)(m_azar));
        const bool sola = propia(corrida);
        return correEnHijo(
            [&] {
                int n = 0;
                trabajo([&] {
                    if (sola && ++n == en)
                        ::raise(SIGKILL);
                });
                // Work whose steps are sized by time (the report builds) may take fewer steps
                // than the run that counted them: a kill planned past its last step falls at
                // its end.
                if (sola)
                    ::raise(SIGKILL);
            },
            sola ? std::nullopt : std::optional(demora));
    }

private:
    int m_pasos;
    std::chrono::microseconds m_duracion;
    quint32 m_semilla;
    std::mt19937 m_azar;
};

// Replaces one embedded database by a copy of another; neither may be open anywhere.
inline bool copiaBase(const QString &origen, const QString &destino)
{
    const QString de = ado::EmbeddedStore::fileOf(origen);
    const QString a = ado::EmbeddedStore::fileOf(destino);
    for (const char *sufijo : {"", "-wal", "-shm"})
        QFile::remove(a + QLatin1String(sufijo));
    for (const char *sufijo : {"", "-wal"})
        if (QFile::exists(de + QLatin1String(sufijo))
            && !QFile::copy(de + QLatin1String(sufijo), a + QLatin1String(sufijo)))
            return false;
    return true;
}

// Every row a statement returns, each as its values' texts joined by "|" (NULL as "NULL"),
// read on a connection of its own to the file (with the engine's collation and functions),
// closed before returning; nothing when the statement failed.
inline std::optional<QStringList> leeArchivo(const QString &base, const QString &sql)
{
    sqlite3 *h = nullptr;
    const QByteArray archivo = ado::EmbeddedStore::fileOf(base).toUtf8();
    std::optional<QStringList> filas;
    if (sqlite3_open_v2(archivo.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && ado::registerSqlServerFunctions(h)) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            filas.emplace();
            int paso;
            while ((paso = sqlite3_step(st)) == SQLITE_ROW) {
                QStringList campos;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    campos << (sqlite3_column_type(st, i) == SQLITE_NULL
                                   ? QStringLiteral("NULL")
                                   : QString::fromUtf8(reinterpret_cast<const char *>(
                                       sqlite3_column_text(st, i))));
                filas->append(campos.join(QLatin1Char('|')));
            }
            if (paso != SQLITE_DONE)
                filas.reset();
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return filas;
}

// "ok", or what PRAGMA integrity_check found.
inline QString integridad(const QString &base)
{
    const auto r = leeArchivo(base, QStringLiteral("PRAGMA integrity_check"));
    return r ? r->join(QLatin1Char('\n')) : QStringLiteral("cannot be read");
}

// Every row of the tables, one text per row, sorted within each table; `donde` filters.
inline QStringList volcado(const QString &base, const QStringList &tablas,
                           const QString &donde = QString())
{
    QStringList out;
    for (const QString &t : tablas) {
        auto filas =
            leeArchivo(base,
                       QStringLiteral("SELECT * FROM ") + t
                           + (donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + donde));
        if (!filas) {
            out << t + QStringLiteral(": unreadable");
            continue;
        }
        filas->sort();
        out << t + QLatin1Char(':') + filas->join(QLatin1Char(';'));
    }
    return out;
}

} // namespace testsupport
