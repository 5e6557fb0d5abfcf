// The database layer's own failures, caught and passed over, leave their text in the log.

#include "TestRegistry.h"

#include "ado/AdoInternal.h"
#include "ado/Log.h"
#include "ado/SqliteTranslatorInternal.h"
#include "platform/Log.h"

#include <QRegularExpression>
#include <QtTest>

class TstFailureLog : public QObject {
    Q_OBJECT

private slots:
    void failuresKeepTheirText()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^grabar: ado::detail::Failure: error "
                                                "-2147217873 \\(native 2627, 23000\\): "
                                                "Violation of PRIMARY KEY constraint\\.$"));
        try {
            throw ado::detail::Failure::of(-2147217873, 2627, "23000",
                                           "Violation of PRIMARY KEY constraint.");
        } catch (...) {
            platform::logCaught(ado::lcAdo(), "grabar");
        }
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^traducir: ado::sqlt::Untranslatable: "
                                                "instrucción SELEC$"));
        try {
            throw ado::sqlt::Untranslatable(QStringLiteral("instrucción SELEC"));
        } catch (...) {
            platform::logCaught(ado::lcAdo(), "traducir");
        }
    }
};

PLANOR_GUILESS_TEST_CLASS(TstFailureLog)
#include "tst_failure_log.moc"
