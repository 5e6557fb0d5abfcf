// One command at a time in the additional-data window: F2 or a click on GRABAR again while
// the save runs (its copies let events run) does nothing; the row is saved once, everywhere,
// without a box.

#include "EmpresaAdicional.h"
#include "TestRegistry.h"

#include "account_detail/frmPLANORADIC.h"
#include "commandbar/UtilVex.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using account_detail::frmPLANORADIC;

namespace {

QPoint centroGrabar(frmPLANORADIC &w)
{
    for (int i = 0; i < w.UtilVex1->ItemCount(); ++i)
        if (w.UtilVex1->ItemBoxTag(i).compare("GRABAR", Qt::CaseInsensitive) == 0)
            return w.UtilVex1->ItemRectPixels(i).center();
    return {};
}

QWidget *conFoco(frmPLANORADIC &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

} // namespace

class TstOrdenUnicaAdicional : public QObject {
    Q_OBJECT

private slots:
    void sameCommandAgainDuringASave_data()
    {
        QTest::addColumn<bool>("conClick");
        QTest::newRow("double F2") << false;
        QTest::newRow("double click on GRABAR") << true;
    }

    void sameCommandAgainDuringASave()
    {
        QFETCH(bool, conClick);
        EmpresaAdicional e;
        frmPLANORADIC &w = e.abreSola();
        const QString codigo = QStringLiteral("11030101002");
        adicional::escribe(w.txt(0), codigo);
        QVERIFY(w.Modificando());
        QLineEdit *calle = w.txt(w.IndiceDe(QStringLiteral("CALLE")));
        calle->setText(QStringLiteral("Calle Una Vez"));
        calle->setFocus();
        const QPoint grabar = centroGrabar(w);
        QVERIFY(!grabar.isNull());

        // Pressed again at every point where the save lets events run.
        int hechas = 0;
        bool enCurso = false;
        platform::setDoEventsHook([&] {
            if (enCurso)
                return;
            enCurso = true;
            ++hechas;
            const auto fin = qScopeGuard([&] { enCurso = false; });
            if (conClick) {
                QTest::mousePress(w.UtilVex1, Qt::LeftButton, {}, grabar);
                QTest::mouseDClick(w.UtilVex1, Qt::LeftButton, {}, grabar);
                QTest::mouseRelease(w.UtilVex1, Qt::LeftButton, {}, grabar);
            } else {
                QTest::keyClick(conFoco(w), Qt::Key_F2);
            }
        });
        const auto sinGancho = qScopeGuard([] { platform::setDoEventsHook([] {}); });
        if (conClick)
            QTest::mouseClick(w.UtilVex1, Qt::LeftButton, {}, grabar);
        else
            QTest::keyClick(calle, Qt::Key_F2);
        QVERIFY(hechas > 0);
        // The keys pressed meanwhile come once it is over, and meet the window idle.
        QCoreApplication::processEvents();
        QVERIFY2(e.dialogos.allUsed() && e.dialogos.shown().empty(),
                 qPrintable(e.dialogos.shown().empty() ? QString() : e.dialogos.last().prompt));
        const QString sql = "SELECT CALLE FROM PLANORADIC WHERE CODIGO = '" + codigo + "'";
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QVERIFY2(e.filas(sql, base)
                         == QStringList{QStringLiteral("Calle Una Vez").rightJustified(30)},
                     qPrintable(base + ": " + e.filas(sql, base).join(',')));
        QCOMPARE(e.valor("SELECT COUNT(*) FROM AUX_ERR").toInt(), 0);
        // Saved, the window started alone waits for the next account.
        QVERIFY(!w.Modificando() && w.txt(0)->text().isEmpty());
    }
};

PLANOR_TEST_CLASS(TstOrdenUnicaAdicional)
#include "tst_orden_unica.moc"
