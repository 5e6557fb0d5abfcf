#pragma once

// The suite's form utility: helpers for windows whose input boxes form one control array,
// each box bound to a table column. A box carries its column in the dynamic property
// "DataField" and, where it takes a code, its look-up table in "Tag"; the kind of its
// content (for the key filter) sits in "TipoCampo".

#include <QList>
#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;

namespace ado {
class Recordset;
}

namespace suite {

// A control array: the boxes in index order.
using Controles = QList<QWidget *>;

class UtilForm {
public:
    static constexpr const char *PropDataField = "DataField";
    static constexpr const char *PropTag = "Tag";
    static constexpr const char *PropTipoCampo = "TipoCampo";

    // Content kinds of a box, as kept in "TipoCampo".
    static inline const QString TipoTexto = QStringLiteral("texto");
    static inline const QString TipoCodigo = QStringLiteral("codigo");
    static inline const QString TipoFecha = QStringLiteral("fecha");
    static inline const QString TipoNumero = QStringLiteral("numero");
    static inline const QString TipoEntero = QStringLiteral("entero");
    static inline const QString TipoPorcentaje = QStringLiteral("porcentaje");

    // Each bound box shows the current record's column named by its DataField (Null as
    // an empty box). Boxes without a DataField, or whose column the record lacks, are left
    // as they are. Errors of the record (no current row) reach the caller.
    void CargaCampos(const Controles &controles, ado::Recordset &registro) const;

    // Prepares the boxes for the table's columns, read through the connection text: text
    // boxes get the column's width as their maximum length, and every bound box whose
    // kind was not set by its window gets the kind of its column. Raises VbError when the
    // connection cannot be opened.
    void PreparaCampos(const Controles &controles, const QString &tabla,
                       const QString &conexion) const;

    // Clears the window's input controls. No mode (or 0): every text box and editable
    // list text is emptied. 1 (a new row starts): every control bound to a column is
    // emptied, check boxes included, and unbound ones are left alone. 2 (the lists are
    // reset): drop-down lists and list boxes lose their selection, keeping their entries;
    // text boxes are left alone.
    void BorraCampos(QWidget *ventana, int modo = 0) const;

    // True for the keys that move on to the next field: Enter and Down, as the platform's
    // key codes or as Qt's.
    bool EsTeclaAvance(int keyCode) const;

    // Moves the focus as the key asks: an advance key to the next control in tab order of
    // the focused box's window, never to a tab header. Other keys do nothing.
    void AvanzaCampo(int tecla) const;
    void AvanzaCampo(int tecla, QWidget *desde) const;

    // Filters a typed character (KeyAscii, by reference; 0 cancels it) by the box's kind:
    // dates take digits and "/", "-" or "."; numbers and percentages take digits, one
    // decimal separator (a typed "," or "." becomes the locale's) and a leading minus;
    // whole numbers take digits and a leading minus; codes take letters, digits, "-", "."
    // and "_". Control characters (Backspace, Enter, Esc...) always pass.
    void FiltraTecla(QWidget *control, int &keyAscii) const;

    // The locale's decimal separator.
    QString SeparadorDecimal() const;

    // Index in the array of the box whose DataField equals `campo` without regard to
    // case; -1 when there is none (never a wrong box).
    int IndiceCampo(const QString &campo, const Controles &controles) const;

    // The kind of a box: its "TipoCampo", else a code when it carries a look-up table,
    // else text.
    static QString TipoDe(const QWidget *control);
    // Puts a value into an input control as its text, tick or selection.
    static void AsignaValor(QWidget *control, const QVariant &valor);
};

// The program's shared instance, created at first use.
UtilForm &utilForm();

// True when a box shows `texto` just as setText(texto) would leave it: that text, the cursor
// at its end, nothing selected, no edit to undo or redo, no mask, and no focus (where typing
// may be under way). Setting or clearing such a box changes nothing a user sees, yet costs
// the box's whole change handling, its text laid out again.
bool ComoLoDejaSetText(const QLineEdit *caja, const QString &texto);

} // namespace suite
