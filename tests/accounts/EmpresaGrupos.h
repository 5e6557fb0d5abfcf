#pragma once

// The demo company with its points of sale "DEMO_PV1" and "DEMO_PV2" and its group
// "DEMO_GRUPO", so a save of the main window can be followed into every database. The three
// other databases are built once per run and copied for each test.

#include "EmpresaDemo.h"
#include "PlantillaDemo.h"

#include "ado/EmbeddedStore.h"
#include "replication/ModGruposEmp.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

class EmpresaGrupos {
public:
    static inline const QStringList kDestinos = {
        QStringLiteral("DEMO_PV1"), QStringLiteral("DEMO_PV2"), QStringLiteral("DEMO_GRUPO")};

    explicit EmpresaGrupos(const QStringList &datos = {}) : empresa(datos)
    {
        const QString origen = testsupport::plantillaDemo();
        for (const QString &b : kDestinos) {
            const QString archivo = b + QStringLiteral(".sqlite");
            QFile::copy(origen + archivo, empresa.db.folder() + archivo);
        }
    }
    ~EmpresaGrupos() { replication::CierraDestinos(); }

    // One value of a database, or nothing.
    QVariant valor(const QString &sql, const QString &base = QStringLiteral("DEMO")) const
    {
        return empresa.db.value(base, sql);
    }
    // Every row, its columns joined by "|", Null written as "<null>".
    QStringList filas(const QString &sql, const QString &base = QStringLiteral("DEMO")) const
    {
        return empresa.db.rows(base, sql, true);
    }
    void ejecuta(const QString &sql, const QString &base = QStringLiteral("DEMO")) const
    {
        empresa.db.execute(base, sql);
    }
    // Runs SQLite's own text on a database file, past the engine's translation (a trigger
    // that makes a table refuse its rows).
    void ejecutaSqlite(const QString &sql, const QString &base = QStringLiteral("DEMO")) const
    {
        const QString nombre = QUuid::createUuid().toString();
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            d.setDatabaseName(empresa.db.folder() + base + QStringLiteral(".sqlite"));
            if (!d.open())
                qWarning() << "cannot open" << base << d.lastError().text();
            QSqlQuery q(d);
            if (!q.exec(sql))
                qWarning() << "sqlite refused" << sql << q.lastError().text();
        }
        QSqlDatabase::removeDatabase(nombre);
    }

    EmpresaDemo empresa;
};
