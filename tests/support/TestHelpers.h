#pragma once

#include "platform/VbError.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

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

// Shows the window and makes it active, as the desktop does with the window a user works in
// (keys and focus events reach only the active one); the log says so when it does not become
// active.
inline void showActive(QWidget &w, const char *what)
{
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("%s did not become active", what);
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

// Every node of a tree model made so far, parents first; with `abre` each node's branch is
// read first, as opening it would.
inline std::vector<QModelIndex> nodosDelArbol(QAbstractItemModel &m, bool abre = false)
{
    std::vector<QModelIndex> out;
    std::function<void(const QModelIndex &)> rama = [&](const QModelIndex &padre) {
        if (abre && m.canFetchMore(padre))
            m.fetchMore(padre);
        for (int f = 0; f < m.rowCount(padre); ++f) {
            const QModelIndex hijo = m.index(f, 0, padre);
            out.push_back(hijo);
            rama(hijo);
        }
    };
    rama(QModelIndex());
    return out;
}

} // namespace testsupport
