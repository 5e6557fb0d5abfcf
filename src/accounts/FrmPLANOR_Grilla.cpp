// The custom-field grid of the tab "Mas Datos": every "P_" column of the account as a
// (name, value) row, the value edited in place through a floating edit box.

#include "FrmPLANOR.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "ado/Ado.h"
#include "platform/Dialogs.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "suite/UtilForm.h"
#include "suite/ValorTecleado.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace accounts {

void FrmPLANOR::AsignarPersonalizados(QTableWidget *Grilla, const chart::AccountRow &Fila)
{
    if (!Grilla)
        return;
    std::vector<std::pair<QString, QString>> campos;
    // "P_" in any case, read by its two characters: a row has some sixty columns.
    const auto personalizada = [](const QString &n) {
        return n.size() >= 2 && (n.at(0) == u'P' || n.at(0) == u'p') && n.at(1) == u'_';
    };
    for (const chart::StoredColumn &c : Fila.columns())
        if (personalizada(c.name))
            campos.emplace_back(c.name.trimmed(),
                                Fila.found() ? NuloComoVacio(c.value).trimmed() : QString());
    // Every account has the same custom fields: their rows stay and only the values change,
    // each one replaced, so an account never shows the custom values of the one before.
    // Each row's value cell, taken once: the grid finds a cell through its model.
    const int filas = Grilla->rowCount();
    std::vector<QTableWidgetItem *> valores;
    bool mismas = filas == int(campos.size());
    for (int f = 0; mismas && f < filas; ++f) {
        const QTableWidgetItem *nombre = Grilla->item(f, 0);
        valores.push_back(Grilla->item(f, 1));
        mismas = nombre && valores.back() && nombre->text() == campos[size_t(f)].first;
    }
    if (Grilla == MSFlexGrid1) {
        TxtEdit->hide();
        m_filaEditada = -1;
    }
    if (mismas) {
        for (size_t f = 0; f < valores.size(); ++f)
            valores[f]->setText(campos[f].second);
    } else {
        Grilla->setRowCount(0);
        for (const auto &[nombre, valor] : campos) {
            const int fila = Grilla->rowCount();
            Grilla->insertRow(fila);
            Grilla->setItem(fila, 0, new QTableWidgetItem(nombre));
            Grilla->setItem(fila, 1, new QTableWidgetItem(valor));
        }
    }
    // The current cell is a value: the names are a fixed column.
    if (Grilla->rowCount() > 0)
        Grilla->setCurrentCell(0, 1);
}

void FrmPLANOR::VaciaGrilla()
{
    TxtEdit->hide();
    m_filaEditada = -1;
    MSFlexGrid1->setRowCount(0);
}

QList<QPair<QString, QString>> FrmPLANOR::CamposPersonalizados() const
{
    QList<QPair<QString, QString>> campos;
    for (int fila = 0; fila < MSFlexGrid1->rowCount(); ++fila) {
        const QTableWidgetItem *nombre = MSFlexGrid1->item(fila, 0);
        const QTableWidgetItem *valor = MSFlexGrid1->item(fila, 1);
        if (!nombre || !valor || valor->text().trimmed().isEmpty())
            continue;
        campos.append({nombre->text(), valor->text()});
    }
    return campos;
}

void FrmPLANOR::conectaGrilla()
{
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { MsflexGridEdt(MSFlexGrid1, TxtEdit, platform::vbKeySpace); });
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this,
            [this](int fila, int columna, int, int) {
                confirmaEdicion();
                // The names are a fixed column: the cell a user reaches is a value.
                if (fila >= 0 && columna == 0)
                    MSFlexGrid1->setCurrentCell(fila, 1);
            });
}

bool FrmPLANOR::edicionPendiente() const
{
    if (TxtEdit->isHidden())
        return false;
    const QTableWidgetItem *celda = MSFlexGrid1->item(m_filaEditada, 1);
    return !celda || celda->text() != TxtEdit->text();
}

const chart::StoredColumn *FrmPLANOR::columnaDeFila(int fila) const
{
    const QTableWidgetItem *nombre = MSFlexGrid1->item(fila, 0);
    return nombre ? m_editor.row().column(nombre->text()) : nullptr;
}

QString FrmPLANOR::rechazoPersonalizado(int fila, const QString &valor) const
{
    const chart::StoredColumn *campo = columnaDeFila(fila);
    if (!campo || valor.trimmed().isEmpty())
        return QString();
    const QString nombre = MSFlexGrid1->item(fila, 0)->text();
    if (QString largo = suite::RechazoLargo(valor, campo->type, nombre, campo->size);
        !largo.isEmpty())
        return largo;
    return suite::RechazoNumero(valor, campo->type, nombre, campo->precision, campo->scale);
}

bool FrmPLANOR::edicionAceptada()
{
    // A number is checked as it is typed (a text's length is told by the save).
    const chart::StoredColumn *campo = columnaDeFila(m_filaEditada);
    const QString rechazo = campo && suite::EsTipoNumerico(campo->type)
        ? rechazoPersonalizado(m_filaEditada, TxtEdit->text())
        : QString();
    if (rechazo.isEmpty())
        return true;
    // Refused where it is typed: the edit stays open on the value, as typed.
    platform::MsgBox(rechazo, platform::vbInformation, QStringLiteral("Aviso al operador..."));
    TxtEdit->setFocus();
    return false;
}

void FrmPLANOR::confirmaEdicion()
{
    // Hidden means no edit; the tab need not be showing.
    if (TxtEdit->isHidden())
        return;
    if (QTableWidgetItem *celda = MSFlexGrid1->item(m_filaEditada, 1)) {
        if (celda->text() != TxtEdit->text())
            m_editor.markChanged();
        celda->setText(TxtEdit->text());
    }
    TxtEdit->hide();
    m_filaEditada = -1;
}

void FrmPLANOR::MsflexGridEdt(QTableWidget *Grilla, QLineEdit *Edt, int KeyAscii,
                              const QString &Texto)
{
    const int fila = Grilla->currentRow();
    QTableWidgetItem *celda = Grilla->item(fila, 1);
    // Without a custom field there is no value cell to edit.
    if (!celda)
        return;
    if (KeyAscii >= 0 && KeyAscii <= 32) {
        Edt->setText(celda->text());
        Edt->setCursorPosition(int(Edt->text().size()));
    } else {
        // The key's whole text: a character outside the basic plane is two halves, and one
        // half alone would be stored as "?".
        const QString tecleado = Texto.isEmpty() ? QString(QChar(char16_t(KeyAscii))) : Texto;
        Edt->setText(tecleado);
        Edt->setCursorPosition(int(tecleado.size()));
    }
    m_filaEditada = fila;
    Edt->setGeometry(Grilla->visualItemRect(celda));
    Edt->show();
    Edt->setFocus();
}

void FrmPLANOR::EditKeyCode(QTableWidget *Grilla, QLineEdit *Edt, int KeyCode, int Shift)
{
    Q_UNUSED(Shift)
    const int fila = Grilla->currentRow();
    switch (KeyCode) {
    case platform::vbKeyEscape:
        Edt->hide();
        m_filaEditada = -1;
        Grilla->setFocus();
        break;
    case platform::vbKeyReturn:
    case platform::vbKeyDown:
        if (Edt == TxtEdit && !edicionAceptada())
            break;
        // The grid's focus commits the edit before the current cell moves.
        Grilla->setFocus();
        confirmaEdicion();
        platform::DoEvents();
        if (fila < Grilla->rowCount() - 1)
            Grilla->setCurrentCell(fila + 1, 1);
        break;
    case platform::vbKeyUp:
        if (Edt == TxtEdit && !edicionAceptada())
            break;
        Grilla->setFocus();
        confirmaEdicion();
        platform::DoEvents();
        if (fila > 0)
            Grilla->setCurrentCell(fila - 1, 1);
        break;
    default:
        break;
    }
}

bool FrmPLANOR::teclaGrilla(QObject *control, QKeyEvent *tecla)
{
    const QString texto = tecla->text();
    if (control == MSFlexGrid1) {
        if (texto.isEmpty() || tecla->key() == Qt::Key_Escape || tecla->key() == Qt::Key_Tab
            || tecla->key() == Qt::Key_Backtab)
            return false;
        MsflexGridEdt(MSFlexGrid1, TxtEdit, texto.at(0).unicode(), texto);
        return true;
    }
    // The edit box: the keys that end an edit or move, then the decimal separator.
    switch (tecla->key()) {
    case Qt::Key_Escape:
        EditKeyCode(MSFlexGrid1, TxtEdit, platform::vbKeyEscape, 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EditKeyCode(MSFlexGrid1, TxtEdit, platform::vbKeyReturn, 0);
        return true;
    case Qt::Key_Up:
        EditKeyCode(MSFlexGrid1, TxtEdit, platform::vbKeyUp, 0);
        return true;
    case Qt::Key_Down:
        EditKeyCode(MSFlexGrid1, TxtEdit, platform::vbKeyDown, 0);
        return true;
    default:
        break;
    }
    const chart::StoredColumn *columna = columnaDeFila(m_filaEditada);
    if ((texto == QLatin1String(",") || texto == QLatin1String(".")) && columna
        && suite::EsTipoNumerico(columna->type)) {
        // Both type the regional separator, once per value, in a number. A text column keeps
        // every character typed: its commas and points are the text's own.
        const QString separador = suite::utilForm().SeparadorDecimal();
        if (!TxtEdit->text().trimmed().contains(separador))
            TxtEdit->insert(separador);
        return true;
    }
    return false;
}

} // namespace accounts
