/*
 * Exercises the start-up window helpers through Qt Test: filling the status bar, mapping the
 * user's style number to a skin, applying that skin to a window, personalising a form,
 * upper-casing keys and deferred standard icons. Each slot builds its own environment with
 * TestEnv, adding EmpresaPrueba when database values are needed. Skin slots write the style number
 * into the INI through fijaEstilo before calling AplicaSkin. They then check labels, properties or
 * grabbed pixels. The anonymous helpers build a status bar whose panels are found by object name,
 * read the panels back in a fixed order, and tell whether the application's style is the built-in
 * SkinNativo.
 */
#include "EmpresaPrueba.h"
#include "TestRegistry.h"

#include "data/frmAcceso.h"
#include "platform/VbError.h"
#include "startup/SkinNativo.h"
#include "startup/UtilVentanas.h"
#include "suite/ArchivoIni.h"
#include "suite/UtilSistema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <memory>

using namespace startup;

namespace {

// A tool bar that has the flat-look property the command bar lacks.
class BarraConEstilo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool StyleBar MEMBER estilo)
public:
    using QWidget::QWidget;
    // Written through the StyleBar property because of the MEMBER binding, so the test can read
    // the flag here after PersonalizaForm.
    bool estilo = false;
};

// The labels are only parented, not added to the bar's layout, so they can be found by object name
// but are not arranged.
QStatusBar *barraConPaneles(QWidget *padre)
{
    auto *barra = new QStatusBar(padre);
    // textos reads back these same six names in the same order: index 0 is VERSION, 4 is CAJA and
    // 5 is MENSAJE.
    for (const char *clave : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "MENSAJE"}) {
        auto *p = new QLabel(barra);
        p->setObjectName(QLatin1String(clave));
    }
    return barra;
}

// Expects a bar built by barraConPaneles, because each findChild result is dereferenced without a
// check.
QStringList textos(QStatusBar *barra)
{
    QStringList t;
    for (const char *clave : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "MENSAJE"})
        t << barra->findChild<QLabel *>(QLatin1String(clave))->text();
    return t;
}

// The built-in skin the application draws, or nullptr.
const SkinNativo *skinNativo()
{
    // qobject_cast yields nullptr for any other QStyle, which is how the slots tell a built-in
    // skin from a Qt style.
    return qobject_cast<const SkinNativo *>(QApplication::style());
}

// The section name is the upper-cased Windows user name followed by "Styles", so the value is
// stored per user under the key "Styles".
void fijaEstilo(const QString &valor)
{
    suite::archivoIni().GrabaValorIni(
        "kx000pr.ini", suite::utilSistema().NombreUsuarioWindows().toUpper() + "Styles", "Styles",
        valor);
}

} // namespace

// Registered by PLANOR_TEST_CLASS at the end of the file. Every private slot is one test, and each
// *_data slot supplies the rows for the slot with the same base name.
class TstVentanas : public QObject {
    Q_OBJECT
private slots:
    // A second call changes only the message, even when the login values changed since.
    void statusBarUpdatedTwice()
    {
        EmpresaPrueba empresa;
        // Opens the test company so the status bar can be filled from its login values and its
        // cash desk table.
        empresa.abre();
        QWidget ventana;
        QStatusBar *barra = barraConPaneles(&ventana);
        ActualizaBarraEstado(barra, "uno");
        const QStringList primero = textos(barra);
        // mid(1) skips the VERSION panel, whose text the test does not fix.
        QCOMPARE(primero.mid(1),
                 QStringList({"Srv: EMBEBIDO", "Db: EMPRESA", "Uid: demo", "2 CAJA 2", "uno"}));
        // Both the user and the cash desk change before the second call, yet only the message
        // panel may differ afterwards.
        data::gDB().gUsuario = "otro";
        gCaja = "9";
        ActualizaBarraEstado(barra, "dos");
        // The expected texts are the first call's texts with only the last entry, MENSAJE,
        // replaced.
        QStringList esperado = primero;
        esperado.last() = "dos";
        QCOMPARE(textos(barra), esperado);
    }

    // The cash desk is added when it has no description; its value reaches the statement
    // as a quoted literal.
    void cashDeskInsertedWhenMissing()
    {
        EmpresaPrueba empresa;
        empresa.abre();
        // The apostrophe shows whether the value is quoted correctly when it reaches SQL.
        gCaja = "O'1";
        QWidget ventana;
        QStatusBar *barra = barraConPaneles(&ventana);
        ActualizaBarraEstado(barra, QString());
        // The literal doubles the apostrophe, SQL's escape for a quote inside a string, and has a
        // leading blank, so the test requires the inserted key to read exactly " O'1".
        QCOMPARE(
            empresa.valor("SELECT DESCRIPCION FROM V_TA_CAJAS WHERE IDCajas = ' O''1'").toString(),
            QString("CAJA O'1"));
        // Panel 4 (CAJA) shows the cash desk value, a blank and its description.
        QCOMPARE(textos(barra).at(4), QString("O'1 CAJA O'1"));
    }

    // Columns: valor is written to the INI, and a null string means no key is written. ruta is
    // relative to the test folder, ini is the companion INI name and skin is the expected skin
    // name. A missing key gives Vista, while 0 and non-numeric text both fall back to Office2007.
    // Only iTunes has an INI, and its path has no .cjstyles suffix.
    void styleTable_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("skin");
        // QString() is null, not merely empty, so styleTable skips fijaEstilo for this row.
        QTest::newRow("missing key") << QString() << "Styles/Vista.cjstyles"
                                     << ""
                                     << "Vista";
        QTest::newRow("1") << "1"
                           << "Styles/Vista.cjstyles"
                           << ""
                           << "Vista";
        QTest::newRow("2") << "2"
                           << "Styles/WinXP.Luna.cjstyles"
                           << ""
                           << "WinXP.Luna";
        QTest::newRow("3") << "3"
                           << "Styles/WinXP.Royale.cjstyles"
                           << ""
                           << "WinXP.Royale";
        QTest::newRow("4") << "4"
                           << "Styles/iTunes"
                           << "Normalitunes.ini"
                           << "iTunes";
        QTest::newRow("5") << "5"
                           << "Styles/Office2007.cjstyles"
                           << ""
                           << "Office2007";
        QTest::newRow("0") << "0"
                           << "Styles/Office2007.cjstyles"
                           << ""
                           << "Office2007";
        QTest::newRow("not a number") << "abc"
                                      << "Styles/Office2007.cjstyles"
                                      << ""
                                      << "Office2007";
    }

    void styleTable()
    {
        QFETCH(QString, valor);
        QFETCH(QString, ruta);
        QFETCH(QString, ini);
        QFETCH(QString, skin);
        testsupport::TestEnv env;
        if (!valor.isNull())
            fijaEstilo(valor);
        // The returned path is prefixed with the folder passed in, which is why the comparison
        // adds env.folder().
        const EstiloSkin estilo = EstiloDeNumero(NumeroEstiloUsuario(), env.folder());
        QCOMPARE(estilo.ruta, env.folder() + ruta);
        QCOMPARE(estilo.ini, ini);

        QWidget ventana;
        // The window gets its own sheet first so the test can check that AplicaSkin leaves it
        // untouched.
        ventana.setStyleSheet("QLabel#propia { color: red; }");
        // The slots name the skin control "SkinFramework1". A window with no skin control makes
        // AplicaSkin raise error 438, as windowWithoutSkinControlRaises shows.
        auto *control = new SkinFramework(&ventana);
        control->setObjectName("SkinFramework1");
        AplicaSkin(&ventana);
        QCOMPARE(control->Skin(), skin);
        QCOMPARE(control->ArchivoIni(), ini);
        // Only bit 0 of ApplyOptions is checked.
        QVERIFY(control->ApplyOptions() & 1);
        // A built-in skin is the application's style and the window keeps its own rules; the
        // others stand on one of Qt's styles, and give the application its own style back.
        QVERIFY(control->HojaEstilo().isEmpty());
        QCOMPARE(ventana.styleSheet(), QString("QLabel#propia { color: red; }"));
        // An empty EstiloQt marks a built-in skin, whose colour set must carry the skin's name.
        if (control->EstiloQt().isEmpty()) {
            QVERIFY(skinNativo());
            QCOMPARE(QLatin1String(skinNativo()->Colores().nombre), skin);
        } else {
            QVERIFY(!skinNativo());
        }
    }

    // The currency list's popup under each skin: the current item is drawn in the selection
    // colour with its text, never as an empty white cell.
    void comboPopupShowsItsCurrentItem_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QColor>("seleccion");
        // These selection colours are matched exactly, pixel for pixel, in the combo test, so they
        // must equal what each skin draws.
        QTest::newRow("Office2007") << "5" << QColor("#ffd86b");
        QTest::newRow("Vista") << "1" << QColor("#3399ff");
    }
    void comboPopupShowsItsCurrentItem()
    {
        QFETCH(QString, valor);
        QFETCH(QColor, seleccion);
        testsupport::TestEnv env;
        fijaEstilo(valor);
        QWidget ventana;
        auto *control = new SkinFramework(&ventana);
        control->setObjectName("SkinFramework1");
        auto *combo = new QComboBox(&ventana);
        combo->addItems({"DOLAR", "PESO", "EURO"});
        // PESO, at index 1, is the current item the popup opens on.
        combo->setCurrentIndex(1);
        AplicaSkin(&ventana);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        combo->showPopup();
        QAbstractItemView *lista = combo->view();
        // QTRY_VERIFY polls, because the popup may become visible only after events are processed.
        QTRY_VERIFY(lista->isVisible());
        const QRect fila = lista->visualRect(lista->currentIndex());
        // The pointer over the current item, as when the user opens the list on it.
        QTest::mouseMove(lista->viewport(), fila.center());
        // Selecting the item as well puts the row in both the hover and the selected state.
        lista->selectionModel()->select(lista->currentIndex(), QItemSelectionModel::Select);
        // Saves a picture of the popup next to the executable for inspection. The save result is
        // not checked.
        lista->window()->grab().save(QCoreApplication::applicationDirPath() + "/combo-" + valor
                                     + ".png");
        // Only the current row is grabbed, so the counts below measure that item alone.
        const QImage imagen = lista->viewport()->grab(fila).toImage();
        int conFondo = 0, oscuros = 0;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x) {
                const QColor c = imagen.pixelColor(x, y);
                conFondo += c == seleccion;
                // Counts pixels that are dark or are neither the selection colour nor white, so
                // anti-aliased text edges also count.
                oscuros += c.lightness() < 100 || (c != seleccion && c != Qt::white);
            }
        // More than a third of the row must be exactly the selection colour. For example, a 100×20
        // row needs more than 666 such pixels.
        QVERIFY2(conFondo > imagen.width() * imagen.height() / 3, qPrintable(valor));
        QVERIFY2(oscuros > 0, "the current item has no text");
        combo->hidePopup();
    }

    // The account trees are tree views on a model: the selected node is drawn in the skin's
    // selection colour, as in the lists.
    void treeSelectionInSkinColour_data() { comboPopupShowsItsCurrentItem_data(); }
    void treeSelectionInSkinColour()
    {
        QFETCH(QString, valor);
        QFETCH(QColor, seleccion);
        testsupport::TestEnv env;
        fijaEstilo(valor);
        QWidget ventana;
        auto *control = new SkinFramework(&ventana);
        control->setObjectName("SkinFramework1");
        // The model is declared after the window, so it is destroyed first while the tree still
        // points to it.
        QStandardItemModel modelo;
        modelo.appendRow(new QStandardItem("1 - ACTIVO"));
        modelo.appendRow(new QStandardItem("2 - PASIVO"));
        auto *arbol = new QTreeView(&ventana);
        arbol->setHeaderHidden(true);
        arbol->setModel(&modelo);
        arbol->resize(240, 120);
        AplicaSkin(&ventana);
        ventana.resize(260, 140);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        // The current index is set after the window is shown. Under the view's default selection
        // mode, this also selects the row.
        arbol->setCurrentIndex(modelo.index(0, 0));
        const QRect fila = arbol->visualRect(modelo.index(0, 0));
        const QImage imagen = arbol->viewport()->grab(fila).toImage();
        // The style shades the selection a little from top to bottom.
        int conFondo = 0;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x) {
                const QColor c = imagen.pixelColor(x, y);
                // A pixel counts when its three channel differences sum to under 60. For example,
                // (255,210,100) against #ffd86b (255,216,107) differs by 0+6+7=13 and counts.
                conFondo += qAbs(c.red() - seleccion.red()) + qAbs(c.green() - seleccion.green())
                        + qAbs(c.blue() - seleccion.blue())
                    < 60;
            }
        QVERIFY2(conFondo > imagen.width() * imagen.height() / 3, qPrintable(valor));
    }

    // A built-in skin drawn without a sheet: the window's surface, the buttons' border in
    // each state, the status bar's edge and its panels' padding.
    void builtInSkinDrawsItsLook_data() { comboPopupShowsItsCurrentItem_data(); }
    void builtInSkinDrawsItsLook()
    {
        QFETCH(QString, valor);
        testsupport::TestEnv env;
        fijaEstilo(valor);
        QMainWindow ventana;
        auto *control = new SkinFramework(&ventana);
        control->setObjectName("SkinFramework1");
        // The central widget has no parent until setCentralWidget takes ownership of it.
        auto *centro = new QWidget;
        auto *boton = new QPushButton("Aceptar", centro);
        auto *inactivo = new QPushButton("Cancelar", centro);
        inactivo->setEnabled(false);
        boton->setGeometry(10, 10, 90, 24);
        inactivo->setGeometry(110, 10, 90, 24);
        ventana.setCentralWidget(centro);
        auto *panel = new QLabel("Srv: EMBEBIDO");
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        ventana.statusBar()->addPermanentWidget(panel);
        // Same text and frame as the panel but outside any status bar, giving the size hint the
        // panel is measured against.
        QLabel sinBarra("Srv: EMBEBIDO");
        sinBarra.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        AplicaSkin(&ventana);
        ventana.resize(300, 120);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        // Both data rows, values 5 and 1, must leave the built-in style installed.
        QVERIFY(skinNativo());
        const ColoresSkin &c = skinNativo()->Colores();
        const QImage imagen = ventana.grab().toImage();
        // With no menu bar the central widget sits at the window's origin. Point (250,50) lies
        // right of both buttons, which end at x=200, so it shows the bare surface.
        QCOMPARE(imagen.pixelColor(250, 50), c.fondo);
        // x=110 is the disabled button's left edge and y=22 is inside its 10–34 height. The next
        // point, at (113,14), is just inside that edge.
        QCOMPARE(imagen.pixelColor(110, 22), c.bordeInactivo);
        QCOMPARE(imagen.pixelColor(113, 14), c.fondoInactivo);
        // A point 5 pixels in on the status bar's top row, converted to window coordinates for the
        // grabbed image.
        const QPoint barra = ventana.statusBar()->mapTo(&ventana, QPoint(5, 0));
        QCOMPARE(imagen.pixelColor(barra), c.bordeBarra);
        QCOMPARE(panel->sizeHint().width(), sinBarra.sizeHint().width() + 12);
        // At rest, under the pointer, pressed, with the focus: the border follows.
        QStyleOptionButton opcion;
        opcion.initFrom(boton);
        opcion.text = boton->text();
        // State_Enabled is added to each of these states in the loop. Each state is paired with
        // the border colour expected at the button's left edge.
        const std::pair<QStyle::State, QColor> estados[] = {
            {QStyle::State_None, c.borde},
            {QStyle::State_MouseOver, c.bordeEncima},
            {QStyle::State_Sunken | QStyle::State_MouseOver, c.bordePulsado},
            {QStyle::State_HasFocus | QStyle::State_MouseOver, c.bordeFoco}};
        for (const auto &[estado, borde] : estados) {
            QImage dibujo(boton->size(), QImage::Format_ARGB32);
            // A transparent fill makes an undrawn edge pixel read as transparent, which fails the
            // comparison.
            dibujo.fill(Qt::transparent);
            QPainter p(&dibujo);
            opcion.state = QStyle::State_Enabled | estado;
            boton->style()->drawControl(QStyle::CE_PushButton, &opcion, &p, boton);
            QCOMPARE(dibujo.pixelColor(0, dibujo.height() / 2), borde);
        }
    }

    // The installation's own sheet next to the named file wins over the built-in one, and
    // the application goes back to its own style.
    void installationSheetWins()
    {
        testsupport::TestEnv env;
        fijaEstilo("5");
        {
            QWidget nativa;
            (new SkinFramework(&nativa))->setObjectName("SkinFramework1");
            AplicaSkin(&nativa);
            QVERIFY(skinNativo());
        }
        // Style 1 names Styles/Vista.cjstyles, and this sheet sits beside it as Vista.qss.
        QDir(env.folder()).mkpath("Styles");
        QFile f(env.path("Styles/Vista.qss"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("QWidget { color: navy; }");
        f.close();
        QWidget ventana;
        auto *control = new SkinFramework(&ventana);
        control->setObjectName("SkinFramework1");
        // The style is written after the control exists; only AplicaSkin, the next call, needs it
        // in place.
        fijaEstilo("1");
        AplicaSkin(&ventana);
        QCOMPARE(ventana.styleSheet(), QString("QWidget { color: navy; }"));
        // The installation sheet replaces the built-in style and becomes the window's whole style
        // sheet.
        QVERIFY(!skinNativo());
    }

    void windowWithoutSkinControlRaises()
    {
        testsupport::TestEnv env;
        QWidget ventana;
        try {
            AplicaSkin(&ventana);
            // Reached only if AplicaSkin returns normally. The expected path is the VbError catch
            // below.
            QFAIL("no error raised");
        } catch (const platform::VbError &e) {
            // Number is compared as a long, hence 438L.
            QCOMPARE(e.Number, 438L);
        }
    }

    // The command bar has no StyleBar property: the write fails and is passed over, and no
    // property is created on it. A control that has the property gets the flat flag.
    void personalizaFormWritesStyleBarWhereItExists()
    {
        testsupport::TestEnv env;
        // The flat-toolbar switch must be on for PersonalizaForm to write StyleBar. It is turned
        // off again at the end of the slot.
        gFlatToolbars = true;
        QWidget ventana;
        // Like the command bar: a control without a StyleBar property.
        auto *barra = new QWidget(&ventana);
        barra->setObjectName("UtilVex1");
        auto *otra = new BarraConEstilo(&ventana);
        otra->setObjectName("TBarRep1");
        // Confirms the premise that writing StyleBar to a control lacking the property throws.
        QVERIFY_THROWS_EXCEPTION(platform::VbError, EscribePropiedad(barra, "StyleBar", true));
        // Skipped silently: no line in the log.
        QTest::failOnWarning(QRegularExpression(".*"));
        PersonalizaForm(&ventana);
        // The write that fails may not leave a dynamic property behind, so the list of dynamic
        // property names must be empty.
        QVERIFY(barra->dynamicPropertyNames().isEmpty());
        QVERIFY(!barra->property("StyleBar").isValid());
        QVERIFY(otra->estilo);
        // PersonalizaForm must also give the window an icon.
        QVERIFY(!ventana.windowIcon().isNull());
        gFlatToolbars = false;
    }

    // Keys are passed as int codes. ñ (0xF1) becomes Ñ (0xD1), while á (0xE1), punctuation, the
    // blank, backspace (8) and digits stay as they are. With the switch off, 'a' stays lower case.
    void upperCaseKeys_data()
    {
        QTest::addColumn<bool>("soloMayusculas");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("resultado");
        QTest::newRow("a") << true << int('a') << int('A');
        QTest::newRow("ñ") << true << 0xF1 << 0xD1;
        QTest::newRow("á stays") << true << 0xE1 << 0xE1;
        QTest::newRow("comma stays") << true << int(',') << int(',');
        QTest::newRow("blank stays") << true << int(' ') << int(' ');
        QTest::newRow("backspace stays") << true << 8 << 8;
        QTest::newRow("digit") << true << int('7') << int('7');
        QTest::newRow("switch off") << false << int('a') << int('a');
    }

    void upperCaseKeys()
    {
        QFETCH(bool, soloMayusculas);
        QFETCH(int, tecla);
        QFETCH(int, resultado);
        // The global switch is set for each row and put back to false afterwards.
        gSoloMayusculas = soloMayusculas;
        QCOMPARE(MayusculaSiCorresponde(tecla), resultado);
        gSoloMayusculas = false;
    }

    // The tool bars' standard icons, whose files are read as they are drawn, give the
    // style's own pictures at every size, mode, state and pixel ratio.
    void standardIconsAsTheStyleDraws_data()
    {
        QTest::addColumn<QString>("estilo");
        QTest::newRow("Fusion") << "Fusion";
        QTest::newRow("Windows") << "Windows";
    }
    void standardIconsAsTheStyleDraws()
    {
        QFETCH(QString, estilo);
        // QStyleFactory::create hands the new style to the caller, so the unique_ptr owns it. The
        // result is null for an unavailable name, which the QVERIFY catches.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(estilo));
        QVERIFY(style);
        for (const QStyle::StandardPixmap sp :
             {QStyle::SP_BrowserReload, QStyle::SP_FileDialogDetailedView,
              QStyle::SP_FileDialogInfoView, QStyle::SP_DirIcon, QStyle::SP_FileDialogListView,
              QStyle::SP_DialogApplyButton, QStyle::SP_ArrowForward, QStyle::SP_DialogOkButton}) {
            const QIcon propio = style->standardIcon(sp);
            // The deferred icon must match the style's own icon in every respect checked below.
            const QIcon diferido = IconoEstandar(style.get(), sp);
            for (const QIcon::State estado : {QIcon::Off, QIcon::On}) {
                QCOMPARE(diferido.availableSizes(QIcon::Normal, estado),
                         propio.availableSizes(QIcon::Normal, estado));
                for (const QIcon::Mode modo :
                     {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                    // Up and down again: Qt measures a picture again once it is drawn.
                    for (const int lado : {8,   16,  20, 24, 28, 32, 40, 64, 100, 128, 200,
                                           128, 100, 64, 40, 32, 28, 24, 20, 16,  8})
                        for (const qreal escala : {1.0, 2.0}) {
                            // Names the exact combination in the failure message.
                            const QString caso =
                                QStringLiteral("sp %1 state %2 mode %3 side %4 x%5")
                                    .arg(sp)
                                    .arg(estado)
                                    .arg(modo)
                                    .arg(lado)
                                    .arg(escala);
                            const QSize s(lado, lado);
                            QVERIFY2(diferido.actualSize(s, modo, estado)
                                         == propio.actualSize(s, modo, estado),
                                     qPrintable(caso));
                            // Compares the rendered pixels, not just the sizes.
                            QVERIFY2(diferido.pixmap(s, escala, modo, estado).toImage()
                                         == propio.pixmap(s, escala, modo, estado).toImage(),
                                     qPrintable(caso));
                        }
            }
        }
    }

    // The selection window gets the user's skin through the start-up module.
    void selectionWindowIsSkinned()
    {
        testsupport::TestEnv env;
        // No style key is written here, so the expected Vista matches styleTable's missing-key
        // row.
        data::frmAcceso w;
        auto *control = w.findChild<SkinFramework *>("SkinFramework1");
        QVERIFY(control);
        QCOMPARE(control->Skin(), QString("Vista"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Unlike the popup picture in the combo test, this save's success is asserted.
        QVERIFY(w.grab().save(QCoreApplication::applicationDirPath() + "/frmAcceso_vista.png"));
    }
};

// Adds the class to the test registry so its slots run with the suite.
PLANOR_TEST_CLASS(TstVentanas)
#include "tst_ventanas.moc"
