// planor_generate: creates the large company "GRANDE" in the embedded folder.
//
//   planor_generate [--name NAME] [--accounts N] [--lines N] [--folder DIR] [--replace]
#include "ado/EmbeddedStore.h"
#include "db/DemoCompany.h"
#include "platform/VbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Creates a large company in the embedded database folder.");
    p.addHelpOption();
    p.addOption({"name", "Database name (GRANDE).", "name", "GRANDE"});
    p.addOption({"accounts", "Accounts in the chart (50000).", "n", "50000"});
    p.addOption({"lines", "Journal lines (1000000).", "n", "1000000"});
    p.addOption({"folder", "Embedded database folder (PLANOR_DATA or the program's).", "dir"});
    p.addOption({"replace", "Replace an existing database of that name."});
    p.process(app);

    bool okA = false, okL = false;
    const int accounts = p.value("accounts").toInt(&okA);
    const int lines = p.value("lines").toInt(&okL);
    if (!okA || !okL || accounts < 1 || lines < 0) {
        std::fprintf(stderr, "--accounts and --lines take whole numbers (accounts >= 1).\n");
        return 2;
    }
    if (p.isSet("folder"))
        ado::EmbeddedStore::setFolder(p.value("folder"));
    const QString name = p.value("name");
    try {
        if (ado::EmbeddedStore::databaseExists(name)) {
            if (!p.isSet("replace")) {
                std::fprintf(stderr, "%s already exists (use --replace).\n",
                             qPrintable(ado::EmbeddedStore::fileOf(name)));
                return 1;
            }
            ado::EmbeddedStore::dropDatabase(name);
        }
        QElapsedTimer t;
        t.start();
        db::generateLargeCompany(name, accounts, lines);
        std::printf("%s: %d accounts, %d journal lines, %.1f s\n",
                    qPrintable(ado::EmbeddedStore::fileOf(name)), accounts, lines,
                    t.elapsed() / 1000.0);
    } catch (const platform::VbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Description));
        return 1;
    }
    return 0;
}
