#pragma once

// A replication test's own demo company: the company "DEMO", its points of sale "DEMO_PV1"
// and "DEMO_PV2" and its group "DEMO_GRUPO", copied fresh for each test from databases
// built once per run; the main connection open on "DEMO" as an administrator.

#include "EmpresaPrueba.h"
#include "ScriptedDialogs.h"
#include "PlantillaDemo.h"

#include "ado/EmbeddedStore.h"
#include "data/ConexionServidor.h"
#include "data/DB_Dll.h"
#include "db/DemoCompany.h"
#include "replication/ModGruposEmp.h"
#include "startup/KXStuffContable.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class GruposPrueba : public testsupport::TestDatabases {
public:
    static inline const QStringList kBases = {QStringLiteral("DEMO"), QStringLiteral("DEMO_PV1"),
                                              QStringLiteral("DEMO_PV2"),
                                              QStringLiteral("DEMO_GRUPO")};
    static inline const QStringList kDestinos = kBases.mid(1);

    // `antes` runs on the company before the main connection opens.
    explicit GruposPrueba(const QStringList &antes = {}) : TestDatabases(QStringLiteral("DEMO"))
    {
        restablece();
        const QString origen = testsupport::plantillaDemo();
        for (const QString &b : kBases) {
            const QString archivo = b + QStringLiteral(".sqlite");
            QFile::copy(origen + archivo, db.folder() + archivo);
        }
        for (const QString &sql : antes)
            if (!sql.isEmpty())
                ejecuta(sql);
        abreEmpresa();
    }
    ~GruposPrueba() { restablece(); }

    // The main connection on the company, as an administrator.
    void abreEmpresa()
    {
        testsupport::abreConexionPrincipal(db, QStringLiteral("DEMO"));
        data::DB_Dll &d = data::gDB();
        d.gServidor = ado::EmbeddedStore::serverName();
        d.gDBName = QStringLiteral("DEMO");
        d.gOpenFlag = true;
    }

    // Every target holds exactly the company's rows for the query.
    void igualEnDestinos(const QString &sql, const QStringList &destinos = kDestinos) const
    {
        const QStringList origen = filas(sql);
        for (const QString &d : destinos)
            QVERIFY2(filas(sql, d) == origen, qPrintable(d + QStringLiteral(": ") + sql));
    }

private:
    static void restablece()
    {
        replication::CierraDestinos();
        testsupport::resetStartupState();
    }
};
