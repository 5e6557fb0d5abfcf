// The reads of the account master. Each statement's text is fixed for its shape and its
// values are bound, so the engines read it once.

#include "AccountStore.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "data/ValueText.h"
#include "startup/KXStuffContable.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <array>

namespace chart {

namespace {

// Opens a read on the main connection (forward-only and read-only unless asked otherwise);
// a statement without values runs as its text.
void open(const QString &sql, const QVariantList &values, ado::Recordset &rs,
          int cursor = ado::adOpenForwardOnly)
{
    data::DB_Dll &db = data::gDB();
    if (values.isEmpty())
        db.AbrirRecordset(sql, rs, &db.gCnn(), cursor, ado::adLockReadOnly, -1, true);
    else
        db.AbrirRecordset(sql, values, rs, &db.gCnn(), cursor, ado::adLockReadOnly, true);
}

bool hasRow(const ado::Recordset &rs)
{
    return rs.State() == ado::adStateOpen && !rs.EOF_();
}

// A flag "is true": only a Boolean true (a bit column that is set).
bool isTrue(const QVariant &v)
{
    return v.isValid() && !v.isNull() && v.typeId() == QMetaType::Bool && v.toBool();
}

// The first row of a read, its columns as trimmed texts; empty when there is no row.
QStringList firstRow(const QString &sql, const QVariantList &values)
{
    ado::Recordset rs;
    open(sql, values, rs);
    QStringList out;
    if (hasRow(rs))
        for (int i = 0; i < rs.fieldCount(); ++i)
            out << shownText(rs.Fields(i).Value()).trimmed();
    data::gDB().CierraRecordset(rs);
    return out;
}

AccountRow readRow(const QString &sql, const QVariantList &values)
{
    ado::Recordset rs;
    open(sql, values, rs);
    AccountRow row = AccountRow::read(rs);
    data::gDB().CierraRecordset(rs);
    return row;
}

// The condition of the accounts shown.
QString shownCondition(Shown shown)
{
    QString condition = QStringLiteral("DADA_DE_BAJA = 0");
    if (shown.minimumLength > 0)
        condition = QStringLiteral("LEN(CODIGO) >= %1 AND ").arg(shown.minimumLength) + condition;
    if (!shown.customersAndSuppliers)
        condition += QStringLiteral(" AND (TIPOVISTA <> 'CL' AND TIPOVISTA <> 'PR' OR TIPOVISTA "
                                    "IS NULL)");
    return condition;
}

QString vatColumn(VatBook book)
{
    return book == VatBook::Purchases ? QStringLiteral("Libro_IVA_Compras")
                                      : QStringLiteral("Libro_IVA_Ventas");
}

// A bound above every code that begins with `code`, sure under the collations of both
// engines (case ignored, accents after the letters, signs before digits, digits before
// letters): the code up to its last digit or plain letter short of "Z", that character
// raised by one ("9" to "A"). A "Z", an accented letter or a sign after it is dropped, since
// nothing is sure to sort just above them; a code with none of those characters gives no
// bound. An upper bound built with a high character instead (NCHAR(65535)) would not do:
// SQL Server's collations ignore it.
std::optional<QString> aboveEveryCodeUnder(const QString &code)
{
    for (qsizetype i = code.size() - 1; i >= 0; --i) {
        const char16_t c = code.at(i).unicode();
        const bool raised =
            (c >= u'0' && c <= u'8') || (c >= u'A' && c <= u'Y') || (c >= u'a' && c <= u'y');
        if (raised)
            return code.left(i) + QChar(char16_t(c + 1));
        if (c == u'9')
            return code.left(i) + QChar(u'A');
    }
    return std::nullopt;
}

} // namespace

Shown shownBySetting()
{
    const QString filter = startup::Cfg(QStringLiteral("PlanCuentas_ClyPr")).trimmed();
    Shown shown;
    shown.customersAndSuppliers =
        !filter.isEmpty() && filter.compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
    return shown;
}

// ---- Finding accounts ----

AccountRow AccountStore::find(const QString &code)
{
    const QString value = code.trimmed();
    AccountRow row =
        readRow(QStringLiteral("SELECT TOP 1 * FROM PLANOR WHERE CODIGO = ?"), {value});
    if (row.found())
        return row;
    return readRow(QStringLiteral("SELECT TOP 1 * FROM PLANOR WHERE CODIGO < '!' AND "
                                  "LTRIM(RTRIM(CODIGO)) = ?"),
                   {value});
}

AccountRow AccountStore::columns()
{
    // The columns as a read names them; the row read, if any, is not kept.
    return readRow(QStringLiteral("SELECT  top 1 * FROM PLANOR WHERE TITULO = 0"), {})
        .withoutValues();
}

QString AccountStore::text(const QString &code, const QString &column)
{
    const AccountRow row = find(code);
    return row.found() ? data::standardText(row.value(column)) : QString();
}

CodeAnswer AccountStore::answerCode(const QString &code, bool wellFormed)
{
    CodeAnswer a;
    if (!wellFormed)
        return a;
    a.row = find(code);
    if (!a.row.found())
        a.kind = CodeAnswer::Kind::New;
    else if (isTrue(a.row.value(QStringLiteral("DADA_DE_BAJA"))))
        a.kind = CodeAnswer::Kind::Retired;
    else
        a.kind = CodeAnswer::Kind::Existing;
    return a;
}

bool AccountStore::activeCodeExists(const QString &code)
{
    ado::Recordset rs;
    open(QStringLiteral("SELECT TOP 1 CODIGO FROM PLANOR WHERE DADA_DE_BAJA = 0 AND CODIGO = ?"),
         {code.trimmed()}, rs);
    const bool found = hasRow(rs);
    data::gDB().CierraRecordset(rs);
    return found;
}

QString AccountStore::titleAbove(const QString &code)
{
    ado::Recordset rs;
    open(QStringLiteral("SELECT TOP 1 DESCRIPCION FROM PLANOR WHERE DADA_DE_BAJA = 0 AND TITULO "
                        "= 1 AND CODIGO >= ? AND CODIGO < ? AND LEN(CODIGO) < ? ORDER BY CODIGO "
                        "DESC"),
         {code.left(1), code.trimmed(), int(code.size())}, rs);
    // The read's one column, taken by its place.
    const QString name = hasRow(rs) ? shownText(rs.Fields(0).Value()) : QString();
    data::gDB().CierraRecordset(rs);
    return name;
}

std::optional<ListedAccount> AccountStore::optionalCodeHolder(const QString &optionalCode,
                                                              const QString &ownCode)
{
    ado::Recordset rs;
    open(QStringLiteral("SELECT Codigo, Descripcion FROM PLANOR WHERE CODIGOOPCIONAL = ? AND "
                        "LTRIM(RTRIM(CODIGO)) <> ?"),
         {optionalCode, ownCode}, rs);
    std::optional<ListedAccount> holder;
    if (hasRow(rs))
        holder = ListedAccount{shownText(rs.value(QStringLiteral("Codigo"))),
                               shownText(rs.value(QStringLiteral("Descripcion")))};
    data::gDB().CierraRecordset(rs);
    return holder;
}

bool AccountStore::hasColumn(const QString &name)
{
    return data::gDB().ExisteCampoDB(kTable, name);
}

// ---- Lists and the tree ----

namespace {

QString shownListSql(Shown shown, bool titlesOnly, bool oneCode)
{
    return QStringLiteral("SELECT CODIGO,DESCRIPCION,TITULO FROM PLANOR WHERE ")
        + shownCondition(shown) + QLatin1Char(' ')
        + (titlesOnly ? QStringLiteral("AND TITULO = 1 ") : QString())
        + (oneCode ? QStringLiteral("AND CODIGO = ? ") : QString())
        + QStringLiteral("ORDER BY CODIGO");
}

// The columns of a list's read by position, found once: the title list reads thousands of
// rows at every reset of the main window's panel.
struct ListedFields {
    explicit ListedFields(ado::Recordset &rs)
        : code(rs.Fields(0)), description(rs.Fields(1)), title(rs.Fields(2))
    {
    }
    ListedAccount row() const
    {
        return {shownText(code.Value()), shownText(description.Value()), isTrue(title.Value())};
    }
    // The current row appended to `rows`, its texts as stored where the fields give them.
    void appendTo(ListedAccounts &rows) const
    {
        rows.append(utf8(code), utf8(description), isTrue(title.Value()));
    }
    // Whether the current row is row `i` of `kept`, its texts compared byte for byte (case,
    // accents and trailing blanks count).
    bool holds(const ListedAccounts &kept, qsizetype i) const
    {
        return sameText(code, kept.codeText(i)) && sameText(description, kept.descriptionText(i))
            && isTrue(title.Value()) == kept.title(i);
    }
    // The field's text as UTF-8: the stored bytes themselves where the field gives them (the
    // append copies them before the recordset moves).
    static QByteArray utf8(const ado::Field &f)
    {
        if (const std::optional<QByteArrayView> stored = f.storedText())
            return QByteArray::fromRawData(stored->data(), stored->size());
        return shownText(f.Value()).toUtf8();
    }
    static bool sameText(const ado::Field &f, QUtf8StringView kept)
    {
        if (const std::optional<QByteArrayView> stored = f.storedText())
            return *stored == QByteArrayView(kept.data(), kept.size());
        return QAnyStringView::equal(shownText(f.Value()), kept);
    }
    ado::Field &code;
    ado::Field &description;
    ado::Field &title;
};

} // namespace

std::vector<ListedAccount> AccountStore::shownAccounts(Shown shown, bool titlesOnly,
                                                       const std::optional<QString> &code)
{
    ado::Recordset rs;
    // Read forward as the statement runs: held in memory first, the thousands of titles read
    // at every reset of the main window's panel were copied once more than they are used.
    open(shownListSql(shown, titlesOnly, code.has_value()),
         code ? QVariantList{*code} : QVariantList{}, rs);
    std::vector<ListedAccount> rows;
    if (hasRow(rs)) {
        const ListedFields fields(rs);
        for (; !rs.EOF_(); rs.MoveNext())
            rows.push_back(fields.row());
    }
    data::gDB().CierraRecordset(rs);
    return rows;
}

std::optional<ListedAccounts> AccountStore::shownTitlesUnlike(Shown shown,
                                                              const ListedAccounts &kept)
{
    ado::Recordset rs;
    open(shownListSql(shown, true, false), {}, rs);
    ListedAccounts rows;
    qsizetype same = 0;
    if (hasRow(rs)) {
        const ListedFields fields(rs);
        for (; !rs.EOF_() && same < kept.size() && fields.holds(kept, same); rs.MoveNext())
            ++same;
        if (!rs.EOF_() || same < kept.size()) {
            // Room for as many rows as were kept and a few more (the list mostly changes by
            // a title), or for a thousand titles at a first read: growing a row at a time, a
            // large chart's titles were moved again and again.
            constexpr qsizetype kFirstRows = 1024;
            constexpr qsizetype kMoreRows = 16;
            constexpr qsizetype kBytesARow = 48; // a code and its description
            rows.reserve(qMax(kept.size(), kFirstRows) + kMoreRows,
                         qMax(kept.textSize(), kFirstRows * kBytesARow) + kMoreRows * kBytesARow);
            // The rows read before the first difference are the kept ones, bytes and all.
            rows.appendFirst(kept, same);
            for (; !rs.EOF_(); rs.MoveNext())
                fields.appendTo(rows);
        }
    }
    data::gDB().CierraRecordset(rs);
    if (same == kept.size() && rows.empty() && !kept.empty())
        return std::nullopt;
    return rows;
}

std::vector<TreeAccount> AccountStore::shownAfter(Shown shown, const QString &after, int rows)
{
    const QString sql =
        QStringLiteral("SELECT TOP %1 CODIGO,DESCRIPCION FROM PLANOR WHERE (").arg(rows)
        + shownCondition(shown) + QLatin1Char(')')
        + (after.isNull() ? QString() : QStringLiteral(" AND CODIGO > ?"))
        + QStringLiteral(" ORDER BY CODIGO");
    std::vector<TreeAccount> out;
    ado::Recordset rs;
    open(sql, after.isNull() ? QVariantList{} : QVariantList{after}, rs);
    // A statement the data layer could not open was reported there.
    if (rs.State() != ado::adStateOpen)
        return out;
    out.reserve(size_t(rows));
    ado::Field &code = rs.Fields(0);
    ado::Field &description = rs.Fields(1);
    for (; !rs.EOF_(); rs.MoveNext())
        out.push_back({code.Value().toString(), description.Value()});
    rs.Close();
    return out;
}

QString AccountStore::shownParentOf(Shown shown, const QString &code)
{
    ado::Recordset rs;
    open(QStringLiteral("SELECT TOP 1 CODIGO FROM PLANOR WHERE (") + shownCondition(shown)
             + QStringLiteral(") AND CODIGO < ? AND LEN(CODIGO) < ? ORDER BY CODIGO DESC"),
         {code, int(code.size())}, rs);
    const QString parent = hasRow(rs) ? rs.Fields(0).Value().toString() : QString();
    data::gDB().CierraRecordset(rs);
    return parent;
}

void AccountStore::eachShown(Shown shown, const std::function<void(TreeAccount &&)> &each)
{
    ado::Recordset rs;
    open(QStringLiteral("SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE (") + shownCondition(shown)
             + QStringLiteral(") ORDER BY CODIGO"),
         {}, rs);
    if (rs.State() != ado::adStateOpen)
        return;
    ado::Field &code = rs.Fields(0);
    ado::Field &description = rs.Fields(1);
    for (; !rs.EOF_(); rs.MoveNext())
        each({code.Value().toString(), description.Value()});
    rs.Close();
}

std::vector<ListedAccount> AccountStore::accountsWithCostCentres()
{
    ado::Recordset rs;
    open(QStringLiteral("SELECT PLANORCCOSTO.CODIGO,DESCRIPCION FROM PLANORCCOSTO INNER JOIN "
                        "PLANOR ON PLANORCCOSTO.CODIGO = PLANOR.CODIGO GROUP BY "
                        "PLANORCCOSTO.CODIGO ,DESCRIPCION"),
         {}, rs);
    std::vector<ListedAccount> out;
    for (; hasRow(rs); rs.MoveNext())
        out.push_back({rs.Fields(0).Value().toString(), rs.Fields(1).Value().toString()});
    data::gDB().CierraRecordset(rs);
    return out;
}

// ---- Reads of the rules ----

bool AccountStore::openForRule(const QString &code, int ruleColumns, ado::Recordset &rs)
{
    // One text for each set of columns.
    static const std::array<QString, 32> texts = [] {
        std::array<QString, 32> t;
        for (int i = 0; i < 32; ++i) {
            QString columns = QStringLiteral("DADA_DE_BAJA");
            if (i & rcBlocked)
                columns += QStringLiteral(",BLOQUEO");
            if (i & rcTitle)
                columns += QStringLiteral(",TITULO");
            if (i & rcDescription)
                columns += QStringLiteral(",DESCRIPCION");
            if (i & rcFixedAsset)
                columns += QStringLiteral(",BIENES");
            if (i & rcAdjustable)
                columns += QStringLiteral(",AJUSTE");
            t[size_t(i)] = QStringLiteral("SELECT ") + columns
                + QStringLiteral(" FROM PLANOR WHERE CODIGO = ?");
        }
        return t;
    }();
    open(texts[size_t(ruleColumns & 31)], {code}, rs);
    return hasRow(rs);
}

void AccountStore::openPostable(const QString &code, bool refuseBlocked, ado::Recordset &rs)
{
    open(refuseBlocked ? QStringLiteral("SELECT TITULO FROM PLANOR WHERE CODIGO = ? AND "
                                        "DADA_DE_BAJA = 0 AND BLOQUEO = 0")
                       : QStringLiteral("SELECT TITULO FROM PLANOR WHERE CODIGO = ? AND "
                                        "DADA_DE_BAJA = 0"),
         {code}, rs);
}

void AccountStore::openWhere(const QString &column, const QString &value, ado::Recordset &rs)
{
    open(QStringLiteral("SELECT * FROM PLANOR WHERE ") + column + QStringLiteral(" = ?"), {value},
         rs);
}

void AccountStore::openAdjustmentIndex(const QString &code, ado::Recordset &rs)
{
    open(
        QStringLiteral("SELECT INDICE AS VALORINDICE FROM PLANOR WHERE AJUSTE = 1 AND CODIGO = ?"),
        {code}, rs);
}

startup::BoundStatement AccountStore::deeperRead(const QString &code)
{
    // Every code under `code` sorts after it and before the bound above it, so the key's
    // index reads that range alone.
    const int n = int(code.size());
    const QString beginning =
        QStringLiteral(" AND SUBSTRING(CODIGO, 1, %1) = ? AND LEN(CODIGO) > %1").arg(n);
    if (const std::optional<QString> above = aboveEveryCodeUnder(code))
        return {QStringLiteral("SELECT TOP 1 * FROM PLANOR WHERE CODIGO > ? AND CODIGO < ?")
                    + beginning,
                {code, *above, code}};
    return {QStringLiteral("SELECT TOP 1 * FROM PLANOR WHERE CODIGO > ?") + beginning,
            {code, code}};
}

bool AccountStore::openDeeper(const QString &code, ado::Recordset &rs)
{
    const startup::BoundStatement read = deeperRead(code);
    open(read.texto, read.valores, rs);
    return hasRow(rs);
}

// ---- The next free code ----

std::pair<qint64, QString> AccountStore::codesSummary(const QString &from, const QString &to,
                                                      int length)
{
    const QStringList row =
        firstRow(QStringLiteral("SELECT COUNT(*), MAX(CODIGO) FROM PLANOR WHERE CODIGO >= ? AND "
                                "CODIGO <= ? AND LEN(CODIGO) = ?"),
                 {from, to, length});
    return {row.value(0).toLongLong(), row.value(1)};
}

QStringList AccountStore::codesBetween(const QString &from, const QString &to, int length)
{
    ado::Recordset rs;
    open(QStringLiteral("SELECT CODIGO FROM PLANOR WHERE CODIGO >= ? AND CODIGO <= ? AND "
                        "LEN(CODIGO) = ?"),
         {from, to, length}, rs);
    QStringList codes;
    for (; hasRow(rs); rs.MoveNext())
        codes << shownText(rs.Fields(0).Value()).trimmed();
    data::gDB().CierraRecordset(rs);
    return codes;
}

QString AccountStore::nextTitle(const QString &title)
{
    return firstRow(QStringLiteral("SELECT MIN(CODIGO) FROM PLANOR WHERE CODIGO > ? AND TITULO "
                                   "= 1 AND DADA_DE_BAJA = 0 AND LEN(CODIGO) = ?"),
                    {title, int(title.size())})
        .value(0);
}

// ---- The side windows ----

std::vector<std::pair<ListedAccount, bool>> AccountStore::vatBookAccounts(VatBook book)
{
    ado::Recordset rs;
    open(QStringLiteral("SELECT CODIGO, DESCRIPCION, %1 FROM PLANOR WHERE (TITULO = 0) ORDER BY "
                        "CODIGO")
             .arg(vatColumn(book)),
         {}, rs);
    std::vector<std::pair<ListedAccount, bool>> out;
    for (; hasRow(rs); rs.MoveNext()) {
        const QVariant mark = rs.Fields(2).Value();
        // A NULL book column counts as not in the book.
        out.push_back({{rs.Fields(0).Value().toString(), shownText(rs.Fields(1).Value())},
                       !mark.isNull() && mark.toInt() != 0});
    }
    data::gDB().CierraRecordset(rs);
    return out;
}

void AccountStore::clearVatBook(ado::Connection &cn, VatBook book)
{
    cn.Execute(QStringLiteral("UPDATE PLANOR SET %1 = 0").arg(vatColumn(book)));
}

QStringList AccountStore::codesInVatBook(ado::Connection &cn, VatBook book)
{
    QStringList codes;
    ado::Recordset rs =
        cn.Execute(QStringLiteral("SELECT CODIGO FROM PLANOR WHERE %1 = 1").arg(vatColumn(book)));
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
        codes << rs.Fields(0).Value().toString().trimmed();
    return codes;
}

long AccountStore::putInVatBook(ado::Connection &cn, VatBook book, const QString &code)
{
    long marcadas = 0;
    cn.Execute(QStringLiteral("UPDATE PLANOR SET %1 = 1 WHERE CODIGO = ?").arg(vatColumn(book)),
               {code}, &marcadas);
    return marcadas;
}

bool AccountStore::saveManual(const QString &code, const std::vector<ManualChange> &changes)
{
    // Only the texts changed, as a recordset writes a row: a text left as it was never
    // undoes another user's change of it. A long text is compared as the account master's
    // guard compares texts, once cast to one "=" can compare.
    if (changes.empty())
        return true;
    QStringList sets;
    QString condition = QStringLiteral(" WHERE CODIGO = ?");
    QVariantList values;
    QVariantList read{code};
    for (const ManualChange &c : changes) {
        const QString name = startup::NombreSql(c.column);
        sets << name + QStringLiteral(" = ?");
        values << c.text;
        if (c.read.isNull()) {
            condition += QStringLiteral(" AND ") + name + QStringLiteral(" IS NULL");
        } else {
            condition += QStringLiteral(" AND (CAST(") + name
                + QStringLiteral(" AS varchar(max)) + '|') COLLATE Latin1_General_BIN2 = ? + '|'");
            read << c.read.toString();
        }
    }
    long rows = 0;
    data::gDB().gCnn().Execute(QStringLiteral("UPDATE PLANOR SET ") + sets.join(u',') + condition,
                               values + read, &rows);
    return rows > 0;
}

// ---- Statements other components run ----

QString AccountStore::chartSheet()
{
    return QStringLiteral("SELECT CODIGO,DV,DESCRIPCION,TITULO,AJUSTE,INDICE,BLOQUEO FROM PLANOR "
                          "WHERE (DADA_DE_BAJA = 0) ORDER BY CODIGO");
}

QString AccountStore::vatBookSheet(VatBook book)
{
    return book == VatBook::Purchases
        ? QStringLiteral("SELECT codigo as Código,descripcion as Descripción FROM PLANOR WHERE "
                         "(TITULO = 0) AND (LIBRO_IVA_COMPRAS = 1) ORDER BY CODIGO")
        : QStringLiteral("SELECT codigo as Código,descripcion as Descripción  FROM PLANOR WHERE "
                         "(TITULO = 0) AND (LIBRO_IVA_VENTAS = 1) ORDER BY CODIGO");
}

QString AccountStore::costCentreSheet()
{
    return QStringLiteral(
        "SELECT PLANORCCOSTO.CODIGO,PLANOR.DESCRIPCION ,PLANORCCOSTO.CCOSTO AS [C COSTOS],"
        "TA_CCOSTO.DESCRIPCION, PLANORCCOSTO.PORCENTAJE FROM PLANOR,PLANORCCOSTO,TA_CCOSTO "
        "WHERE LTRIM(RTRIM(PLANORCCOSTO.CODIGO)) = LTRIM(RTRIM(PLANOR.CODIGO)) AND "
        "LTRIM(RTRIM(TA_CCOSTO.CODIGO)) = LTRIM(RTRIM(PLANORCCOSTO.CCOSTO))");
}

QString AccountStore::descriptionStartsWith(const QString &text)
{
    // The browse takes a condition's text: the typed name goes in as a literal, its LIKE
    // wildcards too, so the names found begin with exactly what was typed.
    return text.isEmpty() ? QString()
                          : QStringLiteral("DESCRIPCION LIKE ")
            + data::quotedLiteral(data::likeText(text) + QLatin1Char('%'));
}

} // namespace chart
