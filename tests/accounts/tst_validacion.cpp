// Entering an account code and validating the panel on the demo company, typed as a user
// does: codes with and without separators, lengths that are no level, alphanumeric codes,
// existing, retired and new accounts, the panel's own checks, the checks of a save, the
// view type of a code's range and the sub-journal range check.

#include "EmpresaDemo.h"
#include "TestHelpers.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "ado/EmbeddedStore.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "startup/KXStuffContable.h"
#include "query/Lib_FrmCons3.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

using accounts::AccountEditor;
using accounts::FrmPLANOR;
using platform::vbIgnore;
using platform::vbNo;
using platform::vbOK;
using platform::vbRetry;
using platform::vbYes;

namespace {

QString activa(const char *clave, const char *valor)
{
    return QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = '%2'")
        .arg(QLatin1String(valor), QLatin1String(clave));
}

const QString kOpcional =
    QStringLiteral("UPDATE PLANOR SET CODIGOOPCIONAL = 'SC01' WHERE CODIGO = '11010102'");

// Types into a panel box as a user does and presses Enter.
void escribeEnCaja(FrmPLANOR &w, int indice, const QString &texto)
{
    QLineEdit *caja = w.txt(indice);
    caja->setFocus();
    caja->selectAll();
    if (texto.isEmpty())
        QTest::keyClick(caja, Qt::Key_Delete);
    else
        QTest::keyClicks(caja, texto);
    QTest::keyClick(caja, Qt::Key_Return);
}

} // namespace

class TstValidacion : public QObject {
    Q_OBJECT

private slots:
    void codesTypedInTheCodeBox_data()
    {
        QTest::addColumn<bool>("alfanumericas");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("respuesta"); // answer to the retired-account question
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("esperado");
        // "M" change, "N" new, "I" idle, "-" as the account shown before
        QTest::addColumn<QString>("modo");
        QTest::newRow("with separators") << false << "1-1-01" << 0 << ""
                                         << "txtfields0=Caja_y_Bancos OptTipoCuenta1=1"
                                         << "M";
        QTest::newRow("no level length")
            << false << "110" << 0 << "La cuenta Ingresada no es correcta verifique la "
            << "txtfields1.enabled=0 bar.GRABAR=0"
            << "I";
        QTest::newRow("alphanumeric refused")
            << false << "1101A" << 0 << " No esta permitido ingresar cuentas \rAlfanuméricas"
            << "bar.GRABAR=1"
            << "-";
        QTest::newRow("alphanumeric allowed, no level")
            << true << "1101A" << 0 << "La cuenta Ingresada no es correcta"
            << ""
            << "I";
        QTest::newRow("alphanumeric allowed") << true << "1101AB" << 0 << ""
                                              << "OptTipoCuenta0=1 LblDV=19"
                                              << "N";
        QTest::newRow("new under a title") << false << "11010399" << 0 << ""
                                           << "OptTipoCuenta0=1 LblDV=15 bar.GRABAR=1"
                                           << "N";
        QTest::newRow("new under a postable") << false << "11010101001" << 0 << ""
                                              << "OptTipoCuenta0=1 LblDV=42"
                                              << "N";
        QTest::newRow("new with a missing parent") << false << "11990101" << 0 << ""
                                                   << "LblDV=10 bar.GRABAR=1"
                                                   << "N";
        QTest::newRow("retired, reused")
            << false << "53010102" << int(vbYes) << "Desea reutilizarla"
            << "txtfields0=Impuesto_a_la_Ganancia_Mínima_Presunta "
               "Combo1=0 bar.GRABAR=1"
            << "M";
        QTest::newRow("retired, declined")
            << false << "53010102" << int(vbNo) << "Desea reutilizarla"
            << "txtfields0=Banco_Macro_Cta._Cte. TxtCodigo=1-1-01-02-05 bar.GRABAR=1"
            << "I";
    }
    void codesTypedInTheCodeBox()
    {
        QFETCH(bool, alfanumericas);
        QFETCH(QString, codigo);
        QFETCH(int, respuesta);
        QFETCH(QString, mensaje);
        QFETCH(QString, esperado);
        QFETCH(QString, modo);
        EmpresaDemo empresa({activa("CUENTASALFANUMERICAS", alfanumericas ? "si" : "NO")});
        FrmPLANOR &w = empresa.abre();
        // A code shown before, so a refusal or a declined reuse is seen to clear nothing
        // it should not and to keep nothing of it.
        ventana::escribeCodigo(w, "11010205");
        if (!mensaje.isEmpty())
            empresa.dialogos.expectMsgBox(mensaje, respuesta ? respuesta : int(vbOK));
        ventana::escribeCodigo(w, codigo);
        QVERIFY(empresa.dialogos.allUsed());
        if (!mensaje.isEmpty() && !respuesta)
            QCOMPARE(empresa.dialogos.last().title, QString("Aviso al operador..."));
        if (respuesta)
            QCOMPARE(empresa.dialogos.last().title, QString("Confirmación!!!"));
        const QString err = ventana::difiere(w, esperado);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        if (modo == "M")
            QVERIFY(w.lModifica() && !w.lNuevo() && w.lEnCarga());
        else if (modo == "N")
            QVERIFY(w.lNuevo() && !w.lModifica() && w.lEnCarga());
        if (modo == "M" || modo == "N")
            QCOMPARE(startup::gCuentaActual, QString(codigo).remove('-'));
        if (codigo == "53010102" && respuesta == vbNo) {
            // Declined: the panel keeps the account it showed, which a save writes; nothing
            // of the retired row is read into it.
            QVERIFY(w.lModifica() && w.lEnCarga());
            QCOMPARE(w.editor().heldCode(), QString("11010205"));
            QCOMPARE(startup::gCuentaActual, QString("11010205"));
        }
    }

    // F5 in the code box browses the accounts whose name begins with the typed name; the
    // chosen code is validated, a cancelled browse leaves the box empty.
    void f5BrowsesTheAccounts()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        // A quote in the name cannot change the browse's statement.
        w.txt(0)->setFocus();
        QTest::keyClicks(w.txt(0), "O'Caja");
        QString inicial;
        empresa.dialogos.expectModal("Lib_FrmCons3", [&](QDialog &d) {
            auto &b = static_cast<query::Lib_FrmCons3 &>(d);
            inicial = b.ConsultaInicial();
            QTest::mouseClick(b.CmdCancelar, Qt::LeftButton);
            return b.result();
        });
        w.TxtCodigo->setFocus();
        QTest::keyClick(w.TxtCodigo, Qt::Key_F5);
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY2(inicial.contains("'O''Caja%'"), qPrintable(inicial));
        QCOMPARE(w.TxtCodigo->text(), QString());
        QVERIFY(!w.lEnCarga());
        if (w.BusquedaCodigo2->isVisible())
            w.BusquedaCodigo2->hide();

        w.txt(0)->setFocus();
        w.txt(0)->selectAll();
        QTest::keyClicks(w.txt(0), "Caja");
        empresa.dialogos.expectModal("Lib_FrmCons3", [&](QDialog &d) {
            auto &b = static_cast<query::Lib_FrmCons3 &>(d);
            testsupport::showActive(b, "the browse");
            // The row of "Caja Pesos" clicked, then Enter on the list.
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
        w.TxtCodigo->setFocus();
        QTest::keyClick(w.TxtCodigo, Qt::Key_F5);
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(w.lModifica() && w.lEnCarga());
        QCOMPARE(startup::gCuentaActual, QString("11010101"));
        QCOMPARE(w.txt(0)->text(), QString("Caja Pesos"));
    }

    // A code typed in the related-account box goes through its look-up list and comes back
    // into that box, which is then validated.
    void relatedAccountThroughItsLookUpList()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11010101");
        QLineEdit *caja = w.txt(3);
        caja->setFocus();
        QTest::keyClicks(caja, "1");
        QVERIFY(w.BusquedaCodigo1->isVisible());
        QCOMPARE(w.IndiceCampoActual(), qint16(3));
        QWidget *lista = QApplication::focusWidget();
        QVERIFY(w.BusquedaCodigo1->isAncestorOf(lista));
        QTest::keyClicks(lista, "101");
        empresa.dialogos.expectMsgBox("Debe seleccionar una Cuenta Imputable", vbOK);
        QTest::keyClick(lista, Qt::Key_Return);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(caja->text(), QString("1101"));
        QVERIFY(!w.BusquedaCodigo1->isVisible());
        QVERIFY(caja->hasFocus());

        caja->selectAll();
        QTest::keyClicks(caja, "1");
        lista = QApplication::focusWidget();
        QTest::keyClicks(lista, "1010102");
        QTest::keyClick(lista, Qt::Key_Return);
        QCOMPARE(caja->text(), QString("11010102"));
        QCOMPARE(w.LblDescRelacionado->text(), QString("Caja Dólares"));
        QVERIFY(!caja->hasFocus());
    }

    // The panel's boxes, with the look-up lists switched off by the company's setting so
    // each key stays in the box.
    // A box without a look-up table reached by Enter or Tab has its whole text selected, as
    // the box itself leaves it: a new account starts with the texts of the one shown before,
    // and what is typed after a load replaces them instead of joining them.
    void boxReachedByKeyHasItsTextSelected()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.lModifica());
        QVERIFY(w.txt(0)->hasFocus());
        QCOMPARE(w.txt(0)->selectedText(), QString("Caja Pesos"));
        QTest::keyClicks(w.txt(0), "Fondo Fijo");
        QCOMPARE(w.txt(0)->text(), QString("Fondo Fijo"));
        // Enter, then Tab, into the optional code box.
        w.txt(2)->setText(QStringLiteral("SC09"));
        QTest::keyClick(w.txt(0), Qt::Key_Return);
        QWidget *caja = QApplication::focusWidget();
        while (caja && caja != w.txt(2)) {
            QTest::keyClick(caja, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != caja);
            caja = QApplication::focusWidget();
        }
        QVERIFY(w.txt(2)->hasFocus());
        QCOMPARE(w.txt(2)->selectedText(), QString("SC09"));
        QTest::keyClicks(w.txt(2), "AB");
        QCOMPARE(w.txt(2)->text(), QString("AB"));
    }

    void panelBoxesAreCheckedWhenLeft()
    {
        EmpresaDemo empresa({activa("DeshabilitaBusquedaCodigo", "SI"), kOpcional,
                             "CREATE TABLE P_MA_LEGAJOS (Legajo varchar(10), IdEmpresa char(4), "
                             "CUENTA varchar(15))",
                             "INSERT INTO P_MA_LEGAJOS VALUES ('  77', '   2', '21030101')"});
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.lModifica());
        // The parent list shows the nearest title above the account.
        QCOMPARE(w.Combo1->currentText().left(80).trimmed(), QString("Caja"));
        // Entering a box paints it cyan and offers CONSULTAR only for code boxes.
        w.txt(2)->setFocus();
        QCOMPARE(w.txt(2)->palette().color(QPalette::Base), QColor(0, 255, 255));
        QCOMPARE(ventana::lee(w, "bar.CONSULTAR"), QString("0"));
        w.txt(3)->setFocus();
        QCOMPARE(w.txt(2)->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(ventana::lee(w, "bar.CONSULTAR"), QString("1"));

        const struct {
            int caja;
            const char *texto;
            const char *mensaje;
            const char *esperado;
        } casos[] = {
            {3, "1101", "Debe seleccionar una Cuenta Imputable", "txtfields3.focus=1"},
            {3, "53010102", "La cuenta Solicitada se encuentra Actualmente dada de Baja ",
             "txtfields3.focus=1"},
            {3, "999", "La cuenta ingresada no existe!", "LblDescRelacionado= txtfields3.focus=1"},
            {3, "1-1-01-01-02", "La cuenta ingresada no existe!", "LblDescRelacionado="},
            {3, "11010102", "", "LblDescRelacionado=Caja_Dólares txtfields3.focus=0"},
            {3, "", "", "LblDescRelacionado="},
            {2, "SC01",
             "El Código Opcional ingresado se repite para la cuenta: 11010102 Caja Dólares\r\n"
             "Modifique el mismo y vuelva a intentarlo.",
             "txtfields2.focus=1"},
            {2, "ABCDE", "Recuerde, si el codigo opcional tiene mas de 4 caracteres",
             "txtfields2.focus=0"},
            {2, "AB", "", "txtfields2.focus=0"},
            {0, "", "Debe ingresar el nombre de la cuenta", "txtfields0.focus=1"},
            {0, "Caja en pesos", "", "txtfields0.focus=0"},
        };
        for (const auto &c : casos) {
            const QString mensaje = QString::fromUtf8(c.mensaje);
            if (!mensaje.isEmpty())
                empresa.dialogos.expectMsgBox(mensaje, vbOK);
            escribeEnCaja(w, c.caja, QString::fromUtf8(c.texto));
            const QString donde = QString::fromUtf8(c.texto);
            QVERIFY2(empresa.dialogos.allUsed(), qPrintable(donde));
            QVERIFY2(w.lHayError() == (!mensaje.isEmpty() && !mensaje.startsWith("Recuerde")),
                     qPrintable(donde));
            const QString err = ventana::difiere(w, QString::fromUtf8(c.esperado));
            QVERIFY2(err.isEmpty(), qPrintable(donde + ": " + err));
        }

        // Leaving a box with the mouse validates it as well, for a box whose switch is on: the
        // name box, visited since Enter validated it.
        w.txt(0)->setFocus();
        empresa.dialogos.expectMsgBox("El Código Opcional ingresado se repite", vbOK);
        w.txt(2)->setFocus();
        w.txt(2)->selectAll();
        QTest::keyClicks(w.txt(2), "SC01");
        QTest::mouseClick(w.txt(0), Qt::LeftButton);
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(w.txt(2)->hasFocus());
        w.txt(2)->clear();

        // The panel's code box is formatted by levels while typed.
        w.txt(1)->setFocus();
        w.txt(1)->selectAll();
        QTest::keyClick(w.txt(1), Qt::Key_Delete);
        const char *const pasos[][2] = {
            {"1", "1"}, {"1", "1-1"}, {"0", "1-1-0"}, {"1", "1-1-01"}, {"0", "1-1-01-0"}};
        for (const auto &p : pasos) {
            QTest::keyClicks(w.txt(1), QLatin1String(p[0]));
            QCOMPARE(w.txt(1)->text(), QString(p[1]));
            QCOMPARE(w.txt(1)->cursorPosition(), int(w.txt(1)->text().size()));
        }
        // Backspace leaves the text as it is until the next formatting key.
        QTest::keyClick(w.txt(1), Qt::Key_Backspace);
        QTest::keyClick(w.txt(1), Qt::Key_Backspace);
        QTest::keyClick(w.txt(1), Qt::Key_Backspace);
        QTest::keyClick(w.txt(1), Qt::Key_Backspace);
        QCOMPARE(w.txt(1)->text(), QString("1-1-"));
        QTest::keyClicks(w.txt(1), "2");
        QCOMPARE(w.txt(1)->text(), QString("1-1-2"));
        // Keypad 0 does not format; keypad 1 does.
        QTest::keyClick(w.txt(1), Qt::Key_0, Qt::KeypadModifier);
        QCOMPARE(w.txt(1)->text(), QString("1-1-20"));
        QTest::keyClick(w.txt(1), Qt::Key_1, Qt::KeypadModifier);
        QCOMPARE(w.txt(1)->text(), QString("1-1-20-1"));
        w.txt(1)->setText("11010101");

        // The personnel system's accounts are refused before a save. The edited account is
        // given up first.
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", vbYes);
        ventana::escribeCodigo(w, "21030101");
        empresa.dialogos.expectMsgBox("está configurada para el legajo 77 del código de empresa 2",
                                      vbOK);
        QVERIFY(!w.ValidaCampos());
        QCOMPARE(empresa.dialogos.last().title, QString("Aviso al Usuario"));
    }

    // While a save validates, the parent-level rules refuse what entry lets through.
    void saveChecksTheParentLevel()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11990101");
        QVERIFY(w.lNuevo());
        escribeEnCaja(w, 0, "Cuenta sin titulo");
        {
            // The state GRABAR holds while it validates.
            const AccountEditor::SavingScope grabando(w.editor(), true);
            empresa.dialogos.expectMsgBox("No Existe un nivel Superior para esta Cuenta...", vbOK);
            QVERIFY(!w.ValidaCampos());
            QVERIFY(empresa.dialogos.allUsed());
        }

        // A title of the deepest level cannot be saved as a title. The new account before it
        // is given up.
        empresa.dialogos.expectMsgBox("¿Está seguro de abandonar la carga de datos?", vbYes);
        ventana::escribeCodigo(w, "11010101009");
        escribeEnCaja(w, 0, "Subcuenta");
        QTest::mouseClick(w.OptTipoCuenta[1], Qt::LeftButton, {}, QPoint(8, 8));
        {
            const AccountEditor::SavingScope grabando(w.editor(), true);
            empresa.dialogos.expectMsgBox(
                "La cantidad de digitos ingresados, no permite que sea cuenta Titulo!", vbOK);
            QVERIFY(!w.ValidaCampos());
        }
        QVERIFY(empresa.dialogos.allUsed());
    }

    // The title named above an account is the last active title before it in code order
    // with a shorter code: its parent, or, where the parent's level is missing, the title
    // that comes before it.
    void nearestTitleAbove()
    {
        const char *const filas[][4] = {
            // code, name, title, retired
            {"9", "Noveno", "1", "0"},
            {"91", "Rubro 91", "1", "0"},
            {"9101", "Sub 9101", "1", "0"},
            {"910101", "Cuenta 910101", "0", "0"},
            {"92", "Rubro 92", "1", "0"},
            {"920101", "Cuenta 920101", "0", "0"},
            {"93", "Rubro 93", "1", "0"},
            {"9301", "Sub 9301", "1", "0"},
            {"930201", "Cuenta 930201", "0", "0"},
            {"94", "Rubro 94", "1", "0"},
            {"9401", "Sub 9401", "1", "1"},
            {"940101", "Cuenta 940101", "0", "0"},
            {"95", "Rubro 95", "1", "0"},
            {"9501", "Sub 9501", "1", "0"},
            {"950101", "Titulo 950101", "1", "0"},
            {"950102", "Cuenta 950102", "0", "0"},
            {"9502", "Sub 9502", "0", "0"},
            {"950201", "Cuenta 950201", "0", "0"},
            {"810101", "Sin titulo", "0", "0"},
        };
        QStringList datos;
        for (const auto &f : filas)
            datos << QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, "
                                    "DADA_DE_BAJA) VALUES ('%1', '%2', %3, %4)")
                         .arg(QLatin1String(f[0]), QLatin1String(f[1]), QLatin1String(f[2]),
                              QLatin1String(f[3]));
        EmpresaDemo empresa(datos);
        FrmPLANOR &w = empresa.abre();
        // The titles are read through the index the engine keeps for them, read off the file:
        // the engine's catalogue is no name a statement may use.
        {
            sqlite3 *h = nullptr;
            QCOMPARE(sqlite3_open_v2(ado::EmbeddedStore::fileOf("DEMO").toUtf8().constData(), &h,
                                     SQLITE_OPEN_READONLY, nullptr),
                     SQLITE_OK);
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(
                h, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'IX_PLANOR_TITULOS_EN_USO'",
                -1, &st, nullptr);
            const int filas = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
            sqlite3_finalize(st);
            sqlite3_close(h);
            QCOMPARE(filas, 1);
        }

        const struct {
            const char *codigo;
            bool existe;
            const char *titulo;
        } casos[] = {
            {"910101", true, "Sub 9101"},  // its parent
            {"920101", true, "Rubro 92"},  // no 9201: the title above
            {"930201", true, "Sub 9301"},  // no 9302: the title of that level before it
            {"940101", true, "Rubro 94"},  // a retired title is passed over
            {"950102", true, "Sub 9501"},  // a title as long as the code is none above it
            {"950201", true, "Sub 9501"},  // a postable account is no title
            {"9501", true, "Rubro 95"},    // a title has one above it too
            {"9", true, ""},               // nothing above the first level
            {"810101", true, ""},          // no title in its chapter
            {"9401", false, "sin cambio"}, // retired: not found, the name is left as it was
            {"910199", false, "sin cambio"},
        };
        for (const auto &c : casos) {
            QString nombre = QStringLiteral("sin cambio");
            QCOMPARE(w.ExisteNivelSuperior(QLatin1String(c.codigo), nombre), c.existe);
            QCOMPARE(nombre, QString::fromUtf8(c.titulo));
        }

        // The parent list shows it when the account is typed.
        ventana::escribeCodigo(w, "930201");
        QVERIFY(w.lModifica());
        QCOMPARE(w.Combo1->currentText().left(80).trimmed(), QString("Sub 9301"));
    }

    void viewTypeOfACodeRange_data()
    {
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("rango");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("vencimiento");
        QTest::newRow("customers") << "11030101005"
                                   << ""
                                   << "Clientes"
                                   << "CL" << true;
        QTest::newRow("suppliers") << "21010101003"
                                   << ""
                                   << "Proveedores"
                                   << "PR" << true;
        QTest::newRow("range without view") << "310101"
                                            << ""
                                            << "Sin vista"
                                            << "NN" << false;
        QTest::newRow("first range wins") << "3115"
                                          << ""
                                          << "Sin vista"
                                          << "NN" << false;
        QTest::newRow("view missing, no prefix") << "420101"
                                                 << ""
                                                 << "Vista perdida"
                                                 << "" << true;
        QTest::newRow("banks by prefix") << "11010201"
                                         << ""
                                         << ""
                                         << "BC" << false;
        QTest::newRow("staff by prefix") << "21030101"
                                         << ""
                                         << ""
                                         << "PE" << false;
        QTest::newRow("bonus customers by prefix") << "1102XX"
                                                   << ""
                                                   << ""
                                                   << "CB" << false;
        QTest::newRow("nothing") << "1101"
                                 << ""
                                 << ""
                                 << "" << false;
        QTest::newRow("given type kept") << "1101"
                                         << "XX"
                                         << ""
                                         << "XX" << false;
        QTest::newRow("text order: title before its range") << "3"
                                                            << ""
                                                            << ""
                                                            << "" << false;
    }
    void viewTypeOfACodeRange()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, entrada);
        QFETCH(QString, rango);
        QFETCH(QString, tipo);
        QFETCH(bool, vencimiento);
        EmpresaDemo empresa(
            {"INSERT INTO TA_RANGOS_DATOS_ADIC (DESCRIPCION,[CUENTA-DESDE],[CUENTA-HASTA],Vista,"
             "PideVencimiento) VALUES ('Sin vista','3101','3199',NULL,0)",
             "INSERT INTO TA_RANGOS_DATOS_ADIC (DESCRIPCION,[CUENTA-DESDE],[CUENTA-HASTA],Vista,"
             "PideVencimiento) VALUES ('Otra','3110','3120','CLIENTES',0)",
             "INSERT INTO TA_RANGOS_DATOS_ADIC (DESCRIPCION,[CUENTA-DESDE],[CUENTA-HASTA],Vista,"
             "PideVencimiento) VALUES ('Vista perdida','4201','4299','NO EXISTE',1)",
             EmpresaDemo::config("TituloClientesBonos", "1102")});
        FrmPLANOR &w = empresa.abre();
        QVariant r, v, t = entrada, pv;
        w.ObtieneVistaRangoVto(cuenta, &r, &v, &t, &pv);
        QCOMPARE(r.toString(), rango);
        QCOMPARE(t.toString(), tipo);
        QCOMPARE(pv.toBool(), vencimiento);
        QVERIFY(empresa.dialogos.shown().empty());
    }

    // The title prefixes are read at each call: one changed meanwhile, at this workstation or
    // another, applies to the next code at once, with no clearing of the panel between.
    void viewTypePrefixesReadAtEachCall()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        const auto tipoDe = [&w](const QString &cuenta) {
            QVariant r, v, t, pv;
            w.ObtieneVistaRangoVto(cuenta, &r, &v, &t, &pv);
            return t.toString();
        };
        QCOMPARE(tipoDe("21030101"), QString("PE"));
        empresa.ejecuta("UPDATE TA_CONFIGURACION SET VALOR = '9' WHERE CLAVE = 'TITULOPERSONAL'");
        QCOMPARE(tipoDe("21030101"), QString());
        QVERIFY(empresa.dialogos.shown().empty());
    }

    void subJournalRanges()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        const struct {
            const char *cuenta;
            bool pertenece;
        } casos[] = {
            {"21040101", true},    // a sub-journal's own postable account
            {"21040102", false},   // beside it
            {"410101", true},      // under a sub-journal's title
            {"5202", true},        // the title itself
            {"11030101005", true}, // inside a range
            {"11030101", false},   // shorter than the range's codes: before it in text
            {"3101", false},       // outside every one
        };
        for (const auto &c : casos)
            QVERIFY2(w.ValidaCuentaSubD(QLatin1String(c.cuenta)) == c.pertenece, c.cuenta);
    }

    // A code stored with leading blanks is the account the user types: the code check
    // loads it, its own optional code is no duplicate, GRABAR changes its row (writing the
    // code as typed) and adds none, and an account naming it as related shows its
    // description.
    void codeStoredWithLeadingBlanks()
    {
        EmpresaDemo empresa(
            {"INSERT INTO PLANOR (CODIGO,DESCRIPCION,CODIGOOPCIONAL,TITULO,DADA_DE_BAJA) VALUES "
             "('  11010199','Con blancos','CB01',0,0)",
             "UPDATE PLANOR SET CuentaPrincipal = '11010199' WHERE CODIGO = '11010102'",
             // No other database to repeat the save in.
             "UPDATE V_TA_TPV SET BAJA = 1",
             "DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'GRP%'"});
        FrmPLANOR &w = empresa.abre();
        ventana::escribeCodigo(w, "11010199");
        QVERIFY(w.lModifica() && !w.lNuevo());
        QCOMPARE(w.txt(0)->text(), QString("Con blancos"));
        escribeEnCaja(w, 0, "Cambiada");
        ventana::clickEnBarra(w, "GRABAR");
        QVERIFY(!w.lHayError());
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(empresa.filas("SELECT CODIGO, DESCRIPCION FROM PLANOR WHERE "
                               "LTRIM(RTRIM(CODIGO)) = '11010199'"),
                 QStringList{"11010199|Cambiada"});
        ventana::escribeCodigo(w, "11010102");
        QVERIFY(w.lModifica());
        QCOMPARE(w.LblDescRelacionado->text(), QString("Cambiada"));
    }

    // A statement of the code check that fails is repeated alone on Retry (the check reads
    // one statement more than an undisturbed one), and passed over on Ignore, which goes on
    // with the rest of the check: the account is still taken for editing, its parent title
    // left unselected.
    void failingStatementOfTheCodeCheck()
    {
        EmpresaDemo empresa;
        FrmPLANOR &w = empresa.abre();
        // Read beforehand, so that loading an account reads only what the check reads.
        ventana::entradasLista(w);
        for (const char *c : {"11010101", "11010102"})
            ventana::clickEnNodo(w.TreeV, ventana::nodoDe(w, c));
        // Every point where the data layer lets events run after a statement is counted;
        // once armed, the first one after the account's name is shown raises an error:
        // the read of the parent title, which follows the load.
        int lecturas = 0;
        bool armada = false;
        platform::setDoEventsHook([&] {
            ++lecturas;
            if (armada && w.txt(0)->text() == QLatin1String("Caja Pesos")) {
                armada = false;
                throw platform::VbError(ado::adErrItemNotFound, QStringLiteral("Falla simulada"),
                                        QStringLiteral("ADODB.Recordset"));
            }
        });
        const auto sinGancho = qScopeGuard([] { platform::setDoEventsHook([] {}); });
        const auto carga = [&](const char *codigo) {
            lecturas = 0;
            ventana::clickEnNodo(w.TreeV, ventana::nodoDe(w, QLatin1String(codigo)));
            return lecturas;
        };
        carga("11010102");
        const int sinFalla = carga("11010101");
        carga("11010102");

        empresa.dialogos.expectMsgBox("Falla simulada", vbRetry);
        armada = true;
        const int conReintento = carga("11010101");
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(empresa.dialogos.last().title.contains("Campo_Valida"));
        QCOMPARE(conReintento, sinFalla + 1);
        QVERIFY(w.lModifica() && w.lEnCarga());
        QVERIFY(w.Combo1->currentIndex() > 0);

        carga("11010102");
        empresa.dialogos.expectMsgBox("Falla simulada", vbIgnore);
        armada = true;
        carga("11010101");
        QVERIFY(empresa.dialogos.allUsed());
        QVERIFY(w.lModifica() && w.lEnCarga() && !w.lHayError());
        QCOMPARE(startup::gCuentaActual, QString("11010101"));
        const QString err = ventana::difiere(
            w, "txtfields0=Caja_Pesos bar.GRABAR=1 txtfields2.enabled=1 Combo1=0");
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }

    // A sub-journal table without its range columns fails at each of their reads: Retry
    // reads the failing column again, Ignore goes on with the next step (the account under
    // the title still belongs), any other answer gives False at once.
    void subJournalCheckFailing_data()
    {
        QTest::addColumn<QList<int>>("respuestas");
        QTest::addColumn<bool>("pertenece");
        QTest::newRow("retry, then ignore") << QList<int>{vbRetry, vbIgnore, vbIgnore} << true;
        QTest::newRow("abort") << QList<int>{platform::vbAbort} << false;
    }
    void subJournalCheckFailing()
    {
        QFETCH(QList<int>, respuestas);
        QFETCH(bool, pertenece);
        EmpresaDemo empresa({"DROP TABLE MA_SUBDIARIOS",
                             "CREATE TABLE MA_SUBDIARIOS (CODIGO varchar(4) NULL, CUENTA "
                             "varchar(15) NULL)",
                             "INSERT INTO MA_SUBDIARIOS (CODIGO, CUENTA) VALUES ('VT', '4101')"});
        FrmPLANOR &w = empresa.abre();
        for (int r : respuestas)
            empresa.dialogos.expectMsgBox(QString(), r);
        QCOMPARE(w.ValidaCuentaSubD("410101"), pertenece);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(int(empresa.dialogos.shown().size()), int(respuestas.size()));
    }

    void noSubJournalsHoldNoAccount()
    {
        EmpresaDemo empresa({"DELETE FROM MA_SUBDIARIOS"});
        FrmPLANOR &w = empresa.abre();
        QVERIFY(!w.ValidaCuentaSubD("21040101"));
    }
};

PLANOR_TEST_CLASS(TstValidacion)
#include "tst_validacion.moc"
