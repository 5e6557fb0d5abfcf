#include "EmpresaPrueba.h"
#include "ScriptedDialogs.h"
#include "ServidorMssql.h"
#include "TestDb.h"
#include "TestRegistry.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "replication/Destinos.h"
#include "replication/ModGruposEmp.h"
#include "replication/Pendientes.h"
#include "startup/KXStuffContable.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using testsupport::BaseServidor;
using testsupport::scriptDelProyecto;
using testsupport::ServidorMssql;

namespace {

QString q(const QString &texto)
{
    return data::quotedLiteral(texto);
}

QStringList filas(ado::Connection &cn, const QString &sql)
{
    return testsupport::allRows(cn, sql, true);
}

// A change as a window names it, repeated in the targets at once: nothing records it.
void replica(const QString &tabla, long operacion, const QVariantList &claves)
{
    replication::ChangeSet cambios;
    cambios.add(tabla, operacion, claves);
    cambios.replicate();
}

} // namespace

// A company, a point of sale and the group on a SQL Server, built from the project's scripts:
// an account's insert, update and delete reach both targets.
class TstReplicacionMssql : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PLANOR_SKIP_WITHOUT_MSSQL(); }

    void cleanup()
    {
        replication::CierraDestinos();
        testsupport::resetStartupState();
    }

    void cuentaReplicadaEnElServidor()
    {
        const ServidorMssql s = *ServidorMssql::delEntorno();
        const QString esquema = scriptDelProyecto("schema/company.sql");
        BaseServidor empresa(s, QStringLiteral("EMP"),
                             {esquema, scriptDelProyecto("schema/company_procedures.sql"),
                              scriptDelProyecto("demo/company.sql")});
        BaseServidor pv(s, QStringLiteral("PV"), {esquema, scriptDelProyecto("demo/pos.sql")});
        BaseServidor grupo(s, QStringLiteral("GRP"), {esquema, scriptDelProyecto("demo/pos.sql")});
        empresa.run(
            QStringLiteral(
                "UPDATE V_TA_TPV SET Server = %1, DBName = %2, Usuario = %3, "
                "PassWord = %4 WHERE CODIGO = '   1'\nGO\n"
                "UPDATE V_TA_TPV SET BAJA = 1 WHERE CODIGO <> '   1'\nGO\n"
                "UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = 'GRP_Server'\nGO\n"
                "UPDATE TA_CONFIGURACION SET VALOR = %5 WHERE CLAVE = 'GRP_Base'\nGO\n"
                "UPDATE TA_CONFIGURACION SET VALOR = %3 WHERE CLAVE = 'GRP_User'\nGO\n"
                "UPDATE TA_CONFIGURACION SET VALOR = %4 WHERE CLAVE = 'GRP_Password'\n")
                .arg(q(s.servidor()), q(pv.name), q(s.user), q(s.password), q(grupo.name)));
        std::unique_ptr<ado::Connection> destinoPv = pv.open();
        std::unique_ptr<ado::Connection> destinoGrupo = grupo.open();
        // The program's connections close before the databases are dropped, whatever fails.
        const auto cierra = qScopeGuard([] {
            replication::CierraDestinos();
            testsupport::resetStartupState();
        });
        {
            testsupport::ScriptedDialogs dialogos;
            testsupport::resetStartupState();
            data::DB_Dll &d = data::gDB();
            d.setgCnn(empresa.open());
            d.gConnString = empresa.connectionString();
            d.gServidor = s.servidor();
            d.gDBName = empresa.name;
            d.gUsuario = s.user;
            d.gUserPassWord = s.password;
            d.gEsAdmin = true;
            d.gOpenFlag = true;
            ado::Connection &cn = d.gCnn();

            const QString codigo = QStringLiteral("11019999");
            const QString cuenta = QStringLiteral("SELECT CODIGO, DESCRIPCION, TITULO, "
                                                  "DADA_DE_BAJA FROM PLANOR WHERE CODIGO = ")
                + q(codigo);
            cn.Execute(QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, "
                                      "DADA_DE_BAJA, Moneda, INDICE) VALUES (%1, 'Caja d''Oro', "
                                      "0, 0, '   1', 2)")
                           .arg(q(codigo)));
            replica("@ADMIN_PLANOR", replication::ReplicaGraba, {codigo});
            const QStringList alta = filas(cn, cuenta);
            QCOMPARE(alta, QStringList{"11019999|Caja d'Oro|false|false"});
            QCOMPARE(filas(*destinoPv, cuenta), alta);
            QCOMPARE(filas(*destinoGrupo, cuenta), alta);

            cn.Execute("UPDATE PLANOR SET DESCRIPCION = 'CAJA D''ORO' WHERE CODIGO = "
                       + q(codigo));
            replica("@ADMIN_PLANOR", replication::ReplicaActualiza, {codigo});
            QCOMPARE(filas(*destinoPv, cuenta), filas(cn, cuenta));
            QCOMPARE(filas(*destinoGrupo, cuenta), QStringList{"11019999|CAJA D'ORO|false|false"});

            cn.Execute("DELETE FROM PLANOR WHERE CODIGO = " + q(codigo));
            replica("@ADMIN_PLANOR", replication::ReplicaBorra, {codigo});
            QVERIFY(filas(*destinoPv, cuenta).isEmpty());
            QVERIFY(filas(*destinoGrupo, cuenta).isEmpty());
            // The cost-centre split of an account reaches the group, its percentages exact.
            const QString lineas = QStringLiteral("SELECT CCOSTO, PORCENTAJE FROM PLANORCCOSTO "
                                                  "WHERE CODIGO = '51010101' ORDER BY CCOSTO");
            cn.Execute("UPDATE PLANORCCOSTO SET PORCENTAJE = 33.33 WHERE CODIGO = '51010101' AND "
                       "CCOSTO = '   2'");
            cn.Execute("INSERT INTO PLANORCCOSTO (CODIGO, CCOSTO, PORCENTAJE) VALUES "
                       "('51010101', '   3', 6.67)");
            replica("PLANORCCOSTO", replication::ReplicaGraba, {QString("51010101")});
            QCOMPARE(filas(*destinoGrupo, lineas), (QStringList{"1|60", "2|33.33", "3|6.67"}));
            QCOMPARE(filas(*destinoGrupo, lineas), filas(cn, lineas));
            QVERIFY(dialogos.shown().empty());
            QVERIFY(filas(cn, "SELECT * FROM AUX_ERR").isEmpty());
        }
    }
};

PLANOR_TEST_CLASS(TstReplicacionMssql)

#include "tst_replicacion_mssql.moc"
