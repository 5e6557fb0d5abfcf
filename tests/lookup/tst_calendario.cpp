// The date picker of the look-up control: the month laid out, the day chosen by a click or
// typed through the key mask, and the date handed back to the host's date box.

#include "EmpresaDemo.h"
#include "TestRegistry.h"

#include "lookup/BusquedaCodigo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using lookup::BusquedaCodigo;

namespace {

QColor color(const BusquedaCodigo &c, int i)
{
    return c.OptDia(i)->property("colorDia").value<QColor>();
}

int marcado(const BusquedaCodigo &c)
{
    for (int i = 0; i < 42; ++i)
        if (c.OptDia(i)->isChecked())
            return i;
    return -1;
}

// Renders a widget where PLANOR_PNG_DIR asks for it, to look at by eye.
void guarda(QWidget *w, const QString &nombre)
{
    const QString dir = qEnvironmentVariable("PLANOR_PNG_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(nombre + QStringLiteral(".png")));
}

} // namespace

class TstCalendario : public QObject {
    Q_OBJECT

private slots:
    void primeraApertura()
    {
        EmpresaDemo e;
        BusquedaCodigo c;
        c.gConnString(EmpresaDemo::cadena());
        QVERIFY(c.BusquedaDisponible(QStringLiteral("FECHA")));
        QVERIFY(c.ModoFecha());
        QVERIFY(c.Calendar()->isVisibleTo(&c));
        const QDate hoy = QDate::currentDate();
        QCOMPARE(c.CmbMes()->currentText(), c.NombreMes(hoy.month()));
        QCOMPARE(c.CmbAño()->currentText(), QString::number(hoy.year()));
        QCOMPARE(c.CmbMes()->count(), 12);
        QCOMPARE(c.CmbAño()->count(), 120);
        QCOMPARE(c.OptDia(marcado(c))->text(), QString::number(hoy.day()));
        QCOMPARE(c.TxtBusqueda()->text(), QString());
        QCOMPARE(c.IndCaption(QStringLiteral("40")), 0);
    }

    void aperturaConFecha()
    {
        BusquedaCodigo c;
        c.Buscar = QStringLiteral("05/03/2024");
        c.BusquedaDisponible(QStringLiteral("FECHA"));
        QCOMPARE(c.OptDia(5)->text(), QStringLiteral("1")); // a Friday, column "V"
        QCOMPARE(c.OptDia(9)->text(), QStringLiteral("5"));
        QCOMPARE(marcado(c), 9);
        QCOMPARE(c.CmbMes()->currentText(), QStringLiteral("Marzo"));
        QCOMPARE(c.CmbAño()->currentText(), QStringLiteral("2024"));
        QCOMPARE(c.TxtBusqueda()->text(), QStringLiteral("05/03/2024"));
        // Sundays and Saturdays red, other days blue, cells outside the month black.
        QCOMPARE(color(c, 6), QColor(255, 0, 0)); // Saturday 2
        QCOMPARE(color(c, 7), QColor(255, 0, 0)); // Sunday 3
        QCOMPARE(color(c, 8), QColor(0, 0, 255)); // Monday 4
        QCOMPARE(color(c, 0), QColor(0, 0, 0));
        QVERIFY(!c.OptDia(0)->isEnabled());
        QCOMPARE(c.OptDia(0)->text(), QStringLiteral("."));

        // An eight-character date is shown as it is and does not move the calendar.
        c.Buscar = QStringLiteral("5/3/2023");
        c.CargarCalendario();
        QCOMPARE(c.TxtBusqueda()->text(), QStringLiteral("5/3/2023"));
        QCOMPARE(c.CmbAño()->currentText(), QStringLiteral("2024"));
        QCOMPARE(marcado(c), 9);
        // A date with its time is shown whole: the ten characters limit only typing.
        c.Buscar = QStringLiteral("15/03/2024 10:30");
        c.CargarCalendario();
        QCOMPARE(c.TxtBusqueda()->text(), QStringLiteral("15/03/2024 10:30"));
        QCOMPARE(c.CmbAño()->currentText(), QStringLiteral("2024"));
        QCOMPARE(marcado(c), 9);
    }

    void febreroYDiciembre()
    {
        BusquedaCodigo c;
        c.Buscar = QStringLiteral("10/02/2024");
        c.BusquedaDisponible(QStringLiteral("FECHA"));
        int habilitados = 0;
        for (int i = 0; i < 42; ++i)
            habilitados += c.OptDia(i)->isEnabled() ? 1 : 0;
        QCOMPARE(habilitados, 29);
        QCOMPARE(c.OptDia(4)->text(), QStringLiteral("1"));
        QCOMPARE(c.OptDia(32)->text(), QStringLiteral("29"));
        QCOMPARE(c.OptDia(33)->text(), QStringLiteral("."));
        c.ArmarAlmanaque(12, 2023);
        QCOMPARE(c.CantidadDeDiasDelmes(12, 2023), 31);
        QCOMPARE(c.OptDia(c.IndCaption(QStringLiteral("31")))->isEnabled(), true);
        QCOMPARE(marcado(c), -1);
    }

    // Tab in a date box's look-up walks the month, the year and the month's days, ahead of
    // what the host made after the control, and Shift+Tab walks back.
    void tabuladorEnElCalendario()
    {
        QWidget w;
        auto *v = new QVBoxLayout(&w);
        auto *c = new BusquedaCodigo(&w);
        auto *despues = new QLineEdit(&w);
        v->addWidget(c);
        v->addWidget(despues);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        c->Buscar = QStringLiteral("05/03/2024");
        QVERIFY(c->BusquedaDisponible(QStringLiteral("FECHA")));
        QCOMPARE(QApplication::focusWidget(), c->TxtBusqueda());
        // Tab leaves the days' group from the first usable day.
        const QList<QWidget *> orden{c->CmbMes(), c->CmbAño(), c->OptDia(5), despues,
                                     c->TxtBusqueda()};
        for (QWidget *siguiente : orden) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), siguiente);
        }
        for (int i = int(orden.size()) - 2; i >= -1; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), i >= 0 ? orden[i] : c->TxtBusqueda());
        }
    }

    // The skins that stand on one of Qt's styles set it on each control of the window. The
    // calendar, made when first needed, looks the same as when it was made before the skin.
    void calendarioConEstiloDeLaVentana()
    {
        const std::unique_ptr<QStyle> estilo(QStyleFactory::create(QStringLiteral("Windows")));
        QVERIFY(estilo);
        const auto conEstilo = [&](QWidget &w) {
            w.setStyle(estilo.get());
            for (QWidget *hijo : w.findChildren<QWidget *>())
                hijo->setStyle(estilo.get());
        };
        const auto abre = [](BusquedaCodigo &c) {
            c.Buscar = QStringLiteral("05/03/2024");
            QVERIFY(c.BusquedaDisponible(QStringLiteral("FECHA")));
        };
        BusquedaCodigo antes, despues;
        QVERIFY(antes.Calendar());
        conEstilo(antes);
        abre(antes);
        conEstilo(despues);
        abre(despues);
        QCOMPARE(despues.grab().toImage(), antes.grab().toImage());
    }

    void clickDobleClickYMes()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("FECHA"));
        w.caja->setText(QStringLiteral("05/03/2024"));
        w.abre(QString());
        QTest::keyClick(w.caja, Qt::Key_F5);
        QVERIFY(w.control->isVisible());
        QVERIFY(w.control->ModoFecha());
        // A date box keeps the narrower width of the calendar.
        QCOMPARE(w.control->size(), w.control->layout()->sizeHint());
        QAbstractButton *siete = w.control->OptDia(w.control->IndCaption(QStringLiteral("7")));
        QTest::mouseClick(siete, Qt::LeftButton);
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("07/03/2024"));
        QVERIFY(siete->isChecked());
        QCOMPARE(w.eventos, 0);
        guarda(&w, QStringLiteral("calendario_host"));
        guarda(w.control, QStringLiteral("calendario"));

        // Opening the month list's pop-up keeps the control open.
        w.control->CmbMes()->setFocus();
        w.control->CmbMes()->showPopup();
        QVERIFY(w.control->isVisible());
        w.control->CmbMes()->hidePopup();
        QVERIFY(w.control->isVisible());
        // The month list lays out April without choosing a day or touching the text.
        w.control->CmbMes()->setFocus();
        QTest::keyClick(w.control->CmbMes(), Qt::Key_Down);
        QCOMPARE(w.control->CmbMes()->currentText(), QStringLiteral("Abril"));
        QCOMPARE(w.control->OptDia(1)->text(), QStringLiteral("1")); // a Monday
        QCOMPARE(marcado(*w.control), -1);
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("07/03/2024"));

        QAbstractButton *doce = w.control->OptDia(w.control->IndCaption(QStringLiteral("12")));
        QTest::mouseDClick(doce, Qt::LeftButton);
        QCOMPARE(w.eventos, 1);
        QCOMPARE(w.caja->text(), QStringLiteral("12/04/2024"));
        QVERIFY(!w.control->ModoFecha());
    }

    // Typing into the edit part of either list lays out nothing and adds no entry, Enter
    // included; a choice from the list lays out its month of the year the other list shows,
    // and no day at all when that year cannot be read.
    void escribirEnLasListas()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("FECHA"));
        w.caja->setText(QStringLiteral("05/03/2024"));
        w.abre(QString());
        QTest::keyClick(w.caja, Qt::Key_F5);
        BusquedaCodigo &c = *w.control;
        const struct {
            QComboBox *lista;
            const char *texto;
            int entradas;
        } casos[] = {{c.CmbAño(), "2060", 120}, {c.CmbMes(), "Abril", 12}};
        for (const auto &caso : casos) {
            caso.lista->setFocus();
            caso.lista->lineEdit()->selectAll();
            QTest::keyClicks(caso.lista, QString::fromLatin1(caso.texto));
            QTest::keyClick(caso.lista, Qt::Key_Return);
            QCOMPARE(caso.lista->count(), caso.entradas);
            QCOMPARE(caso.lista->currentText(), QString::fromLatin1(caso.texto));
            QCOMPARE(c.OptDia(5)->text(), QStringLiteral("1")); // still March 2024
            QCOMPARE(marcado(c), 9);
            QVERIFY(c.isVisible());
        }
        c.CmbMes()->setFocus();
        const int mes = c.CmbMes()->currentIndex() + 2;
        QTest::keyClick(c.CmbMes(), Qt::Key_Down);
        QCOMPARE(c.CmbMes()->currentText(), c.NombreMes(mes));
        const int columna = QDate(2060, mes, 1).dayOfWeek() % 7; // Sunday first
        QCOMPARE(c.OptDia(columna)->text(), QStringLiteral("1"));
        QCOMPARE(marcado(c), -1);
        QCOMPARE(c.TxtBusqueda()->text(), QStringLiteral("05/03/2024"));

        // A year that is no year, then a month chosen: a month that cannot be read lays out
        // no day, every cell "." and disabled.
        c.CmbAño()->setFocus();
        c.CmbAño()->lineEdit()->selectAll();
        QTest::keyClicks(c.CmbAño(), QStringLiteral("xx"));
        c.CmbMes()->setFocus();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No month to lay out for \\d+ 0$"));
        QTest::keyClick(c.CmbMes(), Qt::Key_Up);
        for (int i = 0; i < 42; ++i) {
            QCOMPARE(c.OptDia(i)->text(), QStringLiteral("."));
            QVERIFY(!c.OptDia(i)->isEnabled());
            QCOMPARE(color(c, i), QColor(0, 0, 0));
        }
        QCOMPARE(marcado(c), -1);
        QCOMPARE(c.TxtBusqueda()->text(), QStringLiteral("05/03/2024"));
    }

    void fechaEscrita()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("FECHA"));
        w.abre(QString());
        QTest::keyClick(w.caja, Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), w.control->TxtBusqueda());
        // Through the mask: the caret steps over the slashes; a letter is dropped.
        w.escribe(QStringLiteral("15x032024"));
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(w.control->TxtBusqueda()->cursorPosition(), 0);
        // A complete date moves the calendar to it.
        QCOMPARE(w.control->CmbMes()->currentText(), QStringLiteral("Marzo"));
        QCOMPARE(w.control->OptDia(marcado(*w.control))->text(), QStringLiteral("15"));
        w.tecla(Qt::Key_Return);
        QCOMPARE(w.eventos, 1);
        QCOMPARE(w.caja->text(), QStringLiteral("15/03/2024"));
    }

    void mascaraEnOtraCaja()
    {
        BusquedaCodigo c;
        QLineEdit caja;
        caja.setText(QStringLiteral("abc"));
        int tecla = '5';
        c.ClsDatosOk(&caja, tecla);
        QCOMPARE(tecla, int('5'));
        QCOMPARE(caja.text(), QStringLiteral("abc"));
        caja.setProperty("Tag", QStringLiteral("fecha"));
        caja.setMaxLength(10);
        caja.setText(QStringLiteral("31/02/2024"));
        tecla = 13;
        c.ClsDatosOk(&caja, tecla);
        QCOMPARE(tecla, 0);
        QCOMPARE(caja.text(), QString());
    }

    void listaRenderizada()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("V_TA_Unidad"));
        w.abre(QStringLiteral("l"));
        QVERIFY(w.control->CantidadFilas() > 0);
        guarda(&w, QStringLiteral("lista_host"));
    }
};

PLANOR_TEST_CLASS(TstCalendario)
#include "tst_calendario.moc"
