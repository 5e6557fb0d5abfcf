#include "TestRegistry.h"

#include <QApplication>
#include <QTest>

#include <map>
#include <string>

namespace testsupport {

static std::map<std::string, TestFactory> &registry()
{
    static std::map<std::string, TestFactory> r;
    return r;
}

int registerTestClass(const char *name, TestFactory factory)
{
    registry()[name] = std::move(factory);
    return 0;
}

} // namespace testsupport

// Runs every registered class; the first argument may name one class to run alone.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith('-')) {
        only = args.at(1);
        args.removeAt(1);
    }
    int failures = 0;
    for (auto &[name, make] : testsupport::registry()) {
        if (!only.isEmpty() && only != QString::fromStdString(name))
            continue;
        auto test = make();
        failures += QTest::qExec(test.get(), args);
    }
    return failures == 0 ? 0 : 1;
}
