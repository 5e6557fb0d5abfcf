// Colour styles, the caption font, and the style, user and database read from the
// suite's settings file and the command line.

#include "CommandBarTestUtil.h"

#include "commandbar/ModUtilVexBar.h"

#include "TestEnv.h"
#include "TestRegistry.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QTest>

using cbtest::EnvVar;
using commandbar::RGB;
using commandbar::UtilVex;
namespace Mod = commandbar::ModUtilVexBar;

namespace {

// The suite's INI object answering a fixed text for the style lookup.
struct SuiteAnswer {
    explicit SuiteAnswer(const QString &answer)
    {
        Mod::setLectorSuite([answer](const QString &, const QString &, const QString &,
                                     const QString &) { return answer; });
    }
    ~SuiteAnswer() { Mod::setLectorSuite({}); }
};

struct CommandLine {
    explicit CommandLine(const QString &line) { Mod::setLineaComando(line); }
    ~CommandLine() { Mod::setLineaComando(QString()); }
};

} // namespace

class TstStyles : public QObject {
    Q_OBJECT

private slots:
    void colourArithmetic()
    {
        QCOMPARE(commandbar::DesplazaColor(RGB(250, 10, 128), 28), RGB(255, 38, 156));
        QCOMPARE(commandbar::DesplazaColor(RGB(250, 10, 128), -20), RGB(230, 0, 108));
    }

    void applyColorStyle_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("normal");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("bar");
        QTest::newRow("1") << 1 << 1 << RGB(96, 138, 204) << RGB(20, 78, 170)
                           << RGB(170, 205, 245);
        QTest::newRow("2") << 2 << 2 << RGB(42, 42, 42) << RGB(59, 59, 59) << RGB(204, 204, 204);
        QTest::newRow("3") << 3 << 3 << RGB(160, 155, 135) << RGB(130, 125, 105)
                           << RGB(70, 70, 70);
        QTest::newRow("4") << 4 << 4 << RGB(135, 133, 150) << RGB(105, 103, 125)
                           << RGB(35, 75, 150);
        QTest::newRow("5") << 5 << 5 << RGB(122, 122, 122) << RGB(88, 88, 88)
                           << RGB(212, 212, 212);
        QTest::newRow("0 gives 2")
            << 0 << 2 << RGB(42, 42, 42) << RGB(59, 59, 59) << RGB(204, 204, 204);
        QTest::newRow("6 gives 2")
            << 6 << 2 << RGB(42, 42, 42) << RGB(59, 59, 59) << RGB(204, 204, 204);
        QTest::newRow("-1 gives 2")
            << -1 << 2 << RGB(42, 42, 42) << RGB(59, 59, 59) << RGB(204, 204, 204);
    }

    void applyColorStyle()
    {
        QFETCH(int, style);
        QFETCH(int, expected);
        QFETCH(int, normal);
        QFETCH(int, active);
        QFETCH(int, bar);
        testsupport::TestEnv env;
        UtilVex b;
        b.Horizontal(true);
        b.ApplyColorStyle(static_cast<qint16>(style));
        QCOMPARE(int(b.Estilo()), expected);
        QCOMPARE(b.NormalBackColor(), normal);
        QCOMPARE(b.ActiveBackColor(), active);
        QCOMPARE(b.ActiveBarColor(), bar);
        QVERIFY(b.Horizontal()); // nothing but the colours changes
    }

    void sideBarStyle()
    {
        testsupport::TestEnv env;
        UtilVex b;
        b.ApplyColorStyle(4);
        b.AplicarEstiloVSCode(true, 24);
        QCOMPARE(int(b.IconPx()), 42);
        QCOMPARE(b.ItemHeight(), 520.0f);
        QCOMPARE(b.IconSize(), 630.0f);
        QCOMPARE(int(b.Estilo()), 4);
        QCOMPARE(b.NormalBackColor(), RGB(52, 52, 52));
        QVERIFY(b.EstiloVSCode() && !b.Horizontal());
        b.AplicarEstiloVSCode(false, 24);
        QCOMPARE(b.ItemHeight(), 600.0f);
        QVERIFY(!b.ShowCaptions());
    }

    void databaseNameFromTheCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quoted with blanks") << "@Server=X; @DBNAME = \"Empresa 2024\";X"
                                            << "Empresa 2024";
        QTest::newRow("any case") << "@DbName=Emp7;@Usuario=sa;"
                                  << "Emp7";
        QTest::newRow("key runs on") << "@dbnameX=Y"
                                     << "";
        QTest::newRow("single quote char") << "@dbname=\""
                                           << "\"";
        QTest::newRow("no value") << "@dbname=;"
                                  << "";
        QTest::newRow("empty line") << ""
                                    << "";
    }

    void databaseNameFromTheCommandLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        CommandLine cl(line.isEmpty() ? QStringLiteral(" ") : line);
        QCOMPARE(Mod::LeeParametroLinea("@dbname"), expected);
    }

    void databaseNameFromTheEnvironment()
    {
        CommandLine cl(QStringLiteral("@Server=X;"));
        {
            EnvVar a("DRQ_DBNAME", "  "), b("GDBNAME", "Emp1"), c("DBNAME", "Otra");
            QCOMPARE(Mod::ObtieneNombreBase(), QString("Emp1"));
        }
        {
            EnvVar a("DRQ_DBNAME", ""), b("GDBNAME", ""), c("DBNAME", "");
            QCOMPARE(Mod::ObtieneNombreBase(), QString("DEFAULT"));
        }
        CommandLine cl2(QStringLiteral("@dbname=Linea;"));
        EnvVar b("GDBNAME", "Emp1");
        QCOMPARE(Mod::ObtieneNombreBase(), QString("Linea"));
    }

    void userAndComputerComeFromTheirVariablesAlone()
    {
        {
            EnvVar u("USERNAME", " operador "), c("COMPUTERNAME", " caja1 ");
            QCOMPARE(Mod::ObtieneUsuarioWindows(), QString("operador"));
            QCOMPARE(Mod::ObtieneNombreEquipo(), QString("caja1"));
        }
        // The login name and the host name are not asked.
        EnvVar u("USERNAME", " "), v("USER", "sistema"), l("LOGNAME", "sistema");
        QCOMPARE(Mod::ObtieneUsuarioWindows(), QString("DEFAULT"));
        EnvVar c("COMPUTERNAME", "");
        QCOMPARE(Mod::ObtieneNombreEquipo(), QString());
    }

    void styleFromTheSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("suite"); // what the suite's INI object answers
        QTest::addColumn<int>("expected");
        QTest::newRow("user section") << QByteArray("[OPERADORStyles]\r\nStyles=2\r\n") << "" << 3;
        QTest::newRow("out of range: first Styles section, unchecked")
            << QByteArray("[OPERADORStyles]\r\nStyles=150\r\n") << "" << 2;
        QTest::newRow("any Styles section")
            << QByteArray("[OficinaStyles]\r\nStyles=3\r\n") << "" << 4;
        QTest::newRow("user and database") << QByteArray("[OPERADOR_EMPRESA1Styles]\r\n"
                                                         "Styles=4\r\n")
                                           << "" << 5;
        QTest::newRow("database twice") << QByteArray("[EMPRESA1_EMPRESA1Styles]\r\n"
                                                      "Styles=0\r\n")
                                        << "" << 1;
        QTest::newRow("computer and user") << QByteArray("[PC01|OPERADORStyles]\r\n"
                                                         "Styles=3\r\n")
                                           << "" << 4;
        QTest::newRow("suite object next") << QByteArray("[Otra]\r\nX=1\r\n") << "2" << 3;
        QTest::newRow("suite default 0") << QByteArray() << "0" << 1;
        QTest::newRow("own key, suite numbering") << QByteArray("[UtilVexBar_EMPRESA1]\r\n"
                                                                "Estilo=5\r\n")
                                                  << "" << 2;
        QTest::newRow("nothing at all") << QByteArray() << "" << 5;
        QTest::newRow("not a number")
            << QByteArray("[OPERADORStyles]\r\nStyles=abc\r\n") << "" << 1;
        QTest::newRow("too big for 16 bits")
            << QByteArray("[OPERADORStyles]\r\nStyles=99999\r\n[UtilVexBar_EMPRESA1]\r\n"
                          "Estilo=3\r\n")
            << "" << 4;
    }

    void styleFromTheSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, suite);
        QFETCH(int, expected);
        testsupport::TestEnv env;
        if (!ini.isEmpty())
            cbtest::WriteFile(env.path("kx000pr.ini"), ini);
        EnvVar user("USERNAME", "operador"), pc("COMPUTERNAME", "pc01");
        CommandLine cl(QStringLiteral("@dbname=Empresa1;"));
        SuiteAnswer answer(suite);
        // The overflow is logged on each of the two readings below.
        if (QByteArray(QTest::currentDataTag()) == "too big for 16 bits")
            for (int i = 0; i < 2; ++i)
                QTest::ignoreMessage(
                    QtWarningMsg,
                    QRegularExpression("^ObtieneEstiloBarra: section: error 6 .*Desbordamiento"));
        QCOMPARE(Mod::ObtieneEstiloBarra(QString(), QString()), expected);
        // The bar applies the same style when its context names change.
        UtilVex bar;
        bar.ContextUserName(" operador ");
        QCOMPARE(int(bar.Estilo()), expected);
    }

    void contextNamesChooseTheSection()
    {
        testsupport::TestEnv env;
        cbtest::WriteFile(env.path("kx000pr.ini"),
                          "[ANA_VENTASStyles]\nStyles=3\n[BETOStyles]\nStyles=0\n");
        EnvVar user("USERNAME", "beto");
        CommandLine cl(QStringLiteral("@dbname=Ventas;"));
        SuiteAnswer answer("");
        QCOMPARE(Mod::ObtieneEstiloBarra("ana", "ventas"), 4);
        QCOMPARE(Mod::ObtieneEstiloBarra("", ""), 1);
        QCOMPARE(Mod::MapeaEstiloSuite(6), 2);
    }

    void captionFont()
    {
        testsupport::TestEnv env;
        EnvVar user("USERNAME", "operador");
        CommandLine cl(QStringLiteral("@dbname=Empresa1;"));
        cbtest::WriteFile(env.path("kx000pr.ini"), "[OPERADOR_EMPRESA1Font]\nFont=Tahoma\n");
        {
            UtilVex bar;
            QCOMPARE(bar.CaptionFontName(), QString("Tahoma"));
        }
        cbtest::WriteFile(env.path("kx000pr.ini"), "[OPERADOR_EMPRESA1Font]\nFont=\n");
        UtilVex bar;
        QCOMPARE(bar.CaptionFontName(), QString("Segoe UI"));
    }

    // The face the settings name is the one drawn, also after the bar is repainted; a face
    // the machine lacks is drawn in the narrow one.
    void captionFaceDrawn()
    {
        if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif"))
            || !QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed"))
            || QFontDatabase::hasFamily(QStringLiteral("Segoe UI")))
            QSKIP("needs DejaVu Serif and DejaVu Sans Condensed, and no Segoe UI");
        testsupport::TestEnv env;
        EnvVar user("USERNAME", "operador");
        CommandLine cl(QStringLiteral("@dbname=Empresa1;"));
        const auto dibujo = [&](const char *cara) {
            cbtest::WriteFile(env.path("kx000pr.ini"),
                              QByteArray("[OPERADOR_EMPRESA1Font]\nFont=") + cara + "\n");
            UtilVex bar;
            bar.ReadProperties(UtilVex::DatosDisenoHost());
            bar.resize(700, 72);
            bar.grab();
            bar.SetItemEnabled(QStringLiteral("GRABAR"), false);
            bar.SetItemEnabled(QStringLiteral("GRABAR"), true);
            return bar.grab().toImage();
        };
        const QImage angosta = dibujo("DejaVu Sans Condensed");
        QCOMPARE(dibujo("Tahoma"), angosta);
        QVERIFY(dibujo("DejaVu Serif") != angosta);
    }

    void iconFolderFromPathSistema_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected"); // "<program>" is the program folder
        QTest::newRow("no separator") << QByteArray("[BoreaGestion]\nPathSistema=D:\\Programas\n")
                                      << "D:\\Programas/img_menu/";
        QTest::newRow("trailing slash")
            << QByteArray("[BoreaGestion]\nPathSistema=D:/Prog/\n") << "D:/Prog/img_menu/";
        QTest::newRow("blank") << QByteArray("[BoreaGestion]\nPathSistema=   \n")
                               << "<program>img_menu/";
        QTest::newRow("missing") << QByteArray() << "<program>img_menu/";
    }

    void iconFolderFromPathSistema()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        testsupport::TestEnv env;
        if (!ini.isEmpty())
            cbtest::WriteFile(env.path("kx000pr.ini"), ini);
        UtilVex bar;
        commandbar::PropertyBag bag;
        bag.WriteProperty("ImageFolder", "C:\\guardado\\"); // never read back
        bar.ReadProperties(bag);
        expected.replace("<program>", env.folder());
        QCOMPARE(bar.ImageFolder(), expected);
    }
};

PLANOR_TEST_CLASS(TstStyles)
#include "tst_styles.moc"
