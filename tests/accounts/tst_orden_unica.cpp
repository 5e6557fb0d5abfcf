// One command at a time in the main window: the same key or click pressed again while a save
// runs (its copies to the other databases let events run) does nothing; the save is one
// save, with no box and one audit row. Typing into the panel meanwhile waits for the save to
// end (tst_teclas_en_espera.cpp).

#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "commandbar/UtilVex.h"
#include "platform/Runtime.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>

#include <functional>

using accounts::FrmPLANOR;
using ventana::clickEnBarra;
using ventana::conFoco;

namespace {

QString q(const QString &s)
{
    return "'" + QString(s).replace("'", "''") + "'";
}

QStringList auditoria(const EmpresaGrupos &g, const QString &codigo)
{
    return g.filas("SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                   + q(codigo + " %") + " ORDER BY ID");
}

void escribeEnCaja(FrmPLANOR &w, int indice, const QString &texto)
{
    QLineEdit *caja = w.txt(indice);
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, texto);
}

// The centre of the command bar's item of a tag.
QPoint centroItem(FrmPLANOR &w, const QString &tag)
{
    for (int i = 0; i < w.UtilVex1->ItemCount(); ++i)
        if (w.UtilVex1->ItemBoxTag(i).compare(tag, Qt::CaseInsensitive) == 0)
            return w.UtilVex1->ItemRectPixels(i).center();
    return {};
}

// What the user does again while the save lets events run.
using Otra = std::function<void(FrmPLANOR &)>;

void otraVezF2(FrmPLANOR &w)
{
    QTest::keyClick(conFoco(w), Qt::Key_F2);
}

// The second half of a double click on GRABAR: a press, the double click, the release.
void segundoClickGrabar(FrmPLANOR &w)
{
    const QPoint p = centroItem(w, "GRABAR");
    QTest::mousePress(w.UtilVex1, Qt::LeftButton, {}, p);
    QTest::mouseDClick(w.UtilVex1, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w.UtilVex1, Qt::LeftButton, {}, p);
}

// Typing into the name box and a click on NUEVO while the save runs.
void tecleaYNuevo(FrmPLANOR &w)
{
    QTest::keyClicks(w.txt(0), "XYZ");
    QTest::mouseClick(w.UtilVex1, Qt::LeftButton, {}, centroItem(w, "NUEVO"));
}

// Runs `orden` (the save as the user starts it) with `otra` done at every point where the
// save lets events run (the copies to the other databases among them); the number of times.
int conOtraDurante(FrmPLANOR &w, const std::function<void()> &orden, const Otra &otra)
{
    int hechas = 0;
    bool enCurso = false;
    platform::setDoEventsHook([&] {
        if (enCurso)
            return;
        enCurso = true;
        ++hechas;
        otra(w);
        enCurso = false;
    });
    const auto sinGancho = qScopeGuard([] { platform::setDoEventsHook([] {}); });
    orden();
    return hechas;
}

} // namespace

class TstOrdenUnica : public QObject {
    Q_OBJECT

private slots:
    void sameCommandAgainDuringASave_data()
    {
        QTest::addColumn<bool>("nueva");
        QTest::addColumn<bool>("conClick");
        QTest::addColumn<QString>("otra");
        QTest::newRow("change, double F2") << false << false << QString("F2");
        QTest::newRow("change, double click") << false << true << QString("click");
        QTest::newRow("new, double F2") << true << false << QString("F2");
        QTest::newRow("new, double click") << true << true << QString("click");
        QTest::newRow("change, typing and NUEVO") << false << false << QString("typing");
    }

    void sameCommandAgainDuringASave()
    {
        QFETCH(bool, nueva);
        QFETCH(bool, conClick);
        QFETCH(QString, otra);
        const Otra hazOtra = otra == "F2" ? Otra(otraVezF2)
            : otra == "click"             ? Otra(segundoClickGrabar)
                                          : Otra(tecleaYNuevo);
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString codigo = nueva ? "11010199" : "11010103";
        if (nueva)
            clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, codigo);
        QVERIFY(nueva ? w.lNuevo() : w.lModifica());
        escribeEnCaja(w, 0, "Guardada una vez");

        const int veces = conOtraDurante(
            w,
            [&] {
                if (conClick)
                    clickEnBarra(w, "GRABAR");
                else
                    QTest::keyClick(conFoco(w), Qt::Key_F2);
            },
            hazOtra);
        QVERIFY(veces > 0);
        // The keys pressed meanwhile come once it is over, and meet the window idle.
        QCoreApplication::processEvents();
        QVERIFY2(e.dialogos.allUsed() && e.dialogos.shown().empty(),
                 qPrintable(e.dialogos.shown().empty() ? QString() : e.dialogos.last().prompt));
        QVERIFY(!w.lHayError());
        QCOMPARE(auditoria(g, codigo), QStringList{nueva ? "A" : "M"});
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 0);
        QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo)).toString(),
                 QString("Guardada una vez"));
        for (const QString &b : EmpresaGrupos::kDestinos)
            QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo), b)
                         .toString(),
                     QString("Guardada una vez"));
        // The panel as after any save: cleared and idle, nothing typed meanwhile in it.
        QVERIFY(!w.lNuevo() && !w.lModifica());
        QVERIFY(!w.txt(0)->text().contains("XYZ"));

        // Once the save is over, the window takes commands again.
        clickEnBarra(w, "NUEVO");
        QVERIFY(w.lNuevo());
    }

    // The tool bar's hierarchy update reads the chart letting events run: the button pressed
    // again meanwhile, and a command of the bar, do nothing (the run lets events run as
    // often as a run alone).
    void toolBarButtonAgainDuringItsRun()
    {
        EmpresaGrupos g;
        FrmPLANOR &w = g.empresa.abre();
        QWidget *boton = w.Tbar->widgetForAction(w.Boton[1]);
        QVERIFY(boton);
        const auto pasadas = [&](bool otraVez) {
            int veces = 0;
            bool enCurso = false;
            platform::setDoEventsHook([&] {
                ++veces;
                if (!otraVez || enCurso)
                    return;
                enCurso = true;
                QTest::mouseClick(boton, Qt::LeftButton);
                QTest::mouseClick(w.UtilVex1, Qt::LeftButton, {}, centroItem(w, "NUEVO"));
                enCurso = false;
            });
            const auto sinGancho = qScopeGuard([] { platform::setDoEventsHook([] {}); });
            QTest::mouseClick(boton, Qt::LeftButton);
            return veces;
        };
        const int sola = pasadas(false);
        QVERIFY(sola > 0);
        QCOMPARE(pasadas(true), sola);
        QVERIFY(!w.lNuevo());
        QVERIFY(g.empresa.dialogos.shown().empty());
    }
};

PLANOR_TEST_CLASS(TstOrdenUnica)
#include "tst_orden_unica.moc"
