/*
 * Tests that an account's changes made in a company database on SQL Server reach a point of sale
 * and a group database, and that held links are reported and the change kept pending. Each test
 * builds three databases from the project's scripts and points the company's V_TA_TPV and
 * TA_CONFIGURACION rows at the other two. It then fills the global data::DB_Dll session as an
 * administrator's login and drives replication through replication::ChangeSet. ProxyRetenedor sits
 * between the program and the server to simulate targets that stop answering. Both cleanup and
 * each test's scope guard close the program's targets and reset startup state.
 */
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

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using testsupport::BaseServidor;
using testsupport::scriptDelProyecto;
using testsupport::ServidorMssql;

namespace {

// Every value spliced into the scripts and statements below goes through data::quotedLiteral.
QString q(const QString &texto)
{
    return data::quotedLiteral(texto);
}

// Each row comes back as one string, compared against texts such as "11019999|Caja
// d'Oro|false|false".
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

// A relay on 127.0.0.1 to the server that, once told to hold, takes every link and every
// byte and never answers: a copy's server that holds the link without answering.
class ProxyRetenedor {
public:
    // Binds to loopback with port 0 (a{} zeroes it), so the system picks a free port; getsockname
    // reads it back into m_propio. Any failure aborts the whole run through qFatal.
    ProxyRetenedor(const QString &host, quint16 puerto) : m_host(host), m_puerto(puerto)
    {
        m_escucha = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        if (m_escucha < 0 || ::bind(m_escucha, reinterpret_cast<sockaddr *>(&a), largo) != 0
            || ::listen(m_escucha, 16) != 0
            || ::getsockname(m_escucha, reinterpret_cast<sockaddr *>(&a), &largo) != 0)
            qFatal("the test's relay could not listen");
        m_propio = ntohs(a.sin_port);
        // The accepting thread starts last, once the listening socket and m_propio are set.
        m_hilo = std::thread([this] { acepta(); });
    }
    // Setting m_fin stops every loop within one 50 ms poll. The accepting thread is joined first,
    // so m_enlaces no longer grows while its threads are joined.
    ~ProxyRetenedor()
    {
        m_fin = true;
        m_hilo.join();
        for (std::thread &t : m_enlaces)
            t.join();
        ::close(m_escucha);
    }
    ProxyRetenedor(const ProxyRetenedor &) = delete;
    ProxyRetenedor &operator=(const ProxyRetenedor &) = delete;

    quint16 puerto() const { return m_propio; }
    // Links accepted afterwards never open a server connection. Links already open keep reading
    // both sides but forward nothing.
    void retiene() { m_retiene = true; }

private:
    void acepta()
    {
        while (!m_fin) {
            pollfd p{m_escucha, POLLIN, 0};
            // The 50 ms timeout lets the loop see m_fin. Timeouts and poll errors both just loop
            // again.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int cliente = ::accept(m_escucha, nullptr, nullptr);
            if (cliente >= 0)
                m_enlaces.emplace_back([this, cliente] { enlaza(cliente); });
        }
    }

    // Tries each resolved address until one connects. Returns -1 when resolution fails or no
    // address connects.
    int conectaServidor() const
    {
        addrinfo pista{};
        pista.ai_socktype = SOCK_STREAM;
        addrinfo *r = nullptr;
        if (::getaddrinfo(m_host.toUtf8().constData(), QByteArray::number(m_puerto).constData(),
                          &pista, &r)
            != 0)
            return -1;
        int s = -1;
        for (addrinfo *i = r; i && s < 0; i = i->ai_next) {
            s = ::socket(i->ai_family, i->ai_socktype, i->ai_protocol);
            if (s >= 0 && ::connect(s, i->ai_addr, i->ai_addrlen) != 0) {
                ::close(s);
                s = -1;
            }
        }
        ::freeaddrinfo(r);
        return s;
    }

    // Relays a link both ways until either side closes; once held, reads what the client
    // sends and answers nothing.
    void enlaza(int cliente)
    {
        // With no server socket, whether held or because connecting failed, the link only drains
        // the client and the client hears nothing.
        const int servidor = m_retiene ? -1 : conectaServidor();
        char b[16384];
        while (!m_fin) {
            pollfd p[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
            // When there is no server, only the client entry is polled.
            if (::poll(p, servidor < 0 ? 1 : 2, 50) <= 0)
                continue;
            if (p[0].revents) {
                const ssize_t n = ::read(cliente, b, sizeof b);
                // Zero or a negative count means the client closed or failed, so the link ends and
                // its sockets close.
                if (n <= 0)
                    break;
                // While held, the client's bytes are read and dropped.
                if (!m_retiene && servidor >= 0 && ::write(servidor, b, size_t(n)) != n)
                    break;
            }
            if (servidor >= 0 && p[1].revents) {
                const ssize_t n = ::read(servidor, b, sizeof b);
                if (n <= 0)
                    break;
                // A held link also swallows whatever the server still sends, so the client waits
                // on a link that stays open.
                if (!m_retiene && ::write(cliente, b, size_t(n)) != n)
                    break;
            }
        }
        if (servidor >= 0)
            ::close(servidor);
        ::close(cliente);
    }

    QString m_host;
    quint16 m_puerto;
    // Zero until the constructor reads the bound port.
    quint16 m_propio = 0;
    int m_escucha = -1;
    std::atomic<bool> m_fin{false};
    // Atomic because the test thread sets it while link threads read it.
    std::atomic<bool> m_retiene{false};
    std::thread m_hilo;
    std::vector<std::thread> m_enlaces; // touched by the accepting thread alone until the end
};

} // namespace

// A company, a point of sale and the group on a SQL Server, built from the project's scripts:
// an account's insert, update and delete reach both targets.
class TstReplicacionMssql : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PLANOR_SKIP_WITHOUT_MSSQL(); }

    // Runs after every test, so global startup state and open targets never carry into the next
    // one.
    void cleanup()
    {
        replication::CierraDestinos();
        testsupport::resetStartupState();
    }

    void cuentaReplicadaEnElServidor()
    {
        const ServidorMssql s = *ServidorMssql::delEntorno();
        const QString esquema = scriptDelProyecto("schema/company.sql");
        // The company gets the schema, its procedures and the demo company. The point of sale and
        // group get the schema and the point-of-sale demo.
        BaseServidor empresa(s, QStringLiteral("EMP"),
                             {esquema, scriptDelProyecto("schema/company_procedures.sql"),
                              scriptDelProyecto("demo/company.sql")});
        BaseServidor pv(s, QStringLiteral("PV"), {esquema, scriptDelProyecto("demo/pos.sql")});
        BaseServidor grupo(s, QStringLiteral("GRP"), {esquema, scriptDelProyecto("demo/pos.sql")});
        // Only point of sale '   1' stays active and points at the PV database; every other one
        // gets BAJA = 1. The group settings name the GRP database on the same server with the same
        // credentials.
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
        // The test's own connections to the targets, used only to read what replication wrote
        // there.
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
            // Fills the global session as an administrator logged into the company, with the
            // company connection as gCnn.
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
            // The description carries an escaped quote to check that quoting survives the trip to
            // the targets.
            cn.Execute(QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, "
                                      "DADA_DE_BAJA, Moneda, INDICE) VALUES (%1, 'Caja d''Oro', "
                                      "0, 0, '   1', 2)")
                           .arg(q(codigo)));
            // The change is keyed by the account code; this call records nothing, so each target
            // must receive it here.
            replica("@ADMIN_PLANOR", replication::ReplicaGraba, {codigo});
            const QStringList alta = filas(cn, cuenta);
            // TITULO and DADA_DE_BAJA read back as false.
            QCOMPARE(alta, QStringList{"11019999|Caja d'Oro|false|false"});
            QCOMPARE(filas(*destinoPv, cuenta), alta);
            QCOMPARE(filas(*destinoGrupo, cuenta), alta);

            cn.Execute("UPDATE PLANOR SET DESCRIPCION = 'CAJA D''ORO' WHERE CODIGO = "
                       + q(codigo));
            replica("@ADMIN_PLANOR", replication::ReplicaActualiza, {codigo});
            QCOMPARE(filas(*destinoPv, cuenta), filas(cn, cuenta));
            // The group must hold the exact upper-case text, so a change only in letter case still
            // replicates.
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
            // No dialog shown and an empty AUX_ERR mean replication reported no failure.
            QVERIFY(dialogos.shown().empty());
            QVERIFY(filas(cn, "SELECT * FROM AUX_ERR").isEmpty());
        }
    }

    // The point of sale and the group reached through a relay that, after a first save
    // kept their links, holds them without answering: the next save tells both in one box
    // and leaves the window within 12 s, the change kept for them.
    void copiasQueRetienenElEnlace()
    {
        const ServidorMssql s = *ServidorMssql::delEntorno();
        const QString esquema = scriptDelProyecto("schema/company.sql");
        BaseServidor empresa(s, QStringLiteral("EMP"),
                             {esquema, scriptDelProyecto("schema/company_procedures.sql"),
                              scriptDelProyecto("demo/company.sql")});
        BaseServidor pv(s, QStringLiteral("PV"), {esquema, scriptDelProyecto("demo/pos.sql")});
        BaseServidor grupo(s, QStringLiteral("GRP"), {esquema, scriptDelProyecto("demo/pos.sql")});
        // The relay forwards to the server's host and port, defaulting to 1433 when no port is
        // set.
        ProxyRetenedor proxy(s.host, s.port.isEmpty() ? quint16(1433) : s.port.toUShort());
        // The server's own name, so that its certificate still names it: the relay stands on
        // this machine's loopback.
        const QString atajo = s.host + u',' + QString::number(proxy.puerto());
        // The point of sale's Server gets the relay address with an "X/" prefix (%1). The group's
        // gets it plain (%6).
        empresa.run(QStringLiteral(
                        "UPDATE V_TA_TPV SET Server = %1, DBName = %2, Usuario = %3, "
                        "PassWord = %4 WHERE CODIGO = '   1'\nGO\n"
                        "UPDATE V_TA_TPV SET BAJA = 1 WHERE CODIGO <> '   1'\nGO\n"
                        "UPDATE TA_CONFIGURACION SET VALOR = %6 WHERE CLAVE = 'GRP_Server'\nGO\n"
                        "UPDATE TA_CONFIGURACION SET VALOR = %5 WHERE CLAVE = 'GRP_Base'\nGO\n"
                        "UPDATE TA_CONFIGURACION SET VALOR = %3 WHERE CLAVE = 'GRP_User'\nGO\n"
                        "UPDATE TA_CONFIGURACION SET VALOR = %4 WHERE CLAVE = 'GRP_Password'\n")
                        .arg(q("X/" + atajo), q(pv.name), q(s.user), q(s.password), q(grupo.name),
                             q(atajo)));
        const auto cierra = qScopeGuard([] {
            replication::CierraDestinos();
            testsupport::resetStartupState();
        });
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
        // Each save updates account 11010101 directly, then replicates it through a ChangeSet
        // given an empty function to writeWith.
        const auto guarda = [&](const QString &descripcion) {
            cn.Execute("UPDATE PLANOR SET DESCRIPCION = " + q(descripcion)
                       + " WHERE CODIGO = '11010101'");
            replication::ChangeSet cambios;
            cambios.add("@ADMIN_PLANOR", replication::ReplicaGraba, {QString("11010101")});
            cambios.writeWith([] {});
            cambios.replicate();
        };
        // The first save goes while the relay still forwards: it reaches both targets without any
        // dialog.
        guarda(QStringLiteral("Alcanzada"));
        QVERIFY(dialogos.shown().empty());

        proxy.retiene();
        // Arms one message box with this prompt, answered with OK; any other dialog would not
        // match the script.
        dialogos.expectMsgBox("No se pudo conectar al Punto de ventas ", platform::vbOK);
        QElapsedTimer t;
        t.start();
        guarda(QStringLiteral("Retenida"));
        // The save must finish within 12 000 ms even though both links hang. The elapsed time
        // appears in the failure message.
        QVERIFY2(t.elapsed() < 12000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(dialogos.allUsed());
        QCOMPARE(dialogos.shown().size(), size_t(1));
        // The same single box also names the group database, so both failures are reported
        // together.
        QVERIFY2(dialogos.last().prompt.contains(
                     "No se pudo conectar a la base de datos del grupo de empresas " + grupo.name),
                 qPrintable(dialogos.last().prompt));
        // One pending row keeps the change for the targets that did not receive it.
        QCOMPARE(filas(cn, "SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE"), QStringList{"1"});
        // A fresh connection shows the point of sale still holding the first save's description.
        QCOMPARE(filas(*pv.open(), "SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'"),
                 QStringList{"Alcanzada"});
    }
};

PLANOR_TEST_CLASS(TstReplicacionMssql)

#include "tst_replicacion_mssql.moc"
