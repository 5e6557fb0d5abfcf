/*
 * Checks the JSON reader against expected results. Each data row feeds a text to ParseJsonText,
 * renders the returned value with show into one compact typed text, and compares both that text
 * and ParserErrorText. ParserErrorText collects the messages of the last parse, each ending with
 * CRLF. Further tests cover the conversion of number runs through decimalFromText, independence
 * from the default locale, the kMaxNesting limit, and a run over every file of the fuzz corpus,
 * which only has to finish.
 */
#include "TestRegistry.h"

#include "json/JSON.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

using namespace json;

namespace {

// A compact, typed rendering of a value, so that one text states a whole parse result.
QString show(const Value &v)
{
    // The switch is on kind(): Empty means the reader produced no value at all, and it prints
    // apart from a parsed JSON null.
    switch (v.kind()) {
    case Value::Kind::Empty:
        return QStringLiteral("<empty>");
    case Value::Kind::Null:
        return QStringLiteral("null");
    case Value::Kind::Boolean:
        // Booleans print capitalised, as the expected texts of reads_data spell them.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Kind::Text:
        // Quotes are added around the text but nothing inside is escaped, so the escapes row
        // expects raw newlines, tabs and quotes.
        return QLatin1Char('"') + v.toText() + QLatin1Char('"');
    case Value::Kind::Number:
        // Numbers print through the decimal's own toString, so 1e3 shows as 1000 and 1E-2 as 0.01.
        return v.toDecimal().toString();
    case Value::Kind::Dictionary: {
        QStringList parts;
        const Dictionary &d = *v.dictionary();
        // Keys and values are read by index from 0 to Count()-1 in stored order, so an expected
        // text also checks the order of the keys.
        for (int i = 0; i < d.Count(); ++i)
            parts << d.key(i) + QLatin1Char('=') + show(d.value(i));
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case Value::Kind::List: {
        QStringList parts;
        const List &l = *v.list();
        // List items are addressed from 1 to Count(), unlike the zero-based key and value access
        // of the dictionary above.
        for (int i = 1; i <= l.Count(); ++i)
            parts << show(l.Item(i));
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    }
    // Reached only for a kind that none of the cases above names.
    return QString();
}

// Verbatim message texts that the reader puts before ": " and the rest of the input in its error
// log.
const QString kMismatch = QStringLiteral("No coinciden los tipos");
const QString kDuplicate =
    QStringLiteral("Esta clave ya está asociada a un elemento de esta colección");

} // namespace

class TstJson : public QObject {
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("errors");
        // Every logged message ends with CRLF. An empty errors column means the parse logged
        // nothing.
        const QString crlf = QStringLiteral("\r\n");
        // Both the empty text and a bare number at the top level are refused with Invalid JSON and
        // give no value.
        QTest::newRow("empty text") << ""
                                    << "<empty>"
                                    << "Invalid JSON";
        QTest::newRow("starts with a digit") << "1"
                                             << "<empty>"
                                             << "Invalid JSON";
        QTest::newRow("object with a list") << "{\"a\":1,\"b\":[true,null,\"x\"]}"
                                            << "{a=1,b=[True,null,\"x\"]}"
                                            << "";
        QTest::newRow("bare key") << "{a:1}"
                                  << "{a=1}"
                                  << "";
        QTest::newRow("single-quoted key") << "{'a':1}"
                                           << "{a=1}"
                                           << "";
        // Blanks inside a quoted key are dropped, so "my key" is stored as mykey.
        QTest::newRow("blank inside a quoted key") << "{\"my key\":1}"
                                                   << "{mykey=1}"
                                                   << "";
        // Outer parentheses are skipped, and a line comment after the closing brace is not an
        // error.
        QTest::newRow("parentheses and a trailing comment") << "( {a:1} ) // done"
                                                            << "{a=1}"
                                                            << "";
        QTest::newRow("block comment between tokens") << "[1, /* two\nlines */ 2]"
                                                      << "[1,2]"
                                                      << "";
        QTest::newRow("line comment to the line end") << "[1, // c\n 2]"
                                                      << "[1,2]"
                                                      << "";
        // The '/' of a/b ends the comment early, so "b\n1]" is read as a value, fails with the
        // type mismatch, and the list stays empty.
        QTest::newRow("a slash inside a line comment ends it")
            << "[// a/b\n1]"
            << "[]" << kMismatch + QStringLiteral(": b\n1]") + crlf;
        QTest::newRow("a stray */ starts a line comment") << "[*/ 5\n 6]"
                                                          << "[6]"
                                                          << "";
        QTest::newRow("commas may be left out") << "{a:1 b:2}"
                                                << "{a=1,b=2}"
                                                << "";
        // The list keeps 1 and adds an Empty item for the run that hit the end of the text, and
        // the message quotes the whole input.
        QTest::newRow("unclosed list")
            << "[1,2"
            << "[1,<empty>]" << QStringLiteral("Missing ']': [1,2") + crlf;
        QTest::newRow("unclosed object")
            << "{a:\"x\""
            << "{a=\"x\"}" << QStringLiteral("Missing '}': {a:\"x\"") + crlf;
        // The first value of a repeated key is kept. The second raises the collection's
        // duplicate-key message, followed by the key.
        QTest::newRow("duplicate key") << "{a:1,a:2}"
                                       << "{a=1}" << kDuplicate + QStringLiteral(": a") + crlf;
        // The failed value logs two mismatches, one from the object for key a and one from the
        // list for what follows, and both containers come back empty.
        QTest::newRow("failed number inside a list") << "[{a:x}]"
                                                     << "[{}]"
                                                     << kMismatch + QStringLiteral(": a") + crlf
                + kMismatch + QStringLiteral(": x}]") + crlf;
        // "tru" yields False and logs a one-based position: '{' is 1 and 't' is 4. Reading then
        // goes on at "tru}" as a bare key with an Empty value, and the text ends before a closing
        // brace.
        QTest::newRow("misspelt true") << "{a:tru}"
                                       << "{a=False,tru}=<empty>}"
                                       << QStringLiteral("Invalid Boolean at position 4 : tru}")
                + crlf + QStringLiteral("Missing '}': {a:tru}") + crlf;
        // The bad literal is logged with its one-based position and then again as a mismatch, so
        // the list is left empty.
        QTest::newRow("misspelt null") << "[nul]"
                                       << "[]"
                                       << QStringLiteral("Invalid null value at position 2 : nul]")
                + crlf + kMismatch + QStringLiteral(": nul]") + crlf;
        // Position 6 is the b that follows the closed quote without a colon, so the object is left
        // empty.
        QTest::newRow("invalid key") << "{'a' b:1}"
                                     << "{}"
                                     << QStringLiteral("Invalid Key at position 6 : a") + crlf
                + kMismatch + QStringLiteral(": a") + crlf;
        QTest::newRow("escapes") << "['a\\qb','\\u00e9','\\n\\t\\\"\\/\\\\']"
                                 << "[\"aqb\",\"\u00e9\",\"\n\t\"/\\\"]"
                                 << "";
        QTest::newRow("\\u at the end consumes what is left")
            << "['\\u4"
            << "[\"\u0004\"]" << QStringLiteral("Missing ']': ['\\u4") + crlf;
        // A leading + is accepted, and the exponent letter may be either case.
        QTest::newRow("numbers") << "[1.5,1e3,-0.25,+7,1E-2]"
                                 << "[1.5,1000,-0.25,7,0.01]"
                                 << "";
        // The closing bracket after the comma is read as a value and logged as a mismatch, but the
        // items before it are kept.
        QTest::newRow("a comma before the closing bracket")
            << "[1,]"
            << "[1]" << kMismatch + QStringLiteral(": ]") + crlf;
        // Only the first top-level value is read.
        QTest::newRow("whatever follows the top value is ignored") << "[1] garbage"
                                                                   << "[1]"
                                                                   << "";
    }
    void reads()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, errors);
        // The parse runs on this line, before ParserErrorText is read on the next, because the
        // error text belongs to the last parse.
        QCOMPARE(show(ParseJsonText(text)), expected);
        QCOMPARE(ParserErrorText(), errors);
    }

    void numbersIgnoreTheRegionalSeparator()
    {
        // The current default is captured and restored before any compare, because a failing
        // QCOMPARE returns early and would leave the Spanish locale for later tests.
        const QLocale before;
        // This locale uses a comma as its decimal separator, yet "1.5" must still read as one and
        // a half.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        const Value v = ParseJsonText(QStringLiteral("[1.5]"));
        QLocale::setDefault(before);
        QCOMPARE(v.list()->Item(1).toDecimal().toString(), QStringLiteral("1.5"));
    }

    void decimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "fail": no conversion
        // At most 28 places after the point are kept.
        QTest::newRow("28 places kept") << "0.0000000000000000000000000001"
                                        << "0.0000000000000000000000000001";
        // The 29th place is a 5 after a 1, so rounding half to even lifts the 28th place to 2.
        QTest::newRow("beyond 28 places rounds half to even") << "0.00000000000000000000000000015"
                                                              << "0.0000000000000000000000000002";
        QTest::newRow("largest value") << "79228162514264337593543950335"
                                       << "79228162514264337593543950335";
        // One more than the largest value fails instead of wrapping around.
        QTest::newRow("beyond the range") << "79228162514264337593543950336"
                                          << "fail";
        QTest::newRow("exponent beyond the range") << "1e29"
                                                   << "fail";
        QTest::newRow("empty run") << ""
                                   << "fail";
        QTest::newRow("two points") << "1.2.3"
                                    << "fail";
        QTest::newRow("sign only") << "-"
                                   << "fail";
        QTest::newRow("exponent without digits") << "1e"
                                                 << "fail";
        // 30 significant digits round at the 29th: the last kept digit 0 is even, so the 5 is
        // dropped and the trailing zeros vanish, leaving 1.
        QTest::newRow("many digits round into 29") << "1.00000000000000000000000000005"
                                                   << "1";
        // Negative zero prints as 0, without a sign.
        QTest::newRow("negative zero") << "-0.0"
                                       << "0";
    }
    void decimals()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // An empty result means no conversion, which the compare shows as "fail".
        const auto d = json::decimalFromText(text);
        QCOMPARE(d ? d->toString() : QStringLiteral("fail"), expected);
    }

    void deepNestingStopsWithAMessage()
    {
        // Opening brackets with no closers: the reader stops with its message but still returns a
        // List.
        const QString deep(100000, QLatin1Char('['));
        const Value v = ParseJsonText(deep);
        QVERIFY(v.kind() == Value::Kind::List);
        QVERIFY(ParserErrorText().startsWith(QStringLiteral("Nesting too deep at position ")));
        // Nesting within the limit still reads.
        const QString ok = QString(kMaxNesting, QLatin1Char('[')) + QString(kMaxNesting, u']');
        ParseJsonText(ok);
        // The message from the deep parse above is gone, so each parse starts with a cleared log.
        QCOMPARE(ParserErrorText(), QString());
    }

    // Every input the fuzzer kept must read without a crash or a hang.
    void fuzzCorpus()
    {
        // PLANOR_JSON_CORPUS is a build-time macro naming the corpus folder.
        const QDir dir(QStringLiteral(PLANOR_JSON_CORPUS));
        const QStringList files = dir.entryList(QDir::Files);
        // An empty folder would make the loop below pass without testing anything.
        QVERIFY(!files.isEmpty());
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The result is discarded, because the only requirement is that the call returns.
            ParseJsonText(QString::fromUtf8(f.readAll()));
        }
    }
};

PLANOR_GUILESS_TEST_CLASS(TstJson)
#include "tst_json.moc"
