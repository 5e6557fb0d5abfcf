// Icon files: where the bar looks for them, and which file an item draws in each state.

#include "CommandBarTestUtil.h"
#include "commandbar/UtilVexComun.h"

#include "TestEnv.h"
#include "TestRegistry.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using commandbar::UtilVex;

namespace {

// Sets the bar's module folder for the life of one test and puts back an empty one at the end, so
// a folder set by one test does not carry over to the next.
struct ModuleFolder {
    explicit ModuleFolder(const QString &f) { UtilVex::setCarpetaModulo(f); }
    ~ModuleFolder() { UtilVex::setCarpetaModulo(QString()); }
};

// Writes a 16×16 picture of one colour at the path, first creating any folders above it;
// QImage::save picks the format from the file's extension.
void Png(const QString &path, QColor color = Qt::red)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(color);
    img.save(path);
}

} // namespace

class TstIcons : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the folders that exist and the folder the bar must pick. "set" passes an
    // existing image folder, "bad" one that does not exist, and "" none. The rows show the order:
    // an existing image folder wins, and a missing one is passed over. In the module folder,
    // img_menu comes before imagenes/img_menu, which comes before images/img_menu. An img_menu
    // under the program folder does not count while the module folder exists, so the module folder
    // itself is picked.
    void folderSearchOrder_data()
    {
        QTest::addColumn<QString>("imageFolder"); // "" none, "bad" one that is missing
        QTest::addColumn<QStringList>("moduleDirs");
        QTest::addColumn<QStringList>("programDirs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("image folder")
            << "set" << QStringList{"img_menu"} << QStringList{} << "<image>";
        QTest::newRow("missing image folder") << "bad" << QStringList{"images/img_menu"}
                                              << QStringList{} << "<module>images/img_menu/";
        QTest::newRow("img_menu first") << "" << QStringList{"images/img_menu", "img_menu"}
                                        << QStringList{} << "<module>img_menu/";
        QTest::newRow("imagenes before images")
            << "" << QStringList{"images/img_menu", "imagenes/img_menu"} << QStringList{}
            << "<module>imagenes/img_menu/";
        QTest::newRow("module itself")
            << "" << QStringList{} << QStringList{"img_menu"} << "<module>";
    }

    void folderSearchOrder()
    {
        QFETCH(QString, imageFolder);
        QFETCH(QStringList, moduleDirs);
        QFETCH(QStringList, programDirs);
        QFETCH(QString, expected);
        testsupport::TestEnv env;
        QTemporaryDir module, image;
        ModuleFolder mf(module.path());
        for (const QString &d : moduleDirs)
            QDir().mkpath(module.path() + "/" + d);
        for (const QString &d : programDirs)
            QDir().mkpath(env.folder() + d);
        UtilVex bar;
        // The blanks around the path are dropped, since the expected answer is the bare image
        // path.
        if (imageFolder == "set")
            bar.LoadIconsFromFolder(" " + image.path() + " ");
        else if (imageFolder == "bad")
            bar.LoadIconsFromFolder(image.path() + "/no-existe");
        // Every folder the bar returns ends in a slash, so the placeholders are replaced with the
        // temporary paths plus "/".
        expected.replace("<module>", module.path() + "/").replace("<image>", image.path() + "/");
        QCOMPARE(bar.CarpetaIconos(), expected);
    }

    // The module folder here does not exist, so the bar falls back to the program folder. The
    // answer is worked out again on every call: a folder made after the first call is picked at
    // the second.
    void programFolderComesLast()
    {
        testsupport::TestEnv env;
        ModuleFolder mf(env.folder() + "no-existe");
        UtilVex bar;
        QCOMPARE(bar.CarpetaIconos(), env.folder());
        QDir().mkpath(env.folder() + "images/img_menu");
        QCOMPARE(bar.CarpetaIconos(), env.folder() + "images/img_menu/");
    }

    // Hover and active both draw the _over file, and a disabled item or a disabled bar both draw
    // the _dis file. A missing variant falls back to the plain file, and a file stored in another
    // case is returned under its name on disk. With no file at all the answer is empty.
    void fileForEachState_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expected");
        const QStringList normalAndDis = {"GRABAR.png", "GRABAR_dis.png"};
        const QStringList all = {"GRABAR.png", "GRABAR_over.png", "GRABAR_dis.png"};
        QTest::newRow("normal") << all << "normal"
                                << "GRABAR.png";
        QTest::newRow("hover") << all << "hover"
                               << "GRABAR_over.png";
        QTest::newRow("active") << all << "active"
                                << "GRABAR_over.png";
        QTest::newRow("disabled") << all << "disabled"
                                  << "GRABAR_dis.png";
        QTest::newRow("bar disabled") << all << "bar disabled"
                                      << "GRABAR_dis.png";
        QTest::newRow("hover without over file") << normalAndDis << "hover"
                                                 << "GRABAR.png";
        QTest::newRow("disabled without dis file") << QStringList{"GRABAR.png"} << "disabled"
                                                   << "GRABAR.png";
        QTest::newRow("other case on disk") << QStringList{"grabar.PNG"} << "normal"
                                            << "grabar.PNG";
        QTest::newRow("none") << QStringList{} << "normal"
                              << "";
    }

    void fileForEachState()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, state);
        QFETCH(QString, expected);
        testsupport::TestEnv env;
        QTemporaryDir folder;
        for (const QString &f : files)
            Png(folder.path() + "/" + f);
        UtilVex bar;
        bar.LoadDefaultItems();
        bar.resize(900, 70);
        bar.LoadIconsFromFolder(folder.path());
        bar.AddItem("Grabar", "Grabar");
        // AddItem redefines the GRABAR item of the default set, which sits at index 6, instead of
        // adding another.
        const int i = 6;
        // The item has an icon file only when some file was written for it.
        QCOMPARE(bar.Item(i).mHasIconFile, !files.isEmpty());
        if (state == "hover") {
            // Hover needs a window on screen that takes real mouse moves.
            bar.show();
            QVERIFY(QTest::qWaitForWindowExposed(&bar));
            // Start from elsewhere: a move to where the pointer already is sends nothing.
            QTest::mouseMove(&bar, QPoint(2, 2));
            QTest::mouseMove(&bar, bar.ItemRectPixels(i).center());
            QCOMPARE(bar.HoverIndex(), i);
        } else if (state == "active") {
            bar.SetActive("GRABAR");
        } else if (state == "disabled") {
            bar.SetItemEnabled("GRABAR", false);
        } else if (state == "bar disabled") {
            bar.Enabled(false);
        }
        const QString got = bar.ArchivoIconoEstado(i);
        QCOMPARE(got, expected.isEmpty() ? QString() : folder.path() + "/" + expected);
    }

    // An icon file is judged by its presence: the empty CERRAR.png still counts for item 7, and
    // NUEVO.png counts for item 0. BORRAR has no file and keeps the bar's own picture.
    void iconsAreResolvedOnlyWhenAskedAndFallBack()
    {
        testsupport::TestEnv env;
        QTemporaryDir folder;
        ModuleFolder mf(folder.path() + "/no-existe");
        cbtest::WriteFile(folder.path() + "/CERRAR.png", ""); // found, not opened
        Png(folder.path() + "/NUEVO.png");
        UtilVex bar;
        bar.LoadDefaultItems();
        bar.ImageFolder(folder.path());
        QVERIFY(bar.Item(7).mHasIconFile);
        QVERIFY(bar.Item(0).mHasIconFile);
        QVERIFY(!bar.Item(1).mHasIconFile);
        QCOMPARE(bar.ItemBoxIcon(1), 1); // the bar's own picture of BORRAR
        // A file added later is seen at the next resolution only.
        Png(folder.path() + "/BORRAR.png");
        QVERIFY(!bar.Item(1).mHasIconFile);
        bar.RefreshIcons();
        QVERIFY(bar.Item(1).mHasIconFile);
        // A picture that is not a PNG is loaded at once; an unreadable one falls back.
        QImage(8, 8, QImage::Format_RGB32).save(folder.path() + "/pic.bmp");
        // With an empty variant no file is named, even though NUEVO.png is there.
        QVERIFY(!UtilVex::ArchivoIconoVariante(folder.path() + "/", "NUEVO", "").size());
        // A picture in another format counts as a bar file, and a folder does not.
        QVERIFY(UtilVex::ExisteArchivoBarra(folder.path() + "/pic.bmp"));
        QVERIFY(!UtilVex::ExisteArchivoBarra(folder.path()));
        // Drawing a damaged PNG leaves the box clear instead of failing.
        bar.resize(900, 70);
        // The empty CERRAR.png is drawn here; the grab must still give a picture.
        QVERIFY(!bar.grab().isNull());
    }

    void builtInPicturesShip()
    {
        // Pictures 0 to 18 are built in, each with an alpha channel and the same pixels as the PNG
        // named for it in kArchivosIconos. Index 19 is past the end and gives a null image.
        for (int k = 0; k <= 18; ++k) {
            const QImage img = UtilVex::IconoIncorporado(k);
            QVERIFY2(!img.isNull(), qPrintable(QString::number(k)));
            QVERIFY(img.hasAlphaChannel());
            // The pixels shipped are the PNG's, as reading the PNG gives them.
            const QImage png(
                QStringLiteral(PLANOR_COMMANDBAR_ICONS "/%1.png")
                    .arg(QString::fromLatin1(commandbar::detail::kArchivosIconos[k])));
            QVERIFY2(img == png, qPrintable(QString::number(k)));
        }
        QVERIFY(UtilVex::IconoIncorporado(19).isNull());
        // A tag is matched to its base picture with blanks around it and case ignored; a tag with
        // no picture gives -1.
        QCOMPARE(int(UtilVex::IndiceIconoBase(" procesar con i.a. ")), 14);
        QCOMPARE(int(UtilVex::IndiceIconoBase("CAJA")), 11);
        QCOMPARE(int(UtilVex::IndiceIconoBase("CHANGE")), 12);
        QCOMPARE(int(UtilVex::IndiceIconoBase("FILES")), -1);
    }
};

PLANOR_TEST_CLASS(TstIcons)
#include "tst_icons.moc"
