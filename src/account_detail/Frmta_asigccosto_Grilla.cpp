// The line grid: its columns, the drawing of a line, the cell editor laid over a cell and
// the moves through the grid.

#include "Frmta_asigccosto.h"
#include "Frmta_asigccosto_Comun.h"
#include "EditorCelda.h"

#include "commandbar/UtilVex.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "suite/UtilForm.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>

namespace account_detail {

using namespace ccosto;

// Editing locks the account box and swaps the bar's buttons; BORRAR needs a split already stored.
// Entering edit mode puts the cursor on the first line's cost-centre cell and opens the editor
// there, the space key making it start from the cell's current text.
void Frmta_asigccosto::HabilitarEdicion(bool edita)
{
    txtCuenta0->setEnabled(!edita);
    UtilVex1->NuevoEnabled(!edita);
    UtilVex1->GrabarEnabled(edita);
    UtilVex1->CancelarEnabled(edita);
    UtilVex1->CerrarEnabled(!edita);
    UtilVex1->BorrarEnabled(edita && !EsNuevo);
    if (!edita)
        return;
    FGCCosto->setCurrentCell(1, 1);
    MostrarLinea(1);
    EditarCelda(platform::vbKeySpace);
}

// Row 0 is the heading row, drawn in the button colour, and rows 1 to 19 are numbered for lines;
// `Lineas` uses the same index, its element 0 standing for the heading. `m_moviendo` stays true
// only while the grid is rebuilt.
void Frmta_asigccosto::MsFlex_Inicializa()
{
    BrwTxt0->hide();
    BrwTxt0->clear();
    IndiceCelda = 0;
    Columnas = {
        ColumnaGrilla{QStringLiteral("Linea"), {}, {}, 5, false, false},
        ColumnaGrilla{QStringLiteral("C. Costo"), QStringLiteral("TA_CCOSTO"),
                      QStringLiteral("CCOSTO"), 4, false, false},
        ColumnaGrilla{
            QStringLiteral("Descripción"), {}, QStringLiteral("DESCRIPCION"), 52, false, false},
        ColumnaGrilla{
            QStringLiteral("Porcentaje"), {}, QStringLiteral("PORCENTAJE"), 10, false, false}};
    m_moviendo = true;
    FGCCosto->clear();
    FGCCosto->setColumnCount(int(Columnas.size()));
    FGCCosto->setRowCount(20);
    const int car = fontMetrics().averageCharWidth();
    for (int a = 0; a < int(Columnas.size()); ++a) {
        // Wide enough for its characters and its title.
        const int caracteres =
            std::max<int>(Columnas[size_t(a)].Ancho, int(Columnas[size_t(a)].Titulo.size()));
        // For example, "C. Costo" has 8 title characters against a width of 4, so with 7-pixel
        // characters the column gets 8*7 + 21 = 77 pixels.
        FGCCosto->setColumnWidth(a, caracteres * car + car * 3);
        fijaCelda(FGCCosto, 0, a, Columnas[size_t(a)].Titulo);
        FGCCosto->item(0, a)->setBackground(palette().button());
    }
    // The description takes what the other columns leave, so the percentage stays in sight.
    FGCCosto->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int b = 1; b < FGCCosto->rowCount(); ++b)
        fijaCelda(FGCCosto, b, 0, QString::number(b));
    FGCCosto->setCurrentCell(0, 0);
    m_moviendo = false;
    FilaActual = 0;
}

// Besides drawing the line, this sets which cells the editor may change. The code is always
// editable, the description never, and the percentage only once the line has a code. A row outside
// `Lineas` is left undrawn, yet the code column is still made editable.
void Frmta_asigccosto::MostrarLinea(int fila)
{
    Columnas[1].Editable = true;
    if (fila <= 0 || fila >= int(Lineas.size()))
        return;
    // A line past the grid's last row adds rows up to it.
    if (fila >= FGCCosto->rowCount())
        FGCCosto->setRowCount(fila + 1);
    const LineaCCosto &l = Lineas[size_t(fila)];
    fijaCelda(FGCCosto, fila, 0, QString::number(fila));
    fijaCelda(FGCCosto, fila, 1, l.CCosto.trimmed());
    fijaCelda(FGCCosto, fila, 2, l.Descripcion.trimmed());
    fijaCelda(FGCCosto, fila, 3, l.Porcentaje.trimmed());
    FGCCosto->item(fila, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignBottom);
    Columnas[3].Editable = !l.CCosto.trimmed().isEmpty();
    Columnas[2].Editable = false;
}

// The editor takes the column's field, table and width. `ValidarCampo` picks its check by the
// field, and `ConsultarCampo` opens the cost-centre look-up only when the table is TA_CCOSTO.
void Frmta_asigccosto::Brw_Propiedades(int columna)
{
    if (columna < 0 || columna >= int(Columnas.size()))
        return;
    const ColumnaGrilla &c = Columnas[size_t(columna)];
    BrwTxt0->setProperty(suite::UtilForm::PropDataField, c.Campo);
    BrwTxt0->setEnabled(c.Editable);
    BrwTxt0->setMaxLength(c.Ancho);
    BrwTxt0->setProperty(suite::UtilForm::PropTag, c.Tabla);
}

// Return moves on instead of editing. A printable key, whose code is above 32, starts the editor
// with that character in place of the cell's text. A lower code, such as the space from
// `HabilitarEdicion`, opens it on the cell's text with the cursor at its end.
void Frmta_asigccosto::EditarCelda(int k)
{
    if (k == platform::vbKeyReturn) {
        MSFlex_EditKeyCode(platform::vbKeyReturn);
        return;
    }
    const int fila = FGCCosto->currentRow();
    const int columna = FGCCosto->currentColumn();
    if (fila < 0 || columna < 0 || !Columnas[size_t(columna)].Editable)
        return;
    if (k < 0 || k > 32) {
        BrwTxt0->setText(QString(QChar(k)));
        BrwTxt0->setCursorPosition(1);
    } else {
        BrwTxt0->setText(celda(FGCCosto, fila, columna));
        BrwTxt0->setCursorPosition(BrwTxt0->text().size());
    }
    BrwTxt0->setGeometry(FGCCosto->visualRect(FGCCosto->model()->index(fila, columna)));
    Brw_Propiedades(columna);
    BrwTxt0->show();
    if (BrwTxt0->isEnabled())
        BrwTxt0->setFocus();
}

// The grid grows when moving past its end. With 20 rows, row 18 moves down to row 19, while row 19
// adds row 20 and lands on its code column.
void Frmta_asigccosto::filaSiguiente()
{
    FGCCosto->setFocus();
    const int fila = FGCCosto->currentRow();
    if (fila <= FGCCosto->rowCount() - 2) {
        FGCCosto->setCurrentCell(fila + 1, FGCCosto->currentColumn());
    } else {
        FGCCosto->setRowCount(FGCCosto->rowCount() + 1);
        FGCCosto->setCurrentCell(FGCCosto->rowCount() - 1, 1);
    }
}

void Frmta_asigccosto::MSFlex_EditKeyCode(int keyCode)
{
    switch (keyCode) {
    case platform::vbKeyEscape:
        BrwTxt0->clearFocus();
        BrwTxt0->hide();
        FGCCosto->setFocus();
        break;
    // From the last column Return first moves to the next row's column 0, so the search below
    // starts from column 1.
    case platform::vbKeyReturn: {
        FGCCosto->setFocus();
        const int ultima = FGCCosto->columnCount() - 1;
        if (FGCCosto->currentColumn() == ultima) {
            filaSiguiente();
            FGCCosto->setCurrentCell(FGCCosto->currentRow(), 0);
        }
        // The search takes the next editable column. From the code column it skips the description
        // and stops on the percentage, which is column 3.
        int i = FGCCosto->currentColumn();
        do {
            ++i;
        } while (!Columnas[size_t(std::min(i, ultima))].Editable && i < ultima);
        i = std::min(i, ultima);
        FGCCosto->setCurrentCell(FGCCosto->currentRow(), i);
        // The percentage of a line without a code is not editable, so Return carries on to the
        // next row's code column.
        if (i == ultima && !Columnas[size_t(ultima)].Editable) {
            filaSiguiente();
            FGCCosto->setCurrentCell(FGCCosto->currentRow(), 1);
        }
        break;
    }
    case platform::vbKeyUp:
        FGCCosto->setFocus();
        // Row 1 is the top, so the heading row never becomes current.
        if (FGCCosto->currentRow() > 1)
            FGCCosto->setCurrentCell(FGCCosto->currentRow() - 1, FGCCosto->currentColumn());
        break;
    case platform::vbKeyDown:
        filaSiguiente();
        break;
    default:
        break;
    }
}

// The function returns true once the editor's text is in the cell and the line. It returns false
// with the editor hidden, or when a checked value is refused, and then the editor keeps its text.
bool Frmta_asigccosto::escribeEditor(bool aviso, int fila, int columna)
{
    if (BrwTxt0->isHidden())
        return false;
    if (aviso) {
        ValidarCampo(BrwTxt0, true);
        if (HayError)
            return false;
        // The text is the line's now; the cell takes it without a second check.
        EscribeEditorAbierto(*FGCCosto, *BrwTxt0, fila, columna);
    } else {
        // Left quietly, the editor is left inside another control's event (a click's press
        // taking the focus, a cell changed): its check lets no event run, or the rest of that
        // input (the click's release, already queued) would be handled before the event is
        // done, and a check box clicked would stay drawn pressed, never ticked.
        const platform::EventsHeld retenidos;
        EscribeEditorAbierto(*FGCCosto, *BrwTxt0, fila, columna);
        ValidarCampo(BrwTxt0, false);
    }
    // An empty editor lets the next cell opened start from its own text.
    BrwTxt0->clear();
    return true;
}

} // namespace account_detail
