// The save of an account without the window: a panel's values checked, collected and
// written with their cost-centre, access, audit and replication rows; the refusals; the
// stored encodings of the panel's choices; a transaction that fails writes nothing.

#include "EmpresaGrupos.h"
#include "TestRegistry.h"

#include "accounts/AccountSave.h"
#include "accounts/RegistroCuenta.h"
#include "platform/Dialogs.h"
#include "rules/KXDLL.h"

#include <QTest>

using namespace accounts;

namespace {

// Each test fills an AccountPanel through panel and drives AccountSave in order. collect checks
// and gathers the values and returns a refusal or nothing. write runs the transaction and reports
// Committed, Failed or ChangedMeanwhile. replicate copies what was written to the destination
// companies. Nothing reaches the tables before write, and after a refused collect, write returns
// Failed. Results are read back as rows of values joined by bars, with <null> for a null.
const QString kNueva = QStringLiteral("11010199");       // free, under the title 110101
const QString kConAsientos = QStringLiteral("11010101"); // postable, with journal lines
const QString kTitulo = QStringLiteral("110101");        // title with accounts under it

// The row as the window keeps it when it loads the account.
chart::AccountRow cargada(const QString &codigo)
{
    // Taken before any other change, this row is what write compares the stored row with; a change
    // made after it makes write return ChangedMeanwhile.
    return chart::AccountStore::find(codigo);
}

AccountPanel panel(const QString &codigo, bool nueva)
{
    // Description Caja chica, the code in the code box, index and currency at the first list entry
    // and no payment type; a panel that is not new is marked as a change.
    AccountPanel p;
    p.boxes = {{QStringLiteral("DESCRIPCION"), QStringLiteral("Caja chica")},
               {QStringLiteral("Codigo"), codigo},
               {QStringLiteral("CodigoOpcional"), QString()},
               {QStringLiteral("CuentaPrincipal"), QString()},
               {QStringLiteral("CodTarjeta_ConcAuto"), QString()}};
    p.codeBox = codigo;
    p.isNew = nueva;
    p.isChange = !nueva;
    p.indexPosition = 0;
    p.paymentPosition = tpNinguno;
    p.currencyPosition = 0;
    return p;
}

// Members are built in declaration order, so reglas and columnas exist before grabacion receives
// them. The view lambda returns the given view type whatever it is asked, which lets
// storedEncodings choose PR or CL.
struct Guardado {
    rules::KXDLL reglas;
    // The table's columns, as the window knows them: they value the description.
    chart::AccountRow columnas = chart::AccountStore::columns();
    AccountSave grabacion;
    explicit Guardado(const QString &tipoVista = QString())
        : grabacion(reglas, columnas, QStringLiteral("   1"),
                    [tipoVista](const QString &) { return tipoVista; })
    {
    }
};

} // namespace

class TstAccountSave : public QObject {
    Q_OBJECT

private slots:
    void newAccountWithItsRowsEverywhere()
    {
        EmpresaGrupos g;
        Guardado s;
        AccountPanel p = panel(kNueva, true);
        p.usesCostCentres = true;
        // An empty optional means no refusal.
        QVERIFY(!s.grabacion.collect(kNueva, p));
        // Collecting writes nothing.
        QVERIFY(g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '11010199'").toInt() == 0);
        QCOMPARE(s.grabacion.write(), AccountSave::Written::Committed);
        // No payment type stores a null MedioDePago, and using cost centres adds one PLANORCCOSTO
        // row: centre 1 at zero percent.
        QCOMPARE(g.filas("SELECT DESCRIPCION, TITULO, UsaCCostos, MedioDePago FROM PLANOR "
                         "WHERE CODIGO = '11010199'"),
                 QStringList{"Caja chica|false|true|<null>"});
        QCOMPARE(g.filas("SELECT CCOSTO, PORCENTAJE FROM PLANORCCOSTO WHERE CODIGO = "
                         "'11010199'"),
                 QStringList{"1|0"});
        // The distinct groups of the code's prefixes.
        QCOMPARE(g.filas("SELECT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA = '11010199' "
                         "ORDER BY GRUPOUSER"),
                 g.filas("SELECT DISTINCT GRUPOUSER FROM PLANOR_USUARIOS WHERE CUENTA IN "
                         "('1','11','110','1101','11010','110101','1101019') ORDER BY "
                         "GRUPOUSER"));
        // One audit row of kind A, its SYSTEMUSER holding the code twice.
        QCOMPARE(g.filas("SELECT TIPO_ACCION, SYSTEMUSER FROM V_MV_CPTEACCIONES WHERE "
                         "SYSTEMUSER LIKE '11010199%'"),
                 QStringList{"A|11010199 11010199"});
        // Replication writes the row into each destination company and leaves the
        // pending-replication table empty.
        s.grabacion.replicate();
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(
                g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010199'", b).toString(),
                QStringLiteral("Caja chica"));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("titulo");
        QTest::addColumn<bool>("nueva");
        QTest::addColumn<bool>("cambio");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("title with journal lines")
            << kConAsientos << true << false << true
            << "La cuenta no puede cambiarse a Título porque tiene movimientos registrados!!!";
        QTest::newRow("postable with deeper accounts")
            << kTitulo << false << false << true
            << "No puede cambiar el tipo de cuenta porque existe un nivel inferior";
        // A code that is neither new nor a change gets a refusal with an empty message, after a
        // logged warning. ignoreMessage both expects that warning and keeps it out of the output.
        QTest::newRow("neither new nor known") << kNueva << false << false << false << "";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, titulo);
        QFETCH(bool, nueva);
        QFETCH(bool, cambio);
        QFETCH(QString, mensaje);
        EmpresaDemo e;
        const QVariant antes = e.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES");
        Guardado s;
        AccountPanel p = panel(codigo, nueva);
        p.isChange = cambio;
        p.title = titulo;
        if (mensaje.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "save called with no account mode");
        const std::optional<SaveRefusal> rechazo = s.grabacion.collect(codigo, p);
        QVERIFY(rechazo);
        QCOMPARE(rechazo->message, mensaje);
        // Only a refusal that has a message carries the critical style.
        if (!mensaje.isEmpty())
            QCOMPARE(rechazo->style, int(platform::vbCritical));
        QCOMPARE(s.grabacion.write(), AccountSave::Written::Failed);
        // Neither the audit rows nor TITULO moved: the title stays 1 and the other codes 0.
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES"), antes);
        QCOMPARE(e.valor("SELECT TITULO FROM PLANOR WHERE CODIGO = '" + codigo + "'").toInt(),
                 codigo == kTitulo ? 1 : 0);
    }

    // What the panel's choices store, on a new postable account unless said otherwise.
    void storedEncodings_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<int>("indice");
        QTest::addColumn<int>("pago");
        QTest::addColumn<bool>("titulo");
        QTest::addColumn<QString>("vista");
        QTest::addColumn<QString>("columnas");
        QTest::addColumn<QString>("esperado");
        const QString indices = "AJUSTE, INDICE";
        // With AJUSTE 1, INDICE stores the list position plus one, so position 2 stores 3, and
        // position -1 stores 2. With AJUSTE 0, INDICE stores 0 whatever position was chosen.
        QTest::newRow("adjustable, no index chosen")
            << "1" << -1 << 0 << false << "" << indices << "true|2";
        QTest::newRow("adjustable, third index")
            << "1" << 2 << 0 << false << "" << indices << "true|3";
        QTest::newRow("not adjustable") << "0" << 3 << 0 << false << "" << indices << "false|0";
        const QString pago = "MedioDePago, TipoVista, LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS";
        // Interbank debits store view BC even though the lookup gives PR. Other payment types
        // store the lookup's view, and PR marks the purchases VAT book while CL marks the sales
        // one.
        QTest::newRow("interbank is view BC")
            << "0" << 0 << int(tpDebitosBancarios) << false << "PR" << pago << "DB|BC|false|false";
        QTest::newRow("suppliers' view")
            << "0" << 0 << int(tpCheque) << false << "PR" << pago << "CH|PR|true|false";
        QTest::newRow("customers' view")
            << "0" << 0 << int(tpEfectivo) << false << "CL" << pago << "EF|CL|false|true";
        // A title stores neither a payment type nor a view, yet its CL view still marks the sales
        // book.
        QTest::newRow("title has no view")
            << "0" << 0 << int(tpNinguno) << true << "CL" << pago << "<null>|<null>|false|true";
    }
    void storedEncodings()
    {
        QFETCH(QString, ajuste);
        QFETCH(int, indice);
        QFETCH(int, pago);
        QFETCH(bool, titulo);
        QFETCH(QString, vista);
        QFETCH(QString, columnas);
        QFETCH(QString, esperado);
        EmpresaGrupos g;
        Guardado s(vista);
        AccountPanel p = panel(kNueva, true);
        p.adjustable = ajuste;
        p.indexPosition = indice;
        p.paymentPosition = pago;
        p.title = titulo;
        QVERIFY(!s.grabacion.collect(kNueva, p));
        QCOMPARE(s.grabacion.write(), AccountSave::Written::Committed);
        QCOMPARE(g.filas("SELECT " + columnas + " FROM PLANOR WHERE CODIGO = '11010199'"),
                 QStringList{esperado});
    }

    void keptValuesStayOnAChange()
    {
        EmpresaGrupos g;
        g.ejecuta("UPDATE PLANOR SET AJUSTE = 1, INDICE = 9, Moneda = '  77' WHERE CODIGO = "
                  "'11010101'");
        Guardado s;
        AccountPanel p = panel(kConAsientos, false);
        // Positions of -1 with the keeps flags set make the save write back the loaded row's
        // values, INDICE 9 and the currency, instead of a list entry.
        p.loaded = cargada(kConAsientos);
        p.adjustable = QStringLiteral("1");
        p.indexPosition = -1;
        p.keepsIndex = true;
        p.currencyPosition = -1;
        p.keepsCurrency = true;
        QVERIFY(!s.grabacion.collect(kConAsientos, p));
        QCOMPARE(s.grabacion.write(), AccountSave::Written::Committed);
        QCOMPARE(g.filas("SELECT DESCRIPCION, INDICE, Moneda FROM PLANOR WHERE CODIGO = "
                         "'11010101'"),
                 QStringList{"Caja chica|9|77"});
    }

    // Someone else changed the row after it was loaded: the change is not written over it.
    void changeOverAnotherUsersChangeIsRefused()
    {
        EmpresaGrupos g;
        Guardado s;
        AccountPanel p = panel(kConAsientos, false);
        p.loaded = cargada(kConAsientos);
        g.ejecuta("UPDATE PLANOR SET DESCRIPCION = 'Otro usuario' WHERE CODIGO = '11010101'");
        // collect still accepts the panel; only write finds that the stored row no longer matches
        // the loaded one.
        QVERIFY(!s.grabacion.collect(kConAsientos, p));
        QCOMPARE(s.grabacion.write(), AccountSave::Written::ChangedMeanwhile);
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString(),
                 QStringLiteral("Otro usuario"));
    }

    void failedTransactionLeavesNothing()
    {
        EmpresaGrupos g;
        // A trigger makes the cost-centre table refuse its row: the whole save is rolled back.
        // (The audit table refusing its row never stops a save: tst_fila_accion.)
        g.ejecutaSqlite("CREATE TRIGGER no_ccosto BEFORE INSERT ON PLANORCCOSTO "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // One box is expected and answered OK; allUsed afterwards checks that it was shown.
        g.empresa.dialogos.expectMsgBox(QString(), platform::vbOK);
        Guardado s;
        AccountPanel p = panel(kNueva, true);
        p.usesCostCentres = true;
        // The credit-application payment type also brings in the CTASOLICITUDCREDITO setting,
        // which is checked below to be absent too.
        p.paymentPosition = tpSolicitudCredito;
        QVERIFY(!s.grabacion.collect(kNueva, p));
        QCOMPARE(s.grabacion.write(), AccountSave::Written::Failed);
        QVERIFY(g.empresa.dialogos.allUsed());
        // Every table the save touches holds no row for the code afterwards, and the
        // pending-replication table holds none at all.
        for (const char *sql :
             {"SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '11010199'",
              "SELECT COUNT(*) FROM PLANORCCOSTO WHERE CODIGO = '11010199'",
              "SELECT COUNT(*) FROM PLANOR_USUARIOS WHERE CUENTA = '11010199'",
              "SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE",
              "SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE '11010199%'",
              "SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'CTASOLICITUDCREDITO' AND "
              "VALOR = '11010199'"})
            QCOMPARE(g.valor(QString::fromLatin1(sql)).toInt(), 0);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstAccountSave)
#include "tst_accountsave.moc"
