// Option lists to tick or choose from, and the lines of a text file, in the list browse.
#include "EmpresaConsulta.h"
#include "Navegacion.h"
#include "TestRegistry.h"

#include "query/Lib_ClsCons3.h"
#include "query/Lib_FrmCons3.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using query::gConsulta;
using query::Lib_FrmCons3;

namespace {

QStringList filas(Lib_FrmCons3 &w)
{
    QStringList r;
    for (int f = 0; f < w.Modelo().filas(); ++f)
        r << w.Modelo().celda(f, 0);
    return r;
}

void lista(EmpresaConsulta &e, std::function<void(Lib_FrmCons3 &)> act)
{
    navega<Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", std::move(act));
}

void dobleClic(Lib_FrmCons3 &w, int fila)
{
    const QPoint centro = w.ListView1->visualRect(w.Modelo().index(fila, 0)).center();
    QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(w.ListView1->viewport(), Qt::LeftButton, {}, centro);
}

} // namespace

class TstOpciones : public QObject {
    Q_OBJECT
private slots:
    // The first character of each option is its tick; the ticked texts come back.
    void checkOptions()
    {
        EmpresaConsulta e;
        QString png;
        lista(e, [&](Lib_FrmCons3 &w) {
            QCOMPARE(w.windowTitle(), QString("Elija los libros"));
            QVERIFY(!w.CmdNueva->isVisible());
            QCOMPARE(w.Modelo().encabezados(), QStringList({"Elija los libros"}));
            QCOMPARE(filas(w), QStringList({"Uno", "Dos", "res"}));
            QVERIFY(w.Modelo().marcada(0) && !w.Modelo().marcada(1) && !w.Modelo().marcada(2));
            png = guardaImagen(w, "opciones");
            w.SeleccionaFila(2);
            QTest::keyClick(w.ListView1, Qt::Key_Space);
            QTest::keyClick(w.ListView1, Qt::Key_Return);
        });
        QCOMPARE(gConsulta().CheckOpciones("Elija los libros", nullptr, {"1Uno", "0Dos", "Tres"}),
                 QString());
        QCOMPARE(*gConsulta().Valores, QStringList({"Uno", "res"}));
        // A single option is listed too; cancel leaves no list.
        lista(e, [](Lib_FrmCons3 &w) {
            QCOMPARE(filas(w), QStringList({"Solo"}));
            w.CmdCancelar->click();
        });
        gConsulta().CheckOpciones("T", nullptr, {"1Solo"});
        QVERIFY(!gConsulta().Valores);
        QVERIFY(e.dialogos.allUsed());
    }

    // A menu returns the chosen text; the window is as wide as its longest text.
    void menuOptions()
    {
        EmpresaConsulta e;
        const QString titulo = "Elija una opción del menú de la consulta";
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY(!w.Modelo().casillas());
            QCOMPARE(filas(w), QStringList({"Alta", "Baja", "Modificación"}));
            QVERIFY(w.width() >= titulo.size() * 120 * w.logicalDpiX() / 1440 - 1);
            dobleClic(w, 1);
        });
        QCOMPARE(gConsulta().MenuOpciones(titulo, {"Alta", "Baja", "Modificación"}),
                 QString("Baja"));
        lista(e, [](Lib_FrmCons3 &w) { QTest::keyClick(&w, Qt::Key_Escape); });
        QCOMPARE(gConsulta().MenuOpciones("T", {"Alta", "Baja"}), QString());
        QVERIFY(e.dialogos.allUsed());
    }

    // The lines of a text file, empty ones included; a missing file is told.
    void textFile()
    {
        EmpresaConsulta e;
        const QString ruta = e.env.path("notas.txt");
        {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("primera línea\r\n\r\ntercera, con coma\r\n");
        }
        QString png;
        lista(e, [&](Lib_FrmCons3 &w) {
            QCOMPARE(filas(w), QStringList({"primera línea", "", "tercera, con coma"}));
            png = guardaImagen(w, "archivo_texto");
            w.SeleccionaFila(2);
            QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        });
        QCOMPARE(gConsulta().ConsultaDesdeArchivo("Notas", ruta), QString("tercera, con coma"));
        {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        lista(e, [](Lib_FrmCons3 &w) {
            QCOMPARE(w.Modelo().filas(), 0);
            w.CmdAceptar->click(); // nothing selected: nothing returned
        });
        QCOMPARE(gConsulta().ConsultaDesdeArchivo("Notas", ruta), QString());
        e.dialogos.expectMsgBox(
            "No existe el archivo " + ruta + ".no que desea consultar consulta ", platform::vbOK);
        QCOMPARE(gConsulta().ConsultaDesdeArchivo("Notas", ruta + ".no"), QString());
        QVERIFY(e.dialogos.allUsed());
    }
};

PLANOR_TEST_CLASS(TstOpciones)
#include "tst_opciones.moc"
