#include "ado/ConnectionString.h"

#include "ado/EmbeddedStore.h"

#include <QStringList>

#include <utility>

namespace ado {

namespace {

QString normalKey(const QString &key)
{
    return key.simplified().toLower();
}

struct Pair {
    QString key;
    QString value;
};

std::vector<Pair> splitPairs(const QString &s)
{
    std::vector<Pair> pairs;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        int semi = int(s.indexOf(';', i));
        int eq = int(s.indexOf('=', i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // No "=" before the next ";": this piece continues the previous value.
            const int end = semi < 0 ? n : semi;
            const QString piece = s.mid(i, end - i);
            if (!pairs.empty() && !piece.trimmed().isEmpty())
                pairs.back().value += ';' + piece.trimmed();
            i = end + 1;
            continue;
        }
        Pair p;
        p.key = normalKey(s.mid(i, eq - i));
        int j = eq + 1;
        while (j < n && s.at(j) == ' ')
            ++j;
        if (j < n && (s.at(j) == '"' || s.at(j) == '\'')) {
            const QChar q = s.at(j);
            ++j;
            QString v;
            while (j < n) {
                if (s.at(j) == q) {
                    if (j + 1 < n && s.at(j + 1) == q) {
                        v += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                v += s.at(j++);
            }
            p.value = v;
            const int next = int(s.indexOf(';', j));
            i = next < 0 ? n : next + 1;
        } else {
            const int end = semi < 0 ? n : semi;
            p.value = s.mid(j, end - j).trimmed();
            i = end + 1;
        }
        pairs.push_back(std::move(p));
    }
    return pairs;
}

} // namespace

ConnectionParts parseConnectionString(const QString &s)
{
    ConnectionParts p;
    QString server;
    for (const Pair &kv : splitPairs(s)) {
        const QString &k = kv.key;
        if (k == "provider")
            p.provider = kv.value;
        else if (k == "server" || k == "address" || k == "addr" || k == "network address")
            server = kv.value;
        else if (k == "data source")
            p.dataSource = kv.value;
        else if (k == "database" || k == "initial catalog")
            p.database = kv.value;
        else if (k == "uid" || k == "user id" || k == "user")
            p.user = kv.value;
        else if (k == "pwd" || k == "password" || k == "jet oledb:database password")
            p.password = kv.value;
        else if (k == "current language" || k == "language")
            p.language = kv.value;
        else if (k == "encrypt")
            p.allowUnencrypted = kv.value.trimmed().toLower() == "no"
                || kv.value.trimmed().toLower() == "false"
                || kv.value.trimmed().toLower() == "optional";
        else if (k == "connect timeout" || k == "connection timeout" || k == "timeout") {
            bool ok = false;
            const long t = kv.value.toLong(&ok);
            if (ok)
                p.connectTimeout = t;
        }
        // Any other name is left out: nothing of the string reaches the driver unchecked.
    }
    p.server = server.isEmpty() ? p.dataSource : server;
    return p;
}

ProviderKind providerKind(const ConnectionParts &p)
{
    const QString prov = p.provider.trimmed().toLower();
    if (prov.isEmpty() || prov.startsWith("sqloledb") || prov.startsWith("sqlncli")
        || prov.startsWith("msoledbsql"))
        return EmbeddedStore::isEmbeddedServer(p.server) ? ProviderKind::Embedded
                                                         : ProviderKind::SqlServer;
    if (prov.startsWith("oraoledb.oracle") || prov == "msdaora" || prov.startsWith("msdaora."))
        return ProviderKind::Oracle;
    if (prov.startsWith("microsoft.jet.oledb"))
        return ProviderKind::Jet;
    if (prov == QString::fromLatin1(sqliteOdbcProvider).toLower())
        return ProviderKind::SqliteOdbc;
    return ProviderKind::Unknown;
}

QString odbcValue(const QString &value)
{
    QString v = value;
    v.replace('}', "}}");
    return '{' + v + '}';
}

QString freeTdsRefusal(const ConnectionParts &p)
{
    const std::pair<const char *, const QString *> campos[] = {
        {"El servidor", &p.server},
        {"La base de datos", &p.database},
        {"El usuario", &p.user},
        {"La contraseña", &p.password},
    };
    for (const auto &[nombre, valor] : campos)
        if (valor->contains(u'{') || valor->contains(u'}') || valor->contains(QChar(0)))
            return QString::fromUtf8(nombre)
                + QStringLiteral(" contiene \"{\", \"}\" o un carácter nulo, que la conexión "
                                 "con SQL Server no admite. Cámbielo para poder conectarse.");
    return QString();
}

QString sqlServerOdbcString(const ConnectionParts &p)
{
    // FreeTDS needs a port unless an instance name lets it ask the server for one.
    QString server = p.server.trimmed();
    QString port;
    const int comma = int(server.lastIndexOf(','));
    if (comma > 0) {
        bool ok = false;
        const int n = server.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && n > 0) {
            port = QString::number(n);
            server = server.left(comma).trimmed();
        }
    }
    if (port.isEmpty() && !server.contains('\\'))
        port = QStringLiteral("1433");
    QString s = "DRIVER={FreeTDS};SERVER=" + odbcValue(server) + ';';
    if (!port.isEmpty())
        s += "Port=" + port + ';';
    if (!p.database.trimmed().isEmpty())
        s += "DATABASE=" + odbcValue(p.database.trimmed()) + ';';
    s += "UID=" + odbcValue(p.user) + ";PWD=" + odbcValue(p.password) + ';';
    s += "ClientCharset=UTF-8;";
    // Logins cross the network: a server that offers no TLS, or whose certificate the system
    // does not trust, is refused unless the connection allows an older server.
    s += p.allowUnencrypted ? "Encryption=request;" : "Encryption=require;CAFile=system;";
    return s;
}

} // namespace ado
