// Statements run with bound values: each value reaches its column as the value it is,
// whatever characters a text holds, on the embedded engine and on a SQL Server.

#include "DbFixture.h"
#include "ServidorMssql.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "platform/Amounts.h"

#include <QDateTime>
#include <QTest>

using namespace ado;

namespace {

const QString kTabla =
    QStringLiteral("CREATE TABLE B (id int NOT NULL PRIMARY KEY, t varchar(30) NULL, "
                   "n nvarchar(30) NULL, d numeric(18,4) NULL, m money NULL, "
                   "f datetime NULL, e int NULL, b bit NULL)");

const QString kInserta =
    QStringLiteral("INSERT INTO B (id, t, n, d, m, f, e, b) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

QVariantList fila(int id, const QVariant &t, const QVariant &n, const QVariant &d,
                  const QVariant &m, const QVariant &f, const QVariant &e, const QVariant &b)
{
    return {id, t, n, d, m, f, e, b};
}

// What a row reads back as, one text per column (Null as "<null>").
QStringList leida(Connection &cn, int id)
{
    Recordset rs =
        cn.Execute(QStringLiteral("SELECT t, n, d, m, f, e, b FROM B WHERE id = %1").arg(id));
    QStringList l;
    for (int i = 0; i < 7; ++i) {
        const QVariant v = rs.Fields(i).Value();
        if (v.isNull())
            l << QStringLiteral("<null>");
        else if (v.typeId() == QMetaType::QDateTime)
            l << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (i == 6)
            l << (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (const auto exacto = platform::exactText(v); exacto && i >= 2)
            l << *exacto;
        else
            l << v.toString();
    }
    return l;
}

} // namespace

class TstBoundExecute : public QObject, testsupport::DbFixture {
    Q_OBJECT

    // The checks of one connection, on the embedded engine or on the server.
    static void compruebaValores(Connection &cn)
    {
        const QDateTime fecha(QDate(2024, 2, 29), QTime(13, 45, 10));
        struct Caso {
            const char *nombre;
            QVariantList valores;
            QStringList esperado;
        };
        const std::vector<Caso> casos = {
            {"texts that look like SQL",
             fila(1, QStringLiteral("O'Brien' OR 1=1 --"), QStringLiteral("¿Qué? ñandú"),
                  QVariant::fromValue(*platform::Decimal::fromText("1234.5678")),
                  QVariant::fromValue(*platform::Currency::fromText("-0.0001")), fecha, 42, true),
             {"O'Brien' OR 1=1 --", "¿Qué? ñandú", "1234.5678", "-0.0001", "2024-02-29 13:45:10",
              "42", "true"}},
            {"empty texts and nulls",
             fila(2, QString(QLatin1String("")), QString(QLatin1String("")), QVariant(),
                  QVariant(), QVariant(), QVariant(), false),
             {"", "", "<null>", "<null>", "<null>", "<null>", "false"}},
            {"numbers held as such",
             fila(3, QStringLiteral("?"), QStringLiteral("'?'"), 12.5, qlonglong(3),
                  QDate(2000, 1, 2), qlonglong(-7), 0),
             {"?", "'?'", "12.5", "3", "2000-01-02 00:00:00", "-7", "false"}},
        };
        long afectadas = 0;
        for (const Caso &c : casos) {
            cn.Execute(kInserta, c.valores, &afectadas);
            QCOMPARE(afectadas, 1L);
            QCOMPARE(leida(cn, c.valores.first().toInt()), c.esperado);
        }
        // A mark inside a literal or a bracketed name is no mark.
        cn.Execute(QStringLiteral("UPDATE B SET t = ? WHERE [id] = ? AND n <> 'a?b'"),
                   {QStringLiteral("x?y"), 1}, &afectadas);
        QCOMPARE(afectadas, 1L);
        QCOMPARE(leida(cn, 1).first(), QString("x?y"));
        // A value that its column cannot take is refused as the server refuses it.
        const platform::VbError e = testsupport::raised(
            [&] { cn.Execute(QStringLiteral("UPDATE B SET e = ? WHERE id = 1"), {"doce"}); });
        QVERIFY(e.Number != 0);
        QCOMPARE(leida(cn, 1).at(5), QString("42"));
    }

private slots:
    void cleanup() { tearDown(); }

    void valoresEnElMotorEmbebido()
    {
        setUpDb("LIGADOS", {kTabla});
        compruebaValores(*cn);
        // As many values as marks: anything else is refused before the statement runs.
        const platform::VbError e = testsupport::raised([&] {
            cn->Execute(QStringLiteral("DELETE FROM B WHERE id = ?"), {1, 2});
        });
        QVERIFY(e.Number != 0);
        QCOMPARE(cn->Execute("SELECT COUNT(*) AS n FROM B").value("n").toInt(), 3);
    }

    void valoresEnElServidor()
    {
        PLANOR_SKIP_WITHOUT_MSSQL();
        const testsupport::BaseServidor base(*testsupport::ServidorMssql::delEntorno(), "LIG",
                                             {kTabla});
        auto conexion = base.open();
        compruebaValores(*conexion);
        conexion->Close();
    }
};

PLANOR_TEST_CLASS(TstBoundExecute)
#include "tst_bound_execute.moc"
