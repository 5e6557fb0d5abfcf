#include "TestRegistry.h"

#include "ado/SqliteFunctions.h"
#include "ado/SqliteTranslator.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

// Every file of the translator's fuzz corpus, run again as a regression test: the
// translation returns, and the statements of the system ("stmt_*") translate to SQL that
// SQLite's parser accepts (tables and columns may be missing: there is no schema).
class TstTranslatorCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpus()
    {
        QDir dir(QStringLiteral(PLANOR_TRANSLATOR_CORPUS));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        ado::registerSqlServerFunctions(db);
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            const ado::Translation t = ado::translateForSqlite(text);
            for (const QString &s : t.statements)
                QVERIFY2(!s.trimmed().isEmpty(), qPrintable(name));
            if (!name.startsWith(QStringLiteral("stmt_")))
                continue;
            QVERIFY2(t.ok(), qPrintable(name + ": " + t.error));
            const bool sessionOnly =
                text.trimmed().startsWith(QStringLiteral("SET "), Qt::CaseInsensitive);
            QVERIFY2(sessionOnly || !t.statements.isEmpty(), qPrintable(name));
            for (const QString &s : t.statements) {
                ado::tsql::SessionOptions session;
                if (ado::tsql::applySessionStatement(s, session))
                    continue; // the engine's own, applied when its turn comes
                sqlite3_stmt *st = nullptr;
                const QByteArray sql = s.toUtf8();
                const int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
                const QString err = QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_finalize(st);
                const bool parsed = rc == SQLITE_OK || err.startsWith(QStringLiteral("no such"));
                QVERIFY2(parsed, qPrintable(name + ": " + err + " in " + s));
            }
        }
        sqlite3_close(db);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstTranslatorCorpus)
#include "tst_translator_corpus.moc"
