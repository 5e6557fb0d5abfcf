// The record of the changes still to repeat in the other databases: written with the
// change, kept while a target lacks it, replayed in order, harmless when replayed twice.

#include "GruposPrueba.h"
#include "SqlitePeer.h"
#include "TestRegistry.h"

#include "data/AvisosBase.h"

#include "data/SqlText.h"
#include "platform/Runtime.h"
#include "replication/Destinos.h"
#include "replication/Pendientes.h"
#include "startup/Sentencias.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using replication::ChangeSet;
using replication::ReplicaPendientes;

namespace {

const QStringList kDestinos = GruposPrueba::kDestinos;

QString q(const QString &texto)
{
    return data::quotedLiteral(texto);
}

QString altaCuenta(const QString &codigo, const QString &descripcion)
{
    return QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                          "VALUES (%1, %2, 0, 0)")
        .arg(q(codigo), q(descripcion));
}

QString cuentaSql(const QString &codigo)
{
    return QStringLiteral("SELECT * FROM PLANOR WHERE CODIGO = ") + q(codigo);
}

int pendientes(const GruposPrueba &g);

// Records one change as a save does, one row of the record.
void registra(const GruposPrueba &g, const QString &tabla, long operacion, const QString &clave)
{
    ChangeSet c;
    c.add(tabla, operacion, {clave});
    const int antes = pendientes(g);
    c.record();
    QCOMPARE(pendientes(g), antes + 1);
}

int pendientes(const GruposPrueba &g)
{
    return g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt();
}

} // namespace

class TstPendientes : public QObject {
    Q_OBJECT

private slots:
    // The process dies right after the save's commit, before any replication: the record
    // committed with the account brings it to every target at the next run.
    void cambioSobreviveAlCorteTrasElCommit()
    {
        GruposPrueba g;
        const QString codigo = QStringLiteral("11019990");
        data::resetInstances(); // the child opens its own connection
        const pid_t hijo = ::fork();
        QVERIFY(hijo >= 0);
        if (hijo == 0) {
            data::DB_Dll &d = data::gDB();
            d.setgCnn(g.db.open(QStringLiteral("DEMO")));
            d.gDBName = QStringLiteral("DEMO");
            d.gEsAdmin = true;
            d.gOpenFlag = true;
            startup::setBatchCommitHook([](bool hecho) {
                if (hecho)
                    ::raise(SIGKILL);
            });
            ChangeSet cambios;
            cambios.add(QStringLiteral("@ADMIN_PLANOR"), replication::ReplicaGraba, {codigo});
            replication::AseguraTablaPendientes();
            QStringList lote{altaCuenta(codigo, QStringLiteral("Cortada"))};
            (void)startup::EjecutaLote(lote, {false, 0, [&] { cambios.record(); }});
            ::_exit(3); // the hook never ran
        }
        int estado = 0;
        QCOMPARE(::waitpid(hijo, &estado, 0), hijo);
        QVERIFY(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL);
        QCOMPARE(g.filas(cuentaSql(codigo)).size(), 1);
        for (const QString &d : kDestinos)
            QVERIFY(g.filas(cuentaSql(codigo), d).isEmpty());
        QCOMPARE(pendientes(g), 1);

        g.abreEmpresa();
        testsupport::ScriptedDialogs script;
        ReplicaPendientes();
        g.igualEnDestinos(cuentaSql(codigo));
        QCOMPARE(pendientes(g), 0);
        QVERIFY(script.shown().empty());
    }

    // A point of sale that cannot be reached keeps the records: the targets that got a
    // change are not written again, the missing one is told once per run, and it gets the
    // changes in order once it answers.
    void destinoInalcanzableConservaLosCambios()
    {
        GruposPrueba g({altaCuenta("11019989", "Primera"), altaCuenta("11019988", "Segunda")});
        const QString pv1 = g.db.folder() + "DEMO_PV1.sqlite";
        QVERIFY(QFile::rename(pv1, pv1 + ".fuera"));
        testsupport::ScriptedDialogs script;
        registra(g, "@ADMIN_PLANOR", replication::ReplicaGraba, "11019989");
        script.expectMsgBox("No se pudo conectar al Punto de ventas Punto de Venta Centro",
                            platform::vbOK);
        ReplicaPendientes();
        QVERIFY(script.allUsed());
        g.igualEnDestinos(cuentaSql("11019989"), {"DEMO_PV2", "DEMO_GRUPO"});
        QCOMPARE(g.filas("SELECT HECHOS FROM AUX_REPLICA_PENDIENTE"), QStringList{"|GRUPO|PV:2|"});

        // The next run: one message for both records; the first is not written again where
        // it arrived (a local edit there stays), the second reaches the others.
        g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'Local' WHERE CODIGO = '11019989'", "DEMO_PV2");
        registra(g, "@ADMIN_PLANOR", replication::ReplicaGraba, "11019988");
        script.expectMsgBox("Punto de Venta Centro", platform::vbOK);
        ReplicaPendientes();
        QVERIFY(script.allUsed());
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11019989'", "DEMO_PV2")
                     .toString(),
                 QString("Local"));
        g.igualEnDestinos(cuentaSql("11019988"), {"DEMO_PV2", "DEMO_GRUPO"});
        QCOMPARE(pendientes(g), 2);

        // Back in service, it gets what it missed; the deletion recorded meanwhile reaches
        // every target.
        g.ejecuta("DELETE FROM PLANOR WHERE CODIGO = '11019989'");
        registra(g, "@ADMIN_PLANOR", replication::ReplicaBorra, "11019989");
        QVERIFY(QFile::rename(pv1 + ".fuera", pv1));
        ReplicaPendientes();
        QVERIFY(script.allUsed());
        for (const char *c : {"11019989", "11019988"})
            g.igualEnDestinos(cuentaSql(c));
        QCOMPARE(pendientes(g), 0);
    }

    // A point of sale whose link drops in the middle of the copy and does not come back, or
    // comes back and drops again at each statement (one that times out on the server): the
    // change waits for it (told as not reached, never as refused: no AUX_ERR row), the
    // others have it, and the next run brings it once the point of sale answers again.
    void enlacePerdidoAMitadDeLaCopia_data()
    {
        QTest::addColumn<int>("fallanAlAbrir");
        QTest::addColumn<int>("caenTrasAbrir");
        QTest::newRow("no vuelve") << 1000 << 0;
        QTest::newRow("vuelve y cae otra vez") << 0 << data::DB_Dll::kMaxReaperturas;
    }
    void enlacePerdidoAMitadDeLaCopia()
    {
        QFETCH(int, fallanAlAbrir);
        QFETCH(int, caenTrasAbrir);
        GruposPrueba g({altaCuenta("11019984", "Cortada")});
        testsupport::ScriptedDialogs script;
        registra(g, "@ADMIN_PLANOR", replication::ReplicaGraba, "11019984");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^target \"DEMO_PV1\" on "
                                                "\"EMBEBIDO\" lost during"));
        bool cortado = false;
        // The link drops once the point of sale has been reached, before its rows are written.
        platform::setDoEventsHook([&] {
            data::DB_Dll *pv1 = replication::DestinoAbierto("EMBEBIDO", "DEMO_PV1", "demo", "");
            if (cortado || !pv1)
                return;
            cortado = true;
            pv1->gCnn().simulateLostLink(fallanAlAbrir, caenTrasAbrir);
        });
        const auto sinGancho = qScopeGuard([] { platform::setDoEventsHook({}); });
        script.expectMsgBox("No se pudo conectar al Punto de ventas Punto de Venta Centro",
                            platform::vbOK);
        ReplicaPendientes();
        QVERIFY(cortado);
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QString("Aviso al operador"));
        QCOMPARE(script.shown().size(), size_t(1));
        QVERIFY(g.filas(cuentaSql("11019984"), "DEMO_PV1").isEmpty());
        g.igualEnDestinos(cuentaSql("11019984"), {"DEMO_PV2", "DEMO_GRUPO"});
        QCOMPARE(g.filas("SELECT HECHOS FROM AUX_REPLICA_PENDIENTE"), QStringList{"|GRUPO|PV:2|"});
        QVERIFY(g.filas("SELECT * FROM AUX_ERR").isEmpty());

        // Back in service: the next run brings it.
        replication::CierraDestinos();
        ReplicaPendientes();
        g.igualEnDestinos(cuentaSql("11019984"));
        QCOMPARE(pendientes(g), 0);
        QCOMPARE(script.shown().size(), size_t(1));
    }

    // A point of sale another program holds locked refuses nothing: what could not be
    // written there is told, and the change waits for the next run, which brings it.
    void puntoDeVentaBloqueadoPorOtroPrograma()
    {
        GruposPrueba g({altaCuenta("11019983", "Esperada")});
        testsupport::ScriptedDialogs script;
        registra(g, "@ADMIN_PLANOR", replication::ReplicaGraba, "11019983");
        {
            const data::SinPreguntaBaseOcupada sinPregunta;
            testsupport::SqlitePeer otro("hold", g.db.folder() + "DEMO_PV1.sqlite");
            QVERIFY(otro.holding());
            script.expectMsgBox("DEMO_PV1", platform::vbOK);
            ReplicaPendientes();
            QVERIFY(script.allUsed());
        }
        QVERIFY(g.filas(cuentaSql("11019983"), "DEMO_PV1").isEmpty());
        g.igualEnDestinos(cuentaSql("11019983"), {"DEMO_PV2", "DEMO_GRUPO"});
        QCOMPARE(g.filas("SELECT HECHOS FROM AUX_REPLICA_PENDIENTE"), QStringList{"|GRUPO|PV:2|"});

        // The lock let go: the next run brings it.
        replication::CierraDestinos();
        ReplicaPendientes();
        g.igualEnDestinos(cuentaSql("11019983"));
        QCOMPARE(pendientes(g), 0);
    }

    // A change repeated twice (the record was left by a crash after the targets got it)
    // leaves the targets as the company: insert or update, delete, a key deleted and made
    // again, the cost-centre lines of an account.
    void repetirDosVecesEsInofensivo()
    {
        GruposPrueba g({altaCuenta("11019987", "Nueva"), altaCuenta("11019986", "Vuelve")});
        testsupport::ScriptedDialogs script;
        g.ejecuta(altaCuenta("11019985", "Se va"), "DEMO_PV1");
        g.ejecuta("UPDATE PLANORCCOSTO SET PORCENTAJE = 25 WHERE CODIGO = '51010101'");
        for (int vez = 0; vez < 2; ++vez) {
            registra(g, "@ADMIN_PLANOR", replication::ReplicaGraba, "11019987");
            registra(g, "@ADMIN_PLANOR", replication::ReplicaBorra, "11019985");
            registra(g, "@ADMIN_PLANOR", replication::ReplicaBorra, "11019986");
            registra(g, "@ADMIN_PLANOR", replication::ReplicaGraba, "11019986");
            registra(g, "PLANORCCOSTO", replication::ReplicaBorra, "51010101");
            registra(g, "PLANORCCOSTO", replication::ReplicaGraba, "51010101");
            ReplicaPendientes();
            for (const char *c : {"11019987", "11019986", "11019985"})
                g.igualEnDestinos(cuentaSql(c));
            g.igualEnDestinos("SELECT CODIGO, CCOSTO, PORCENTAJE FROM PLANORCCOSTO WHERE "
                              "CODIGO = '51010101' ORDER BY CCOSTO",
                              {"DEMO_GRUPO"});
            QCOMPARE(pendientes(g), 0);
        }
        QVERIFY(script.shown().empty());
        QVERIFY(g.filas("SELECT * FROM AUX_ERR").isEmpty());
    }

    // A stored row is only ever a change of key values: a planted SQL fragment is refused,
    // said in the log and kept; the copies keep their rows.
    void filaPlantadaNuncaSeEjecuta()
    {
        GruposPrueba g;
        testsupport::ScriptedDialogs script;
        const QString todas = QStringLiteral("SELECT COUNT(*) FROM PLANOR");
        QStringList antes;
        for (const QString &d : kDestinos)
            antes << g.valor(todas, d).toString();
        QVERIFY(g.valor(todas, "DEMO_PV1").toInt() > 0);
        QVERIFY(replication::AseguraTablaPendientes());
        g.ejecuta("INSERT INTO AUX_REPLICA_PENDIENTE (TABLA, OPERACION, VALOR1) "
                  "VALUES ('PLANOR', 3, '''zz'' OR 1=1')");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^pending replication \\d+ of PLANOR refused, "
                                                "kept in AUX_REPLICA_PENDIENTE: VALOR1 is not "
                                                "one literal$"));
        ReplicaPendientes();
        QStringList despues;
        for (const QString &d : kDestinos)
            despues << g.valor(todas, d).toString();
        QCOMPARE(despues, antes);
        QCOMPARE(pendientes(g), 1);
        QVERIFY(script.shown().empty());
    }

    // What a stored row may hold: the typed form this build writes, and the SQL form of
    // an older build when each value is exactly one literal; nothing else is a change.
    void formasDeLaFilaGuardada_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<int>("operacion");
        QTest::addColumn<QStringList>("valores");
        QTest::addColumn<QString>("condicion");         // "<null>" for NULL
        QTest::addColumn<QString>("claves");            // "<null>": a row of an older build
        QTest::addColumn<QString>("condicionEsperada"); // empty: refused
        const QString nulo = QStringLiteral("<null>");
        QTest::newRow("typed text")
            << "@ADMIN_PLANOR" << 1 << QStringList{"1'1 OR 1=1"} << nulo << "T:codigo|||||"
            << "codigo = '1''1 OR 1=1'";
        QTest::newRow("typed access row") << "PLANOR_USUARIO" << 1 << QStringList{"111", "ADM"}
                                          << nulo << "T:Cuenta|T:GrupoUser||||"
                                          << "Cuenta = '111' AND GrupoUser = 'ADM'";
        QTest::newRow("typed number")
            << "MA_CASH_CONTROL" << 3 << QStringList{"42"} << nulo << "N:ID|||||"
            << "ID = 42";
        QTest::newRow("number that is not")
            << "MA_CASH_CONTROL" << 3 << QStringList{"1 OR 1=1"} << nulo << "N:ID|||||"
            << "";
        QTest::newRow("other column")
            << "PLANOR" << 3 << QStringList{"1"} << nulo << "T:DESCRIPCION|||||"
            << "";
        QTest::newRow("column name not plain")
            << "PLANOR" << 3 << QStringList{"1"} << nulo << "T:codigo OR 1=1|||||"
            << "";
        QTest::newRow("value without column")
            << "PLANOR" << 3 << QStringList{"1", "2"} << nulo << "T:codigo|||||"
            << "";
        QTest::newRow("five slots") << "PLANOR" << 3 << QStringList{"1"} << nulo << "T:codigo||||"
                                    << "";
        QTest::newRow("older build, one literal")
            << "@ADMIN_PLANOR" << 3 << QStringList{"'11''01'"} << nulo << nulo
            << "codigo = '11''01'";
        QTest::newRow("older build, fragment")
            << "PLANOR" << 3 << QStringList{"'zz' OR 1=1"} << nulo << nulo << "";
        QTest::newRow("older build, open quote")
            << "PLANOR" << 3 << QStringList{"'zz''"} << nulo << nulo << "";
        QTest::newRow("older build, comment")
            << "PLANOR" << 3 << QStringList{"1--"} << nulo << nulo << "";
        QTest::newRow("older build, no key column")
            << "PLANOR" << 3 << QStringList{"'1'", "'2'"} << nulo << nulo << "";
        QTest::newRow("condition") << "PLANOR" << 3 << QStringList{"'1'"} << "1=1" << nulo << "";
        QTest::newRow("no key") << "PLANOR" << 3 << QStringList{} << nulo << nulo << "";
        QTest::newRow("operation") << "PLANOR" << 7 << QStringList{"'1'"} << nulo << nulo << "";
        QTest::newRow("table") << "PLANOR;DROP" << 3 << QStringList{"'1'"} << nulo << nulo << "";
    }
    void formasDeLaFilaGuardada()
    {
        QFETCH(QString, tabla);
        QFETCH(int, operacion);
        QFETCH(QStringList, valores);
        QFETCH(QString, condicion);
        QFETCH(QString, claves);
        QFETCH(QString, condicionEsperada);
        const auto opcional = [](const QString &t) {
            return t == "<null>" ? std::nullopt : std::optional<QString>(t);
        };
        replication::FilaPendiente f;
        f.tabla = tabla;
        f.operacion = operacion;
        for (int i = 0; i < valores.size(); ++i)
            f.valores[size_t(i)] = valores[i];
        f.condicion = opcional(condicion);
        f.claves = opcional(claves);
        QString motivo;
        const auto c = replication::LeeCambioGuardado(f, motivo);
        QCOMPARE(c.has_value(), !condicionEsperada.isEmpty());
        if (!c) {
            QVERIFY(!motivo.isEmpty());
            return;
        }
        QStringList partes;
        for (const replication::KeyValue &v : c->keys)
            if (v.kind != replication::KeyValue::None)
                partes << v.column + " = " + replication::LiteralDe(v);
        QCOMPARE(partes.join(" AND "), condicionEsperada);
        // What this build writes reads back as the same change.
        const auto otra = replication::LeeCambioGuardado(replication::FilaDeCambio(*c), motivo);
        QVERIFY(otra);
        for (size_t i = 0; i < 6; ++i)
            QCOMPARE(replication::LiteralDe(otra->keys[i]), replication::LiteralDe(c->keys[i]));
    }

    // A row left by an older build (key values in SQL form, no CLAVES column) is still
    // replayed once the table is given the column.
    void filaDeUnaVersionAnteriorSeReplica()
    {
        GruposPrueba g({"DROP TABLE AUX_REPLICA_PENDIENTE",
                        "CREATE TABLE AUX_REPLICA_PENDIENTE (ID int IDENTITY(1,1) NOT NULL, "
                        "TABLA varchar(128) NOT NULL, OPERACION int NOT NULL, VALOR1 "
                        "varchar(255) NULL, VALOR2 varchar(255) NULL, VALOR3 varchar(255) NULL, "
                        "VALOR4 varchar(255) NULL, VALOR5 varchar(255) NULL, VALOR6 varchar(255) "
                        "NULL, CONDICION varchar(2000) NULL, HECHOS varchar(2000) NULL, "
                        "FECHAHORA datetime NULL, CONSTRAINT PK_AUX_REPLICA_PENDIENTE PRIMARY "
                        "KEY (ID))",
                        altaCuenta("11019983", "Anterior"),
                        "INSERT INTO AUX_REPLICA_PENDIENTE (TABLA, OPERACION, VALOR1) VALUES "
                        "('@ADMIN_PLANOR', 1, '''11019983''')"});
        testsupport::ScriptedDialogs script;
        ReplicaPendientes();
        g.igualEnDestinos(cuentaSql("11019983"));
        QCOMPARE(pendientes(g), 0);
        QVERIFY(script.shown().empty());
    }

    // A change is kept and repeated as the values it names: a key holding quotes and marks
    // is stored as written, typed, and reaches every target as that same row.
    void cambioConComillasSeGuardaYReplicaTalCual()
    {
        const QString codigo = QStringLiteral("1'0? OR '1'");
        GruposPrueba g({altaCuenta(codigo, "Con comillas")});
        testsupport::ScriptedDialogs script;
        ChangeSet c;
        c.add("@ADMIN_PLANOR", replication::ReplicaGraba, {codigo});
        c.writeWith([] {});
        QCOMPARE(g.filas("SELECT VALOR1 FROM AUX_REPLICA_PENDIENTE"), QStringList{codigo});
        QCOMPARE(g.valor("SELECT CLAVES FROM AUX_REPLICA_PENDIENTE").toString().toUpper(),
                 QString("T:CODIGO|||||"));
        c.replicate();
        g.igualEnDestinos(cuentaSql(codigo));
        QCOMPARE(pendientes(g), 0);
        QVERIFY(script.shown().empty());
    }

    // The access rows of a new account, recorded as a save records them: the group takes
    // them by both of their columns when its list names them (either name), and they are
    // not recorded when no copy takes them. A record no copy takes any more is kept and
    // logged, never dropped undelivered.
    void filasDeAccesoDeUnaCuentaNueva_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QStringList>("enGrupo");
        QTest::newRow("as the windows name them")
            << "|PLANOR|PLANOR_USUARIO|" << QStringList{"CONTABLE|11019970", "VENTAS|11019970"};
        QTest::newRow("as the table is named")
            << "|PLANOR|PLANOR_USUARIOS|" << QStringList{"CONTABLE|11019970", "VENTAS|11019970"};
        QTest::newRow("not taken") << "|PLANOR|PLANORADIC|" << QStringList();
    }
    void filasDeAccesoDeUnaCuentaNueva()
    {
        QFETCH(QString, lista);
        QFETCH(QStringList, enGrupo);
        const QString codigo = QStringLiteral("11019970");
        const QStringList grupos{"CONTABLE", "VENTAS"};
        GruposPrueba g({"UPDATE TA_CONFIGURACION SET ValorAux = " + q(lista)
                        + " WHERE CLAVE = 'GRP_Tablas'"});
        testsupport::ScriptedDialogs script;
        const auto escribe = [&] {
            ChangeSet c;
            c.add("@ADMIN_PLANOR", replication::ReplicaGraba, {codigo});
            for (const QString &grupo : grupos)
                c.add("PLANOR_USUARIO", replication::ReplicaGraba, {codigo, grupo});
            c.writeWith([&] {
                ado::Connection &cn = data::gDB().gCnn();
                cn.Execute(altaCuenta(codigo, "Nueva"));
                for (const QString &grupo : grupos)
                    cn.Execute("INSERT INTO PLANOR_USUARIOS (GRUPOUSER, CUENTA) VALUES ("
                               + q(grupo) + ", " + q(codigo) + ")");
            });
            return c;
        };
        ChangeSet c = escribe();
        QCOMPARE(pendientes(g), 1 + int(enGrupo.size()));
        c.replicate();
        const QString acceso = "SELECT GRUPOUSER, CUENTA FROM PLANOR_USUARIOS WHERE CUENTA = "
            + q(codigo) + " ORDER BY GRUPOUSER";
        QCOMPARE(g.filas(acceso, "DEMO_GRUPO"), enGrupo);
        g.igualEnDestinos(cuentaSql(codigo));
        QCOMPARE(pendientes(g), 0);
        QVERIFY(script.shown().empty());
        if (enGrupo.isEmpty())
            return;

        // Recorded while the group took them, replayed (at a later save or start) once it no
        // longer does: the account reaches the points of sale, the access rows stay recorded.
        // The save's own replication goes to the targets its record read.
        g.ejecuta("DELETE FROM PLANOR_USUARIOS");
        g.ejecuta("DELETE FROM PLANOR WHERE CODIGO = " + q(codigo));
        escribe();
        g.ejecuta("UPDATE TA_CONFIGURACION SET VALOR = '1' WHERE CLAVE = 'GRP_Deshabilitado'");
        for (int i = 0; i < grupos.size(); ++i)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^pending replication \\d+ of PLANOR_USUARIO "
                                                    "not delivered, kept in "
                                                    "AUX_REPLICA_PENDIENTE: no copy takes it$"));
        ReplicaPendientes();
        g.igualEnDestinos(cuentaSql(codigo), {"DEMO_PV1", "DEMO_PV2"});
        QCOMPARE(g.filas("SELECT TABLA FROM AUX_REPLICA_PENDIENTE"),
                 (QStringList{"PLANOR_USUARIO", "PLANOR_USUARIO"}));
        QVERIFY(script.shown().empty());
    }

    // A save made while the replication lets window events run: its own replication leaves
    // its record to the run under way, which takes it before it ends.
    void cambioGrabadoDuranteLaReplicacion()
    {
        GruposPrueba g({altaCuenta("11019981", "Primera")});
        testsupport::ScriptedDialogs script;
        ChangeSet c;
        c.add("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019981")});
        c.writeWith([] {});
        bool grabada = false;
        platform::setDoEventsHook([&] {
            if (std::exchange(grabada, true))
                return;
            ChangeSet otra;
            otra.add("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019980")});
            otra.writeWith(
                [] { data::gDB().gCnn().Execute(altaCuenta("11019980", "Durante la otra")); });
            otra.replicate();
        });
        c.replicate();
        platform::setDoEventsHook(nullptr);
        QVERIFY(grabada);
        for (const char *codigo : {"11019981", "11019980"})
            g.igualEnDestinos(cuentaSql(codigo));
        QCOMPARE(pendientes(g), 0);
        QVERIFY(script.shown().empty());
    }

    // The targets are read once for a save: a point of sale retired while the save's first
    // change is on its way still takes the save's later changes.
    void destinosLeidosUnaVezPorGrabacion()
    {
        GruposPrueba g({altaCuenta("11019979", "Una"), altaCuenta("11019978", "Otra")});
        testsupport::ScriptedDialogs script;
        ChangeSet c;
        for (const char *codigo : {"11019979", "11019978"})
            c.add("@ADMIN_PLANOR", replication::ReplicaGraba, {QString(codigo)});
        c.writeWith([] {});
        bool retirado = false;
        platform::setDoEventsHook([&] {
            if (!std::exchange(retirado, true))
                g.ejecuta("UPDATE V_TA_TPV SET BAJA = 1 WHERE CODIGO = '   2'");
        });
        c.replicate();
        platform::setDoEventsHook(nullptr);
        QVERIFY(retirado);
        for (const char *codigo : {"11019979", "11019978"})
            g.igualEnDestinos(cuentaSql(codigo));
        QCOMPARE(pendientes(g), 0);
        QVERIFY(script.shown().empty());
    }

    // A company made before the record existed is given its table at the first save.
    void tablaDelRegistroCreadaSiFalta()
    {
        GruposPrueba g({"DROP TABLE AUX_REPLICA_PENDIENTE"});
        testsupport::ScriptedDialogs script;
        g.ejecuta(altaCuenta("11019984", "Nueva"));
        ChangeSet c;
        c.add("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11019984")});
        c.writeWith([] {});
        QCOMPARE(pendientes(g), 1);
        c.replicate();
        g.igualEnDestinos(cuentaSql("11019984"));
        QCOMPARE(pendientes(g), 0);
        QVERIFY(script.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstPendientes)
#include "tst_pendientes.moc"
