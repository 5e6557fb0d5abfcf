// The embedded engine: statements translated from SQL Server's dialect, run on a
// SqliteConnection by a SqliteStatementRunner, with what is kept between runs in one
// SqliteStatementCache.

#include "ado/AdoInternal.h"
#include "ado/LiteralLifting.h"
#include "ado/Log.h"
#include "ado/SqliteBatch.h"
#include "ado/SqliteConnection.h"
#include "ado/SqliteStatementCache.h"
#include "ado/SqliteStatementRunner.h"
#include "ado/SqliteTranslator.h"
#include "SqliteTranslatorInternal.h"
#include "ado/TrigramIndex.h"
#include "platform/Amounts.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <cstring>
#include <optional>
#include <span>

namespace ado::detail {

namespace {

const char *const kRowidAlias = "__planor_rowid__";

bool onlyBlanks(const char *from, const char *end)
{
    for (; from < end; ++from)
        if (*from != ' ' && *from != '\n' && *from != '\t' && *from != '\r' && *from != ';')
            return false;
    return true;
}

class SqliteEngine final : public Engine, private BatchHost {
public:
    SqliteEngine() : m_connection(m_cache, &SqliteEngine::rowChanged, this) {}
    ~SqliteEngine() override { close(); }

    void open(const OpenParams &p) override { m_connection.open(p); }

    void close() override
    {
        if (!m_connection.isOpen())
            return;
        m_runner.drainStreams();
        m_runner.detachStreams();
        if (!sqlite3_get_autocommit(handle()) && !m_issued.empty()) {
            // A transaction left open ends with the connection, as on the server; the
            // identities it handed out stay used.
            sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            keepIssuedIdentities();
        }
        m_issued.clear();
        m_rowcount = 0;
        m_identity.reset();
        m_scopeIdentity.reset();
        m_connection.close();
    }

    bool isOpen() const override { return m_connection.isOpen(); }
    int transactionCount() const override { return m_connection.transactionCount(); }
    QString database() const override { return m_connection.database(); }

    void useDatabase(const QString &name) override
    {
        if (name.trimmed().compare(m_connection.database(), Qt::CaseInsensitive) == 0)
            return;
        if (m_connection.transactionCount() > 0)
            throw Failure::of(adErrProviderFailed, 226, "42000",
                              "The database cannot be changed inside a transaction.");
        SqliteConnection::checkExists(name.trimmed());
        close();
        m_connection.openFile(name.trimmed());
    }

    void setCommandTimeout(long seconds) override { m_connection.setCommandTimeout(seconds); }

    void execute(const QString &text, long *affected, ResultSet *rows, bool keyed) override
    {
        run(text, affected, rows, keyed, nullptr);
    }

    void executeStreamed(const QString &text, ResultSet *rows,
                         std::unique_ptr<RowStream> *stream) override
    {
        run(text, nullptr, rows, false, stream);
    }

    void run(const QString &text, long *affected, ResultSet *rows, bool keyed,
             std::unique_ptr<RowStream> *stream)
    {
        // An open stream holds its connection's view of the database as it was when it was
        // opened: another statement first lets it go, so the statement sees every commit
        // of other connections (and cannot change rows the stream has still to give).
        m_runner.drainStreams();
        m_scopeIdentity.reset(); // each text is a batch of its own
        long total = -1;
        const LiftedText lifted = liftLiterals(text, m_connection.session());
        if (const ShapePtr shape = shapeOf(text, lifted)) {
            runShape(*shape, lifted.values, {}, total, rows, keyed, stream);
        } else {
            Translation t = translated(text);
            if (!t.ok())
                throw refusedText(t.errorNumber, t.error);
            const EngineNames *outer = std::exchange(m_textNames, &t.engineNames);
            const auto restore = qScopeGuard([this, outer] { m_textNames = outer; });
            if (t.batch) {
                runBatch(*this, text, t.batch, affected, rows);
                return;
            }
            quint64 version = m_cache.version();
            for (int i = 0; i < t.statements.size(); ++i) {
                if (m_cache.version() != version) {
                    // A table made or changed by an earlier statement: the rest is translated
                    // again with it (an INSERT without columns, a rounded amount, …).
                    Translation again = translated(text);
                    if (again.ok() && !again.batch
                        && again.statements.size() == t.statements.size())
                        t = std::move(again);
                    version = m_cache.version();
                }
                const bool last = i == t.statements.size() - 1;
                runStatement(t.statements.at(i), nullptr, total, rows, keyed && last, nullptr,
                             last ? stream : nullptr,
                             i < t.resultTypes.size() ? &t.resultTypes.at(i) : nullptr);
            }
        }
        if (affected)
            *affected = total;
    }

    std::vector<TableEntry> tables(const QString &name) override
    {
        const QString wanted = name.trimmed();
        bool ascii = true;
        for (const QChar c : wanted)
            ascii = ascii && c.unicode() < 0x80;
        // One name in ASCII is found through SQLite's own table of names (a save asks it
        // every time; a file holds hundreds of objects); the statement is kept. Its match
        // folds ASCII letters only, so a name with others is looked for among all.
        static const QByteArray one =
            "SELECT name, type FROM pragma_table_list(?1) WHERE schema = 'main' "
            "AND type IN ('table','view')";
        static const QByteArray all =
            "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "AND instr(lower(name), '$trigramas') = 0 ORDER BY name";
        const QByteArray &sql = !wanted.isEmpty() && ascii ? one : all;
        std::vector<TableEntry> out;
        Stmt s;
        m_runner.prepareKept(s, sql);
        if (&sql == &one) {
            const QByteArray n = wanted.toUtf8();
            sqlite3_bind_text(s.get(), 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        }
        while (step(s)) {
            const QString found = text(s.get(), 0);
            if (!wanted.isEmpty()
                && (found.compare(wanted, Qt::CaseInsensitive) != 0
                    || found.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
                    || found.contains(QLatin1String("$trigramas"), Qt::CaseInsensitive)))
                continue;
            out.push_back(
                {found,
                 text(s.get(), 1) == "view" ? QStringLiteral("VIEW") : QStringLiteral("TABLE")});
        }
        return out;
    }

    std::vector<ColumnEntry> columns(const QString &table) override
    {
        std::vector<ColumnEntry> out;
        Stmt s;
        prepare(s,
                "SELECT m.name, p.cid, p.name, p.type, p.\"notnull\" FROM sqlite_master m "
                "JOIN pragma_table_info(m.name) p WHERE m.type IN ('table','view') "
                "AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                "AND instr(lower(m.name), '$trigramas') = 0 "
                "AND (?1 = '' OR m.name = ?1 COLLATE NOCASE) ORDER BY m.name, p.cid");
        const QByteArray t = table.trimmed().toUtf8();
        sqlite3_bind_text(s.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (step(s)) {
            ColumnEntry c;
            c.table = text(s.get(), 0);
            c.ordinal = sqlite3_column_int(s.get(), 1) + 1;
            c.name = text(s.get(), 2);
            c.declType = text(s.get(), 3);
            c.nullable = sqlite3_column_int(s.get(), 4) == 0;
            out.push_back(c);
        }
        return out;
    }

    QStringList primaryKey(const QString &table) override
    {
        Stmt s;
        prepare(s, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(s.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        QStringList out;
        while (step(s))
            out << text(s.get(), 0);
        return out;
    }

    qint64 write(const RowWrite &w) override
    {
        m_runner.drainStreams();
        QString sql;
        QStringList where;
        if (w.byRowid) {
            where << "rowid = ?";
        } else {
            for (size_t i = 0; i < w.keyColumns.size(); ++i)
                where << quoteName(w.keyColumns[i]) + " IS ?";
        }
        if (w.kind == RowWrite::Insert) {
            if (w.columns.empty()) {
                sql = "INSERT INTO " + quoteName(w.table) + " DEFAULT VALUES";
            } else {
                QStringList names, marks;
                for (const QString &c : w.columns) {
                    names << quoteName(c);
                    marks << "?";
                }
                sql = "INSERT INTO " + quoteName(w.table) + " (" + names.join(',') + ") VALUES ("
                    + marks.join(',') + ")";
            }
        } else if (w.kind == RowWrite::Update) {
            QStringList sets;
            for (const QString &c : w.columns)
                sets << quoteName(c) + " = ?";
            sql = "UPDATE " + quoteName(w.table) + " SET " + sets.join(',') + " WHERE "
                + where.join(" AND ");
        } else {
            sql = "DELETE FROM " + quoteName(w.table) + " WHERE " + where.join(" AND ");
        }
        Stmt s;
        prepare(s, sql);
        int idx = 1;
        if (w.kind != RowWrite::Delete) {
            for (size_t i = 0; i < w.columns.size(); ++i)
                m_runner.bind(s, idx++, w.values[i], w.declTypes[i]);
        }
        if (w.kind != RowWrite::Insert) {
            if (w.byRowid) {
                sqlite3_bind_int64(s.get(), idx++, w.rowid);
            } else {
                for (const QVariant &v : w.keyValues)
                    m_runner.bind(s, idx++, v);
            }
        }
        m_stmtInserted = false;
        {
            // A failure goes on up to the caller, who reports it; the identities issued so
            // far stay issued.
            auto keepIdentities = qScopeGuard([this] { keepIssuedIdentities(); });
            step(s);
            keepIdentities.dismiss();
        }
        afterSuccess();
        if (w.kind != RowWrite::Insert && sqlite3_changes(handle()) == 0)
            throw Failure::of(adErrRowNotFound, 0, "HY000",
                              platform::DescripcionError(adErrRowNotFound));
        return w.kind == RowWrite::Insert ? sqlite3_last_insert_rowid(handle()) : 0;
    }

    bool reread(const QString &table, qint64 rowid, ResultSet &rs, long row) override
    {
        m_runner.drainStreams();
        QStringList names;
        std::vector<int> cols;
        for (int c = 0; c < rs.columnCount(); ++c) {
            const Column &col = rs.columns[size_t(c)];
            if (col.table.compare(table, Qt::CaseInsensitive) == 0 && !col.origin.isEmpty()) {
                names << quoteName(col.origin);
                cols.push_back(c);
            }
        }
        if (names.isEmpty())
            return false;
        Stmt s;
        prepare(s, "SELECT " + names.join(',') + " FROM " + quoteName(table) + " WHERE rowid = ?");
        sqlite3_bind_int64(s.get(), 1, rowid);
        if (!step(s))
            return false;
        std::vector<Cell> cells = rs.rowCells(row);
        for (size_t k = 0; k < cols.size(); ++k)
            cells[size_t(cols[k])] = readCell(s.get(), int(k));
        rs.replaceRow(row, cells.data());
        return true;
    }

private:
    sqlite3 *handle() const { return m_connection.handle(); }
    void prepare(Stmt &s, const QString &sql) { m_runner.prepare(s, sql); }
    bool step(Stmt &s) { return m_runner.step(s); }
    static QString text(sqlite3_stmt *s, int col) { return SqliteStatementRunner::text(s, col); }

    // The statement with the row id as its first column, when it reads plain columns of
    // one table; empty otherwise. Kept per statement text, as the probe costs a prepare.
    QString keyedForm(const QString &sql)
    {
        auto &kept = m_cache.entries().keyedForms;
        if (const QString *known = kept.find(sql))
            return *known;
        QString form;
        const QString upper = sql.toUpper();
        if (firstWord(sql) == "SELECT" && !upper.contains("DISTINCT") && !upper.contains("UNION")
            && !upper.contains("GROUP BY") && !upper.contains("INTERSECT")
            && !upper.contains("EXCEPT")) {
            Stmt probe;
            const QByteArray b = sql.toUtf8();
            if (sqlite3_prepare_v2(handle(), b.constData(), int(b.size()), probe.out(), nullptr)
                    == SQLITE_OK
                && probe.get()) {
                const int n = sqlite3_column_count(probe.get());
                QString table;
                bool oneTable = n > 0;
                for (int c = 0; c < n && oneTable; ++c) {
                    const char *t = sqlite3_column_table_name(probe.get(), c);
                    const QString name = t ? QString::fromUtf8(t) : QString();
                    if (name.isEmpty())
                        oneTable = false;
                    else if (table.isEmpty())
                        table = name;
                    else if (name.compare(table, Qt::CaseInsensitive) != 0)
                        oneTable = false;
                }
                if (oneTable) {
                    const int at = int(upper.indexOf("SELECT"));
                    form = sql.left(at + 6) + " rowid AS " + kRowidAlias + "," + sql.mid(at + 6);
                }
            }
        }
        kept.insert(sql, form);
        return form;
    }

    // A SELECT that searches a list by substring, read through the list's index where it
    // has one (TrigramIndex.h); kept per text, as the answer depends on the schema only.
    QByteArray searchedForm(const QByteArray &sql)
    {
        if (const QByteArray *known = m_cache.entries().searchedForms.find(sql))
            return known->isEmpty() ? sql : *known;
        const QByteArray form = withTrigramIndex(
            sql, [this](const QString &table) { return tableInfo(table).columns; },
            [this](const QString &table) { return trigramIndexInStep(handle(), table); });
        m_cache.entries().searchedForms.insert(sql, form);
        return form.isEmpty() ? sql : form;
    }

    // `args` are bound to the statement's parameters; `utf8` is `sql` already encoded.
    // `slot`, for a statement of a shape, is where its prepared statement waits between runs.
    void runStatement(const QString &sql, const StatementArgs *args, long &total, ResultSet *rows,
                      bool keyed, const QByteArray *utf8 = nullptr,
                      std::unique_ptr<RowStream> *stream = nullptr,
                      const QList<ColumnType> *types = nullptr, const SlotPtr *slot = nullptr)
    {
        StatementSlot *own = slot ? slot->get() : nullptr;
        if (own && !own->word)
            own->word = firstWord(sql);
        const Word word = own ? *own->word : firstWord(sql);
        if (word == "CREATE" || word == "ALTER" || word == "DROP")
            m_cache.bump(); // what was kept was made with the old schema's column types
        if (word == "SET") {
            // A session option: the translation leaves no other SET.
            m_connection.applySessionStatement(sql);
            return;
        }
        if (!m_connection.reachesEngine(word, sql))
            return;
        try {
            stepStatement(sql, args, total, rows, keyed, utf8, stream, types, word, slot);
        } catch (...) {
            // The failure goes on up; the identities the statement handed out stay used.
            keepIssuedIdentities();
            throw;
        }
        if (word == "ROLLBACK")
            keepIssuedIdentities();
    }

    void stepStatement(const QString &sql, const StatementArgs *args, long &total, ResultSet *rows,
                       bool keyed, const QByteArray *utf8, std::unique_ptr<RowStream> *stream,
                       const QList<ColumnType> *types, const Word &word, const SlotPtr *slot)
    {
        StatementSlot *own = slot ? slot->get() : nullptr;
        bool withRowid = false, searched = false;
        const QByteArray bytes = formToRun(sql, keyed, rows, utf8, word, own, withRowid, searched);
        // The slot serves the one text it was first prepared from (a keyed or plain run of
        // the same shape prepares another, kept as any other text).
        if (own && !own->text.isEmpty() && own->text != bytes)
            own = nullptr;
        const char *tail = bytes.constData();
        const char *end = tail + bytes.size();
        while (tail < end) {
            Stmt s;
            if (!nextStatement(s, bytes, tail, own, slot, sql, word, searched))
                continue; // blanks or a comment
            bindStatement(s.get(), args);
            m_stmtInserted = false;
            const int n = sqlite3_column_count(s.get());
            if (n > 0 && rows && stream && !withRowid && streamed(s, rows, stream, types, own))
                continue;
            if (n > 0 && rows) {
                ResultSet rs;
                m_runner.readRows(s, rs, withRowid, types);
                m_rowcount = rs.rowCount();
                *rows = std::move(rs);
                if (stream)
                    stream->reset();
                continue;
            }
            runToEnd(s, word, n, total);
        }
        m_connection.followEngine();
    }

    // The text SQLite runs for `sql` (`utf8` when already encoded): with the row id as its
    // first column for keyed rows (`withRowid` says so), through a substring index for a
    // SELECT with rows (`searched` says so).
    QByteArray formToRun(const QString &sql, bool keyed, ResultSet *rows, const QByteArray *utf8,
                         const Word &word, StatementSlot *own, bool &withRowid, bool &searched)
    {
        QByteArray bytes;
        if (keyed && rows) {
            const QString k = keyedForm(sql);
            if (!k.isEmpty()) {
                bytes = k.toUtf8();
                withRowid = true;
            }
        }
        if (!withRowid)
            bytes = utf8 ? *utf8 : sql.toUtf8();
        if (word != "SELECT" || !rows)
            return bytes;
        QByteArray form;
        if (!own || withRowid) {
            form = searchedForm(bytes);
        } else {
            if (!own->searched)
                own->searched = searchedForm(bytes);
            form = *own->searched;
        }
        // The search's form only adds to the statement.
        searched = form.size() != bytes.size();
        return form;
    }

    // The next statement of `bytes`, from `tail` on, into `s`; false for blanks or a
    // comment. A text that is one statement is prepared once and kept for the next run: in
    // its shape's slot (`own`), else in the cache.
    // `searched`: `bytes` read through a substring index, which the statement may then reach.
    bool nextStatement(Stmt &s, const QByteArray &bytes, const char *&tail, StatementSlot *own,
                       const SlotPtr *slot, const QString &sql, const Word &word, bool searched)
    {
        const char *end = bytes.constData() + bytes.size();
        const bool whole = tail == bytes.constData();
        if (own && own->idle && whole) {
            s.reset(std::exchange(own->idle, nullptr));
            s.keepIn(*slot);
            tail = end;
            return true;
        }
        // A statement kept from another text was not checked against this one's names, nor
        // one of the layer's own at all; one with objects the translation wrote is kept for
        // the layer alone.
        const bool checked = m_textNames && m_textNames->added.isEmpty();
        if (sqlite3_stmt *kept = !own && whole && (!m_textNames || m_textNames->isEmpty())
                ? m_cache.entries().statements.take(bytes, checked)
                : nullptr) {
            s.reset(kept);
            s.keepAs(&m_cache, bytes, checked);
            tail = end;
            return true;
        }
        {
            const QStringList *added = searched ? &trigramTableNames()
                : m_textNames                   ? m_textNames->addedTo(sql)
                                                : nullptr;
            const SqliteConnection::Refusing refusing(m_connection, m_textNames, added);
            const int rc = m_connection.prepareWaiting(tail, int(end - tail), s.out(), &tail);
            if (rc != SQLITE_OK) {
                std::optional<Failure> refused = m_connection.refusal();
                Failure f = refused
                    ? *std::move(refused)
                    : m_runner.incompleteInput(sql).value_or(m_connection.failureOf(rc));
                if (word == "BEGIN")
                    m_connection.forgetTransaction();
                throw f;
            }
        }
        if (!s.get())
            return false;
        ++m_prepared;
        if (whole && onlyBlanks(tail, end)) {
            if (own) {
                own->text = bytes;
                s.keepIn(*slot);
            } else {
                s.keepAs(&m_cache, bytes, checked);
            }
        }
        return true;
    }

    // A shape's values to its parameters, then the batch's variables and the session's
    // values the statement reads.
    void bindStatement(sqlite3_stmt *st, const StatementArgs *args)
    {
        const qsizetype count = args ? args->size() : 0;
        if (args)
            args->bindTo(st);
        if (sqlite3_bind_parameter_count(st) > int(count))
            bindSessionValues(st);
    }

    // The rows as a stream, when every column has its declared type; false otherwise
    // (expression columns take their type from all their values: those are read whole).
    bool streamed(Stmt &s, ResultSet *rows, std::unique_ptr<RowStream> *stream,
                  const QList<ColumnType> *types, StatementSlot *own)
    {
        const bool slotted = own && s.inSlot();
        if (slotted && !own->columns)
            own->columns = m_runner.describeResult(s.get(), 0, true, types);
        ColumnsPtr columns =
            slotted ? own->columns : m_runner.describeResult(s.get(), 0, s.isKept(), types);
        for (const Column &c : *columns)
            if (c.type == adEmpty)
                return false;
        rows->columns = ColumnList(columns);
        *stream = m_runner.streamRows(std::move(s), std::move(columns));
        m_rowcount = 0; // not known before the rows are read
        return true;
    }

    // A statement whose rows nobody reads, stepped to its end; `columns` it returns.
    void runToEnd(Stmt &s, const Word &word, int columns, long &total)
    {
        {
            // A failure goes on up to the caller, who reports it; the transaction count
            // follows the engine (a COMMIT that failed leaves its transaction open).
            auto followEngine = qScopeGuard([this] { m_connection.followEngine(true); });
            while (step(s)) {
            }
            followEngine.dismiss();
        }
        if (columns == 0 && !sqlite3_stmt_readonly(s.get()) && countsChangedRows(word)) {
            total = (total < 0 ? 0 : total) + sqlite3_changes(handle());
            m_rowcount = sqlite3_changes(handle());
        } else {
            m_rowcount = 0;
        }
        afterSuccess(word == "ROLLBACK");
    }

    // Transactions, schema changes and settings change rows only of their own.
    static bool countsChangedRows(const Word &word)
    {
        for (const char *w :
             {"BEGIN", "COMMIT", "ROLLBACK", "END", "CREATE", "DROP", "ALTER", "PRAGMA"})
            if (word == w)
                return false;
        return true;
    }

    // The ADO type of a declared column, so the translation knows which literals are
    // dates and which "+" joins text. Cached per connection; DDL clears it.
    ColumnType declaredType(const QString &table, const QString &column)
    {
        if (!handle() || table.isEmpty())
            return {};
        const QString prefix = table.toUpper() + QLatin1Char('.');
        const QString key = prefix + column.toUpper();
        if (const ColumnType *known = m_cache.entries().columnTypes.find(key))
            return *known;
        const QByteArray t = table.toUtf8();
        const QByteArray c = column.toUtf8();
        const char *decl = nullptr;
        if (sqlite3_table_column_metadata(handle(), nullptr, t.constData(), c.constData(), &decl,
                                          nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK) {
            const ColumnType type = typeDeclared(QString::fromUtf8(decl ? decl : ""));
            m_cache.entries().columnTypes.insert(key, type);
            return type;
        }
        // A view's columns: SQLite gives their declared types where they are a table's. All
        // of them are kept at once, as each question prepares the whole view again (a
        // window's statements on one view asked some twenty times at its load). A view
        // that does not prepare has no types to give: nothing is known of it.
        Stmt v;
        if (sqlite3_prepare_v2(handle(), "SELECT name, type FROM pragma_table_info(?1)", -1,
                               v.out(), nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(v.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(v.get()) == SQLITE_ROW) {
                const QString name = prefix + text(v.get(), 0).toUpper();
                if (!m_cache.entries().columnTypes.find(name))
                    m_cache.entries().columnTypes.insert(name, typeDeclared(text(v.get(), 1)));
            }
        }
        if (const ColumnType *known = m_cache.entries().columnTypes.find(key))
            return *known;
        m_cache.entries().columnTypes.insert(key, ColumnType());
        return {};
    }

    static ColumnType typeDeclared(const QString &declared)
    {
        if (declared.isEmpty())
            return {};
        Column col;
        col.declType = declared;
        describeDeclared(col);
        return ColumnType(col.type, col.precision, col.scale, col.definedSize);
    }

    // The same texts run again and again (look-ups, rules): keep their translations, the
    // way a server keeps plans. DDL clears them, as it may change the column types they
    // were made with.
    Translation translated(const QString &text)
    {
        if (const Translation *known = m_cache.entries().translations.find(text))
            return *known;
        TranslationContext context;
        context.columnType = [this](const QString &table, const QString &column) {
            return declaredType(table, column);
        };
        context.tableColumns = [this](const QString &table) { return tableInfo(table).columns; };
        context.identityColumn = [this](const QString &table) {
            return tableInfo(table).identity;
        };
        context.countedIdentity = [this](const QString &table) {
            const TableInfo &info = tableInfo(table);
            return info.counted ? info.identity : QString();
        };
        context.uniqueKeys = [this](const QString &table) { return tableInfo(table).uniqueKeys; };
        context.session = m_connection.session();
        Translation t = translateForSqlite(text, context);
        refuseSyntaxErrors(t);
        m_cache.entries().translations.insert(text, t);
        return t;
    }

    // The parameterised statements of a text's shape, made from the first text of that
    // shape; null when the text runs as translated whole (no literals to lift, a schema
    // change, or literals that cannot be matched one to one).
    ShapePtr shapeOf(const QString &text, const LiftedText &lifted)
    {
        if (!lifted.ok || lifted.values.empty())
            return nullptr;
        if (const ShapePtr *known = m_cache.entries().shapes.find(lifted.shape))
            return *known;
        // A literal written twice (a save's code in its row and in its audit row) leaves its
        // places ambiguous: the shape is learnt from the same text with distinct literals.
        std::optional<QString> distinct;
        LiftedText distinctLifted;
        const QSet<QString> values(lifted.values.begin(), lifted.values.end());
        if (values.size() != qsizetype(lifted.values.size())) {
            distinct = withDistinctLiterals(text, lifted, m_connection.session());
            if (distinct)
                distinctLifted = liftLiterals(*distinct, m_connection.session());
            if (!distinct || !distinctLifted.ok || distinctLifted.shape != lifted.shape) {
                rememberShape(lifted.shape, nullptr);
                return nullptr;
            }
        }
        const Translation t = translated(distinct ? *distinct : text);
        if (!t.ok())
            return nullptr; // the whole text's translation reports the error
        // A text that names the engine's own is checked as it runs whole (see run).
        if (!t.engineNames.isEmpty()) {
            rememberShape(lifted.shape, nullptr);
            return nullptr;
        }
        // A search repeats its pattern (a name or a code like it): read with its literals, it
        // takes the substring index, which a statement of bare parameters cannot.
        if (distinct && searchRepeatsItsPattern(t)) {
            rememberShape(lifted.shape, nullptr);
            return nullptr;
        }
        ShapePtr shape;
        auto statements =
            parameterize(t, distinct ? distinctLifted : lifted, m_connection.session());
        if (!statements.empty() && sameMeaning(t, statements)) {
            std::vector<SlotPtr> places;
            for (size_t i = 0; i < statements.size(); ++i)
                places.push_back(std::make_shared<StatementSlot>());
            shape = std::make_shared<const Shape>(Shape{std::move(statements), std::move(places)});
        }
        rememberShape(lifted.shape, shape);
        return shape;
    }

    static bool readsRows(const Translation &t)
    {
        return std::any_of(t.statements.begin(), t.statements.end(), [](const QString &st) {
            const Word w = firstWord(st);
            return w == "SELECT" || w == "WITH";
        });
    }

    // For a statement that writes a value twice: whether it reads rows by LIKE, the only
    // condition the substring index serves. Any other read with a value written twice (a
    // code and the range under it) is kept by shape as a write is.
    static bool searchRepeatsItsPattern(const Translation &t)
    {
        if (!readsRows(t))
            return false;
        const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
        return std::any_of(t.statements.begin(), t.statements.end(), [&](const QString &st) {
            for (qsizetype at = st.indexOf(u"LIKE", 0, Qt::CaseInsensitive); at >= 0;
                 at = st.indexOf(u"LIKE", at + 4, Qt::CaseInsensitive))
                if ((at == 0 || !wordChar(st.at(at - 1)))
                    && (at + 4 == st.size() || !wordChar(st.at(at + 4))))
                    return true;
            return false;
        });
    }

    void rememberShape(const QString &key, const ShapePtr &shape)
    {
        m_cache.entries().shapes.insert(key, shape);
    }

    // ---- Statements with bound values ----
    // The text is translated once for each form of its values, then run with the values
    // bound. A text that is not empty, or a date, takes part in the translation as a literal
    // of its class (literal lifting's), distinct from the others even where values repeat;
    // a whole number from 1 to 2147483647 as a number of SQL Server's int; an empty text,
    // other numbers and Null as written. A repeated statement is neither translated nor
    // prepared again; its rows come as a text's do.
    void executeBound(const QString &text, const QVariantList &params, long *affected,
                      ResultSet *rows, std::unique_ptr<RowStream> *stream, bool keyed) override
    {
        BoundText &bound = boundText(text, params.size());
        // The form's key: for each value its kind, with a text's class or a written value.
        QVarLengthArray<QChar, 32> key;
        QVarLengthArray<QString, 4> texts;
        QVarLengthArray<qint64, 4> integers;
        for (const QVariant &p : params) {
            if (const std::optional<qint64> n = boundInteger(p)) {
                const QChar kind[] = {u'i', numberClass(*n)};
                key.append(kind, 2);
                integers.push_back(*n);
                continue;
            }
            BoundValue v = boundValue(p);
            if (v.bound) {
                const LiteralClass c = classOf(bound, texts.size(), v.text);
                const QChar kind[] = {u't', c[0], c[1]};
                key.append(kind, 3);
                texts.push_back(std::move(v.text));
            } else {
                const QChar kind[] = {u'w', QChar(ushort(v.text.size())),
                                      QChar(ushort(v.text.size() >> 16))};
                key.append(kind, 3);
                key.append(v.text.constData(), v.text.size());
            }
        }
        const ShapePtr shape = texts.isEmpty() && integers.isEmpty()
            ? nullptr
            : boundForm(bound, QStringView(key.constData(), key.size()), text, params);
        if (!shape) {
            run(writtenText(text, bound.marks, params), affected, rows, keyed, stream);
            return;
        }
        m_runner.drainStreams();
        m_scopeIdentity.reset();
        long total = -1;
        runShape(*shape, texts, integers, total, rows, keyed, stream);
        if (affected)
            *affected = total;
    }

    quint64 statementsPrepared() const override { return m_prepared; }

    // PRAGMA data_version changes with every commit of another connection, and reads the
    // file to tell it; this connection's own writes are its changed rows and schema version.
    // The statement is kept as any other between calls.
    std::optional<ChangeStamp> changeStamp() override
    {
        sqlite3 *h = m_connection.handle();
        if (!h)
            return std::nullopt;
        static const QByteArray sql = QByteArrayLiteral("PRAGMA data_version");
        const quint64 version = m_cache.version();
        sqlite3_stmt *st = m_cache.entries().statements.take(sql);
        if (!st && sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return std::nullopt;
        }
        std::optional<ChangeStamp> stamp;
        if (sqlite3_step(st) == SQLITE_ROW)
            stamp = ChangeStamp{quint64(sqlite3_column_int64(st, 0)),
                                quint64(sqlite3_total_changes64(h)), version};
        sqlite3_reset(st);
        m_cache.giveBack(sql, st, version);
        return stamp;
    }

    // The class of the `n`-th bound text of a statement, kept with the statement for the
    // next run: the session's options it reads are the cache's version.
    LiteralClass classOf(BoundText &bound, qsizetype n, const QString &value)
    {
        if (bound.lastClasses.size() <= size_t(n))
            bound.lastClasses.resize(size_t(n) + 1);
        auto &[last, c] = bound.lastClasses[size_t(n)];
        if (last.isNull() || last != value) {
            c = literalClass(value, m_connection.session());
            last = value;
        }
        return c;
    }

    // Where the marks of a bound statement stand; raises the failure of values that do not
    // pair with them.
    BoundText &boundText(const QString &text, qsizetype values)
    {
        auto &kept = m_cache.entries().boundTexts;
        if (const BoundTextPtr *known = kept.find(text)) {
            if ((*known)->marks.size() != values)
                parameterMarks(text, values); // raises
            return **known;
        }
        auto made = std::make_shared<BoundText>();
        made->marks = parameterMarks(text, values);
        return *kept.insert(text, std::move(made));
    }

    // The shape of one form of a bound statement's values, made at its first run.
    ShapePtr boundForm(BoundText &bound, QStringView key, const QString &text,
                       const QVariantList &params)
    {
        for (const BoundText::Form &f : bound.forms)
            if (f.key == key)
                return f.shape;
        ShapePtr shape = boundShape(text, bound.marks, params);
        if (bound.forms.size() >= BoundText::kForms)
            bound.forms.clear();
        bound.forms.push_back({key.toString(), shape});
        return shape;
    }

    // The statements of a bound text for its values' form: translated with a stand-in for
    // each bound value, then the stand-ins made parameters. Texts stand in for themselves
    // (made distinct where they repeat); numbers by numbers of their class written nowhere
    // else, the translation made with two sets of them and kept only where both give the
    // same statements, so that no number read by the translation itself becomes a
    // parameter. Null when that cannot be done: the text then runs with its values written.
    ShapePtr boundShape(const QString &text, const ParameterMarks &marks,
                        const QVariantList &params)
    {
        const tsql::SessionOptions &session = m_connection.session();
        std::vector<BoundValue> values;
        std::vector<qint64> integers;
        QString quoted;
        size_t textCount = 0;
        for (const QVariant &p : params) {
            if (const std::optional<qint64> n = boundInteger(p)) {
                values.push_back({QString(), false, true});
                integers.push_back(*n);
                continue;
            }
            values.push_back(boundValue(p));
            if (values.back().bound) {
                quoted += sqlt::quoteText(values.back().text) + u' ';
                ++textCount;
            }
        }
        const LiftedText lifted = liftLiterals(quoted, session);
        std::optional<QString> distinct = quoted;
        const bool repeated = repeatsAText(values);
        if (repeated)
            distinct = withDistinctLiterals(quoted, lifted, session);
        const LiftedText standIns = distinct ? liftLiterals(*distinct, session) : LiftedText{};
        if (!standIns.ok || standIns.values.size() != textCount)
            return nullptr;
        std::vector<QString> numbers[2];
        if (!standInNumbers(text, quoted, values, integers, numbers))
            return nullptr;
        const auto statementsWith = [&](const std::vector<QString> &standInNumbers) {
            QString translation;
            size_t t = 0, i = 0;
            qsizetype from = 0;
            for (qsizetype k = 0; k < marks.size(); ++k) {
                translation += QStringView(text).mid(from, marks[k] - from);
                from = marks[k] + 1;
                const BoundValue &v = values[size_t(k)];
                if (v.integer)
                    translation += standInNumbers[i++];
                else
                    translation += v.bound ? sqlt::quoteText(standIns.values[t++]) : v.text;
            }
            translation += QStringView(text).mid(from);
            const Translation tr = translated(translation);
            // A search that repeats its pattern runs with its values written, as its text
            // does (see shapeOf).
            if (!tr.ok() || tr.batch || !tr.engineNames.isEmpty()
                || (repeated && searchRepeatsItsPattern(tr)))
                return std::vector<ParameterizedStatement>{};
            auto statements = parameterize(tr, standIns, session);
            if (statements.empty() || !parameterizeIntegers(statements, standInNumbers)
                || !sameMeaning(tr, statements))
                return std::vector<ParameterizedStatement>{};
            return statements;
        };
        auto statements = statementsWith(numbers[0]);
        if (statements.empty()
            || (!integers.empty() && !sameStatements(statements, statementsWith(numbers[1]))))
            return nullptr;
        std::vector<SlotPtr> places;
        for (size_t i = 0; i < statements.size(); ++i)
            places.push_back(std::make_shared<StatementSlot>());
        return std::make_shared<const Shape>(Shape{std::move(statements), std::move(places)});
    }

    static bool sameStatements(const std::vector<ParameterizedStatement> &a,
                               const std::vector<ParameterizedStatement> &b)
    {
        const auto sameParameter = [](const LiftedParameter &x, const LiftedParameter &y) {
            return x.literal == y.literal && x.form == y.form && x.kind == y.kind;
        };
        const auto sameType = [](const ColumnType &x, const ColumnType &y) {
            return x.code == y.code && x.precision == y.precision && x.scale == y.scale
                && x.length == y.length;
        };
        return std::equal(
            a.begin(), a.end(), b.begin(), b.end(), [&](const auto &x, const auto &y) {
                return x.sql == y.sql
                    && std::equal(x.parameters.begin(), x.parameters.end(), y.parameters.begin(),
                                  y.parameters.end(), sameParameter)
                    && std::equal(x.resultTypes.begin(), x.resultTypes.end(),
                                  y.resultTypes.begin(), y.resultTypes.end(), sameType);
            });
    }

    // A whole number a bound statement takes as a parameter of SQL Server's int: from 1 to
    // 2147483647 (0 and the negatives are written, as their literal is another expression).
    static std::optional<qint64> boundInteger(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        qint64 n = 0;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            n = v.toLongLong();
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            n = qint64(std::min<quint64>(v.toULongLong(), quint64(INT_MAX) + 1));
            break;
        default:
            return std::nullopt;
        }
        // 0 and 1 are written into the text: 1 has a class of its own (TOP 1, ORDER BY 1),
        // so no other number could stand in for it and the shape would never be kept.
        if (n < 2 || n > INT_MAX)
            return std::nullopt;
        return n;
    }

    // A value of a bound statement: a text that is not empty, or a date, is bound (`text`
    // its content); an integer of boundInteger's is bound as a number; anything else is
    // written into the statement as `text`.
    struct BoundValue {
        QString text;
        bool bound = false;
        bool integer = false;
    };

    // Whether two bound texts hold the same text.
    static bool repeatsAText(const std::vector<BoundValue> &values)
    {
        return std::any_of(values.begin(), values.end(), [&](const BoundValue &v) {
            return v.bound
                && std::count_if(values.begin(), values.end(),
                                 [&](const BoundValue &w) { return w.bound && w.text == v.text; })
                > 1;
        });
    }

    // Two sets of numbers standing in for the bound integers, each of its value's class and
    // written nowhere in the text or the other values. False when none is free.
    static bool standInNumbers(const QString &text, const QString &quoted,
                               const std::vector<BoundValue> &values,
                               const std::vector<qint64> &integers,
                               std::vector<QString> (&numbers)[2])
    {
        std::vector<QString> taken{text, quoted};
        for (const BoundValue &v : values)
            if (!v.bound && !v.integer)
                taken.push_back(v.text);
        std::erase_if(taken, [](const QString &t) { return t.isEmpty(); });
        for (const qint64 n : integers) {
            std::vector<qint64> candidates = sameClassNumbers(n);
            candidates.insert(candidates.begin(), n);
            for (std::vector<QString> &set : numbers) {
                const auto free =
                    std::find_if(candidates.begin(), candidates.end(), [&](qint64 c) {
                        const QString digits = QString::number(c);
                        return std::none_of(taken.begin(), taken.end(), [&](const QString &t) {
                            return t.contains(digits) || digits.contains(t);
                        });
                    });
                if (free == candidates.end())
                    return false;
                set.push_back(QString::number(*free));
                taken.push_back(set.back());
            }
        }
        return true;
    }

    static BoundValue boundValue(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return {QStringLiteral("NULL")};
        QString text;
        switch (v.typeId()) {
        case QMetaType::Bool:
            return {v.toBool() ? QStringLiteral("1") : QStringLiteral("0")};
        case QMetaType::QString:
            text = v.toString();
            break;
        case QMetaType::QDateTime:
            return {v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), true};
        case QMetaType::QDate:
            return {v.toDate().toString(QStringLiteral("yyyyMMdd")), true};
        case QMetaType::QByteArray:
            return {QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex())};
        default:
            // Integers, doubles and exact amounts as their digits.
            if (std::optional<QString> digits = platform::exactText(v))
                return {std::move(*digits)};
            text = v.toString();
            break;
        }
        if (text.isEmpty())
            return {QStringLiteral("''")};
        return {std::move(text), true};
    }

    // The text with every value written into it, for a statement that runs as a text.
    static QString writtenText(const QString &text, const ParameterMarks &marks,
                               const QVariantList &params)
    {
        QString written;
        qsizetype from = 0;
        for (qsizetype k = 0; k < marks.size(); ++k) {
            written += QStringView(text).mid(from, marks[k] - from);
            from = marks[k] + 1;
            const BoundValue v = boundValue(params.at(k));
            written += v.bound ? sqlt::quoteText(v.text) : v.text;
        }
        written += QStringView(text).mid(from);
        return written;
    }

    // Translated and checked once for every text of this shape: the values are bound.
    void runShape(const Shape &shape, std::span<const QString> texts,
                  std::span<const qint64> integers, long &total, ResultSet *rows, bool keyed,
                  std::unique_ptr<RowStream> *stream)
    {
        // A shape is made only of a text that spells none of the engine's names.
        static const EngineNames none;
        const EngineNames *outer = std::exchange(m_textNames, &none);
        const auto restore = qScopeGuard([this, outer] { m_textNames = outer; });
        StatementArgs args;
        const size_t count = shape.statements.size();
        for (size_t i = 0; i < count; ++i) {
            const ParameterizedStatement &st = shape.statements[i];
            args.clear();
            for (const LiftedParameter &p : st.parameters) {
                if (p.form == LiftedParameter::AsInteger)
                    args.addInteger(integers[size_t(p.literal)]);
                else if (p.form == LiftedParameter::AsWritten)
                    args.addText(texts[size_t(p.literal)]);
                else
                    args.addText(parameterValue(p, texts, m_connection.session()));
            }
            const bool last = i == count - 1;
            runStatement(st.sql, &args, total, rows, keyed && last, &st.utf8,
                         last ? stream : nullptr, &st.resultTypes, &shape.places[i]);
        }
    }

    // Parameterised statements prepare as one statement each, change no schema and give
    // the same result columns as the statements with their literals.
    bool sameMeaning(const Translation &t, const std::vector<ParameterizedStatement> &shape)
    {
        for (size_t i = 0; i < shape.size(); ++i) {
            const Word word = firstWord(shape[i].sql);
            if (word == "CREATE" || word == "ALTER" || word == "DROP" || word == "PRAGMA")
                return false;
            if (shape[i].parameters.empty())
                continue;
            Stmt withParameters, withLiterals;
            const QByteArray p = shape[i].sql.toUtf8();
            const QByteArray l = t.statements.at(int(i)).toUtf8();
            const char *tail = nullptr;
            if (sqlite3_prepare_v2(handle(), p.constData(), int(p.size()), withParameters.out(),
                                   &tail)
                    != SQLITE_OK
                || !withParameters.get() || !onlyBlanks(tail, p.constData() + p.size())
                || sqlite3_bind_parameter_count(withParameters.get())
                    != int(shape[i].parameters.size())
                || sqlite3_prepare_v2(handle(), l.constData(), int(l.size()), withLiterals.out(),
                                      nullptr)
                    != SQLITE_OK
                || !withLiterals.get())
                return false;
            const int n = sqlite3_column_count(withLiterals.get());
            if (sqlite3_column_count(withParameters.get()) != n)
                return false;
            for (int c = 0; c < n; ++c)
                if (qstrcmp(sqlite3_column_name(withLiterals.get(), c),
                            sqlite3_column_name(withParameters.get(), c))
                    != 0)
                    return false;
        }
        return true;
    }

    // A text of several statements is refused whole when SQLite cannot read one of them,
    // so that none of it runs (a table the text makes itself may be missing yet); so is a
    // text whose statements reach a name of the engine's own it holds (the first statement
    // too, then).
    void refuseSyntaxErrors(Translation &t)
    {
        if (!t.ok())
            return;
        QStringList all;
        if (t.batch) {
            for (const BatchStep &step : t.batch->steps)
                all << step.statements;
        } else if (t.statements.size() > 1 || !t.engineNames.isEmpty()) {
            all = t.engineNames.isEmpty() ? t.statements.mid(1) : t.statements;
        }
        for (const QString &sql : std::as_const(all)) {
            if (firstWord(sql) == "SET")
                continue; // a session option, which the engine applies itself
            const SqliteConnection::Refusing refusing(m_connection, &t.engineNames,
                                                      t.engineNames.addedTo(sql));
            Stmt probe;
            const QByteArray b = sql.toUtf8();
            if (sqlite3_prepare_v2(handle(), b.constData(), int(b.size()), probe.out(), nullptr)
                == SQLITE_OK)
                continue;
            if (const std::optional<Failure> refused = m_connection.refusal()) {
                t = Translation();
                t.errorNumber = refused->first().NativeError;
                t.error = refused->first().Description;
                return;
            }
            const Failure f = m_runner.incompleteInput(sql).value_or(
                mapError(handle(), sqlite3_errcode(handle())));
            const long number = f.first().NativeError;
            const QString message = QString::fromUtf8(sqlite3_errmsg(handle()));
            if (number != 102 && number != 156
                && !message.contains(QLatin1String("incomplete input"))
                && !message.contains(QLatin1String("unrecognized token")))
                continue;
            t = Translation();
            t.errorNumber = number == 156 ? 156 : 102;
            t.error = f.first().Description;
            return;
        }
    }

    // ---- the schema as the translation reads it ----

    // The unique indexes of a table that pick out one row under the comparison the columns
    // themselves make: whole columns, NOT NULL, each with its own collation.
    QList<QStringList> uniqueIndexKeys(const QByteArray &table)
    {
        QList<QStringList> keys;
        Stmt list;
        prepare(list, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" AND NOT partial");
        sqlite3_bind_text(list.get(), 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        QList<QByteArray> indexes;
        while (step(list))
            indexes << this->text(list.get(), 0).toUtf8();
        for (const QByteArray &index : indexes) {
            Stmt x;
            prepare(x,
                    "SELECT cid, name, coll FROM pragma_index_xinfo(?1) WHERE key "
                    "ORDER BY seqno");
            sqlite3_bind_text(x.get(), 1, index.constData(), int(index.size()), SQLITE_TRANSIENT);
            QStringList key;
            bool whole = true;
            while (step(x)) {
                const QByteArray column = this->text(x.get(), 1).toUtf8();
                const char *collation = nullptr;
                int notNull = 0;
                whole = whole && sqlite3_column_int(x.get(), 0) >= 0
                    && sqlite3_table_column_metadata(handle(), nullptr, table.constData(),
                                                     column.constData(), nullptr, &collation,
                                                     &notNull, nullptr, nullptr)
                        == SQLITE_OK
                    && notNull && collation
                    && this->text(x.get(), 2)
                            .compare(QLatin1String(collation), Qt::CaseInsensitive)
                        == 0;
                key << QString::fromUtf8(column);
            }
            if (whole && !key.isEmpty())
                keys << key;
        }
        return keys;
    }

    // A table's columns and its identity, as the translation (an INSERT without a column
    // list, TRUNCATE) and the identity follow-up need them; kept until the schema changes.
    const TableInfo &tableInfo(const QString &table)
    {
        const QString key = table.toUpper();
        if (const TableInfo *known = m_cache.entries().tables.find(key))
            return *known;
        TableInfo info;
        if (handle() && !table.isEmpty()) {
            const QByteArray name = table.toUtf8();
            QString sql;
            QStringList triggers;
            Stmt m;
            prepare(m,
                    "SELECT type, sql, name FROM sqlite_temp_master WHERE tbl_name = ?1 "
                    "COLLATE NOCASE UNION ALL SELECT type, sql, name FROM sqlite_master "
                    "WHERE tbl_name = ?1 COLLATE NOCASE");
            sqlite3_bind_text(m.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (step(m)) {
                if (this->text(m.get(), 0) == QLatin1String("table") && sql.isEmpty())
                    sql = this->text(m.get(), 1);
                else if (this->text(m.get(), 0) == QLatin1String("trigger")) {
                    triggers << this->text(m.get(), 2).toLower();
                    // The trigger of IDENTITY(seed, increment) writes both.
                    static const QRegularExpression seeded(
                        QStringLiteral("= (-?\\d+) \\+ \\(NEW\\.rowid - 1\\) \\* "
                                       "\\((-?\\d+)\\) WHERE"));
                    const auto x = seeded.match(this->text(m.get(), 1));
                    if (x.hasMatch() && triggers.back().startsWith(QLatin1String("ssidentity_"))) {
                        info.seed = x.captured(1).toLongLong();
                        info.step = x.captured(2).toLongLong();
                    }
                }
            }
            const bool autoincrement =
                sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
            Stmt c;
            prepare(c, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
            sqlite3_bind_text(c.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            const auto sanitized = [](const QString &x) {
                QString out;
                for (QChar ch : x)
                    out += (ch.isLetterOrNumber() || ch == u'_') ? ch : u'_';
                return out.toLower();
            };
            QList<QStringList> primary; // the primary key's columns: name, declared type
            while (step(c)) {
                const QString column = this->text(c.get(), 0);
                const bool rowid = autoincrement && sqlite3_column_int(c.get(), 2) > 0
                    && this->text(c.get(), 1)
                            .compare(QLatin1String("INTEGER"), Qt::CaseInsensitive)
                        == 0;
                if (rowid
                    || triggers.contains(QStringLiteral("ssidentity_") + sanitized(table) + u'_'
                                         + sanitized(column)))
                    info.identity = column;
                info.counted = info.counted || rowid;
                info.columns << column;
                if (sqlite3_column_int(c.get(), 2) > 0)
                    primary << QStringList{column, this->text(c.get(), 1)};
            }
            // An INTEGER primary key is the row id itself.
            if (primary.size() == 1
                && primary[0][1].compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                info.uniqueKeys << QStringList{primary[0][0]};
            info.uniqueKeys << uniqueIndexKeys(name);
        }
        return m_cache.entries().tables.insert(key, info);
    }

    static void rowChanged(void *self, int op, const char *db, const char *table,
                           sqlite3_int64 rowid)
    {
        if (op == SQLITE_INSERT)
            static_cast<SqliteEngine *>(self)->noteInsert(db, table, rowid);
    }

    // Every row inserted: the statement's last one, and per table the highest row id
    // handed out since the last commit.
    void noteInsert(const char *db, const char *table, qint64 rowid)
    {
        m_stmtInserted = true;
        m_stmtRowid = rowid;
        if (m_stmtTable != table)
            m_stmtTable = table;
        for (Issued &i : m_issued) {
            if (i.table == table && i.db == db) {
                i.highest = std::max(i.highest, rowid);
                return;
            }
        }
        m_issued.push_back(Issued{db, table, rowid});
    }

    // After a statement that ran: @@IDENTITY and SCOPE_IDENTITY() follow an insert, and
    // what is committed needs no more care.
    void afterSuccess(bool rolledBack = false)
    {
        if (m_stmtInserted) {
            m_stmtInserted = false;
            std::optional<qint64> identity;
            const TableInfo &info = tableInfo(QString::fromUtf8(m_stmtTable));
            if (!info.identity.isEmpty())
                identity = info.seed + (m_stmtRowid - 1) * info.step;
            m_identity = identity;
            m_scopeIdentity = identity;
        }
        if (!rolledBack && sqlite3_get_autocommit(handle()))
            m_issued.clear();
    }

    // An identity SQL Server handed out is never handed out again, even when its insert
    // failed or was rolled back: the count in sqlite_sequence is brought up to the highest
    // row id given since the last commit. While a transaction is still open the counts are
    // kept again should it be rolled back.
    void keepIssuedIdentities()
    {
        m_stmtInserted = false;
        if (m_issued.empty() || !handle())
            return;
        // A copy: the sequence row written below is an insert too, noted into m_issued.
        const std::vector<Issued> issued = m_issued;
        try {
            for (const Issued &i : issued) {
                if (!tableInfo(QString::fromUtf8(i.table)).counted)
                    continue;
                const QString schema = QString::fromUtf8(i.db).replace('"', "\"\"");
                for (const QString &sql :
                     {QString("UPDATE \"%1\".sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq "
                              "< ?2"),
                      QString(
                          "INSERT INTO \"%1\".sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE "
                          "NOT EXISTS (SELECT 1 FROM \"%1\".sqlite_sequence WHERE name = ?1)")}) {
                    Stmt u;
                    prepare(u, sql.arg(schema));
                    sqlite3_bind_text(u.get(), 1, i.table.constData(), int(i.table.size()),
                                      SQLITE_TRANSIENT);
                    sqlite3_bind_int64(u.get(), 2, i.highest);
                    step(u);
                }
            }
        } catch (const Failure &) {
            platform::logCaught(lcAdo(), "identity");
        }
        // Those sequence rows are no insert of the statement's.
        m_stmtInserted = false;
        if (sqlite3_get_autocommit(handle()))
            m_issued.clear();
    }

    // The batch's variables and the session's values a statement reads (@__…).
    void bindSessionValues(sqlite3_stmt *st)
    {
        const int count = sqlite3_bind_parameter_count(st);
        for (int k = 1; k <= count; ++k) {
            const char *name = sqlite3_bind_parameter_name(st, k);
            if (!name || std::strncmp(name, "@__", 3) != 0)
                continue;
            const char *what = name + 3;
            const auto bindOptional = [&](const std::optional<qint64> &v) {
                if (v)
                    sqlite3_bind_int64(st, k, *v);
                else
                    sqlite3_bind_null(st, k);
            };
            if (what[0] == 'v') {
                sqlite3_value *v =
                    m_batchValues ? m_batchValues->value(size_t(std::atoi(what + 1))) : nullptr;
                if (v)
                    sqlite3_bind_value(st, k, v);
                else
                    sqlite3_bind_null(st, k);
            } else if (std::strcmp(what, "rowcount") == 0) {
                sqlite3_bind_int64(st, k, m_rowcount);
            } else if (std::strcmp(what, "identity") == 0) {
                bindOptional(m_identity);
            } else if (std::strcmp(what, "scope_identity") == 0) {
                bindOptional(m_scopeIdentity);
            } else if (std::strcmp(what, "trancount") == 0) {
                sqlite3_bind_int(st, k, m_connection.transactionCount());
            } else if (std::strcmp(what, "datefirst") == 0) {
                sqlite3_bind_int(st, k, m_connection.session().dateFirst);
            } else if (std::strcmp(what, "error") == 0) {
                sqlite3_bind_int64(st, k, m_lastError);
            } else if (std::strcmp(what, "error_number") == 0) {
                if (m_caught)
                    sqlite3_bind_int64(st, k, m_caught->NativeError);
                else
                    sqlite3_bind_null(st, k);
            } else if (std::strcmp(what, "error_message") == 0) {
                if (m_caught) {
                    const QByteArray m = m_caught->Description.toUtf8();
                    sqlite3_bind_text(st, k, m.constData(), int(m.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(st, k);
                }
            }
        }
    }

    // ---- BatchHost ----

    void runBatchStatement(const QString &sql, const QList<ColumnType> *types, long &affected,
                           ResultSet *rows) override
    {
        runStatement(sql, nullptr, affected, rows, false, nullptr, nullptr, types);
    }

    void eachRow(const QString &sql, const std::function<void(sqlite3_stmt *)> &row,
                 bool counted) override
    {
        const QByteArray bytes = sql.toUtf8();
        Stmt s;
        if (!m_textNames) {
            m_runner.prepareKept(s, bytes);
        } else {
            const SqliteConnection::Refusing refusing(m_connection, m_textNames,
                                                      m_textNames->addedTo(sql));
            if (m_textNames->isEmpty())
                m_runner.prepareKept(s, bytes, true);
            else
                m_runner.prepare(s, sql);
        }
        bindSessionValues(s.get());
        long count = 0;
        while (step(s)) {
            row(s.get());
            ++count;
        }
        if (counted)
            m_rowcount = count;
    }

    void selectInto(const BatchStep &step, long &affected) override
    {
        const QString query = step.statements.value(0);
        QStringList columns;
        {
            Stmt probe;
            {
                const SqliteConnection::Refusing refusing(m_connection, m_textNames,
                                                          m_textNames ? m_textNames->addedTo(query)
                                                                      : nullptr);
                prepare(probe, query);
            }
            const QList<ColumnType> computed = step.resultTypes.value(0);
            for (int c = 0; c < sqlite3_column_count(probe.get()); ++c) {
                QString name = QString::fromUtf8(sqlite3_column_name(probe.get(), c));
                name.replace(u']', QStringLiteral("]]"));
                const char *d = sqlite3_column_decltype(probe.get(), c);
                QString type = d ? QString::fromUtf8(d) : QString();
                if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    type = QStringLiteral("int");
                if (type.isEmpty()) {
                    const ColumnType t = computed.value(c);
                    switch (t.code) {
                    case adInteger:
                        type = QStringLiteral("int");
                        break;
                    case adBigInt:
                        type = QStringLiteral("bigint");
                        break;
                    case adDouble:
                        type = QStringLiteral("float");
                        break;
                    case adCurrency:
                        type = QStringLiteral("money");
                        break;
                    case adNumeric:
                        type = QStringLiteral("numeric(%1, %2)").arg(t.precision).arg(t.scale);
                        break;
                    default:
                        type = QStringLiteral("sql_variant"); // holds the values as they come
                    }
                }
                columns << QStringLiteral("[%1] %2 NULL").arg(name, type);
            }
        }
        const Translation create =
            translated(QStringLiteral("CREATE TABLE %1 (%2)")
                           .arg(step.table, columns.join(QStringLiteral(", "))));
        if (!create.ok())
            throw refusedText(create.errorNumber, create.error);
        long ignored = -1;
        for (const QString &sql : create.statements)
            runStatement(sql, nullptr, ignored, nullptr, false);
        runStatement(QStringLiteral("INSERT INTO %1 %2").arg(step.table, query), nullptr, affected,
                     nullptr, false);
    }

    void newScope() override { m_scopeIdentity.reset(); }
    void useValues(const BatchValues *values) override { m_batchValues = values; }
    quint64 schemaGeneration() const override { return m_cache.version(); }
    Translation translateAgain(const QString &text) override { return translated(text); }
    long commandTimeout() const override { return m_connection.commandTimeout(); }
    void setCaught(const Error *error) override
    {
        m_caught = error ? std::optional<Error>(*error) : std::nullopt;
    }
    void setLastError(long number) override { m_lastError = number; }

    struct Issued {
        QByteArray db, table;
        qint64 highest = 0;
    };

    // Declared first: the connection empties it as it closes.
    SqliteStatementCache m_cache;
    SqliteConnection m_connection;
    SqliteStatementRunner m_runner{m_connection, m_cache};
    // The session's values.
    long m_rowcount = 0;
    std::optional<qint64> m_identity, m_scopeIdentity;
    const BatchValues *m_batchValues = nullptr;
    // The error a CATCH block handles, and @@ERROR.
    std::optional<Error> m_caught;
    long m_lastError = 0;
    // The running statement's inserts (see noteInsert).
    bool m_stmtInserted = false;
    qint64 m_stmtRowid = 0;
    QByteArray m_stmtTable;
    std::vector<Issued> m_issued;
    quint64 m_prepared = 0; // statements prepared to run callers' texts
    // The engine's own names the text running holds (null when none): its statements may
    // reach none of them (SqliteConnection::Refusing).
    const EngineNames *m_textNames = nullptr;
};

} // namespace

std::unique_ptr<Engine> makeSqliteEngine()
{
    return std::make_unique<SqliteEngine>();
}

} // namespace ado::detail
