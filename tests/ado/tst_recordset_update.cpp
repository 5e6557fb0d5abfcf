// A recordset's Update as ADO's default update criteria make it: only the columns given a new
// value are written, on the row found by its key and by the values those columns held when
// read. Two users changing different columns of a row keep both changes; a user whose
// columns were changed meanwhile gets "row cannot be located" and writes nothing.

#include "DbFixture.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "platform/Amounts.h"

#include <QDateTime>
#include <QTest>

using namespace ado;
using testsupport::raised;

namespace {

const QString kClientes = QStringLiteral(
    "CREATE TABLE CLIENTES (Codigo varchar(15) NOT NULL PRIMARY KEY, Contacto varchar(30) NULL, "
    "Calle varchar(30) NULL, Limite money NULL, Alta datetime NULL, Activo bit NULL)\nGO\n"
    "INSERT INTO CLIENTES (Codigo, Contacto, Calle, Limite, Alta, Activo) VALUES "
    "('C1', 'Contacto', 'Calle', 100, '2023-01-02T09:00:00', 1)\nGO\n"
    "INSERT INTO CLIENTES (Codigo, Contacto, Calle) VALUES ('C2', NULL, 'Otra')\nGO\n");

const QString kFila = QStringLiteral("SELECT * FROM CLIENTES WHERE Codigo = 'C1'");

} // namespace

class TstRecordsetUpdate : public QObject, testsupport::DbFixture {
    Q_OBJECT

    std::unique_ptr<Connection> otra;

    // The row of `codigo` opened for writing, as a window opens its record.
    static void abre(Recordset &rs, Connection &cn, const QString &codigo = QStringLiteral("C1"))
    {
        rs.Open("SELECT * FROM CLIENTES WHERE Codigo = '" + codigo + "'", cn, adOpenDynamic,
                adLockOptimistic);
        QVERIFY(!rs.EOF_());
    }

    QStringList fila(const QString &codigo = QStringLiteral("C1"))
    {
        return testsupport::allRows(*cn,
                                    "SELECT Contacto, Calle, Limite, Activo FROM CLIENTES "
                                    "WHERE Codigo = '"
                                        + codigo + "'");
    }

private slots:
    void init()
    {
        setUpDb("ACTUALIZA", {kClientes});
        otra = db->open("ACTUALIZA");
    }

    void cleanup()
    {
        otra.reset();
        tearDown();
    }

    // B read the row before A's save and gives every column a value, changing only Calle:
    // A's Contacto stays. Values given as they were read (a text, an amount as text, a
    // date, a flag) are not written, so they are not compared either.
    void changedColumnsOnlyKeepAnotherUsersChange()
    {
        Recordset a, b;
        abre(a, *cn);
        abre(b, *otra);
        a.Fields("Contacto").setValue(QStringLiteral("Contacto A"));
        a.Update();

        b.Fields("Contacto").setValue(QStringLiteral("Contacto"));
        b.Fields("Calle").setValue(QStringLiteral("Calle B"));
        b.Fields("Limite").setValue(QStringLiteral("100.00"));
        b.Fields("Alta").setValue(QDateTime(QDate(2023, 1, 2), QTime(9, 0)));
        b.Fields("Activo").setValue(true);
        b.Update();
        QCOMPARE(b.EditMode(), int(adEditNone));
        QCOMPARE(fila(), QStringList{"Contacto A|Calle B|100|true"});
        QCOMPARE(b.value("Calle").toString(), QString("Calle B"));

        // Nothing given a new value writes nothing, even over a row changed meanwhile.
        a.Fields("Calle").setValue(QStringLiteral("Calle"));
        a.Update();
        QCOMPARE(fila(), QStringList{"Contacto A|Calle B|100|true"});
    }

    // The column B changes was changed meanwhile by A (or the row deleted): B's Update fails
    // as ADO's does, with nothing written; a text differing in case or trailing blanks only
    // is a change too, a Null read is compared as Null, amounts and dates by value.
    void columnChangedMeanwhileCannotBeLocated_data()
    {
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QString>("deA");     // A's statement, run after B read the row
        QTest::addColumn<QVariant>("valorB"); // what B then gives the column
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("falla");
        const QString upd = QStringLiteral("UPDATE CLIENTES SET %1 WHERE Codigo = '%2'");
        QTest::newRow("text") << "Contacto" << upd.arg("Contacto = 'Contacto A'", "C1")
                              << QVariant("Contacto B") << "C1" << true;
        QTest::newRow("case only") << "Contacto" << upd.arg("Contacto = 'CONTACTO'", "C1")
                                   << QVariant("Contacto B") << "C1" << true;
        QTest::newRow("trailing blank") << "Contacto" << upd.arg("Contacto = 'Contacto '", "C1")
                                        << QVariant("Contacto B") << "C1" << true;
        QTest::newRow("null read, set meanwhile") << "Contacto" << upd.arg("Contacto = 'x'", "C2")
                                                  << QVariant("Contacto B") << "C2" << true;
        QTest::newRow("set to null meanwhile") << "Contacto" << upd.arg("Contacto = NULL", "C1")
                                               << QVariant("Contacto B") << "C1" << true;
        QTest::newRow("amount") << "Limite" << upd.arg("Limite = 100.5", "C1")
                                << QVariant::fromValue(platform::Currency{2000000}) << "C1"
                                << true;
        QTest::newRow("date") << "Alta" << upd.arg("Alta = '2024-05-06T10:00:00'", "C1")
                              << QVariant(QDateTime(QDate(2025, 1, 1), QTime(0, 0))) << "C1"
                              << true;
        QTest::newRow("row deleted")
            << "Calle"
            << "DELETE CLIENTES WHERE Codigo = 'C1'" << QVariant("Calle B") << "C1" << true;
        QTest::newRow("rewritten as it was")
            << "Contacto" << upd.arg("Contacto = 'Contacto'", "C1") << QVariant("Contacto B")
            << "C1" << false;
        QTest::newRow("null read, still null") << "Contacto" << upd.arg("Calle = 'Calle A'", "C2")
                                               << QVariant("Contacto B") << "C2" << false;
    }

    void columnChangedMeanwhileCannotBeLocated()
    {
        QFETCH(QString, columna);
        QFETCH(QString, deA);
        QFETCH(QVariant, valorB);
        QFETCH(QString, codigo);
        QFETCH(bool, falla);
        Recordset b;
        abre(b, *cn, codigo);
        otra->Execute(deA);
        const QStringList antes = fila(codigo);
        b.Fields(columna).setValue(valorB);
        const platform::VbError e = raised([&] { b.Update(); });
        if (!falla) {
            QCOMPARE(e.Number, 0L);
            QVERIFY(fila(codigo) != antes);
            return;
        }
        QCOMPARE(e.Number, adErrRowNotFound);
        QCOMPARE(e.Number, -2147217864L);
        QCOMPARE(e.Description, platform::DescripcionError(adErrRowNotFound));
        QCOMPARE(cn->errors().Count(), 1);
        QCOMPARE(cn->errors().Item(0).Number, adErrRowNotFound);
        QCOMPARE(fila(codigo), antes);
        // The edit is still pending, as after ADO's failed Update, and can be cancelled.
        QCOMPARE(b.EditMode(), int(adEditInProgress));
        b.CancelUpdate();
        QCOMPARE(b.EditMode(), int(adEditNone));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstRecordsetUpdate)
#include "tst_recordset_update.moc"
