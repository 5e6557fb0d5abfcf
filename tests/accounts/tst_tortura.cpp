// Saves and replications killed at random moments (SIGKILL), then the program started again:
// no committed row is missing, no copy is out of step once the start has replayed what was
// left, and every database passes SQLite's integrity check. The saving process is the
// helper tortura_grabar, driving the main window on a demo company with its points of sale
// and its group.

#include "EmpresaGrupos.h"
#include "TestRegistry.h"

#include "ado/SqliteFunctions.h"
#include "platform/Runtime.h"
#include "replication/Pendientes.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

namespace {

const QStringList kBases = {QStringLiteral("DEMO"), QStringLiteral("DEMO_PV1"),
                            QStringLiteral("DEMO_PV2"), QStringLiteral("DEMO_GRUPO")};

// What the company must hold for the codes the runs touch: code -> description.
using Modelo = QMap<QString, QString>;

// One operation of the helper: "A|M|B <code> [<description>]".
struct Operacion {
    QChar tipo;
    QString codigo;
    QString descripcion;

    static Operacion de(const QString &linea)
    {
        const QStringList p = linea.split(u' ');
        return {p.value(1).at(0), p.value(2), p.mid(3).join(u' ')};
    }
    void aplica(Modelo &m) const
    {
        if (tipo == u'B')
            m.remove(codigo);
        else
            m[codigo] = descripcion;
    }
};

// A helper process and the lines it has written.
class Ayudante {
public:
    Ayudante(const QString &modo, const QString &datos, const QString &programa, int corrida)
    {
        m_p.setProgram(QStringLiteral(PLANOR_TORTURA));
        m_p.setArguments({modo, datos, programa, QString::number(corrida)});
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.setStandardErrorFile(QProcess::nullDevice());
        m_p.start();
    }
    ~Ayudante()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }

    // Waits up to `ms` for a line equal to `linea`; true when it came.
    bool espera(const QString &linea, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!m_lineas.contains(linea)) {
            if (t.elapsed() > ms || m_p.state() == QProcess::NotRunning)
                return lee(), m_lineas.contains(linea);
            m_p.waitForReadyRead(20);
            lee();
        }
        return true;
    }
    // Lets it run for `ms`, collecting its lines, then kills it.
    void mata(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && m_p.state() != QProcess::NotRunning) {
            m_p.waitForReadyRead(qMax(1, int(ms - t.elapsed())));
            lee();
        }
        m_p.kill();
        m_p.waitForFinished(5000);
        lee();
    }
    void escribe(const QByteArray &texto) { m_p.write(texto); }

    const QStringList &lineas() const { return m_lineas; }

private:
    void lee()
    {
        m_resto += m_p.readAllStandardOutput();
        qsizetype fin;
        while ((fin = m_resto.indexOf('\n')) >= 0) {
            m_lineas << QString::fromUtf8(m_resto.left(fin));
            m_resto.remove(0, fin + 1);
        }
    }

    QProcess m_p;
    QByteArray m_resto;
    QStringList m_lineas;
};

QString q(const QString &texto)
{
    return "'" + QString(texto).replace("'", "''") + "'";
}

// SQLite's integrity check of a database file, with the engine's collation registered.
QString integridad(const QString &archivo)
{
    sqlite3 *db = nullptr;
    QString resultado;
    if (sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK
        || !ado::registerSqlServerFunctions(db)) {
        resultado = QStringLiteral("no abre");
    } else {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            resultado +=
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return resultado;
}

} // namespace

class TstTortura : public QObject {
    Q_OBJECT

    QString m_datos;
    QString m_programa;

    QStringList filas(const QString &sql, const QString &base) const
    {
        ado::Connection cn;
        cn.Open(testsupport::TestDb::connectionString(base));
        return testsupport::allRows(cn, sql, true);
    }

    // The company holds the model (the cut operation, when there is one, either way; the
    // model then takes what the company holds), every copy holds the company's rows, nothing
    // is left to replicate and every file is sound.
    void verifica(Modelo &modelo, std::optional<Operacion> &cortada)
    {
        const QString cuentas = QStringLiteral(
            "SELECT CODIGO, DESCRIPCION, TITULO, AJUSTE, INDICE, BLOQUEO, MedioDePago, "
            "TipoVista, UsaCCostos, DADA_DE_BAJA FROM PLANOR WHERE CODIGO LIKE '1109%' "
            "ORDER BY CODIGO");
        QMap<QString, QString> empresa;
        for (const QString &f :
             filas("SELECT CODIGO, DESCRIPCION FROM PLANOR WHERE CODIGO LIKE '1109__%' AND "
                   "LEN(CODIGO) = 8",
                   "DEMO"))
            empresa[f.section(u'|', 0, 0)] = f.section(u'|', 1);
        if (cortada) {
            Modelo hecha = modelo;
            cortada->aplica(hecha);
            QVERIFY2(empresa == modelo || empresa == hecha, qPrintable("cut " + cortada->codigo));
            modelo = empresa;
            cortada.reset();
        }
        QCOMPARE(empresa, modelo);
        const QStringList origen = filas(cuentas, "DEMO");
        for (const QString &b : kBases.mid(1))
            QVERIFY2(filas(cuentas, b) == origen, qPrintable(b));
        QCOMPARE(filas("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE", "DEMO"), QStringList{"0"});
        for (const QString &b : kBases)
            QCOMPARE(integridad(m_datos + b + ".sqlite"), QString("ok"));
    }

    // The program's start in this process: the replay of what is left to replicate, then
    // every connection closed again.
    void arrancaAqui()
    {
        startup::setAfterStartHook([] { replication::ReplicaPendientes(); });
        startup::FijaLineaComando("@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;@Password=;"
                                  "@UsuarioLogeado=demo;@Caja=1;");
        startup::IniciaSistema();
        startup::setAfterStartHook({});
        replication::CierraDestinos();
        data::resetInstances();
        startup::FijaLineaComando(QString());
    }

private slots:
    void initTestCase() { QVERIFY(QFile::exists(QStringLiteral(PLANOR_TORTURA))); }

    void savesAndReplicationsKilledAtRandom()
    {
        testsupport::ScriptedDialogs dialogos;
        testsupport::TestEnv env;
        QTemporaryDir datos;
        m_datos = datos.path() + '/';
        m_programa = env.folder();
        const QString plantilla = testsupport::plantillaDemo();
        for (const db::DemoDatabase &d : db::demoDatabases())
            QVERIFY(QFile::copy(plantilla + d.name + ".sqlite", m_datos + d.name + ".sqlite"));
        struct Carpeta {
            QString anterior = ado::EmbeddedStore::folder();
            ~Carpeta() { ado::EmbeddedStore::setFolder(anterior); }
        } carpeta;
        ado::EmbeddedStore::setFolder(m_datos);
        // Titles for the runs' accounts, in every database.
        QStringList titulos{"INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                            "VALUES ('1109', 'Pruebas', 1, 0)"};
        for (int i = 1; i <= 10; ++i)
            titulos << QString("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                               "VALUES ('1109%1', 'Pruebas %1', 1, 0)")
                           .arg(i, 2, 10, QLatin1Char('0'));
        for (const QString &b : kBases) {
            auto cn = std::make_unique<ado::Connection>();
            cn->Open(testsupport::TestDb::connectionString(b));
            for (const QString &t : titulos)
                cn->Execute(t);
        }

        QRandomGenerator azar(20240601);
        Modelo modelo;
        std::optional<Operacion> cortada;
        const auto sigueOFalla = [](const QStringList &lineas) {
            for (const QString &l : lineas)
                QVERIFY2(!l.startsWith("falla"), qPrintable(l));
        };

        // Saves cut at random: each run starts by replaying what the last one left.
        for (int corrida = 0; corrida < 20; ++corrida) {
            Ayudante a("graba", m_datos, m_programa, corrida);
            QVERIFY2(a.espera("listo", 30000), qPrintable(a.lineas().join('\n')));
            verifica(modelo, cortada);
            if (QTest::currentTestFailed())
                return;
            a.escribe("sigue\n");
            a.mata(int(azar.bounded(50, 500)));
            sigueOFalla(a.lineas());
            std::optional<Operacion> va;
            for (const QString &l : a.lineas()) {
                if (l.startsWith("va "))
                    va = Operacion::de(l);
                else if (l.startsWith("ok ")) {
                    Operacion::de(l).aplica(modelo);
                    va.reset();
                }
            }
            cortada = va;
        }

        // Replays cut at random: saves are left in the company as a crash leaves them, with
        // their records, and a start (a child of this process) is killed while it replays
        // them; the next start replays what is left.
        for (int corrida = 20; corrida < 40; ++corrida) {
            {
                auto cn = std::make_unique<ado::Connection>();
                cn->Open(testsupport::TestDb::connectionString("DEMO"));
                cn->BeginTrans();
                const auto registra = [&](int operacion, const QString &codigo) {
                    cn->Execute("INSERT INTO AUX_REPLICA_PENDIENTE (TABLA, OPERACION, VALOR1) "
                                "VALUES ('@ADMIN_PLANOR', "
                                + QString::number(operacion) + ", " + q(q(codigo)) + ")");
                };
                for (int j = 0; j < 3; ++j) {
                    const int k = corrida * 25 + j;
                    const QString codigo = QString("1109%1%2")
                                               .arg(1 + k / 100, 2, 10, QLatin1Char('0'))
                                               .arg(k % 100, 2, 10, QLatin1Char('0'));
                    modelo[codigo] = "Pendiente " + codigo;
                    cn->Execute("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                                "VALUES ('"
                                + codigo + "', '" + modelo[codigo] + "', 0, 0)");
                    registra(1, codigo);
                }
                // An account of an earlier run deleted, another changed.
                const QString borrada = modelo.firstKey(), cambiada = modelo.lastKey();
                cn->Execute("DELETE FROM PLANOR WHERE CODIGO = '" + borrada + "'");
                registra(3, borrada);
                modelo.remove(borrada);
                cn->Execute("UPDATE PLANOR SET DESCRIPCION = 'Cambiada' WHERE CODIGO = '"
                            + cambiada + "'");
                registra(1, cambiada);
                modelo[cambiada] = "Cambiada";
                cn->CommitTrans();
            }
            const pid_t hijo = ::fork();
            QVERIFY(hijo >= 0);
            if (hijo == 0) {
                arrancaAqui();
                ::_exit(0);
            }
            QThread::usleep(azar.bounded(0, 250000));
            ::kill(hijo, SIGKILL);
            int estado = 0;
            QCOMPARE(::waitpid(hijo, &estado, 0), hijo);
            QVERIFY(WIFSIGNALED(estado) || (WIFEXITED(estado) && WEXITSTATUS(estado) == 0));
            arrancaAqui();
            verifica(modelo, cortada);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(dialogos.shown().empty());
    }
};

PLANOR_GUILESS_TEST_CLASS(TstTortura)
#include "tst_tortura.moc"
