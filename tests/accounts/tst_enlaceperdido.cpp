// A save on the main window while the link to the company's server is lost: the save's
// checks reconnect as any statement does, and the account is saved with what was typed.

#include "EmpresaGrupos.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "accounts/FrmPLANOR.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using accounts::FrmPLANOR;

namespace {

// Answers every question about the lost link with Yes and any other box with OK, and keeps
// what was shown: the test then says which boxes must not have been.
class DialogosEnlace final : public platform::DialogService {
public:
    DialogosEnlace() : m_anterior(&platform::dialogs()) { platform::setDialogService(this); }
    ~DialogosEnlace() override { platform::setDialogService(m_anterior); }

    QStringList mostrados;

    int msgBox(const QString &prompt, int, const QString &title) override
    {
        mostrados << title + QStringLiteral(": ") + prompt;
        const bool enlace = prompt.contains(QLatin1String("conexion"), Qt::CaseInsensitive)
            || prompt.contains(QLatin1String("CONEXION"), Qt::CaseInsensitive);
        return enlace ? platform::vbYes : platform::vbOK;
    }
    std::optional<QString> inputBox(const QString &p, const QString &, const QString &) override
    {
        mostrados << QStringLiteral("input: ") + p;
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &name) override
    {
        mostrados << QStringLiteral("modal: ") + name;
        return 0;
    }

private:
    platform::DialogService *m_anterior;
};

QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

} // namespace

class TstEnlacePerdido : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        data::DB_Dll::setReconnectWait([](int) {});
    }
    void cleanup() { data::DB_Dll::setReconnectWait({}); }

    // The link drops after the account is loaded and the server answers again only after
    // some reopens failed: F2 asks to reconnect, and once answered the change is saved, with
    // no word of a missing settings table nor of a missing parent level.
    void grabaTrasReconectar_data()
    {
        QTest::addColumn<int>("aperturasFallidas");
        QTest::addColumn<bool>("reabierta");
        QTest::newRow("reopened at once") << 0 << false;
        QTest::newRow("server back after a while") << 6 << false;
        // The link was reopened once since the settings were last read: the save's first
        // statement is then the check of the settings table.
        QTest::newRow("reopened before, reopened at once") << 0 << true;
        QTest::newRow("reopened before, server back after a while") << 6 << true;
    }
    void grabaTrasReconectar()
    {
        QFETCH(int, aperturasFallidas);
        QFETCH(bool, reabierta);
        EmpresaGrupos g;
        EmpresaDemo &e = g.empresa;
        FrmPLANOR &w = e.abre();
        ventana::escribeCodigo(w, QStringLiteral("11010202"));
        QVERIFY(!w.lNuevo());
        QLineEdit *nombre = w.txt(0);
        nombre->setFocus();
        nombre->selectAll();
        QTest::keyClicks(nombre, QStringLiteral("Banco Provincia Nueva"));

        DialogosEnlace dialogos;
        if (reabierta)
            QVERIFY(data::gDB().ReintentaConectar());
        data::gDB().gCnn().simulateLostLink(aperturasFallidas);
        QTest::keyClick(conFoco(w), Qt::Key_F2);

        const QString vistos = dialogos.mostrados.join(QStringLiteral("\n"));
        for (const QString &m : dialogos.mostrados) {
            QVERIFY2(!m.contains(QLatin1String("tabla de configuración")), qPrintable(vistos));
            QVERIFY2(!m.contains(QLatin1String("nivel Superior")), qPrintable(vistos));
        }
        QVERIFY2(!w.lHayError(), qPrintable(vistos));
        QCOMPARE(e.valor(QStringLiteral("SELECT DESCRIPCION FROM PLANOR "
                                        "WHERE CODIGO = '11010202'"))
                     .toString(),
                 QStringLiteral("Banco Provincia Nueva"));
        QCOMPARE(g.valor(QStringLiteral("SELECT DESCRIPCION FROM PLANOR "
                                        "WHERE CODIGO = '11010202'"),
                         QStringLiteral("DEMO_GRUPO"))
                     .toString(),
                 QStringLiteral("Banco Provincia Nueva"));
    }
};

PLANOR_TEST_CLASS(TstEnlacePerdido)
#include "tst_enlaceperdido.moc"
