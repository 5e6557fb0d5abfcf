// The writes of the account master: an account's row as one bound INSERT or UPDATE, a
// change guarded by the row as it was loaded, and the deletion of a row.

#include "AccountStore.h"

#include "Log.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "platform/Amounts.h"

#include <QRegularExpression>

namespace chart {

namespace {

// The statements name the table through the administrators' token, which the data object
// resolves.
const QString kAdminTable = QStringLiteral("@Admin_PLANOR");

// A loaded value as the guard compares it: a null QVariant for a Null (compared with IS
// NULL), nothing for a column "=" cannot compare (long texts, binaries) or a number that
// reads as none.
std::optional<QVariant> comparable(const StoredColumn &c)
{
    switch (c.type) {
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
    case ado::adLongVarBinary:
    case ado::adVarBinary:
    case ado::adBinary:
        return std::nullopt;
    default:
        break;
    }
    const QVariant &v = c.value;
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QVariant(v.toBool() ? 1 : 0);
    case QMetaType::QString:
        break;
    default:
        // Numbers, dates and exact amounts bind as they were read.
        return v;
    }
    const data::DB_Dll &db = data::gDB();
    if (!db.ADONumeric(c.type) && !db.ADOCurrency(c.type))
        return v;
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString t = v.toString().trimmed();
    const std::optional<platform::Decimal> exact =
        digits.match(t).hasMatch() ? platform::Decimal::fromText(t) : std::nullopt;
    if (!exact)
        return std::nullopt;
    return QVariant::fromValue(*exact);
}

// The guard that the loaded row still holds, in every column of `columns` that can be
// compared, what it held when it was loaded; a code stored with leading blanks is found
// where it stands.
startup::BoundStatement rowAsLoaded(const AccountRow &loaded, const QStringList &columns)
{
    QString condition = QStringLiteral("CODIGO = ?");
    QVariantList values{loaded.storedCode()};
    for (const QString &column : columns) {
        const StoredColumn *c = loaded.column(column);
        const std::optional<QVariant> v = c ? comparable(*c) : std::nullopt;
        if (!v)
            continue;
        const QString name = startup::NombreSql(c->name);
        if (v->isNull()) {
            condition += QStringLiteral(" AND ") + name + QStringLiteral(" IS NULL");
        } else if (v->typeId() == QMetaType::QString) {
            // A text compared exactly: the company's rules take "KILL 8" and "Kill 8 "
            // for "Kill 8", so another workstation's change of case or of trailing
            // blanks was written over. "=" pads trailing blanks under any collation,
            // hence the mark after each side.
            condition += QStringLiteral(" AND (") + name
                + QStringLiteral(" + '|') COLLATE Latin1_General_BIN2 = ? + '|'");
            values << *v;
        } else {
            condition += QStringLiteral(" AND ") + name + QStringLiteral(" = ?");
            values << *v;
        }
    }
    return {startup::SentenciaFilaSinCambios(kAdminTable, condition), values};
}

} // namespace

std::vector<startup::BoundStatement> AccountStore::saveStatements(const AccountWrite &write)
{
    QStringList names;
    QVariantList values;
    for (const Assignment &a : write.columns) {
        names << startup::NombreSql(a.column);
        values << a.value;
    }
    if (write.isNew)
        return {{QStringLiteral("INSERT INTO ") + kAdminTable + QStringLiteral(" (")
                     + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                     + QStringLiteral(",?").repeated(int(names.size())).mid(1) + u')',
                 values}};

    std::vector<startup::BoundStatement> out;
    // A code stored with leading blanks is written where it stands.
    const bool asLoaded = write.loaded && write.loaded->found()
        && write.loaded->code().compare(write.code, Qt::CaseInsensitive) == 0;
    const QString key = asLoaded ? write.loaded->storedCode() : write.code;
    if (asLoaded) {
        // The row must still be as it was loaded: another workstation's change is not
        // written over.
        QStringList compared;
        for (const Assignment &a : write.columns)
            compared << a.column;
        out.push_back(rowAsLoaded(*write.loaded, compared));
    } else {
        // A change names the row it was loaded from: without it (the code is another
        // account's, or none was loaded) there is nothing the panel's values may be written
        // over, and the guard refuses as it refuses a row changed meanwhile.
        qCWarning(lcChart) << "the change of" << write.code << "has no loaded row to compare";
        out.push_back(
            {startup::SentenciaFilaSinCambios(kAdminTable, QStringLiteral("1 = 0")), {}});
    }
    QStringList sets;
    for (const QString &n : std::as_const(names))
        sets << n + QStringLiteral(" = ?");
    out.push_back({QStringLiteral("UPDATE ") + kAdminTable + QStringLiteral(" SET ")
                       + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE CODIGO = ?"),
                   values << key});
    return out;
}

std::vector<startup::BoundStatement> AccountStore::deleteStatements(const QString &code,
                                                                    const AccountRow &loaded)
{
    // Only the row the window loaded is deleted: a code that names another account, or none
    // loaded, is refused as a change without its loaded row is, and so is a row gone since.
    // A code stored with leading blanks is deleted where it stands.
    if (!loaded.found() || loaded.code().compare(code.trimmed(), Qt::CaseInsensitive) != 0) {
        qCWarning(lcChart) << "the deletion of" << code << "has no loaded row of its own";
        return {{startup::SentenciaFilaSinCambios(kAdminTable, QStringLiteral("1 = 0")), {}}};
    }
    // The row must still be as it was loaded, in every column that can be compared: a row
    // another user changed meanwhile is refused as a change over it is, and the user is shown
    // what it holds now before deleting it.
    QStringList compared;
    for (const StoredColumn &c : loaded.columns())
        compared << c.name;
    return {rowAsLoaded(loaded, compared),
            {QStringLiteral("DELETE PLANOR WHERE CODIGO = ?"), {loaded.storedCode()}}};
}

} // namespace chart
