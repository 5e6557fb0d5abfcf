/*
 * Runs JSON scripts through cJSONScript::Eval and compares the text it returns. A script is a JSON
 * array: texts are output as they stand, and one-key objects name a command such as get, set, if,
 * switch, return, alert or input, or else become a template tag <%NAME(...)%>. Variables stay in
 * the runner between Eval calls. Alerts and inputs go through the platform dialogs, which
 * ScriptedDialogs answers here. Other tests check that a syntax fault is shown as a message box,
 * that faults reach the caller, and that more than 40 nested arrays give an error text.
 */
#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "json/cJSONScript.h"
#include "platform/Dialogs.h"

#include <QLocale>
#include <QTest>

using json::cJSONScript;

namespace {

// A text nested inside `levels` arrays within the script's own array.
QString nested(int levels, const QString &item)
{
    // The script's own array is added around the levels, so nested(40, x) has 41 opening brackets
    // in all.
    return QLatin1Char('[') + QString(levels, QLatin1Char('[')) + item
        + QString(levels, QLatin1Char(']')) + QLatin1Char(']');
}

} // namespace

class TstJsonScript : public QObject {
    Q_OBJECT
private slots:
    void runs_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text and a get with its default")
            << R"(["Hello ", {"get":{"name":"x","default":"world"}}])"
            << "Hello world";
        QTest::newRow("set then get")
            << R"([{"set":{"name":"x","value":"1"}},{"get":{"name":"x"}}])"
            << "1";
        // The values are compared as texts: '1' sorts before '9', so "10" gt "9" is false.
        QTest::newRow("if gt compares texts") << R"([{"if":{"value1":"10","value2":"9",
            "type":"gt","true":"T","false":"F"}}])"
                                              << "F";
        QTest::newRow("if type in capitals") << R"([{"if":{"value1":"10","value2":"9",
            "type":"GT","true":"T","false":"F"}}])"
                                             << "F";
        QTest::newRow("if eq ignores case") << R"([{"if":{"value1":"ABC","value2":"abc",
            "type":"eq","true":"T","false":"F"}}])"
                                            << "T";
        // "ne" is not a known type, so the false branch is taken even though the values are equal.
        QTest::newRow("if unknown type is false") << R"([{"if":{"value1":"a","value2":"a",
            "type":"ne","true":"T","false":"F"}}])"
                                                  << "F";
        QTest::newRow("switch matches a case in capitals")
            << R"([{"switch":{"case":"a","default":"none","items":[{"case":"A","return":"first"}]}}])"
            << "first";
        QTest::newRow("switch falls back to its default")
            << R"([{"switch":{"case":"b","default":"none","items":[{"case":"A","return":"first"}]}}])"
            << "none";
        // A Null "case" or "type" stays Null: it matches nothing, and no error is raised.
        QTest::newRow("switch item with a null case")
            << R"([{"switch":{"case":"null","default":"none","items":[{"case":null,"return":"n"},
            {"case":"NULL","return":"t"}]}}])"
            << "t";
        QTest::newRow("if with a null type is false")
            << R"([{"if":{"value1":"a","value2":"a","type":null,"true":"T","false":"F"}}])"
            << "F";
        // An unknown word is upper-cased, and the values of its object are listed in order,
        // separated by commas.
        QTest::newRow("unknown word with an object") << R"([{"hello":{"a":"x","b":"y"}}])"
                                                     << "<%HELLO(x,y)%>";
        QTest::newRow("unknown word with a text") << R"([{"hello":"x"}])"
                                                  << "<%HELLO(x)%>";
        QTest::newRow("return") << R"([{"return":"r"}])"
                                << "r";
        // Nested values print as their JSON words, joined with no separators.
        QTest::newRow("number, true and null nested") << "[[1.5, true, null]]"
                                                      << "1.5truenull";
        QTest::newRow("text nested in 40 arrays")
            << nested(40, QStringLiteral("\"deep\"")) << "deep";
        // One level too deep gives an error text as the output instead of raising.
        QTest::newRow("text nested in 41 arrays")
            << nested(41, QStringLiteral("\"deep\"")) << "ERROR: Nesting level exceeded.";
        // An empty object gives empty output, whereas the object in faultsReachTheCaller_data
        // raises.
        QTest::newRow("empty object") << "{}"
                                      << "";
    }
    void runs()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        // Each row gets a fresh runner, so no variables carry over from earlier rows.
        cJSONScript runner;
        QCOMPARE(runner.Eval(script), expected);
    }

    void variablesLastAcrossCalls()
    {
        cJSONScript runner;
        runner.Eval(QStringLiteral(R"([{"set":{"name":"x","value":"1"}}])"));
        QCOMPARE(runner.Eval(QStringLiteral(R"([{"get":{"name":"x"}}])")), QStringLiteral("1"));
        // A name given as a number is kept apart from the same digits as text.
        runner.Eval(QStringLiteral(R"([{"set":{"name":7,"value":"seven"}}])"));
        // The name set as the number 7 is not found as the text "7", so get falls back to its
        // default.
        QCOMPARE(runner.Eval(QStringLiteral(R"([{"get":{"name":"7","default":"none"}}])")),
                 QStringLiteral("none"));
    }

    void numbersUseAPointWhateverTheLocale()
    {
        const QLocale before;
        // A locale whose decimal separator is a comma, set only around the two Eval calls.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        cJSONScript runner;
        const QString out = runner.Eval(QStringLiteral("[[1.5]]"));
        const QString tag = runner.Eval(QStringLiteral(R"([{"tag":{"a":1.5}}])"));
        // Restored before the compares, because a failing QCOMPARE would return early and leave
        // this locale for later tests.
        QLocale::setDefault(before);
        QCOMPARE(out, QStringLiteral("1.5"));
        // A template tag lists values in the regional format.
        QCOMPARE(tag, QStringLiteral("<%TAG(1,5)%>"));
    }

    void alertAndInputGoThroughTheDialogs()
    {
        testsupport::ScriptedDialogs dialogs;
        // Expectations are used in order. A nullopt answer stands for a cancelled input, which
        // outputs nothing.
        dialogs.expectMsgBox(QStringLiteral("Hola"), platform::vbOK)
            .expectInput(QStringLiteral("Nombre?"), QStringLiteral("Ana"))
            .expectInput(QStringLiteral("Otra vez?"), std::nullopt);
        cJSONScript runner;
        const QString out = runner.Eval(QStringLiteral(
            R"([{"alert":{"message":"Hola","title":"T"}},
                {"input":{"prompt":"Nombre?","title":"T","default":"x"}}, "/",
                {"input":{"prompt":"Otra vez?"}}, "."])"));
        // The alert outputs nothing, the first input gives "Ana", and the cancelled one adds
        // nothing between "/" and ".".
        QCOMPARE(out, QStringLiteral("Ana/."));
        QCOMPARE(dialogs.shown().front().title, QStringLiteral("T"));
        // The alert is shown with the information icon flag and its script title.
        QCOMPARE(dialogs.shown().front().buttons, int(platform::vbInformation));
        // Every expected dialog was actually shown.
        QVERIFY(dialogs.allUsed());
    }

    void aSyntaxFaultShowsTheParserError()
    {
        testsupport::ScriptedDialogs dialogs;
        // The missing ']' is reported in a message box titled Parser Error, and Eval returns an
        // empty text.
        dialogs.expectMsgBox(QStringLiteral("Missing ']'"), platform::vbOK);
        cJSONScript runner;
        QCOMPARE(runner.Eval(QStringLiteral("[\"a\", \"b\"")), QString());
        QCOMPARE(dialogs.last().title, QStringLiteral("Parser Error"));
        QVERIFY(dialogs.last().buttons & platform::vbExclamation);
    }

    void faultsReachTheCaller_data()
    {
        QTest::addColumn<QString>("script");
        // Every row here must raise an error with a nonzero Number out of Eval.
        QTest::newRow("script that is an object") << R"({"a":"x"})";
        QTest::newRow("bare number at the top") << "[1]";
        QTest::newRow("switch without items") << R"([{"switch":{"case":"a"}}])";
        QTest::newRow("text given to a command that reads fields") << R"([{"alert":"x"}])";
        QTest::newRow("number as a command's value") << R"([{"get":5}])";
        QTest::newRow("null listed for a template tag") << R"([{"tag":{"a":null}}])";
    }
    void faultsReachTheCaller()
    {
        QFETCH(QString, script);
        cJSONScript runner;
        // raised runs the call and returns the error it caught. A Number of 0 would mean nothing
        // was raised.
        QVERIFY(testsupport::raised([&] { runner.Eval(script); }).Number != 0);
        // The nesting count came back: the full depth still runs on the same object.
        QCOMPARE(runner.Eval(nested(40, QStringLiteral("\"ok\""))), QStringLiteral("ok"));
    }
};

PLANOR_TEST_CLASS(TstJsonScript)
#include "tst_jsonscript.moc"
