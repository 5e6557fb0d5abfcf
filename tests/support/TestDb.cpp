/*
 * Gives each fixture its own temporary data folder for the embedded store, builds databases in it
 * from script texts, and queries them. The folder is a single store-wide setting read through
 * static calls, so the most recently constructed live TestDb decides where every database is
 * opened. value, rows and execute each open a fresh connection, which is released when the call
 * returns.
 */
#include "TestDb.h"

#include "ado/EmbeddedStore.h"

#ifdef PLANOR_HAVE_DB_SCHEMA
#include "db/DemoCompany.h"
#endif

#include <stdexcept>

namespace testsupport {

TestDb::TestDb()
{
    // The trailing slash is what makes folder() end in "/".
    ado::EmbeddedStore::setFolder(m_dir.path() + '/');
}

TestDb::~TestDb()
{
    // Resets the folder to empty rather than to any earlier value.
    ado::EmbeddedStore::setFolder(QString());
    // What a test's start-up installed asks no later test.
    ado::EmbeddedStore::setBusyPrompt({});
    ado::EmbeddedStore::setDamagedNotice({});
}

QString TestDb::folder() const
{
    return ado::EmbeddedStore::folder();
}

void TestDb::create(const QString &name, const QStringList &scripts)
{
    ado::EmbeddedStore::createDatabase(name, scripts);
}

bool TestDb::hasSchema()
{
#ifdef PLANOR_HAVE_DB_SCHEMA
    return true;
#else
    return false;
#endif
}

void TestDb::createFromSchema(const QString &name, const QString &kind,
                              const QStringList &extraScripts)
{
#ifdef PLANOR_HAVE_DB_SCHEMA
    QStringList scripts = db::schemaScripts(kind);
    // An unknown kind gives an empty script list, which is raised as an error instead of building
    // an empty database.
    if (scripts.isEmpty())
        throw std::runtime_error("no schema scripts of kind " + kind.toStdString());
    // Extra scripts run after the schema, so they can use its tables.
    scripts << extraScripts;
    create(name, scripts);
#else
    Q_UNUSED(name);
    Q_UNUSED(kind);
    Q_UNUSED(extraScripts);
    throw std::runtime_error("the schema library planor_db is not linked into the tests");
#endif
}

QString TestDb::connectionString(const QString &name)
{
    return ado::EmbeddedStore::connectionString(name);
}

std::unique_ptr<ado::Connection> TestDb::open(const QString &name) const
{
    auto cn = std::make_unique<ado::Connection>();
    cn->Open(connectionString(name));
    return cn;
}

QVariant TestDb::value(const QString &name, const QString &sql) const
{
    // The temporary connection lives until this statement ends, so it closes right after the value
    // is read.
    return firstValue(*open(name), sql);
}

QStringList TestDb::rows(const QString &name, const QString &sql, bool trim) const
{
    return allRows(*open(name), sql, trim);
}

void TestDb::execute(const QString &name, const QString &sql) const
{
    open(name)->Execute(sql);
}

QVariant firstValue(ado::Connection &cn, const QString &sql)
{
    ado::Recordset rs = cn.Execute(sql);
    // A statement with no result set (such as an UPDATE) leaves the recordset closed and gives an
    // empty QVariant; so does a query returning no rows.
    return rs.State() == ado::adStateOpen && !rs.EOF_() ? rs.Fields(0).Value() : QVariant();
}

QStringList allRows(ado::Connection &cn, const QString &sql, bool trim)
{
    ado::Recordset rs = cn.Execute(sql);
    QStringList out;
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
        QStringList cols;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QVariant v = rs.Fields(i).Value();
            // With trim, a row (1, NULL, "ab  ") becomes "1|<null>|ab"; without trim it becomes
            // "1|<null>|ab  ".
            cols << (v.isNull() ? QStringLiteral("<null>")
                         : trim ? v.toString().trimmed()
                                : v.toString());
        }
        out << cols.join(u'|');
    }
    return out;
}

} // namespace testsupport
