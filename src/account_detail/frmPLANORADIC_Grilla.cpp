// The custom-field grid of the tab "Campos Personalizados": one row per "P_" column of
// PLANORADIC with its name and value, edited in place through a borderless box laid over the
// current cell, and written back into the record before a save.

#include "frmPLANORADIC.h"

#include "DatosAdicionales.h"
#include "EditorCelda.h"
#include "GrabacionAdicional.h"
#include "Log.h"

#include "data/DB_Dll.h"
#include "data/ValueText.h"
#include "platform/ErrorSteps.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace account_detail {

namespace {

// Column 1 of each grid row holds the value; column 0 holds the field's name and is never edited.
constexpr int kColumnaValor = 1;

int manejaGrilla(const platform::VbError &e)
{
    return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("UltimoNumero$"));
}

QString textoCelda(const QTableWidget *g, int fila, int columna)
{
    const QTableWidgetItem *item = g->item(fila, columna);
    return item ? item->text() : QString();
}

// True only when the record is open and stands on a row; otherwise the grid shows names without
// values.
bool enFila(ado::Recordset &rs)
{
    return rs.State() == ado::adStateOpen && !rs.EOF_() && !rs.BOF();
}

} // namespace

// The grid is rebuilt from nothing on each call: its rows are cleared first, then one row is added
// per "P_" column of the record, in the record's field order.
void frmPLANORADIC::AsignarPersonalizados(QTableWidget *Grilla, ado::Recordset &LRCS)
{
    if (!Grilla)
        return;
    std::vector<platform::Step> pasos = {[&] {
        // Row 0 of the design, the titles, is the grid's header.
        Grilla->setRowCount(0);
        Grilla->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor")});
    }};
    // A closed record counts no columns, so the grid keeps only its header and no rows.
    const int columnas = LRCS.State() == ado::adStateOpen ? LRCS.fieldCount() : 0;
    for (int i = 0; i < columnas; ++i) {
        // Each field is its own step and captures i by value, because the step runs later inside
        // RunSteps, when the loop's own i has moved on.
        pasos.push_back([&, i] {
            ado::Field &f = LRCS.Fields(i);
            // The test ignores case, so "p_mail" gets a row just as "P_MAIL" does, while "CODIGO"
            // gets none.
            if (!f.Name().left(2).startsWith(QLatin1String("P_"), Qt::CaseInsensitive))
                return;
            const int fila = Grilla->rowCount();
            Grilla->insertRow(fila);
            auto *nombre = new QTableWidgetItem(platform::Trim(f.Name()));
            // The names are the grid's fixed column: shown, never edited or selected.
            nombre->setFlags(Qt::ItemIsEnabled);
            nombre->setBackground(Grilla->palette().button());
            Grilla->setItem(fila, 0, nombre);
            QString valor;
            // A new account or an empty table leaves the record off any row: its fields are still
            // listed, each with an empty value.
            if (enFila(LRCS))
                valor = platform::Trim(
                    data::standardText(suite::utilGeneral().ValorNoNulo(f.Value())));
            Grilla->setItem(fila, kColumnaValor, new QTableWidgetItem(valor));
        });
    }
    pasos.push_back([&] {
        Grilla->setColumnWidth(0, twips(2000));
        Grilla->setColumnWidth(1, twips(4000));
        // The focus starts on the first value cell, so the first key typed edits a value and not a
        // name.
        if (Grilla->rowCount() > 0)
            Grilla->setCurrentCell(0, kColumnaValor);
    });
    platform::RunSteps(pasos, manejaGrilla);
}

// One name and value pair per grid row, top to bottom; a null grid gives an empty list.
std::vector<CeldaPersonalizada> frmPLANORADIC::LeePersonalizados(const QTableWidget *Grilla)
{
    std::vector<CeldaPersonalizada> celdas;
    for (int fila = 0; Grilla && fila < Grilla->rowCount(); ++fila)
        celdas.push_back({textoCelda(Grilla, fila, 0), textoCelda(Grilla, fila, kColumnaValor)});
    return celdas;
}

void frmPLANORADIC::GrabarPersonalizados(QTableWidget *Grilla, ado::Recordset &LRCS)
{
    GrabacionAdicional::EscribePersonalizados(LeePersonalizados(Grilla), LRCS);
}

// Keys from 0 to 32 (Return, Space, Backspace) open the editor on the cell's current text with the
// cursor at its end. Any other key replaces that text: typing "7" on a cell holding "15" opens the
// editor with just "7".
void frmPLANORADIC::MsflexGridEdt(QTableWidget *Grilla, QLineEdit *Edt, int KeyAscii,
                                  const QString &Texto)
{
    if (!Grilla || !Edt || Grilla->rowCount() == 0)
        return;
    // Only values are edited: a name cell or no current row moves the editing to the value cell of
    // that row, or of row 0.
    if (Grilla->currentRow() < 0 || Grilla->currentColumn() != kColumnaValor)
        Grilla->setCurrentCell(qMax(0, Grilla->currentRow()), kColumnaValor);
    const int fila = Grilla->currentRow();
    if (KeyAscii >= 0 && KeyAscii <= 32) {
        Edt->setText(textoCelda(Grilla, fila, kColumnaValor));
        Edt->setCursorPosition(int(Edt->text().size()));
    } else {
        // The key's whole text: a character outside the basic plane is two halves, and one
        // half alone would be stored as "?".
        const QString tecleado = Texto.isEmpty() ? QString(QChar(char16_t(KeyAscii))) : Texto;
        Edt->setText(tecleado);
        Edt->setCursorPosition(int(tecleado.size()));
    }
    // The editor is laid exactly over the cell it edits.
    Edt->setGeometry(Grilla->visualItemRect(Grilla->item(fila, kColumnaValor)));
    Edt->show();
    Edt->setFocus();
}

// Returns false when no editor is open or when its value is refused. A negative row means the
// current row. When refused, the editor keeps the focus and the cell keeps its old text.
bool frmPLANORADIC::confirmaEdicion(bool aviso, int fila, int columna)
{
    if (TxtEdit->isHidden())
        return false;
    if (aviso) {
        const int enFila = fila >= 0 ? fila : MSFlexGrid1->currentRow();
        if (const QString rechazo = rechazoCelda(enFila, TxtEdit->text()); !rechazo.isEmpty()) {
            avisa(rechazo);
            TxtEdit->setFocus();
            return false;
        }
    }
    return EscribeEditorAbierto(*MSFlexGrid1, *TxtEdit, fila, columna);
}

// Every key here confirms the editor first, except Esc, which only hides it, so the typed text is
// dropped.
void frmPLANORADIC::EditKeyCode(QTableWidget *Grilla, QLineEdit *Edt, int KeyCode, int Shift)
{
    Q_UNUSED(Shift)
    const auto confirmaYVuelve = [&] {
        confirmaEdicion();
        Grilla->setFocus();
        platform::DoEvents();
    };
    const auto fila = [&] { return Grilla->currentRow(); };
    // An empty grid gives -1, so neither the Return nor the Down step moves anything.
    const int ultima = Grilla->rowCount() - 1;
    std::vector<platform::Step> pasos;
    switch (KeyCode) {
    case platform::vbKeyReturn:
        pasos = {confirmaYVuelve, [&] {
                     // The value column is the last column, so Return goes to the next row's value
                     // cell. On the last row it stays where it is.
                     if (Grilla->currentColumn() == Grilla->columnCount() - 1) {
                         if (fila() < ultima)
                             Grilla->setCurrentCell(fila() + 1, kColumnaValor);
                     } else {
                         Grilla->setCurrentCell(fila(), Grilla->currentColumn() + 1);
                     }
                 }};
        break;
    case platform::vbKeyEscape:
        pasos = {[&] { Edt->hide(); }, [&] { Grilla->setFocus(); }};
        break;
    case platform::vbKeyUp:
        pasos = {confirmaYVuelve, [&] {
                     if (fila() > 0)
                         Grilla->setCurrentCell(fila() - 1, kColumnaValor);
                 }};
        break;
    case platform::vbKeyDown:
        pasos = {confirmaYVuelve, [&] {
                     if (fila() < ultima)
                         Grilla->setCurrentCell(fila() + 1, kColumnaValor);
                 }};
        break;
    default:
        return;
    }
    // An invalid-call error only skips its step, and the steps after it still run; any other error
    // goes to the suite's handler.
    platform::RunSteps(pasos, [](const platform::VbError &e) {
        if (e.Number == platform::vbErrInvalidCall) {
            qCDebug(lcAccountDetail) << "EditKeyCode: step skipped:" << e.Description;
            return int(platform::ActionNext);
        }
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("EditKeyCode"));
    });
}

// Return and Space open the editor on the cell's text. A printable key opens it with that key's
// text.
bool frmPLANORADIC::teclaGrilla(QEvent *evento)
{
    auto *k = static_cast<QKeyEvent *>(evento);
    const int codigo = platform::KeyCodeOf(*k);
    if (codigo == platform::vbKeyReturn || codigo == platform::vbKeySpace) {
        MsflexGridEdt(MSFlexGrid1, TxtEdit, codigo);
        return true;
    }
    const QString texto = k->text();
    // Typing on a cell starts editing it with the typed character; navigation, Tab and Esc
    // keep their usual meaning.
    if (texto.isEmpty() || codigo == platform::vbKeyEscape || codigo == platform::vbKeyTab
        || (texto.at(0).unicode() < ' ' && codigo != platform::vbKeyBack))
        return false;
    MsflexGridEdt(MSFlexGrid1, TxtEdit, texto.at(0).unicode(), texto);
    return true;
}

bool frmPLANORADIC::teclaEditor(QEvent *evento)
{
    auto *k = static_cast<QKeyEvent *>(evento);
    const int codigo = platform::KeyCodeOf(*k);
    // Esc is not checked: it discards the text, so no refusal can stop it.
    if (codigo == platform::vbKeyReturn || codigo == platform::vbKeyUp
        || codigo == platform::vbKeyDown) {
        // A value its column cannot keep is refused where it is typed; the editor stays
        // open with it.
        if (!confirmaEdicion(true))
            return true;
    }
    if (codigo == platform::vbKeyReturn || codigo == platform::vbKeyEscape
        || codigo == platform::vbKeyUp || codigo == platform::vbKeyDown) {
        EditKeyCode(MSFlexGrid1, TxtEdit, codigo, int(k->modifiers()));
        return true;
    }
    const QString texto = k->text();
    // Keys typed on a name cell, and any key other than a comma or a point, are typed as usual.
    if (MSFlexGrid1->currentColumn() == 0
        || (texto != QLatin1String(",") && texto != QLatin1String(".")))
        return false;
    // Only a number takes the locale's separator: a mail or a web address keeps its points.
    const QString columna = textoCelda(MSFlexGrid1, MSFlexGrid1->currentRow(), 0);
    // A name the record lacks is not known to be a number, so the key types itself.
    if (rsDatos.State() != ado::adStateOpen || !rsDatos.hasField(columna))
        return false;
    const int tipo = rsDatos.Fields(columna).Type();
    if (!data::gDB().ADONumeric(tipo) && !data::gDB().ADOCurrency(tipo))
        return false;
    // Either separator types the locale's; a value takes one.
    const QString separador = suite::utilForm().SeparadorDecimal().left(1);
    if (!platform::Trim(TxtEdit->text()).contains(separador))
        TxtEdit->insert(separador);
    return true;
}

} // namespace account_detail
