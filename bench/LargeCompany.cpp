#include "LargeCompany.h"

#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "db/DemoCompany.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

QString largeCompany()
{
    static const QString name = [] {
        static std::unique_ptr<QTemporaryDir> temp;
        QString folder = qEnvironmentVariable("PLANOR_BENCH_DATA");
        if (folder.isEmpty()) {
            temp = std::make_unique<QTemporaryDir>();
            folder = temp->path();
        }
        ado::EmbeddedStore::setFolder(folder);
        const QString n = QStringLiteral("GRANDE");
        if (!ado::EmbeddedStore::databaseExists(n)) {
            QElapsedTimer t;
            t.start();
            const int accounts = envNumber("PLANOR_BENCH_ACCOUNTS", 50000);
            const int lines = envNumber("PLANOR_BENCH_LINES", 1000000);
            db::generateLargeCompany(n, accounts, lines);
            std::fprintf(stderr, "Generated %s (%d accounts, %d journal lines) in %.1f s\n",
                         qPrintable(ado::EmbeddedStore::fileOf(n)), accounts, lines,
                         t.elapsed() / 1000.0);
        }
        return n;
    }();
    return name;
}

sqlite3 *openRaw()
{
    sqlite3 *h = nullptr;
    const QByteArray file = ado::EmbeddedStore::fileOf(largeCompany()).toUtf8();
    if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || !ado::registerSqlServerFunctions(h)) {
        sqlite3_close(h);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    return h;
}

} // namespace bench
