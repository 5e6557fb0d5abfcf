// F2 writes and F10 deletes the account the panel loaded and nothing else: a code box holding
// another code at F2 or F10 is checked as if left (the typed work asked about first, or the
// code refused) and nothing is saved or deleted; a look-up list left by a click, by Esc
// answered No or by a command gives its box back. Every way of loading another account asks
// about typed work first, and the tree highlights the account the panel shows. A save that stops
// leaves the typed work asked about; after a save the next code is typed whole; F5 picking
// the account held reads it again in change mode; a retired code declined leaves the panel
// as it was; a new code with nothing typed for it is left without a question.

#include "EmpresaDemo.h"
#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Dialogs.h"
#include "query/Lib_FrmCons3.h"
#include "startup/KXStuffContable.h"
#include "startup/Sentencias.h"
#include "startup/VentanasDetalle.h"

#include <QApplication>
#include <QClipboard>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <utility>

using accounts::FrmPLANOR;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

namespace {

const QString kAbandono = QStringLiteral("¿Está seguro de abandonar la carga de datos?");

QString activa(const char *clave, const char *valor)
{
    return QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = '%2'")
        .arg(QLatin1String(valor), QLatin1String(clave));
}

QWidget *conFoco(FrmPLANOR &w)
{
    return ventana::conFoco(w);
}

// Types into a panel box, the old text replaced; the focus stays in the box.
void escribeEnCaja(FrmPLANOR &w, int indice, const QString &texto)
{
    w.SSTab1->setCurrentIndex(0);
    QLineEdit *caja = w.txt(indice);
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, texto);
}

// A click into a box, as a user clicks it.
void clickEn(QWidget *caja)
{
    QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(6, caja->height() / 2));
}

// The account's row as "DESCRIPCION|Moneda|TipoVista" ("<null>" for a Null).
QString fila(EmpresaDemo &e, const QString &codigo)
{
    const QStringList f = e.filas("SELECT DESCRIPCION, Moneda, TipoVista FROM PLANOR WHERE "
                                  "CODIGO = '"
                                  + codigo + "'");
    return f.value(0);
}

int acciones(EmpresaDemo &e)
{
    return e.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES").toInt();
}

// How many rows of PLANOR hold the code, in DEMO and in each copy, as "DEMO=1 DEMO_PV1=1 ...".
QString enTodas(EmpresaGrupos &g, const QString &codigo)
{
    QStringList r;
    for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
        r << base + "="
                + g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '" + codigo + "'", base)
                      .toString();
    return r.join(' ');
}

// Puts a code into a code box over the account loaded, without leaving the box: pasted into
// the panel's code box, typed into the top one (look-up lists off), or typed into the top
// one's look-up list, which the first key opens.
void otroCodigoEnLaCaja(FrmPLANOR &w, const QString &forma, const QString &codigo)
{
    if (forma.startsWith("pegada")) {
        QApplication::clipboard()->setText(codigo);
        w.SSTab1->setCurrentIndex(0);
        w.txt(1)->setFocus();
        w.txt(1)->selectAll();
        QTest::keyClick(w.txt(1), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.txt(1)->text().remove('-'), codigo);
        return;
    }
    clickEn(w.TxtCodigo);
    QTest::keyClick(w.TxtCodigo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.TxtCodigo, codigo.left(1));
    if (forma.contains("lista")) {
        QVERIFY(w.BusquedaCodigo2->isVisible());
        QTest::keyClicks(QApplication::focusWidget(), codigo.mid(1));
        return;
    }
    QTest::keyClicks(w.TxtCodigo, codigo.mid(1));
    QVERIFY(w.TxtCodigo->hasFocus());
}

// Answers as the script does, with a window of its own shown and active while a message box
// asks, as a desktop's message box takes the focus from the window it asks over and gives it
// back when answered.
class MensajeEnVentana final : public platform::DialogService {
public:
    MensajeEnVentana(testsupport::ScriptedDialogs &guion, QWidget &principal)
        : m_guion(guion), m_principal(principal)
    {
        platform::setDialogService(this);
    }
    ~MensajeEnVentana() override { platform::setDialogService(&m_guion); }
    MensajeEnVentana(const MensajeEnVentana &) = delete;
    MensajeEnVentana &operator=(const MensajeEnVentana &) = delete;

    int msgBox(const QString &prompt, int buttons, const QString &title) override
    {
        QWidget caja;
        auto *boton = new QPushButton(QStringLiteral("Aceptar"), &caja);
        testsupport::showActive(caja, "the message box");
        boton->setFocus();
        const int respuesta = m_guion.msgBox(prompt, buttons, title);
        caja.hide();
        testsupport::showActive(m_principal, "the main window again");
        return respuesta;
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        return m_guion.inputBox(prompt, title, defaultText);
    }
    int execModal(QDialog &dialog, const QString &name) override
    {
        return m_guion.execModal(dialog, name);
    }

private:
    testsupport::ScriptedDialogs &m_guion;
    QWidget &m_principal;
};

// F5 in the top code box (or CONSULTAR from the name box) picks the account of this name in
// the browse.
void eligeEnConsulta(EmpresaDemo &e, const QString &nombre)
{
    e.dialogos.expectModal("Lib_FrmCons3", [nombre](QDialog &d) {
        auto &b = static_cast<query::Lib_FrmCons3 &>(d);
        testsupport::showActive(b, "the browse");
        QAbstractItemModel *m = b.ListView1->model();
        QModelIndex celda;
        for (int c = 0; c < m->columnCount() && !celda.isValid(); ++c) {
            const auto h = m->match(m->index(0, c), Qt::DisplayRole, nombre, 1, Qt::MatchExactly);
            if (!h.isEmpty())
                celda = h.first();
        }
        if (!celda.isValid()) {
            QTest::qFail("no row of the account", __FILE__, __LINE__);
            return 0;
        }
        b.ListView1->scrollTo(celda);
        QTest::mouseClick(b.ListView1->viewport(), Qt::LeftButton, {},
                          b.ListView1->visualRect(celda).center());
        QTest::keyClick(b.ListView1, Qt::Key_Return);
        return b.result();
    });
}

} // namespace

class TstCuentaCargada : public QObject {
    Q_OBJECT

private slots:
    // Another code put into a code box over the account loaded, then F2: the box is checked
    // as if left. Answered Yes, the other account is loaded as it is stored; answered No,
    // the panel keeps the account loaded and what was typed. Nothing is written either way.
    void f2ConOtraCuentaEnLaCaja_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<int>("respuesta");
        for (const char *forma : {"pegada en el codigo del panel", "tecleada arriba"}) {
            QTest::addRow("%s, si", forma) << forma << int(vbYes);
            QTest::addRow("%s, no", forma) << forma << int(vbNo);
        }
    }
    void f2ConOtraCuentaEnLaCaja()
    {
        QFETCH(QString, forma);
        QFETCH(int, respuesta);
        // With the look-up lists off every key stays in its box.
        EmpresaGrupos g({activa("DeshabilitaBusquedaCodigo", "SI")});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString otra = fila(e, "11010102");
        const QString propia = fila(e, "11010101");
        const int antes = acciones(e);
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.lModifica());
        escribeEnCaja(w, 0, "Caja Cambiada");
        if (forma.startsWith("pegada")) {
            QApplication::clipboard()->setText("11010102");
            w.txt(1)->setFocus();
            w.txt(1)->selectAll();
            QTest::keyClick(w.txt(1), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(w.txt(1)->text().remove('-'), QString("11010102"));
        } else {
            clickEn(w.TxtCodigo);
            w.TxtCodigo->selectAll();
            QTest::keyClicks(w.TxtCodigo, "11010102");
            QVERIFY(w.TxtCodigo->hasFocus());
        }
        e.dialogos.expectMsgBox(kAbandono, respuesta);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(fila(e, "11010102"), otra);
        QCOMPARE(fila(e, "11010101"), propia);
        QCOMPARE(acciones(e), antes);
        QVERIFY(w.lModifica());
        if (respuesta == vbYes) {
            QCOMPARE(w.txt(0)->text(), QString("Caja Dólares"));
            QCOMPARE(w.editor().heldCode(), QString("11010102"));
        } else {
            QCOMPARE(w.txt(0)->text(), QString("Caja Cambiada"));
            QCOMPARE(w.editor().heldCode(), QString("11010101"));
            QCOMPARE(w.txt(1)->text().remove('-'), QString("11010101"));
            // Saved now, it is the account loaded that takes the name.
            QTest::keyClick(conFoco(w), Qt::Key_F2);
            QVERIFY(!w.lHayError());
            QCOMPARE(fila(e, "11010101").section('|', 0, 0), QString("Caja Cambiada"));
            QCOMPARE(fila(e, "11010102"), otra);
        }
    }

    // Another code put into a code box over the account loaded, then F10 (or Borrar): the box
    // is checked as if left, and the command ends; nothing is deleted, here or in the copies.
    // With typed work the question comes first: Yes loads the other account, No keeps the one
    // loaded. A code being typed into the look-up list is no code yet: the list is closed and
    // the boxes get the account loaded back.
    void f10ConOtraCuentaEnLaCaja_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QString>("orden");
        QTest::addColumn<int>("respuesta"); // 0: nothing typed, no question
        QTest::newRow("pegada en el codigo del panel, si") << "pegada"
                                                           << "F10" << int(vbYes);
        QTest::newRow("pegada en el codigo del panel, no") << "pegada"
                                                           << "F10" << int(vbNo);
        QTest::newRow("pegada, sin cambios") << "pegada"
                                             << "F10" << 0;
        QTest::newRow("tecleada arriba, no") << "tecleada"
                                             << "F10" << int(vbNo);
        QTest::newRow("tecleada arriba, sin cambios") << "tecleada"
                                                      << "F10" << 0;
        QTest::newRow("tecleada arriba, clic en Borrar, si") << "tecleada"
                                                             << "clic" << int(vbYes);
        QTest::newRow("en la lista de arriba") << "lista"
                                               << "F10" << 0;
        QTest::newRow("en la lista de arriba, clic en Borrar") << "lista"
                                                               << "clic" << 0;
    }
    void f10ConOtraCuentaEnLaCaja()
    {
        QFETCH(QString, forma);
        QFETCH(QString, orden);
        QFETCH(int, respuesta);
        EmpresaGrupos g(forma == "lista" ? QStringList()
                                         : QStringList{activa("DeshabilitaBusquedaCodigo", "SI")});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString otra = fila(e, "11010102");
        const QString propia = fila(e, "11010103");
        const int antes = acciones(e);
        ventana::escribeCodigo(w, "11010103");
        QVERIFY(w.lModifica());
        if (respuesta != 0)
            escribeEnCaja(w, 0, "Caja Cambiada");
        otroCodigoEnLaCaja(w, forma, "11010102");
        if (respuesta != 0)
            e.dialogos.expectMsgBox(kAbandono, respuesta);
        if (orden == "clic")
            ventana::clickEnBarra(w, "BORRAR");
        else
            QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(e.dialogos.shown().size() == size_t(respuesta != 0));
        QCOMPARE(enTodas(g, "11010102"), QString("DEMO=1 DEMO_PV1=1 DEMO_PV2=1 DEMO_GRUPO=1"));
        QCOMPARE(enTodas(g, "11010103"), QString("DEMO=1 DEMO_PV1=1 DEMO_PV2=1 DEMO_GRUPO=1"));
        QCOMPARE(fila(e, "11010102"), otra);
        QCOMPARE(fila(e, "11010103"), propia);
        QCOMPARE(acciones(e), antes);
        QVERIFY(w.lModifica());
        QVERIFY(!w.BusquedaCodigo2->isVisible());
        const bool otraCargada = respuesta == vbYes || (respuesta == 0 && forma != "lista");
        const QString cargada = otraCargada ? "11010102" : "11010103";
        QCOMPARE(w.editor().heldCode(), cargada);
        QCOMPARE(w.txt(1)->text().remove('-'), cargada);
        QCOMPARE(w.TxtCodigo->text().remove('-'), cargada);
        QCOMPARE(w.txt(0)->text(),
                 otraCargada             ? QString("Caja Dólares")
                     : respuesta == vbNo ? QString("Caja Cambiada")
                                         : QString("Fondo Fijo"));
        // F10 now deletes the account the panel shows, and that one alone.
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? " + cargada, vbYes);
        // From the name box: F10 released in a code box opens its look-up list, as any
        // function key does.
        clickEn(w.txt(0));
        QTest::keyClick(w.txt(0), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QCOMPARE(enTodas(g, cargada), QString("DEMO=0 DEMO_PV1=0 DEMO_PV2=0 DEMO_GRUPO=0"));
        const QString quedan = otraCargada ? "11010103" : "11010102";
        QCOMPARE(enTodas(g, quedan), QString("DEMO=1 DEMO_PV1=1 DEMO_PV2=1 DEMO_GRUPO=1"));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TIPO_ACCION = 'B'").toInt(),
                 1);
    }

    // F10 on a new account never saved: after Sí the panel is only cleared; nothing is
    // deleted or recorded, and no other user is said to have changed anything.
    void f10EnUnaCuentaNuevaSinGrabar()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const int antes = acciones(e);
        ventana::clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, "11010199");
        QVERIFY(w.lNuevo());
        escribeEnCaja(w, 0, "Caja Nueva");
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010199", vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.shown().size(), size_t(1));
        QVERIFY(!w.lHayError());
        QVERIFY(!w.lNuevo() && !w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString());
        QCOMPARE(enTodas(g, "11010199"), QString("DEMO=0 DEMO_PV1=0 DEMO_PV2=0 DEMO_GRUPO=0"));
        QCOMPARE(acciones(e), antes);
    }

    // F10 on an account another user changed or deleted since it was loaded: refused as F2
    // is, nothing deleted here or in the copies and no audit row; the panel shows the account
    // as it is now (deleted meanwhile: the panel is cleared).
    void f10EnUnaCuentaCambiadaPorOtro_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("nombre"); // the panel's name box afterwards
        QTest::newRow("nombre")
            << "UPDATE PLANOR SET DESCRIPCION = 'Fondo Fijo Chico' WHERE CODIGO = "
               "'11010103'"
            << "fue modificada por otro usuario mientras la editaba y no se "
               "dio de baja"
            << "Fondo Fijo Chico";
        QTest::newRow("solo mayusculas")
            << "UPDATE PLANOR SET DESCRIPCION = UPPER(DESCRIPCION) WHERE CODIGO = '11010103'"
            << "fue modificada por otro usuario"
            << "FONDO FIJO";
        QTest::newRow("borrada") << "DELETE FROM PLANOR WHERE CODIGO = '11010103'"
                                 << "fue eliminada por otro usuario"
                                 << "";
    }
    void f10EnUnaCuentaCambiadaPorOtro()
    {
        QFETCH(QString, sql);
        QFETCH(QString, aviso);
        QFETCH(QString, nombre);
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const int antes = acciones(e);
        ventana::escribeCodigo(w, "11010103");
        QVERIFY(w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Fondo Fijo"));
        g.ejecuta(sql);
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010103", vbYes);
        e.dialogos.expectMsgBox("La cuenta 11010103 " + aviso, vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.shown().size(), size_t(2));
        QCOMPARE(e.dialogos.last().title, QString("Atención"));
        QVERIFY(w.lHayError());
        const bool borrada = nombre.isEmpty();
        QCOMPARE(enTodas(g, "11010103"),
                 borrada ? QString("DEMO=0 DEMO_PV1=1 DEMO_PV2=1 DEMO_GRUPO=1")
                         : QString("DEMO=1 DEMO_PV1=1 DEMO_PV2=1 DEMO_GRUPO=1"));
        QCOMPARE(acciones(e), antes);
        QCOMPARE(w.txt(0)->text(), nombre);
        QCOMPARE(w.txt(1)->text().remove('-'), borrada ? QString() : QString("11010103"));
        QCOMPARE(w.lModifica(), !borrada);
        if (borrada)
            return;
        QCOMPARE(fila(e, "11010103").section('|', 0, 0), nombre);
        // Seen as it is now, it is deleted at the next F10, here and in the copies.
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010103", vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QCOMPARE(enTodas(g, "11010103"), QString("DEMO=0 DEMO_PV1=0 DEMO_PV2=0 DEMO_GRUPO=0"));
    }

    // A step after F10's commit that fails (here the panel's read of the level settings,
    // which another user left unreadable just then) is told as what is still undone, with
    // the account said to be deleted: the routine's own error box said nothing of it.
    void f10FallaTrasLaBaja()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const auto sinGancho = qScopeGuard([] { startup::setBatchCommitHook({}); });
        ventana::escribeCodigo(w, "11010103");
        QVERIFY(w.lModifica());
        bool hecho = false;
        startup::setBatchCommitHook([&](bool confirmado) {
            if (!confirmado || std::exchange(hecho, true))
                return;
            g.ejecuta("UPDATE TA_CONFIGURACION SET VALOR = '99999' WHERE CLAVE = "
                      "'DIGITOS_CAPITULO'");
        });
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010103", vbYes);
        e.dialogos.expectMsgBox("La cuenta 11010103 se dio de baja en la base de datos DEMO, "
                                "pero la pantalla no se preparó",
                                vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(hecho);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.shown().size(), size_t(2));
        QVERIFY(!e.dialogos.last().prompt.contains("Ha ocurrido"));
        QCOMPARE(enTodas(g, "11010103"), QString("DEMO=0 DEMO_PV1=0 DEMO_PV2=0 DEMO_GRUPO=0"));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TIPO_ACCION = 'B'").toInt(),
                 1);
    }

    // Esc with the top code box's look-up list open is CANCELAR, which asks about the typed
    // work: No keeps the account loaded, the list closed and both code boxes showing its code
    // again, not the list's first key; F2 then saves the account loaded. Yes clears the panel.
    void escConLaListaAbierta_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<bool>("enVentana"); // the question in a window of its own
        QTest::newRow("no") << int(vbNo) << false;
        QTest::newRow("no, la pregunta en su ventana") << int(vbNo) << true;
        QTest::newRow("si") << int(vbYes) << false;
        QTest::newRow("si, la pregunta en su ventana") << int(vbYes) << true;
    }
    void escConLaListaAbierta()
    {
        QFETCH(int, respuesta);
        QFETCH(bool, enVentana);
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString otra = fila(e, "11010102");
        ventana::escribeCodigo(w, "11010101");
        escribeEnCaja(w, 0, "Caja Cambiada");
        otroCodigoEnLaCaja(w, "lista", "11010102");
        std::optional<MensajeEnVentana> mensaje;
        if (enVentana)
            mensaje.emplace(e.dialogos, w);
        e.dialogos.expectMsgBox(kAbandono, respuesta);
        QTest::keyClick(conFoco(w), Qt::Key_Escape);
        mensaje.reset();
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.BusquedaCodigo2->isVisible());
        if (respuesta == vbYes) {
            QVERIFY(!w.lModifica());
            QCOMPARE(w.TxtCodigo->text(), QString());
            QCOMPARE(w.txt(0)->text(), QString());
            return;
        }
        QVERIFY(w.lModifica());
        QCOMPARE(w.TxtCodigo->text().remove('-'), QString("11010101"));
        QCOMPARE(w.txt(1)->text().remove('-'), QString("11010101"));
        QCOMPARE(w.txt(0)->text(), QString("Caja Cambiada"));
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QCOMPARE(fila(e, "11010101").section('|', 0, 0), QString("Caja Cambiada"));
        QCOMPARE(fila(e, "11010102"), otra);
    }

    // A name typed after NUEVO, then the code of an account that exists (or of a retired one
    // the user reuses), typed in the top box or clicked in the tree: the question on the
    // typed work comes before the account is shown over the name. No keeps the name, the
    // panel waiting for a code; Yes loads the account.
    void nuevoConNombreYCuentaExistente_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("como");
        QTest::addColumn<int>("respuesta");
        for (const char *como : {"tecleada", "arbol"}) {
            QTest::addRow("existente %s, no", como) << "11010101" << como << int(vbNo);
            QTest::addRow("existente %s, si", como) << "11010101" << como << int(vbYes);
        }
        QTest::newRow("dada de baja, no") << "11010103"
                                          << "tecleada" << int(vbNo);
        QTest::newRow("dada de baja, si") << "11010103"
                                          << "tecleada" << int(vbYes);
    }
    void nuevoConNombreYCuentaExistente()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, como);
        QFETCH(int, respuesta);
        EmpresaDemo e({"UPDATE PLANOR SET DADA_DE_BAJA = 1 WHERE CODIGO = '11010103'"});
        FrmPLANOR &w = e.abre();
        const QString guardada = fila(e, cuenta);
        const QString nombre = guardada.section('|', 0, 0);
        ventana::clickEnBarra(w, "NUEVO");
        escribeEnCaja(w, 0, "Caja Chica");
        if (cuenta == "11010103")
            e.dialogos.expectMsgBox("dada de Baja ¿Desea reutilizarla?", vbYes);
        e.dialogos.expectMsgBox(kAbandono, respuesta);
        if (como == "arbol")
            ventana::clickEnNodo(w.TreeV, ventana::nodoDe(w, cuenta));
        else
            ventana::escribeCodigo(w, cuenta);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(fila(e, cuenta), guardada);
        if (respuesta == vbYes) {
            QVERIFY(w.lModifica());
            QCOMPARE(w.txt(0)->text(), nombre);
            QCOMPARE(w.editor().heldCode(), cuenta);
            return;
        }
        QCOMPARE(w.txt(0)->text(), QString("Caja Chica"));
        QVERIFY(w.lNuevo() && !w.lModifica());
        QVERIFY(w.editor().heldCode().isEmpty());
        QCOMPARE(w.txt(1)->text(), QString());
        QCOMPARE(w.TxtCodigo->text(), QString());
        // The tree shows no account either: the panel holds none.
        QVERIFY(w.TreeV->selectionModel()->selectedIndexes().isEmpty());
    }

    // A click on a node while the top code box holds a code of no level's length: the box is
    // refused as it is left, then the account clicked is loaded and its node highlighted,
    // also when the release is taken by the message box (a user answering it), as it is on
    // a desktop; the tree never highlights an account the panel does not show.
    void arbolConCodigoDeLargoErroneo_data()
    {
        QTest::addColumn<bool>("soltadaEnElMensaje");
        QTest::newRow("clic") << false;
        QTest::newRow("soltada en el mensaje") << true;
    }
    void arbolConCodigoDeLargoErroneo()
    {
        QFETCH(bool, soltadaEnElMensaje);
        EmpresaDemo e({activa("DeshabilitaBusquedaCodigo", "SI")});
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.lModifica());
        clickEn(w.TxtCodigo);
        QTest::keyClick(w.TxtCodigo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.TxtCodigo, "110");
        e.dialogos.expectMsgBox("La cuenta Ingresada no es correcta verifique la cantidad de "
                                "Digitos",
                                vbOK);
        const QModelIndex nodo = ventana::nodoDe(w, "11010102");
        if (soltadaEnElMensaje) {
            w.TreeV->scrollTo(nodo);
            const QRect r = w.TreeV->visualRect(nodo);
            QTest::mousePress(w.TreeV->viewport(), Qt::LeftButton, {},
                              QPoint(r.left() + 12, r.center().y()));
            // The release goes to the message box, which has closed by now.
            QTest::mouseRelease(w.TxtCodigo, Qt::LeftButton, {}, QPoint(6, 6));
        } else {
            ventana::clickEnNodo(w.TreeV, nodo);
        }
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.editor().heldCode(), QString("11010102"));
        QCOMPARE(w.txt(0)->text(), QString("Caja Dólares"));
        QCOMPARE(w.TxtCodigo->text().remove('-'), QString("11010102"));
        QCOMPARE(w.TreeV->currentIndex(), ventana::nodoDe(w, "11010102"));
        QCOMPARE(w.TreeV->selectionModel()->selectedIndexes().size(), 1);
    }

    // The old code with a digit more is no level's length: refused as the box left would be
    // refused, after the question on the typed work; nothing is written.
    void f2ConUnDigitoDeMas()
    {
        EmpresaDemo e({activa("DeshabilitaBusquedaCodigo", "SI")});
        FrmPLANOR &w = e.abre();
        const QString titulo = fila(e, "110103");
        const int antes = acciones(e);
        ventana::escribeCodigo(w, "110103");
        escribeEnCaja(w, 0, "Otros Creditos Renombrado");
        clickEn(w.TxtCodigo);
        w.TxtCodigo->setCursorPosition(w.TxtCodigo->text().size());
        QTest::keyClicks(w.TxtCodigo, "1");
        e.dialogos.expectMsgBox(kAbandono, vbYes);
        e.dialogos.expectMsgBox("La cuenta Ingresada no es correcta verifique la cantidad de "
                                "Digitos",
                                vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(fila(e, "110103"), titulo);
        QCOMPARE(acciones(e), antes);
    }

    // The look-up list of the top code box, opened over the account loaded and left by a
    // click into the name box, gives the box its code back: F2 then saves the account loaded,
    // and the account whose code was typed into the list is not touched.
    void listaDejadaConUnClick()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const QString pasivo = e.filas("SELECT * FROM PLANOR WHERE CODIGO = '2'").value(0);
        ventana::escribeCodigo(w, "110103");
        QVERIFY(w.lModifica());
        escribeEnCaja(w, 0, "Otros Creditos Renombrado");
        clickEn(w.TxtCodigo);
        QTest::keyClick(w.TxtCodigo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.TxtCodigo, "2");
        QVERIFY(w.BusquedaCodigo2->isVisible());
        QTest::keyClicks(QApplication::focusWidget(), "101");
        clickEn(w.txt(0));
        QVERIFY(!w.BusquedaCodigo2->isVisible());
        QCOMPARE(w.TxtCodigo->text().remove('-'), QString("110103"));
        QCOMPARE(w.txt(1)->text().remove('-'), QString("110103"));
        e.dialogos.expectMsgBox("¿Desea Actualizar los datos adicionales?", vbNo);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QCOMPARE(fila(e, "110103").section('|', 0, 0), QString("Otros Creditos Renombrado"));
        QCOMPARE(e.filas("SELECT * FROM PLANOR WHERE CODIGO = '2'").value(0), pasivo);
    }

    // A save refused at any of its checks leaves the entry under way: Esc then asks before
    // the typed work goes, and No keeps it.
    void escTrasUnaGrabacionRechazada_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("rechazo");
        QTest::newRow("campo demasiado largo") << "11010101"
                                               << "no puede superar los 10 caracteres";
        QTest::newRow("nivel inferior") << "110101"
                                        << "existe un nivel inferior";
    }
    void escTrasUnaGrabacionRechazada()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, rechazo);
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, cuenta);
        QVERIFY(w.lModifica());
        escribeEnCaja(w, 0, "Nombre Tecleado");
        if (rechazo.contains("caracteres"))
            ventana::escribeCampo(w, "P_CodigoAFIP", "123456789012345");
        else
            QTest::mouseClick(w.OptTipoCuenta[0], Qt::LeftButton, {},
                              QPoint(6, w.OptTipoCuenta[0]->height() / 2));
        e.dialogos.expectMsgBox(rechazo, vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lHayError());
        e.dialogos.expectMsgBox(kAbandono, vbNo);
        QTest::keyClick(conFoco(w), Qt::Key_Escape);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Nombre Tecleado"));
    }

    // After a save the top code box is empty, the parent's prefix stands in the panel's code
    // box, and the next code typed whole is that code.
    void trasGrabarSeTecleaElCodigoEntero_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("F2 en el nombre") << "F2 nombre";
        QTest::newRow("F2 en el codigo opcional") << "F2 opcional";
        QTest::newRow("clic en Grabar") << "clic";
        QTest::newRow("F2 en el codigo de arriba") << "F2 arriba";
        QTest::newRow("F2 en el codigo del panel") << "F2 panel";
    }
    void trasGrabarSeTecleaElCodigoEntero()
    {
        QFETCH(QString, como);
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010197");
        QVERIFY(w.lNuevo());
        escribeEnCaja(w, 0, "Caja Nueva");
        if (como == "F2 opcional")
            escribeEnCaja(w, 2, "CN");
        if (como == "F2 arriba")
            clickEn(w.TxtCodigo);
        if (como == "F2 panel")
            clickEn(w.txt(1));
        if (como == "clic")
            ventana::clickEnBarra(w, "GRABAR");
        else
            QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(fila(e, "11010197").section('|', 0, 0), QString("Caja Nueva"));
        QCOMPARE(w.TxtCodigo->text(), QString());
        QCOMPARE(w.txt(1)->text(), QString("110101"));
        // F2 released in the top code box opens its list there, as any function key does.
        QVERIFY(w.TxtCodigo->hasFocus()
                || w.BusquedaCodigo2->isAncestorOf(QApplication::focusWidget()));
        // Typed as a user types it: the first key opens the list (unless it is open), Enter
        // hands the code back.
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QTest::keyClicks(QApplication::focusWidget(), "1010196");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w.lNuevo());
        QCOMPARE(w.editor().heldCode(), QString("11010196"));
    }

    // F5 in the top code box picking the account held: read again in change mode, after the
    // question on the typed work (No keeps what was typed, in change mode too).
    void f5EligeLaCuentaQueSeTiene_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::newRow("si") << int(vbYes);
        QTest::newRow("no") << int(vbNo);
    }
    void f5EligeLaCuentaQueSeTiene()
    {
        QFETCH(int, respuesta);
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        escribeEnCaja(w, 0, "Caja");
        eligeEnConsulta(e, "Caja Pesos");
        e.dialogos.expectMsgBox(kAbandono, respuesta);
        clickEn(w.TxtCodigo);
        QTest::keyClick(w.TxtCodigo, Qt::Key_F5);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lModifica() && !w.lNuevo());
        QCOMPARE(w.txt(0)->text(), respuesta == vbYes ? QString("Caja Pesos") : QString("Caja"));
        // Additional data is offered for the account (it is no unsaved one).
        QCOMPARE(w.editor().heldCode(), QString("11010101"));
    }

    // A retired code declined after NUEVO and a typed name: the panel stays as it was, the
    // name and the new mode kept; F2 then cannot write over the retired account.
    void cuentaDadaDeBajaDeclinada()
    {
        EmpresaDemo e({"UPDATE PLANOR SET DADA_DE_BAJA = 1 WHERE CODIGO = '11010103'"});
        FrmPLANOR &w = e.abre();
        const QString retirada = fila(e, "11010103");
        ventana::clickEnBarra(w, "NUEVO");
        escribeEnCaja(w, 0, "Caja Chica");
        e.dialogos.expectMsgBox("dada de Baja ¿Desea reutilizarla?", vbNo);
        ventana::escribeCodigo(w, "11010103");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.txt(0)->text(), QString("Caja Chica"));
        QVERIFY(w.lNuevo() && !w.lModifica());
        QVERIFY(w.editor().heldCode().isEmpty());
        QCOMPARE(w.txt(1)->text(), QString());
        QCOMPARE(fila(e, "11010103"), retirada);
    }

    // A new code accepted with nothing typed for it is left for another code without a
    // question: nothing would be lost. With a name typed for it, the question comes.
    void codigoNuevoSinNadaTecleado()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010197");
        QVERIFY(w.lNuevo());
        // Another account clicked in the tree: the empty name is refused as the name box is
        // left, and the account clicked is then loaded.
        e.dialogos.expectMsgBox("Debe ingresar el nombre de la cuenta", vbOK);
        ventana::clickEnNodo(w.TreeV, ventana::nodoDe(w, "11010101"));
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Caja Pesos"));

        e.dialogos.expectMsgBox(kAbandono, vbYes);
        ventana::clickEnBarra(w, "CANCELAR");
        ventana::clickEnBarra(w, "NUEVO");
        escribeEnCaja(w, 0, "Caja");
        ventana::escribeCodigo(w, "11010197");
        QVERIFY(w.lNuevo());
        e.dialogos.expectMsgBox(kAbandono, vbNo);
        ventana::clickEnNodo(w.TreeV, ventana::nodoDe(w, "11010101"));
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lNuevo());
        QCOMPARE(w.txt(0)->text(), QString("Caja"));
    }

    // A failure after the commit (here the additional-data window, asked for after the
    // save, cannot open) is told as what is still pending, with the account saved; never
    // through the save's own error dialog, whose words say nothing was saved.
    void fallaTrasElCommit()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        auto &abre = startup::ventanasDetalle().DatosAdicionales;
        const auto antes = abre;
        abre = [] {
            throw platform::VbError(1105,
                                    QStringLiteral("No hay espacio libre en el disco: no "
                                                   "se grabó nada."),
                                    QStringLiteral("ADODB"));
        };
        const auto restituye = qScopeGuard([&] { abre = antes; });
        ventana::escribeCodigo(w, "110103");
        escribeEnCaja(w, 0, "Valores Renombrados");
        e.dialogos.expectMsgBox("¿Desea Actualizar los datos adicionales?", vbYes);
        e.dialogos.expectMsgBox("La cuenta 110103 se grabó, pero no se pudieron abrir sus datos "
                                "adicionales.",
                                vbOK);
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QCOMPARE(fila(e, "110103").section('|', 0, 0), QString("Valores Renombrados"));
        QCOMPARE(g.filas("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '110103'", "DEMO_PV1"),
                 QStringList{"Valores Renombrados"});
        QCOMPARE(w.TxtCodigo->text(), QString());
    }
};

PLANOR_TEST_CLASS(TstCuentaCargada)
#include "tst_cuenta_cargada.moc"
