/*
 * Checks how switches are read from a startup command line. LeeParametro finds a named switch and
 * returns its text, and LeeParametros gathers the switches into a ParametrosLinea. EsVerdadero and
 * QuitaHastaBarra each convert a single text. The data rows fix the exact text each case yields,
 * including when one switch name lies inside another.
 */
#include "TestRegistry.h"

#include "startup/KXStuffContable.h"

#include <QTest>

using namespace startup;

class TstLineaComando : public QObject {
    Q_OBJECT
private slots:
    void switches_data()
    {
        QTest::addColumn<QString>("linea");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("valor");
        // The switches are separated by semicolons, with blanks and a bare KXCALLER word among
        // them. Names here are written in other cases than the ones asked for, so the match
        // ignores case.
        const QString suite = QStringLiteral(
            " ; @server=SRV01\\SQL2008; @dbname=EMPRESA; @usuario=juan; @Password=x1; "
            "@ParametroAdicional=7; KXCALLER ;");
        QTest::newRow("suite form, server") << suite << "@Server"
                                            << "SRV01\\SQL2008";
        QTest::newRow("suite form, extra") << suite << "@ParametroAdicional"
                                           << "7";
        QTest::newRow("caps and blanks around =") << "@SERVER = srv ;@DbName=E;"
                                                  << "@Server"
                                                  << "srv";
        // The value is the text after the name up to the next ;, with every = removed and the ends
        // trimmed, so ab=cd reads abcd.
        QTest::newRow("= inside a value is dropped") << "@Password=ab=cd;"
                                                     << "@Password"
                                                     << "abcd";
        QTest::newRow("last switch without ;") << "@DbName=E;@Caja=3"
                                               << "@Caja"
                                               << "";
        // Without its ; the value runs on through the next switch, so M1 @Caja=3 loses its = and
        // reads M1 @Caja3.
        QTest::newRow("missing ; runs to the next one") << "@Menu=M1 @Caja=3;@Server=S;"
                                                        << "@Menu"
                                                        << "M1 @Caja3";
        QTest::newRow("the next switch still reads") << "@Menu=M1 @Caja=3;@Server=S;"
                                                     << "@Caja"
                                                     << "3";
        QTest::newRow("first occurrence wins") << "@Caja=1;@Caja=2;"
                                               << "@Caja"
                                               << "1";
        QTest::newRow("absent") << "@Server=S;"
                                << "@DbName"
                                << "";
        QTest::newRow("empty line") << ""
                                    << "@Server"
                                    << "";
        // The name matches as a plain substring, so @Usuario is first found inside @UsuarioLogeado
        // and yields the rest, Logeado=ana, with its = dropped.
        QTest::newRow("@Usuario inside @UsuarioLogeado") << "@UsuarioLogeado=ana;@Usuario=juan;"
                                                         << "@Usuario"
                                                         << "Logeadoana";
    }

    void switches()
    {
        QFETCH(QString, linea);
        QFETCH(QString, nombre);
        QFETCH(QString, valor);
        QCOMPARE(LeeParametro(linea, nombre), valor);
    }

    void loggedUserDefaultsToLogin()
    {
        // usuarioLogeado falls back to usuario when its switch is absent or blank.
        QCOMPARE(LeeParametros("@Usuario=juan;@Password=x;").usuarioLogeado, QString("juan"));
        QCOMPARE(LeeParametros("@Usuario=juan;@UsuarioLogeado= ;").usuarioLogeado,
                 QString("juan"));
        const ParametrosLinea p = LeeParametros("@Usuario=juan;@UsuarioLogeado=ana;");
        QCOMPARE(p.usuario, QString("juan"));
        QCOMPARE(p.usuarioLogeado, QString("ana"));
        // The suite puts @Usuario first; the other order spoils the login only.
        const ParametrosLinea q = LeeParametros("@UsuarioLogeado=ana;@Usuario=juan;");
        QCOMPARE(q.usuarioLogeado, QString("ana"));
        // Here @Usuario is found inside @UsuarioLogeado first, as in the switches rows.
        QCOMPARE(q.usuario, QString("Logeadoana"));
    }

    void smallConversions()
    {
        // Only these texts read false; a leading blank, NO and the empty text all read true.
        for (const char *falso : {"falso", "FALSE", "0"})
            QVERIFY2(!EsVerdadero(falso), falso);
        for (const char *verdadero : {" 0", "NO", "", "SI"})
            QVERIFY2(EsVerdadero(verdadero), verdadero);
        QCOMPARE(QuitaHastaBarra("SRV"), QString("SRV"));
        // Everything up to and including the first / is dropped; with no / the text is kept whole.
        QCOMPARE(QuitaHastaBarra("a/b/c"), QString("b/c"));
        QCOMPARE(QuitaHastaBarra("a/"), QString());
    }
};

PLANOR_GUILESS_TEST_CLASS(TstLineaComando)
#include "tst_lineacomando.moc"
