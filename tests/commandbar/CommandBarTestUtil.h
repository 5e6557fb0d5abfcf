#pragma once

// Small fixtures of the command bar tests: an environment variable set for one test, and
// a recorder of the bar's events in the order they come.

#include "commandbar/UtilVex.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace cbtest {

class EnvVar {
public:
    EnvVar(const char *name, const QString &value) : m_name(name)
    {
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        qputenv(name, value.toUtf8());
    }
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had = false;
};

// Records "click:<text>" and "check:<text>:<0|1>" in order.
class Recorder {
public:
    explicit Recorder(commandbar::UtilVex &bar)
    {
        QObject::connect(&bar, &commandbar::UtilVex::click,
                         [this](QString &t) { events << QStringLiteral("click:") + t; });
        QObject::connect(&bar, &commandbar::UtilVex::CheckClick, [this](QString t, bool c) {
            events << QStringLiteral("check:%1:%2").arg(t).arg(c ? 1 : 0);
        });
    }
    QStringList events;
};

inline void WriteFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

} // namespace cbtest
