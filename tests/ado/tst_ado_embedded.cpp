/*
 * Runs the ADO-style Connection and Recordset layer against embedded SQLite files and checks that
 * it behaves as the database server it answers for would. Before every test function, QtTest runs
 * init, which builds a fresh PRUEBA database from kSchema and opens it as cn. After every test
 * function, cleanup calls the fixture's tearDown, so no test sees another's changes. The tests
 * work only through the layer's public calls: Execute, Open, navigation, field edits, transactions
 * and OpenSchema. They compare values, ADO error numbers, provider error entries and transaction
 * flags with the expected results. countOf counts CUENTAS rows that match a WHERE text, and it
 * confirms what was actually written or left unchanged.
 */
#include "TestHelpers.h"
#include "DbFixture.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "platform/Amounts.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using namespace ado;

namespace {

using testsupport::raised;

// Batches are split by GO lines. CUENTAS gets three rows: '1', a heading with Titulo 1; '11',
// "Caja", with Saldo 150.5; and '12', with an empty Descripcion and a Null Saldo and Alta. Many
// checks below depend on these rows, for example the count of 3 for "1 = 1". SINCLAVE gets two
// identical rows and has no key. TIPOS has no rows and is read only for its column types.
// V_TITULOS shows only row '1'.
const char *const kSchema = R"(CREATE TABLE CUENTAS (
    Codigo varchar(15) NOT NULL PRIMARY KEY,
    Descripcion varchar(30) NULL,
    Titulo bit NOT NULL DEFAULT 0,
    Nivel smallint NULL,
    Saldo money NULL,
    Alta datetime NULL,
    Orden int NULL
)
GO
CREATE TABLE TIPOS (
    c_varchar varchar(30) NULL, c_char char(4) NULL, c_nvarchar nvarchar(20) NULL,
    c_nchar nchar(3) NULL, c_text text NULL, c_int int NULL, c_smallint smallint NULL,
    c_tinyint tinyint NULL, c_bit bit NULL, c_money money NULL, c_numeric numeric(12,2) NULL,
    c_decimal decimal(8,3) NULL, c_float float NULL, c_real real NULL, c_datetime datetime NULL,
    c_smalldatetime smalldatetime NULL, c_date date NULL
)
GO
CREATE TABLE SINCLAVE (Nombre varchar(10) NULL, Valor int NULL)
GO
CREATE VIEW V_TITULOS AS SELECT Codigo, Descripcion FROM CUENTAS WHERE Titulo = 1
GO
INSERT INTO CUENTAS (Codigo, Descripcion, Titulo, Nivel, Saldo, Alta, Orden)
 VALUES ('1', 'Activo', 1, 1, 0, '2024-02-01T00:00:00', 1)
INSERT INTO CUENTAS (Codigo, Descripcion, Titulo, Nivel, Saldo, Alta, Orden)
 VALUES ('11', 'Caja', 0, 2, 150.5, '2024-03-15T00:00:00', 2)
INSERT INTO CUENTAS (Codigo, Descripcion, Titulo, Nivel, Saldo, Alta, Orden)
 VALUES ('12', '', 0, 2, NULL, NULL, 3)
INSERT INTO SINCLAVE (Nombre, Valor) VALUES ('uno', 1)
INSERT INTO SINCLAVE (Nombre, Valor) VALUES ('uno', 1)
)";

// The WHERE text is appended unquoted, so callers write their own quoted literals. The COUNT is
// read as a long long and narrowed to long, which is what the QCOMPARE calls expect.
long countOf(Connection &cn, const QString &where)
{
    Recordset rs = cn.Execute("SELECT COUNT(*) AS n FROM CUENTAS WHERE " + where);
    return rs.value("n").toLongLong();
}

} // namespace

// db and cn, which every slot uses, come from testsupport::DbFixture.
class TstAdoEmbedded : public QObject, testsupport::DbFixture {
    Q_OBJECT

private slots:
    void init()
    {
        // The folder must exist first: the database file is placed in it, as db->folder() +
        // "PRUEBA.sqlite" is checked later.
        setUpFolder();
        db->create("PRUEBA", {QString::fromUtf8(kSchema)});
        // The database is created as "PRUEBA" but opened as "prueba", so opening by name ignores
        // case. DefaultDatabase still reports the case that Open was given.
        cn = db->open("prueba");
    }

    void cleanup() { tearDown(); }

    void serverNameSelectsEmbeddedFiles()
    {
        // Blanks around the server name and its case do not matter. A longer name is refused, so
        // the match is on the whole name, not on a prefix.
        QVERIFY(EmbeddedStore::isEmbeddedServer(" embebido "));
        QVERIFY(!EmbeddedStore::isEmbeddedServer("EMBEBIDO2"));
        QVERIFY(QFile::exists(db->folder() + "PRUEBA.sqlite"));
        QCOMPARE(cn->State(), int(adStateOpen));
        QCOMPARE(cn->DefaultDatabase(), QString("prueba"));
        // Names that would leave the folder are no database names.
        QVERIFY(EmbeddedStore::fileOf("../PRUEBA").isEmpty());
        QVERIFY(EmbeddedStore::fileOf("a/b").isEmpty());
        QVERIFY(EmbeddedStore::fileOf("c:x").isEmpty());
        // These names are refused: a backslash, a tab, a leading dot, '*' and '%', and 129
        // characters. A name of 128 characters passes below, so 128 is the longest accepted
        // length.
        for (const QString &bad :
             {QString("a\\b"), QString("a\tb"), QString(".oculta"), QString("a*b"), QString("a%b"),
              QString(129, 'A'),
              // Invisible tags beyond the BMP, their low 16 bits a blank's and a "_"'s.
              QString::fromUtf8("a\xf3\xa0\x80\xa0z"), QString::fromUtf8("a\xf3\xa0\x81\x9fz")})
            QVERIFY2(EmbeddedStore::fileOf(bad).isEmpty(), qPrintable(bad));
        // Letters of any script, digits, and the signs a company's name may hold.
        for (const QString &good :
             {QString("Ñandú_2024"), QString("Empresa S.A. #1-$@"), QString::fromUtf8("Δέλτα"),
              QString::fromUtf8("\xf0\x9d\x90\x80x"), QString(128, 'A')})
            QVERIFY2(EmbeddedStore::fileOf(good).endsWith(".sqlite"), qPrintable(good));
    }

    // Each row pairs a literal with whether it should match "Caja". Trailing blanks and case are
    // ignored, but a leading blank or an extra letter makes the literal differ.
    void comparisonIgnoresCaseAndTrailingBlanks_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "Caja" << true;
        QTest::newRow("upper") << "CAJA" << true;
        QTest::newRow("lower") << "caja" << true;
        QTest::newRow("trailing blanks") << "caja   " << true;
        QTest::newRow("leading blank") << " caja" << false;
        QTest::newRow("other") << "Cajas" << false;
    }

    void comparisonIgnoresCaseAndTrailingBlanks()
    {
        QFETCH(QString, literal);
        QFETCH(bool, found);
        // Only row '11' holds "Caja", so a match counts exactly 1.
        QCOMPARE(countOf(*cn, "Descripcion = '" + literal + "'"), found ? 1L : 0L);
        // The empty text equals blanks, as on the server, and is not Null.
        QCOMPARE(countOf(*cn, "Descripcion = '   '"), 1L);
        QCOMPARE(countOf(*cn, "Descripcion IS NULL"), 0L);
    }

    // Each column comes back as a QVariant of its declared type, not as the text or number that
    // SQLite stores.
    void valuesComeBackTyped()
    {
        Recordset rs;
        // ORDER BY Codigo sorts as text, so the rows come as '1', '11', '12'.
        rs.Open("SELECT * FROM CUENTAS ORDER BY Codigo", *cn);
        QCOMPARE(rs.RecordCount(), 3L);
        // Field lookup ignores case, as "TITULO" and "titulo" both find the bit column, which
        // arrives as a Bool.
        QCOMPARE(rs.value("TITULO").typeId(), int(QMetaType::Bool));
        QCOMPARE(rs.value("titulo").toBool(), true);
        QCOMPARE(rs.value("Alta").toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
        QCOMPARE(rs.value("Nivel").typeId(), int(QMetaType::Int));
        rs.MoveNext();
        // money comes as ADO's currency: exact ten-thousandths, read as a double too.
        QCOMPARE(rs.value("Saldo").value<platform::Currency>().units, 1505000);
        QCOMPARE(rs.value("Saldo").toDouble(), 150.5);
        rs.MoveNext();
        // Row '12': its Null Saldo reads as Null. Its empty Descripcion is not Null and converts
        // to an empty string.
        QVERIFY(rs.Fields("Saldo").isNull());
        QVERIFY(!rs.Fields("Descripcion").isNull());
        QCOMPARE(rs.value("Descripcion").toString(), QString());
    }

    void dayFirstLiteralsFollowTheColumnType()
    {
        // "Alta" says nothing of a date by its name: only the schema tells the layer.
        cn->Execute("UPDATE CUENTAS SET Alta = '14/07/2031' WHERE Codigo = '1'");
        cn->Execute("UPDATE CUENTAS SET Descripcion = '14/07/2031' WHERE Codigo = '1'");
        Recordset rs = cn->Execute("SELECT Alta, Descripcion FROM CUENTAS WHERE Codigo = '1'");
        // The literal is read day first: 14/07/2031 becomes 14 July 2031.
        QCOMPARE(rs.value("Alta").toDateTime(), QDateTime(QDate(2031, 7, 14), QTime(0, 0)));
        // The same literal written to a varchar column is kept verbatim.
        QCOMPARE(rs.value("Descripcion").toString(), QString("14/07/2031"));
        // The literal in a WHERE clause is converted the same way, so it matches the stored date.
        QCOMPARE(countOf(*cn, "Alta = '14/07/2031'"), 1L);
    }

    void navigation()
    {
        Recordset rs;
        // A dynamic cursor is opened so that MovePrevious is allowed.
        rs.Open("SELECT Codigo FROM CUENTAS ORDER BY Codigo", *cn, adOpenDynamic);
        QVERIFY(!rs.BOF() && !rs.EOF_());
        rs.MoveLast();
        QCOMPARE(rs.value("codigo").toString(), QString("12"));
        rs.MovePrevious();
        QCOMPARE(rs.Fields(0).Value().toString(), QString("11"));
        rs.MovePrevious();
        // From '11', the first MovePrevious reaches '1' and the second moves past it to BOF.
        rs.MovePrevious();
        QVERIFY(rs.BOF());
        QCOMPARE(raised([&] { rs.value("Codigo"); }).Number, adErrNoCurrentRecord);
        QCOMPARE(raised([&] { rs.MovePrevious(); }).Number, adErrNoCurrentRecord);
        rs.MoveFirst();
        // Worked: starting at '1', three moves pass '11' and '12' and land on EOF.
        for (int i = 0; i < 3; ++i)
            rs.MoveNext();
        QVERIFY(rs.EOF_());
        QCOMPARE(raised([&] { rs.MoveNext(); }).Number, adErrNoCurrentRecord);
        // At EOF, an unknown name still reports adErrItemNotFound, not adErrNoCurrentRecord.
        QCOMPARE(raised([&] { rs.Fields("NoHay"); }).Number, adErrItemNotFound);
        rs.Close();
        QCOMPARE(rs.State(), int(adStateClosed));
        // Once the recordset is closed, even EOF_ raises an error instead of returning a value.
        QCOMPARE(raised([&] { rs.EOF_(); }).Number, adErrObjectClosed);

        // An empty result is open, with BOF and EOF both true.
        Recordset empty = cn->Execute("SELECT * FROM CUENTAS WHERE 1 = 0");
        QVERIFY(empty.BOF() && empty.EOF_());
        QCOMPARE(empty.RecordCount(), 0L);
        // A statement without rows leaves the recordset closed.
        long affected = 0;
        // All three rows match, so affected becomes 3.
        Recordset none = cn->Execute("UPDATE CUENTAS SET Orden = Orden + 1", &affected);
        QCOMPARE(none.State(), int(adStateClosed));
        QCOMPARE(affected, 3L);
    }

    // A recordset reopened keeps finding its fields by name in any case, whether the new
    // statement has the same columns, others of the same count, or is closed.
    void fieldsByNameAcrossReopens()
    {
        // Nine columns, two of them aliases. [Año] is bracket-quoted and has a letter outside
        // ASCII.
        const QString columnas = "SELECT Codigo, Descripcion, Titulo, Nivel, Saldo, Alta, Orden, "
                                 "Codigo AS Clave, Descripcion AS [Año] FROM CUENTAS WHERE ";
        Recordset rs;
        rs.Open(columnas + "Codigo = '11'", *cn);
        QCOMPARE(rs.fieldCount(), 9);
        QCOMPARE(rs.value("codigo").toString(), QString("11"));
        // Blanks around the name are ignored, and case is folded also for letters outside ASCII,
        // as "AÑO" finds "Año".
        QCOMPARE(rs.value(" CLAVE ").toString(), QString("11"));
        QCOMPARE(rs.value("AÑO").toString(), QString("Caja"));
        QVERIFY(!rs.hasField("NoHay"));
        rs.Close();
        // A closed recordset answers hasField with false instead of raising an error.
        QVERIFY(!rs.hasField("Codigo"));
        rs.Open(columnas + "Codigo = '1'", *cn);
        QCOMPARE(rs.value("DESCRIPCION").toString(), QString("Activo"));
        rs.Close();
        // This statement also has nine columns, but Codigo and Descripcion swap contents and Clave
        // becomes Otra. Names must come from this statement, not from the earlier one.
        rs.Open("SELECT Descripcion AS Codigo, Codigo AS Descripcion, Titulo, Nivel, Saldo, "
                "Alta, Orden, Codigo AS Otra, Descripcion AS [Año] FROM CUENTAS "
                "WHERE Codigo = '11'",
                *cn);
        QCOMPARE(rs.value("CODIGO").toString(), QString("Caja"));
        QCOMPARE(rs.value("otra").toString(), QString("11"));
        QVERIFY(!rs.hasField("Clave"));
    }

    // A recordset closed after an edit and opened again on the same statement shows the row
    // as stored, through fields of its own, also once the recordset has been moved.
    void reopenOnTheSameStatement()
    {
        const QString sql = "SELECT Codigo, Descripcion FROM CUENTAS WHERE Codigo = '11'";
        Recordset rs;
        // Keyset with optimistic locking makes the fields writable.
        rs.Open(sql, *cn, adOpenKeyset, adLockOptimistic);
        rs.Fields("Descripcion").setValue("Cambiada");
        // The edit must be cancelled before Close, because Close refuses a pending edit, as
        // updatableRecordset shows.
        rs.CancelUpdate();
        rs.Close();
        QCOMPARE(rs.fieldCount(), 0);
        rs.Open(sql, *cn, adOpenKeyset, adLockOptimistic);
        QCOMPARE(rs.fieldCount(), 2);
        // The cancelled "Cambiada" was never written, so the stored "Caja" comes back.
        QCOMPARE(rs.Fields("Descripcion").Value().toString(), QString("Caja"));
        rs.Fields(1).setValue("Cambiada");
        rs.CancelUpdate();
        // The open recordset and its pending state pass to moved. It is then reopened twice with
        // the default cursor and lock.
        Recordset moved = std::move(rs);
        moved.Close();
        moved.Open(sql, *cn);
        QCOMPARE(moved.Fields(1).Value().toString(), QString("Caja"));
        QCOMPARE(moved.Fields(0).Name(), QString("Codigo"));
        moved.Close();
        moved.Open(sql, *cn);
        QCOMPARE(moved.Fields("Descripcion").Value().toString(), QString("Caja"));
    }

    // Each row gives a statement, the expected ADO number, the provider's native number and a
    // fragment of the error description.
    void errorMappings_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<long>("number");
        QTest::addColumn<long>("native");
        QTest::addColumn<QString>("text");
        QTest::newRow("duplicate key") << "INSERT INTO CUENTAS (Codigo, Titulo) VALUES ('11', 0)"
                                       << adErrIntegrity << nativeDuplicateKey << "duplicate key";
        // '1 ' clashes with '1' because trailing blanks are ignored when keys are compared.
        QTest::newRow("duplicate key, other case and blanks")
            << "INSERT INTO CUENTAS (Codigo, Titulo) VALUES ('1 ', 0)" << adErrIntegrity
            << nativeDuplicateKey << "duplicate key";
        // 31 characters exceed varchar(30).
        QTest::newRow("too long for its column")
            << "UPDATE CUENTAS SET Descripcion = '" + QString(31, 'x') + "' WHERE Codigo = '1'"
            << adErrDataOverflow << nativeTruncation << "would be truncated";
        QTest::newRow("syntax") << "SELECT * FROM CUENTAS WHERE" << adErrSyntax << 102L
                                << "incomplete";
        // The misspelled keyword gets the syntax number, and the description quotes the offending
        // word.
        QTest::newRow("not translatable")
            << "SELEC * FROM CUENTAS" << adErrSyntax << 102L << "SELEC";
        QTest::newRow("unknown table")
            << "SELECT * FROM NOEXISTE" << adErrTableMissing << 208L << "NOEXISTE";
        // An unknown column maps to adErrSyntax, with its own native number.
        QTest::newRow("unknown column")
            << "SELECT NoHay FROM CUENTAS" << adErrSyntax << 207L << "NoHay";
    }

    void errorMappings()
    {
        QFETCH(QString, sql);
        QFETCH(long, number);
        QFETCH(long, native);
        QFETCH(QString, text);
        // raised runs the lambda and returns the VbError it throws.
        const platform::VbError e = raised([&] { cn->Execute(sql); });
        QCOMPARE(e.Number, number);
        QVERIFY2(e.Description.contains(text, Qt::CaseInsensitive), qPrintable(e.Description));
        QVERIFY(cn->errors().Count() >= 1);
        // The first provider entry carries the same ADO number as the error that was raised.
        QCOMPARE(cn->errors().Item(0).Number, number);
        QCOMPARE(cn->errors().Item(0).NativeError, native);
        // The raised error carries the same entries: no caller reads them back.
        QCOMPARE(qsizetype(e.Provider.size()), qsizetype(cn->errors().Count()));
        QCOMPARE(e.NativeError(), native);
        // No transaction is open here, so the flag is false.
        QVERIFY(!e.InTransaction);
        // Nothing was changed, and the next good statement starts with an empty list.
        QCOMPARE(countOf(*cn, "1 = 1"), 3L);
        QCOMPARE(cn->errors().Count(), 0);
    }

    void statementTerminatingErrorsCarrySecondEntry()
    {
        raised([&] { cn->Execute("INSERT INTO CUENTAS (Codigo, Titulo) VALUES ('11', 0)"); });
        QCOMPARE(cn->errors().Count(), 2);
        // Besides the duplicate-key entry, a second entry follows with its own native number.
        QCOMPARE(cn->errors().Item(1).NativeError, 3621L);
    }

    void connectionErrors()
    {
        Connection other;
        // Opening a missing database fails and does not create its file.
        platform::VbError e =
            raised([&] { other.Open(EmbeddedStore::connectionString("NOEXISTE")); });
        QCOMPARE(e.Number, adErrProviderFailed);
        QCOMPARE(other.errors().Item(0).NativeError, 4060L);
        QVERIFY(!QFile::exists(db->folder() + "NOEXISTE.sqlite"));
        // A name that fileOf refuses fails with the same native number as a missing database.
        e = raised([&] { other.Open(EmbeddedStore::connectionString("../PRUEBA")); });
        QCOMPARE(other.errors().Item(0).NativeError, 4060L);

        // ADO's own errors leave the provider list alone.
        other.errors().Clear();
        // Errors raised by the layer itself, on a closed connection or with no usable connection,
        // add nothing to errors().
        QCOMPARE(raised([&] { other.Execute("SELECT 1"); }).Number, adErrObjectClosed);
        Recordset rs;
        QCOMPARE(raised([&] { rs.Open("SELECT 1", other); }).Number, adErrInvalidConnection);
        QCOMPARE(other.errors().Count(), 0);
        // Open on a connection that is already open is refused.
        QCOMPARE(raised([&] { cn->Open(); }).Number, adErrObjectOpen);
        // A connection string naming any other provider is refused. Key case and a blank before
        // '=' do not matter.
        QCOMPARE(raised([&] { other.Open("Provider=NoSuch.Provider;Data Source=x"); }).Number,
                 adErrProviderNotFound);
        QCOMPARE(raised([&] {
                     other.Open("Provider=OraOLEDB.Oracle.1;Data Source=X;User Id=u;Password=p;");
                 }).Number,
                 adErrProviderNotFound);
        QCOMPARE(raised([&] {
                     other.Open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =c.mdb;");
                 }).Number,
                 adErrProviderNotFound);
    }

    // An empty file, a text file or a pipe named as a company is refused and left as it was.
    void fileThatIsNoDatabaseIsRefusedAndKept()
    {
        // An empty file and a plain text file, each placed where the database file would be.
        const QList<QPair<QString, QByteArray>> archivos = {
            {"VACIA", QByteArray()}, {"TEXTO", QByteArray("Plan de cuentas\n")}};
        for (const auto &[nombre, contenido] : archivos) {
            const QString ruta = EmbeddedStore::fileOf(nombre);
            {
                QFile f(ruta);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(contenido);
            }
            Connection other;
            const platform::VbError e =
                raised([&] { other.Open(EmbeddedStore::connectionString(nombre)); });
            QCOMPARE(e.Number, adErrProviderFailed);
            QVERIFY2(e.Description.contains("no es una base de datos"), qPrintable(e.Description));
            QCOMPARE(other.State(), int(adStateClosed));
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The file is unchanged byte for byte, and no write-ahead log file was left beside it.
            QCOMPARE(f.readAll(), contenido);
            QVERIFY(!QFile::exists(ruta + "-wal"));
        }
        const QString tubo = EmbeddedStore::fileOf("TUBO");
        // A named pipe in place of the database file is refused with the same ADO error.
        QVERIFY(::mkfifo(QFile::encodeName(tubo).constData(), 0600) == 0);
        Connection other;
        QCOMPARE(raised([&] { other.Open(EmbeddedStore::connectionString("TUBO")); }).Number,
                 adErrProviderFailed);
    }

    void lostLink()
    {
        // After simulateLostLink(1), the next statement fails as a provider error and the
        // connection is left closed.
        cn->simulateLostLink(1);
        platform::VbError e = raised([&] { cn->Execute("SELECT * FROM CUENTAS"); });
        QCOMPARE(e.Number, adErrProviderFailed);
        QCOMPARE(cn->errors().Item(0).NativeError, nativeLinkLost);
        QCOMPARE(cn->State(), int(adStateClosed));
        Recordset rs;
        // A closed connection makes Recordset::Open fail with adErrInvalidConnection.
        QCOMPARE(raised([&] { rs.Open("SELECT * FROM CUENTAS", *cn); }).Number,
                 adErrInvalidConnection);
        // The first Open after the loss still fails and leaves the connection closed. The next
        // Open succeeds, and the data is intact.
        e = raised([&] { cn->Open(); });
        QCOMPARE(e.Number, adErrProviderFailed);
        QCOMPARE(cn->State(), int(adStateClosed));
        cn->Open();
        QCOMPARE(countOf(*cn, "1 = 1"), 3L);
    }

    void updatableRecordset()
    {
        Recordset rs;
        rs.Open("SELECT * FROM CUENTAS WHERE Codigo = '11'", *cn, adOpenDynamic, adLockOptimistic);
        // Setting a value starts the edit by itself, with no separate edit call, and the lookup
        // ignores case.
        rs.Fields("descripcion").setValue("Caja chica");
        QCOMPARE(rs.EditMode(), int(adEditInProgress));
        rs.Update();
        QCOMPARE(rs.EditMode(), int(adEditNone));
        QCOMPARE(rs.value("Descripcion").toString(), QString("Caja chica"));
        // Read back through SQL, with a literal of another case, this confirms the row was
        // written.
        QCOMPARE(countOf(*cn, "Descripcion = 'CAJA CHICA'"), 1L);

        // A new row: empty text stays empty, untouched columns take their defaults.
        rs.AddNew();
        QCOMPARE(rs.EditMode(), int(adEditAdd));
        rs.Fields("Codigo").setValue("13");
        // An empty string is written as empty text, not Null, as the check below shows.
        rs.Fields("Descripcion").setValue(QString());
        rs.Fields("Alta").setValue(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        rs.Update();
        // Untouched columns take their defaults: Titulo gets its declared 0, and Saldo and Nivel,
        // which have no default, stay Null.
        QCOMPARE(rs.value("Titulo").toBool(), false);
        QVERIFY(rs.Fields("Saldo").isNull());
        Recordset check = cn->Execute("SELECT * FROM CUENTAS WHERE Codigo = '13'");
        QCOMPARE(check.RecordCount(), 1L);
        QVERIFY(!check.Fields("Descripcion").isNull());
        QVERIFY(check.Fields("Nivel").isNull());
        QCOMPARE(check.value("Alta").toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

        // Cancelled: nothing written, back on the row before.
        rs.AddNew();
        rs.Fields("Codigo").setValue("14");
        rs.CancelUpdate();
        QCOMPARE(countOf(*cn, "Codigo = '14'"), 0L);
        // After a cancelled AddNew, the recordset is back on row '13', where it stood before.
        QCOMPARE(rs.value("Codigo").toString(), QString("13"));
        rs.Fields("Descripcion").setValue("no va");
        rs.CancelUpdate();
        // Cancelling an edit of an existing row restores its empty Descripcion.
        QCOMPARE(rs.value("Descripcion").toString(), QString());

        // A failing update keeps the edit, which a close refuses until it is cancelled. The
        // failure goes up to the caller, who reports it: the layer logs nothing of it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        rs.MoveFirst();
        // The recordset now holds '11' and '13', so MoveFirst reaches '11'. Changing its key to
        // '1' clashes with the existing row.
        rs.Fields("Codigo").setValue("1");
        QCOMPARE(raised([&] { rs.Update(); }).Number, adErrIntegrity);
        QCOMPARE(cn->errors().Item(0).NativeError, nativeDuplicateKey);
        QCOMPARE(rs.EditMode(), int(adEditInProgress));
        // The failed update leaves the edit pending, so Close is refused until CancelUpdate.
        QCOMPARE(raised([&] { rs.Close(); }).Number, adErrIllegalOperation);
        rs.CancelUpdate();

        // '11' leaves the table and the count drops to 1. Only after MoveNext does the recordset
        // stand on '13'.
        rs.Delete();
        QCOMPARE(countOf(*cn, "Codigo = '11'"), 0L);
        QCOMPARE(rs.RecordCount(), 1L);
        rs.MoveNext();
        QCOMPARE(rs.value("Codigo").toString(), QString("13"));
        rs.Close();
    }

    void updatableByRowIdAndBareTable()
    {
        // No primary key, two equal rows: the row id tells them apart.
        Recordset rs;
        // A bare table name opens the whole table.
        rs.Open("SINCLAVE", *cn, adOpenDynamic, adLockOptimistic);
        QCOMPARE(rs.RecordCount(), 2L);
        // MoveLast picks the second of the two identical rows. Only that row becomes 2, as the
        // sorted check 1 then 2 confirms.
        rs.MoveLast();
        rs.Fields("Valor").setValue(2);
        rs.Update();
        Recordset check = cn->Execute("SELECT Valor FROM SINCLAVE ORDER BY Valor");
        QCOMPARE(check.value("Valor").toInt(), 1);
        check.MoveNext();
        QCOMPARE(check.value("Valor").toInt(), 2);
        rs.Delete();
        QCOMPARE(cn->Execute("SELECT COUNT(*) AS n FROM SINCLAVE").value("n").toInt(), 1);

        Recordset ro;
        // The default Open is read-only, so both a field write and AddNew raise adErrNotUpdatable.
        ro.Open("SELECT * FROM CUENTAS", *cn);
        QCOMPARE(raised([&] { ro.Fields("Orden").setValue(9); }).Number, adErrNotUpdatable);
        QCOMPARE(raised([&] { ro.AddNew(); }).Number, adErrNotUpdatable);

        // A recordset over a view writes its base table by its primary key.
        Recordset view;
        view.Open("SELECT * FROM V_TITULOS", *cn, adOpenDynamic, adLockOptimistic);
        // V_TITULOS shows only row '1', so the change lands on CUENTAS row '1'.
        view.Fields("Descripcion").setValue("ACTIVO");
        view.Update();
        QCOMPARE(countOf(*cn, "Codigo = '1' AND Descripcion = 'ACTIVO'"), 1L);
    }

    void transactionTextsSpanCalls()
    {
        const QString cr = QStringLiteral("\r");
        // Carriage returns separate the statements, and blanks and empty lines after BEGIN do not
        // stop it from being recognized.
        const QString batch = "BEGIN TRANSACTION " + cr + cr + cr
            + "INSERT INTO CUENTAS (Codigo, Titulo) VALUES ('20', 0)" + cr
            + "UPDATE CUENTAS SET Orden = 9 WHERE Codigo = '1'" + cr;
        cn->Execute(batch);
        QCOMPARE(cn->transactionCount(), 1); // begun by the text, seen by the connection
        cn->Execute("ROLLBACK TRANSACTION");
        QCOMPARE(cn->transactionCount(), 0);
        // Neither the insert of '20' nor the change to row '1' remains.
        QCOMPARE(countOf(*cn, "Codigo = '20' OR Orden = 9"), 0L);

        cn->Execute(batch);
        // Another connection does not see it yet: the transaction spans the calls.
        auto other = db->open("PRUEBA");
        // The second connection reads while cn holds the transaction open, with a short command
        // timeout.
        other->setCommandTimeout(1);
        QCOMPARE(countOf(*other, "Codigo = '20' OR Orden = 9"), 0L);
        cn->Execute("COMMIT TRANSACTION");
        // After the commit, both changes are seen: the new row '20' and row '1' with Orden 9.
        QCOMPARE(countOf(*other, "Codigo = '20' OR Orden = 9"), 2L);

        // A failing statement inside: the caller rolls back what ran before it.
        const QString failing = "BEGIN TRANSACTION " + cr + cr + cr
            + "INSERT INTO CUENTAS (Codigo, Titulo) VALUES ('21', 0)" + cr
            + "INSERT INTO CUENTAS (Codigo, Titulo) VALUES ('11', 0)" + cr;
        // '21' is inserted, then '11' clashes. The error is marked as raised inside the
        // transaction that the text began.
        platform::VbError e = raised([&] { cn->Execute(failing); });
        QCOMPARE(e.Number, adErrIntegrity);
        QVERIFY(e.InTransaction);
        QCOMPARE(cn->errors().Item(0).NativeError, nativeDuplicateKey);
        // A statement inside that transaction fails as one of it, whatever its words.
        e = raised([&] { cn->Execute("INSERT INTO CUENTAS (Codigo, Titulo) VALUES ('11', 0)"); });
        QVERIFY(e.InTransaction);
        // The caller's rollback undoes '21' as well.
        cn->Execute("ROLLBACK TRANSACTION");
        QCOMPARE(countOf(*cn, "Codigo = '21'"), 0L);
        // Outside one, a text whose value and comment spell the words holds none.
        e = raised([&] {
            cn->Execute("INSERT INTO CUENTAS (Codigo, Descripcion, Titulo) VALUES ('11', "
                        "'BEGIN TRANSACTION', 0) -- ROLLBACK");
        });
        QVERIFY(!e.InTransaction);

        // Nested texts count as on the server; only the outer pair decides.
        cn->Execute("BEGIN TRANSACTION");
        cn->Execute("BEGIN TRANSACTION");
        cn->Execute("INSERT INTO CUENTAS (Codigo, Titulo) VALUES ('22', 0)");
        cn->Execute("COMMIT TRANSACTION");
        // The inner COMMIT only closes the nested level, so the outer ROLLBACK undoes '22'.
        cn->Execute("ROLLBACK TRANSACTION");
        QCOMPARE(countOf(*cn, "Codigo = '22'"), 0L);
        // With no transaction left, COMMIT fails as a provider error with its own native number.
        QCOMPARE(raised([&] { cn->Execute("COMMIT TRANSACTION"); }).Number, adErrProviderFailed);
        QCOMPARE(cn->errors().Item(0).NativeError, 3902L);
    }

    // Each row gives a declared column, its ADO type and its DefinedSize. numeric(12,2) and
    // decimal(8,3) share one type and size, and datetime and smalldatetime share another.
    void metadataOfDeclaredTypes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<long>("size");
        QTest::newRow("varchar") << "c_varchar" << int(adVarChar) << 30L;
        QTest::newRow("char") << "c_char" << int(adChar) << 4L;
        QTest::newRow("nvarchar") << "c_nvarchar" << int(adVarWChar) << 20L;
        QTest::newRow("nchar") << "c_nchar" << int(adWChar) << 3L;
        // Text reports 2147483647, which is 2^31 − 1.
        QTest::newRow("text") << "c_text" << int(adLongVarChar) << 2147483647L;
        QTest::newRow("int") << "c_int" << int(adInteger) << 4L;
        QTest::newRow("smallint") << "c_smallint" << int(adSmallInt) << 2L;
        QTest::newRow("tinyint") << "c_tinyint" << int(adUnsignedTinyInt) << 1L;
        QTest::newRow("bit") << "c_bit" << int(adBoolean) << 2L;
        QTest::newRow("money") << "c_money" << int(adCurrency) << 8L;
        QTest::newRow("numeric") << "c_numeric" << int(adNumeric) << 19L;
        QTest::newRow("decimal") << "c_decimal" << int(adNumeric) << 19L;
        QTest::newRow("float") << "c_float" << int(adDouble) << 8L;
        QTest::newRow("real") << "c_real" << int(adSingle) << 4L;
        QTest::newRow("datetime") << "c_datetime" << int(adDBTimeStamp) << 16L;
        QTest::newRow("smalldatetime") << "c_smalldatetime" << int(adDBTimeStamp) << 16L;
        QTest::newRow("date") << "c_date" << int(adDBDate) << 6L;
    }

    void metadataOfDeclaredTypes()
    {
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(long, size);
        Recordset rs = cn->Execute("SELECT * FROM TIPOS");
        QCOMPARE(rs.Fields(column).Type(), type);
        QCOMPARE(rs.Fields(column).DefinedSize(), size);
        // The schema reading gives the same code.
        Recordset cols = cn->OpenSchema(adSchemaColumns, {"", "", "tipos", column});
        QCOMPARE(cols.RecordCount(), 1L);
        QCOMPARE(cols.value("DATA_TYPE").toInt(), type);
        QCOMPARE(cols.value("TABLE_NAME").toString(), QString("TIPOS"));
    }

    void metadataOfExpressions()
    {
        Recordset rs = cn->Execute("SELECT COUNT(*) AS n, MAX(Alta) AS ultima, "
                                   "SUM(Saldo) AS total FROM CUENTAS");
        QCOMPARE(rs.Fields("n").Type(), int(adInteger));
        // MAX(Alta) keeps Alta's timestamp type. Its value is row '11''s 15 March, the later of
        // the two dates, since Null is skipped.
        QCOMPARE(rs.Fields("ultima").Type(), int(adDBTimeStamp));
        QCOMPARE(rs.value("ultima").toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        // SUM of money is money.
        QCOMPARE(rs.Fields("total").Type(), int(adCurrency));
        // Worked: 0 + 150.5, with the Null skipped, gives 150.5.
        QCOMPARE(rs.value("total").toDouble(), 150.5);
    }

    void schemaReading()
    {
        Recordset t = cn->OpenSchema(adSchemaTables);
        QStringList names;
        // TABLE_NAME and TABLE_TYPE are joined as name:type. The expected list shows tables and
        // the view sorted by name.
        for (; !t.EOF_(); t.MoveNext())
            names << t.value("TABLE_NAME").toString() + ":" + t.value("TABLE_TYPE").toString();
        QCOMPARE(
            names,
            QStringList({"CUENTAS:TABLE", "SINCLAVE:TABLE", "TIPOS:TABLE", "V_TITULOS:VIEW"}));
        Recordset v = cn->OpenSchema(adSchemaTables, {"", "", "v_titulos"});
        QCOMPARE(v.RecordCount(), 1L);
        // A name asked for is found in any case, letters beyond ASCII too.
        cn->Execute(QString::fromUtf8("CREATE TABLE Años (n int)"));
        // Blanks around the requested name are ignored, and its case is folded beyond ASCII. The
        // declared spelling "Años" is returned.
        Recordset anos = cn->OpenSchema(adSchemaTables, {"", "", QString::fromUtf8(" AÑOS ")});
        QCOMPARE(anos.RecordCount(), 1L);
        QCOMPARE(anos.value("TABLE_NAME").toString(), QString::fromUtf8("Años"));
        // SQLite's own tables are no tables of the database, asked by name or not.
        for (const char *own : {"sqlite_master", "SQLITE_SCHEMA"})
            QCOMPARE(cn->OpenSchema(adSchemaTables, {"", "", own}).RecordCount(), 0L);
        // The catalog must name the open database. CUENTAS has 7 columns, and the first row
        // describes Codigo, varchar(15) NOT NULL.
        Recordset c = cn->OpenSchema(adSchemaColumns, {"PRUEBA", "", "CUENTAS"});
        QCOMPARE(c.RecordCount(), 7L);
        QCOMPARE(c.value("COLUMN_NAME").toString(), QString("Codigo"));
        QCOMPARE(c.value("CHARACTER_MAXIMUM_LENGTH").toInt(), 15);
        QCOMPARE(c.value("IS_NULLABLE").toBool(), false);
        // Any other catalog name yields no rows.
        Recordset other = cn->OpenSchema(adSchemaColumns, {"OTRA", "", "CUENTAS"});
        QCOMPARE(other.RecordCount(), 0L);
    }

    void defaultDatabaseSwitchesFile()
    {
        db->create("OTRA", {"CREATE TABLE SOLO_OTRA (Id int NULL)"});
        // The connection switches to OTRA's file, where SOLO_OTRA exists.
        cn->setDefaultDatabase("OTRA");
        QCOMPARE(cn->DefaultDatabase(), QString("OTRA"));
        QCOMPARE(cn->Execute("SELECT COUNT(*) AS n FROM SOLO_OTRA").value("n").toInt(), 0);
        // A missing database fails and leaves the connection on OTRA.
        QCOMPARE(raised([&] { cn->setDefaultDatabase("FALTA"); }).Number, adErrProviderFailed);
        QCOMPARE(cn->errors().Item(0).NativeError, 4060L);
        QCOMPARE(cn->DefaultDatabase(), QString("OTRA"));
        cn->setDefaultDatabase("PRUEBA");
        // Switching back shows PRUEBA's three rows.
        QCOMPARE(countOf(*cn, "1 = 1"), 3L);
    }

    void failedBuildLeavesNoDatabase()
    {
        // The failure goes up to the caller, who reports it: the layer logs nothing of it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(raised([&] {
                    // The first batch succeeds and the second, after GO, fails. The half-built
                    // database must not remain.
                    db->create("ROTA", {"CREATE TABLE A (Id int NULL)\nGO\nSELEC mal"});
                }).Number
                != 0);
        QVERIFY(!EmbeddedStore::databaseExists("ROTA"));
        // Creating a database that already exists fails.
        QVERIFY(raised([&] { db->create("PRUEBA", {}); }).Number != 0);
        EmbeddedStore::dropDatabase("PRUEBA");
        // After dropDatabase, PRUEBA no longer exists.
        QVERIFY(!EmbeddedStore::databaseExists("PRUEBA"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstAdoEmbedded)

#include "tst_ado_embedded.moc"
