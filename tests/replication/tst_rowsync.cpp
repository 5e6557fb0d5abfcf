// The statements that bring a change's rows to a target, built from rows given by hand: no
// database is opened.

#include "TestRegistry.h"

#include "ado/Ado.h"
#include "platform/Amounts.h"
#include "platform/ErrorSteps.h"
#include "replication/ModGruposEmp.h"
#include "replication/RowSync.h"

#include <QTest>

using replication::BoundStatement;
using replication::ColumnaDestino;
using replication::Rows;
using replication::RowSync;
using replication::SyncTable;

namespace {

// A column as "NAME:type", the type an ADO number.
Rows filas(const QStringList &columnas, const QList<QVariantList> &valores)
{
    Rows r;
    for (const QString &c : columnas)
        r.addColumn(c.section(u':', 0, 0), c.section(u':', 1).toInt());
    for (const QVariantList &v : valores)
        r.addRow(std::vector<QVariant>(v.begin(), v.end()));
    return r;
}

// The target's columns; those after the bar are not inserted.
std::vector<ColumnaDestino> columnas(const QString &lista)
{
    std::vector<ColumnaDestino> c;
    const QStringList partes = lista.split(u'|');
    for (int parte = 0; parte < partes.size(); ++parte)
        for (const QString &n : partes[parte].split(u',', Qt::SkipEmptyParts))
            c.push_back({n, replication::NombreSql(n), 0, parte == 0});
    return c;
}

SyncTable planor(const QVariant &codigo = QStringLiteral("1101"))
{
    return {QStringLiteral("PLANOR"),
            replication::ObtieneCamposClave(QStringLiteral("PLANOR")),
            {QStringLiteral(" WHERE codigo = ?"), {codigo}}};
}

// A statement as text and each value with its type.
QString muestra(const std::optional<BoundStatement> &s)
{
    if (!s)
        return QStringLiteral("<none>");
    QStringList v;
    for (const QVariant &x : s->values)
        v << (x.isNull()
                  ? QStringLiteral("NULL")
                  : QString::fromLatin1(x.typeName()) + u' ' + replication::BoundLiteral(x));
    return s->text + QStringLiteral(" | ") + v.join(QStringLiteral(", "));
}

const QStringList kPlanor = {"CODIGO:200", "DESCRIPCION:200", "LIMITE:131", "FACTOR:5",
                             "ALTA:135",   "BLOQUEO:11",      "ID:3",       "OBSERVACIONES:200"};

} // namespace

class TstRowSync : public QObject {
    Q_OBJECT
private slots:
    // A value as a statement binds it, by the column's type: a text keeps every character
    // ("Null" is a text), amounts are exact, a double stays what it is, a date held as text
    // is a date, a Boolean column takes 1 or 0.
    void valores_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("ligado");
        QTest::newRow("null") << QVariant() << int(ado::adVarChar) << "NULL";
        QTest::newRow("text Null") << QVariant("Null") << int(ado::adVarChar) << "QString 'Null'";
        QTest::newRow("quotes") << QVariant("d'Oro ?") << int(ado::adVarChar)
                                << "QString 'd''Oro ?'";
        QTest::newRow("amount as text")
            << QVariant(" 1234,5678") << int(ado::adNumeric) << "platform::Decimal 1234.5678";
        QTest::newRow("not a number") << QVariant("12a") << int(ado::adNumeric) << "QString '12a'";
        QTest::newRow("big amount") << QVariant("123456789012345678.0001") << int(ado::adNumeric)
                                    << "platform::Decimal 123456789012345678.0001";
        QTest::newRow("double") << QVariant(0.1 + 0.2) << int(ado::adDouble)
                                << "double 0.30000000000000004";
        QTest::newRow("date as text") << QVariant("2024-03-05T10:20:30") << int(ado::adDBTimeStamp)
                                      << "QDateTime '2024-03-05T10:20:30'";
        const QDateTime momento(QDate(2024, 3, 5), QTime(10, 20, 30, 127));
        QTest::newRow("milliseconds") << QVariant(momento) << int(ado::adDBTimeStamp)
                                      << "QDateTime '2024-03-05T10:20:30.127'";
        QTest::newRow("bool true") << QVariant(true) << int(ado::adBoolean) << "int 1";
        QTest::newRow("bool text false") << QVariant("Falso") << int(ado::adBoolean) << "int 0";
        QTest::newRow("bool empty") << QVariant("") << int(ado::adBoolean) << "int 0";
        QTest::newRow("bool other text") << QVariant("S") << int(ado::adBoolean) << "int 1";
    }
    void valores()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, tipo);
        QFETCH(QString, ligado);
        const QVariant b = replication::BoundValue(valor, tipo);
        QCOMPARE(b.isNull()
                     ? QStringLiteral("NULL")
                     : QString::fromLatin1(b.typeName()) + u' ' + replication::BoundLiteral(b),
                 ligado);
    }

    // A new row: one insert that writes only where the key is missing, with the target's
    // insertable columns the company also has; a target without any gets none.
    void insercion_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QVariantList>("fila");
        QTest::addColumn<QString>("sentencia");
        const QVariantList fila = {"1101",       "Caja d'Oro", "1234.5678", 0.5,
                                   "2024-03-05", true,         7,           QVariant()};
        QTest::newRow("columns of both")
            << "CODIGO,DESCRIPCION,LIMITE,FACTOR,ALTA,BLOQUEO,SOLO_DESTINO|ID,OBSERVACIONES"
            << fila
            << "INSERT INTO PLANOR(CODIGO,DESCRIPCION,LIMITE,FACTOR,ALTA,BLOQUEO) SELECT "
               "?,?,?,?,?,? WHERE NOT EXISTS (SELECT 1 FROM PLANOR WHERE codigo = ?) | "
               "QString '1101', QString 'Caja d''Oro', platform::Decimal 1234.5678, double "
               "0.5, QDateTime '2024-03-05T00:00:00', int 1, QString '1101'";
        QTest::newRow("target order, names as it writes them")
            << "Descripcion,[Limite Nuevo],codigo|" << fila
            << "INSERT INTO PLANOR(Descripcion,codigo) SELECT ?,? WHERE NOT EXISTS (SELECT 1 "
               "FROM PLANOR WHERE codigo = ?) | QString 'Caja d''Oro', QString '1101', "
               "QString '1101'";
        QTest::newRow("null key") << "CODIGO,DESCRIPCION|"
                                  << QVariantList{QVariant(), "x", {}, {}, {}, {}, {}, {}}
                                  << "INSERT INTO PLANOR(CODIGO,DESCRIPCION) SELECT ?,? WHERE "
                                     "NOT EXISTS (SELECT 1 FROM PLANOR WHERE codigo IS NULL) | "
                                     "NULL, QString 'x'";
        QTest::newRow("nothing to take") << "SOLO_DESTINO|ID,CODIGO" << fila << "<none>";
    }
    void insercion()
    {
        QFETCH(QString, destino);
        QFETCH(QVariantList, fila);
        QFETCH(QString, sentencia);
        const RowSync sync(planor(), filas(kPlanor, {fila}));
        const auto cols = columnas(destino);
        const auto clave = sync.sourceKey(cols);
        QVERIFY(clave);
        QCOMPARE(muestra(sync.insertIfMissing(cols, 0, *clave)), sentencia);
    }

    // A row the target has: only the columns whose values differ, as written (a change of
    // letter case counts), the columns a point of sale keeps for itself left alone, the row
    // named by the target's own key.
    void actualizacion_data()
    {
        QTest::addColumn<QVariantList>("origen");
        QTest::addColumn<QVariantList>("destino");
        QTest::addColumn<QString>("sentencia");
        const QVariantList fila = {"1101", "Caja", "10.5", 0.5, "2024-03-05", false, 1, "x"};
        QTest::newRow("same") << fila << fila << "<none>";
        QVariantList otra = fila;
        otra[1] = "CAJA";
        otra[2] = "11.25";
        QTest::newRow("letter case, amount")
            << otra << fila
            << "UPDATE PLANOR SET LIMITE=?, DESCRIPCION=? WHERE codigo = ? | platform::Decimal "
               "11.25, QString 'CAJA', QString '1101'";
        otra = fila;
        otra[6] = 2;
        otra[7] = "y";
        QTest::newRow("kept by the target") << otra << fila << "<none>";
        otra = fila;
        otra[1] = QVariant();
        otra[4] = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 127));
        otra[5] = true;
        QTest::newRow("null, date, flag")
            << otra << fila
            << "UPDATE PLANOR SET ALTA=?, BLOQUEO=?, DESCRIPCION=? WHERE codigo = ? | "
               "QDateTime '2024-03-05T10:20:30.127', int 1, NULL, QString '1101'";
        QVariantList guardada = fila;
        guardada[0] = "1101  ";
        otra = fila;
        otra[1] = "It's";
        QTest::newRow("stored key with blanks")
            << otra << guardada
            << "UPDATE PLANOR SET CODIGO=?, DESCRIPCION=? WHERE codigo = ? | QString '1101', "
               "QString 'It''s', QString '1101  '";
    }
    void actualizacion()
    {
        QFETCH(QVariantList, origen);
        QFETCH(QVariantList, destino);
        QFETCH(QString, sentencia);
        const RowSync sync(planor(), filas(kPlanor, {origen}));
        // The target's table: its own order and a column the company lacks.
        QStringList suyas = kPlanor;
        suyas.move(1, 5);
        suyas << "SOLO_DESTINO:200";
        QVariantList suya = destino;
        suya.move(1, 5);
        suya << "local";
        QVariantList ajena(suya.size());
        ajena[0] = "9999";
        const auto porClave = sync.byKey(filas(suyas, {ajena, suya}));
        QVERIFY(porClave);
        const auto clave = sync.sourceKey(columnas("CODIGO|"));
        QVERIFY(clave);
        const auto donde = sync.find(*porClave, 0, *clave);
        QVERIFY(donde);
        QCOMPARE(*donde, size_t(1));
        QCOMPARE(muestra(sync.update(0, *porClave, *donde)), sentencia);
    }

    // A target that lacks a key column: the change's own condition names the rows; an empty
    // target takes every source row, one with rows is updated from the first. A delete takes
    // what the change names.
    void sinClaveYBorrado()
    {
        const Rows origen = filas({"CODIGO:200", "NOMBRE:200"}, {{"1", "Uno"}, {"2", "Dos"}});
        const RowSync sync(planor(), origen);
        const auto cols = columnas("NOMBRE|");
        QVERIFY(!sync.sourceKey(cols));
        QCOMPARE(muestra(sync.insert(cols, 1)),
                 QString("INSERT INTO PLANOR(NOMBRE)  VALUES (?) | QString 'Dos'"));
        QCOMPARE(muestra(sync.updateFirst(filas({"NOMBRE:200"}, {{"uno"}, {"Dos"}}))),
                 QString("UPDATE PLANOR SET NOMBRE=? WHERE codigo = ? | QString 'Uno', "
                         "QString '1101'"));
        // Its rows lack the key column: nothing is found by key.
        QVERIFY(!sync.byKey(filas({"NOMBRE:200"}, {{"Uno"}})));
        QCOMPARE(muestra(planor(42).remove()),
                 QString("DELETE FROM PLANOR WHERE codigo = ? | int 42"));
    }

    // The statement as AUX_ERR keeps it: values written in, a mark inside a literal left.
    void conValores()
    {
        const BoundStatement s{"UPDATE T SET A=?, B='?' WHERE C = ?",
                               {QString("d'Oro"), QVariant()},
                               BoundStatement::Update};
        QCOMPARE(s.withValues(), QString("UPDATE T SET A='d''Oro', B='?' WHERE C = NULL"));
    }

    // A float no column holds is refused before any statement is built from it.
    void flotanteFueraDeRango()
    {
        QVERIFY_THROWS_EXCEPTION(
            platform::VbError, filas({"CODIGO:200", "P_Factor:5"}, {{"1", qInf()}}).checkFinite());
        filas({"CODIGO:200", "P_Factor:5"}, {{"1", 1e308}}).checkFinite();
    }
};

PLANOR_GUILESS_TEST_CLASS(TstRowSync)
#include "tst_rowsync.moc"
