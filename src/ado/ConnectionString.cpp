#include "ado/ConnectionString.h"

#include "ado/EmbeddedStore.h"
#include "platform/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The sections of a configuration file that this program writes, by name: anything else in
// it is left out.
QMap<QString, QString> ownSections(const QByteArray &text)
{
    static const QRegularExpression header(QStringLiteral("^\\[(planor-[0-9a-f]{16})\\]$"));
    QMap<QString, QString> sections;
    QString name;
    QString body;
    const auto keep = [&] {
        if (!name.isEmpty())
            sections.insert(name, body);
        name.clear();
    };
    for (const QString &line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = header.match(line);
        if (m.hasMatch()) {
            keep();
            name = m.captured(1);
            body = line + u'\n';
        } else if (!name.isEmpty() && line.startsWith(u'\t') && !line.contains(u'[')) {
            body += line + u'\n';
        } else {
            keep(); // what follows is no section of ours
        }
    }
    keep();
    return sections;
}

QString userName(uid_t uid)
{
    const struct passwd *pw = ::getpwuid(uid);
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// The runtime folder Qt takes when XDG_RUNTIME_DIR is not set, <temp>/runtime-<user>, made
// for the user alone when missing. Looked at here: Qt warns at each call without the
// variable, and says nothing of whose folder it found when it is not the user's.
QString runtimeFolderWithoutVariable(QString &why)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + userName(::geteuid());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        why = QStringLiteral("No se pudo crear la carpeta de ejecución %1: %2")
                  .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = QStringLiteral("%1, la carpeta de ejecución del usuario, no es una carpeta. "
                             "Bórrela, o indique una carpeta propia en la variable "
                             "XDG_RUNTIME_DIR.")
                  .arg(folder);
        return QString();
    }
    // Another user made it first (the temporary folder is everyone's): its files would be
    // theirs to read and change.
    if (st.st_uid != ::geteuid()) {
        why = QStringLiteral("La carpeta de ejecución %1 la creó el usuario %2, no este usuario, "
                             "y el programa no deja en ella la configuración de la conexión. "
                             "Bórrela (como %2 o como administrador) o indique una carpeta "
                             "propia en la variable XDG_RUNTIME_DIR, y vuelva a intentarlo.")
                  .arg(folder, userName(st.st_uid));
        return QString();
    }
    if ((st.st_mode & 07777) != 0700)
        ::chmod(path.constData(), 0700);
    return folder;
}

// The user's own folder for the file in the runtime folder: made, or checked to be a
// folder of this user that nobody else may enter.
QString ownRuntimeFolder(QString &why)
{
    QString base;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        base = runtimeFolderWithoutVariable(why);
        if (base.isEmpty())
            return QString();
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (base.isEmpty()) {
        why = QStringLiteral("El usuario no tiene carpeta de ejecución (XDG_RUNTIME_DIR).");
        return QString();
    }
    const QString folder = base + QStringLiteral("/planor");
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        why = QStringLiteral("No se pudo crear la carpeta %1: %2")
                  .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)) {
        why = QStringLiteral("La carpeta %1 no es una carpeta propia del usuario.").arg(folder);
        return QString();
    }
    return folder;
}

} // namespace

QString useFreeTdsSection(const FreeTdsSection &section)
{
    static QMutex mutex;
    static QMap<QString, QString> ours; // the sections this process needs
    QMutexLocker locked(&mutex);
    // Looked at on every open: the file may have gone with the runtime folder meanwhile.
    QString why;
    const QString folder = ownRuntimeFolder(why);
    if (folder.isEmpty())
        return why;
    const QString path = folder + QStringLiteral("/freetds.conf");
    // The user's other programs write the same file: each keeps the sections of the others
    // (a section depends on its server's address alone) and puts in its own.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return QStringLiteral("Otro programa del usuario tiene tomado el archivo %1.").arg(path);
    const platform::FileContent before = platform::readRegularFile(path, false);
    if (before.status == platform::FileStatus::NotRegular)
        return QStringLiteral("%1 no es un archivo común.").arg(path);
    QMap<QString, QString> all = ownSections(before.data);
    ours.insert(section.name, section.text);
    for (auto it = ours.constBegin(); it != ours.constEnd(); ++it)
        all.insert(it.key(), it.value());
    const QByteArray text = QStringList(all.values()).join(u'\n').toUtf8();
    if (text != before.data || (before.stamp.mode & 07777) != 0600) {
        const platform::FileWrite w = platform::writeWholeFile(path, text, true, 0600);
        if (!w.ok)
            return w.error;
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            return QStringLiteral("No se pudieron fijar los permisos de %1.").arg(path);
    }
    qputenv("FREETDSCONF", QFile::encodeName(path));
    return QString();
}

QString encryptedOpenFailure(const QString &server, long native, const QString &description)
{
    // FreeTDS's "Adaptive Server connection failed" (20002) with no word of the server's
    // login: the link was set up, the encrypted one was not. An unreachable server gives
    // other messages; a refused login adds the server's own ("Login failed ..."). Told by the
    // number where Qt's driver gives the driver's (Qt 6.4), by the words where it gives only
    // the states (Qt 6.8).
    constexpr long connectionFailed = 20002;
    const bool failedLink = native == connectionFailed
        || description.contains(QLatin1String("Adaptive Server connection failed"));
    if (!failedLink || description.contains(QLatin1String("login failed"), Qt::CaseInsensitive))
        return description;
    return QStringLiteral("No se pudo establecer la conexión cifrada con el servidor %1: este "
                          "equipo no confía en el certificado del servidor, el certificado no "
                          "lleva el nombre o la dirección con que se lo llamó, o la conexión "
                          "cifrada falló. No se envió el usuario ni la contraseña.\r\n"
                          "Instale en este equipo el certificado de la autoridad certificante "
                          "de la empresa (pídalo al administrador de la red) y llame al servidor "
                          "por el nombre que figura en su certificado. Solo si es un servidor "
                          "antiguo que no admite conexiones cifradas, agréguelo en la sección "
                          "[SinCifrado] del archivo KX000p.INI.\r\nDetalle: ")
               .arg(server.trimmed())
        + description;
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
