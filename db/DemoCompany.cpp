#include "db/DemoCompany.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "ado/SqliteFunctions.h"
#include "ado/TsqlDecimal.h"
#include "query/MascaraConsulta.h"
#include "platform/Amounts.h"
#include "platform/Files.h"
#include "platform/VbError.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>

#include <sqlite3.h>

#include <random>
#include <vector>

namespace db {

namespace {

QString resourceText(const QString &path)
{
    QFile f(QStringLiteral(":/db/") + path);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::VbError(ado::adErrProviderFailed,
                                QStringLiteral("No se encuentra el script %1").arg(path),
                                QStringLiteral("planor_db"));
    return QString::fromUtf8(f.readAll());
}

// Point-of-sale and group databases hold the same masters.
QString scriptKind(const QString &kind)
{
    const QString k = kind.trimmed().toLower();
    if (k == QLatin1String("group"))
        return QStringLiteral("pos");
    if (k == QLatin1String("company") || k == QLatin1String("statistics")
        || k == QLatin1String("pos"))
        return k;
    return QString();
}

// ---- the large company, written with SQLite's own calls for speed --------------------

[[noreturn]] void raiseSqlite(sqlite3 *h, const char *what)
{
    throw platform::VbError(
        ado::adErrProviderFailed,
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(h))),
        QStringLiteral("planor_db"));
}

class SqliteFile {
public:
    explicit SqliteFile(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            raiseSqlite(m_db, "open");
        // The schema's columns compare with the layer's collation and call its functions.
        if (!ado::registerSqlServerFunctions(m_db))
            raiseSqlite(m_db, "register");
    }
    ~SqliteFile() { sqlite3_close_v2(m_db); }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    sqlite3 *handle() const { return m_db; }
    void exec(const QString &sql)
    {
        char *msg = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const QString text = QString::fromUtf8(msg ? msg : "");
            sqlite3_free(msg);
            throw platform::VbError(ado::adErrProviderFailed, text, QStringLiteral("planor_db"));
        }
    }

private:
    sqlite3 *m_db = nullptr;
};

class Statement {
public:
    Statement(sqlite3 *h, const char *sql) : m_h(h)
    {
        if (sqlite3_prepare_v2(h, sql, -1, &m_st, nullptr) != SQLITE_OK)
            raiseSqlite(h, "prepare");
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void text(int i, const QByteArray &v)
    {
        sqlite3_bind_text(m_st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    void integer(int i, qint64 v) { sqlite3_bind_int64(m_st, i, v); }
    // An amount of `units` ten-thousandths, in the exact stored form of money.
    void money(int i, qint64 units)
    {
        unsigned char bytes[ado::tsql::kStoredDecimalMax];
        sqlite3_bind_blob(m_st, i, bytes, ado::tsql::storedDecimal({units, 4}, bytes),
                          SQLITE_TRANSIENT);
    }
    void null(int i) { sqlite3_bind_null(m_st, i); }
    void run()
    {
        if (sqlite3_step(m_st) != SQLITE_DONE)
            raiseSqlite(m_h, "insert");
        sqlite3_reset(m_st);
    }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_st = nullptr;
};

struct Account {
    QByteArray code;
    QByteArray name;
    bool title;
};

// Level widths 1,1,2,2,2,3 as the DIGITOS_ keys of the settings script give them.
std::vector<Account> buildChart(int wanted)
{
    static const char *capitulos[] = {"ACTIVO", "PASIVO", "PATRIMONIO NETO",
                                      "RESULTADOS POSITIVOS", "RESULTADOS NEGATIVOS"};
    static const char *words[] = {"", "Subcapítulo", "Rubro", "Subrubro", "Cuenta", "Subcuenta"};
    const int fan[5] = {5, 4, 5, 5, 7};
    const int upper = 5 + 5 * 4 + 5 * 4 * 5 + 5 * 4 * 5 * 5 + 5 * 4 * 5 * 5 * 7;
    const int leaves = 5 * 4 * 5 * 5 * 7;
    const int perLeaf = wanted > upper ? std::min(999, (wanted - upper + leaves - 1) / leaves) : 0;

    std::vector<Account> out;
    out.reserve(size_t(wanted));
    auto display = [](const QByteArray &c) {
        // 1, 1, 2, 2, 2, 3 digits, "-" between the first five levels.
        static const int cuts[] = {1, 2, 4, 6, 8};
        QByteArray d;
        int from = 0;
        for (int cut : cuts) {
            if (c.size() <= from)
                break;
            if (!d.isEmpty())
                d += '-';
            d += c.mid(from, cut - from);
            from = cut;
        }
        return d + c.mid(8);
    };
    auto add = [&](const QByteArray &code, int level, bool title) {
        if (int(out.size()) >= wanted)
            return false;
        QByteArray name = level == 0 ? QByteArray(capitulos[code.toInt() - 1])
                                     : QByteArray(words[level]) + ' ' + display(code);
        out.push_back({code, name, title});
        return true;
    };
    for (int a = 1; a <= fan[0]; ++a) {
        const QByteArray c1 = QByteArray::number(a);
        if (!add(c1, 0, true))
            return out;
        for (int b = 1; b <= fan[1]; ++b) {
            const QByteArray c2 = c1 + QByteArray::number(b);
            if (!add(c2, 1, true))
                return out;
            for (int r = 1; r <= fan[2]; ++r) {
                const QByteArray c3 = c2 + QByteArray::number(r).rightJustified(2, '0');
                if (!add(c3, 2, true))
                    return out;
                for (int s = 1; s <= fan[3]; ++s) {
                    const QByteArray c4 = c3 + QByteArray::number(s).rightJustified(2, '0');
                    if (!add(c4, 3, true))
                        return out;
                    for (int k = 1; k <= fan[4]; ++k) {
                        const QByteArray c5 = c4 + QByteArray::number(k).rightJustified(2, '0');
                        if (!add(c5, 4, perLeaf > 0))
                            return out;
                        for (int l = 1; l <= perLeaf; ++l)
                            if (!add(c5 + QByteArray::number(l).rightJustified(3, '0'), 5, false))
                                return out;
                    }
                }
            }
        }
    }
    return out;
}

// What the journal holds, as written: its debits and credits in ten-thousandths.
struct JournalTotals {
    __int128 debits = 0;
    __int128 credits = 0;
    long lines = 0;
};

JournalTotals fillLargeCompany(SqliteFile &f, int accounts, int journalLines)
{
    JournalTotals totals;
    sqlite3 *h = f.handle();
    f.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    f.exec(QStringLiteral("BEGIN"));

    // Indexes are cheaper built once over the finished table than kept up row by row.
    std::vector<QByteArray> indexSql;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                           "AND tbl_name IN ('PLANOR', 'MV_ASIENTOS') AND sql IS NOT NULL",
                           -1, &st, nullptr);
        std::vector<QByteArray> names;
        while (sqlite3_step(st) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            indexSql.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        for (const QByteArray &n : names)
            f.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString::fromUtf8(n)));
    }

    const std::vector<Account> chart = buildChart(accounts);
    std::vector<const Account *> postable;
    {
        Statement ins(h,
                      "INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, AJUSTE, INDICE, "
                      "BLOQUEO, dv, BIENES, DADA_DE_BAJA, LIBRO_IVA_COMPRAS, "
                      "LIBRO_IVA_VENTAS, PideVencimiento, NoPideDatosTarjeta, TipoVista, "
                      "UsaCCostos, CajayBanco, Moneda) "
                      "VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?, 0, 0, ?)");
        for (const Account &a : chart) {
            ins.text(1, a.code);
            ins.text(2, a.name);
            ins.integer(3, a.title ? 1 : 0);
            if (a.title)
                ins.null(4);
            else
                ins.text(4, QByteArray());
            ins.text(5, a.title ? QByteArrayLiteral("   0") : QByteArrayLiteral("   1"));
            ins.run();
            if (!a.title)
                postable.push_back(&a);
        }
    }

    if (!postable.empty() && journalLines > 0) {
        Statement ins(h,
                      "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, \"NUMERO ASIENTO\", "
                      "TIPO_REG, CUENTA, SECUENCIA, FECHA, \"DEBE-HABER\", IMPORTE, "
                      "CABCUENTA, CABIMPORTE, DETALLE, TC, SUCURSAL, NUMERO, LETRA, "
                      "ESRESUMEN, EsAjuste, ES_SALDO_APERTURA) VALUES ('2', ?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?, '  AS', '0001', ?, 'X', 0, 0, 0)");
        const QByteArray marca = QStringLiteral("\u00ffRS").toUtf8();
        std::mt19937 rng(20240131u);
        std::uniform_int_distribution<size_t> pick(0, postable.size() - 1);
        // Amounts in ten-thousandths: most from 10 to 50,000 pesos in cents, one line in
        // 8192 of a large company's size (10^11 to 10^12 pesos with 4 decimals: 16 digits,
        // more than a binary number holds), so that a journal of 4 million lines still sums
        // within money's range.
        std::uniform_int_distribution<qint64> cents(1000, 5000000);
        std::uniform_int_distribution<qint64> large(1'000'000'000'000'000LL,
                                                    10'000'000'000'000'000LL);
        std::uniform_int_distribution<int> rare(0, 8191);
        std::uniform_int_distribution<int> sides(1, 3);
        const int perMonth = (journalLines + 11) / 12;
        int written = 0;
        int entryNumber = 0;
        int month = 0;
        while (written < journalLines) {
            const int m = std::min(12, written / perMonth + 1);
            if (m != month) {
                month = m;
                entryNumber = 0;
            }
            ++entryNumber;
            // An entry: 1 to 3 debit lines against one credit line, balanced.
            const int debits = std::min(sides(rng), journalLines - written - 1);
            const Account *head = postable[pick(rng)];
            const int day = 1 + (entryNumber % 28);
            const QByteArray fecha =
                QDate(2024, month, day).toString(Qt::ISODate).toLatin1() + "T00:00:00";
            const QByteArray numero = QByteArray::number(entryNumber).rightJustified(8, '0');
            qint64 total = 0;
            std::vector<std::pair<const Account *, qint64>> parts;
            for (int i = 0; i < debits; ++i) {
                const qint64 amount = rare(rng) == 0 ? large(rng) : cents(rng) * 100;
                total += amount;
                parts.emplace_back(postable[pick(rng)], amount);
            }
            parts.emplace_back(head, total);
            int seq = 0;
            for (const auto &[acc, amount] : parts) {
                const bool credit = ++seq == int(parts.size()) && parts.size() > 1;
                ins.integer(1, month);
                ins.integer(2, entryNumber);
                ins.text(3, marca);
                ins.text(4, acc->code);
                ins.integer(5, seq);
                ins.text(6, fecha);
                ins.text(7, credit ? QByteArrayLiteral("H") : QByteArrayLiteral("D"));
                ins.money(8, amount);
                ins.text(9, head->code);
                ins.money(10, total);
                (credit ? totals.credits : totals.debits) += amount;
                ++totals.lines;
                ins.text(11, QByteArrayLiteral("Movimiento generado"));
                ins.text(12, numero);
                ins.run();
                if (++written >= journalLines)
                    break;
            }
        }
    }

    for (const QByteArray &sql : indexSql)
        f.exec(QString::fromUtf8(sql));
    f.exec(QStringLiteral("COMMIT"));
    f.exec(QStringLiteral("ANALYZE"));
    return totals;
}

// The journal read back through the database layer gives every amount as written: its
// debits and credits the totals written, each entry balanced to the ten-thousandth.
void checkJournal(const QString &name, const JournalTotals &written)
{
    ado::Connection cn;
    cn.Open(ado::EmbeddedStore::connectionString(name));
    ado::Recordset rs = cn.Execute(QStringLiteral(
        "SELECT COUNT(*) AS N, SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE 0 END) AS D, "
        "SUM(CASE WHEN [DEBE-HABER] = 'H' THEN IMPORTE ELSE 0 END) AS H FROM MV_ASIENTOS"));
    const auto units = [](const QVariant &v) {
        return v.isNull() ? __int128(0) : __int128(v.value<platform::Currency>().units);
    };
    const bool same = rs.value(QStringLiteral("N")).toLongLong() == written.lines
        && units(rs.value(QStringLiteral("D"))) == written.debits
        && units(rs.value(QStringLiteral("H"))) == written.credits;
    ado::Recordset open = cn.Execute(QStringLiteral(
        "SELECT COUNT(*) AS N FROM (SELECT MES_OPERATIVO FROM MV_ASIENTOS GROUP BY "
        "MES_OPERATIVO, [NUMERO ASIENTO] HAVING SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE "
        "ELSE -IMPORTE END) <> 0) t"));
    if (!same || open.value(QStringLiteral("N")).toLongLong() != 0)
        throw platform::VbError(
            ado::adErrProviderFailed,
            QStringLiteral("El diario generado en %1 no se lee como se escribió: %2 asientos "
                           "no balancean")
                .arg(name)
                .arg(open.value(QStringLiteral("N")).toLongLong()),
            QStringLiteral("planor_db"));
}

} // namespace

QStringList schemaScripts(const QString &kind)
{
    const QString k = scriptKind(kind);
    if (k.isEmpty())
        return {};
    // Replication targets are built from the company schema itself, so the tables they
    // repeat can never drift from the company's.
    const QString file = k == QLatin1String("pos") ? QStringLiteral("company") : k;
    return {resourceText(QStringLiteral("schema/%1.sql").arg(file))};
}

QStringList demoScripts(const QString &kind)
{
    const QString k = scriptKind(kind);
    if (k.isEmpty())
        return {};
    return {resourceText(QStringLiteral("demo/%1.sql").arg(k))};
}

QString demoCompanyName()
{
    return QStringLiteral("DEMO");
}

QList<DemoDatabase> demoDatabases()
{
    return {
        {demoCompanyName(), QStringLiteral("company")},
        {QStringLiteral("QV_ESTADISTICAS"), QStringLiteral("statistics")},
        {QStringLiteral("DEMO_PV1"), QStringLiteral("pos")},
        {QStringLiteral("DEMO_PV2"), QStringLiteral("pos")},
        {QStringLiteral("DEMO_GRUPO"), QStringLiteral("group")},
    };
}

void ensureDemoDatabases()
{
    for (const DemoDatabase &d : demoDatabases()) {
        if (ado::EmbeddedStore::databaseExists(d.name))
            continue;
        try {
            ado::EmbeddedStore::createDatabase(d.name,
                                               schemaScripts(d.kind) + demoScripts(d.kind));
        } catch (const platform::VbError &) {
            // Another program creating the demo at the same time put it in place first.
            if (!ado::EmbeddedStore::databaseExists(d.name))
                throw;
        }
    }
}

void ensureDemoQueryMasks(const QString &folder)
{
    // One fixed record: the table, the columns (the first searches and sorts) and no
    // condition of its own, so the caller's filter applies. Blanks pad every field.
    QByteArray record(query::kLargoRegistroMascara, ' ');
    record.replace(query::kPosTabla, 6, "PLANOR");
    const QByteArray columns =
        "CODIGO|DESCRIPCION|CODIGOOPCIONAL|TITULO|UsaCCostos|MedioDePago|Moneda|DADA_DE_BAJA";
    record.replace(query::kPosCampos, columns.size(), columns);
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += QStringLiteral("consultas.qvr");
    const platform::FileWrite written = platform::writeWholeFile(path, record, false, 0600);
    if (!written.ok && !written.existed)
        throw platform::VbError(ado::adErrProviderFailed, written.error,
                                QStringLiteral("planor_db"));
}

void generateLargeCompany(const QString &name, int accounts, int journalLines)
{
    if (!ado::EmbeddedStore::isValidName(name))
        throw platform::VbError(ado::adErrProviderFailed,
                                QStringLiteral("Nombre de base de datos no válido: %1").arg(name),
                                QStringLiteral("planor_db"));
    if (ado::EmbeddedStore::databaseExists(name))
        throw platform::VbError(ado::adErrProviderFailed,
                                QStringLiteral("La base de datos %1 ya existe").arg(name),
                                QStringLiteral("planor_db"));
    JournalTotals written;
    ado::EmbeddedStore::createDatabase(
        name,
        schemaScripts(QStringLiteral("company"))
            + QStringList{resourceText(QStringLiteral("demo/large.sql"))},
        [&](const QString &file) {
            SqliteFile f(file);
            written = fillLargeCompany(f, std::max(0, accounts), std::max(0, journalLines));
        });
    try {
        checkJournal(name, written);
    } catch (...) {
        ado::EmbeddedStore::dropDatabase(name);
        throw;
    }
}

} // namespace db
