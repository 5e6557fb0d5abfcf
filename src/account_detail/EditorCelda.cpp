#include "EditorCelda.h"

#include <QLineEdit>
#include <QTableWidget>

namespace account_detail {

bool EscribeEditorAbierto(QTableWidget &grilla, QLineEdit &editor, int fila, int columna)
{
    // Open is shown by the grid, even on a tab the user has left since.
    if (editor.isHidden())
        return false;
    if (fila < 0 || columna < 0) {
        fila = grilla.currentRow();
        columna = grilla.currentColumn();
    }
    if (fila >= 0 && columna >= 0 && fila < grilla.rowCount() && columna < grilla.columnCount()) {
        QTableWidgetItem *celda = grilla.item(fila, columna);
        if (!celda) {
            celda = new QTableWidgetItem;
            grilla.setItem(fila, columna, celda);
        }
        celda->setText(editor.text());
    }
    // Hidden with the focus, the editor would hand it on and the grid would move its current
    // cell as for Tab, before the key that closed the editor moves it.
    editor.clearFocus();
    editor.hide();
    return true;
}

bool DejaElEditor(int motivoFoco)
{
    return motivoFoco == Qt::TabFocusReason || motivoFoco == Qt::BacktabFocusReason
        || motivoFoco == Qt::MouseFocusReason;
}

} // namespace account_detail
