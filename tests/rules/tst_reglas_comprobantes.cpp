// Voucher types: numbering of a letter, the letter of a customer's voucher, incoming
// vouchers, writing back the last number, and the display form of a voucher number.

#include "EmpresaReglas.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"

#include <QTest>

using rules::KXDLL;
using rules::Lbc_Asiento;

namespace {

// Builds one INSERT into TA_COMPROBANTES. Columnas and valores are pasted straight after Letras
// and the letters value, so each must start with a comma or be empty: tipo("LIBR", "COMPRAS", "",
// QString(), QString()) gives "(CODIGO, SISTEMA, Letras) VALUES ('LIBR', 'COMPRAS', '')". Values
// are pasted as written, so text values must carry their own quotes.
QString tipo(const QString &codigo, const QString &sistema, const QString &letras,
             const QString &columnas, const QString &valores)
{
    // The arg list starts with columnas, so it fills %1, and the four values that follow fill %2
    // to %5 in order.
    return QStringLiteral("INSERT INTO TA_COMPROBANTES (CODIGO, SISTEMA, Letras%1) "
                          "VALUES ('%2', '%3', '%4'%5)")
        .arg(columnas, codigo, sistema, letras, valores);
}

// Every test loads these statements into a fresh EmpresaReglas, so a write in one test never
// reaches another.
QStringList datos()
{
    // The FA row below pairs these eight columns with 3, 123, 1, 9000, 1, 0, 0, 0: letter A has
    // branch 3 and last number 123, and B is all zero apart from branch 1. The two values after
    // them put 6 and 70 in M_SUC_DEFAULT and M_ULTIMO_NRO.
    const QString numeracionAB = ", A_SUC_DEFAULT, A_ULTIMO_NRO, A_NRO_DESDE, A_NRO_HASTA, "
                                 "B_SUC_DEFAULT, B_ULTIMO_NRO, B_NRO_DESDE, B_NRO_HASTA";
    // Booklet rows for '  FA': booklet 2 is unit 1 with branch 4 and number 50, booklet 1 is unit
    // 2 with branch 5 and number 60 (M: 6 and 70), and booklet 3 is unit 1 with branch 8 and
    // number 80. The Lbc_Asiento rows of datosComprobante pick among these by booklet and unit.
    return {
        EmpresaReglas::config("PERIODO", "2024"),
        // Stored right-aligned, as the look-ups pass the code.
        tipo("  FA", "VENTAS", "AB", numeracionAB + ", M_SUC_DEFAULT, M_ULTIMO_NRO",
             ", 3, 123, 1, 9000, 1, 0, 0, 0, 6, 70"),
        // Only B numbered; nothing numbered; stored left-aligned; without letters.
        tipo("  NB", "VENTAS", "AB", numeracionAB, ", 0, 0, 0, 0, 0, 5, 0, 0"),
        tipo("  RE", "COMPRAS", "A", ", A_ULTIMO_NRO, A_NRO_DESDE, A_NRO_HASTA", ", 0, 0, 0"),
        tipo("ORDP", "COMPRAS", "A", ", A_ULTIMO_NRO, A_NRO_DESDE, A_NRO_HASTA", ", 3, 0, 0"),
        tipo("LIBR", "COMPRAS", "", QString(), QString()),
        // Letters M and R, whose columns the table carries: only R numbered.
        tipo("MRTY", "VENTAS", "MR",
             ", M_ULTIMO_NRO, M_NRO_DESDE, M_NRO_HASTA, R_ULTIMO_NRO, R_NRO_DESDE, R_NRO_HASTA",
             ", 0, 0, 0, 0, 7, 0"),
        // A letter list with a character that names no numbering columns.
        tipo("RARO", "VENTAS", "A;", ", A_ULTIMO_NRO, A_NRO_DESDE, A_NRO_HASTA", ", 0, 0, 0"),
        // Booklets by business unit.
        "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, UNEGOCIO, A_SUC_DEFAULT, A_ULTIMO_NRO) "
        "VALUES ('  FA', 2, '   1', 4, 50)",
        "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, UNEGOCIO, A_SUC_DEFAULT, A_ULTIMO_NRO, "
        "M_SUC_DEFAULT, M_ULTIMO_NRO) VALUES ('  FA', 1, '   2', 5, 60, 6, 70)",
        "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, UNEGOCIO, A_SUC_DEFAULT, A_ULTIMO_NRO) "
        "VALUES ('  FA', 3, '   1', 8, 80)",
    };
}

} // namespace

// Each test opens a ScriptedDialogs that records every message box shown. Tests that expect no box
// check that it stays empty, and tests that expect a box script one reply and then check the box's
// title or buttons.
class TstReglasComprobantes : public QObject {
    Q_OBJECT
private slots:
    // The expected form pads the branch to four digits and the number to eight, joins them with a
    // dash, and adds the first character of the letter.
    void formatoNroComprobante_data()
    {
        QTest::addColumn<QString>("sucursal");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("forma");
        QTest::newRow("plain") << "1"
                               << "123"
                               << "A"
                               << "0001-00000123A";
        // A branch longer than four digits is kept whole, not cut.
        QTest::newRow("branch not cut") << "12345"
                                        << "7"
                                        << "B"
                                        << "12345-00000007B";
        // A branch that does not start with a digit, and an empty number, both count as 0 and are
        // padded to zeros.
        QTest::newRow("not numbers count 0") << "X1"
                                             << ""
                                             << "C"
                                             << "0000-00000000C";
        // The sign stays in front of the padding, "-5" becomes "-0005", and only the first letter
        // of "AB" is kept.
        QTest::newRow("sign before zeros, one letter") << "-5"
                                                       << "1"
                                                       << "AB"
                                                       << "-0005-00000001A";
        // With no letter a blank takes its place, so the result keeps the same width.
        QTest::newRow("no letter gives a blank") << "1"
                                                 << "1"
                                                 << ""
                                                 << "0001-00000001 ";
        // Leading blanks are skipped and reading stops at the first non-digit, so " 2x" gives 2
        // and "42abc" gives 42.
        QTest::newRow("leading number only") << " 2x"
                                             << "42abc"
                                             << "M"
                                             << "0002-00000042M";
    }

    void formatoNroComprobante()
    {
        QFETCH(QString, sucursal);
        QFETCH(QString, numero);
        QFETCH(QString, letra);
        QFETCH(QString, forma);
        QCOMPARE(rules::FormatoNroComprobante(sucursal, numero, letra), forma);
    }

    // Salida holds branch, number and letter after the call. The test passes "s" and "n" in, so a
    // row that expects them back means the member left its outputs untouched.
    void datosComprobante_data()
    {
        QTest::addColumn<bool>("asiento");
        QTest::addColumn<QString>("tc");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("uneg");
        QTest::addColumn<QStringList>("salida"); // suc, Nro, L
        const auto fila = [](const char *nombre, bool asiento, const char *tc, const char *letra,
                             const char *uneg, const QStringList &salida) {
            QTest::newRow(nombre) << asiento << QString(tc) << QString(letra) << QString(uneg)
                                  << salida;
        };
        // " FA " still finds the row stored as '  FA', so the code is matched after alignment;
        // branch 3 and last number 123 come from the A columns, padded to four and eight digits.
        fila("kx letter A", false, " FA ", "A", "", {"0003", "00000123", "A"});
        // A lowercase b reads the B columns (branch 1, number 0), and the letter comes back in the
        // case it was given.
        fila("kx letter b keeps case", false, "FA", "b", "", {"0001", "00000000", "b"});
        // KXDLL does not accept M, even though FA has M columns, and it does not accept D either.
        // The outputs stay as passed.
        fila("kx M not accepted", false, "FA", "M", "", {"s", "n", "M"});
        fila("kx D not accepted", false, "FA", "D", "", {"s", "n", "D"});
        // An empty letter, a letter with a trailing blank, and two letters are all refused, and
        // the outputs are left as they were.
        fila("kx empty letter", false, "FA", "", "", {"s", "n", ""});
        fila("kx letter with blank", false, "FA", "A ", "", {"s", "n", "A "});
        fila("kx letters not within the list", false, "FA", "BA", "", {"s", "n", "BA"});
        // An unknown code clears all three outputs to empty, instead of leaving them as they were.
        fila("kx code missing", false, "ZZ", "A", "", {"", "", ""});
        // With no unit, the lowest booklet is 1, which gives branch 5 and number 60.
        fila("lbc lowest booklet", true, "FA", "A", "", {"0005", "00000060", "A"});
        // Unit 1 has booklets 2 and 3, and the lowest of them, 2, gives branch 4 and number 50.
        fila("lbc unit's lowest booklet", true, "FA", "A", "1", {"0004", "00000050", "A"});
        // Unit 9 has no booklet, so the result falls back to booklet 1, as in the row with no
        // unit.
        fila("lbc unit without booklet", true, "FA", "A", "9", {"0005", "00000060", "A"});
        // Lbc_Asiento accepts m, unlike KXDLL, and reads booklet 1's M columns: branch 6, number
        // 70.
        fila("lbc m accepted", true, "FA", "m", "", {"0006", "00000070", "m"});
        fila("lbc D not accepted", true, "FA", "D", "", {"s", "n", "D"});
        // An unknown code clears the outputs even when a unit is given.
        fila("lbc code missing", true, "ZZ", "A", "2", {"", "", ""});
    }

    void datosComprobante()
    {
        QFETCH(bool, asiento);
        QFETCH(QString, tc);
        QFETCH(QString, letra);
        QFETCH(QString, uneg);
        QFETCH(QStringList, salida);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        // The outputs start as sentinels so that the comparison can tell an untouched value from
        // one that was written.
        QString suc = QStringLiteral("s"), nro = QStringLiteral("n"), l = letra;
        if (asiento) {
            Lbc_Asiento lbc;
            lbc.DatosComprobante(tc, suc, nro, l, uneg);
        } else {
            KXDLL kx;
            kx.DatosComprobante(tc, suc, nro, l);
        }
        QCOMPARE(QStringList({suc, nro, l}), salida);
        // No row of the table may raise a message box, not even the refused or missing cases.
        QVERIFY(guion.shown().empty());
    }

    // Letters are looked for within the accepted list: "ab" is found there, so the member
    // reads its numbering columns, which do not exist, and its guard reports it.
    void letrasDentroDeLaLista()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        // The guard's box is answered with Abort. After that, the member must return without
        // writing any output.
        guion.expectMsgBox(QString(), platform::vbAbort);
        QString suc = QStringLiteral("s"), nro = QStringLiteral("n"), l = QStringLiteral("ab");
        KXDLL kx;
        kx.DatosComprobante(QStringLiteral("FA"), suc, nro, l);
        QVERIFY(guion.allUsed());
        // The guard's title names the member that failed.
        QVERIFY(guion.last().title.contains(QLatin1String("DatosComprobante")));
        QCOMPARE(QStringList({suc, nro, l}), QStringList({"s", "n", "ab"}));
    }

    // Condiva becomes the company's CONDIVA setting, and cliente is the customer's condition
    // passed to DeterminaLetra.
    void determinaLetra_data()
    {
        QTest::addColumn<QString>("condiva"); // "-" leaves the key out
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("letra");
        QTest::newRow("RI to RI") << "1"
                                  << "1"
                                  << "A";
        // When the company is "1", any customer condition other than "3" gives A, including "2",
        // empty and text. Only "3" gives B.
        QTest::newRow("RI to 2") << "1"
                                 << "2"
                                 << "A";
        QTest::newRow("RI to final consumer") << "1"
                                              << "3"
                                              << "B";
        QTest::newRow("RI, empty condition") << "1"
                                             << ""
                                             << "A";
        // A company condition of " 1 " with blanks still counts as "1".
        QTest::newRow("RI, text condition") << " 1 "
                                            << "x"
                                            << "A";
        // A missing key and an empty key both give Z, whatever the customer is.
        QTest::newRow("key missing") << "-"
                                     << "3"
                                     << "Z";
        QTest::newRow("key empty") << ""
                                   << "3"
                                   << "Z";
        // Any company condition that is not "1" gives C, whatever the customer is.
        QTest::newRow("not RI") << "2"
                                << "1"
                                << "C";
        QTest::newRow("not RI, any customer") << "6"
                                              << "3"
                                              << "C";
    }

    void determinaLetra()
    {
        QFETCH(QString, condiva);
        QFETCH(QString, cliente);
        QFETCH(QString, letra);
        // The setting is added only when the row does not ask to leave it out, so a missing key
        // and an empty one are tested apart.
        QStringList d = datos();
        if (condiva != QLatin1String("-"))
            d << EmpresaReglas::config("CONDIVA", condiva);
        EmpresaReglas empresa(d);
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        Lbc_Asiento lbc;
        // Both classes must give the same letter from the same data.
        QCOMPARE(kx.DeterminaLetra(cliente), letra);
        QCOMPARE(lbc.DeterminaLetra(cliente), letra);
        QVERIFY(guion.shown().empty());
    }

    void comprobanteEntrada_data()
    {
        QTest::addColumn<QString>("tc");
        QTest::addColumn<bool>("kx");
        QTest::addColumn<bool>("lbc");
        // KXDLL looks the code up as given: aligned codes are not found and count as incoming.
        QTest::newRow("numbered A") << "FA" << true << false;
        // NB has only B_ULTIMO_NRO set, to 5, and that is enough for Lbc_Asiento to call it
        // numbered.
        QTest::newRow("only B numbered") << "NB" << true << false;
        // All of RE's A columns are zero, so both members call it incoming.
        QTest::newRow("nothing numbered") << "RE" << true << true;
        // ORDP is stored without padding, so KXDLL finds it too, and its A_ULTIMO_NRO of 3 makes
        // it numbered for both.
        QTest::newRow("stored unaligned, numbered") << "ORDP" << false << false;
        // LIBR has no letters: KXDLL treats it as incoming and Lbc_Asiento does not.
        QTest::newRow("without letters") << "LIBR" << true << false;
        // MRTY sets only R_NRO_DESDE, to 7. Both members count that as numbered.
        QTest::newRow("letters M and R") << "MRTY" << false << false;
        QTest::newRow("not in the table") << "ZZ" << true << false;
        // Fcc is incoming for both, while nc is incoming only for KXDLL. Neither code is in
        // TA_COMPROBANTES.
        QTest::newRow("fixed list: fcc") << "fcc" << true << true;
        QTest::newRow("fixed list: nc") << "nc" << true << false;
    }

    void comprobanteEntrada()
    {
        QFETCH(QString, tc);
        QFETCH(bool, kx);
        QFETCH(bool, lbc);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        KXDLL k;
        Lbc_Asiento a;
        QCOMPARE(k.ComprobanteEntrada(tc), kx);
        QCOMPARE(a.ComprobanteEntrada(tc), lbc);
        QVERIFY(guion.shown().empty());
    }

    void letraExtraniaNoNombraColumnas()
    {
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        // The ';' in the letter list makes KXDLL raise its guard. The box text must contain
        // "(3265)", and the box is answered with Abort.
        guion.expectMsgBox(QStringLiteral("(3265)"), platform::vbAbort);
        KXDLL kx;
        // After the abort, the member reports the type as not incoming.
        QVERIFY(!kx.ComprobanteEntrada(QStringLiteral("RARO")));
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.last().title.contains(QStringLiteral("ComprobanteEntrada")), true);
    }

    void grabaUltimoCpte()
    {
        // The same code in another system: only the row of the system given is written.
        EmpresaReglas empresa(
            datos() << tipo("  FA", "COMPRAS", "A", ", A_SUC_DEFAULT, A_ULTIMO_NRO", ", 9, 999"));
        testsupport::ScriptedDialogs guion;
        KXDLL kx;
        // The padded code "FA " and system " VENTAS " still reach the '  FA' VENTAS row. The
        // lowercase letter a writes the A column, and the branch "9" given here does not replace
        // A_SUC_DEFAULT.
        kx.GrabaUltimoCpte(QStringLiteral("FA "), QStringLiteral(" VENTAS "), QStringLiteral("9"),
                           QStringLiteral("124"), QStringLiteral("a"));
        QVERIFY(guion.shown().empty());
        // Reads one column of the '  FA' row for a system. The column and system names are pasted
        // into the SQL as given.
        const auto col = [&](const QString &c, const QString &sistema = QStringLiteral("VENTAS")) {
            return empresa.valor(QStringLiteral("SELECT %1 FROM TA_COMPROBANTES WHERE "
                                                "CODIGO = '  FA' AND SISTEMA = '%2'")
                                     .arg(c, sistema));
        };
        QCOMPARE(col("A_ULTIMO_NRO").toInt(), 124);
        // Only A_ULTIMO_NRO changes: the range 1 to 9000, branch 3 and M's 70 keep their values.
        QCOMPARE(col("A_NRO_DESDE").toInt(), 1);
        QCOMPARE(col("A_NRO_HASTA").toInt(), 9000);
        QCOMPARE(col("A_SUC_DEFAULT").toInt(), 3);
        QCOMPARE(col("M_ULTIMO_NRO").toInt(), 70);
        // The COMPRAS row with the same code keeps 999 and gets no timestamp.
        QCOMPARE(col("A_ULTIMO_NRO", "COMPRAS").toInt(), 999);
        const QDateTime sello = col("fechahora_modificacion").toDateTime();
        QVERIFY(sello.isValid());
        // The write stamps fechahora_modificacion with the current time. A 120-second margin
        // allows for clock and test delay.
        QVERIFY(qAbs(sello.secsTo(QDateTime::currentDateTime())) < 120);
        QVERIFY(col("fechahora_modificacion", "COMPRAS").isNull());

        // Letter M has its columns too: written like any other.
        kx.GrabaUltimoCpte(QStringLiteral("FA"), QStringLiteral("VENTAS"), QString(),
                           QStringLiteral("71"), QStringLiteral("M"));
        // An empty branch and letter M still write M_ULTIMO_NRO, again without a box.
        QCOMPARE(col("M_ULTIMO_NRO").toInt(), 71);
        QVERIFY(guion.shown().empty());
    }

    // A missing type or system, or a letter that is not one, goes to the guard: one box
    // with Retry and Ignore, whatever the answer; nothing is written.
    void grabaUltimoCpteSinFilaOLetraAjena_data()
    {
        QTest::addColumn<QString>("tc");
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<int>("respuesta");
        QTest::newRow("no such type") << "ZZ"
                                      << "VENTAS"
                                      << "A"
                                      << "No existe el comprobante" << int(platform::vbAbort);
        // FA exists, but not under system STOCK, so the type counts as missing.
        QTest::newRow("no such system, ignored")
            << "FA"
            << "STOCK"
            << "A"
            << "No existe el comprobante" << int(platform::vbIgnore);
        // A letter text that names a column is refused as "no es una letra" and is not used to
        // build the write.
        QTest::newRow("text naming a column") << "FA"
                                              << "VENTAS"
                                              << "A_NRO_DESDE=1,B"
                                              << "no es una letra" << int(platform::vbAbort);
        QTest::newRow("text naming a column, ignored")
            << "FA"
            << "VENTAS"
            << "A_NRO_DESDE=1,B"
            << "no es una letra" << int(platform::vbIgnore);
    }

    void grabaUltimoCpteSinFilaOLetraAjena()
    {
        QFETCH(QString, tc);
        QFETCH(QString, sistema);
        QFETCH(QString, letra);
        QFETCH(QString, aviso);
        QFETCH(int, respuesta);
        EmpresaReglas empresa(datos());
        testsupport::ScriptedDialogs guion;
        // Aviso is the text the box must carry, and respuesta is the scripted reply: Abort in some
        // rows, Ignore in others.
        guion.expectMsgBox(aviso, respuesta);
        KXDLL kx;
        kx.GrabaUltimoCpte(tc, sistema, QString(), QStringLiteral("555"), letra);
        QVERIFY(guion.allUsed());
        // Exactly one box is shown, even when the answer is Ignore.
        QCOMPARE(guion.shown().size(), size_t(1));
        // The low four bits of the box's buttons must be the Abort, Retry and Ignore set.
        QCOMPARE(guion.last().buttons & 0xF, int(platform::vbAbortRetryIgnore));
        // No row got a timestamp or the number 555 in its A or M last-number column.
        QCOMPARE(empresa
                     .valor("SELECT COUNT(*) FROM TA_COMPROBANTES WHERE "
                            "fechahora_modificacion IS NOT NULL OR A_ULTIMO_NRO = 555 "
                            "OR M_ULTIMO_NRO = 555")
                     .toInt(),
                 0);
        // A_NRO_DESDE keeps its 1, so the text naming that column changed nothing.
        QCOMPARE(empresa
                     .valor("SELECT A_NRO_DESDE FROM TA_COMPROBANTES WHERE "
                            "CODIGO = '  FA' AND SISTEMA = 'VENTAS'")
                     .toInt(),
                 1);
    }
};

PLANOR_TEST_CLASS(TstReglasComprobantes)
#include "tst_reglas_comprobantes.moc"
