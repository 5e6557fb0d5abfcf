/*
 * Exercises the suite's window helpers under Qt Test: the form utilities that find, clear, filter
 * keys for, prepare and load bound edit boxes, the progress window, the spreadsheet exporter and
 * its window, the file dialog wrapper, the report launcher and the gradient painter. Most tests
 * build their widgets locally and call the objects returned by utilForm(), ventanaProgreso() and
 * exportadorPlanilla(). Tests that need tables point ado::EmbeddedStore at a TestEnv folder,
 * create a small database and clear the store folder again at the end. Modal dialogs and message
 * boxes are answered by ScriptedDialogs expectations, and allUsed() checks that every queued
 * answer was taken.
 */
#include "ScriptedDialogs.h"
#include "TestEnv.h"
#include "TestRegistry.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "platform/Dialogs.h"
#include "platform/KeyCodes.h"
#include "platform/VbError.h"
#include "suite/BibliotecaDiferida.h"
#include "suite/DialogoArchivo.h"
#include "suite/ExportadorPlanilla.h"
#include "suite/ImpresorReporte.h"
#include "suite/PintorDegradado.h"
#include "suite/UtilForm.h"
#include "suite/VentanaProgreso.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace suite;

namespace {

// Creates a line edit under parent and sets the data-field property that UtilForm reads. It adds
// the edit through parent->layout(), so a layout must already be installed. An empty tag leaves
// the tag property unset rather than setting it to an empty string.
QLineEdit *box(QWidget *parent, const QString &field, const QString &tag = QString())
{
    auto *e = new QLineEdit(parent);
    e->setProperty(UtilForm::PropDataField, field);
    if (!tag.isEmpty())
        e->setProperty(UtilForm::PropTag, tag);
    parent->layout()->addWidget(e);
    return e;
}

// A panel like the account windows': a control array of bound boxes, an unbound box, a
// bound check box and a list.
struct Panel {
    // Qt parent of every control below, so the controls are deleted with it and the raw pointers
    // need no cleanup.
    QWidget window;
    // Holds only the four bound line edits, in the order Codigo, Descripcion, FechaAlta, Importe,
    // so IndiceCampo answers 0 to 3 in that order.
    Controles boxes;
    // Has no data-field property, so tests use it to show which operations leave unbound controls
    // alone.
    QLineEdit *unbound = nullptr;
    // Bound to Activo through the data-field property although it is not in boxes.
    QCheckBox *activo = nullptr;
    // Unbound combo whose first entry is empty; fill() selects index 2, so a reset to -1 differs
    // from both the start index 0 and the filled state.
    QComboBox *lista = nullptr;

    Panel()
    {
        // Installed before any box() call, because box() adds each edit through window.layout().
        new QVBoxLayout(&window);
        // Only the first box gets a tag, which the table test expects to make PreparaCampos type
        // it as a code field.
        boxes << box(&window, "Codigo", "PLANOR") << box(&window, "Descripcion")
              << box(&window, "FechaAlta") << box(&window, "Importe");
        unbound = new QLineEdit(&window);
        window.layout()->addWidget(unbound);
        activo = new QCheckBox("Activo", &window);
        activo->setProperty(UtilForm::PropDataField, "Activo");
        window.layout()->addWidget(activo);
        lista = new QComboBox(&window);
        lista->addItems({"", "Uno", "Dos"});
        window.layout()->addWidget(lista);
    }
    // Casts without a check, which holds because the constructor puts only QLineEdits made by
    // box() into boxes.
    QString text(int i) const { return static_cast<QLineEdit *>(boxes[i])->text(); }
    // Puts a known non-default state on every control: x in each bound box, libre in the unbound
    // one, the box ticked and list index 2. Each clear mode then shows as a change from these
    // values.
    void fill()
    {
        for (QWidget *w : boxes)
            static_cast<QLineEdit *>(w)->setText("x");
        unbound->setText("libre");
        activo->setChecked(true);
        lista->setCurrentIndex(2);
    }
};

// Lets the xlsx test skip its content checks, rather than fail, when no unzip program is found on
// PATH.
bool haveUnzip()
{
    return !QStandardPaths::findExecutable("unzip").isEmpty();
}

// Streams one archive entry to standard output with unzip -p and decodes it as UTF-8. It waits at
// most 10 seconds and returns whatever output arrived by then.
QString unzipEntry(const QString &zip, const QString &entry)
{
    QProcess p;
    p.start("unzip", {"-p", zip, entry});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rendering tests save their PNG files into the executable's own folder.
QString buildFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Five columns and three rows covering the cell kinds the exporter must type: text, a double, a
// QDate, a QDateTime and a bool. It also has a text holding =SUMA(A1) and a last row whose four
// trailing cells are null QVariants.
DatosPlanilla sampleRows()
{
    DatosPlanilla d;
    d.encabezados = {"CODIGO", "DESCRIPCION", "SALDO", "ALTA", "BLOQUEO"};
    d.filas << QVariantList{"1101", "Caja", 1520.75, QDate(2024, 3, 1), false}
            << QVariantList{"1102", "Bancos =SUMA(A1)", -30.5,
                            QDateTime(QDate(2024, 3, 2), QTime(10, 30)), true}
            << QVariantList{"2101", QVariant(), QVariant(), QVariant(), QVariant()};
    return d;
}

} // namespace

// Each private slot is a Qt Test case; a slot named X_data supplies the rows that slot X reads
// with QFETCH.
class TstWindowComponents : public QObject {
    Q_OBJECT
private slots:
    // ---- UtilForm ----

    void indiceCampoFindsTheBoxByColumn_data()
    {
        // The rows expect matching that ignores case and surrounding blanks, and -1 rather than 0
        // for a name with no box or an empty name.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("indice");
        QTest::newRow("exact") << "Codigo" << 0;
        QTest::newRow("other case") << "DESCRIPCION" << 1;
        QTest::newRow("blanks around") << " importe " << 3;
        QTest::newRow("no such column is -1, never box 0") << "Moneda" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void indiceCampoFindsTheBoxByColumn()
    {
        QFETCH(QString, campo);
        QFETCH(int, indice);
        Panel p;
        // A fresh Panel per row keeps the box order fixed, so the expected index is stable.
        QCOMPARE(utilForm().IndiceCampo(campo, p.boxes), indice);
    }

    // Runs the three clear modes of BorraCampos on one panel, refilling before each. Without a
    // mode, every line edit is emptied, bound or not. Mode 1 clears only bound controls, including
    // the check box. Mode 2 only drops list selections.
    void borraCamposModes()
    {
        Panel p;
        // Plain clear: text boxes only.
        p.fill();
        utilForm().BorraCampos(&p.window);
        QCOMPARE(p.text(0), QString());
        QCOMPARE(p.unbound->text(), QString());
        // The plain clear leaves the check box and the list as fill() set them.
        QVERIFY(p.activo->isChecked());
        QCOMPARE(p.lista->currentIndex(), 2);
        // A new row: bound controls only.
        p.fill();
        // Mode 1 goes by the data-field property: activo is unticked because it is bound, while
        // the unbound edit keeps libre.
        utilForm().BorraCampos(&p.window, 1);
        QCOMPARE(p.text(3), QString());
        QVERIFY(!p.activo->isChecked());
        QCOMPARE(p.unbound->text(), QString("libre"));
        QCOMPARE(p.lista->currentIndex(), 2);
        // Lists reset: selections go, entries and texts stay.
        p.fill();
        // The selection goes to -1 but all three entries stay.
        utilForm().BorraCampos(&p.window, 2);
        QCOMPARE(p.lista->currentIndex(), -1);
        QCOMPARE(p.lista->count(), 3);
        QCOMPARE(p.text(1), QString("x"));
    }

    // The parts of a control are not fields: a spin box keeps its text, an editable list
    // is cleared whole; the editing box a grid holds in its view is a field.
    void borraCamposLeavesThePartsOfControls()
    {
        QWidget window;
        auto *lista = new QComboBox(&window);
        lista->setEditable(true);
        lista->addItems({"Uno", "Dos"});
        lista->setCurrentIndex(1);
        auto *numero = new QSpinBox(&window);
        numero->setValue(5);
        auto *grilla = new QTableWidget(2, 2, &window);
        // Parented to the table's viewport rather than to the window, so the clear must search
        // nested descendants and not just direct children.
        auto *edicion = new QLineEdit(grilla->viewport());
        edicion->setText("celda");
        auto *nota = new QTextEdit(&window);
        nota->setPlainText("nota");
        auto *elementos = new QListWidget(&window);
        elementos->addItems({"a", "b"});
        elementos->setCurrentRow(1);

        utilForm().BorraCampos(&window);
        // After the plain clear, the combo's text is empty but its 2 items stay, and the spin box
        // still reads 5. The viewport editor and the text edit are empty, and the list widget
        // keeps row 1 because plain mode leaves lists.
        QCOMPARE(lista->currentText(), QString());
        QCOMPARE(lista->count(), 2);
        QCOMPARE(numero->text(), QString("5"));
        QCOMPARE(edicion->text(), QString());
        QCOMPARE(nota->toPlainText(), QString());
        QCOMPARE(elementos->currentRow(), 1);

        // Mode 2 drops the selection in both the combo and the list widget, and the spin box value
        // still stays 5.
        utilForm().BorraCampos(&window, 2);
        QCOMPARE(lista->currentIndex(), -1);
        QCOMPARE(elementos->currentRow(), -1);
        QVERIFY(elementos->selectedItems().isEmpty());
        QCOMPARE(numero->value(), 5);
    }

    void advanceKeysMoveToTheNextEnabledBox()
    {
        Panel p;
        // Disabled so that advancing from box 1 must skip to box 3.
        p.boxes[2]->setEnabled(false);
        // Focus only moves between widgets of a shown window, so the test waits for it to be
        // exposed before checking hasFocus.
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        // The platform's codes: a Qt key is mapped to them first.
        for (int key : {int(platform::vbKeyReturn), int(platform::vbKeyDown)})
            QVERIFY(utilForm().EsTeclaAvance(key));
        // Tab, Escape, Up and letters are not advance keys, and a raw Qt key value such as
        // Qt::Key_Return is not recognised either.
        for (int key : {int(platform::vbKeyTab), int(platform::vbKeyEscape),
                        int(platform::vbKeyUp), int(platform::vbKeyA), int(Qt::Key_Return)})
            QVERIFY(!utilForm().EsTeclaAvance(key));

        p.boxes[1]->setFocus();
        // AvanzaCampo takes the key and the control it came from; only an advance key moves focus.
        utilForm().AvanzaCampo(platform::vbKeyReturn, p.boxes[1]);
        QVERIFY(p.boxes[3]->hasFocus()); // box 2 is disabled
        utilForm().AvanzaCampo(platform::vbKeyA, p.boxes[3]);
        QVERIFY(p.boxes[3]->hasFocus()); // not an advance key
    }

    // Each row gives a field kind, the box's current text, the typed character and the character
    // expected after filtering.
    void filtraTeclaByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("passed"); // empty: the key is cancelled
        // Expected separators are built from the current locale, so the rows hold under any
        // locale.
        const QString sep = QLocale().decimalPoint();
        QTest::newRow("date digit") << "fecha"
                                    << ""
                                    << "3"
                                    << "3";
        QTest::newRow("date slash") << "fecha"
                                    << "03"
                                    << "/"
                                    << "/";
        QTest::newRow("date letter") << "fecha"
                                     << "03"
                                     << "a"
                                     << "";
        // In a number field both comma and point are rewritten to the locale's separator. For
        // example, typing a comma after 12 passes the locale's decimal point.
        QTest::newRow("number comma to locale") << "numero"
                                                << "12"
                                                << "," << sep;
        QTest::newRow("number point to locale") << "numero"
                                                << "12"
                                                << "." << sep;
        // A separator is cancelled when the text already holds one, here 1, separator, 5.
        QTest::newRow("number second separator") << "numero"
                                                 << "1" + sep + "5"
                                                 << "."
                                                 << "";
        QTest::newRow("percentage letter") << "porcentaje"
                                           << ""
                                           << "x"
                                           << "";
        // A minus after the digit 5 is cancelled.
        QTest::newRow("minus only first") << "numero"
                                          << "5"
                                          << "-"
                                          << "";
        // A whole-number field accepts no separator at all.
        QTest::newRow("whole number separator") << "entero"
                                                << "5"
                                                << ","
                                                << "";
        // A non-ASCII letter passes in a code field while an apostrophe is cancelled; a plain text
        // field lets the apostrophe through.
        QTest::newRow("code letter") << "codigo"
                                     << ""
                                     << "ñ"
                                     << "ñ";
        QTest::newRow("code quote") << "codigo"
                                    << ""
                                    << "'"
                                    << "";
        QTest::newRow("text anything") << "texto"
                                       << ""
                                       << "'"
                                       << "'";
        // Carriage return passes even in a date field, where letters are refused.
        QTest::newRow("enter always") << "fecha"
                                      << ""
                                      << "\r"
                                      << "\r";
    }
    void filtraTeclaByKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, passed);
        QLineEdit e;
        e.setProperty(UtilForm::PropTipoCampo, kind);
        e.setText(text);
        // FiltraTecla takes the key as an int by reference and may rewrite it or set it to 0. Only
        // the first character of typed is sent.
        int key = typed.at(0).unicode();
        utilForm().FiltraTecla(&e, key);
        // An empty passed column stands for 0, the cancelled key.
        QCOMPARE(key, passed.isEmpty() ? 0 : int(passed.at(0).unicode()));
    }

    void cargaCamposAndPreparaCamposFromATable()
    {
        testsupport::TestEnv env;
        ado::EmbeddedStore::setFolder(env.path("datos"));
        // One table with a varchar(40) column, a datetime, a float and a bit, plus one row whose
        // DESCRIPCION is NULL.
        ado::EmbeddedStore::createDatabase(
            "FORMS",
            {"CREATE TABLE PLANORADIC (CODIGO varchar(15) NOT NULL, "
             "DESCRIPCION varchar(40) NULL, FECHAALTA datetime NULL, "
             "IMPORTE float NULL, ACTIVO bit NULL)\n"
             "INSERT INTO PLANORADIC VALUES ('1101', NULL, '20240301', 12.5, 1)"});
        const QString cs = ado::EmbeddedStore::connectionString("FORMS");

        Panel p;
        p.fill();
        // From the table's columns, PreparaCampos gives the Descripcion box maxLength 40, types
        // FechaAlta as a date field and types Importe as a number field.
        utilForm().PreparaCampos(p.boxes, "PLANORADIC", cs);
        QCOMPARE(static_cast<QLineEdit *>(p.boxes[1])->maxLength(), 40);
        QCOMPARE(UtilForm::TipoDe(p.boxes[0]), UtilForm::TipoCodigo); // tagged text
        QCOMPARE(UtilForm::TipoDe(p.boxes[2]), UtilForm::TipoFecha);
        QCOMPARE(UtilForm::TipoDe(p.boxes[3]), UtilForm::TipoNumero);

        ado::Connection cn;
        cn.Open(cs);
        ado::Recordset rs;
        rs.Open("SELECT * FROM PLANORADIC", cn);
        // The unbound edit and the check box are added to the list, to show that CargaCampos skips
        // a control with no field and fills a bit column into a check box.
        Controles all = p.boxes;
        all << p.unbound << p.activo;
        // Unticked first, so a ticked box afterwards can only come from the row's ACTIVO value 1.
        p.activo->setChecked(false);
        utilForm().CargaCampos(all, rs);
        QCOMPARE(p.text(0), QString("1101"));
        QCOMPARE(p.text(1), QString()); // Null gives an empty box
        // The stored 20240301 is shown as day/month/year.
        QCOMPARE(p.text(2), QString("01/03/2024"));
        // 12.5 is shown with the locale's decimal separator.
        QCOMPARE(p.text(3), QString("12") + QLocale().decimalPoint() + "5");
        QVERIFY(p.activo->isChecked());
        QCOMPARE(p.unbound->text(), QString("libre")); // no column: left alone
        rs.Close();
        // Clears the store folder again once the recordset is closed.
        ado::EmbeddedStore::setFolder(QString());
    }

    // ---- VentanaProgreso ----

    void progressCancelIsReportedOnce()
    {
        // The same reference is used for every call below; the final CierraProgreso leaves no
        // window open afterwards.
        VentanaProgreso &v = ventanaProgreso();
        v.CierraProgreso(); // none open: harmless
        // Showing or updating with no window open does nothing and leaves cancelado false.
        v.MuestraProgreso(true);
        bool cancelado = false;
        v.ActualizaProgreso(cancelado, "sin ventana");
        QVERIFY(!cancelado);

        // Passing true makes the Cancel button visible.
        v.IniciaProgreso("Generando Reporte de Subdiarios", true);
        QVERIFY(v.Ventana() && v.Ventana()->isVisible());
        QVERIFY(v.Ventana()->botonCancelar()->isVisible());
        // The third argument goes to the detail label and the fourth sets the bar value, here 40.
        v.ActualizaProgreso(cancelado, "Generando el Reporte", "0003-0000125", 40);
        QVERIFY(!cancelado);
        QCOMPARE(v.Ventana()->etiquetaDetalle()->text(), QString("0003-0000125"));
        QCOMPARE(v.Ventana()->barra()->value(), 40);

        // The click is not reported at once; the next ActualizaProgreso call sets the caller's
        // flag.
        QTest::mouseClick(v.Ventana()->botonCancelar(), Qt::LeftButton);
        v.ActualizaProgreso(cancelado, "Generando el Reporte", "0003-0000126");
        QVERIFY(cancelado);
        // The press was reported; the caller's flag is its own to clear.
        cancelado = false;
        v.ActualizaProgreso(cancelado, "Generando el Reporte", "0003-0000127");
        QVERIFY(!cancelado);

        // MuestraProgreso hides and re-shows the same window without destroying it.
        v.MuestraProgreso(false);
        QVERIFY(!v.Ventana()->isVisible());
        v.MuestraProgreso(true);
        QVERIFY(v.Ventana()->isVisible());
        // CierraProgreso destroys the window, so Ventana() becomes null, and a second call is
        // tolerated.
        v.CierraProgreso();
        QVERIFY(!v.Ventana());
        v.CierraProgreso();

        // Passing false hides the Cancel button for this run.
        v.IniciaProgreso("Depurando Movimientos de Stock...", false);
        QVERIFY(!v.Ventana()->botonCancelar()->isVisible());
        // Its own close button cannot cancel a run that has no Cancel.
        v.Ventana()->close();
        v.ActualizaProgreso(cancelado, "Eliminando Movimientos de Stock");
        QVERIFY(!cancelado && v.Ventana()->isVisible());
        v.CierraProgreso();
    }

    void progressWindowRendersToPng()
    {
        VentanaProgreso &v = ventanaProgreso();
        v.IniciaProgreso("Generando Reporte de Saldos Mensuales", true);
        bool cancelado = false;
        v.ActualizaProgreso(cancelado, "Procesando 1101", "Caja y Bancos", 65);
        // Sizes the window to its contents before grab() renders it; only a successful save is
        // checked.
        v.Ventana()->adjustSize();
        const QString png = buildFolder() + "/ventana_progreso.png";
        QVERIFY(v.Ventana()->grab().save(png));
        v.CierraProgreso();
    }

    // ---- ExportadorPlanilla ----

    void xlsxHoldsTypedCells()
    {
        testsupport::TestEnv env;
        const QString path = env.path("plan.xlsx");
        QString error;
        // EscribeXlsx returns false and fills error when it fails; that message becomes the test's
        // failure text.
        QVERIFY2(EscribeXlsx(path, sampleRows(), "Plan General de Cuentas", &error),
                 qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An xlsx file is a zip archive, so its first two bytes must be the zip signature PK.
        QCOMPARE(f.read(2), QByteArray("PK"));
        QVERIFY(f.size() > 1000);
        f.close();
        // Without unzip, the content checks below are skipped after the signature check has
        // passed.
        if (!haveUnzip())
            QSKIP("unzip is not installed; the zip signature was checked");
        const QString sheet = unzipEntry(path, "xl/worksheets/sheet1.xml");
        const QString strings = unzipEntry(path, "xl/sharedStrings.xml");
        QVERIFY(sheet.contains("<v>1520.75</v>")); // a number, not a text
        QVERIFY(sheet.contains("<v>-30.5</v>"));
        QVERIFY(sheet.contains("<v>45352</v>")); // 01/03/2024 as a date serial
        QVERIFY(!sheet.contains("<f>"));         // texts never become formulas
        // Header names and cell texts both end up in the shared strings part.
        QVERIFY(strings.contains("Bancos =SUMA(A1)"));
        QVERIFY(strings.contains("DESCRIPCION"));
        // A bold font in styles.xml shows the header styling was written.
        QVERIFY(unzipEntry(path, "xl/styles.xml").contains("<b/>"));
        // The title passed to EscribeXlsx appears in workbook.xml, where sheet names are listed.
        QVERIFY(unzipEntry(path, "xl/workbook.xml").contains("Plan General de Cuentas"));
    }

    void xlsxFailureIsReported()
    {
        QString error;
        // A path under a folder that does not exist makes the write fail with a non-empty error.
        QVERIFY(!EscribeXlsx("/nonexistent-folder/x/plan.xlsx", sampleRows(), "T", &error));
        QVERIFY(!error.isEmpty());
    }

    // Without the export's library the workbook is not written and the reason names it.
    void xlsxWithoutItsLibraryIsReported()
    {
        testsupport::TestEnv env;
        // Points bibliotecaXlsx at a library file that does not exist, so loading it fails.
        suite::bibliotecaXlsx().sustituyeArchivo("libplanor-no-existe.so.1");
        // The guard restores the default file by passing an empty value, even when a check fails
        // and the slot returns early.
        const auto restaura = qScopeGuard([] { suite::bibliotecaXlsx().sustituyeArchivo({}); });
        QString error;
        QVERIFY(!EscribeXlsx(env.path("plan.xlsx"), sampleRows(), "T", &error));
        QVERIFY2(error.contains("La exportación a Excel no está disponible")
                     && error.contains("libplanor-no-existe.so.1"),
                 qPrintable(error));
        // No partial workbook is left behind when the library is missing.
        QVERIFY(!QFileInfo::exists(env.path("plan.xlsx")));
    }

    void sheetWindowShowsRowsAndSavesThroughTheDialog()
    {
        testsupport::TestEnv env;
        // Queued answers are taken in order, each matched by the name given to expectModal.
        testsupport::ScriptedDialogs script;
        // MuestraDatos builds and shows the window and records it as UltimaVentana.
        VentanaPlanilla *w =
            exportadorPlanilla().MuestraDatos(sampleRows(), "Plan General de Cuentas");
        QCOMPARE(exportadorPlanilla().UltimaVentana(), w);
        QCOMPARE(w->windowTitle(), QString("Plan General de Cuentas"));
        QCOMPARE(w->tabla()->rowCount(), 3);
        QCOMPARE(w->tabla()->item(0, 1)->text(), QString("Caja"));
        // The QDate cell is shown as day/month/year.
        QCOMPARE(w->tabla()->item(0, 3)->text(), QString("01/03/2024"));
        QCOMPARE(w->accionGuardar()->text(), QString("Guardar como Excel…"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->grab().save(buildFolder() + "/ventana_planilla.png"));

        const QString target = env.path("exportada"); // the extension is added
        // First save: the scripted file dialog selects a path without an extension and accepts, so
        // the trigger writes target.xlsx.
        script.expectModal("GuardarPlanilla", [&](QDialog &d) {
            auto &fd = static_cast<QFileDialog &>(d);
            fd.selectFile(target);
            return int(QDialog::Accepted);
        });
        // The second answer rejects the dialog for the direct GuardarComoExcel call, which then
        // returns false.
        script.expectModal("GuardarPlanilla", [](QDialog &) { return int(QDialog::Rejected); });
        w->accionGuardar()->trigger();
        QVERIFY(QFileInfo::exists(target + ".xlsx"));
        QVERIFY(!w->GuardarComoExcel());
        QVERIFY(script.allUsed());

        // A folder that cannot be written: the user is told, nothing is claimed.
        script.expectModal("GuardarPlanilla", [](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile("/nonexistent-folder/x/plan.xlsx");
            return int(QDialog::Accepted);
        });
        // The failed write shows a message box with this text, answered with OK, and
        // GuardarComoExcel still returns false.
        script.expectMsgBox("No se pudo guardar la planilla", platform::vbOK);
        QVERIFY(!w->GuardarComoExcel());
        QVERIFY(script.allUsed());
        w->close();
    }

    void muestraPlanillaRunsTheQuery()
    {
        testsupport::TestEnv env;
        ado::EmbeddedStore::setFolder(env.path("datos"));
        // Three rows are inserted out of code order and one is marked as dropped. The window's row
        // count and first row then prove that both the WHERE and the ORDER BY ran.
        ado::EmbeddedStore::createDatabase(
            "PLANILLA",
            {"CREATE TABLE PLANOR (CODIGO varchar(15), DESCRIPCION varchar(40), "
             "TITULO bit, DADA_DE_BAJA bit)\n"
             "INSERT INTO PLANOR VALUES ('2', 'Pasivo', 1, 0)\n"
             "INSERT INTO PLANOR VALUES ('1', 'Activo', 1, 0)\n"
             "INSERT INTO PLANOR VALUES ('3', 'Baja', 0, 1)"});
        const QString cs = ado::EmbeddedStore::connectionString("PLANILLA");
        // The result window is not returned; it is reached afterwards through UltimaVentana.
        exportadorPlanilla().MuestraPlanilla(
            "SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE (DADA_DE_BAJA = 0) ORDER BY CODIGO", cs,
            "Plan General de Cuentas");
        VentanaPlanilla *w = exportadorPlanilla().UltimaVentana();
        QVERIFY(w);
        // Column headers come from the query's column names.
        QCOMPARE(w->datos().encabezados, QStringList({"CODIGO", "DESCRIPCION"}));
        QCOMPARE(w->tabla()->rowCount(), 2);
        QCOMPARE(w->tabla()->item(0, 1)->text(), QString("Activo"));
        w->close();
        // A failing query reaches the caller's error block.
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 exportadorPlanilla().MuestraPlanilla("SELECT X FROM NADA", cs));
        // Clears the store folder again after the failing query.
        ado::EmbeddedStore::setFolder(QString());
    }

    // ---- DialogoArchivo ----

    void filterConversion_data()
    {
        // Windows-style description|pattern pairs become Qt name filters of the form description
        // (patterns). Semicolons become spaces and *.* becomes *. A blank description takes the
        // pattern, and a description without a pattern gets *.
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QStringList>("qt");
        QTest::newRow("access") << "Base de Datos de Microsoft Access |*.MDB"
                                << QStringList{"Base de Datos de Microsoft Access (*.MDB)"};
        QTest::newRow("two entries, all files")
            << "Desc|*.mdb|Todos|*.*" << QStringList{"Desc (*.mdb)", "Todos (*)"};
        QTest::newRow("several patterns")
            << "Bases|*.mdb;*.accdb" << QStringList{"Bases (*.mdb *.accdb)"};
        QTest::newRow("no description") << "|*.txt" << QStringList{"*.txt (*.txt)"};
        QTest::newRow("description without pattern") << "Todo" << QStringList{"Todo (*)"};
        // An empty string gives no filters at all.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void filterConversion()
    {
        QFETCH(QString, windows);
        QFETCH(QStringList, qt);
        QCOMPARE(DialogoArchivo::ConvierteFiltro(windows), qt);
    }

    void fileDialogChosenAndCancelled()
    {
        testsupport::TestEnv env;
        testsupport::ScriptedDialogs script;
        // An empty file is created so the ExistingFile mode has a real file to select.
        const QString mdb = env.path("EMPRESA.MDB");
        QFile f(mdb);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        DialogoArchivo dlg;
        dlg.TituloDialogo("Buscar Base de Datos");
        dlg.FiltroDialogo("Base de Datos de Microsoft Access |*.MDB");
        script.expectModal("DialogoArchivo", [&](QDialog &d) {
            auto &fd = static_cast<QFileDialog &>(d);
            // The checks run in an inner lambda returning void, because QCOMPARE returns on
            // failure while the outer lambda must return an int.
            [&] {
                QCOMPARE(fd.windowTitle(), QString("Buscar Base de Datos"));
                QCOMPARE(fd.nameFilters(),
                         QStringList{"Base de Datos de Microsoft Access (*.MDB)"});
                QCOMPARE(fd.fileMode(), QFileDialog::ExistingFile);
            }();
            fd.selectFile(mdb);
            return int(QDialog::Accepted);
        });
        // MuestraAbrir runs the dialog modally; the result is read back with FueCancelado and
        // ArchivoElegido.
        dlg.MuestraAbrir();
        QVERIFY(!dlg.FueCancelado());
        QCOMPARE(dlg.ArchivoElegido(), mdb);

        script.expectModal("DialogoArchivo", [](QDialog &) { return int(QDialog::Rejected); });
        dlg.MuestraAbrir();
        QVERIFY(dlg.FueCancelado());
        // Cancelling also clears the file chosen by the previous run.
        QCOMPARE(dlg.ArchivoElegido(), QString());
        QVERIFY(script.allUsed());
    }

    // ---- ImpresorReporte ----

    void reportViewerStartsWithoutTheConnectionOnItsCommandLine()
    {
        testsupport::TestEnv env;
        const QString out = env.path("visor.txt");
        // A shell script under the viewer's expected name writes each argument on its own line,
        // then the KX_REPORTE_CONEXION variable. It writes to a temporary file renamed at the end,
        // so the poll below never reads a partial file.
        QFile viewer(env.path(ImpresorReporte::NombreVisor));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        viewer.write(QStringLiteral("#!/bin/sh\n{ for a in \"$@\"; do echo \"$a\"; done; "
                                    "echo \"conexion=$KX_REPORTE_CONEXION\"; } > '%1.tmp'\n"
                                    "mv '%1.tmp' '%1'\n")
                         .arg(out)
                         .toUtf8());
        viewer.close();
        // Owner execute permission lets EjecutaReporte start the script.
        viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);

        ImpresorReporte imp;
        // modo reaches the viewer as /MODO=10.
        long modo = 10;
        QVERIFY_THROWS_EXCEPTION(platform::VbError, imp.EjecutaReporte(modo)); // none

        // The platform's trailing "\" after the folder.
        imp.CarpetaReportes(env.folder() + "\\");
        // Set to x so the comparison shows that PreparaReporte empties the message on this call.
        QString mensaje = "x";
        imp.PreparaReporte("rp_kx040", {""}, "", "Provider=SQLOLEDB;Pwd=secreto;", &mensaje, {},
                           {}, {}, {}, "", "", "");
        QCOMPARE(mensaje, QString());
        // The viewer runs as a separate process, so the output file is polled for up to 10
        // seconds.
        imp.EjecutaReporte(modo);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 10000);
        QFile result(out);
        QVERIFY(result.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(result.readAll()).split('\n', Qt::SkipEmptyParts);
        // Only the report name and the mode are arguments; the connection string reaches the
        // viewer only through the environment variable.
        QCOMPARE(lines,
                 QStringList({"/REPORTE=rp_kx040", "/MODO=10",
                              "conexion=Provider=SQLOLEDB;Pwd=secreto;"}));

        // A viewer other users may change is not started: an error that says which and what
        // to do.
        QFile::remove(out);
        // Write permission for other users makes EjecutaReporte refuse to start the viewer.
        QVERIFY(viewer.setPermissions(viewer.permissions() | QFileDevice::WriteOther));
        try {
            imp.EjecutaReporte(modo);
            QFAIL("a viewer open to other users was started");
        } catch (const platform::VbError &e) {
            // Both the error number and the start of the description, which names the viewer's
            // full path, are checked.
            QCOMPARE(e.Number, 70L);
            QVERIFY2(e.Description.startsWith("El programa "
                                              + env.path(ImpresorReporte::NombreVisor)
                                              + " no se ejecutó: otros usuarios pueden"),
                     qPrintable(e.Description));
        }
        // Waits a little so that a viewer started by mistake would have had time to write its
        // output.
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(out));

        // No viewer in the folder: an error for the caller's error block.
        QFile::remove(env.path(ImpresorReporte::NombreVisor));
        // With the viewer removed, the call throws a different error number.
        try {
            imp.EjecutaReporte(modo);
            QFAIL("no error without a viewer");
        } catch (const platform::VbError &e) {
            QCOMPARE(e.Number, 53L);
        }
    }

    // ---- PintorDegradado ----

    void gradientRunsFromFirstToSecondColour_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QPoint>("farPoint");
        QTest::newRow("vertical") << 0 << QPoint(10, 99);
        QTest::newRow("horizontal") << 1 << QPoint(99, 10);
        // A type other than 0 or 1 is drawn vertically, so its far point matches the vertical row.
        QTest::newRow("unknown is vertical") << 7 << QPoint(10, 99);
    }
    void gradientRunsFromFirstToSecondColour()
    {
        QFETCH(int, tipo);
        QFETCH(QPoint, farPoint);
        PintorDegradado p;
        // The first colour is set channel by channel to (0, 0, 255).
        for (int c = 0; c < 3; ++c)
            p.PrimerColor(c, QList<int>{0, 0, 255}[c]);
        p.SegundoColor(0, 255);
        p.SegundoColor(1, 240);
        p.SegundoColor(2, 300); // kept within 0..255
        p.TipoDegradado(tipo);
        // 300 in the blue channel is clamped to 255, giving (255, 240, 255).
        QCOMPARE(p.segundoColor(), QColor(255, 240, 255));
        QImage img(100, 100, QImage::Format_RGB32);
        QPainter painter(&img);
        // Paints the full 100x100 image; pixel (0,0) must be nearly the first colour.
        p.PintaDegradado(painter, img.rect());
        painter.end();
        const QColor near(img.pixel(0, 0));
        QVERIFY(near.red() < 4 && near.green() < 4 && near.blue() == 255);
        // The far point in the gradient's direction, bottom for vertical and right for horizontal,
        // must be close to the second colour.
        const QColor far(img.pixel(farPoint));
        QVERIFY(far.red() > 240 && far.green() > 225);
        p.PintaDegradado(); // no window: nothing
    }
};

PLANOR_TEST_CLASS(TstWindowComponents)

#include "tst_windowcomponents.moc"
