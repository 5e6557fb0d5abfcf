#include "LargeCompany.h"

#include "ado/EmbeddedStore.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "startup/KXStuffContable.h"
#include "ado/SqliteFunctions.h"
#include "db/DemoCompany.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

const QString &cacheFolder()
{
    static const QString folder = [] {
        QString f = qEnvironmentVariable("PLANOR_BENCH_DATA");
        if (f.isEmpty())
            f = QStringLiteral(PLANOR_BENCH_CACHE);
        QDir().mkpath(f);
        ado::EmbeddedStore::setFolder(f);
        return f;
    }();
    return folder;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return 0;
}

} // namespace

QString dataFolder()
{
    return cacheFolder();
}

QString largeCompany(int accounts)
{
    cacheFolder();
    const QString name = QStringLiteral("GRANDE_%1").arg(accounts);
    if (!ado::EmbeddedStore::databaseExists(name)) {
        QElapsedTimer t;
        t.start();
        const int lines = accounts * 20;
        db::generateLargeCompany(name, accounts, lines);
        std::fprintf(stderr, "Generated %s (%d accounts, %d journal lines) in %.1f s\n",
                     qPrintable(ado::EmbeddedStore::fileOf(name)), accounts, lines,
                     t.elapsed() / 1000.0);
    }
    return name;
}

namespace {

class AnsweringDialogs final : public platform::DialogService {
public:
    int answer = platform::vbIgnore;
    int msgBox(const QString &prompt, int, const QString &) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(prompt));
        return answer;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &) override { return 0; }
};

} // namespace

void openAsProgram(int accounts, int answer)
{
    static AnsweringDialogs dialogs;
    dialogs.answer = answer;
    platform::setDialogService(&dialogs);
    const QString company = largeCompany(accounts);
    data::DB_Dll &db = data::gDB();
    if (db.gConnString == ado::EmbeddedStore::connectionString(company))
        return;
    auto cn = std::make_unique<ado::Connection>();
    cn->Open(ado::EmbeddedStore::connectionString(company));
    db.setgCnn(std::move(cn));
    db.gConnString = ado::EmbeddedStore::connectionString(company);
    db.gEsAdmin = true;
    db.gUsuario = QStringLiteral("bench");
}

sqlite3 *openRawFile(const QString &base, int flags)
{
    sqlite3 *h = nullptr;
    const QByteArray file = ado::EmbeddedStore::fileOf(base).toUtf8();
    if (sqlite3_open_v2(file.constData(), &h, flags, nullptr) != SQLITE_OK
        || !ado::registerSqlServerFunctions(h)) {
        sqlite3_close(h);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    return h;
}

sqlite3 *openRaw(int accounts, bool writable)
{
    sqlite3 *h = openRawFile(largeCompany(accounts),
                             writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    sqlite3_busy_timeout(h, 5000);
    sqlite3_exec(h, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL", nullptr, nullptr,
                 nullptr);
    if (writable)
        sqlite3_exec(h, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    return h;
}

double peakMemoryOf(const std::function<void()> &work)
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const double before = statusBytes("VmRSS");
    work();
    return statusBytes("VmHWM") - before;
}

} // namespace bench
