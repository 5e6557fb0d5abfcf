#pragma once

// Reading the main window's controls as a user sees them, and typing into it: a control's
// state by a short key ("CmbMP" its position, "CmbMP.visible", "ChkVto.text"...), and a
// list of expected states written as "key=value" pairs.

#include "accounts/FrmPLANOR.h"
#include "commandbar/UtilVex.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTabWidget>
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

} // namespace ventana
