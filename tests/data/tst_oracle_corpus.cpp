// Every statement of the Oracle translation's fuzz corpus runs through the translation:
// no crash; a refused text raises the invalid-argument error and nothing else.

#include "TestRegistry.h"

#include "data/DB_Dll.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestOracleCorpus : public QObject {
    Q_OBJECT

private slots:
    void corpus()
    {
        const QDir dir(QStringLiteral(PLANOR_ORACLE_CORPUS));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
        data::DB_Dll db;
        db.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=X;");
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            try {
                (void)db.ORACLE_Dicc(text);
            } catch (const platform::VbError &e) {
                QCOMPARE(e.Number, 5L);
            }
        }
    }
};

PLANOR_GUILESS_TEST_CLASS(TestOracleCorpus)
#include "tst_oracle_corpus.moc"
