#pragma once

#include "platform/VbError.h"

#include <QFile>
#include <QString>
#include <QTest>

namespace testsupport {

// Runs `f` and returns the VbError it raised (number 0 when none).
template <class F>
platform::VbError raised(F &&f)
{
    try {
        f();
    } catch (const platform::VbError &e) {
        return e;
    }
    return platform::VbError(0, QString());
}

// A stand-in for a program of the suite: a script that writes the arguments it got, one a
// line, to "<its path>.args".
inline void programaEspia(const QString &ruta)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace testsupport
