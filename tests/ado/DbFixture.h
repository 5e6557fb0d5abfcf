#pragma once

#include "TestDb.h"
#include "TestEnv.h"

#include "ado/Ado.h"
#include "platform/VbError.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// The set-up a database test class inherits beside QObject: its own surroundings, a temporary
// data folder, and a connection on a database built there. Set it up from init() for a fresh
// database per test (from initTestCase() for one per class) and tear it down from the matching
// cleanup; the tests may reopen `cn` or build more databases in `db`.
class DbFixture {
protected:
    // Fresh surroundings and an empty data folder.
    void setUpFolder()
    {
        env = std::make_unique<TestEnv>();
        db = std::make_unique<TestDb>();
    }

    // The same, with the database built from the scripts and `cn` open on it.
    void setUpDb(const QString &name, const QStringList &scripts)
    {
        setUpFolder();
        db->create(name, scripts);
        cn = db->open(name);
    }

    // The connection closes before its folder goes, and the surroundings are restored last.
    void tearDown()
    {
        cn.reset();
        db.reset();
        env.reset();
    }

    // The rows of a recordset: values joined by "|" (Null as "NULL"), rows by a line break.
    static QString rowsText(ado::Recordset &rs)
    {
        if (rs.State() != ado::adStateOpen)
            return QStringLiteral("<no rows>");
        QStringList rows;
        for (; !rs.EOF_(); rs.MoveNext()) {
            QStringList values;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.Fields(c).Value();
                values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            rows << values.join(u'|');
        }
        return rows.join(u'\n');
    }

    // A batch's rows on `cn`, or its error as "error <native>: <text>".
    QString batchText(const QString &batch)
    {
        try {
            ado::Recordset rs = cn->Execute(batch);
            return rowsText(rs);
        } catch (const platform::VbError &e) {
            return QStringLiteral("error %1: %2")
                .arg(cn->errors().Count() ? cn->errors().Item(0).NativeError : e.Number)
                .arg(e.Description);
        }
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestDb> db;
    std::unique_ptr<ado::Connection> cn;
};

} // namespace testsupport
