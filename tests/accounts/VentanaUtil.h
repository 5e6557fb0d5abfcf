#pragma once

// Reading the main window's controls as a user sees them, and typing into it: a control's
// state by a short key ("CmbMP" its position, "CmbMP.visible", "ChkVto.text"...), and a
// list of expected states written as "key=value" pairs.

#include "accounts/FrmPLANOR.h"
#include "commandbar/UtilVex.h"
#include "platform/Runtime.h"
#include "rules/ArbolCuentas.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTreeView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace ventana {

inline QString lee(accounts::FrmPLANOR &w, const QString &clave)
{
    const QString nombre = clave.section(QLatin1Char('.'), 0, 0);
    const QString prop = clave.section(QLatin1Char('.'), 1);
    const auto si = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    if (nombre.startsWith(QLatin1String("Boton"))) {
        QAction *a = w.Boton[size_t(nombre.mid(5).toInt())];
        if (prop == QLatin1String("visible"))
            return si(a->isVisible());
        if (prop == QLatin1String("checked"))
            return si(a->isChecked());
        return si(a->isEnabled());
    }
    if (nombre == QLatin1String("bar")) {
        // The command bar's item: "bar.NUEVO" enabled, "bar.NUEVO.visible".
        const QString tag = clave.section(QLatin1Char('.'), 1, 1);
        if (clave.section(QLatin1Char('.'), 2) == QLatin1String("visible"))
            return si(w.UtilVex1->ItemVisible(tag));
        return si(w.UtilVex1->ItemEnabled(tag));
    }
    if (clave == QLatin1String("SSTab1.tab1"))
        return si(w.SSTab1->isTabEnabled(1));
    QWidget *c = w.findChild<QWidget *>(nombre);
    if (!c)
        return QStringLiteral("<no control %1>").arg(nombre);
    if (prop == QLatin1String("visible"))
        return si(c->isVisibleTo(&w));
    if (prop == QLatin1String("enabled"))
        return si(c->isEnabled());
    if (prop == QLatin1String("focus"))
        return si(c->hasFocus());
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        return prop == QLatin1String("text") ? b->text() : si(b->isChecked());
    if (auto *l = qobject_cast<QComboBox *>(c))
        return prop == QLatin1String("text") ? l->currentText()
                                             : QString::number(l->currentIndex());
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->text();
    return QStringLiteral("<unknown kind %1>").arg(nombre);
}

// Compares every "key=value" of `esperado` (blank-separated; a value may not hold a blank,
// write "_" for one) and reports all the differences at once.
inline QString difiere(accounts::FrmPLANOR &w, const QString &esperado)
{
    QStringList fallas;
    const QStringList pares = esperado.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &par : pares) {
        const QString clave = par.section(QLatin1Char('='), 0, 0);
        const QString valor =
            par.section(QLatin1Char('='), 1).replace(QLatin1Char('_'), QLatin1Char(' '));
        const QString real = lee(w, clave);
        if (real != valor)
            fallas << QStringLiteral("%1: '%2' (expected '%3')").arg(clave, real, valor);
    }
    return fallas.join(QStringLiteral("; "));
}

// Every named control of the window as the user sees it: enabled, shown, and, when shown,
// its text, tick or list position; the command bar's items, the tool-bar buttons, the tabs
// and the focus too. Two snapshots compare with diferencias().
inline QMap<QString, QString> estado(accounts::FrmPLANOR &w)
{
    QMap<QString, QString> e;
    const auto si = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    for (QWidget *c : w.findChildren<QWidget *>()) {
        const QString nombre = c->objectName();
        if (nombre.isEmpty() || nombre.startsWith(QLatin1String("qt_")))
            continue;
        const bool visible = c->isVisibleTo(&w);
        QString v = QStringLiteral("enabled=%1 visible=%2").arg(si(c->isEnabled()), si(visible));
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            v += QStringLiteral(" checked=") + si(b->isChecked())
                + (visible ? QStringLiteral(" text=") + b->text() : QString());
        else if (auto *l = qobject_cast<QComboBox *>(c))
            // What a closed list shows; the parent-title list reads its entries when opened.
            v += QStringLiteral(" index=%1").arg(l->currentIndex())
                + (visible ? QStringLiteral(" text=") + l->currentText() : QString());
        else if (auto *t = qobject_cast<QLineEdit *>(c))
            // The background as drawn in the box's state: a disabled box must look it.
            v += QStringLiteral(" base=")
                + t->palette()
                      .color(t->isEnabled() ? QPalette::Active : QPalette::Disabled,
                             QPalette::Base)
                      .name()
                + (visible ? QStringLiteral(" text=") + t->text() : QString());
        else if (auto *t = qobject_cast<QLabel *>(c))
            v += visible ? QStringLiteral(" text=") + t->text() : QString();
        e.insert(nombre, v);
    }
    for (int i = 1; i < int(w.Boton.size()); ++i) {
        const QAction *a = w.Boton[size_t(i)];
        e.insert(QStringLiteral("Boton%1").arg(i),
                 QStringLiteral("enabled=%1 visible=%2 checked=%3")
                     .arg(si(a->isEnabled()), si(a->isVisible()), si(a->isChecked())));
    }
    for (int i = 0; i < w.UtilVex1->ItemCount(); ++i) {
        const QString tag = w.UtilVex1->ItemBoxTag(i);
        e.insert(QStringLiteral("bar.") + tag,
                 QStringLiteral("enabled=%1 visible=%2")
                     .arg(si(w.UtilVex1->ItemEnabled(tag)), si(w.UtilVex1->ItemVisible(tag))));
    }
    e.insert(QStringLiteral("SSTab1.tabs"),
             QStringLiteral("current=%1 tab1=%2")
                 .arg(w.SSTab1->currentIndex())
                 .arg(si(w.SSTab1->isTabEnabled(1))));
    const QWidget *foco = QApplication::focusWidget();
    e.insert(QStringLiteral("focus"), foco ? foco->objectName() : QString());
    return e;
}

// A snapshot of the idle panel without what its history decides: a yes/no box shows "NO"
// once it was set, "No" before (both unticked), and the currency list stands on the sales
// currency as the window opens, on none (hidden) after a clearing.
inline QMap<QString, QString> sinHistoria(QMap<QString, QString> e)
{
    for (const char *caja : {"CHKAjustable", "ChkCyB", "ChkVto", "ChkBdu", "ChkBloqueo"})
        e[QLatin1String(caja)].replace(QStringLiteral("text=NO"), QStringLiteral("text=No"));
    e.remove(QStringLiteral("CmbMoneda"));
    e.remove(QStringLiteral("LblTitulo12"));
    return e;
}

// The controls whose state differs between two snapshots, one line each.
inline QString diferencias(const QMap<QString, QString> &antes,
                           const QMap<QString, QString> &despues)
{
    QStringList d;
    for (auto it = antes.begin(); it != antes.end(); ++it)
        if (despues.value(it.key()) != it.value())
            d << QStringLiteral("%1: '%2' -> '%3'")
                     .arg(it.key(), it.value(), despues.value(it.key()));
    for (auto it = despues.begin(); it != despues.end(); ++it)
        if (!antes.contains(it.key()))
            d << QStringLiteral("%1: new '%2'").arg(it.key(), it.value());
    return d.join(QLatin1Char('\n'));
}

// Where a key typed now goes: the focused control, or the window when none has the focus.
inline QWidget *conFoco(accounts::FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

// A click on the command bar's item of a tag, as a user clicks it.
inline void clickEnBarra(accounts::FrmPLANOR &w, const QString &tag)
{
    for (int i = 0; i < w.UtilVex1->ItemCount(); ++i) {
        if (w.UtilVex1->ItemBoxTag(i).compare(tag, Qt::CaseInsensitive) != 0)
            continue;
        const QRect r = w.UtilVex1->ItemRectPixels(i);
        QVERIFY2(!r.isEmpty(), qPrintable(tag));
        QTest::mouseMove(w.UtilVex1, r.center());
        QTest::mouseClick(w.UtilVex1, Qt::LeftButton, {}, r.center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no item ") + tag));
}

// The window closed as the user closes it ("close box", "CERRAR", else Esc); true when the
// program ended. (The command bar keeps its host's failures from the mouse event, so the end
// is seen where the program asks for it.)
inline bool terminaAlCerrar(accounts::FrmPLANOR &w, const QString &forma)
{
    bool terminado = false;
    platform::setEndProgramHook([&] {
        terminado = true;
        throw platform::ProgramEnded();
    });
    try {
        if (forma == "close box")
            w.close();
        else if (forma == "CERRAR")
            clickEnBarra(w, "CERRAR");
        else
            QTest::keyClick(conFoco(w), Qt::Key_Escape);
    } catch (const platform::ProgramEnded &) {
    }
    platform::setEndProgramHook([] { throw platform::ProgramEnded(); });
    return terminado;
}

// Types a code into the top code box as a user does: the first key opens the code's
// look-up list, where the rest is typed and Enter hands the code back to the box, which
// then validates it. Without a list (look-ups disabled) the code is typed in the box and
// left with Enter.
inline void escribeCodigo(accounts::FrmPLANOR &w, const QString &codigo)
{
    // Coming into the box selects its text, so the typing replaces it.
    if (w.TxtCodigo->hasFocus())
        w.TreeV->setFocus();
    w.TxtCodigo->setFocus();
    QTest::keyClicks(w.TxtCodigo, codigo.left(1));
    QWidget *donde = QApplication::focusWidget();
    QTest::keyClicks(donde, codigo.mid(1));
    QTest::keyClick(donde, Qt::Key_Return);
}

// The node of an account as a user finds it, opening the branches down to it; invalid when
// the account is not in the tree.
inline QModelIndex nodoDe(accounts::FrmPLANOR &w, const QString &codigo)
{
    return w.ModeloArbol->Find(codigo);
}

// The shape "code(child child(...))" of the tree under a node, every branch opened.
inline QString forma(QAbstractItemModel &m, const QModelIndex &nodo)
{
    if (m.canFetchMore(nodo))
        m.fetchMore(nodo);
    QStringList hijos;
    for (int i = 0; i < m.rowCount(nodo); ++i)
        hijos << forma(m, m.index(i, 0, nodo));
    const QString codigo = rules::AccountTreeModel::Key(nodo).mid(1);
    return hijos.isEmpty()
        ? codigo
        : codigo + QLatin1Char('(') + hijos.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// A click on a node's text as a user clicks it, the branches above it opened first.
inline void clickEnNodo(QTreeView *arbol, const QModelIndex &nodo)
{
    QVERIFY(nodo.isValid());
    arbol->scrollTo(nodo);
    const QRect r = arbol->visualRect(nodo);
    // The column is wider than the tree shows: the click goes on the node's code.
    QTest::mouseClick(arbol->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() + 12, r.center().y()));
}

// The parent-title list's entries as a user meets them when the list opens, without moving
// the focus.
inline QStringList entradasLista(accounts::FrmPLANOR &w)
{
    QStringList e;
    for (int i = 0; i < w.Combo1->count(); ++i)
        e << w.Combo1->itemText(i);
    return e;
}

// The codes of the parent-title list, opened as a user opens it.
inline QStringList codigosLista(accounts::FrmPLANOR &w)
{
    QStringList c;
    const QStringList entradas = entradasLista(w);
    for (int i = 1; i < entradas.size(); ++i)
        c << entradas[i].right(50).trimmed();
    return c;
}

// Types a text into a control key by key; a key outside ASCII as the keyboard sends it, with
// its text alone.
inline void teclea(QWidget *control, const QString &texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClicks(control, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}

// Types into the value of a custom field on "Mas Datos" as a user does: the first key on the
// grid opens the edit box, the rest goes there, and Enter confirms it unless told not to.
inline void escribeCampo(accounts::FrmPLANOR &w, const QString &campo, const QString &texto,
                         bool enter = true)
{
    QTableWidget *grilla = w.MSFlexGrid1;
    w.SSTab1->setCurrentIndex(1);
    for (int r = 0; r < grilla->rowCount(); ++r) {
        if (grilla->item(r, 0)->text() != campo)
            continue;
        grilla->setFocus();
        grilla->setCurrentCell(r, 1);
        teclea(grilla, texto.left(1));
        QVERIFY(w.TxtEdit->isVisible());
        teclea(w.TxtEdit, texto.mid(1));
        if (enter)
            QTest::keyClick(w.TxtEdit, Qt::Key_Return);
        return;
    }
    QFAIL(qPrintable("no row " + campo));
}

} // namespace ventana
