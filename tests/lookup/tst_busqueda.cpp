// The look-up control on a host window of the demo company, driven by typed keys: the
// trigger opening it over a code box, the search as the user types, the keys and images
// that hand a code back, the catalogue's add right and filters, the own connection.

#include "EmpresaDemo.h"
#include "TestRegistry.h"

#include "lookup/BusquedaCodigo.h"
#include "lookup/Rt_BusquedaCodigo.h"
#include "platform/Dialogs.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTest>

using lookup::BusquedaCodigo;

namespace {

QStringList filas(const BusquedaCodigo &c)
{
    QStringList out;
    for (int i = 0; i < c.CantidadFilas(); ++i)
        out << c.Fila(i);
    return out;
}

QStringList codigos(const BusquedaCodigo &c)
{
    QStringList out;
    for (const QString &f : filas(c))
        out << f.trimmed().right(15).trimmed();
    return out;
}

} // namespace

class TstBusqueda : public QObject {
    Q_OBJECT

private slots:
    void palabrasSeparadasYCodigo()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QStringLiteral("banco cte"));
        QVERIFY(w.control->isVisible());
        const QStringList f = filas(*w.control);
        QVERIFY(f.size() >= 4);
        for (const QString &fila : f) {
            const int banco = fila.indexOf(QLatin1String("banco"), 0, Qt::CaseInsensitive);
            QVERIFY2(banco >= 0
                         && fila.indexOf(QLatin1String("cte"), banco, Qt::CaseInsensitive) > banco,
                     qPrintable(fila));
        }
        QVERIFY(codigos(*w.control).contains(QStringLiteral("11010201")));

        // A code typed finds its account.
        w.control->TxtBusqueda()->clear();
        w.escribe(QStringLiteral("11010101"));
        QCOMPARE(codigos(*w.control), QStringList{QStringLiteral("11010101")});
        QVERIFY(filas(*w.control).first().startsWith(QStringLiteral("Caja Pesos")));
        QCOMPARE(w.control->TextoIngresado, QStringLiteral("11010101"));
    }

    // LIKE's own signs typed in the search box are text: "%", "_" and "[" find themselves
    // only; a "]" is text as it stands, and the blanks still part the words.
    void comodinesTecleados_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("percent") << "100%"
                                 << "11010201";
        QTest::newRow("underscore") << "e_ch"
                                    << "11010203";
        QTest::newRow("bracket") << "[a]"
                                 << "11010205";
        QTest::newRow("closing bracket") << "a ] d"
                                         << "110103";
    }
    void comodinesTecleados()
    {
        QFETCH(QString, texto);
        QFETCH(QString, codigo);
        EmpresaDemo e;
        for (const char *u :
             {"UPDATE PLANOR SET DESCRIPCION = 'Fondo 100% fijo' WHERE CODIGO = '11010201'",
              "UPDATE PLANOR SET DESCRIPCION = 'Fondo 1000 fijo' WHERE CODIGO = '11010202'",
              "UPDATE PLANOR SET DESCRIPCION = 'Vale_chico' WHERE CODIGO = '11010203'",
              "UPDATE PLANOR SET DESCRIPCION = 'Valexchico' WHERE CODIGO = '11010204'",
              "UPDATE PLANOR SET DESCRIPCION = 'Recibo [A] uno' WHERE CODIGO = '11010205'",
              "UPDATE PLANOR SET DESCRIPCION = 'Recibo A ] dos' WHERE CODIGO = '110103'"})
            e.ejecuta(QString::fromLatin1(u));
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QString());
        // Each key where the focus is: the first letter opens the list over the box.
        for (const QChar c : texto)
            w.escribe(c);
        QCOMPARE(w.control->TxtBusqueda()->text(), texto);
        QCOMPARE(codigos(*w.control), QStringList{codigo});
    }

    void retiradasFiltroYTope()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QStringLiteral("presunta"));
        // The only account holding the word is retired.
        QCOMPARE(w.control->CantidadFilas(), 0);
        w.control->TxtBusqueda()->clear();
        w.escribe(QStringLiteral("a"));
        QCOMPARE(w.control->CantidadFilas(), 100);
        const QStringList f = filas(*w.control);
        QStringList orden = f;
        std::sort(orden.begin(), orden.end(), [](const QString &a, const QString &b) {
            return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
        });
        QCOMPARE(f.first().left(10), orden.first().left(10));
    }

    void comillaEnElTexto()
    {
        EmpresaDemo e;
        e.ejecuta(QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                                 "VALUES ('11010104', 'Caja Sucursal O''Higgins', 0, 0)"));
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QStringLiteral("o'hig"));
        QCOMPARE(codigos(*w.control), QStringList{QStringLiteral("11010104")});
        // A quote that would end a literal early finds nothing and breaks nothing.
        w.control->TxtBusqueda()->clear();
        w.escribe(QStringLiteral("x' OR '1'='1"));
        QCOMPARE(w.control->CantidadFilas(), 0);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANOR").toInt(), 305);
    }

    void listaDePreciosYModelos()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("V_MA_ARTICULOS"));
        w.control->idLista = QStringLiteral("1");
        w.abre(QStringLiteral("yerba"));
        // ART-0004 is priced but suspended; ART-0002 is priced but does not match.
        QCOMPARE(codigos(*w.control), QStringList{QStringLiteral("ART-0001")});

        VentanaHost m(QStringLiteral("MA_MODELOS"));
        m.abre(QStringLiteral("ran"));
        QCOMPARE(codigos(*m.control), QStringList{QStringLiteral("Ranger")});
        m.escribe(QStringLiteral("g"));
        QCOMPARE(m.control->CantidadFilas(), 1);
    }

    void enterYEscape()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QStringLiteral("caja pes"));
        QCOMPARE(QApplication::focusWidget(), w.control->TxtBusqueda());
        // Down goes to the list and selects its first row, which shows its description.
        w.tecla(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.control->LstBusqueda());
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("Caja Pesos"));
        QCOMPARE(w.control->CantidadFilas(), 1);
        w.tecla(Qt::Key_Return);
        QCOMPARE(w.eventos, 1);
        QCOMPARE(w.caja->text(), QStringLiteral("11010101"));
        QVERIFY(!w.control->isVisible());

        // Esc in the search box is the control's key and the box's character: the event is
        // raised twice, each time with an empty code.
        w.caja->clear();
        w.eventos = 0;
        QTest::keyClicks(w.caja, QStringLiteral("f"));
        QVERIFY(w.control->isVisible());
        w.tecla(Qt::Key_Escape);
        QCOMPARE(w.eventos, 2);
        QCOMPARE(w.control->Codigo, QString());
        QCOMPARE(w.caja->text(), QString());

        // Enter in the search box hands the typed text back (no add right on accounts).
        QTest::keyClicks(w.caja, QStringLiteral("1"));
        w.escribe(QStringLiteral("2345"));
        w.tecla(Qt::Key_Return);
        QCOMPARE(w.caja->text(), QStringLiteral("12345"));
    }

    // Left by a click into another control of the window, the control gives its box the
    // text it had before the list opened (as Esc leaves it); a pick is no such leaving.
    void clickFueraDevuelveLaCaja()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QString());
        w.caja->setText(QStringLiteral("1101"));
        w.caja->selectAll();
        QTest::keyClicks(w.caja, QStringLiteral("2"));
        QVERIFY(w.control->isVisible());
        w.escribe(QStringLiteral("101"));
        QTest::mouseClick(w.otra, Qt::LeftButton, {}, QPoint(4, w.otra->height() / 2));
        QVERIFY(!w.control->isVisible());
        QCOMPARE(w.caja->text(), QStringLiteral("1101"));
        QCOMPARE(w.eventos, 0);

        w.caja->setFocus();
        w.caja->selectAll();
        QTest::keyClicks(w.caja, QStringLiteral("c"));
        w.escribe(QStringLiteral("aja pes"));
        w.tecla(Qt::Key_Down);
        w.tecla(Qt::Key_Return);
        QCOMPARE(w.caja->text(), QStringLiteral("11010101"));
    }

    void imagenes()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QStringLiteral("fondo fijo"));
        // Accept without a selected row: as Enter in the search box.
        QTest::mouseClick(w.control->IMGOK(), Qt::LeftButton);
        QCOMPARE(w.caja->text(), QStringLiteral("fondo fijo"));
        w.caja->clear();
        QTest::keyClicks(w.caja, QStringLiteral("f"));
        w.escribe(QStringLiteral("ondo"));
        QListView *lista = w.control->LstBusqueda();
        const QRect r = lista->visualRect(lista->model()->index(0, 0));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("Fondo Fijo"));
        QTest::mouseClick(w.control->IMGOK(), Qt::LeftButton);
        QCOMPARE(w.caja->text(), QStringLiteral("11010103"));
        // Cancel hands back an empty code.
        QTest::keyClicks(w.caja, QStringLiteral("x"));
        w.eventos = 0;
        QTest::mouseClick(w.control->ImgX(), Qt::LeftButton);
        QCOMPARE(w.eventos, 1);
        QCOMPARE(w.caja->text(), QString());
    }

    // Over a narrow box the control keeps its design width: every row shows its name and,
    // in a column at the right, its code, with nothing out of sight sideways.
    void filasEnDosColumnas()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.caja->setFixedWidth(w.control->Twips(1500));
        w.abre(QStringLiteral("caja"));
        QCOMPARE(w.control->width(), w.control->Twips(3900));
        QListView *lista = w.control->LstBusqueda();
        QCOMPARE(w.control->CantidadFilas(), 5);
        QCOMPARE(lista->horizontalScrollBar()->maximum(), 0);
        for (int f = 0; f < w.control->CantidadFilas(); ++f)
            QVERIFY(lista->visualRect(lista->model()->index(f, 0)).right()
                    < lista->viewport()->width());
        // The codes stand where the user reads them: the row drawn shows the code's text in
        // its right part (dark pixels there), the name in its left part.
        const QRect r = lista->visualRect(lista->model()->index(0, 0));
        const QImage img = lista->viewport()->grab(r).toImage();
        auto tinta = [&](int x0, int x1) {
            int n = 0;
            for (int x = x0; x < x1; ++x)
                for (int y = 0; y < img.height(); ++y)
                    n += qGray(img.pixel(x, y)) < 160;
            return n;
        };
        const int codigo = lista->fontMetrics().horizontalAdvance(QStringLiteral("11010204"));
        QVERIFY(tinta(img.width() - codigo - 4, img.width()) > 10);
        QVERIFY(tinta(0, img.width() / 2) > 10);
    }

    void retrocesoEnLaLista()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QStringLiteral("caja p"));
        w.tecla(Qt::Key_Down);
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("Caja Pesos"));
        w.tecla(Qt::Key_Backspace);
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("Caja Peso"));
        QCOMPARE(codigos(*w.control), QStringList{QStringLiteral("11010101")});
    }

    void disparador()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QString());
        // Keys that are no search keys do nothing.
        for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Left, Qt::Key_F12, Qt::Key_Escape})
            QTest::keyClick(w.caja, k);
        QVERIFY(!w.control->isVisible());
        QTest::keyClicks(w.caja, QStringLiteral("c"));
        QVERIFY(w.control->isVisible());
        // Over the box, inside its frame, a hair above it; ten boxes high.
        const QPoint caja = w.caja->mapTo(&w, QPoint(0, 0));
        QCOMPARE(w.control->pos(), caja - QPoint(0, w.control->Twips(20)));
        QCOMPARE(w.control->height(), w.caja->height() * 10);
        QCOMPARE(w.control->width(), std::max(w.control->Twips(3900), w.caja->width()));
        QCOMPARE(w.caja->text(), QStringLiteral("c"));
        QCOMPARE(w.control->CodigoAnt, QStringLiteral("c"));
        // The box keeps its tag.
        QCOMPARE(w.caja->property("Tag").toString(), QStringLiteral("PLANOR"));

        // A tag the catalogue does not know, or one on the skip list, shows nothing.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Search refused .* \"NO_EXISTE\"$"));
        for (const char *tag : {"NO_EXISTE", "ZONA ", "CLASEPR"}) {
            VentanaHost x(QString::fromLatin1(tag));
            x.abre(QStringLiteral("c"));
            QVERIFY2(!x.control->isVisible(), tag);
        }
        // "Vt_TA_Cpte" is looked up as "V_TA_Cpte" and keeps its own tag.
        VentanaHost c(QStringLiteral("Vt_TA_Cpte"));
        c.abre(QStringLiteral("fac"));
        QVERIFY(c.control->isVisible());
        QCOMPARE(c.control->Tabla(), QStringLiteral("V_TA_Cpte"));
        QCOMPARE(c.caja->property("Tag").toString(), QStringLiteral("Vt_TA_Cpte"));
    }

    void derechoDeAlta_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("largo");
        QTest::newRow("demo unidad") << "demo"
                                     << "V_TA_Unidad" << true << 4;
        QTest::newRow("demo mantenimientos") << "demo"
                                             << "V_MA_MANTENIMIENTOS" << true << 25;
        QTest::newRow("contador vendedores") << "CONTADOR"
                                             << "V_TA_VENDEDORES" << false << 4;
        QTest::newRow("contador estados") << "CONTADOR"
                                          << "TA_ESTADOS" << true << 4;
        QTest::newRow("blank user") << "  "
                                    << "V_TA_Unidad" << false << 4;
        QTest::newRow("quote user") << "x' OR '1'='1"
                                    << "V_TA_Unidad" << false << 4;
        QTest::newRow("no right on accounts") << "demo"
                                              << "PLANOR" << false << 4;
    }
    void derechoDeAlta()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, tabla);
        QFETCH(bool, visible);
        QFETCH(int, largo);
        EmpresaDemo e;
        VentanaHost w(tabla, usuario);
        w.abre(QStringLiteral("k"));
        QVERIFY(w.control->isVisible());
        QCOMPARE(w.control->imgMas()->isVisible(), visible);
        QCOMPARE(w.control->LargoCodigoNuevo(), largo);
    }

    void catalogoEnElControl()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("V_TA_Unidad"));
        w.abre(QStringLiteral("kilo"));
        QCOMPARE(w.control->CampoCodigo(), QStringLiteral("IDUnidad"));
        QCOMPARE(codigos(*w.control), QStringList{QStringLiteral("KG")});
        // Customers of the user's salesman only, without the retired ones.
        VentanaHost v(QStringLiteral("VT_CLIENTES"), QStringLiteral("VENDEDOR"));
        v.abre(QStringLiteral("s"));
        QCOMPARE(v.control->FiltroBusqueda(),
                 QStringLiteral("and Dada_De_Baja = 0 and IDVENDEDOR = '   2'"));
        QStringList c = codigos(*v.control);
        c.sort();
        QCOMPARE(c, (QStringList{"000002", "000003"}));
        VentanaHost todos(QStringLiteral("VT_CLIENTES"));
        todos.abre(QStringLiteral("a"));
        QCOMPARE(todos.control->CantidadFilas(), 3);
    }

    // The user's salesman cannot be read: the look-up of customers offers none, rather than
    // every salesman's.
    void restriccionDeVendedorIlegible()
    {
        EmpresaDemo e;
        e.ejecuta(QStringLiteral("DROP TABLE ta_USUARIOS"));
        VentanaHost v(QStringLiteral("VT_CLIENTES"), QStringLiteral("VENDEDOR"));
        v.abre(QStringLiteral("s"));
        QCOMPARE(v.control->CantidadFilas(), 0);
    }

    void configuracion()
    {
        EmpresaDemo e;
        e.ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'Si' "
                                 "WHERE CLAVE = 'DeshabilitaBusquedaCodigoArt'"));
        BusquedaCodigo c;
        c.gConnString(EmpresaDemo::cadena());
        QVERIFY(c.BusquedaDisponible(QStringLiteral("PLANOR")));
        QVERIFY(c.ConexionAbierta());
        QVERIFY(c.DeshabilitarBCArticulos);
        QVERIFY(!c.DeshabilitarBCTodos);
        QVERIFY(!c.BusquedaDisponible(QStringLiteral("V_MA_ARTICULOS")));
        QVERIFY(c.BusquedaDisponible(QStringLiteral("MA_ARTICULOS")));
        QString aux = QStringLiteral("x");
        QCOMPARE(c.sp_Cfg(QStringLiteral("NO_HAY_TAL_CLAVE"), aux), QStringLiteral(" "));
        QCOMPARE(aux, QString());
        e.ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) "
                                 "VALUES ('Mensaje_Bienvenida', '', 'Hola')"));
        QCOMPARE(c.sp_Cfg(QStringLiteral("mensaje_bienvenida"), aux), QStringLiteral("Hola"));
        e.ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'si' "
                                 "WHERE CLAVE = 'DeshabilitaBusquedaCodigoArt'"));
        e.ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'sI' "
                                 "WHERE CLAVE = 'DeshabilitaBusquedaCodigo'"));
        BusquedaCodigo d;
        d.gConnString(EmpresaDemo::cadena());
        d.BusquedaDisponible(QStringLiteral("PLANOR"));
        QVERIFY(d.DeshabilitarBCTodos);
        QVERIFY(!d.BusquedaDisponible(QStringLiteral("PLANOR")));
    }

    // The settings read over a lost link waits in the data layer's recovery, as every other
    // read: reopened silently, or after the reconnect question when the reopens fail, and
    // read again; never the control's own box with the driver's text.
    void configuracionConEnlaceCaido()
    {
        EmpresaDemo e;
        testsupport::ScriptedDialogs dialogos;
        BusquedaCodigo c;
        c.gConnString(EmpresaDemo::cadena());
        QVERIFY(c.BusquedaDisponible(QStringLiteral("PLANOR")));
        QString aux = QStringLiteral("x");
        c.Conexion()->simulateLostLink();
        QCOMPARE(c.sp_Cfg(QStringLiteral("NO_HAY_TAL_CLAVE"), aux), QStringLiteral(" "));
        QVERIFY(dialogos.shown().empty());
        QCOMPARE(c.Conexion()->State(), int(ado::adStateOpen));
        c.Conexion()->simulateLostLink(4);
        dialogos.expectMsgBox(QStringLiteral("Se perdio la conexion con la base de datos"),
                              platform::vbYes);
        e.ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) "
                                 "VALUES ('Mensaje_Bienvenida', '', 'Hola')"));
        QCOMPARE(c.sp_Cfg(QStringLiteral("mensaje_bienvenida"), aux), QStringLiteral("Hola"));
        QVERIFY(dialogos.allUsed());
        QCOMPARE(dialogos.shown().size(), size_t(1));
        QCOMPARE(c.Conexion()->State(), int(ado::adStateOpen));
    }

    void conexionQueFalla()
    {
        EmpresaDemo e;
        testsupport::ScriptedDialogs dialogos;
        BusquedaCodigo c;
        c.gConnString(testsupport::TestDb::connectionString(QStringLiteral("NO_EXISTE")));
        // Each error the user is told is logged too.
        const QRegularExpression error("^Look-up error .*NO_EXISTE");
        // Abort leaves the opening undone: the catalogue tries again and tells again.
        dialogos.expectMsgBox(QStringLiteral("Ha ocurrido el Siguiente Error"), platform::vbAbort);
        QTest::ignoreMessage(QtWarningMsg, error);
        QVERIFY(c.BusquedaDisponible(QStringLiteral("PLANOR")));
        QCOMPARE(dialogos.last().title,
                 QStringLiteral("Proveedor de datos de Planor Aviso al operador!!! "));
        QCOMPARE(dialogos.last().buttons, 18);
        QVERIFY(!c.ConexionAbierta());
        QVERIFY(dialogos.allUsed());
        // Ignore goes on past the failed open, which then counts as done: the box is not
        // shown again, and the searches say nothing and find nothing, the log telling once.
        dialogos.expectMsgBox(QStringLiteral("Ha ocurrido el Siguiente Error"),
                              platform::vbIgnore);
        QTest::ignoreMessage(QtWarningMsg, error);
        QVERIFY(c.BusquedaDisponible(QStringLiteral("PLANOR")));
        QVERIFY(dialogos.allUsed());
        QVERIFY(c.ConexionAbierta());
        const auto vistos = dialogos.shown().size();
        const QRegularExpression sinConexion("^Look-up on \"PLANOR\" without an open connection$");
        QTest::ignoreMessage(QtWarningMsg, sinConexion);
        for (const char *texto : {"c", "ca", "caja"}) {
            QVERIFY(c.BusquedaDisponible(QStringLiteral("PLANOR")));
            c.Buscar = QString::fromLatin1(texto);
            c.Busqueda();
        }
        QCOMPARE(dialogos.shown().size(), vistos);
        QCOMPARE(c.CantidadFilas(), 0);
        // A database that is there opens at the next opening over a box.
        BusquedaCodigo d;
        d.gConnString(EmpresaDemo::cadena());
        QVERIFY(d.BusquedaDisponible(QStringLiteral("PLANOR")));
        QVERIFY(d.ConexionAbierta());
        d.Buscar = QStringLiteral("caja pesos");
        d.Busqueda();
        QCOMPARE(d.CantidadFilas(), 1);
        // No connection string at all: nothing found, nothing shown.
        BusquedaCodigo sin;
        QVERIFY(sin.BusquedaDisponible(QStringLiteral("PLANOR")));
        QTest::ignoreMessage(QtWarningMsg, sinConexion);
        sin.Buscar = QStringLiteral("caja");
        sin.Busqueda();
        QCOMPARE(sin.CantidadFilas(), 0);
        QCOMPARE(dialogos.shown().size(), vistos);
    }

    // A connection string without a database entry, or whose database entry ends with no
    // ";", fails the opening's first step: the error dialog tells it and decides.
    void conexionSinBase_data()
    {
        QTest::addColumn<QString>("cadena");
        const QString entrada = QStringLiteral("Database =EMPRESA;");
        const QString cadena = EmpresaDemo::cadena();
        QVERIFY(cadena.contains(entrada));
        QTest::newRow("no entry") << QString(cadena).remove(entrada);
        QTest::newRow("entry without ;") << QString(cadena).remove(entrada) + entrada.chopped(1);
    }
    void conexionSinBase()
    {
        QFETCH(QString, cadena);
        EmpresaDemo e;
        testsupport::ScriptedDialogs dialogos;
        BusquedaCodigo c;
        c.gConnString(cadena);
        dialogos.expectMsgBox(QStringLiteral("Ha ocurrido el Siguiente Error (5) "),
                              platform::vbAbort);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Look-up error "));
        c.AbrirConexion();
        QVERIFY(dialogos.allUsed());
        QCOMPARE(dialogos.last().buttons, 18);
        QVERIFY(!c.ConexionAbierta());
    }

    void enlaceCaido()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QStringLiteral("caja"));
        QVERIFY(w.control->CantidadFilas() > 0);
        w.control->Conexion()->simulateLostLink();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Search on \"PLANOR\" failed: .*network error"));
        w.escribe(QStringLiteral(" "));
        // The search on the dropped link finds nothing and marks the connection closed; the
        // next keystrokes neither open it nor tell anything...
        QCOMPARE(w.control->CantidadFilas(), 0);
        QVERIFY(!w.control->ConexionAbierta());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Look-up on \"PLANOR\" without an open "
                                                "connection$"));
        w.escribe(QStringLiteral("p"));
        QVERIFY(!w.control->ConexionAbierta());
        QCOMPARE(w.control->CantidadFilas(), 0);
        // ...the next opening over the box opens it again.
        QTest::keyClick(w.control->TxtBusqueda(), Qt::Key_Escape);
        QVERIFY(!w.control->isVisible());
        w.caja->clear();
        QTest::keyClicks(w.caja, QStringLiteral("c"));
        w.escribe(QStringLiteral("aja p"));
        QVERIFY(w.control->ConexionAbierta());
        QCOMPARE(codigos(*w.control), QStringList{QStringLiteral("11010101")});
    }

    void colocacion()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.caja->setMinimumWidth(w.control->Twips(5000));
        w.resize(w.control->Twips(5000) + 200, 420);
        w.abre(QStringLiteral("c"));
        QCOMPARE(w.control->width(), w.caja->width());
        // F5 places the control again even when it is open.
        w.control->move(0, 0);
        QTest::keyClick(w.caja, Qt::Key_F5);
        QCOMPARE(w.control->pos(),
                 w.caja->mapTo(&w, QPoint(0, 0)) - QPoint(0, w.control->Twips(20)));
        // Mode "1": the box's place in its own container.
        w.control->setVisible(false);
        w.caja->setText(QStringLiteral("c"));
        w.control->gConnString(EmpresaDemo::cadena());
        lookup::ActivaBusquedaCodigo(*w.control, *w.caja, platform::vbKeyF5, QStringLiteral("1"));
        QCOMPARE(w.control->pos(), w.caja->pos() - QPoint(0, w.control->Twips(20)));
        // Leaving the control for another box of the window: the host hides it.
        QVERIFY(w.control->isVisible());
        w.otra->setFocus();
        QVERIFY(!w.control->isVisible());
    }

    void teclaDuranteLaBusqueda()
    {
        EmpresaDemo e;
        VentanaHost w(QStringLiteral("PLANOR"));
        w.abre(QStringLiteral("caj"));
        // Keys typed while the next search is running wait for it to end, then are typed one
        // by one, each searching in turn: the list ends showing the rows of the whole text.
        int llamadas = 0;
        platform::setDoEventsHook([&] {
            if (llamadas++ == 0)
                QTest::keyClicks(w.control->TxtBusqueda(), QStringLiteral(" pe"));
        });
        w.escribe(QStringLiteral("a"));
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("caja"));
        QCoreApplication::processEvents();
        platform::setDoEventsHook({});
        QCOMPARE(w.control->TxtBusqueda()->text(), QStringLiteral("caja pe"));
        QCOMPARE(codigos(*w.control), QStringList{QStringLiteral("11010101")});
        QVERIFY(llamadas >= 2);
    }
};

PLANOR_TEST_CLASS(TstBusqueda)
#include "tst_busqueda.moc"
