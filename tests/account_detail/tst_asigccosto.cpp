#include "../replication/GruposPrueba.h"
#include "LineaCentros.h"
#include "TestHelpers.h"
#include "TestRegistry.h"
#include "SecuenciaTeclas.h"

#include "account_detail/Frmta_asigccosto.h"
#include "commandbar/UtilVex.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "query/Lib_FrmCons3.h"
#include "query/Lib_FrmCons3Tree.h"
#include "replication/ModGruposEmp.h"
#include "startup/KXStuffContable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTableView>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using account_detail::Frmta_asigccosto;

namespace {

// The demo company with a heading cost centre and an account split over three centres.
const QString kSumaMayor =
    QStringLiteral("La suma de los porcentajes debe estar en un rango de 0 a 100");

const QStringList kAntes{
    "INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES ('   9', 'Centros', 1)"};

Frmta_asigccosto &abre(const QString &cuenta, bool menu = false)
{
    startup::gCuentaActual = cuenta;
    Frmta_asigccosto &w = Frmta_asigccosto::instancia();
    w.Menu = menu;
    testsupport::showActive(w, "the cost-centre window");
    return w;
}

void aceptaCuenta(Frmta_asigccosto &w, const QString &cuenta)
{
    w.txtCuenta0->setFocus();
    w.txtCuenta0->selectAll();
    QTest::keyClicks(w.txtCuenta0, cuenta);
    QTest::keyClick(w.txtCuenta0, Qt::Key_Return);
}

// Opens the cell editor with a blank, replaces its text and presses Enter.
void escribe(Frmta_asigccosto &w, int fila, int columna, const QString &texto)
{
    tecleaLinea(w, fila, columna, texto);
    QTest::keyClick(w.BrwTxt0, Qt::Key_Return);
}

// Picks a business unit with the keys, as a user does in the list.
void eligeUnidad(Frmta_asigccosto &w, int indice)
{
    QVERIFY(w.CmbUnegocio->isEnabled());
    w.CmbUnegocio->setFocus();
    while (w.CmbUnegocio->currentIndex() < indice)
        QTest::keyClick(w.CmbUnegocio, Qt::Key_Down);
    QTest::keyClick(w.CmbUnegocio, Qt::Key_Return);
    QCOMPARE(w.CmbUnegocio->currentIndex(), indice);
}

// Enters an account, ticks the split by business unit with the mouse and picks a unit.
void cuentaPorUnidad(Frmta_asigccosto &w, const QString &cuenta, int unidad)
{
    aceptaCuenta(w, cuenta);
    QTest::mouseClick(w.ChkVariable, Qt::LeftButton, {}, QPoint(4, w.ChkVariable->height() / 2));
    eligeUnidad(w, unidad);
}

QString linea(const Frmta_asigccosto &w, int n)
{
    if (n >= int(w.Lineas.size()))
        return QString();
    const auto &l = w.Lineas[size_t(n)];
    return l.CCosto.trimmed() + "|" + l.Descripcion.trimmed() + "|" + l.Porcentaje.trimmed();
}

QStringList lineasGuardadas(const GruposPrueba &g, const QString &cuenta,
                            const QString &base = QStringLiteral("DEMO"))
{
    return g.filas("SELECT LTRIM(CCOSTO), PORCENTAJE FROM PLANORCCOSTO WHERE CODIGO = '" + cuenta
                       + "' ORDER BY CCOSTO",
                   base);
}

// While it lives, the question before typed lines are dropped is answered Yes: the tests
// end with a close that gives up what they left typed. Every other box goes on as before.
class DaPorPerdido final : public platform::DialogService {
public:
    DaPorPerdido() : m_antes(&platform::dialogs()) { platform::setDialogService(this); }
    ~DaPorPerdido() override { platform::setDialogService(m_antes); }
    int msgBox(const QString &prompt, int buttons, const QString &title) override
    {
        if (prompt == QStringLiteral("¿Está seguro de abandonar la carga de datos?"))
            return platform::vbYes;
        return m_antes->msgBox(prompt, buttons, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        return m_antes->inputBox(prompt, title, defaultText);
    }
    int execModal(QDialog &dialog, const QString &name) override
    {
        return m_antes->execModal(dialog, name);
    }

private:
    platform::DialogService *m_antes;
};

void cierra(Frmta_asigccosto &w)
{
    const DaPorPerdido abandono;
    w.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// CANCELAR answered Yes drops the lines typed; then the window closes.
void cancelaYCierra(testsupport::ScriptedDialogs &script, Frmta_asigccosto &w)
{
    script.expectMsgBox("abandonar la carga de datos", platform::vbYes);
    QString cancelar = "CANCELAR";
    w.UtilVex1_click(cancelar);
    cierra(w);
}

// Types each "row,column,text" of `celdas` as escribe() does.
void escribeCeldas(Frmta_asigccosto &w, const QStringList &celdas)
{
    for (const QString &c : celdas) {
        const QStringList p = c.split(',');
        escribe(w, p[0].toInt(), p[1].toInt(), p[2]);
    }
}

void graba(Frmta_asigccosto &w)
{
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.FGCCosto, Qt::Key_F2);
}

} // namespace

class TstAsigCCosto : public QObject {
    Q_OBJECT
private slots:
    // A test that stopped half-way leaves no window for the next one.
    void cleanup()
    {
        if (Frmta_asigccosto::existe())
            cierra(Frmta_asigccosto::instancia());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensOnTheCurrentAccount()
    {
        GruposPrueba g(kAntes);
        g.ejecuta("UPDATE PLANORCCOSTO SET PideConfirmacion = NULL, VariablePorUD = 0 WHERE "
                  "CODIGO = '51010101'");
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre("51010101");
        QCOMPARE(w.txtCuenta0->text(), QStringLiteral("51010101"));
        QVERIFY(!w.lblDescripcion->text().isEmpty());
        QCOMPARE(w.CmbUnegocio->currentText(), QStringLiteral("General"));
        QVERIFY(!w.CmbUnegocio->isEnabled());
        // A Null flag ticks its box; 0 clears it.
        QVERIFY(w.ChkPideConf->isChecked());
        QVERIFY(!w.ChkVariable->isChecked());
        QCOMPARE(linea(w, 1), QStringLiteral("1|Administración|60"));
        QCOMPARE(linea(w, 2), QStringLiteral("2|Comercialización|40"));
        QCOMPARE(w.FGCCosto->item(2, 0)->text(), QStringLiteral("2"));
        QVERIFY(w.MSHFlexGrid1->rowCount() > 0);
        // The side list is headed by the statement's column names.
        QCOMPARE(w.MSHFlexGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("CODIGO"));
        QCOMPARE(w.MSHFlexGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("DESCRIPCION"));
        QVERIFY(w.grab().save(QCoreApplication::applicationDirPath() + "/Frmta_asigccosto.png"));
        cierra(w);
        QVERIFY(startup::gCuentaActual.isEmpty());
        QVERIFY(!Frmta_asigccosto::existe());
    }

    void accountChecks_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("empty") << ""
                               << "Debe Ingresar una Cuenta";
        QTest::newRow("missing") << "99999999"
                                 << "La cuenta es inexistente";
        QTest::newRow("title") << "1101"
                               << "La Cuenta debe ser imputable";
    }
    void accountChecks()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, mensaje);
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        // "(" is typed text, not the Down key that moves on and checks the account (Qt's
        // code for it is the platform's Down).
        w.txtCuenta0->setFocus();
        QTest::keyClicks(w.txtCuenta0, cuenta);
        QTest::keyClick(w.txtCuenta0, '(');
        QVERIFY(script.shown().empty());
        w.txtCuenta0->clear();
        script.expectMsgBox(mensaje, platform::vbOK);
        aceptaCuenta(w, cuenta);
        QVERIFY(script.allUsed());
        QVERIFY(w.txtCuenta0->isEnabled());
        cierra(w);
    }

    void cellChecks_data()
    {
        QTest::addColumn<int>("fila");
        QTest::addColumn<int>("columna");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensaje");   // empty: accepted
        QTest::addColumn<QString>("resultado"); // the line afterwards
        QTest::newRow("missing centre") << 3 << 1 << "77"
                                        << "Codigo_Inexistente"
                                        << "77||";
        QTest::newRow("heading centre") << 3 << 1 << "9"
                                        << "El centro de Costos es Titulo, seleccione otro!"
                                        << "9||";
        QTest::newRow("centre used on another line")
            << 3 << 1 << "2"
            << "El centro de Costo ingresado ya fue informado anteriormente"
            << "2||";
        QTest::newRow("emptying the centre empties the line") << 2 << 1 << ""
                                                              << ""
                                                              << "||";
        QTest::newRow("100.5 refused") << 2 << 3 << "100.5"
                                       << "El porcentaje debe estar en un rango de 0 a 100"
                                       << "2|Comercialización|100.5";
        QTest::newRow("not a number refused") << 2 << 3 << "abc"
                                              << "El valor ingresado en Porcentaje no es un número"
                                              << "2|Comercialización|abc";
        QTest::newRow("digits and letters refused")
            << 2 << 3 << "30x"
            << "El valor ingresado en Porcentaje no es un número"
            << "2|Comercialización|30x";
        QTest::newRow("beyond its column refused")
            << 2 << 3 << "1e308"
            << "El valor ingresado en Porcentaje está fuera del rango que admite el campo"
            << "2|Comercialización|1e308";
        QTest::newRow("a decimal comma passes") << 2 << 3 << "39,5"
                                                << ""
                                                << "2|Comercialización|39,5";
        QTest::newRow("60 and 40.4 pass") << 2 << 3 << "40.4"
                                          << ""
                                          << "2|Comercialización|40.4";
        QTest::newRow("60 and 40.6 refused")
            << 2 << 3 << "40.6"
            << "La suma de los porcentajes debe estar entre 0 y 100"
            << "2|Comercialización|40.6";
    }
    void cellChecks()
    {
        QFETCH(int, fila);
        QFETCH(int, columna);
        QFETCH(QString, texto);
        QFETCH(QString, mensaje);
        QFETCH(QString, resultado);
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        if (!mensaje.isEmpty())
            script.expectMsgBox(mensaje, platform::vbOK);
        escribe(w, fila, columna, texto);
        QVERIFY(script.allUsed());
        QCOMPARE(linea(w, fila), resultado);
        // A refused value keeps the editor open with its text.
        QCOMPARE(w.BrwTxt0->isVisible(), !mensaje.isEmpty());
        cancelaYCierra(script, w);
    }

    void saveGeneralAndPerUnit()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        // A third line, an empty one between, and the split changed; a decimal comma is the
        // point, never where the number ends.
        escribe(w, 2, 3, "29,5");
        escribe(w, 4, 1, "3");
        escribe(w, 4, 3, "10,5");
        QTest::mouseClick(w.ChkPideConf, Qt::LeftButton, {},
                          QPoint(4, w.ChkPideConf->height() / 2));
        // The window sees the key first (GRABAR), and the focused grid still gets it after.
        w.FGCCosto->setFocus();
        {
            SecuenciaTeclas teclas(*w.UtilVex1, *w.FGCCosto);
            QTest::keyClick(w.FGCCosto, Qt::Key_F2);
            QCOMPARE(teclas.pasos, (QStringList{"GRABAR", "F2"}));
        }
        QVERIFY(script.allUsed());
        QCOMPARE(lineasGuardadas(g, "51010101"), (QStringList{"1|60", "2|29.5", "3|10.5"}));
        QCOMPARE(g.filas("SELECT DISTINCT PideConfirmacion, VariablePorUD FROM PLANORCCOSTO WHERE "
                         "CODIGO = '51010101' AND FECHAHORA_MODIFICACION IS NOT NULL"),
                 QStringList{"true|false"});
        QVERIFY(startup::gCuentaActual.isEmpty());
        // The window waits for the next account: no box, no description left of this one.
        QVERIFY(w.txtCuenta0->text().isEmpty());
        QVERIFY2(w.lblDescripcion->text().isEmpty(), qPrintable(w.lblDescripcion->text()));
        // Repeated in the group; points of sale take no cost-centre lines.
        QCOMPARE(lineasGuardadas(g, "51010101", "DEMO_GRUPO"),
                 (QStringList{"1|60", "2|29.5", "3|10.5"}));
        QVERIFY(lineasGuardadas(g, "51010101", "DEMO_PV1").isEmpty());

        // With a business unit chosen (ticked and picked with the keys), the lines on
        // screen replace that unit's lines and the general lines too, with the two boxes.
        cuentaPorUnidad(w, "51010101", 2);
        escribe(w, 1, 1, "4");
        escribe(w, 1, 3, "100");
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(script.allUsed());
        for (const QString base : {"DEMO", "DEMO_GRUPO"}) {
            QCOMPARE(g.filas("SELECT UNEGOCIO, LTRIM(CCOSTO), PORCENTAJE FROM PLANORCCOSTO_UNEG "
                             "WHERE CODIGO = '51010101'",
                             base),
                     QStringList{"   2|4|100"});
            QCOMPARE(lineasGuardadas(g, "51010101", base), QStringList{"4|100"});
            QCOMPARE(g.filas("SELECT DISTINCT PideConfirmacion, VariablePorUD FROM PLANORCCOSTO "
                             "WHERE CODIGO = '51010101' AND FECHAHORA_MODIFICACION IS NOT NULL",
                             base),
                     QStringList{"true|true"});
        }
        cierra(w);
    }

    // A split typed with the keys alone: a character on a cell opens its editor, Enter
    // checks it and moves as Enter on the cell does, from a cost centre to its percentage
    // and from a percentage to the next line's cost centre.
    void splitTypedByKeyboard()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        w.FGCCosto->setFocus();
        w.FGCCosto->setCurrentCell(2, 3);
        const auto celda = [&] {
            return QString("%1,%2").arg(w.FGCCosto->currentRow()).arg(w.FGCCosto->currentColumn());
        };
        const struct {
            const char *texto;
            const char *despues;
        } pasos[] = {{"20", "3,1"}, {"3", "3,3"}, {"10", "4,1"}, {"4", "4,3"}, {"10", "5,1"}};
        for (const auto &p : pasos) {
            for (const char *c = p.texto; *c; ++c)
                QTest::keyClick(QApplication::focusWidget(), *c);
            QCOMPARE(w.BrwTxt0->text(), QString(p.texto));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY2(celda() == p.despues,
                     qPrintable(QString("after %1: cell %2").arg(p.texto, celda())));
            QVERIFY(w.FGCCosto->hasFocus());
        }
        QDir().mkpath("/tmp/i44-png");
        QVERIFY(w.grab().save("/tmp/i44-png/cost_centre_split.png"));
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(script.allUsed());
        QCOMPARE(lineasGuardadas(g, "51010101"), (QStringList{"1|60", "2|20", "3|10", "4|10"}));
        cierra(w);
    }

    // A split over 100 % is never saved: GRABAR writes the open cell into its line, checks
    // every line and the sum, and saves nothing while it is over, however often it is
    // pressed.
    void aSplitOverAHundredIsNeverSaved()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        escribe(w, 2, 3, "30");
        escribe(w, 3, 1, "3");
        escribe(w, 3, 3, "10");
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(script.allUsed());
        const QStringList guardadas{"1|60", "2|30", "3|10"};
        QCOMPARE(lineasGuardadas(g, "51010101"), guardadas);

        aceptaCuenta(w, "51010101");
        script.expectMsgBox("La suma de los porcentajes debe estar entre 0 y 100", platform::vbOK);
        escribe(w, 2, 3, "50");
        QVERIFY(script.allUsed());
        QVERIFY(w.BrwTxt0->isVisible());
        for (int vez = 1; vez <= 2; ++vez) {
            script.expectMsgBox("La suma de los porcentajes debe estar en un rango de 0 a 100",
                                platform::vbOK);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QVERIFY2(script.allUsed(), qPrintable(QString("GRABAR %1").arg(vez)));
        }
        for (const QString base : {"DEMO", "DEMO_GRUPO"})
            QCOMPARE(lineasGuardadas(g, "51010101", base), guardadas);
        QVERIFY(!w.txtCuenta0->isEnabled());
        cancelaYCierra(script, w);
    }

    // Down on the grid moves down and stays on the last row; only the open editor's Down
    // adds a row there.
    void downOnTheLastRow()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        const int filas = w.FGCCosto->rowCount();
        w.FGCCosto->setFocus();
        w.FGCCosto->setCurrentCell(filas - 2, 1);
        QVERIFY(!w.BrwTxt0->isVisible());
        QTest::keyClick(w.FGCCosto, Qt::Key_Down);
        QCOMPARE(w.FGCCosto->currentRow(), filas - 1);
        QTest::keyClick(w.FGCCosto, Qt::Key_Down);
        QCOMPARE(w.FGCCosto->currentRow(), filas - 1);
        QCOMPARE(w.FGCCosto->rowCount(), filas);
        QTest::keyClick(w.FGCCosto, Qt::Key_Space);
        QVERIFY(w.BrwTxt0->isVisible());
        QTest::keyClick(w.BrwTxt0, Qt::Key_Down);
        QCOMPARE(w.FGCCosto->rowCount(), filas + 1);
        QCOMPARE(w.FGCCosto->currentRow(), filas);
        QVERIFY(script.allUsed());
        cancelaYCierra(script, w);
    }

    // A percentage typed and left by any way but Enter reaches its line, checked quietly:
    // GRABAR saves it, or refuses it with the line's check when its cell would have.
    void aCellLeftAnyWayReachesItsLine_data()
    {
        QTest::addColumn<QString>("salida");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("rechazo"); // GRABAR's message, empty when saved
        QTest::addColumn<QStringList>("guardadas");
        const QStringList nuevas{"1|30", "2|40"};
        QTest::newRow("Up") << "Up"
                            << "30" << QString() << nuevas;
        QTest::newRow("a click on the next row") << "otra fila"
                                                 << "30" << QString() << nuevas;
        QTest::newRow("a click on the same row") << "misma fila"
                                                 << "30" << QString() << nuevas;
        QTest::newRow("Tab") << "Tab"
                             << "30" << QString() << nuevas;
        QTest::newRow("a click on the accounts list") << "lista"
                                                      << "30" << QString() << nuevas;
        QTest::newRow("refused, left by a click")
            << "otra fila"
            << "100.5"
            << "El porcentaje debe estar en un rango de 0 a 100" << QStringList{"1|60", "2|40"};
    }
    void aCellLeftAnyWayReachesItsLine()
    {
        QFETCH(QString, salida);
        QFETCH(QString, texto);
        QFETCH(QString, rechazo);
        QFETCH(QStringList, guardadas);
        GruposPrueba g(kAntes);
        const QStringList grupoAntes = lineasGuardadas(g, "51010101", "DEMO_GRUPO");
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        tecleaLinea(w, 1, 3, texto);
        const auto clickEn = [](QTableWidget *t, int fila, int columna) {
            const QPoint p = t->visualRect(t->model()->index(fila, columna)).center();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
        };
        if (salida == "Up")
            QTest::keyClick(w.BrwTxt0, Qt::Key_Up);
        else if (salida == "otra fila")
            clickEn(w.FGCCosto, 2, 1);
        else if (salida == "misma fila")
            clickEn(w.FGCCosto, 1, 1);
        else if (salida == "Tab")
            QTest::keyClick(w.BrwTxt0, Qt::Key_Tab);
        else
            clickEn(w.MSHFlexGrid1, 0, 1);
        // Left quietly: no message, the editor closed, the text in its line and its cell.
        QVERIFY(script.allUsed());
        QVERIFY(!w.BrwTxt0->isVisible());
        QCOMPARE(linea(w, 1), QStringLiteral("1|Administración|") + texto);
        QCOMPARE(w.FGCCosto->item(1, 3)->text(), texto);
        if (!rechazo.isEmpty())
            script.expectMsgBox(rechazo, platform::vbOK);
        graba(w);
        QVERIFY(script.allUsed());
        QCOMPARE(lineasGuardadas(g, "51010101"), guardadas);
        QCOMPARE(lineasGuardadas(g, "51010101", "DEMO_GRUPO"),
                 rechazo.isEmpty() ? guardadas : grupoAntes);
        cierra(w);
    }

    // BORRAR removes the account's general lines, whichever split the list shows; the
    // business units' lines stay.
    void deleteTakesTheGeneralLinesOnly()
    {
        GruposPrueba g(kAntes);
        const QString unidades =
            "SELECT UNEGOCIO, LTRIM(CCOSTO), PORCENTAJE FROM PLANORCCOSTO_UNEG WHERE CODIGO = "
            "'52010101' ORDER BY UNEGOCIO";
        QCOMPARE(g.filas(unidades), (QStringList{"   1|2|100", "   2|2|100"}));
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        cuentaPorUnidad(w, "52010101", 1);
        QCOMPARE(linea(w, 1), QStringLiteral("2|Comercialización|100"));
        QTest::keyClick(w.FGCCosto, Qt::Key_F10); // BORRAR
        QVERIFY(script.allUsed());
        QVERIFY(lineasGuardadas(g, "52010101").isEmpty());
        QCOMPARE(g.filas(unidades), (QStringList{"   1|2|100", "   2|2|100"}));
        // BORRAR is offered as the account's acceptance found its general lines, whichever
        // unit is chosen after: it deletes those lines.
        cuentaPorUnidad(w, "51010102", 3);
        QVERIFY(linea(w, 1).isEmpty() || linea(w, 1) == QStringLiteral("||"));
        QVERIFY(w.UtilVex1->BorrarEnabled().toBool());
        QTest::keyClick(w.FGCCosto, Qt::Key_F10);
        QVERIFY(lineasGuardadas(g, "51010102").isEmpty());
        QVERIFY(script.allUsed());
        cierra(w);
    }

    // The group out of reach at a save keeps the lines recorded; the next save, once it
    // answers, brings them there.
    void unreachableGroupGetsTheLinesLater()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        const QString grupo = g.db.folder() + "DEMO_GRUPO.sqlite";
        Frmta_asigccosto &w = abre(QString(), true);
        QVERIFY(QFile::rename(grupo, grupo + ".fuera"));
        aceptaCuenta(w, "51010101");
        escribe(w, 2, 3, "30");
        escribe(w, 4, 1, "3");
        escribe(w, 4, 3, "10");
        // The copy tells, in Spanish, which database it could not reach.
        script.expectMsgBox("No se pudo conectar a la base de datos del grupo de empresas "
                            "DEMO_GRUPO",
                            platform::vbOK);
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(script.allUsed());
        QVERIFY(QFile::rename(grupo + ".fuera", grupo));
        QVERIFY(lineasGuardadas(g, "51010101", "DEMO_GRUPO").isEmpty());

        aceptaCuenta(w, "51010101");
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(script.allUsed());
        QCOMPARE(lineasGuardadas(g, "51010101", "DEMO_GRUPO"),
                 (QStringList{"1|60", "2|30", "3|10"}));
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);
        cierra(w);
    }

    void deleteIsBlockedByPostedMovements()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "52020101");
        script.expectMsgBox("La cuenta 52020101 tiene movimientos", platform::vbOK);
        QTest::keyClick(w.FGCCosto, Qt::Key_F10); // BORRAR
        QVERIFY(script.allUsed());
        // A plain box: OK alone, no icon, the program's title.
        QCOMPARE(script.last().title, QString());
        QCOMPARE(script.last().buttons, int(platform::vbOKOnly));
        QCOMPARE(lineasGuardadas(g, "52020101"), (QStringList{"1|60", "2|40"}));

        // Without movements (a line without an amount does not count) the general rows go,
        // here and in the group.
        g.ejecuta("DELETE FROM MV_ASIENTOSCCOSTO WHERE CUENTA = '51010101'");
        g.ejecuta("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], "
                  "CUENTA, SECUENCIA, CCOSTO, TIPO_REG, IMPORTE) VALUES ('1', 1, 1, '51010101', "
                  "1, '   1', '', NULL)");
        aceptaCuenta(w, "51010101");
        QTest::keyClick(w.FGCCosto, Qt::Key_F10);
        QVERIFY(lineasGuardadas(g, "51010101").isEmpty());
        QVERIFY(lineasGuardadas(g, "51010101", "DEMO_GRUPO").isEmpty());
        QVERIFY(startup::gCuentaActual.isEmpty());
        cierra(w);
    }

    void cancelAsksBeforeDropping()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        QString cancelar = "CANCELAR";
        w.UtilVex1_click(cancelar); // nothing accepted yet: no question
        aceptaCuenta(w, "51010101");
        script.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbNo);
        w.UtilVex1_click(cancelar);
        QVERIFY(!w.txtCuenta0->isEnabled());
        QCOMPARE(w.txtCuenta0->text(), QStringLiteral("51010101"));
        script.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbYes);
        w.UtilVex1_click(cancelar);
        QVERIFY(w.txtCuenta0->isEnabled());
        QVERIFY(w.txtCuenta0->text().isEmpty());
        QVERIFY(script.allUsed());
        cierra(w);
    }

    // Esc is the bar's, in the open line editor too: CANCELAR while lines are edited,
    // CERRAR in account entry; both ask before typed lines are dropped, and No keeps the
    // typing where it was, the editor open on it.
    void escapeIsTheBars()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        QVERIFY(w.BrwTxt0->isVisible());
        QTest::keyClicks(w.BrwTxt0, "2");
        const QString tecleado = w.BrwTxt0->text();
        script.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbNo);
        QTest::keyClick(w.BrwTxt0, Qt::Key_Escape);
        QVERIFY(script.allUsed());
        QVERIFY(w.BrwTxt0->isVisible());
        QCOMPARE(w.BrwTxt0->text(), tecleado);
        QCOMPARE(linea(w, 1), QStringLiteral("1|Administración|60"));
        script.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbNo);
        QTest::keyClick(w.FGCCosto, Qt::Key_Escape);
        QVERIFY(script.allUsed());
        QVERIFY(!w.txtCuenta0->isEnabled());
        script.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbYes);
        QTest::keyClick(w.FGCCosto, Qt::Key_Escape);
        QVERIFY(script.allUsed());
        QVERIFY(w.txtCuenta0->isEnabled() && w.txtCuenta0->text().isEmpty());
        cierra(w);

        // Account entry: a changed line is asked about before the window closes; No keeps
        // it, Yes closes without saving.
        Frmta_asigccosto &w2 = abre("51010101");
        escribe(w2, 2, 3, "30");
        script.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbNo);
        QTest::keyClick(w2.FGCCosto, Qt::Key_Escape);
        QVERIFY(script.allUsed());
        QVERIFY(Frmta_asigccosto::existe() && w2.isVisible());
        QCOMPARE(linea(w2, 2), QStringLiteral("2|Comercialización|30"));
        script.expectMsgBox("¿Está seguro de abandonar la carga de datos?", platform::vbYes);
        QTest::keyClick(w2.FGCCosto, Qt::Key_Escape);
        QVERIFY(script.allUsed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Frmta_asigccosto::existe());
        QCOMPARE(lineasGuardadas(g, "51010101"), (QStringList{"1|60", "2|40"}));

        // Nothing typed: Esc closes at once.
        const auto vistos = script.shown().size();
        Frmta_asigccosto &w3 = abre("51010101");
        QTest::keyClick(w3.FGCCosto, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Frmta_asigccosto::existe());
        QCOMPARE(script.shown().size(), vistos);
    }

    void cancelledBrowses()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        // F5 in the cost-centre cell: the tree browse, cancelled, empties the line.
        w.FGCCosto->setCurrentCell(1, 1);
        QTest::keyClick(w.FGCCosto, Qt::Key_Space);
        script.expectModal("Lib_FrmCons3Tree", [](QDialog &) { return 0; });
        QTest::keyClick(w.BrwTxt0, Qt::Key_F5);
        QCOMPARE(linea(w, 1), QStringLiteral("||"));
        QVERIFY(script.allUsed());
        cancelaYCierra(script, w);
    }

    // A statement of the save the database refuses goes to the error dialog: Retry runs it
    // again, Ignore goes on with the next and commits the rest, any other answer rolls the
    // whole save back, here and in every target.
    void aFailedSaveFollowsTheDialog_data()
    {
        QTest::addColumn<QList<int>>("respuestas");
        QTest::addColumn<QStringList>("generales");
        QTest::newRow("cancel") << QList<int>{platform::vbCancel} << QStringList{"1|60", "2|40"};
        QTest::newRow("retry, then cancel")
            << QList<int>{platform::vbRetry, platform::vbCancel} << QStringList{"1|60", "2|40"};
        // The unit's delete and its one line skipped: the general lines are committed.
        QTest::newRow("ignore") << QList<int>{platform::vbIgnore, platform::vbIgnore}
                                << QStringList{"1|100"};
    }
    void aFailedSaveFollowsTheDialog()
    {
        QFETCH(QList<int>, respuestas);
        QFETCH(QStringList, generales);
        GruposPrueba g(kAntes);
        const QStringList grupoAntes = lineasGuardadas(g, "51010101", "DEMO_GRUPO");
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        cuentaPorUnidad(w, "51010101", 1);
        escribe(w, 1, 1, "1");
        escribe(w, 1, 3, "100");
        // The per-unit table is gone: the second half of the save fails after the general
        // lines were rewritten.
        g.ejecuta("DROP TABLE PLANORCCOSTO_UNEG");
        for (int r : respuestas)
            script.expectMsgBox("PLANORCCOSTO_UNEG", r);
        if (respuestas.last() != platform::vbIgnore)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^cost-centre split not saved: .*"
                                                    "PLANORCCOSTO_UNEG"));
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(script.allUsed());
        QCOMPARE(int(script.shown().size()), respuestas.size());
        QCOMPARE(lineasGuardadas(g, "51010101"), generales);
        QCOMPARE(lineasGuardadas(g, "51010101", "DEMO_GRUPO"),
                 respuestas.last() == platform::vbIgnore ? generales : grupoAntes);
        cierra(w);
    }

    // A value its column cannot take is named in its own box; the save is rolled back.
    void aConversionErrorIsNamed()
    {
        GruposPrueba g(kAntes);
        g.ejecuta("DROP TABLE PLANORCCOSTO_UNEG");
        g.ejecuta("CREATE TABLE PLANORCCOSTO_UNEG (CODIGO varchar(15), UNEGOCIO char(4), "
                  "CCOSTO datetime, PORCENTAJE numeric(7,2))");
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        cuentaPorUnidad(w, "51010101", 1);
        escribe(w, 1, 1, "1");
        escribe(w, 1, 3, "100");
        script.expectMsgBox("1) Ha ingresado letras donde debe ingresar numeros", platform::vbOK);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cost-centre split not saved"));
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QStringLiteral("Error en conversion de datos"));
        QVERIFY(script.last().prompt.contains("En el campo: "));
        QCOMPARE(lineasGuardadas(g, "51010101"), (QStringList{"1|60", "2|40"}));
        cierra(w);
    }

    // A percentage that is not a number, refused at Enter and left in its line when the
    // user clicks elsewhere, stops the save with its notice: it is never stored as 0.
    void aPercentageThatIsNoNumberIsNotSaved()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        script.expectMsgBox("El valor ingresado en Porcentaje no es un número", platform::vbOK);
        escribe(w, 2, 3, "abc");
        QVERIFY(script.allUsed());
        QTest::mouseClick(w.FGCCosto->viewport(), Qt::LeftButton, {},
                          w.FGCCosto->visualRect(w.FGCCosto->model()->index(1, 1)).center());
        QVERIFY(!w.BrwTxt0->isVisible());
        QCOMPARE(linea(w, 2), QStringLiteral("2|Comercialización|abc"));
        // Another value typed and accepted: nothing is left refused but the line itself.
        escribe(w, 1, 3, "50");
        QVERIFY(script.allUsed());
        script.expectMsgBox("El valor ingresado en Porcentaje no es un número", platform::vbOK);
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(script.allUsed());
        QCOMPARE(lineasGuardadas(g, "51010101"), (QStringList{"1|60", "2|40"}));
        QVERIFY(!w.txtCuenta0->isEnabled());
        cierra(w);
    }

    // A failure inside a command is shown to the user in a critical box (the spreadsheet
    // of every split, its statement failing), and the window goes on.
    void aCommandFailureIsShown()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        g.ejecuta("DROP TABLE TA_CCOSTO");
        script.expectMsgBox("TA_CCOSTO", platform::vbOK);
        QString planilla = "PLANILLA";
        w.UtilVex1_click(planilla);
        QVERIFY(script.allUsed());
        QCOMPARE(script.last().title, QStringLiteral("Aviso al operador"));
        QVERIFY(script.last().buttons & platform::vbCritical);
        QVERIFY(w.isVisible() && w.txtCuenta0->isEnabled());
        cierra(w);
    }

    // Two workstations load the same split; A saves first. B's save finds the split A
    // saved and is told so as the save error: nothing of B's is written anywhere, B shows
    // A's lines on the same account, and B's split typed again over them is saved.
    void aSplitSavedMeanwhileIsToldAndShown_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<int>("unidad");
        QTest::addColumn<QStringList>("deA");
        QTest::addColumn<QStringList>("deB");
        QTest::addColumn<QStringList>("guardadasA");
        QTest::addColumn<QStringList>("guardadasB");
        QTest::addColumn<int>("respuesta");
        const QStringList deA{"2,3,30", "1,3,70"}, deB{"1,3,50", "2,3,50"};
        const QStringList guardadasA{"1|70", "2|30"}, guardadasB{"1|50", "2|50"};
        QTest::newRow("general split changed")
            << "51010101" << 0 << deA << deB << guardadasA << guardadasB << int(platform::vbAbort);
        // Going past the error would overwrite the split all the same.
        QTest::newRow("ignore answered") << "51010101" << 0 << deA << deB << guardadasA
                                         << guardadasB << int(platform::vbIgnore);
        QTest::newRow("first split of an account")
            << "51010103" << 0 << QStringList{"1,1,1", "1,3,100"}
            << QStringList{"1,1,2", "1,3,100"} << QStringList{"1|100"} << QStringList{"2|100"}
            << int(platform::vbAbort);
        QTest::newRow("business unit's split changed")
            << "52010101" << 1 << QStringList{"1,3,80"} << QStringList{"1,3,90"}
            << QStringList{"   1|2|80"} << QStringList{"   1|2|90"} << int(platform::vbAbort);
    }
    void aSplitSavedMeanwhileIsToldAndShown()
    {
        QFETCH(QString, cuenta);
        QFETCH(int, unidad);
        QFETCH(QStringList, deA);
        QFETCH(QStringList, deB);
        QFETCH(QStringList, guardadasA);
        QFETCH(QStringList, guardadasB);
        QFETCH(int, respuesta);
        GruposPrueba g(kAntes);
        const auto guardadas = [&](const QString &base) {
            return unidad == 0 ? lineasGuardadas(g, cuenta, base)
                               : g.filas("SELECT UNEGOCIO, LTRIM(CCOSTO), PORCENTAJE FROM "
                                         "PLANORCCOSTO_UNEG WHERE CODIGO = '"
                                             + cuenta + "' AND UNEGOCIO = '   1'",
                                         base);
        };
        const auto abreEn = [&](Frmta_asigccosto &w) {
            aceptaCuenta(w, cuenta);
            if (unidad == 0)
                return;
            if (!w.ChkVariable->isChecked())
                QTest::mouseClick(w.ChkVariable, Qt::LeftButton, {},
                                  QPoint(4, w.ChkVariable->height() / 2));
            eligeUnidad(w, unidad);
        };
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &a = abre(QString(), true);
        abreEn(a);
        Frmta_asigccosto b;
        b.Menu = true;
        testsupport::showActive(b, "the second cost-centre window");
        abreEn(b);

        escribeCeldas(a, deA);
        graba(a);
        QVERIFY(script.allUsed());
        QCOMPARE(guardadas("DEMO"), guardadasA);

        escribeCeldas(b, deB);
        script.expectMsgBox(platform::DescripcionError(ado::adErrRowNotFound), respuesta);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cost-centre split not saved"));
        graba(b);
        QVERIFY(script.allUsed());
        QVERIFY(script.last().title.contains(QLatin1String("Actualizar_Datos")));
        for (const QString base : {"DEMO", "DEMO_GRUPO"})
            QCOMPARE(guardadas(base), guardadasA);
        QCOMPARE(g.valor("SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE").toInt(), 0);
        QCOMPARE(b.txtCuenta0->text(), cuenta);
        QCOMPARE(b.CmbUnegocio->currentIndex(), unidad);
        QStringList mostradas;
        for (int n = 1; !linea(b, n).isEmpty(); ++n) {
            const QStringList l = linea(b, n).split('|');
            mostradas << (unidad == 0 ? QString() : QStringLiteral("   1|")) + l[0] + '|' + l[2];
        }
        QCOMPARE(mostradas, guardadasA);

        // Typed again over the lines shown, and saved once more after that save: both
        // stored, with no other user's change between them.
        escribeCeldas(b, deB);
        graba(b);
        QVERIFY(script.allUsed());
        for (const QString base : {"DEMO", "DEMO_GRUPO"})
            QCOMPARE(guardadas(base), guardadasB);
        abreEn(b);
        escribeCeldas(b, deA);
        graba(b);
        QVERIFY(script.allUsed());
        QCOMPARE(guardadas("DEMO"), guardadasA);
        b.close();
        cierra(a);
    }

    // B accepts 52010102 (and picks business unit 1 before or after) while its general
    // split is 60/40; A then saves the general split 70/30. B's save of unit 1 would also
    // replace the general lines: they are no longer those B's acceptance found, so B is told
    // the save error and nothing of B's is written. B's split saved again once told is kept.
    void aUnitSaveMeetsAGeneralSplitSavedMeanwhile_data()
    {
        QTest::addColumn<bool>("unidadAntes");
        QTest::addColumn<bool>("desdeLaPrincipal");
        QTest::newRow("unit picked before A's save") << true << false;
        QTest::newRow("unit picked after A's save") << false << false;
        // Shown by the main window for the account, which GRABAR accepts without a load.
        QTest::newRow("opened for the account") << true << true;
    }
    void aUnitSaveMeetsAGeneralSplitSavedMeanwhile()
    {
        QFETCH(bool, unidadAntes);
        QFETCH(bool, desdeLaPrincipal);
        const QString cuenta = QStringLiteral("52010102");
        GruposPrueba g(kAntes);
        const QString unidad = "SELECT UNEGOCIO, LTRIM(CCOSTO), PORCENTAJE FROM "
                               "PLANORCCOSTO_UNEG WHERE CODIGO = '52010102'";
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &b = desdeLaPrincipal ? abre(cuenta) : abre(QString(), true);
        if (!desdeLaPrincipal)
            aceptaCuenta(b, cuenta);
        QTest::mouseClick(b.ChkVariable, Qt::LeftButton, {},
                          QPoint(4, b.ChkVariable->height() / 2));
        if (unidadAntes)
            eligeUnidad(b, 1);

        Frmta_asigccosto a;
        a.Menu = true;
        testsupport::showActive(a, "the second cost-centre window");
        aceptaCuenta(a, cuenta);
        escribeCeldas(a, {"2,3,30", "1,3,70"});
        graba(a);
        QVERIFY(script.allUsed());
        QCOMPARE(lineasGuardadas(g, cuenta), (QStringList{"1|70", "2|30"}));

        if (!unidadAntes)
            eligeUnidad(b, 1);
        escribeCeldas(b, {"1,1,3", "1,3,100"});
        script.expectMsgBox(platform::DescripcionError(ado::adErrRowNotFound), platform::vbAbort);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cost-centre split not saved"));
        graba(b);
        QVERIFY(script.allUsed());
        QVERIFY(script.last().title.contains(QLatin1String("Actualizar_Datos")));
        for (const QString base : {"DEMO", "DEMO_GRUPO"}) {
            QCOMPARE(lineasGuardadas(g, cuenta, base), (QStringList{"1|70", "2|30"}));
            QVERIFY(g.filas(unidad, base).isEmpty());
        }
        QCOMPARE(b.txtCuenta0->text(), cuenta);
        QCOMPARE(b.CmbUnegocio->currentIndex(), 1);

        // Told, B types its split again and saves it over the lines as they are now.
        escribeCeldas(b, {"1,1,3", "1,3,100"});
        graba(b);
        QVERIFY(script.allUsed());
        for (const QString base : {"DEMO", "DEMO_GRUPO"}) {
            QCOMPARE(lineasGuardadas(g, cuenta, base), QStringList{"3|100"});
            QCOMPARE(g.filas(unidad, base), QStringList{"   1|3|100"});
        }
        a.close();
        cierra(b);
    }

    // B loads 51010102, A saves a split over it, B (still on its old load) deletes: the
    // lines are not those B loaded, so B is told the save error, nothing is deleted here or
    // in the group, and B shows A's lines on the same account; BORRAR then deletes them.
    // With a business unit shown, BORRAR still deletes the general lines and finds them so.
    void aDeleteFromAStaleLoadIsToldAndShown_data()
    {
        QTest::addColumn<int>("unidad");
        QTest::newRow("general shown") << 0;
        QTest::newRow("a business unit shown") << 2;
    }
    void aDeleteFromAStaleLoadIsToldAndShown()
    {
        QFETCH(int, unidad);
        const QString cuenta = QStringLiteral("51010102");
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &b = abre(QString(), true);
        if (unidad == 0)
            aceptaCuenta(b, cuenta);
        else
            cuentaPorUnidad(b, cuenta, unidad);

        Frmta_asigccosto a;
        a.Menu = true;
        testsupport::showActive(a, "the second cost-centre window");
        aceptaCuenta(a, cuenta);
        escribeCeldas(a, {"2,3,30", "1,3,70"});
        graba(a);
        QVERIFY(script.allUsed());

        b.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&b));
        script.expectMsgBox(platform::DescripcionError(ado::adErrRowNotFound), platform::vbAbort);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cost-centre split not saved"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QVERIFY(script.allUsed());
        QVERIFY(script.last().title.contains(QLatin1String("Actualizar_Datos")));
        for (const QString base : {"DEMO", "DEMO_GRUPO"})
            QCOMPARE(lineasGuardadas(g, cuenta, base), (QStringList{"1|70", "2|30"}));
        QCOMPARE(b.txtCuenta0->text(), cuenta);
        QCOMPARE(b.CmbUnegocio->currentIndex(), unidad);
        if (unidad == 0) {
            QCOMPARE(linea(b, 1), QStringLiteral("1|Administración|70"));
            QCOMPARE(linea(b, 2), QStringLiteral("2|Comercialización|30"));
        }
        QVERIFY(b.UtilVex1->BorrarEnabled().toBool());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QVERIFY(script.allUsed());
        for (const QString base : {"DEMO", "DEMO_GRUPO"})
            QVERIFY(lineasGuardadas(g, cuenta, base).isEmpty());
        a.close();
        cierra(b);
    }

    // F5's release can come while its browse still loads, before the press has travelled up
    // from the account box to its parents: the press still counts once.
    void f5ReleasedWhileItsBrowseLoadsOpensItOnce()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QStringLiteral("51010101"));
        w.txtCuenta0->setFocus();
        script.expectModal("Lib_FrmCons3", [&w](QDialog &) {
            QTest::keyRelease(w.txtCuenta0, Qt::Key_F5);
            return 0;
        });
        QTest::keyPress(w.txtCuenta0, Qt::Key_F5);
        QVERIFY(script.allUsed());
        QCOMPARE(script.shown().size(), size_t(1));
        cierra(w);
    }

    // Lines typed on the account shown, then F5 in the account box picks another account
    // and the user keeps the typing: the box and the label name the account kept.
    void aBrowsedAccountRefusedKeepsItsLabel()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QStringLiteral("51010101"));
        const QString descripcion = w.lblDescripcion->text();
        QVERIFY(!descripcion.isEmpty() && descripcion != QStringLiteral("..."));
        escribe(w, 1, 3, QStringLiteral("55"));
        script.expectModal("Lib_FrmCons3", [](QDialog &d) {
            auto &c = static_cast<query::Lib_FrmCons3 &>(d);
            testsupport::showActive(c, "the browse");
            QAbstractItemModel *m = c.ListView1->model();
            QModelIndex celda;
            for (int col = 0; col < m->columnCount() && !celda.isValid(); ++col) {
                const auto h =
                    m->match(m->index(0, col), Qt::DisplayRole, "51010102", 1, Qt::MatchExactly);
                if (!h.isEmpty())
                    celda = h.first();
            }
            if (!celda.isValid()) {
                QTest::qFail("no row of 51010102", __FILE__, __LINE__);
                return 0;
            }
            c.ListView1->scrollTo(celda);
            QTest::mouseClick(c.ListView1->viewport(), Qt::LeftButton, {},
                              c.ListView1->visualRect(celda).center());
            QTest::keyClick(c.ListView1, Qt::Key_Return);
            return c.result();
        });
        script.expectMsgBox("abandonar la carga de datos", platform::vbNo);
        w.txtCuenta0->setFocus();
        QTest::keyClick(w.txtCuenta0, Qt::Key_F5);
        QVERIFY(script.allUsed());
        QCOMPARE(w.txtCuenta0->text(), QStringLiteral("51010101"));
        QCOMPARE(w.lblDescripcion->text(), descripcion);
        QCOMPARE(linea(w, 1).section('|', 2), QStringLiteral("55"));
        cierra(w);
    }

    // The account box holding another account at GRABAR or BORRAR (typed over it in
    // account entry, or changed while lines are edited): the box is checked as if left, the
    // typed lines asked about first; Yes loads that account with its own lines, No keeps
    // the account shown; either way the command writes nothing anywhere. The next GRABAR
    // saves the account shown, its lines found as loaded: no false report of a split saved
    // meanwhile.
    void aCommandActsOnTheAccountAccepted_data()
    {
        QTest::addColumn<QString>("tecla");    // the command: "F2" or "F10"
        QTest::addColumn<int>("unidad");       // the business unit shown, 0 "General"
        QTest::addColumn<bool>("otrasLineas"); // 52020113's stored split is not 52020114's
        QTest::addColumn<int>("respuesta");    // to the typed-work question
        QTest::newRow("F2, Yes") << "F2" << 0 << false << int(platform::vbYes);
        QTest::newRow("F2, No") << "F2" << 0 << false << int(platform::vbNo);
        QTest::newRow("F2, other lines, Yes") << "F2" << 0 << true << int(platform::vbYes);
        QTest::newRow("F2, other lines, No") << "F2" << 0 << true << int(platform::vbNo);
        QTest::newRow("F2, a business unit, Yes") << "F2" << 1 << false << int(platform::vbYes);
        QTest::newRow("F10, Yes") << "F10" << 0 << true << int(platform::vbYes);
        QTest::newRow("F10, No") << "F10" << 0 << true << int(platform::vbNo);
    }
    void aCommandActsOnTheAccountAccepted()
    {
        QFETCH(QString, tecla);
        QFETCH(int, unidad);
        QFETCH(bool, otrasLineas);
        QFETCH(int, respuesta);
        GruposPrueba g(kAntes);
        if (otrasLineas)
            g.ejecuta("UPDATE PLANORCCOSTO SET PORCENTAJE = 100 - PORCENTAJE WHERE CODIGO = "
                      "'52020113'");
        const QString filas = "SELECT 'G', CODIGO, LTRIM(CCOSTO), PORCENTAJE, "
                              "FECHAHORA_MODIFICACION FROM PLANORCCOSTO WHERE CODIGO IN "
                              "('52020113', '52020114') UNION ALL SELECT UNEGOCIO, CODIGO, "
                              "LTRIM(CCOSTO), PORCENTAJE, NULL FROM PLANORCCOSTO_UNEG WHERE "
                              "CODIGO IN ('52020113', '52020114') ORDER BY 1, 2, 3";
        const QStringList bases{"DEMO", "DEMO_GRUPO"};
        QMap<QString, QStringList> antes;
        for (const QString &base : bases)
            antes[base] = g.filas(filas, base);
        const QStringList de13 = lineasGuardadas(g, "52020113");
        testsupport::ScriptedDialogs script;
        // Shown by the main window for 52020114: account entry, its lines on screen.
        Frmta_asigccosto &w = abre("52020114");
        if (tecla == "F10")
            aceptaCuenta(w, "52020114"); // lines edited: BORRAR offered, the box closed
        if (unidad > 0) {
            QTest::mouseClick(w.ChkVariable, Qt::LeftButton, {},
                              QPoint(4, w.ChkVariable->height() / 2));
            eligeUnidad(w, unidad);
            escribe(w, 1, 1, "1");
        }
        tecleaLinea(w, 1, 3, "50");
        if (tecla == "F2") {
            // Typed over the box, no Enter: the click into it leaves the cell editor.
            QTest::mouseClick(w.txtCuenta0, Qt::LeftButton);
            QVERIFY(w.txtCuenta0->hasFocus());
            w.txtCuenta0->selectAll();
            QTest::keyClicks(w.txtCuenta0, "52020113");
        } else {
            // However the closed box came to hold it, it is not the account loaded.
            w.txtCuenta0->setText("52020113");
        }
        const auto vistos = script.shown().size();
        script.expectMsgBox("abandonar la carga de datos", respuesta);
        QTest::keyClick(QApplication::focusWidget(), tecla == "F2" ? Qt::Key_F2 : Qt::Key_F10);
        QVERIFY(script.allUsed());
        QCOMPARE(script.shown().size(), vistos + 1); // the question alone, no save error
        for (const QString &base : bases)
            QCOMPARE(g.filas(filas, base), antes[base]);
        const bool otra = respuesta == platform::vbYes;
        QCOMPARE(w.txtCuenta0->text(), QString(otra ? "52020113" : "52020114"));
        QCOMPARE(w.lblDescripcion->text(),
                 QString(otra ? "Gastos Bancarios" : "Impuesto a los Débitos y Créditos"));
        if (unidad > 0) {
            // 52020113 has no lines of its own for the unit.
            QVERIFY(linea(w, 1).isEmpty() || linea(w, 1) == QStringLiteral("||"));
            cierra(w);
            return;
        }
        // The lines shown, the open editor's text over its cell: No keeps the typing.
        QStringList mostradas;
        for (int n = 1; !linea(w, n).isEmpty() && linea(w, n) != QStringLiteral("||"); ++n) {
            const bool abierta = w.BrwTxt0->isVisible() && w.FGCCosto->currentRow() == n
                && w.FGCCosto->currentColumn() == 3;
            mostradas << linea(w, n).section('|', 0, 0) + '|'
                    + (abierta ? w.BrwTxt0->text() : linea(w, n).section('|', 2));
        }
        QCOMPARE(mostradas, otra ? de13 : (QStringList{"1|50", "2|40"}));

        // GRABAR then saves the account shown with its lines; the other stays as it was.
        graba(w);
        QVERIFY(script.allUsed());
        QCOMPARE(script.shown().size(), vistos + 1);
        for (const QString &base : bases) {
            const QString otraCuenta = otra ? "52020114" : "52020113";
            QCOMPARE(lineasGuardadas(g, otra ? "52020113" : "52020114", base), mostradas);
            const QRegularExpression deLaOtra("\\|" + otraCuenta + "\\|");
            QCOMPARE(g.filas(filas, base).filter(deLaOtra), antes[base].filter(deLaOtra));
        }
        cierra(w);
    }

    // A click on a check box while a cell is edited ticks it at once: the cell's check, run
    // as the click's press takes the focus, lets no event run, so the click's release (already
    // queued) finds the box pressed.
    void aClickFromTheEditorTicksTheBox_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::newRow("Porcentaje Variable") << "ChkVariable";
        QTest::newRow("No pedir confirmacion") << "ChkPideConf";
    }
    void aClickFromTheEditorTicksTheBox()
    {
        QFETCH(QString, caja);
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        // Events let run by the data layer run here as the program's loop would run them.
        platform::setDoEventsHook([] { QCoreApplication::processEvents(); });
        const auto sinGancho = qScopeGuard([] { platform::setDoEventsHook({}); });
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        tecleaLinea(w, 3, 1, "3");
        QCheckBox *c = w.findChild<QCheckBox *>(caja);
        QVERIFY(c);
        const bool antes = c->isChecked();
        const QPoint p(4, c->height() / 2);
        QCoreApplication::postEvent(c,
                                    new QMouseEvent(QEvent::MouseButtonRelease, p,
                                                    c->mapToGlobal(p), Qt::LeftButton,
                                                    Qt::NoButton, Qt::NoModifier));
        QTest::mousePress(c, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
        QCOMPARE(c->isChecked(), !antes);
        QVERIFY(!c->isDown());
        QVERIFY(!w.BrwTxt0->isVisible());
        QCOMPARE(linea(w, 3), QStringLiteral("3|Producción|"));
        QTest::mouseRelease(c, Qt::LeftButton, {}, p);
        QCOMPARE(c->isChecked(), !antes);
        cancelaYCierra(script, w);
    }

    // F2's error box, or an F5 pick in the cost-centre cell, takes the key's release: the
    // next Esc, pressed once the program is idle again, is still CANCELAR's.
    void escapeAfterABoxIsTheBars_data()
    {
        QTest::addColumn<bool>("graba");
        QTest::newRow("F2's error box") << true;
        QTest::newRow("an F5 pick") << false;
    }
    void escapeAfterABoxIsTheBars()
    {
        QFETCH(bool, graba);
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        aceptaCuenta(w, "51010101");
        if (graba) {
            tecleaLinea(w, 2, 3, "50");
            script.expectMsgBox(kSumaMayor, platform::vbOK);
            QTest::keyPress(w.BrwTxt0, Qt::Key_F2);
        } else {
            tecleaLinea(w, 3, 1, "");
            script.expectModal("Lib_FrmCons3Tree", [](QDialog &d) {
                auto &t = static_cast<query::Lib_FrmCons3Tree &>(d);
                QTest::keyClicks(t.CmbSearch->lineEdit(), "3");
                QTest::keyRelease(&t, Qt::Key_F5);
                t.Aceptar();
                return t.result();
            });
            QTest::keyPress(w.BrwTxt0, Qt::Key_F5);
            QCOMPARE(linea(w, 3), QStringLiteral("3|Producción|"));
        }
        QVERIFY(script.allUsed());
        QCoreApplication::processEvents(); // idle until the next key
        script.expectMsgBox("abandonar la carga de datos", platform::vbNo);
        QTest::keyPress(w.FGCCosto, Qt::Key_Escape);
        QVERIFY(script.allUsed());
        QTest::keyRelease(w.FGCCosto, Qt::Key_Escape);
        cancelaYCierra(script, w);
    }

    void closingAloneEndsTheProgram()
    {
        GruposPrueba g(kAntes);
        testsupport::ScriptedDialogs script;
        Frmta_asigccosto &w = abre(QString(), true);
        // The program's loop ends when its last window closes; a window that stayed open
        // ends it with 1 after a while instead of hanging the run.
        QTimer::singleShot(0, &w, [&w] { w.close(); });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!Frmta_asigccosto::existe() || !Frmta_asigccosto::instancia().isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

PLANOR_TEST_CLASS(TstAsigCCosto)
#include "tst_asigccosto.moc"
