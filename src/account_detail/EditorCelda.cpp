#include "EditorCelda.h"

#include <QLineEdit>
#include <QTableWidget>

namespace account_detail {

bool EscribeEditorAbierto(QTableWidget &grilla, QLineEdit &editor)
{
    // Open is shown by the grid, even on a tab the user has left since.
    if (editor.isHidden())
        return false;
    const int fila = grilla.currentRow();
    const int columna = grilla.currentColumn();
    if (fila >= 0 && columna >= 0) {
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

} // namespace account_detail
