#include "ado/SqliteFailures.h"

#include "ado/Log.h"
#include "ado/SqliteTranslator.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>

namespace ado::detail {

namespace {

// The table name in SQLite's "UNIQUE constraint failed: T.c" message.
QString tableInMessage(const QString &msg)
{
    const int colon = int(msg.lastIndexOf(':'));
    if (colon < 0)
        return QString();
    return msg.mid(colon + 1).trimmed().section('.', 0, 0).section(',', 0, 0).trimmed();
}

// SQL Server's own number for the errors the registered functions raise, known by their
// wording (the functions word them as SQL Server does).
struct RuntimeError {
    const char *start;
    long number;
    long native;
    const char *state;
    const char *contains = nullptr; // a second part of the wording, when the start is shared
};

const RuntimeError kRuntimeErrors[] = {
    {"Conversion failed when converting date and/or time", adErrConversion, 241, "22007"},
    {"The conversion of a varchar data type to a datetime", adErrConversion, 242, "22008"},
    {"Conversion failed when converting the ", adErrConversion, 245, "22018"},
    {"Error converting data type ", adErrConversion, 8114, "22018"},
    {"Arithmetic overflow error for data type", adErrDataOverflow, 220, "22003"},
    {"Arithmetic overflow error", adErrDataOverflow, 8115, "22003"},
    {"The conversion of the varchar value", adErrDataOverflow, 244, "22003", "an INT"},
    {"The conversion of the varchar value", adErrDataOverflow, 248, "22003"},
    {"Operand data type ", adErrSyntax, 8117, "42000"},
    {"Divide by zero error encountered", adErrSyntax, 8134, "22012"},
    {"The datediff function resulted in an overflow", adErrDataOverflow, 535, "22003"},
    {"Invalid length parameter passed to the ", adErrSyntax, 536, "42000"},
    {"Adding a value to a '", adErrDataOverflow, 517, "22008"},
    {"Subquery returned more than 1 value", adErrSyntax, 512, "21000"},
    {"Cannot construct data type ", adErrConversion, 289, "22007"},
    {"Explicit conversion from data type ", adErrConversion, 529, "42000"},
    {"The datepart ", adErrSyntax, 9810, "42000"},
    {"The offset specified in a OFFSET clause may not be negative", adErrSyntax, 10742, "42000"},
    {"The number of rows provided for a FETCH clause must be greater", adErrSyntax, 10744,
     "42000"},
};

// The database and file behind each open connection, for the failures read off a handle.
struct OpenFile {
    QString database;
    QString file;
    std::shared_ptr<FileState> state;
};

struct OpenFiles {
    QMutex mutex;
    QHash<sqlite3 *, OpenFile> byHandle;
};

// Never destroyed: a connection held by a static object closes when the statics go, in
// an order no file decides, and its close still forgets its handle here.
OpenFiles &openFiles()
{
    static auto *const files = new OpenFiles;
    return *files;
}

OpenFile openFileOf(sqlite3 *h)
{
    OpenFiles &o = openFiles();
    const QMutexLocker lock(&o.mutex);
    return o.byHandle.value(h);
}

// SQLite found the file damaged (or not a database at all): it is marked so for the
// session, and the failure tells the user.
Failure damagedFileFailure(sqlite3 *h, const QString &msg)
{
    const OpenFile open = openFileOf(h);
    if (!open.state)
        return Failure::of(adErrProviderFailed, 824, "HY000", msg);
    open.state->damaged = true;
    return ado::detail::damagedFailure(open.database, open.file, msg);
}

// The disk of the database is full. A statement that fails so has written nothing (SQLite
// takes back what it began, and a batch is rolled back), which is what the user is told;
// the engine's own words are only the detail, and go to the log.
Failure diskFullFailure(sqlite3 *h, const QString &msg)
{
    const QString database = h ? openFileOf(h).database : QString();
    qCWarning(lcAdo) << "disk full writing" << (database.isEmpty() ? "a work file" : database)
                     << ":" << msg;
    const QString where = database.isEmpty()
        ? QStringLiteral("No hay espacio libre en el disco")
        : QStringLiteral("No hay espacio libre en el disco de la base de datos ") + database;
    return Failure::of(adErrProviderFailed, nativeDiskFull, "HY000",
                       where
                           + QStringLiteral(": no se grabó nada. Libere espacio en el disco y "
                                            "vuelva a intentarlo.\r\n\r\nDetalle: ")
                           + msg);
}

// The file (or its folder, where the engine keeps its side files) may not be written by
// this user: nothing was written, and the user learns why and what to do, as for a full
// disk, instead of the engine's words alone.
Failure readOnlyFailure(sqlite3 *h, const QString &msg)
{
    const OpenFile open = h ? openFileOf(h) : OpenFile{};
    qCWarning(lcAdo) << "read-only database" << open.database << open.file << ":" << msg;
    const QString base = open.database.isEmpty()
        ? QStringLiteral("La base de datos")
        : QStringLiteral("La base de datos ") + open.database;
    const QString archivo =
        open.file.isEmpty() ? QString() : QStringLiteral(" (") + open.file + QStringLiteral(")");
    return Failure::of(adErrProviderFailed, nativeReadOnly, "HY000",
                       base
                           + QStringLiteral(" es de solo lectura para este usuario: no se grabó "
                                            "nada. Dé permiso de escritura a su archivo")
                           + archivo
                           + QStringLiteral(" y a la carpeta que lo contiene, o pídalo al "
                                            "administrador, y vuelva a intentarlo.\r\n\r\n"
                                            "Detalle: ")
                           + msg);
}

// Any other failure of the engine: a sentence of the user's, the engine's words as the
// detail below it.
Failure engineFailure(sqlite3 *h, const QString &msg)
{
    const QString database = h ? openFileOf(h).database : QString();
    qCWarning(lcAdo) << "engine failure on" << database << ":" << msg;
    return Failure::of(adErrProviderFailed, 0, "HY000",
                       (database.isEmpty()
                            ? QStringLiteral("La base de datos no pudo completar la operación.")
                            : QStringLiteral("La base de datos ") + database
                                + QStringLiteral(" no pudo completar la operación."))
                           + QStringLiteral("\r\n\r\nDetalle: ") + msg);
}

// A failed write of the system that means a full disk (no space, quota, or a file larger
// than the system lets it grow).
bool diskFullErrno(sqlite3 *h)
{
    if (!h)
        return false;
    const int e = sqlite3_system_errno(h);
    return e == ENOSPC || e == EDQUOT || e == EFBIG;
}

} // namespace

// A failure of the registered functions' wording with the server's number; the generic
// syntax error (102) for any other message.
Failure runtimeFailure(const QString &msg)
{
    for (const RuntimeError &e : kRuntimeErrors)
        if (msg.startsWith(QLatin1String(e.start))
            && (!e.contains || msg.contains(QLatin1String(e.contains))))
            return Failure::of(e.number, e.native, QLatin1String(e.state), msg);
    return Failure::of(adErrSyntax, 102, "42000", msg);
}

std::shared_ptr<FileState> stateOfFile(const QString &file)
{
    // Never destroyed, for the same reason as the open files.
    struct States {
        QMutex mutex;
        QHash<QString, std::shared_ptr<FileState>> byFile;
    };
    static auto *const states = new States;
    const QMutexLocker lock(&states->mutex);
    std::shared_ptr<FileState> &state = states->byFile[file];
    if (!state)
        state = std::make_shared<FileState>();
    return state;
}

void noteOpenFile(sqlite3 *h, const QString &database, const QString &file,
                  std::shared_ptr<FileState> state)
{
    OpenFiles &o = openFiles();
    const QMutexLocker lock(&o.mutex);
    o.byHandle.insert(h, OpenFile{database, file, std::move(state)});
}

void forgetOpenFile(sqlite3 *h)
{
    OpenFiles &o = openFiles();
    const QMutexLocker lock(&o.mutex);
    o.byHandle.remove(h);
}

bool diskFull(sqlite3 *h, int rc)
{
    return rc == SQLITE_FULL || ((rc & 0xFF) == SQLITE_IOERR && diskFullErrno(h));
}

Failure damagedFailure(const QString &database, const QString &file, const QString &detail)
{
    Failure f = Failure::of(
        adErrProviderFailed, 824, "HY000",
        QString("El archivo de la base de datos %1 (%2) está dañado: no se graba nada más en él "
                "en esta sesión. Restaure la última copia de seguridad de ese archivo.%3")
            .arg(database, file,
                 detail.isEmpty() ? QString() : QStringLiteral("\r\n\r\nDetalle: ") + detail));
    f.damagedDatabase = database;
    f.damagedFile = file;
    return f;
}

Failure refusedText(long number, const QString &message)
{
    if (number == 208)
        return Failure::of(adErrTableMissing, number, "42S02", message);
    return Failure::of(adErrSyntax, number, "42000", message);
}

Failure mapError(sqlite3 *h, int rc)
{
    const int ext = h ? sqlite3_extended_errcode(h) : rc;
    const QString msg =
        h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    Failure f;
    switch (ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID: {
        const QString table = tableInMessage(msg);
        f = Failure::of(
            adErrIntegrity, nativeDuplicateKey, "23000",
            QString("Violation of %1 constraint. Cannot insert duplicate key in "
                    "object 'dbo.%2'. (%3)")
                .arg(ext == SQLITE_CONSTRAINT_UNIQUE ? "UNIQUE KEY" : "PRIMARY KEY", table, msg));
        f.errors.push_back(statementTerminated());
        return f;
    }
    case SQLITE_CONSTRAINT_CHECK:
        if (msg.contains("sswidth_", Qt::CaseInsensitive)) {
            f = Failure::of(adErrDataOverflow, nativeTruncation, "22001",
                            "String or binary data would be truncated.");
        } else {
            f = Failure::of(adErrIntegrity, 547, "23000",
                            "The statement conflicted with a CHECK constraint. (" + msg + ")");
        }
        f.errors.push_back(statementTerminated());
        return f;
    case SQLITE_CONSTRAINT_NOTNULL:
        f = Failure::of(adErrIntegrity, 515, "23000",
                        "Cannot insert the value NULL into a column that does not allow "
                        "nulls. ("
                            + msg + ")");
        f.errors.push_back(statementTerminated());
        return f;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        f = Failure::of(adErrIntegrity, 547, "23000",
                        "The statement conflicted with a FOREIGN KEY constraint. (" + msg + ")");
        f.errors.push_back(statementTerminated());
        return f;
    default:
        break;
    }
    switch (ext & 0xff) {
    case SQLITE_CONSTRAINT:
        f = Failure::of(adErrIntegrity, 547, "23000", msg);
        f.errors.push_back(statementTerminated());
        return f;
    case SQLITE_ERROR:
        if (msg.startsWith("no such table: ") || msg.startsWith("no such view: "))
            return Failure::of(adErrTableMissing, 208, "42S02",
                               QStringLiteral("Invalid object name '%1'.")
                                   .arg(msg.mid(msg.indexOf(QLatin1String(": ")) + 2)));
        if (msg.startsWith("no such table") || msg.startsWith("no such view"))
            return Failure::of(adErrTableMissing, 208, "42S02", msg);
        if (msg.startsWith("no such column")
            || (msg.startsWith("table ") && msg.contains(" has no column named ")))
            return Failure::of(adErrSyntax, 207, "42S22", msg);
        if (msg.contains("already exists")) {
            static const QRegularExpression named(QStringLiteral("^\\w+ (.*) already exists"));
            const QRegularExpressionMatch m = named.match(msg);
            QString object = m.hasMatch() ? m.captured(1) : QString();
            if (object.startsWith('[') && object.endsWith(']'))
                object = object.mid(1, object.size() - 2);
            return Failure::of(
                adErrSyntax, 2714, "42S01",
                QString("There is already an object named '%1' in the database.").arg(object));
        }
        if (msg.contains(QLatin1String(" values for "))
            || msg.contains(QLatin1String(" columns but ")))
            return Failure::of(adErrSyntax, 213, "21S01",
                               "Column name or number of supplied values does not match table "
                               "definition. ("
                                   + msg + ")");
        if (msg.endsWith(QLatin1String(": syntax error"))
            && msg.startsWith(QLatin1String("near \""))) {
            // SQL Server's form: the token, and whether it is a reserved word.
            long number = 102;
            const QString token = msg.mid(6, msg.size() - 6 - 15);
            const QString text = syntaxError(token, &number) + " (" + msg + ")";
            return Failure::of(adErrSyntax, number, "42000", text);
        }
        if (msg.startsWith("no such function"))
            return Failure::of(adErrSyntax, 195, "42000", msg);
        return runtimeFailure(msg);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
        return Failure::of(adErrTimeout, 0, "HYT00", "Query timeout expired (" + msg + ")");
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return Failure::of(adErrConversion, 8114, "22018", msg);
    case SQLITE_TOOBIG:
        // A value past the engine's longest (SqliteConnection.h): SQL Server's error for a
        // text grown past its largest.
        return Failure::of(adErrProviderFailed, 7119, "42000",
                           QStringLiteral("Attempting to grow LOB beyond maximum allowed size "
                                          "of %1 bytes.")
                               .arg(h ? sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1) : 0));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return damagedFileFailure(h, msg);
    case SQLITE_FULL:
        return diskFullFailure(h, msg);
    case SQLITE_IOERR:
        if (diskFullErrno(h))
            return diskFullFailure(h, msg);
        return engineFailure(h, msg);
    case SQLITE_READONLY:
        return readOnlyFailure(h, msg);
    default:
        return engineFailure(h, msg);
    }
}

} // namespace ado::detail
