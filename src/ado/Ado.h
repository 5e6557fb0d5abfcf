#pragma once

// The small layer that takes the place of ADO: a Connection that runs SQL Server statements
// on the embedded SQLite engine (translated on the way) or through ODBC, and a Recordset
// over their results. Failures raise platform::VbError with ADO's numbers and fill the
// connection's Errors list, as the callers branch on both.

#include "platform/VbError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace ado {

enum ObjectStateEnum : int { adStateClosed = 0, adStateOpen = 1 };

enum CursorTypeEnum : int {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockTypeEnum : int {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum EditModeEnum : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };

enum CommandTypeEnum : int {
    adCmdUnspecified = -1,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdUnknown = 8,
    adCmdTableDirect = 512,
};

// Column type codes, with ADO's numbers.
enum DataTypeEnum : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum SchemaEnum : int { adSchemaColumns = 4, adSchemaTables = 20 };

// Error numbers callers test (HRESULTs as the platform's signed 32-bit Long).
constexpr long hr(unsigned long v)
{
    return static_cast<long>(static_cast<int>(v));
}
constexpr long adErrProviderFailed = hr(0x80004005); // unspecified provider failure
constexpr long adErrSyntax = hr(0x80040E14);         // errors in the command
constexpr long adErrIntegrity = hr(0x80040E2F);      // integrity violation
constexpr long adErrTableMissing = hr(0x80040E37);   // table or view does not exist
constexpr long adErrAppDefined = hr(0x80040001);     // first application-defined number
constexpr long adErrDataOverflow = hr(0x80040E57);   // value longer than its column
constexpr long adErrTimeout = hr(0x80040E31);        // time-out expired
constexpr long adErrConversion = hr(0x80040E07);     // value not convertible to the type
constexpr long adErrRowNotFound = hr(0x80040E38);    // row to update or delete is gone
constexpr long adErrRowDeleted = hr(0x80040E23);     // the current row was deleted
constexpr long adErrParameterCount = hr(0x80040E10); // values and `?` marks do not pair
constexpr long adErrItemNotFound = 3265;             // no field with that name or index
constexpr long adErrNoCurrentRecord = 3021;          // BOF or EOF
constexpr long adErrIllegalOperation = 3219;         // not allowed in the present state
constexpr long adErrObjectClosed = 3704;             // the object is closed
constexpr long adErrObjectOpen = 3705;               // the object is already open
constexpr long adErrNotUpdatable = 3251;             // the recordset is read-only
constexpr long adErrInvalidConnection = 3709;        // the connection cannot be used
constexpr long adErrProviderNotFound = 3706;         // provider cannot be found

// Native errors of SQL Server that callers branch on.
constexpr long nativeLinkLost = platform::kNativeLinkLost;     // general network error
constexpr long nativeDuplicateKey = 2627;                      // unique or primary key violation
constexpr long nativeTruncation = platform::kNativeTruncation; // value too long
constexpr long nativeDiskFull = 1105; // no room left on the disk for the database
constexpr long nativeReadOnly = 3906; // the database (its file or folder) may not be written

// One entry of the Errors collection; a failure raised carries the same entries.
using Error = platform::ProviderError;

class Errors {
public:
    int Count() const { return int(m_items.size()); }
    const Error &Item(int index) const { return m_items.at(size_t(index)); }
    void Clear() { m_items.clear(); }
    void Add(Error e) { m_items.push_back(std::move(e)); }

private:
    std::vector<Error> m_items;
};

class Field {
public:
    QString Name() const { return m_name; }
    // Null is a null QVariant, distinct from an empty text. A recordset's field reads the
    // current row when asked (3021 when there is none), so walking rows converts only the
    // values that are read.
    QVariant Value() const;
    // On a recordset's field: the current row's value as its UTF-8 text, when Value() would
    // hand that text back as it is stored (not padded, not read as another type); nothing
    // otherwise. Valid until the recordset moves or another statement runs on its connection
    // (which reads a running statement's rows into memory): a list read again and again is
    // compared without a value built for each of its texts.
    std::optional<QByteArrayView> storedText() const;
    // On a recordset's field: starts an edit of the current row (3251 when read-only).
    void setValue(const QVariant &v);
    int Type() const { return m_type; }
    long DefinedSize() const { return m_definedSize; }
    // numeric, decimal and money: the digits kept, and of them the decimals.
    int Precision() const { return m_precision; }
    int NumericScale() const { return m_numericScale; }
    bool isNull() const { return Value().isNull(); }

private:
    friend class Recordset;
    friend class Connection;
    QString m_name;
    QVariant m_value; // a value set by the caller, until the row is saved
    int m_type = adEmpty;
    long m_definedSize = 0;
    int m_precision = 0;
    int m_numericScale = 0;
    bool m_changed = false;
    class Recordset *m_owner = nullptr;
};

class Connection;
class Engine;

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Opens on a statement or on a bare table name. Options -1 leaves the kind of
    // command to the layer.
    void Open(const QString &source, Connection &activeConnection,
              int cursorType = adOpenForwardOnly, int lockType = adLockReadOnly,
              long options = -1);
    // Opens on one statement whose `?` marks (outside literals and names) take `params` in
    // order, each bound by its type as Connection::Execute binds it. The fields, cursors
    // and writes are those of a recordset opened on the statement's text.
    void Open(const QString &source, const QVariantList &params, Connection &activeConnection,
              int cursorType = adOpenForwardOnly, int lockType = adLockReadOnly);
    void Close();
    int State() const;
    bool EOF_() const;
    bool BOF() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    long RecordCount() const;
    QString Source() const;
    int CursorType() const;
    int LockType() const;
    int EditMode() const;

    int fieldCount() const;
    Field &Fields(int index);
    Field &Fields(const QString &name); // any case; 3265 when there is none
    bool hasField(const QString &name) const;
    // Shorthand for Fields(name).Value().
    QVariant value(const QString &name) const;

    // Changes on a single-table recordset opened with a lock type other than read-only.
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();

private:
    friend class Connection;
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// What has been written to a database, as the embedded engine counts it: other connections'
// commits, this connection's rows and its schema changes. While a connection's stamp stays
// the same nothing was written to the database, so an answer read from it still holds.
struct ChangeStamp {
    quint64 others = 0;
    quint64 own = 0;
    quint64 schema = 0;
    bool operator==(const ChangeStamp &) const = default;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString ConnectionString() const;
    void setConnectionString(const QString &s);
    long ConnectionTimeout() const;
    void setConnectionTimeout(long seconds);
    long CommandTimeout() const;
    void setCommandTimeout(long seconds);
    int State() const;
    QString DefaultDatabase() const;
    void setDefaultDatabase(const QString &name);
    // The provider named by the connection string (empty when none was given).
    QString Provider() const;

    // Opens with the given string (or the one already set); user and password override
    // the string's when not empty. Raises VbError on failure.
    void Open(const QString &connectionString = QString(), const QString &userId = QString(),
              const QString &password = QString(), long options = -1);
    void Close();
    // A number, unique in the process, given at each successful open: caches kept for one
    // connection compare it to see that the link was opened again meanwhile.
    quint64 openSerial() const;

    // Runs a statement or several (one text). Raises VbError on failure, with the
    // provider's entries in it and in Errors, and whether the statement held a transaction
    // (VbError::InTransaction). The recordset holds the rows of the last statement
    // that returned rows (closed when none did).
    Recordset Execute(const QString &commandText, long *recordsAffected = nullptr,
                      long options = -1);
    // Runs one statement whose `?` marks (outside literals and names) take `params` in
    // order, each bound by its type: a text, an exact amount, a date, a number, Null. The
    // values never become part of the text, so the statement is read once for every set.
    void Execute(const QString &commandText, const QVariantList &params,
                 long *recordsAffected = nullptr);

    // Transactions as calls (ADO's BeginTrans, CommitTrans, RollbackTrans); the same as
    // running "BEGIN TRANSACTION", "COMMIT TRANSACTION", "ROLLBACK TRANSACTION".
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // The transactions the session holds open, as its engine counts them: begun with
    // BeginTrans or by a statement's own BEGIN TRANSACTION, and neither committed nor rolled
    // back. None once the link is closed or lost.
    int transactionCount() const;
    bool inTransaction() const { return transactionCount() > 0; }

    // The provider errors of the last operation that failed; every operation that reaches
    // the provider starts with an empty list, so a stale entry never marks a later
    // statement as failed.
    Errors &errors();
    const Errors &errors() const;

    // Schema reading: adSchemaTables gives TABLE_NAME and TABLE_TYPE ("TABLE" or "VIEW");
    // adSchemaColumns gives TABLE_NAME, COLUMN_NAME, DATA_TYPE (ADO code),
    // CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE and ORDINAL_POSITION. `restrictions` follow
    // ADO's order (catalog, schema, table[, column]); empty entries match all.
    Recordset OpenSchema(int schema, const QStringList &restrictions = {});

    // Test support: the link drops now. The next use fails as SQL Server reports a lost
    // link (0x80004005, native error 11) and leaves the connection closed; then the next
    // `failingOpens` attempts to open fail as an unreachable server, and the next
    // `droppingOpens` succeed but lose the link again at their first use, as a statement
    // that times out on the server each time it runs.
    void simulateLostLink(int failingOpens = 0, int droppingOpens = 0);
    // Test and measurement support: the statements the embedded engine has prepared to run
    // callers' texts since this open; a statement run again from where it was kept counts
    // once. Always 0 through ODBC, where the driver keeps its own.
    quint64 statementsPrepared() const;
    // The stamp of what has been written to the database; none through ODBC, when the link
    // is closed, or when the engine cannot tell at this moment.
    std::optional<ChangeStamp> changeStamp();

private:
    friend class Recordset;
    template <class F>
    void runStatement(const QString &commandText, F &&f);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Closes every connection this thread has open, whoever holds it (the data objects, a
// look-up control, a window): for the end of the program, whichever way it ends. On the
// embedded engine each database's file then holds every save on its own, with no log
// beside it. The objects stay and read as closed.
void CloseAllConnections();

} // namespace ado
