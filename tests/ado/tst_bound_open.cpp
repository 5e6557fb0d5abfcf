// Recordsets opened on a statement whose values are bound to its `?` marks: the same fields
// and rows as the statement written with those values as literals, on the embedded engine,
// through ODBC (Debian's SQLite driver here) and on a SQL Server.

#include "DbFixture.h"
#include "ServidorMssql.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/ConnectionString.h"
#include "platform/Amounts.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace ado;
using testsupport::raised;

namespace {

const QStringList kEsquema = {
    QStringLiteral("CREATE TABLE L (id int NOT NULL PRIMARY KEY, c char(6) NULL, "
                   "t varchar(30) NULL, n nvarchar(30) NULL, m money NULL, "
                   "d numeric(18,4) NULL, f datetime NULL, b bit NULL)"),
    QStringLiteral("INSERT INTO L VALUES (1, 'A1', 'O''Brien? OR 1=1', 'ñandú', 10.5, "
                   "1234.5678, '2024-02-29T13:45:10', 1)"),
    QStringLiteral("INSERT INTO L VALUES (2, 'B2', 'x', 'que?', -0.0001, 0, "
                   "'2000-01-02T00:00:00', 0)"),
    QStringLiteral("INSERT INTO L VALUES (3, NULL, '', 'que?', NULL, NULL, NULL, NULL)"),
};

const QString kLectura =
    QStringLiteral("SELECT id, c, t, n, m, d, f, b FROM L WHERE %1 ORDER BY id");

// One look-up: its condition with marks, the values, the same condition with the values
// written as literals, and the rows it finds.
struct Caso {
    const char *nombre;
    QString condicion;
    QVariantList valores;
    QString literal;
    QStringList ids;
    // Compares by SQL Server's rules (trailing blanks, dates as dates), which a plain SQLite
    // file reached through its ODBC driver does not follow.
    bool reglasDelServidor = false;
};

QVariant moneda(const char *texto)
{
    return QVariant::fromValue(*platform::Currency::fromText(QString::fromLatin1(texto)));
}

QVariant decimal(const char *texto)
{
    return QVariant::fromValue(*platform::Decimal::fromText(QString::fromLatin1(texto)));
}

std::vector<Caso> casos()
{
    const QDateTime fecha(QDate(2024, 2, 29), QTime(13, 45, 10));
    return {
        {"quotes and marks inside a text",
         "t = ?",
         {QStringLiteral("O'Brien? OR 1=1")},
         "t = 'O''Brien? OR 1=1'",
         {"1"}},
        {"a mark inside a literal is no mark",
         "t <> 'a?b' AND n = ?",
         {QStringLiteral("ñandú")},
         "t <> 'a?b' AND n = 'ñandú'",
         {"1"}},
        {"Null", "c = COALESCE(?, 'B2')", {QVariant()}, "c = COALESCE(NULL, 'B2')", {"2"}},
        {"an empty text is no Null", "t = ?", {QString(QLatin1String(""))}, "t = ''", {"3"}},
        {"a number", "id > ?", {1}, "id > 1", {"2", "3"}},
        {"a number in an expression", "id + ? = 3", {2}, "id + 2 = 3", {"1"}},
        {"the same with another number", "id + ? = 3", {1}, "id + 1 = 3", {"2"}},
        {"a number the translation reads",
         "CONVERT(varchar(10), f, ?) = '20240229'",
         {103},
         "CONVERT(varchar(10), f, 103) = '20240229'",
         {},
         true},
        {"the same with another style",
         "CONVERT(varchar(10), f, ?) = '20240229'",
         {112},
         "CONVERT(varchar(10), f, 112) = '20240229'",
         {"1"},
         true},
        {"a bool", "b = ?", {true}, "b = 1", {"1"}},
        {"two values",
         "c = ? OR n = ?",
         {QStringLiteral("B2"), QStringLiteral("que?")},
         "c = 'B2' OR n = 'que?'",
         {"2", "3"}},
        {"one value twice",
         "t = ? OR n = ?",
         {QStringLiteral("que?"), QStringLiteral("que?")},
         "t = 'que?' OR n = 'que?'",
         {"2", "3"}},
        {"an exact amount of money", "m = ?", {moneda("-0.0001")}, "m = -0.0001", {"2"}},
        {"an exact decimal", "d = ?", {decimal("1234.5678")}, "d = 1234.5678", {"1"}},
        {"trailing blanks against char",
         "c = ?",
         {QStringLiteral("A1   ")},
         "c = 'A1   '",
         {"1"},
         true},
        {"trailing blanks against varchar",
         "t = ?",
         {QStringLiteral("x  ")},
         "t = 'x  '",
         {"2"},
         true},
        {"a date and time", "f = ?", {fecha}, "f = '2024-02-29T13:45:10'", {"1"}, true},
        {"a date", "f < ?", {QDate(2001, 1, 1)}, "f < '20010101'", {"2"}, true},
    };
}

QString texto(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return platform::exactText(v).value_or(v.toString());
}

// The fields (name, type, defined size) and every row, as text.
QStringList leido(Recordset &rs)
{
    QStringList out, campos;
    for (int i = 0; i < rs.fieldCount(); ++i)
        campos << QStringLiteral("%1:%2:%3")
                      .arg(rs.Fields(i).Name())
                      .arg(rs.Fields(i).Type())
                      .arg(rs.Fields(i).DefinedSize());
    out << campos.join(u' ');
    for (; !rs.EOF_(); rs.MoveNext()) {
        QStringList fila;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fila << texto(rs.Fields(i).Value());
        out << fila.join(u'|');
    }
    return out;
}

QStringList ids(const QStringList &leidas)
{
    QStringList out;
    for (qsizetype i = 1; i < leidas.size(); ++i)
        out << leidas.at(i).section(u'|', 0, 0);
    return out;
}

// Every look-up on one connection, on both cursors: the rows it finds, and the same fields
// and values as its text. `repetida`, when given, checks each second open.
void compruebaCasos(Connection &cn, bool sqliteOdbc,
                    const std::function<void(const std::function<void()> &)> &repetida = {})
{
    for (const Caso &c : casos()) {
        if (sqliteOdbc && c.reglasDelServidor)
            continue;
        for (const int cursor : {adOpenForwardOnly, adOpenStatic}) {
            const QByteArray donde = QByteArray(c.nombre) + (cursor ? " (static)" : "");
            Recordset deTexto;
            deTexto.Open(kLectura.arg(c.literal), cn, cursor);
            const QStringList esperado = leido(deTexto);
            const auto abre = [&] {
                Recordset rs;
                rs.Open(kLectura.arg(c.condicion), c.valores, cn, cursor);
                QCOMPARE(rs.CursorType(), cursor);
                const QStringList l = leido(rs);
                QVERIFY2(l == esperado,
                         qPrintable(QString::fromUtf8(donde) + u'\n' + l.join(u'\n')));
            };
            abre();
            QVERIFY2(ids(esperado) == c.ids, donde.constData());
            if (repetida)
                repetida(abre);
        }
    }
}

// Values and marks that do not pair are refused before anything runs; the connection goes on.
void compruebaRechazos(Connection &cn)
{
    const struct {
        const char *nombre;
        QString sql;
        QVariantList valores;
    } rechazos[] = {
        {"a value short", "SELECT id FROM L WHERE id = ? AND c = ?", {1}},
        {"a value too many", "SELECT id FROM L WHERE id = ?", {1, 2}},
        {"marks in literals and names are none", "SELECT id AS [a?] FROM L WHERE t = '?'", {1}},
    };
    for (const auto &r : rechazos) {
        Recordset rs;
        const platform::VbError e = raised([&] { rs.Open(r.sql, r.valores, cn); });
        QVERIFY2(e.Number == adErrParameterCount, r.nombre);
        QCOMPARE(cn.errors().Count(), 1);
        QCOMPARE(cn.errors().Item(0).SQLState, QStringLiteral("07002"));
        QCOMPARE(rs.State(), int(adStateClosed));
    }
    Recordset todas;
    todas.Open(QStringLiteral("SELECT id FROM L WHERE id > ?"), {0}, cn, adOpenStatic);
    QCOMPARE(todas.RecordCount(), 3L);
}

// A row changed through a recordset opened with bound values, found again by its key.
void compruebaEscritura(Connection &cn)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM L WHERE c = ?"), {QStringLiteral("B2")}, cn,
            adOpenKeyset, adLockOptimistic);
    QCOMPARE(rs.RecordCount(), 1L);
    rs.Fields(QStringLiteral("t")).setValue(QStringLiteral("y'?"));
    rs.Update();
    QCOMPARE(testsupport::allRows(cn, QStringLiteral("SELECT t FROM L WHERE id = 2")),
             QStringList{QStringLiteral("y'?")});
}

} // namespace

class TstBoundOpen : public QObject, testsupport::DbFixture {
    Q_OBJECT

private slots:
    void cleanup() { tearDown(); }

    void motorEmbebido()
    {
        setUpDb(QStringLiteral("ABRE"), {kEsquema.join(QStringLiteral("\nGO\n"))});
        // Each open run again is neither translated nor prepared again.
        compruebaCasos(*cn, false, [&](const std::function<void()> &abre) {
            const quint64 antes = cn->statementsPrepared();
            abre();
            QCOMPARE(cn->statementsPrepared(), antes);
        });
        compruebaRechazos(*cn);
        compruebaEscritura(*cn);
    }

    // A look-up by code, its values changing, prepares its statement once.
    void unaBusquedaSePreparaUnaVez()
    {
        setUpDb(QStringLiteral("ABRE"), {kEsquema.join(QStringLiteral("\nGO\n"))});
        const quint64 antes = cn->statementsPrepared();
        QStringList vistos;
        for (const char *codigo : {"A1", "B2", "C3", "A1"}) {
            Recordset rs;
            rs.Open(QStringLiteral("SELECT id FROM L WHERE c = ?"), {QString::fromLatin1(codigo)},
                    *cn);
            vistos << (rs.EOF_() ? QStringLiteral("-") : rs.Fields(0).Value().toString());
        }
        QCOMPARE(vistos, (QStringList{"1", "2", "-", "1"}));
        QCOMPARE(cn->statementsPrepared() - antes, quint64(1));
        // So does one by a number: the number is bound, not written into the statement.
        vistos.clear();
        for (const int id : {2, 7, 3, 2}) {
            Recordset rs;
            rs.Open(QStringLiteral("SELECT t FROM L WHERE id = ?"), {id}, *cn);
            vistos << (rs.EOF_() ? QStringLiteral("-") : rs.Fields(0).Value().toString());
        }
        QCOMPARE(vistos, (QStringList{"x", "-", "", "x"}));
        QCOMPARE(cn->statementsPrepared() - antes, quint64(2));
    }

    // A read that binds one value twice (a code and the range under it) is prepared once
    // and reads what its written text reads, value after value. A search by LIKE that
    // repeats its pattern still runs with its values written, as the substring index needs.
    void unValorRepetidoSePreparaUnaVez()
    {
        setUpDb(QStringLiteral("ABRE"),
                {QStringLiteral("CREATE TABLE P (c varchar(12) NOT NULL PRIMARY KEY, d "
                                "varchar(20) NULL)\nGO\nINSERT INTO P VALUES ('13020399', "
                                "'a'), ('1302039901', 'b'), ('13020499', 'c'), ('1302049901', "
                                "'d'), ('11010199', 'e'), ('1302039A', 'f')")});
        const QString debajo = QStringLiteral("SELECT TOP 1 c FROM P WHERE c > ? AND c < ? AND "
                                              "SUBSTRING(c, 1, 8) = ? AND LEN(c) > 8 ORDER BY c");
        const auto lee = [&](const QString &sql, const QVariantList &valores) {
            Recordset rs;
            if (valores.isEmpty())
                rs.Open(sql, *cn);
            else
                rs.Open(sql, valores, *cn);
            return rs.EOF_() ? QStringLiteral("-") : rs.Fields(0).Value().toString();
        };
        const char *codigos[] = {"13020399", "13020499", "11010199", "13020399"};
        const auto valores = [](const QString &c) { return QVariantList{c, c.left(7) + u'A', c}; };
        const quint64 antes = cn->statementsPrepared();
        QStringList vistos;
        for (const char *codigo : codigos)
            vistos << lee(debajo, valores(QString::fromLatin1(codigo)));
        QCOMPARE(cn->statementsPrepared() - antes, quint64(1));
        QCOMPARE(vistos, (QStringList{"1302039901", "1302049901", "-", "1302039901"}));
        for (const char *codigo : codigos) {
            QString escrita = debajo;
            for (const QVariant &v : valores(QString::fromLatin1(codigo)))
                escrita.replace(escrita.indexOf(u'?'), 1, u'\'' + v.toString() + u'\'');
            QCOMPARE(lee(escrita, {}), vistos.takeFirst());
        }

        const QString busca = QStringLiteral("SELECT c FROM P WHERE c LIKE ? OR d LIKE ?");
        const quint64 antesBusca = cn->statementsPrepared();
        for (const char *patron : {"%0399%", "%0499%"})
            lee(busca, {QString::fromLatin1(patron), QString::fromLatin1(patron)});
        QCOMPARE(cn->statementsPrepared() - antesBusca, quint64(2));
    }

    // Numbers the translation itself reads (a length, a style, a count of rows) give the
    // fields and rows of the statement written with them, value after value.
    void numerosQueLeeLaTraduccion()
    {
        setUpDb(QStringLiteral("ABRE"), {kEsquema.join(QStringLiteral("\nGO\n"))});
        const struct {
            QString sql;
            QVariantList valores;
        } casos[] = {
            {"SELECT LEFT(t, ?) AS x, id FROM L WHERE id = 1", {3}},
            {"SELECT LEFT(t, ?) AS x, id FROM L WHERE id = 1", {5}},
            {"SELECT CONVERT(varchar(10), f, ?) AS x FROM L WHERE id = 1", {103}},
            {"SELECT CONVERT(varchar(10), f, ?) AS x FROM L WHERE id = 1", {112}},
            {"SELECT CAST(t AS varchar(?)) AS x FROM L WHERE id = 1", {3}},
            {"SELECT CAST(t AS varchar(?)) AS x FROM L WHERE id = 1", {5}},
            {"SELECT CAST(m AS decimal(18, ?)) AS x FROM L WHERE id = 1", {2}},
            {"SELECT CAST(m AS decimal(18, ?)) AS x FROM L WHERE id = 1", {3}},
            {"SELECT CAST(c AS char(?)) AS x FROM L WHERE id = 1", {4}},
            {"SELECT CAST(c AS char(?)) AS x FROM L WHERE id = 1", {3}},
            {"SELECT TOP (?) id FROM L ORDER BY id", {1}},
            {"SELECT TOP (?) id FROM L ORDER BY id", {2}},
            {"SELECT id, REPLICATE(c, ?) AS r FROM L WHERE id < ? ORDER BY id", {2, 3}},
            {"SELECT id, REPLICATE(c, ?) AS r FROM L WHERE id < ? ORDER BY id", {3, 2}},
        };
        for (const auto &c : casos) {
            QString escrita = c.sql;
            for (const QVariant &v : c.valores)
                escrita.replace(escrita.indexOf(u'?'), 1, v.toString());
            Recordset deTexto, ligado;
            deTexto.Open(escrita, *cn);
            ligado.Open(c.sql, c.valores, *cn);
            QCOMPARE(leido(ligado), leido(deTexto));
        }
    }

    // One look-up run again and again, its values changing what they read as (a bit as a
    // number or as TRUE and FALSE, a day as digits, in the session's order or with its
    // time) and back, and the session's order of days changing between two runs of the
    // same values: each run gives the rows of the statement written with its values.
    void cadaValorSeLeeComoSuLiteral()
    {
        setUpDb(QStringLiteral("ABRE"), {kEsquema.join(QStringLiteral("\nGO\n"))});
        const QString sql = QStringLiteral("SELECT id FROM L WHERE b = ? AND f >= ? ORDER BY id");
        const QStringList valores = {
            "1", "20000102",   "FALSE", "01/01/2000", "TRUE", "2024-02-29T13:45:10",
            "0", "01/02/2000", "1",     "20000102"};
        for (const char *orden : {"mdy", "dmy"}) {
            cn->Execute(QStringLiteral("SET DATEFORMAT %1").arg(QLatin1String(orden)));
            for (qsizetype i = 0; i < valores.size(); i += 2) {
                const QString &bit = valores.at(i);
                const QString &dia = valores.at(i + 1);
                Recordset deTexto, ligado;
                deTexto.Open(kLectura.arg(QStringLiteral("b = '%1' AND f >= '%2'").arg(bit, dia)),
                             *cn);
                ligado.Open(sql, {bit, dia}, *cn);
                const QStringList esperado = ids(leido(deTexto));
                QVERIFY2(ids(leido(ligado)) == esperado,
                         qPrintable(QLatin1String(orden) + u' ' + bit + u' ' + dia + u' '
                                    + esperado.join(u',')));
            }
        }
    }

    // A forward-only recordset asked to go back runs its statement again, with its values.
    void vueltaAtrasConValores()
    {
        setUpDb(QStringLiteral("ABRE"), {kEsquema.join(QStringLiteral("\nGO\n"))});
        Recordset rs;
        rs.Open(QStringLiteral("SELECT id FROM L WHERE t <> ? ORDER BY id"),
                {QStringLiteral("O'Brien? OR 1=1")}, *cn);
        rs.MoveNext();
        QCOMPARE(rs.Fields(0).Value().toInt(), 3);
        rs.MovePrevious();
        QCOMPARE(rs.Fields(0).Value().toInt(), 2);
        rs.MoveLast();
        QCOMPARE(rs.Fields(0).Value().toInt(), 3);
        QCOMPARE(rs.RecordCount(), 2L);
    }

    void odbcSobreSqlite()
    {
        QTemporaryDir carpeta;
        Connection odbc;
        odbc.Open(QStringLiteral("Provider=%1;Data Source=\"%2\";")
                      .arg(QLatin1String(sqliteOdbcProvider), carpeta.filePath("ligados.db")));
        for (const QString &sentencia : kEsquema)
            odbc.Execute(sentencia);
        compruebaCasos(odbc, true);
        compruebaRechazos(odbc);
        compruebaEscritura(odbc);
        odbc.Close();
    }
};

// The same on a SQL Server, reached through ODBC and FreeTDS.
class TstBoundOpenMssql : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PLANOR_SKIP_WITHOUT_MSSQL(); }

    void servidor()
    {
        const testsupport::BaseServidor base(*testsupport::ServidorMssql::delEntorno(),
                                             QStringLiteral("ABRE"), kEsquema);
        auto cn = base.open();
        compruebaCasos(*cn, false);
        compruebaRechazos(*cn);
        compruebaEscritura(*cn);
        cn->Close();
    }
};

PLANOR_GUILESS_TEST_CLASS(TstBoundOpen)
PLANOR_GUILESS_TEST_CLASS(TstBoundOpenMssql)
#include "tst_bound_open.moc"
