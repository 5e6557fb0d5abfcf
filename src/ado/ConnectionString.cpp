#include "ado/ConnectionString.h"

#include "ado/EmbeddedStore.h"

#include <QCryptographicHash>
#include <QStringList>

#include <cstring>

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

// The names each text part goes by.
struct TextKey {
    const char *name;
    QString ConnectionParts::*part;
};
const TextKey kTextKeys[] = {
    {"provider", &ConnectionParts::provider},
    {"server", &ConnectionParts::server},
    {"address", &ConnectionParts::server},
    {"addr", &ConnectionParts::server},
    {"network address", &ConnectionParts::server},
    {"data source", &ConnectionParts::dataSource},
    {"database", &ConnectionParts::database},
    {"initial catalog", &ConnectionParts::database},
    {"uid", &ConnectionParts::user},
    {"user id", &ConnectionParts::user},
    {"user", &ConnectionParts::user},
    {"pwd", &ConnectionParts::password},
    {"password", &ConnectionParts::password},
    {"jet oledb:database password", &ConnectionParts::password},
    {"current language", &ConnectionParts::language},
    {"language", &ConnectionParts::language},
};

bool allowsUnencrypted(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == "no" || v == "false" || v == "optional";
}

bool isTimeoutKey(const QString &k)
{
    return k == "connect timeout" || k == "connection timeout" || k == "timeout";
}

// One name=value pair into its part. Any other name is left out: nothing of the string
// reaches the driver unchecked.
void applyPair(ConnectionParts &p, const Pair &kv)
{
    for (const TextKey &t : kTextKeys) {
        if (kv.key == QLatin1String(t.name)) {
            p.*t.part = kv.value;
            return;
        }
    }
    if (kv.key == "encrypt") {
        p.allowUnencrypted = allowsUnencrypted(kv.value);
    } else if (isTimeoutKey(kv.key)) {
        bool ok = false;
        const long t = kv.value.toLong(&ok);
        if (ok)
            p.connectTimeout = t;
    }
}

} // namespace

ConnectionParts parseConnectionString(const QString &s)
{
    ConnectionParts p;
    for (const Pair &kv : splitPairs(s))
        applyPair(p, kv);
    if (p.server.isEmpty())
        p.server = p.dataSource; // SQL Server's "Data Source" names the server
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

namespace {
QString addressRefusal(const ConnectionParts &p);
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
    return addressRefusal(p);
}

namespace {

// Host, port and instance of "host", "host,port" or "host\\instance".
struct ServerAddress {
    QString host;
    QString port;
    QString instance;
};

ServerAddress serverAddress(const ConnectionParts &p)
{
    ServerAddress a;
    a.host = p.server.trimmed();
    const int comma = int(a.host.lastIndexOf(','));
    if (comma > 0) {
        bool ok = false;
        const int n = a.host.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && n > 0) {
            a.port = QString::number(n);
            a.host = a.host.left(comma).trimmed();
        }
    }
    const int slash = int(a.host.indexOf('\\'));
    if (slash >= 0) {
        a.instance = a.host.mid(slash + 1).trimmed();
        a.host = a.host.left(slash).trimmed();
    }
    // FreeTDS needs a port unless an instance name lets it ask the server for one.
    if (a.port.isEmpty() && a.instance.isEmpty())
        a.port = QStringLiteral("1433");
    return a;
}

bool isAddressText(const QString &s, const char *others)
{
    for (const QChar c : s)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || std::strchr(others, c.toLatin1()))))
            return false;
    return true;
}

QString addressRefusal(const ConnectionParts &p)
{
    // The address is written into a configuration file as lines of its own: only the
    // characters of host names, addresses and instance names can go.
    const ServerAddress a = serverAddress(p);
    if (!a.host.isEmpty() && isAddressText(a.host, ".-_:") && isAddressText(a.instance, "_$#-"))
        return QString();
    return QStringLiteral("El servidor \"%1\" no es un nombre de servidor válido: solo puede "
                          "llevar letras, números, \".\", \"-\", \"_\", \":\", una coma con "
                          "el puerto o una barra invertida con la instancia.")
        .arg(p.server.trimmed());
}

} // namespace

FreeTdsSection freeTdsSection(const ConnectionParts &p)
{
    const ServerAddress a = serverAddress(p);
    const QByteArray key =
        (a.host.toLower() + '\n' + a.port + '\n' + a.instance.toLower()).toUtf8();
    FreeTdsSection s;
    s.name = QStringLiteral("planor-")
        + QString::fromLatin1(
                 QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    s.text = '[' + s.name + "]\n\thost = " + a.host + '\n';
    if (!a.port.isEmpty())
        s.text += "\tport = " + a.port + '\n';
    if (!a.instance.isEmpty())
        s.text += "\tinstance = " + a.instance + '\n';
    s.text += QStringLiteral("\ttds version = ") + QLatin1String(kFreeTdsVersion)
        + QStringLiteral("\n\tencryption = require\n\tca file = system\n"
                         "\tcheck certificate hostname = yes\n");
    return s;
}

QString sqlServerOdbcString(const ConnectionParts &p)
{
    QString s = QStringLiteral("DRIVER={FreeTDS};");
    if (p.allowUnencrypted) {
        const ServerAddress a = serverAddress(p);
        s += "SERVER=" + odbcValue(a.instance.isEmpty() ? a.host : a.host + '\\' + a.instance)
            + ';';
        if (!a.port.isEmpty())
            s += "Port=" + a.port + ';';
    } else {
        s += "Servername=" + freeTdsSection(p).name + ';';
    }
    if (!p.database.trimmed().isEmpty())
        s += "DATABASE=" + odbcValue(p.database.trimmed()) + ';';
    s += "UID=" + odbcValue(p.user) + ";PWD=" + odbcValue(p.password) + ';';
    s += "ClientCharset=UTF-8;TDS_Version=" + QLatin1String(kFreeTdsVersion) + ';'
        + QLatin1String(kForwardOnlyStatements);
    // Logins cross the network: without the section, a server that offers no TLS is still
    // reached (an older server the connection allows); otherwise the section requires it.
    if (p.allowUnencrypted)
        s += "Encryption=request;";
    return s;
}

} // namespace ado
