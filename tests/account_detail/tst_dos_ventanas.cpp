// Two additional-data windows on the same account, as two workstations meet it: a change
// of other boxes keeps the first user's change; a change of the same box, or a delete of a
// row changed since the load, is refused with the save error and the window shows the row
// as it is now. In the company and its copies.

#include "EmpresaAdicional.h"
#include "TestRegistry.h"

#include "account_detail/frmPLANORADIC.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

using account_detail::frmPLANORADIC;

namespace {

const QString kCuenta = QStringLiteral("11030101001");

QLineEdit *caja(frmPLANORADIC &w, const char *campo)
{
    return w.txt(w.IndiceDe(QLatin1String(campo)));
}

void activa(frmPLANORADIC &w)
{
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void graba(frmPLANORADIC &w)
{
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : &w, Qt::Key_F2);
}

// The account typed into the window started alone, then into a second window started
// alone, which is returned shown and active.
std::unique_ptr<frmPLANORADIC> abreAmbas(frmPLANORADIC &a, const QString &cuenta)
{
    adicional::escribe(a.txt(0), cuenta);
    std::unique_ptr<frmPLANORADIC> b(new frmPLANORADIC);
    b->FormaIndependiente = true;
    testsupport::showActive(*b, "the second additional-data window");
    adicional::escribe(b->txt(0), cuenta);
    return b;
}

} // namespace

class TstDosVentanas : public QObject {
    Q_OBJECT

    QStringList contactoYCalle(EmpresaAdicional &e, const QString &base)
    {
        return e.filas("SELECT LTRIM(RTRIM(CONTACTO)), LTRIM(RTRIM(CALLE)) FROM PLANORADIC "
                       "WHERE CODIGO = '"
                           + kCuenta + "'",
                       base);
    }

private slots:
    void segundaGrabacion_data()
    {
        QTest::addColumn<bool>("mismoCampo");
        QTest::newRow("other box") << false;
        QTest::newRow("same box") << true;
    }

    // A loads the account, then B; A saves a new contact, B a new street (and, in the
    // second case, its own contact).
    void segundaGrabacion()
    {
        QFETCH(bool, mismoCampo);
        EmpresaAdicional e;
        frmPLANORADIC &a = e.abreSola();
        const std::unique_ptr<frmPLANORADIC> b = abreAmbas(a, kCuenta);
        QVERIFY(a.Modificando() && b->Modificando());

        activa(a);
        adicional::escribe(caja(a, "CONTACTO"), QStringLiteral("Contacto A"));
        graba(a);
        QVERIFY(!a.HayError());

        activa(*b);
        if (mismoCampo)
            adicional::escribe(caja(*b, "CONTACTO"), QStringLiteral("Contacto B"));
        adicional::escribe(caja(*b, "CALLE"), QStringLiteral("Calle B"));
        if (mismoCampo)
            e.dialogos.expectMsgBox(platform::DescripcionError(ado::adErrRowNotFound),
                                    platform::vbAbort);
        graba(*b);
        QVERIFY(e.dialogos.allUsed());
        const QStringList esperado{mismoCampo ? "Contacto A|San Martín" : "Contacto A|Calle B"};
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QVERIFY2(contactoYCalle(e, base) == esperado, qPrintable(base));
        if (!mismoCampo) {
            QVERIFY(!b->HayError());
            return;
        }

        // Told as the save's error; the window keeps the account and shows the row as it
        // is now, on which the user's change saves.
        QVERIFY(e.dialogos.last().title.contains(QLatin1String("ActualizarDatos")));
        QVERIFY(b->HayError() && b->Modificando());
        QCOMPARE(caja(*b, "CONTACTO")->text(), QStringLiteral("Contacto A"));
        QCOMPARE(caja(*b, "CALLE")->text(), QStringLiteral("San Martín"));
        QCOMPARE(b->txt(0)->text(), kCuenta);
        adicional::escribe(caja(*b, "CALLE"), QStringLiteral("Calle B"));
        graba(*b);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!b->HayError());
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QVERIFY2(contactoYCalle(e, base) == QStringList{"Contacto A|Calle B"},
                     qPrintable(base));
    }

    // B, still on its old load, deletes the row after A saved over it (or deleted it): the
    // row is found as loaded or not at all, so B is told the save error, A's row stays in
    // the company and its copies, and B shows the row as it is now; deleted on that, it goes.
    void borradoSobreCargaVieja_data()
    {
        QTest::addColumn<bool>("aBorra");
        QTest::addColumn<bool>("paraCuenta");
        QTest::newRow("saved by A") << false << false;
        QTest::newRow("deleted by A") << true << false;
        QTest::newRow("saved by A, B opened for the account") << false << true;
    }
    void borradoSobreCargaVieja()
    {
        QFETCH(bool, aBorra);
        QFETCH(bool, paraCuenta);
        const QString cuenta = QStringLiteral("11030101004");
        EmpresaAdicional e;
        const auto contactos = [&] {
            QStringList out;
            for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
                out << e.filas("SELECT LTRIM(RTRIM(CONTACTO)) FROM PLANORADIC WHERE CODIGO = '"
                                   + cuenta + "'",
                               base);
            return out;
        };
        // BORRAR answered Yes; `rehusado`: then told the save error, answered Abort.
        const auto borra = [&](frmPLANORADIC &w, bool rehusado) {
            activa(w);
            e.dialogos.expectMsgBox("Confirma la baja", platform::vbYes);
            if (rehusado)
                e.dialogos.expectMsgBox(platform::DescripcionError(ado::adErrRowNotFound),
                                        platform::vbAbort);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        };
        std::unique_ptr<frmPLANORADIC> propia;
        frmPLANORADIC *b = nullptr;
        frmPLANORADIC *aa = nullptr;
        if (paraCuenta) {
            // B is the main window's: A is a second window started alone.
            b = &e.abreParaCuenta(cuenta);
            propia.reset(new frmPLANORADIC);
            propia->FormaIndependiente = true;
            testsupport::showActive(*propia, "the second additional-data window");
            adicional::escribe(propia->txt(0), cuenta);
            aa = propia.get();
        } else {
            aa = &e.abreSola();
            propia = abreAmbas(*aa, cuenta);
            b = propia.get();
        }
        frmPLANORADIC &a = *aa;
        QVERIFY(a.Modificando() && b->Modificando());

        if (aBorra) {
            borra(a, false);
        } else {
            activa(a);
            adicional::escribe(caja(a, "CONTACTO"), QStringLiteral("Guardado por 1"));
            graba(a);
        }
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!a.HayError());
        const QStringList deA = aBorra ? QStringList() : QStringList(4, "Guardado por 1");
        QCOMPARE(contactos(), deA);

        borra(*b, true);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.dialogos.last().title.contains(QLatin1String("ActualizarDatos")));
        QCOMPARE(contactos(), deA);
        QVERIFY(b->HayError());
        QCOMPARE(b->txt(0)->text(), cuenta);
        QCOMPARE(b->Modificando(), !aBorra);
        QCOMPARE(b->Nuevo(), aBorra);
        QCOMPARE(caja(*b, "CONTACTO")->text(),
                 aBorra ? QString() : QStringLiteral("Guardado por 1"));
        if (aBorra)
            return;
        borra(*b, false);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!b->HayError());
        QCOMPARE(contactos(), QStringList());
    }

    // Both windows find the account without a row; A adds it, and B's add meets A's row:
    // told as the save error, B shows A's row, on which B's change is saved.
    void filaAgregadaPorOtro()
    {
        const QString nueva = QStringLiteral("11030101901");
        EmpresaAdicional e({EmpresaAdicional::cuenta(nueva, "Otro Cliente", "CL")});
        const auto calles = [&] {
            QStringList out;
            for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
                out << e.filas(
                    "SELECT LTRIM(CALLE) FROM PLANORADIC WHERE CODIGO = '" + nueva + "'", base);
            return out;
        };
        frmPLANORADIC &a = e.abreSola();
        const std::unique_ptr<frmPLANORADIC> b = abreAmbas(a, nueva);
        QVERIFY(a.Nuevo() && b->Nuevo());

        activa(a);
        adicional::llenaObligatorios(a, QStringLiteral("Calle A"));
        graba(a);
        QVERIFY(!a.HayError());
        activa(*b);
        adicional::llenaObligatorios(*b, QStringLiteral("Calle B"));
        e.dialogos.expectMsgBox("PRIMARY KEY", platform::vbAbort);
        graba(*b);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(calles(), QStringList(4, "Calle A"));
        QVERIFY(b->HayError() && b->Modificando() && !b->Nuevo());
        QCOMPARE(caja(*b, "CALLE")->text(), QStringLiteral("Calle A"));

        adicional::escribe(caja(*b, "CALLE"), QStringLiteral("Calle B"));
        graba(*b);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(calles(), QStringList(4, "Calle B"));
    }
};

PLANOR_TEST_CLASS(TstDosVentanas)
#include "tst_dos_ventanas.moc"
