#pragma once

// The embedded database: SQLite files that stand in for a SQL Server.
//
// A connection string whose server name is "EMBEBIDO" (any case, blanks around it ignored)
// and whose provider is the SQL Server one (or none) opens the embedded engine instead of
// a server. The name holds no "#", "/" or ":", which other code reads as Oracle or cuts
// at. Each database name is one file, "<NAME>.sqlite" (the name upper-cased), in the data
// folder: the environment variable PLANOR_DATA, else the program folder's "datos/". A
// database whose file is missing cannot be opened, as on the server (native error 4060).

#include <QString>
#include <QStringList>

#include <functional>

namespace ado {

class EmbeddedStore {
public:
    static QString serverName() { return QStringLiteral("EMBEBIDO"); }
    // The version of the stored forms (PRAGMA user_version) this build writes; a file of an
    // older one is converted when first opened (see SqliteEngine.cpp).
    static constexpr int kStoredFormsVersion = 2;
    static bool isEmbeddedServer(const QString &server);

    // The folder of the database files, ending in "/"; created when missing.
    static QString folder();
    // Overrides the folder for this process (tests); an empty text restores the default.
    static void setFolder(const QString &folder);

    // A database name is usable when it cannot leave the folder: letters, digits, blank
    // and _ - . $ @ #, not starting with ".".
    static bool isValidName(const QString &name);
    // The file of a database; empty for a name that is not usable.
    static QString fileOf(const QString &name);
    static bool databaseExists(const QString &name);

    // Creates the database and runs SQL Server scripts on it through a Connection, each
    // text cut at lines holding only "GO"; then `fill`, when given, works on the file by
    // its path. The database is built under a temporary name of its own in the folder and
    // only put in place whole, never over a database that exists (another process may
    // create the same one meanwhile): it raises then, as when the database exists already.
    // A failure leaves no file behind and raises its VbError; no file this call did not
    // create is ever removed.
    static void createDatabase(const QString &name, const QStringList &scriptTexts,
                               const std::function<void(const QString &file)> &fill = {});
    // A copy of the database `from` as the new database `to`, read through the engine (a
    // consistent copy while others write, with no descriptor of our own on the file), put in
    // place as createDatabase does.
    static void copyDatabase(const QString &from, const QString &to);
    // Removes the database's files; nothing happens when there are none. Only for a
    // database no program has open: its log would go from under them.
    static void dropDatabase(const QString &name);

    // A connection string the system itself would build for an embedded database.
    static QString connectionString(const QString &database);

    // The statements of a script text, cut at "GO" lines.
    static QStringList splitBatches(const QString &script);

    // ---- What the user is asked or told about the files; the program installs these, a
    // program without a user (the demo creation, the benchmarks) leaves them out. ----

    // Asked when a statement has waited busyPromptMillis for a database another program
    // holds locked: true waits again, false gives the statement up (it fails as a time-out
    // and writes nothing). Without one a statement waits up to its command timeout.
    using BusyPrompt = std::function<bool(const QString &database)>;
    static void setBusyPrompt(BusyPrompt prompt);
    static const BusyPrompt &busyPrompt();
    static constexpr int busyPromptMillis = 1500;

    // Told, once a session for each file, that a database file is damaged. From the moment
    // it is found, every write to the file fails and writes nothing; reading goes on.
    using DamagedNotice = std::function<void(const QString &database, const QString &file)>;
    static void setDamagedNotice(DamagedNotice notice);
    static const DamagedNotice &damagedNotice();
    // Gives the notice about the file unless it was given already this session.
    static void tellDamaged(const QString &database, const QString &file);

    // Told, once a session for each file, that its saves could not be written back from
    // its side log into the file as its connection closed, for want of room on the disk:
    // they stay in the log (the file's name with "-wal"), which must be kept beside it.
    // Only the program's end tells it (CloseAllConnections): any other close leaves the
    // log to the next close or open, which write it back once there is room, and the copies'
    // full disks are told by the replication.
    using LogKeptNotice = std::function<void(const QString &database, const QString &file)>;
    static void setLogKeptNotice(LogKeptNotice notice);
    static void tellLogKept(const QString &database, const QString &file);
    // While one lives, the connections closing are the program's last.
    class ClosingAll {
    public:
        ClosingAll();
        ~ClosingAll();
        ClosingAll(const ClosingAll &) = delete;
        ClosingAll &operator=(const ClosingAll &) = delete;
    };
};

} // namespace ado
