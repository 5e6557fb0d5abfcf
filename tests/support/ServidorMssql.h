#pragma once

// The SQL Server the tests may also run against, named by the environment variable
// PLANOR_TEST_MSSQL ("Server=host;Port=1433;UID=user;PWD=password"). Without it the server
// tests skip. Each test works on databases of its own, created with unique names and
// dropped when the test ends.

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"

#include <QAtomicInt>
#include <QFile>
#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace testsupport {

// Put first in a test (or its initTestCase) that needs the server.
#define PLANOR_SKIP_WITHOUT_MSSQL()                                                               \
    do {                                                                                          \
        if (!testsupport::ServidorMssql::delEntorno())                                            \
            QSKIP("PLANOR_TEST_MSSQL is not set: no SQL Server to run these tests against");      \
    } while (false)

struct ServidorMssql {
    QString host;
    QString port;
    QString user;
    QString password;

    static std::optional<ServidorMssql> delEntorno()
    {
        const QString texto = qEnvironmentVariable("PLANOR_TEST_MSSQL").trimmed();
        if (texto.isEmpty())
            return std::nullopt;
        ServidorMssql s;
        for (const QString &par : texto.split(u';', Qt::SkipEmptyParts)) {
            const qsizetype igual = par.indexOf(u'=');
            if (igual < 0)
                continue;
            const QString clave = par.left(igual).trimmed().toLower();
            const QString valor = par.mid(igual + 1).trimmed();
            if (clave == u"server" || clave == u"host")
                s.host = valor;
            else if (clave == u"port")
                s.port = valor;
            else if (clave == u"uid" || clave == u"user")
                s.user = valor;
            else if (clave == u"pwd" || clave == u"password")
                s.password = valor;
        }
        if (s.host.isEmpty())
            return std::nullopt;
        return s;
    }

    // The server as the system's connection strings name it ("host,port").
    QString servidor() const { return port.isEmpty() ? host : host + u',' + port; }

    // The connection string the system builds for a database of the server (none: the
    // login's default database).
    QString connectionString(const QString &database = QString()) const
    {
        QString pwd = password;
        pwd.replace(u'"', QLatin1String("\"\""));
        QString s = QStringLiteral("Provider=SQLOLEDB;Server=%1;").arg(servidor());
        if (!database.isEmpty())
            s += QStringLiteral("Database=%1;").arg(database);
        return s + QStringLiteral("UId=%1;Pwd=\"%2\";Connect Timeout=10;").arg(user, pwd);
    }

    std::unique_ptr<ado::Connection> open(const QString &database = QString()) const
    {
        auto cn = std::make_unique<ado::Connection>();
        cn->Open(connectionString(database));
        return cn;
    }
};

// A database of the test's own on the server, dropped when this goes: the test closes its
// connections to it first.
class BaseServidor {
public:
    BaseServidor(const ServidorMssql &servidor, const QString &tipo,
                 const QStringList &scripts = {})
        : m_servidor(servidor)
    {
        static QAtomicInt contador;
        name = QStringLiteral("PLT_%1_%2_%3_%4")
                   .arg(tipo)
                   .arg(QCoreApplication::applicationPid())
                   .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                   .arg(contador.fetchAndAddRelaxed(1));
        auto cn = m_servidor.open();
        cn->Execute(QStringLiteral("CREATE DATABASE [%1]").arg(name));
        for (const QString &s : scripts)
            run(s);
    }
    ~BaseServidor()
    {
        try {
            auto cn = m_servidor.open();
            cn->Execute(QStringLiteral("DROP DATABASE [%1]").arg(name));
        } catch (const std::exception &e) {
            qWarning("the test database %s was not dropped: %s", qPrintable(name), e.what());
        }
    }
    BaseServidor(const BaseServidor &) = delete;
    BaseServidor &operator=(const BaseServidor &) = delete;

    QString connectionString() const { return m_servidor.connectionString(name); }
    std::unique_ptr<ado::Connection> open() const { return m_servidor.open(name); }
    // A script's batches, cut at its GO lines, each sent as it stands.
    void run(const QString &script) const
    {
        auto cn = open();
        for (const QString &batch : ado::EmbeddedStore::splitBatches(script))
            cn->Execute(batch);
    }

    QString name;

private:
    ServidorMssql m_servidor;
};

#ifdef PLANOR_SOURCE_DIR
// One of the project's SQL scripts under db/, read whole, to load a server database with.
inline QString scriptDelProyecto(const QString &ruta)
{
    QFile f(QStringLiteral(PLANOR_SOURCE_DIR "/db/") + ruta);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing script %s", qPrintable(ruta));
    return QString::fromUtf8(f.readAll());
}
#endif

} // namespace testsupport
