// A copy that refuses a change: a point of sale whose account table refuses some names. The
// refusal is told once, as the save meets it; the point of sale still takes the next change,
// and nothing of the refused one comes back at a later save or at the program's next start.

#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "replication/Pendientes.h"
#include "startup/KXStuffContable.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using accounts::FrmPLANOR;

namespace {

QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

// NUEVO, the code, the name, F2: a new account as a user saves it.
void grabaNueva(FrmPLANOR &w, const QString &codigo, const QString &nombre)
{
    ventana::clickEnBarra(w, "NUEVO");
    ventana::escribeCodigo(w, codigo);
    QVERIFY2(w.lNuevo(), qPrintable(codigo));
    QLineEdit *caja = w.txt(0);
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, nombre);
    QTest::keyClick(conFoco(w), Qt::Key_F2);
}

} // namespace

class TstCopiaRechaza : public QObject {
    Q_OBJECT

private slots:
    void refusalIsToldOnceAndNeverHoldsBackTheNextChange()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        g.ejecutaSqlite("CREATE TRIGGER rechaza BEFORE INSERT ON PLANOR WHEN NEW.DESCRIPCION "
                        "LIKE 'RECHAZO%' BEGIN SELECT RAISE(ABORT, 'nombre rechazado'); END",
                        "DEMO_PV1");
        // The databases that hold the account.
        const auto enDestinos = [&](const QString &codigo) {
            QStringList en;
            for (const QString &b : EmpresaGrupos::kDestinos)
                if (g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '" + codigo + "'", b)
                        .toInt())
                    en << b;
            return en;
        };

        e.dialogos.expectMsgBox("Error en base de datos ", platform::vbOK);
        grabaNueva(w, "11010197", "RECHAZO uno");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.dialogos.last().prompt.contains("nombre rechazado"));
        QCOMPARE(e.dialogos.last().title, QString("Atencion"));
        QVERIFY(!w.lHayError());
        QCOMPARE(enDestinos("11010197"), (QStringList{"DEMO_PV2", "DEMO_GRUPO"}));
        // A refused insert is told, never written to AUX_ERR.
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 0);

        // The next save: no box, and the point of sale that refused the first takes it.
        const size_t cajas = e.dialogos.shown().size();
        grabaNueva(w, "11010196", "Acepta dos");
        QCOMPARE(e.dialogos.shown().size(), cajas);
        QVERIFY(!w.lHayError());
        QCOMPARE(enDestinos("11010196"), EmpresaGrupos::kDestinos);
        QCOMPARE(enDestinos("11010197"), (QStringList{"DEMO_PV2", "DEMO_GRUPO"}));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);

        // The program started again replays what waits: nothing, so no box.
        startup::setAfterStartHook([] { replication::ReplicaPendientes(); });
        startup::IniciaSistema();
        startup::setAfterStartHook({});
        QCOMPARE(e.dialogos.shown().size(), cajas);
        QCOMPARE(enDestinos("11010197"), (QStringList{"DEMO_PV2", "DEMO_GRUPO"}));
    }

    // A point of sale whose database lacks the account table: each save tells it once,
    // naming the point of sale and its database (no bare reading error), and the other
    // copies get the change; nothing is kept to be replayed there.
    void copyWithoutTheTableIsNamedOncePerChange()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        g.ejecuta("UPDATE V_TA_TPV SET DBName = 'QV_ESTADISTICAS' WHERE CODIGO = '   2'");
        FrmPLANOR &w = e.abre();
        const QString aviso = "La tabla PLANOR no existe en la base de datos QV_ESTADISTICAS "
                              "del Punto de ventas Punto de Venta Rosario\r\nNo se pudo "
                              "actualizar la base de datos QV_ESTADISTICAS Server: EMBEBIDO";
        for (const auto &[codigo, nombre] :
             {std::pair{"11010195", "Sin tabla uno"}, {"11010194", "Sin tabla dos"}}) {
            const size_t antes = e.dialogos.shown().size();
            e.dialogos.expectMsgBox(aviso, platform::vbOK);
            grabaNueva(w, codigo, nombre);
            QVERIFY(e.dialogos.allUsed());
            QCOMPARE(e.dialogos.shown().size(), antes + 1);
            QCOMPARE(e.dialogos.last().prompt, aviso);
            QCOMPARE(e.dialogos.last().title, QString("Atención"));
            QVERIFY(!w.lHayError());
            for (const char *b : {"DEMO_PV1", "DEMO_GRUPO"})
                QCOMPARE(
                    g.valor(QString("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '%1'").arg(codigo),
                            b)
                        .toInt(),
                    1);
        }
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 0);
    }
};

PLANOR_TEST_CLASS(TstCopiaRechaza)
#include "tst_copia_rechaza.moc"
