#pragma once

// The demo databases (company, statistics, points of sale, group), built once per test run in
// a folder of their own: a test copies the files it needs from there instead of building them
// again.

#include "ado/EmbeddedStore.h"
#include "db/DemoCompany.h"

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

inline QString plantillaDemo()
{
    static QTemporaryDir dir;
    static bool hecha = false;
    const QString carpeta = dir.path() + QLatin1Char('/');
    if (!hecha) {
        const QString actual = ado::EmbeddedStore::folder();
        ado::EmbeddedStore::setFolder(carpeta);
        for (const db::DemoDatabase &d : db::demoDatabases())
            ado::EmbeddedStore::createDatabase(
                d.name, db::schemaScripts(d.kind) + db::demoScripts(d.kind));
        ado::EmbeddedStore::setFolder(actual);
        hecha = true;
    }
    return carpeta;
}

} // namespace testsupport
