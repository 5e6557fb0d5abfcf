#pragma once

// A line of the cost-centre window typed as a user does: the cell's editor opened with a
// blank, its text replaced, no Enter yet.

#include "account_detail/Frmta_asigccosto.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

inline void tecleaLinea(account_detail::Frmta_asigccosto &w, int fila, int columna,
                        const QString &texto)
{
    w.FGCCosto->setFocus();
    w.FGCCosto->setCurrentCell(fila, columna);
    QTest::keyClick(w.FGCCosto, Qt::Key_Space);
    QVERIFY(w.BrwTxt0->isVisible());
    w.BrwTxt0->selectAll();
    QTest::keyClick(w.BrwTxt0, Qt::Key_Backspace);
    QTest::keyClicks(w.BrwTxt0, texto);
}
