// The main window as a bookkeeper meets it at the keyboard and the mouse: where Enter takes
// the focus, what asks before an edited panel is replaced, what the idle panel shows after
// each road back to it, the tree and the parent-title list following the data, the browse
// from the command bar, the report viewer, the skin and a company without its settings.

#include "EmpresaGrupos.h"
#include "TestHelpers.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "platform/LimiteTecleo.h"
#include "accounts/ListaTitulos.h"
#include "commandbar/UtilVex.h"
#include "data/DB_Dll.h"
#include "lookup/BusquedaCodigo.h"
#include "query/Lib_FrmCons3.h"
#include "startup/SkinNativo.h"
#include "startup/UtilVentanas.h"
#include "suite/ArchivoIni.h"
#include "suite/UtilSistema.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using accounts::FrmPLANOR;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;

namespace {

const QString kAbandono = QStringLiteral("¿Está seguro de abandonar la carga de datos?");

QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

// Keys typed wherever the focus is, one after the other, as at the keyboard.
void teclea(FrmPLANOR &w, const QString &texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClicks(conFoco(w), QString(c));
        else // a key of the Spanish keyboard that has no key code of its own here
            QTest::sendKeyEvent(QTest::Click, conFoco(w), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}

// A key pressed and released where the focus is at each moment: a command key moves the
// focus before it is released.
void tecla(FrmPLANOR &w, Qt::Key k)
{
    QTest::keyPress(conFoco(w), k);
    QTest::keyRelease(conFoco(w), k);
}

void enter(FrmPLANOR &w)
{
    tecla(w, Qt::Key_Return);
}

QString q(const QString &s)
{
    return "'" + QString(s).replace("'", "''") + "'";
}

bool hayNodo(FrmPLANOR &w, const QString &codigo)
{
    return ventana::nodoDe(w, codigo).isValid();
}

// A click on an account's node, its branch opened first as a user opens it.
void clickEnNodo(FrmPLANOR &w, const QString &codigo)
{
    const QModelIndex nodo = ventana::nodoDe(w, codigo);
    QVERIFY2(nodo.isValid(), qPrintable(codigo));
    ventana::clickEnNodo(w.TreeV, nodo);
}

// The pixel columns of a band of an image that hold ink: darker than the band's own
// background, read at its left edge.
QVector<bool> tinta(const QImage &img, const QRect &banda)
{
    QVector<bool> col(banda.width(), false);
    const int fondo = qGray(img.pixel(banda.left(), banda.center().y()));
    for (int x = 0; x < banda.width(); ++x)
        for (int y = banda.top(); y <= banda.bottom(); ++y)
            if (qAbs(qGray(img.pixel(banda.left() + x, y)) - fondo) > 90) {
                col[x] = true;
                break;
            }
    return col;
}

// The two columns of an entry's ink: where it starts, where the last run after a gap of at
// least `hueco` blank columns starts (the second column), and where the ink before that gap
// ends; -1 when there is none.
struct Columnas {
    int primero = -1;
    int segunda = -1;
    int finPrimera = -1;
};
Columnas columnas(const QVector<bool> &col, int hueco)
{
    Columnas c;
    int blancos = hueco, ultimaTinta = -1;
    for (int x = 0; x < col.size(); ++x) {
        if (col[x]) {
            if (c.primero < 0)
                c.primero = x;
            if (blancos >= hueco && x != c.primero) {
                c.segunda = x;
                c.finPrimera = ultimaTinta;
            }
            ultimaTinta = x;
            blancos = 0;
        } else {
            ++blancos;
        }
    }
    return c;
}

// Boxes that take the activation as real ones do, answered by the script: each is shown as a
// window of its own and closed. With no window manager to hand the activation back (as
// offscreen), the window that was active before is left inactive after it.
class CajasConVentana final : public platform::DialogService {
public:
    explicit CajasConVentana(testsupport::ScriptedDialogs &guion) : m_guion(guion)
    {
        platform::setDialogService(this);
    }
    ~CajasConVentana() override { platform::setDialogService(&m_guion); }
    CajasConVentana(const CajasConVentana &) = delete;
    CajasConVentana &operator=(const CajasConVentana &) = delete;

    int msgBox(const QString &prompt, int buttons, const QString &title) override
    {
        muestra();
        return m_guion.msgBox(prompt, buttons, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        muestra();
        return m_guion.inputBox(prompt, title, defaultText);
    }
    int execModal(QDialog &dialog, const QString &name) override
    {
        muestra();
        return m_guion.execModal(dialog, name);
    }

private:
    static void muestra()
    {
        QWidget caja(nullptr, Qt::Dialog);
        caja.setWindowModality(Qt::ApplicationModal);
        caja.show();
        if (!QTest::qWaitForWindowActive(&caja))
            qWarning("the stand-in box did not take the activation");
        caja.hide();
        QCoreApplication::processEvents();
    }
    testsupport::ScriptedDialogs &m_guion;
};

// Where the window's pictures go: beside the test program, one folder per scale.
QString carpetaImagenes()
{
    const QString carpeta = QCoreApplication::applicationDirPath()
        + QStringLiteral("/png-%1").arg(qRound(qApp->devicePixelRatio() * 100));
    QDir().mkpath(carpeta);
    return carpeta + u'/';
}

} // namespace

class TstVentana : public QObject {
    Q_OBJECT

private slots:
    // Code, Enter, name, Enter through the boxes, F2: without the mouse a new account is
    // saved, audited and repeated in the points of sale and the group; the same road
    // changes an existing one.
    void keyboardOnlyBookkeeper()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        QVERIFY(w.TxtCodigo->hasFocus());

        teclea(w, "11010199");
        enter(w);
        QVERIFY(w.lNuevo() && w.lEnCarga());
        QCOMPARE(conFoco(w), w.txt(0));
        teclea(w, "Caja de ahorro");
        enter(w);
        QCOMPARE(conFoco(w), w.txt(1));
        enter(w);
        QCOMPARE(conFoco(w), w.txt(2));
        teclea(w, "CA01");
        enter(w);
        QCOMPARE(conFoco(w), w.txt(3));
        teclea(w, "11010101");
        enter(w);
        QCOMPARE(w.LblDescRelacionado->text(), QString("Caja Pesos"));
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QVERIFY(e.dialogos.allUsed());
        const QString fila = "SELECT DESCRIPCION, CODIGOOPCIONAL, CUENTAPRINCIPAL FROM PLANOR "
                             "WHERE CODIGO = '11010199'";
        for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(g.filas(fila, base), QStringList{"Caja de ahorro|CA01|11010101"});
        QCOMPARE(g.filas("SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                         "'11010199 %'"),
                 QStringList{"A"});
        QVERIFY(hayNodo(w, "11010199"));

        // An existing account: Enter after its code goes to its name too.
        QVERIFY(w.TxtCodigo->hasFocus());
        teclea(w, "11010102");
        enter(w);
        QVERIFY(w.lModifica());
        QCOMPARE(conFoco(w), w.txt(0));
        teclea(w, "Caja en dólares");
        enter(w);
        enter(w);
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(g.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010102'", base)
                         .toString(),
                     QString("Caja en dólares"));
        QCOMPARE(g.filas("SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                         "'11010102 %'"),
                 QStringList{"M"});
        QVERIFY(e.dialogos.allUsed());
    }

    // A tree click or another code over a new or changed account asks first; No keeps the
    // panel as it was, and nothing reaches the database. An account left as loaded is
    // replaced without a question.
    void editedPanelAsksBeforeItIsReplaced()
    {
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const int auditoria = e.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES").toInt();
        ventana::escribeCodigo(w, "11010101");
        teclea(w, "Caja cambiada");

        e.dialogos.expectMsgBox(kAbandono, vbNo);
        clickEnNodo(w, "11010102");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Atención!!!"));
        QString err = ventana::difiere(w,
                                       "txtfields0=Caja_cambiada TxtCodigo=1-1-01-01-01 "
                                       "txtfields1=1-1-01-01-01");
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(w.TreeV->currentIndex().data().toString().startsWith("11010101 - "));

        // Enter on the panel's own code reads nothing again: the change stays.
        w.txt(1)->setFocus();
        enter(w);
        QCOMPARE(w.txt(0)->text(), QString("Caja cambiada"));

        e.dialogos.expectMsgBox(kAbandono, vbYes);
        clickEnNodo(w, "11010102");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.txt(0)->text(), QString("Caja Dólares"));

        // Loaded and left as it was: no question.
        clickEnNodo(w, "11010101");
        QCOMPARE(w.txt(0)->text(), QString("Caja Pesos"));

        // A new account, by a tree click and by another code typed over it.
        ventana::escribeCodigo(w, "11010199");
        QVERIFY(w.lNuevo());
        teclea(w, "Nueva");
        e.dialogos.expectMsgBox(kAbandono, vbNo);
        clickEnNodo(w, "11010102");
        e.dialogos.expectMsgBox(kAbandono, vbNo);
        ventana::escribeCodigo(w, "11010102");
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lNuevo());
        err = ventana::difiere(w,
                               "txtfields0=Nueva TxtCodigo=1-1-01-01-99 "
                               "txtfields1=1-1-01-01-99 bar.GRABAR=1");
        QVERIFY2(err.isEmpty(), qPrintable(err));

        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString(),
                 QString("Caja Pesos"));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '11010199'").toInt(), 0);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM V_MV_CPTEACCIONES").toInt(), auditoria);

        // An account picked in the F5 browse over the new one, kept: the new account is
        // still new, and F2 adds it.
        w.txt(0)->setFocus();
        w.txt(0)->selectAll();
        teclea(w, "Caja");
        e.dialogos.expectModal("Lib_FrmCons3", [&](QDialog &d) {
            auto &b = static_cast<query::Lib_FrmCons3 &>(d);
            testsupport::showActive(b, "the browse");
            QAbstractItemModel *m = b.ListView1->model();
            QModelIndex celda;
            for (int c = 0; c < m->columnCount() && !celda.isValid(); ++c) {
                const auto h =
                    m->match(m->index(0, c), Qt::DisplayRole, "Caja Pesos", 1, Qt::MatchExactly);
                if (!h.isEmpty())
                    celda = h.first();
            }
            if (!celda.isValid()) {
                QTest::qFail("no row of Caja Pesos", __FILE__, __LINE__);
                return 0;
            }
            b.ListView1->scrollTo(celda);
            QTest::mouseClick(b.ListView1->viewport(), Qt::LeftButton, {},
                              b.ListView1->visualRect(celda).center());
            QTest::keyClick(b.ListView1, Qt::Key_Return);
            return b.result();
        });
        e.dialogos.expectMsgBox(kAbandono, vbNo);
        w.TxtCodigo->setFocus();
        tecla(w, Qt::Key_F5);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lNuevo() && !w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Caja"));
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010199'").toString(),
                 QString("Caja"));
        QCOMPARE(e.valor("SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = '11010101'").toString(),
                 QString("Caja Pesos"));
    }

    // A deleted account's node leaves the tree at once, as a saved one enters it.
    void deletedAccountLeavesTheTree()
    {
        EmpresaGrupos g({"INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) "
                         "VALUES ('11010198','Para borrar',0,0)"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        QVERIFY(hayNodo(w, "11010198"));
        clickEnNodo(w, "11010198");
        QVERIFY(w.lModifica());
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010198", vbYes);
        tecla(w, Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QVERIFY(!hayNodo(w, "11010198"));
        QVERIFY(hayNodo(w, "11010101"));
        for (const QString &base : QStringList{"DEMO"} + EmpresaGrupos::kDestinos)
            QCOMPARE(
                g.valor("SELECT COUNT(*) FROM PLANOR WHERE CODIGO = '11010198'", base).toInt(), 0);
    }

    // Every road back to the idle panel ends in the state the window opened in: cancelled
    // new and loaded accounts, saved ones, NUEVO. After a save the code box shows the
    // saved code's parent by design; what the panel's history decides is left aside.
    void idlePanelIsTheFirstOpenState()
    {
        EmpresaGrupos g({"UPDATE TA_CONFIGURACION SET VALOR = 'NO' WHERE CLAVE = 'USADATOSADIC'"});
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        const auto normaliza = [](QMap<QString, QString> m, bool trasGrabar) {
            if (trasGrabar)
                m.remove(QStringLiteral("txtfields1"));
            return ventana::sinHistoria(m);
        };
        const auto inicial = ventana::estado(w);
        const auto compara = [&](const char *camino, bool trasGrabar = false) {
            const QString d = ventana::diferencias(normaliza(inicial, trasGrabar),
                                                   normaliza(ventana::estado(w), trasGrabar));
            QVERIFY2(d.isEmpty(), qPrintable(QLatin1String(camino) + ":\n" + d));
        };
        // A new account with attributes set, cancelled.
        ventana::escribeCodigo(w, "11010199");
        teclea(w, "Nueva");
        QTest::mouseClick(w.ChkCyB, Qt::LeftButton, {}, QPoint(6, w.ChkCyB->height() / 2));
        QTest::mouseClick(w.CHKAjustable, Qt::LeftButton, {},
                          QPoint(6, w.CHKAjustable->height() / 2));
        e.dialogos.expectMsgBox(kAbandono, vbYes);
        tecla(w, Qt::Key_Escape);
        compara("new account cancelled");
        // Loaded accounts of several kinds, cancelled.
        for (const char *codigo : {"11010205", "11010102", "1101", "11010303"}) {
            ventana::escribeCodigo(w, QLatin1String(codigo));
            e.dialogos.expectMsgBox(kAbandono, vbYes);
            tecla(w, Qt::Key_Escape);
            compara(codigo);
        }
        // Saved: a new account, then an existing one.
        ventana::escribeCodigo(w, "11010199");
        teclea(w, "Nueva");
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        compara("new account saved", true);
        ventana::escribeCodigo(w, "11010205");
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        compara("account saved", true);
        // NUEVO, which leaves the focus in the name box.
        tecla(w, Qt::Key_F3);
        w.TxtCodigo->setFocus();
        compara("NUEVO");
        QVERIFY(e.dialogos.allUsed());
    }

    // The parent-title list opens as wide as its entries, each a description indented by
    // level with its code in one aligned column; the chosen title stays shown in the box.
    void parentListShowsTwoAlignedColumns()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        QComboBox *lista = w.Combo1;
        QTest::mouseClick(lista, Qt::LeftButton, {}, lista->rect().center());
        QAbstractItemView *vista = lista->view();
        QTRY_VERIFY(vista->isVisible());
        QWidget *popup = vista->window();
        const QRect pantalla = lista->screen()->availableGeometry();
        QVERIFY(popup->width() >= lista->width());
        QVERIFY(popup->geometry().left() >= pantalla.left()
                && popup->geometry().right() <= pantalla.right());
        QVERIFY(guardaPopup(popup));

        // The popup holds a screenful of titles: the longest name is brought into view.
        {
            const QFontMetrics fm(vista->font());
            int largo = 0, fila = 1;
            for (int i = 1; i < lista->count(); ++i) {
                const accounts::PartesTitulo p = accounts::PartesEntradaTitulo(lista->itemText(i));
                const int ancho =
                    p.nivel * fm.averageCharWidth() * 2 + fm.horizontalAdvance(p.nombre);
                if (ancho > largo)
                    largo = ancho, fila = i;
            }
            vista->scrollTo(lista->model()->index(fila, 0), QAbstractItemView::PositionAtCenter);
        }
        const QImage img = vista->viewport()->grab().toImage();
        const qreal dpr = img.devicePixelRatio();
        const int letra = qRound(lista->fontMetrics().averageCharWidth() * dpr);
        int columnaCodigo = -1;
        int menorSeparacion = img.width();
        int finTinta = 0;
        QMap<int, int> nombrePorNivel;
        for (int i = 1; i < lista->count(); ++i) {
            const QRect r = vista->visualRect(lista->model()->index(i, 0));
            if (!vista->viewport()->rect().contains(r) || i == lista->currentIndex())
                continue;
            const QRect banda(qRound(r.left() * dpr), qRound(r.top() * dpr),
                              qRound(r.width() * dpr) - 1, qRound(r.height() * dpr) - 1);
            const QVector<bool> col = tinta(img, banda);
            const Columnas c = columnas(col, 2 * letra);
            const int nombre = c.primero, codigo = c.segunda;
            const QString texto = lista->itemText(i);
            QVERIFY2(nombre >= 0 && codigo > nombre, qPrintable(texto.trimmed()));
            // Nothing cut at the right: the code ends inside the row.
            QVERIFY2(!col.last(), qPrintable(texto.trimmed()));
            menorSeparacion = qMin(menorSeparacion, codigo - c.finPrimera);
            finTinta = qMax(finTinta, int(col.lastIndexOf(true)));
            if (columnaCodigo < 0)
                columnaCodigo = codigo;
            QVERIFY2(qAbs(codigo - columnaCodigo) <= 1,
                     qPrintable(QString("%1: code at %2, column at %3")
                                    .arg(texto.trimmed())
                                    .arg(codigo)
                                    .arg(columnaCodigo)));
            // The level is in the entry's leading blanks, five a level.
            nombrePorNivel[int(texto.indexOf(texto.trimmed().at(0))) / 5] = nombre;
        }
        QVERIFY(nombrePorNivel.size() >= 3);
        // The codes stand beside the longest name, and the popup ends soon after them
        // unless the box itself is wider.
        QVERIFY2(menorSeparacion <= 5 * letra,
                 qPrintable(QString("codes %1 px after the longest name").arg(menorSeparacion)));
        QVERIFY2(popup->width() <= qMax(lista->width(), qRound(finTinta / dpr) + 80),
                 qPrintable(QString("popup %1 px wide for entries %2 px wide")
                                .arg(popup->width())
                                .arg(qRound(finTinta / dpr))));
        int anterior = -1;
        for (int x : nombrePorNivel) {
            QVERIFY2(x > anterior, "deeper titles are indented further");
            anterior = x;
        }
        lista->hidePopup();

        // A deep title picked with the keyboard stays shown: its name at the left of the
        // box, its code at the right.
        int i = 1;
        while (i < lista->count() && lista->itemText(i).right(50).trimmed() != "110102")
            ++i;
        lista->setFocus();
        while (lista->currentIndex() < i)
            QTest::keyClick(lista, Qt::Key_Down);
        QCOMPARE(lista->currentText().right(50).trimmed(), QString("110102"));
        const QImage caja = lista->grab().toImage();
        const qreal dc = caja.devicePixelRatio();
        const QRect banda(qRound(4 * dc), qRound(lista->height() * dc / 4),
                          qRound((lista->width() - 40) * dc), qRound(lista->height() * dc / 2));
        const QVector<bool> col = tinta(caja, banda);
        const int cuarto = col.size() / 4;
        QVERIFY2(std::find(col.begin(), col.begin() + cuarto, true) != col.begin() + cuarto,
                 "the picked title's name is not shown at the left of the box");
        QVERIFY2(std::find(col.end() - cuarto, col.end(), true) != col.end(),
                 "the picked title's code is not shown at the right of the box");
        QVERIFY(lista->grab().save(carpetaImagenes() + "Combo1_elegido.png"));
    }

    // Titles added at another workstation are offered after NUEVO, as every reset of the
    // panel reads them; "Actualizar Jerarquías" shows them in the tree and leaves the list
    // empty until the next reset.
    void parentListFollowsOtherWorkstations()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        const auto otraEstacion = [&](const QString &codigo, const QString &nombre) {
            e.db.open("DEMO")->Execute("INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,"
                                       "DADA_DE_BAJA) VALUES ("
                                       + q(codigo) + "," + q(nombre) + ",1,0)");
        };
        QVERIFY(!ventana::codigosLista(w).contains("14"));
        otraEstacion("14", "Otra estación");
        tecla(w, Qt::Key_F3);
        QVERIFY(ventana::codigosLista(w).contains("14"));
        QVERIFY(w.txt(0)->hasFocus());

        otraEstacion("15", "Otra más");
        QTest::mouseClick(w.Tbar->widgetForAction(w.Boton[1]), Qt::LeftButton);
        QVERIFY(ventana::codigosLista(w).isEmpty());
        QVERIFY(hayNodo(w, "15"));
        tecla(w, Qt::Key_F3);
        QVERIFY(ventana::codigosLista(w).contains("15"));
        const QStringList codigos = ventana::codigosLista(w);
        QVERIFY(codigos.indexOf("14") < codigos.indexOf("15"));
        QVERIFY(e.dialogos.shown().empty());
    }

    // CONSULTAR clicked while the top code box has the focus opens the account browse, as
    // F5 there does (once).
    void consultarBrowsesByMouseAndByKey()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        int browses = 0;
        const auto cancela = [&](QDialog &) {
            ++browses;
            return 0;
        };
        QVERIFY(w.TxtCodigo->hasFocus());
        e.dialogos.expectModal("Lib_FrmCons3", cancela);
        ventana::clickEnBarra(w, "CONSULTAR");
        QCOMPARE(browses, 1);
        QVERIFY(e.dialogos.allUsed());

        w.TxtCodigo->setFocus();
        e.dialogos.expectModal("Lib_FrmCons3", cancela);
        QTest::keyClick(w.TxtCodigo, Qt::Key_F5);
        QCOMPARE(browses, 2);
        QVERIFY(e.dialogos.allUsed());
    }

    // CONSULTAR follows the box last in the focus alone: with the related-account box last,
    // a click runs that box's browse even from the top code box. F5 in the top code box is
    // that box's own browse, once; given up, it empties the box, lowers the account's mode
    // and moves on as Enter does.
    void consultarFollowsTheLastBoxAndAGivenUpBrowseEmptiesTheCodeBox()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.lModifica());
        QCOMPARE(w.txt(0)->text(), QString("Caja Pesos"));
        QStringList consultas;
        const auto cancela = [&](QDialog &d) {
            consultas << static_cast<query::Lib_FrmCons3 &>(d).ConsultaInicial();
            return 0;
        };
        w.txt(3)->setFocus();
        w.TxtCodigo->setFocus();
        QCOMPARE(w.IndiceCampoActual(), qint16(3));
        e.dialogos.expectModal("Lib_FrmCons3", cancela);
        ventana::clickEnBarra(w, "CONSULTAR");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(consultas.size(), 1);
        QVERIFY2(!consultas.last().contains("'Caja Pesos%'"), qPrintable(consultas.last()));
        QCOMPARE(w.TxtCodigo->text(), QString("1-1-01-01-01"));
        QVERIFY(w.lModifica());

        w.TxtCodigo->setFocus();
        e.dialogos.expectModal("Lib_FrmCons3", cancela);
        QTest::keyClick(w.TxtCodigo, Qt::Key_F5);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(consultas.size(), 2);
        QVERIFY2(consultas.last().contains("'Caja Pesos%'"), qPrintable(consultas.last()));
        QCOMPARE(w.TxtCodigo->text(), QString());
        QVERIFY(!w.lNuevo() && !w.lModifica());
        QVERIFY(!w.TxtCodigo->hasFocus());
        QVERIFY(!w.BusquedaCodigo2->isVisible());
    }

    // REPORTE starts the viewer of the program folder with the report and the connection,
    // password included, in its one argument; nothing goes through its environment.
    void reportStartsTheViewerWithTheConnectionOnItsCommandLine()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        const QString visor = e.env.path("KX000R.EXE");
        {
            QFile f(visor);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A stand-in viewer: its arguments one a line, and the variable the password
            // once went through.
            f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
                    "printf '%s' \"$KXSUITE_PASSWORD\" > \"$0.env\"\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        const QString clave = "s3cr'et $(x)";
        data::gDB().gUserPassWord = clave;
        tecla(w, Qt::Key_F4);
        QTRY_VERIFY(QFile::exists(visor + ".env"));
        QFile args(visor + ".args"), entorno(visor + ".env");
        QVERIFY(args.open(QIODevice::ReadOnly) && entorno.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(args.readAll()),
                 QString("@Menu=Rp_PlanCtas;@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;"
                         "@Password=s3cr'et $(x);@Llamador=KXSUITE\n"));
        QCOMPARE(QString::fromUtf8(entorno.readAll()), QString());
        QVERIFY(e.dialogos.shown().empty());
    }

    // The skin chosen for the user in "kx000pr.ini" reaches the main window, and the
    // window's set-up logs no failure.
    void chosenSkinReachesTheWindow_data()
    {
        QTest::addColumn<QString>("estilo");
        QTest::addColumn<QString>("skin");
        QTest::newRow("Office 2007") << "5"
                                     << "Office2007";
        QTest::newRow("none chosen") << ""
                                     << "Vista";
    }
    void chosenSkinReachesTheWindow()
    {
        QFETCH(QString, estilo);
        QFETCH(QString, skin);
        // A set-up step that fails logs this line (the category's name is not in the text).
        QTest::failOnWarning(QRegularExpression("window set-up step|skin not applied"));
        EmpresaDemo e;
        if (!estilo.isEmpty())
            suite::archivoIni().GrabaValorIni(
                "kx000pr.ini", suite::utilSistema().NombreUsuarioWindows().toUpper() + "Styles",
                "Styles", estilo);
        FrmPLANOR &w = e.abre();
        auto *marco = w.findChild<startup::SkinFramework *>("SkinFramework1");
        QVERIFY(marco);
        QCOMPARE(marco->Skin(), skin);
        const auto *nativo = qobject_cast<const startup::SkinNativo *>(QApplication::style());
        QVERIFY(nativo);
        QCOMPARE(QLatin1String(nativo->Colores().nombre), skin);
        QVERIFY(w.styleSheet().isEmpty());
    }

    // A company whose configuration table is missing: one clear message, then the window.
    void missingConfigurationTableIsToldOnce()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^configuration table check: Invalid object "
                                                "name 'TA_CONFIGURACION'"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^the company database has no table "
                                                "\"TA_CONFIGURACION\"$"));
        EmpresaDemo e({"DROP TABLE TA_CONFIGURACION"}, [](testsupport::ScriptedDialogs &d) {
            d.expectMsgBox("La base de datos DEMO no tiene la tabla de configuración "
                           "TA_CONFIGURACION",
                           vbOK);
        });
        FrmPLANOR &w = e.abre();
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.shown().size(), size_t(1));
        QCOMPARE(e.dialogos.last().title, QString("Aviso al operador"));
        QVERIFY(w.isVisible());
        QVERIFY(hayNodo(w, "1"));
    }

    // After a message box the command bar's keys work again: a name changed, then a
    // warning shown over the window, F2 saves the account.
    void commandKeysAfterAMessageBox()
    {
        EmpresaDemo e({"UPDATE V_TA_TPV SET BAJA = 1",
                       "DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'GRP%'"});
        FrmPLANOR &w = e.abre();
        const CajasConVentana cajas(e.dialogos);
        ventana::escribeCodigo(w, "11010101");
        w.txt(0)->selectAll();
        teclea(w, "Caja en pesos");
        enter(w);
        enter(w);
        // An optional code of five characters: the warning box, answered.
        e.dialogos.expectMsgBox("Recuerde, si el codigo opcional", vbOK);
        teclea(w, "CAJA1");
        enter(w);
        QVERIFY(e.dialogos.allUsed());
        QTest::qWait(20);
        // The save checks every box again: the same warning, then the row is written.
        e.dialogos.expectMsgBox("Recuerde, si el codigo opcional", vbOK);
        tecla(w, Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.filas("SELECT DESCRIPCION, CODIGOOPCIONAL FROM PLANOR WHERE CODIGO = "
                         "'11010101'"),
                 QStringList{"Caja en pesos|CAJA1"});
        QVERIFY(!w.lEnCarga());
    }

    // With levels of 1, 1, 2, 2, 3 and 3 digits the last level's code in display form is
    // longer than a code box takes by typing: it is loaded and shown whole in both code
    // boxes, renamed and saved on its own row, and deleted. Typing stops at the limit.
    void codeLongerThanTheBoxTakesByTyping()
    {
        EmpresaDemo e({"UPDATE TA_CONFIGURACION SET VALOR = '3' WHERE CLAVE = 'DIGITOS_CUENTA'",
                       "INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) VALUES "
                       "('110301001','Deudores del exterior',1,0)",
                       "INSERT INTO PLANOR (CODIGO,DESCRIPCION,TITULO,DADA_DE_BAJA) VALUES "
                       "('110301001002','Cliente del exterior',0,0)",
                       "UPDATE V_TA_TPV SET BAJA = 1",
                       "DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'GRP%'"});
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, "110301001002");
        QVERIFY(w.lModifica());
        QString err = ventana::difiere(w,
                                       "TxtCodigo=1-1-03-01-001002 txtfields1=1-1-03-01-001002 "
                                       "txtfields0=Cliente_del_exterior");
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(platform::LimiteTecleo(w.TxtCodigo), 15);
        // The optional-code box takes 15 typed characters, no more.
        w.txt(2)->setFocus();
        QTest::keyClicks(w.txt(2), "ABCDEFGHIJKLMNOPQ");
        QCOMPARE(w.txt(2)->text(), QString("ABCDEFGHIJKLMNO"));
        w.txt(2)->selectAll();
        QTest::keyClick(w.txt(2), Qt::Key_Delete);

        w.txt(0)->setFocus();
        w.txt(0)->selectAll();
        teclea(w, "Cliente renombrado");
        tecla(w, Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(
            e.filas("SELECT CODIGO, DESCRIPCION FROM PLANOR WHERE CODIGO LIKE '110301001%' "
                    "ORDER BY CODIGO"),
            QStringList({"110301001|Deudores del exterior", "110301001002|Cliente renombrado"}));

        ventana::escribeCodigo(w, "110301001002");
        QCOMPARE(w.txt(1)->text(), QString("1-1-03-01-001002"));
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 110301001002", vbYes);
        tecla(w, Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QCOMPARE(e.filas("SELECT CODIGO FROM PLANOR WHERE CODIGO LIKE '110301001%'"),
                 QStringList{"110301001"});
    }

    // The window has a fixed dialog border: its size stays as it opened, whatever the panel
    // shows (the index list, the card box, a title).
    void windowKeepsItsSize()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        QCoreApplication::processEvents();
        const QSize tamano = w.size();
        QCOMPARE(w.minimumSize(), tamano);
        QCOMPARE(w.maximumSize(), tamano);
        for (const char *codigo : {"11050101", "11010205", "1101", "11010101"}) {
            ventana::escribeCodigo(w, QLatin1String(codigo));
            QCoreApplication::processEvents();
            if (QLatin1String(codigo) == QLatin1String("11050101"))
                QVERIFY(w.CmbIndices->isVisible());
            QVERIFY2(w.size() == tamano, codigo);
            // Every control shown lies inside the window.
            for (QWidget *c : w.findChildren<QWidget *>()) {
                if (!c->isVisible() || c->objectName().isEmpty()
                    || c->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
                QVERIFY2(w.rect().contains(r), qPrintable(c->objectName()));
            }
        }
        QVERIFY(w.grab().save(carpetaImagenes() + "FrmPLANOR_tamano.png"));
    }

    // The window as it looks idle, with a new account and with a loaded one, kept beside
    // the test program (one folder per screen scale) to be looked at.
    void picturesOfTheWindow()
    {
        EmpresaDemo e;
        FrmPLANOR &w = e.abre();
        const QString carpeta = carpetaImagenes();
        QVERIFY(w.grab().save(carpeta + "FrmPLANOR_inactiva.png"));
        ventana::escribeCodigo(w, "11010199");
        teclea(w, "Caja nueva");
        QVERIFY(w.grab().save(carpeta + "FrmPLANOR_nueva.png"));
        e.dialogos.expectMsgBox(kAbandono, vbYes);
        tecla(w, Qt::Key_Escape);
        ventana::escribeCodigo(w, "11010205");
        QVERIFY(w.grab().save(carpeta + "FrmPLANOR_cargada.png"));
        QVERIFY(e.dialogos.allUsed());
    }

private:
    static bool guardaPopup(QWidget *popup)
    {
        return popup->grab().save(carpetaImagenes() + "Combo1_lista.png");
    }
};

PLANOR_TEST_CLASS(TstVentana)
#include "tst_ventana.moc"
