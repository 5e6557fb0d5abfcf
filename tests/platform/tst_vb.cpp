/*
 * Unit tests for the platform layer's VB-style helpers. They cover number parsing with Val and
 * IsNumeric, rounding half to even, and conversions that throw VbError on overflow. They also
 * cover day-first date parsing, cutting instants to a local minute or second, number text, and
 * string helpers such as InStr, Replace and the trims. Each data-driven slot pairs a _data
 * function, which fills the QTest columns, with a slot that fetches one row at a time and compares
 * the helper's answer.
 */
#include "TestRegistry.h"

#include "platform/Text.h"
#include "platform/Vb.h"
#include "platform/VbError.h"

#include <QTest>

using namespace platform;

class TstVb : public QObject {
    Q_OBJECT
private slots:
    // Val reads only the leading number. It stops at the first character that cannot continue it
    // and skips blanks, tabs and newlines inside it. Only a point is a decimal separator, and E or
    // D starts an exponent: "2d3" reads as 2 × 10^3 = 2000, while "7e" with no exponent digits
    // keeps 7.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("plain") << "1433" << 1433.0;
        QTest::newRow("blanks inside leading part") << " 1 2 3 " << 123.0;
        QTest::newRow("stops at letter") << "12abc" << 12.0;
        QTest::newRow("comma stops") << "1,5" << 1.0;
        QTest::newRow("point decimal") << "-3.25x" << -3.25;
        QTest::newRow("sign then blank") << "- 5" << -5.0;
        QTest::newRow("exponent") << "1.5E2" << 150.0;
        QTest::newRow("D exponent") << "2d3" << 2000.0;
        QTest::newRow("exponent without digits") << "7e" << 7.0;
        QTest::newRow("tab and newline skipped") << "\t4\n2" << 42.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("leading zeros") << "0009" << 9.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE on doubles compares fuzzily, so the expected values need not match bit for bit.
        QCOMPARE(Val(text), expected);
    }

    // Ties go to the even neighbour at the given place: 2.5 gives 2 and 3.5 gives 4, while 2.51 is
    // no tie and gives 3. The four-place rows expect 1.00005 and 1.00015 to be treated as decimal
    // ties, giving 1.0 and 1.0002, although neither is exact in binary.
    void roundingHalfToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("3.5") << 3.5 << 0 << 4.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("2.51") << 2.51 << 0 << 3.0;
        QTest::newRow("currency tie down") << 1.00005 << 4 << 1.0;
        QTest::newRow("currency tie up") << 1.00015 << 4 << 1.0002;
        QTest::newRow("currency no tie") << 2.67551 << 4 << 2.6755;
        QTest::newRow("0.125 to 2") << 0.125 << 2 << 0.12;
        QTest::newRow("large amount") << 123456789.12345 << 4 << 123456789.1234;
    }
    void roundingHalfToEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(RoundHalfEven(value, decimals), expected);
    }

    // CInt yields a 16-bit value and, like CLng, rounds halves to even: 2.5 gives 2 and -1.5 gives
    // -2. CCur keeps four places, so 0.00025 gives 0.0002. 32767.5 overflows because it rounds to
    // 32768.
    void conversionsAndOverflow()
    {
        QCOMPARE(CInt(32767.4), qint16(32767));
        QCOMPARE(CInt(-32768.5), qint16(-32768));
        QCOMPARE(CLng(2.5), 2);
        QCOMPARE(CLng(-1.5), -2);
        QCOMPARE(CCur(0.00025), 0.0002);
        // Every lambda must throw. Reaching QFAIL means a conversion returned normally, and each
        // thrown VbError must carry number 6 and the Spanish description.
        for (const auto &raise : std::initializer_list<std::function<void()>>{
                 [] { CInt(32767.5); }, [] { CInt(-40000); }, [] { CheckedInteger(32768); },
                 [] { CLng(3e9); }, [] { CCur(1e16); },
                 [] { CInt(std::numeric_limits<double>::quiet_NaN()); }}) {
            try {
                raise();
                QFAIL("no overflow raised");
            } catch (const VbError &e) {
                QCOMPARE(e.Number, 6L);
                QCOMPARE(e.Description, QString("Desbordamiento"));
            }
        }
        // The range is asymmetric like qint16: -32768 passes while 32768 throws.
        QCOMPARE(CheckedInteger(-32768), qint16(-32768));
    }

    // Text is read day first, with slashes or dashes, an optional time, or as ISO with T. An
    // invalid QDateTime in the expected column marks text that must give no value. Two-digit years
    // split so that 24 reads as 2024 and 30 as 1930.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: not a date
        QTest::newRow("dd/mm/yyyy") << "31/05/2024" << QDateTime(QDate(2024, 5, 31), QTime(0, 0));
        QTest::newRow("d/m/yy") << "1/2/24" << QDateTime(QDate(2024, 2, 1), QTime(0, 0));
        QTest::newRow("yy 30 is 1930") << "1/2/30" << QDateTime(QDate(1930, 2, 1), QTime(0, 0));
        QTest::newRow("with time")
            << "31/05/2024 14:03:11" << QDateTime(QDate(2024, 5, 31), QTime(14, 3, 11));
        QTest::newRow("time without seconds")
            << "05-06-2024 9:30" << QDateTime(QDate(2024, 6, 5), QTime(9, 30));
        QTest::newRow("iso with T")
            << "2024-05-31T08:00:00" << QDateTime(QDate(2024, 5, 31), QTime(8, 0));
        QTest::newRow("month-first is not taken") << "05/31/2024" << QDateTime();
        QTest::newRow("31 February") << "31/02/2024" << QDateTime();
        QTest::newRow("bad time") << "01/01/2024 25:00" << QDateTime();
        QTest::newRow("mixed separators") << "01/01-2024" << QDateTime();
        QTest::newRow("text") << "hoy" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto got = DateTimeFromText(text);
        // Validity must agree first. For each accepted text, the date-only reader must then give
        // the same calendar date.
        QCOMPARE(got.has_value(), expected.isValid());
        if (got) {
            QCOMPARE(*got, expected);
            QCOMPARE(DateFromText(text).value(), expected.date());
        }
    }

    // Stamps cut to the minute or the second, in a zone a whole number of minutes from UTC
    // and in one that is not: the local reading is what comes out cut.
    void cutTo_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("instant"); // UTC
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected"); // local reading
        // The shared instant is 10:00:50.5 UTC. ART3 is three hours behind (07:00:50.5 local), and
        // XXX-5:30:15 is 5:30:15 ahead (15:31:05.5). 18:29:50Z plus that offset is 00:00:05 on the
        // next day, so cutting to the minute lands on midnight.
        const QString tarde = QStringLiteral("2026-12-16T10:00:50.500Z");
        QTest::newRow("whole hours, minute")
            << QByteArray("ART3") << tarde << 60 << "2026-12-16T07:00:00";
        QTest::newRow("whole hours, second")
            << QByteArray("ART3") << tarde << 1 << "2026-12-16T07:00:50";
        QTest::newRow("odd seconds, late in the minute")
            << QByteArray("XXX-5:30:15") << tarde << 60 << "2026-12-16T15:31:00";
        QTest::newRow("odd seconds, early in the minute")
            << QByteArray("XXX-5:30:15") << "2026-12-16T10:00:10Z" << 60 << "2026-12-16T15:30:00";
        QTest::newRow("odd seconds, second")
            << QByteArray("XXX-5:30:15") << tarde << 1 << "2026-12-16T15:31:05";
        QTest::newRow("odd seconds, across midnight")
            << QByteArray("XXX-5:30:15") << "2026-12-16T18:29:50Z" << 60 << "2026-12-17T00:00:00";
    }
    void cutTo()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, instant);
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        // Both the old value and whether TZ was set at all are kept. That way an absent TZ is
        // unset again rather than left empty.
        const QByteArray zonaAntes = qgetenv("TZ");
        const bool habiaZona = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        // The Z suffix makes the instant UTC, so ms is the same whatever the test zone.
        const qint64 ms = QDateTime::fromString(instant, Qt::ISODateWithMs).toMSecsSinceEpoch();
        const QDateTime got = LocalCutTo(ms, seconds);
        // Local readings are compared in their own zone.
        const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
        const qint64 minuto = NowCutTo(60).toMSecsSinceEpoch();
        const qint64 leido = got.toMSecsSinceEpoch();
        if (habiaZona)
            qputenv("TZ", zonaAntes);
        else
            qunsetenv("TZ");
        // The result must stay in local time, and its milliseconds must be cut to zero, hence the
        // ".000" suffix on the expected text.
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
        QCOMPARE(got.toString(Qt::ISODateWithMs), expected + QStringLiteral(".000"));
        // The cut never lies after the instant and is less than one step before it: with 60
        // seconds, at most 59.999 s earlier. NowCutTo reads the clock after ahora, so one second
        // of slack is allowed on that side.
        QVERIFY(leido <= ms && ms - leido < seconds * 1000);
        QVERIFY(minuto <= ahora + 1000 && ahora - minuto < 60'000);
    }

    // A negative decimals value selects the one-argument overload, which must print the shortest
    // form without an exponent, even for 1e16 and 0.00001. With fixed places, trailing zeros stay,
    // and the tie 0.125 goes to 0.12.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals"); // -1: shortest form
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 100.0 << -1 << "100";
        QTest::newRow("fraction") << -0.25 << -1 << "-0.25";
        QTest::newRow("large, no exponent") << 1e16 << -1 << "10000000000000000";
        QTest::newRow("small, no exponent") << 0.00001 << -1 << "0.00001";
        QTest::newRow("zero") << 0.0 << -1 << "0";
        QTest::newRow("fixed places") << 1234.5 << 4 << "1234.5000";
        QTest::newRow("fixed places tie") << 0.125 << 2 << "0.12";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(decimals < 0 ? NumberText(value) : NumberText(value, decimals), expected);
    }

    // InStr is 1-based and returns 0 when the text is not found, and its start is 1-based too.
    // "ABC" searched from 2 in "abcabc" is found at 4, an empty search returns the start, and a
    // start past the end gives 0. Case is ignored unless Qt::CaseSensitive is passed. Trim, LTrim
    // and RTrim remove spaces only, keeping tabs and newlines.
    void textHelpers()
    {
        QCOMPARE(InStr("Select * FROM planor", "from"), 10);
        QCOMPARE(InStr("abcabc", "ABC", 2), 4);
        QCOMPARE(InStr("abc", "x"), 0);
        QCOMPARE(InStr("abc", "", 2), 2);
        QCOMPARE(InStr("abc", "a", 5), 0);
        QCOMPARE(InStr("abc", "A", 1, Qt::CaseSensitive), 0);
        QCOMPARE(Replace("LEN(x) + len(y)", "len", "LENGTH"), QString("LENGTH(x) + LENGTH(y)"));
        QCOMPARE(Replace("abc", "", "z"), QString("abc"));
        QCOMPARE(Replace("aA", "a", "b", Qt::CaseSensitive), QString("bA"));
        QCOMPARE(Trim("\t x \n "), QString("\t x \n"));
        QCOMPARE(LTrim("  x "), QString("x "));
        QCOMPARE(RTrim("  x "), QString("  x"));
    }

    // The keyword search answers as Qt's case-insensitive search does.
    void containsAsciiIgnoringCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("upper") << "IF 1=1 CREATE TABLE T (A INT)"
                               << "CREATE";
        QTest::newRow("lower") << "create view v as select 1"
                               << "CREATE";
        QTest::newRow("mixed, at the end") << "exec crEaTe"
                                           << "CREATE";
        QTest::newRow("partial start first") << "CRECREATE"
                                             << "CREATE";
        QTest::newRow("cut short") << "SELECT 1 FROM CREAT"
                                   << "CREATE";
        QTest::newRow("absent") << "SELECT * FROM PLANOR WHERE CODIGO = ?"
                                << "CREATE";
        QTest::newRow("accented around")
            << QString::fromUtf8("AÑO Ítem créate CREATE") << "CREATE";
        QTest::newRow("accented only") << QString::fromUtf8("CRÉATE") << "CREATE";
        QTest::newRow("marker") << "SELECT * FROM @admin_PLANOR"
                                << "@ADMIN_";
        QTest::newRow("marker without at") << "SELECT * FROM ADMIN_PLANOR"
                                           << "@ADMIN_";
        QTest::newRow("empty text") << ""
                                    << "DROP";
        QTest::newRow("empty word") << "abc"
                                    << "";
    }
    void containsAsciiIgnoringCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        // The word goes to Latin-1 for the helper's QLatin1String argument, and Qt's own
        // case-insensitive contains is the reference. So "CRÉATE" must not match "CREATE", and
        // "CRECREATE" must still be found after its false start.
        const QByteArray latin = word.toLatin1();
        QCOMPARE(ContainsAsciiIgnoringCase(text, QLatin1String(latin)),
                 text.contains(word, Qt::CaseInsensitive));
    }

    // Surrounding blanks, a sign and a single comma or point are accepted, even as the first
    // character. A second separator, a letter, empty text or a lone sign fail. "4300000001" counts
    // although it exceeds 32-bit range.
    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("digits") << "4300000001" << true;
        QTest::newRow("blanks around") << "  12 " << true;
        QTest::newRow("sign and comma") << "-1,5" << true;
        QTest::newRow("point first") << ".5" << true;
        QTest::newRow("letters") << "43A1" << false;
        QTest::newRow("two separators") << "1.2.3" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sign only") << "-" << false;
    }
    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsNumeric(text), expected);
    }
};

// Q_OBJECT is declared in this source file, so its moc output is included right after the class is
// registered.
PLANOR_GUILESS_TEST_CLASS(TstVb)
#include "tst_vb.moc"
