#include "DbFixture.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "db/DemoCompany.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace ado;

namespace {

// Every field of every row, as the caller reads them, with the recordset left closed.
struct Walk {
    QStringList names;
    QList<int> types;
    QList<QVariantList> rows;
    long error = 0;
};

Walk walk(Connection &cn, const QString &sql, int cursorType)
{
    Walk w;
    Recordset rs;
    try {
        rs.Open(sql, cn, cursorType, adLockReadOnly);
        if (rs.State() != adStateOpen)
            return w;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            w.names << rs.Fields(i).Name();
            w.types << rs.Fields(i).Type();
        }
        for (; !rs.EOF_(); rs.MoveNext()) {
            QVariantList row;
            for (int i = 0; i < rs.fieldCount(); ++i)
                row << rs.Fields(i).Value();
            w.rows << row;
        }
        rs.Close();
    } catch (const platform::VbError &e) {
        w.error = e.Number;
    }
    return w;
}

} // namespace

// A forward-only, read-only recordset reads its rows from the running statement; the
// others keep them all. Both must give the same rows.
class TstStreaming : public QObject, testsupport::DbFixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpFolder();
        db::generateLargeCompany(QStringLiteral("FLUJO"), 400, 4000);
        cn = db->open(QStringLiteral("FLUJO"));
    }

    void cleanupTestCase() { tearDown(); }

    void sameRowsAsStoredOnTheCorpus()
    {
        QDir dir(QStringLiteral(PLANOR_TRANSLATOR_CORPUS));
        int compared = 0, withRows = 0;
        for (const QString &name :
             dir.entryList({QStringLiteral("stmt_*")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString sql = QString::fromUtf8(f.readAll()).trimmed();
            if (!sql.startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
                continue;
            const Walk stored = walk(*cn, sql, adOpenStatic);
            const Walk streamed = walk(*cn, sql, adOpenForwardOnly);
            QVERIFY2(streamed.error == stored.error, qPrintable(name));
            QVERIFY2(streamed.names == stored.names, qPrintable(name));
            QVERIFY2(streamed.types == stored.types, qPrintable(name));
            // The clock moves between the two runs: a statement reading it compares its
            // row count only.
            static const QRegularExpression clock(
                QStringLiteral("getdate|current_timestamp|sysdatetime"),
                QRegularExpression::CaseInsensitiveOption);
            if (sql.contains(clock))
                QVERIFY2(streamed.rows.size() == stored.rows.size(), qPrintable(name));
            else
                QVERIFY2(streamed.rows == stored.rows, qPrintable(name));
            ++compared;
            if (!stored.rows.isEmpty())
                ++withRows;
        }
        // The corpus reaches real rows of the company, not only errors.
        QVERIFY(compared > 50);
        QVERIFY(withRows > 10);
    }

    // Moves a stream cannot make bring every row into memory, or run the statement again.
    void countsAndMovesBackward()
    {
        const QString sql = QStringLiteral("SELECT CODIGO FROM PLANOR ORDER BY CODIGO");
        const Walk all = walk(*cn, sql, adOpenStatic);
        Recordset rs;
        rs.Open(sql, *cn);
        QCOMPARE(rs.RecordCount(), long(all.rows.size()));
        QCOMPARE(rs.value("CODIGO"), all.rows.at(0).at(0));
        rs.MoveNext();
        rs.MoveNext();
        QCOMPARE(rs.RecordCount(), long(all.rows.size()));
        rs.MovePrevious();
        QCOMPARE(rs.value("CODIGO"), all.rows.at(1).at(0));
        rs.MoveLast();
        QCOMPARE(rs.value("CODIGO"), all.rows.last().at(0));

        Recordset again;
        again.Open(sql, *cn);
        ado::Field &codigo = again.Fields("CODIGO");
        again.MoveNext();
        again.MoveNext();
        again.MoveFirst();
        QCOMPARE(codigo.Value(), all.rows.at(0).at(0));
        again.MoveNext();
        QCOMPARE(codigo.Value(), all.rows.at(1).at(0));
    }

    // A recordset left open part-way does not hold its connection back: the connection's
    // next statement sees what other connections committed meanwhile.
    void nextStatementSeesOtherCommits()
    {
        Recordset held;
        held.Open(QStringLiteral("SELECT TOP 1 CODIGO FROM PLANOR ORDER BY CODIGO"), *cn);
        const QVariant first = held.value("CODIGO");
        std::unique_ptr<Connection> other = db->open(QStringLiteral("FLUJO"));
        other->Execute(QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, "
                                      "DADA_DE_BAJA) VALUES ('ZZ9', 'OTRA', 0, 0)"));
        Recordset rs =
            cn->Execute(QStringLiteral("SELECT COUNT(*) AS n FROM PLANOR WHERE CODIGO = 'ZZ9'"));
        QCOMPARE(rs.value("n").toInt(), 1);
        QCOMPARE(held.value("CODIGO"), first);
        held.MoveNext();
        QVERIFY(held.EOF_());
        other->Execute(QStringLiteral("DELETE FROM PLANOR WHERE CODIGO = 'ZZ9'"));
    }

    // Rows not yet read when the connection writes are those of the moment of opening; the
    // connection's close leaves them readable.
    void writesDoNotReachAnOpenStream()
    {
        Recordset rs;
        rs.Open(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM PLANOR ORDER BY CODIGO"), *cn);
        const QString first = rs.value("CODIGO").toString();
        rs.MoveNext();
        const QString second = rs.value("CODIGO").toString();
        cn->Execute(QStringLiteral("UPDATE PLANOR SET DESCRIPCION = 'CAMBIADA'"));
        cn->Execute(QStringLiteral("DELETE FROM PLANOR WHERE CODIGO > '") + second + "'");
        long rows = 2;
        for (rs.MoveNext(); !rs.EOF_(); rs.MoveNext()) {
            QVERIFY(rs.value("DESCRIPCION").toString() != QStringLiteral("CAMBIADA"));
            ++rows;
        }
        QVERIFY(rows > 2);
        Recordset left;
        left.Open(QStringLiteral("SELECT CODIGO FROM PLANOR"), *cn);
        QCOMPARE(left.RecordCount(), 2L);
        left.MoveNext();
        cn->Close();
        QCOMPARE(left.value("CODIGO").toString().size() > 0, true);
        left.MoveNext();
        QVERIFY(left.EOF_());
        QVERIFY(first < second);
        cn = db->open(QStringLiteral("FLUJO"));
    }

    // A field's stored text is its value's text where the value is that text as stored; a
    // value read as another type, padded, Null or set by the caller has none. The same on a
    // running statement, on one drained by the next statement, and on rows kept in memory.
    void storedTextIsTheValueUnchanged()
    {
        cn->Execute(QStringLiteral(
            "CREATE TABLE TEXTOS (K int, V varchar(20), N nvarchar(20), C char(6), F datetime)"));
        cn->Execute(QStringLiteral("INSERT INTO TEXTOS (K, V, N, C, F) VALUES "
                                   "(1, 'Crédito ', N'Ñandú', 'ab', '20261216'), "
                                   "(2, NULL, '', 'abcdef', NULL)"));
        const QString sql = QStringLiteral("SELECT K, V, N, C, F FROM TEXTOS ORDER BY K");
        const auto texto = [](const Field &f) {
            const std::optional<QByteArrayView> t = f.storedText();
            return t ? QString::fromUtf8(*t) : QStringLiteral("<none>");
        };
        const QStringList esperado = {"<none>|Crédito |Ñandú|<none>|<none>",
                                      "<none>|<none>||<none>|<none>"};
        for (const int cursor : {int(adOpenForwardOnly), int(adOpenStatic), -1}) {
            Recordset rs;
            rs.Open(sql, *cn, cursor == -1 ? adOpenForwardOnly : cursor, adLockReadOnly);
            if (cursor == -1) // another statement drains the running one
                cn->Execute(QStringLiteral("SELECT COUNT(*) FROM TEXTOS"));
            QStringList filas;
            for (; !rs.EOF_(); rs.MoveNext()) {
                QStringList fila;
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    fila << texto(rs.Fields(i));
                    if (rs.Fields(i).storedText())
                        QCOMPARE(QString::fromUtf8(*rs.Fields(i).storedText()),
                                 rs.Fields(i).Value().toString());
                }
                filas << fila.join('|');
            }
            QCOMPARE(filas, esperado);
            QVERIFY_THROWS_EXCEPTION(platform::VbError, rs.Fields(1).storedText());
        }
        Recordset editado;
        editado.Open(sql, *cn, adOpenKeyset, adLockOptimistic);
        editado.Fields(1).setValue(QStringLiteral("Otro"));
        QVERIFY(!editado.Fields(1).storedText());
        editado.CancelUpdate();
        QCOMPARE(texto(editado.Fields(1)), QStringLiteral("Crédito "));
        editado.Close();
        cn->Execute(QStringLiteral("DROP TABLE TEXTOS"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstStreaming)
#include "tst_streaming.moc"
