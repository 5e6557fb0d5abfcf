#include "ado/EmbeddedStore.h"
#include "ado/Log.h"

#include "ado/Ado.h"
#include "platform/Runtime.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

namespace ado {

namespace {

QString &folderOverride()
{
    static QString f;
    return f;
}

} // namespace

bool EmbeddedStore::isEmbeddedServer(const QString &server)
{
    return server.trimmed().compare(serverName(), Qt::CaseInsensitive) == 0;
}

QString EmbeddedStore::folder()
{
    QString f = folderOverride();
    if (f.isEmpty())
        f = qEnvironmentVariable("PLANOR_DATA");
    if (f.isEmpty())
        f = platform::ProgramFolder() + "datos/";
    f = QDir::fromNativeSeparators(f);
    if (!f.endsWith('/'))
        f += '/';
    QDir().mkpath(f);
    return f;
}

void EmbeddedStore::setFolder(const QString &folder)
{
    folderOverride() = folder;
}

bool EmbeddedStore::isValidName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[\\w $@#.\\-]+$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    const QString n = name.trimmed();
    return !n.isEmpty() && n.size() <= 128 && !n.startsWith('.') && re.match(n).hasMatch();
}

QString EmbeddedStore::fileOf(const QString &name)
{
    if (!isValidName(name))
        return QString();
    return folder() + name.trimmed().toUpper() + ".sqlite";
}

bool EmbeddedStore::databaseExists(const QString &name)
{
    const QString f = fileOf(name);
    return !f.isEmpty() && QFile::exists(f);
}

QStringList EmbeddedStore::splitBatches(const QString &script)
{
    static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList batches;
    QString current;
    const QStringList lines = QString(script).replace("\r\n", "\n").split('\n');
    for (const QString &line : lines) {
        if (go.match(line).hasMatch()) {
            if (!current.trimmed().isEmpty())
                batches << current;
            current.clear();
        } else {
            current += line + '\n';
        }
    }
    if (!current.trimmed().isEmpty())
        batches << current;
    return batches;
}

void EmbeddedStore::createDatabase(const QString &name, const QStringList &scriptTexts)
{
    const QString file = fileOf(name);
    if (file.isEmpty())
        throw platform::VbError(adErrProviderFailed,
                                QString("Invalid database name \"%1\".").arg(name));
    if (QFile::exists(file))
        throw platform::VbError(adErrSyntax,
                                QString("Database '%1' already exists. Choose a "
                                        "different database name.")
                                    .arg(name));
    sqlite3 *h = nullptr;
    const QByteArray path = file.toUtf8();
    const int rc =
        sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
        sqlite3_close(h);
        QFile::remove(file);
        throw platform::VbError(adErrProviderFailed,
                                QString("Cannot create database \"%1\": %2").arg(name, why));
    }
    // The log mode writes the file's header, so the new file is a database from the start
    // (opening refuses an empty file).
    const int wal = sqlite3_exec(h, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    if (wal != SQLITE_OK) {
        dropDatabase(name);
        throw platform::VbError(adErrProviderFailed,
                                QString("Cannot create database \"%1\".").arg(name));
    }
    try {
        Connection cn;
        cn.Open(connectionString(name));
        // One transaction for the whole build: far faster, and all or nothing.
        cn.Execute("BEGIN TRANSACTION");
        for (const QString &script : scriptTexts)
            for (const QString &batch : splitBatches(script))
                cn.Execute(batch);
        cn.Execute("COMMIT TRANSACTION");
        cn.Close();
    } catch (...) {
        // A half-built database is no database: it goes, and the failure goes on up.
        platform::logCaught(lcAdo(), "createDatabase");
        dropDatabase(name);
        throw;
    }
}

void EmbeddedStore::dropDatabase(const QString &name)
{
    const QString file = fileOf(name);
    if (file.isEmpty())
        return;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + suffix);
}

QString EmbeddedStore::connectionString(const QString &database)
{
    return "PROVIDER=SQLOLEDB;Server=" + serverName() + ";Database =" + database
        + ";UId=;Pwd=;Connect Timeout=5;";
}

} // namespace ado
