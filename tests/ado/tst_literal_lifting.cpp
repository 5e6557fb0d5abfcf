#include "DbFixture.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/LiteralLifting.h"
#include "ado/TsqlDates.h"

#include <QTest>

using namespace ado;

namespace {

const char *const kSchema = R"(CREATE TABLE SOCIOS (
    Codigo varchar(15) NOT NULL PRIMARY KEY,
    Nombre varchar(30) NULL,
    Alta datetime NULL,
    Activo bit NULL,
    Nota varchar(10) NULL
)
GO
INSERT INTO SOCIOS VALUES ('A1', 'O''Brien', '2024-03-15T00:00:00', 1, NULL)
INSERT INTO SOCIOS VALUES ('A2', 'abc', '2024-03-16T10:30:00', 0, 'NULL')
INSERT INTO SOCIOS VALUES ('17', 'Caja 17', NULL, 1, '')
)";

} // namespace

// Texts that differ only in their literals share one translated, prepared statement with
// the values bound. Each case runs its statement first with another value of the same
// shape, so the case's own value goes through the bound parameter, and must mean what the
// literal means on SQL Server.
class TstLiteralLifting : public QObject, testsupport::DbFixture {
    Q_OBJECT

    long count(const QString &where)
    {
        Recordset rs = cn->Execute("SELECT COUNT(*) AS n FROM SOCIOS WHERE " + where);
        return rs.value("n").toLongLong();
    }

private slots:
    void init() { setUpDb("LITERALES", {QString::fromUtf8(kSchema)}); }

    void cleanup() { tearDown(); }

    void boundValuesCompareAsLiterals_data()
    {
        QTest::addColumn<QString>("condition"); // %1 is the literal's content, quotes doubled
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("value");
        QTest::addColumn<long>("expected");
        QTest::newRow("quote") << "Nombre = '%1'"
                               << "zzz"
                               << "O''Brien" << 1L;
        QTest::newRow("quote in LIKE") << "Nombre LIKE '%1'"
                                       << "q%"
                                       << "O''B%" << 1L;
        QTest::newRow("trailing blanks") << "Nombre = '%1'"
                                         << "zzz"
                                         << "abc   " << 1L;
        QTest::newRow("leading blank") << "Nombre = '%1'"
                                       << "zzz"
                                       << " abc" << 0L;
        QTest::newRow("case") << "Nombre = '%1'"
                              << "zzz"
                              << "ABC" << 1L;
        QTest::newRow("case after digits") << "Codigo = '%1'"
                                           << "99"
                                           << "a1" << 1L;
        QTest::newRow("digits after letters") << "Codigo = '%1'"
                                              << "zz"
                                              << "17" << 1L;
        QTest::newRow("day-first date") << "Alta = '%1'"
                                        << "01/01/2020"
                                        << "15/03/2024" << 1L;
        // A form read alike in every session ('yyyy-mm-dd' reads as the session's
        // DATEFORMAT says into a datetime).
        QTest::newRow("ISO date and time") << "Alta = '%1'"
                                           << "20200101 08:00"
                                           << "20240316 10:30" << 1L;
        QTest::newRow("date range") << "Alta >= '%1'"
                                    << "01/01/2030"
                                    << "16/03/2024" << 1L;
        QTest::newRow("date-like text") << "Nombre = '%1'"
                                        << "01/01/2020"
                                        << "16/03/2024" << 0L;
        // A shape whose first text read no literal as a date serves later texts without
        // reading theirs; a date column's blank literal reads none either.
        QTest::newRow("date-like code after a plain one") << "Codigo = '%1' OR Nombre = '%1'"
                                                          << "zz"
                                                          << "20240316" << 0L;
        QTest::newRow("date after a blank one") << "Alta = '%1'"
                                                << ""
                                                << "15/03/2024" << 1L;
        QTest::newRow("text NULL is no Null") << "Nota = '%1'"
                                              << "x"
                                              << "NULL" << 1L;
        QTest::newRow("Null beside a value") << "Nota IS NULL AND Codigo = '%1'"
                                             << "ZZ"
                                             << "A1" << 1L;
        QTest::newRow("empty equals blanks") << "Nota = '%1'"
                                             << "x"
                                             << "   " << 1L;
        QTest::newRow("two values") << "Codigo <> '%1' AND Nombre = 'abc'"
                                    << "A9"
                                    << "A1" << 1L;
    }

    void boundValuesCompareAsLiterals()
    {
        QFETCH(QString, condition);
        QFETCH(QString, first);
        QFETCH(QString, value);
        QFETCH(long, expected);
        count(condition.arg(first));
        QCOMPARE(count(condition.arg(value)), expected);
        // The same again, now surely from the kept statement.
        QCOMPARE(count(condition.arg(value)), expected);
    }

    void boundValuesAreStoredAsLiterals()
    {
        const QString insert =
            "INSERT INTO SOCIOS (Codigo, Nombre, Alta, Activo, Nota) VALUES ('%1', '%2', '%3', "
            "'%4', NULL)";
        cn->Execute(insert.arg("B1", "Uno ", "01/02/2024", "TRUE"));
        cn->Execute(insert.arg("B2", "D''Angelo", "2024-02-03T04:05:06", "FALSE"));
        cn->Execute(insert.arg("B3", "Tres", "", "1"));
        Recordset rs;
        rs.Open("SELECT * FROM SOCIOS WHERE Codigo LIKE 'B%' ORDER BY Codigo", *cn);
        QCOMPARE(rs.value("Nombre").toString(), QString("Uno "));
        QCOMPARE(rs.value("Alta").toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
        QCOMPARE(rs.value("Activo"), QVariant(true));
        QVERIFY(rs.Fields("Nota").isNull());
        rs.MoveNext();
        QCOMPARE(rs.value("Nombre").toString(), QString("D'Angelo"));
        QCOMPARE(rs.value("Alta").toDateTime(), QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
        QCOMPARE(rs.value("Activo"), QVariant(false));
        rs.MoveNext();
        // An empty text read as a date is SQL Server's first day.
        QCOMPARE(rs.value("Alta").toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        QCOMPARE(rs.value("Activo"), QVariant(true));
        // An impossible date fails as the literal does, after a valid one of the same form.
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 cn->Execute(insert.arg("B4", "x", "31/02/2024", "0")));
        QCOMPARE(count("Codigo = 'B4'"), 0L);
    }

    // A save's batch writes one value in two places (the code in its row and in its audit
    // row): each text of that shape stores its own values where it wrote them, in a batch
    // that ends in a rollback as in one that commits.
    void repeatedLiteralsKeepTheirPlaces()
    {
        const QString batch = "BEGIN TRANSACTION\r\nINSERT INTO SOCIOS (Codigo, Nombre, Nota) "
                              "VALUES ('%1', '%2', '%3')\r\nUPDATE SOCIOS SET Nota = '%4' WHERE "
                              "Codigo = '%5'";
        const auto run = [&](const QStringList &v, bool keep) {
            cn->Execute(batch.arg(v[0], v[1], v[2], v[3], v[4]));
            cn->Execute(keep ? "COMMIT TRANSACTION" : "ROLLBACK TRANSACTION");
        };
        const auto row = [&](const QString &codigo) {
            Recordset rs =
                cn->Execute("SELECT Nombre, Nota FROM SOCIOS WHERE Codigo = '" + codigo + "'");
            return rs.EOF_() ? QString("-")
                             : rs.value("Nombre").toString() + '|' + rs.value("Nota").toString();
        };
        run({"C1", "C1", "xy", "xy", "C1"}, true);
        run({"C2", "C3", "zz", "ab", "C2"}, true);
        run({"C4", "C4", "ab", "ab", "C4"}, false);
        run({"C5", "C6", "ab", "cd", "C6"}, true);
        QCOMPARE(row("C1"), QString("C1|xy"));
        QCOMPARE(row("C2"), QString("C3|ab"));
        QCOMPARE(row("C4"), QString("-"));
        QCOMPARE(row("C5"), QString("C6|ab"));
    }

    // One shape's kept statement serves recordsets open at once, every kind of cursor, and
    // gives way to a changed table.
    void keptStatementServesEveryRunOfItsShape()
    {
        const QString sql = "SELECT * FROM SOCIOS WHERE Codigo >= '%1' ORDER BY Codigo";
        Recordset first, second;
        first.Open(sql.arg("17"), *cn);
        second.Open(sql.arg("A2"), *cn);
        QCOMPARE(first.value("Codigo").toString(), QString("17"));
        QCOMPARE(second.value("Codigo").toString(), QString("A2"));
        first.MoveNext();
        QCOMPARE(first.value("Codigo").toString(), QString("A1"));
        second.MoveNext();
        QVERIFY(second.EOF_());
        Recordset keyed;
        keyed.Open(sql.arg("A1"), *cn, adOpenKeyset, adLockOptimistic);
        QCOMPARE(keyed.RecordCount(), 2L);
        keyed.Fields("Nota").setValue(QString("editada"));
        keyed.Update();
        QCOMPARE(cn->Execute(sql.arg("A1")).value("Nota").toString(), QString("editada"));
        QCOMPARE(first.fieldCount(), 5);

        cn->Execute("ALTER TABLE SOCIOS ADD Extra int NULL");
        Recordset after;
        after.Open(sql.arg("A"), *cn);
        QCOMPARE(after.fieldCount(), 6);
        QCOMPARE(after.value("Codigo").toString(), QString("A1"));
        QVERIFY(after.Fields("Extra").isNull());
    }

    // The scan that finds a text's literals: what it passes over and where it gives up.
    void literalsOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("ok");
        QTest::newRow("doubled quotes")
            << "SELECT 'a''b''' , ''''" << QStringList{"a'b'", "'"} << true;
        QTest::newRow("empty and last")
            << "WHERE a = '' AND b = 'z'" << QStringList{"", "z"} << true;
        QTest::newRow("stored amount") << "SELECT X'00FF', x'01', 'v'" << QStringList{"v"} << true;
        QTest::newRow("X ends a name") << "SELECT MAX'v'" << QStringList{"v"} << true;
        QTest::newRow("quoted names")
            << "SELECT \"it's\", `o'k`, [a]]'b] FROM T WHERE c = 'w'" << QStringList{"w"} << true;
        QTest::newRow("comments") << "SELECT 1 - 2 / 3 -- 'a'\n/* 'b' */ + 'c' -- 'd'"
                                  << QStringList{"c"} << true;
        QTest::newRow("other letters")
            << QString::fromUtf8("SELECT 'año' WHERE ñ = 'é''s'")
            << QStringList{QString::fromUtf8("año"), QString::fromUtf8("é's")} << true;
        QTest::newRow("open literal") << "SELECT 'a'' " << QStringList{} << false;
        QTest::newRow("open name") << "SELECT [a" << QStringList{} << false;
        QTest::newRow("open comment") << "SELECT 'a' /* b" << QStringList{} << false;
    }

    void literalsOfAText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(bool, ok);
        const LiftedText lifted = liftLiterals(text, tsql::SessionOptions());
        QCOMPARE(lifted.ok, ok);
        if (ok)
            QCOMPARE(QStringList(lifted.values.begin(), lifted.values.end()), values);
    }

    void literalsAreLiftedWhereTheyMatchOneToOne()
    {
        const tsql::SessionOptions session;
        const auto liftLiterals = [&](const QString &text) {
            return ado::liftLiterals(text, session);
        };
        const LiftedText a = liftLiterals("SELECT 'x' FROM T WHERE a = N'O''B' -- 'c'\n"
                                          "AND [it's] = 1 /* 'd' */ AND b = 'x y '");
        QVERIFY(a.ok);
        QCOMPARE(a.values, (std::vector<QString>{"x", "O'B", "x y "}));
        // Only the literals' classes differ: the same shape.
        QCOMPARE(liftLiterals("SELECT * FROM T WHERE a = 'abc'").shape,
                 liftLiterals("SELECT * FROM T WHERE a = 'xyz'").shape);
        QVERIFY(liftLiterals("SELECT * FROM T WHERE a = 'abc'").shape
                != liftLiterals("SELECT * FROM T WHERE a = '123'").shape);
        QVERIFY(!liftLiterals("SELECT 'open").ok);

        // A value written twice cannot be told apart in the translation: not lifted.
        const LiftedText twice = liftLiterals("SELECT * FROM T WHERE a = 'v' OR b = 'v'");
        Translation t;
        t.statements << "SELECT * FROM T WHERE a = 'v' OR b = 'v'";
        QVERIFY(parameterize(t, twice, session).empty());
        // The same text with its repeats changed in one character, their class kept; an
        // empty or blank repeat has no such change.
        const QString repeats = "SELECT * FROM T WHERE a = 'v' OR b = N'v' OR c = 'O''B' OR "
                                "d = 'O''B' OR e = '2024-03-15' OR f = '2024-03-15' OR g = 'v'";
        const std::optional<QString> distinct =
            withDistinctLiterals(repeats, liftLiterals(repeats), session);
        QVERIFY(distinct);
        const LiftedText d = liftLiterals(*distinct);
        QCOMPARE(d.shape, liftLiterals(repeats).shape);
        QCOMPARE(QSet<QString>(d.values.begin(), d.values.end()).size(), qsizetype(7));
        QCOMPARE(d.values[0], QString("v"));
        QCOMPARE(d.values[2], QString("O'B"));
        QVERIFY(d.values[3].startsWith("O'"));
        QCOMPARE(d.values[4], QString("2024-03-15"));
        for (const char *blank : {"SELECT '' , ''", "SELECT ' ', ' '"})
            QVERIFY(!withDistinctLiterals(blank, liftLiterals(blank), session));
        // A literal of the translation's own stays; the text's own become parameters.
        const LiftedText once = liftLiterals("SELECT * FROM T WHERE a = 'v' AND d = '15/03/2024'");
        t.statements = {"SELECT * FROM T WHERE a = 'v' COLLATE SSCI AND d = "
                        "'2024-03-15T00:00:00' ESCAPE '\\'"};
        const auto p = parameterize(t, once, session);
        QCOMPARE(int(p.size()), 1);
        QCOMPARE(p[0].sql,
                 QString("SELECT * FROM T WHERE a = ? COLLATE SSCI AND d = ? "
                         "ESCAPE '\\'"));
        QCOMPARE(parameterValue(p[0].parameters[1], once.values, session),
                 QString("2024-03-15T00:00:00"));
        // An empty literal of the translation's own is not the place of a value no date
        // type reads (a char code written as '   1').
        const LiftedText code = liftLiterals("INSERT INTO T (a, b) SELECT '   1', 'x'");
        t.statements = {"INSERT INTO T (z, a, b) SELECT '', ss_charpad('   1', 4), 'x'"};
        const auto q = parameterize(t, code, session);
        QCOMPARE(int(q.size()), 1);
        QCOMPARE(q[0].sql, QString("INSERT INTO T (z, a, b) SELECT '', ss_charpad(?, 4), ?"));
    }

    // A literal of digits alone (a code) is read as a date without the general reading: it
    // must give what that reading gives for the same day with a time of midnight.
    void codesOfDigitsReadAsDates()
    {
        const tsql::SessionOptions session;
        for (const char *code :
             {"20240229", "20240230", "17520101", "17530101", "20790607", "991231", "491231",
              "500101", "000000", "1234567", "123456789", "12", "2024"}) {
            const QString digits = QString::fromLatin1(code);
            const tsql::DateReadings alone = tsql::readAllKinds(digits, session);
            const tsql::DateReadings withTime =
                tsql::readAllKinds(digits + QStringLiteral(" 00:00"), session);
            QVERIFY2(alone.looksLikeDate == withTime.looksLikeDate, code);
            for (int k = 0; k < 4; ++k) {
                QVERIFY2(alone.valid[k] == withTime.valid[k], code);
                if (alone.valid[k])
                    QVERIFY2(alone.value[k] == withTime.value[k], code);
            }
        }
    }

    // A value of digits alone is classed without the passes that cannot find anything in
    // it: its class must be the one the full reading gives.
    void classOfDigitsAgreesWithTheFullReading()
    {
        const tsql::SessionOptions session;
        QStringList values = {QStringLiteral("11010101"),  QStringLiteral("1101"),
                              QStringLiteral("110101"),    QStringLiteral("20240229"),
                              QStringLiteral("20240230"),  QStringLiteral("991231"),
                              QStringLiteral("000000"),    QStringLiteral("7"),
                              QStringLiteral("123456789"), QStringLiteral("1101010101"),
                              QStringLiteral("١٢٣"),       QStringLiteral("20240229 "),
                              QStringLiteral(" 11010101"), QStringLiteral("1101-01"),
                              QStringLiteral("A1101"),     QStringLiteral("")};
        values << QString(51, u'1') << QString(50, u'2');
        for (const QString &v : values) {
            const LiteralClass fast = literalClass(v, session);
            const LiteralClass full =
                detail::literalClassRead(v, session, detail::scanCharactersEach(v));
            QVERIFY2(fast == full, qPrintable(v));
        }
    }

    // A value's characters are read from a table when they are ASCII: it must tell what
    // reading each character on its own tells, for every ASCII character and for values
    // mixing them with others.
    void tableScanAgreesWithEachCharacter()
    {
        QStringList values;
        for (char16_t c = 0; c < 128; ++c)
            values << QString(QChar(c)) << QStringLiteral("11010101") + QChar(c);
        values << QString() << QStringLiteral("  ") << QStringLiteral("\t12")
               << QStringLiteral("-1.5E+3") << QStringLiteral("1101 0101")
               << QStringLiteral("A1-2") << QStringLiteral("e") << QStringLiteral("Ñandú 3")
               << QStringLiteral("١٢٣") << QStringLiteral("12\u00a0") << QStringLiteral("\u00a0")
               << QStringLiteral("2024-03-15");
        for (const QString &v : values) {
            const detail::CharacterScan table = detail::scanCharacters(v);
            const detail::CharacterScan each = detail::scanCharactersEach(v);
            const QByteArray what = v.toUtf8().toHex();
            QVERIFY2(table.letter == each.letter, what.constData());
            QVERIFY2(table.digit == each.digit, what.constData());
            QVERIFY2(table.blankOnly == each.blankOnly, what.constData());
            QVERIFY2(table.numberChars == each.numberChars, what.constData());
        }
        // What the reading one by one tells of a few values, as the class depends on it.
        const detail::CharacterScan code = detail::scanCharactersEach(u"11010101");
        QVERIFY(code.digit && code.numberChars && !code.letter && !code.blankOnly);
        const detail::CharacterScan tab = detail::scanCharactersEach(u"\t ");
        QVERIFY(tab.blankOnly && !tab.numberChars);
        const detail::CharacterScan number = detail::scanCharactersEach(u" -1.5e3");
        QVERIFY(number.numberChars && number.letter && number.digit);
        const detail::CharacterScan empty = detail::scanCharactersEach(u"");
        QVERIFY(empty.blankOnly && empty.numberChars && !empty.letter && !empty.digit);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstLiteralLifting)
#include "tst_literal_lifting.moc"
