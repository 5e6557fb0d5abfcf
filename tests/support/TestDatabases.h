#pragma once

#include "TestDb.h"
#include "TestEnv.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace testsupport {

// The ground of a company fixture: a test's own program folder and data folder, and one value,
// the rows or a statement on its databases, on its company unless another database is named.
class TestDatabases {
public:
    explicit TestDatabases(QString company) : m_company(std::move(company)) {}

    // One value, or nothing.
    QVariant valor(const QString &sql, const QString &base = {}) const
    {
        return db.value(orCompany(base), sql);
    }
    // Every row, its columns joined by "|", Null written as "<null>".
    QStringList filas(const QString &sql, const QString &base = {}) const
    {
        return db.rows(orCompany(base), sql);
    }
    void ejecuta(const QString &sql, const QString &base = {}) const
    {
        db.execute(orCompany(base), sql);
    }

    TestEnv env;
    TestDb db;

private:
    QString orCompany(const QString &base) const { return base.isEmpty() ? m_company : base; }

    QString m_company;
};

} // namespace testsupport
