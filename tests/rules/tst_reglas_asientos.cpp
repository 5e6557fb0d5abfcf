// Journal-entry numbering, entry-number display forms, vouchers in the journal, the
// operative-date check and the validation of a voucher with its chains of questions.

#include "EmpresaReglas.h"
#include "TestRegistry.h"

#include "data/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/VbError.h"
#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"

#include <QTest>

using rules::KXDLL;
using rules::Lbc_Asiento;

namespace {

// TIPO_REG value for journal lines that are numbered together with the entries outside
// sub-journals, as numeracionMarcadorYSinonimo checks.
const QString kMarcador = QString(QChar(0x00FF)) + QStringLiteral("RS");

// One MV_ASIENTOS line. An empty tc, numeroCpte or cabCuenta is written as NULL, and secuencia
// lets two lines share one entry number.
struct Linea {
    QString periodo;
    int mes;
    int numero;
    QString tipoReg;
    QString tc = QString();
    QString numeroCpte = QString();
    QString cabCuenta = QString();
    int secuencia = 1;
};

QString inserta(const Linea &l)
{
    // Qt fills the lowest placeholder numbers first. The four single arg calls fill %1 to %4, the
    // three-value call fills %5, %6 and %7, and the last call fills %8, the sequence. Account
    // 110101, the date, branch 0001, letter A and ESRESUMEN 0 are the same on every line.
    return QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], "
                          "TIPO_REG, CUENTA, SECUENCIA, FECHA, TC, SUCURSAL, NUMERO, LETRA, "
                          "CABCUENTA, ESRESUMEN) VALUES ('%1', %2, %3, '%4', '110101', %8, "
                          "'2024-03-15T00:00:00', %5, '0001', %6, 'A', %7, 0)")
        .arg(l.periodo)
        .arg(l.mes)
        .arg(l.numero)
        .arg(l.tipoReg)
        .arg(l.tc.isEmpty() ? QStringLiteral("NULL") : u'\'' + l.tc + u'\'',
             l.numeroCpte.isEmpty() ? QStringLiteral("NULL") : u'\'' + l.numeroCpte + u'\'',
             l.cabCuenta.isEmpty() ? QStringLiteral("NULL") : u'\'' + l.cabCuenta + u'\'')
        .arg(l.secuencia);
}

QStringList numeracion()
{
    return {EmpresaReglas::config("PERIODO", "2024"),
            inserta({"2024", 3, 1, ""}),
            inserta({"2024", 3, 41, ""}),
            inserta({"2024", 3, 30, kMarcador}),
            inserta({"2024", 3, 90, "VTAS"}),
            inserta({"2023", 3, 200, ""})};
}

QStringList comprobantes()
{
    // FA is stored as 'FALSO' and FN as 'false', and both renumber in cadenasDeRespuestas, while
    // FS with 'SI' keeps its numbers. The codes are stored with two leading blanks, yet callers
    // pass them bare or with other blanks. FA and FS belong to sub-journal VTAS, and fechaValidada
    // checks against the FECHAOPERDESDE and FECHAOPERHASTA range.
    return {
        EmpresaReglas::config("PERIODO", "2024"),
        EmpresaReglas::config("FECHAOPERDESDE", "01/01/2024"),
        EmpresaReglas::config("FECHAOPERHASTA", "30/06/2024"),
        "INSERT INTO TA_COMPROBANTES (CODIGO, SISTEMA, ModificaNumeracion) "
        "VALUES ('  FA', 'VENTAS', 'FALSO')",
        "INSERT INTO TA_COMPROBANTES (CODIGO, SISTEMA, ModificaNumeracion) "
        "VALUES ('  FN', 'VENTAS', 'false')",
        "INSERT INTO TA_COMPROBANTES (CODIGO, SISTEMA, ModificaNumeracion) "
        "VALUES ('  FS', 'VENTAS', 'SI')",
        "INSERT INTO MA_SUBDIARIOSCOMPROBANTES (SUBDIARIO, TC) VALUES ('VTAS', 'FA')",
        "INSERT INTO MA_SUBDIARIOSCOMPROBANTES (SUBDIARIO, TC) VALUES ('VTAS', 'FS')",
        // FA 41, 42 and 43 are used; FS 41 in a sub-journal entry, FS 60 outside; a type
        // missing from the voucher types; OP for the journal searches.
        inserta({"2024", 3, 125, "VTAS", "  FA", "00000041"}),
        inserta({"2024", 3, 126, "VTAS", "  FA", "00000042"}),
        inserta({"2024", 3, 127, "VTAS", "  FA", "00000043"}),
        inserta({"2024", 3, 125, "VTAS", "  FS", "00000041", QString(), 2}),
        inserta({"2024", 3, 7, "", "  FS", "00000060"}),
        inserta({"2024", 3, 5, "", "  ZZ", "00000010"}),
        inserta({"2024", 3, 41, "", "  FN", "00000041"}),
        inserta({"2024", 3, 41, kMarcador, "OP", "00000041", "PROV1"}),
        inserta({"2023", 3, 41, "", "OP", "00000050"}),
    };
}

} // namespace

class TstReglasAsientos : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls cleanup after every test function. numeracionMarcadorYSinonimo switches
    // confidentiality on, and this turns it off for the slots that follow.
    void cleanup() { data::gConfidencialidad = false; }

    // A sub-journal name is trimmed, so " VTAS " gives 91. A period is read by its leading number,
    // so 2023abc counts as 2023. A month with no entries starts at 1, and an empty record type
    // numbers like an omitted one.
    void ultimoNumeroAsiento_data()
    {
        QTest::addColumn<int>("mes");
        QTest::addColumn<QString>("tipoReg"); // "*": left out
        QTest::addColumn<QString>("periodo"); // "*": the instance's
        QTest::addColumn<int>("siguiente");
        QTest::newRow("outside sub-journals") << 3 << "*"
                                              << "*" << 42;
        QTest::newRow("empty record type") << 3 << ""
                                           << "*" << 42;
        QTest::newRow("sub-journal") << 3 << " VTAS "
                                     << "*" << 91;
        QTest::newRow("the marker itself") << 3 << kMarcador << "*" << 31;
        QTest::newRow("month without entries") << 4 << "*"
                                               << "*" << 1;
        QTest::newRow("other period") << 3 << "*"
                                      << "2023" << 201;
        QTest::newRow("period's leading number") << 3 << "*"
                                                 << "2023abc" << 201;
    }

    void ultimoNumeroAsiento()
    {
        QFETCH(int, mes);
        QFETCH(QString, tipoReg);
        QFETCH(QString, periodo);
        QFETCH(int, siguiente);
        EmpresaReglas empresa(numeracion());
        testsupport::ScriptedDialogs guion;
        Lbc_Asiento lbc;
        // "*" becomes an empty optional, which leaves the argument out of the call.
        const auto tr =
            tipoReg == QLatin1String("*") ? std::nullopt : std::optional<QVariant>(tipoReg);
        const auto pe =
            periodo == QLatin1String("*") ? std::nullopt : std::optional<QVariant>(periodo);
        QCOMPARE(lbc.UltimoNumeroAsiento(mes, tr, pe), siguiente);
        // Numbering shows no box in any row.
        QVERIFY(guion.shown().empty());
    }

    void numeracionMarcadorYSinonimo()
    {
        EmpresaReglas empresa(numeracion());
        testsupport::ScriptedDialogs guion;
        Lbc_Asiento lbc;
        // Entries marked U+00FF "RS" count among those outside sub-journals.
        empresa.ejecuta("DELETE FROM MV_ASIENTOS WHERE TIPO_REG = ''");
        // With the empty-type lines gone, only the marker line at 30 remains outside sub-journals,
        // so the next number is 31.
        QCOMPARE(lbc.UltimoNumeroAsiento(3), 31);
        // A user who reads the journal through a narrower synonym still numbers over all
        // lines.
        empresa.ejecuta("DROP VIEW SS_MV_ASIENTOS");
        // The view now returns no rows, and the user is non-admin with confidentiality on. The
        // answer is still 91, so numbering does not read through that view.
        empresa.ejecuta("CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS WHERE 1 = 0");
        data::gDB().gEsAdmin = false;
        data::gConfidencialidad = true;
        QCOMPARE(lbc.UltimoNumeroAsiento(3, QVariant(QStringLiteral("VTAS"))), 91);
        // A month that is not a number never reaches the statement.
        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        // A month that is not a whole number raises a box whose prompt holds "entero". Here it is
        // answered with Abort, and the call gives 0.
        QCOMPARE(lbc.UltimoNumeroAsiento(QStringLiteral("3 OR 1=1")), 0);
        QVERIFY(guion.allUsed());
    }

    void formasDelNumero()
    {
        EmpresaReglas empresa(numeracion());
        Lbc_Asiento lbc;
        const QDateTime marzo(QDate(2024, 3, 15), QTime(0, 0));
        const QDateTime diciembre(QDate(2024, 12, 1), QTime(0, 0));
        // The display form is the two-digit month of the date, a dash and the number zero-padded
        // to seven digits. A longer number is kept whole, as 12-12345678 shows. Text holding a
        // number is accepted, and other text throws.
        QCOMPARE(lbc.FormatDisplayNroAsiento(123, marzo), QStringLiteral("03-0000123"));
        QCOMPARE(lbc.FormatDisplayNroAsiento(12345678, diciembre), QStringLiteral("12-12345678"));
        QCOMPARE(lbc.FormatDisplayNroAsiento(QStringLiteral("7"), marzo),
                 QStringLiteral("03-0000007"));
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 lbc.FormatDisplayNroAsiento(QStringLiteral("x"), marzo));

        // FormatNroAsiento keeps only the part after the dash, with its leading zeros dropped, and
        // gives "0" when that part is not a number.
        QCOMPARE(lbc.FormatNroAsiento(QStringLiteral("03-0000123")), QStringLiteral("123"));
        QCOMPARE(lbc.FormatNroAsiento(QStringLiteral("0000123")), QStringLiteral("123"));
        QCOMPARE(lbc.FormatNroAsiento(QStringLiteral("03-abc")), QStringLiteral("0"));

        // The expected values read the digits with the dash removed: the first two are the month
        // and the rest is padded to seven. So 3-123 becomes 3123, read as month 31 and number 23.
        // The short codes 12 and 1-2 come back unchanged.
        QCOMPARE(lbc.FMTNroAsiento(QStringLiteral("03-123")), QStringLiteral("03-0000123"));
        QCOMPARE(lbc.FMTNroAsiento(QStringLiteral("030000123")), QStringLiteral("03-0000123"));
        QCOMPARE(lbc.FMTNroAsiento(QStringLiteral("3-123")), QStringLiteral("31-0000023"));
        QCOMPARE(lbc.FMTNroAsiento(QStringLiteral("12")), QStringLiteral("12"));
        QCOMPARE(lbc.FMTNroAsiento(QStringLiteral("1-2")), QStringLiteral("1-2"));
    }

    // The expected values show that month and number lose their leading zeros and are joined:
    // 03-0000123 gives 3123 and 12-0000005 gives 125. The tipo picks the kind of value. Left out
    // or 8 gives text, 3 gives a 32-bit number, and 2 gives a 16-bit one, where 1240000 overflows
    // and throws. In Lbc_Asiento, 2 gives a 32-bit number. Without a separator the text comes back
    // untouched, and an empty number asked for as a 32-bit value throws.
    void eliminaCarNroAsiento_data()
    {
        QTest::addColumn<bool>("asiento");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<int>("tipo");         // 0: left out
        QTest::addColumn<QString>("caracter"); // empty: left out
        QTest::addColumn<QVariant>("valor");   // invalid: an error
        const auto fila = [](const char *nombre, bool asiento, const char *numero, int tipo,
                             const char *caracter, const QVariant &valor) {
            QTest::newRow(nombre) << asiento << QString(numero) << tipo << QString(caracter)
                                  << valor;
        };
        const auto largo = [](qint32 v) { return QVariant::fromValue<qint32>(v); };
        fila("kx text", false, "03-0000123", 0, "", QVariant("3123"));
        fila("kx Long", false, "03-0000123", 3, "", largo(3123));
        fila("kx Integer", false, "03-0000123", 2, "", QVariant::fromValue<qint16>(3123));
        fila("kx Tipo 8 keeps text", false, "12-0000005", 8, "", QVariant("125"));
        fila("kx empty", false, "", 0, "", QVariant(""));
        fila("kx no separator", false, "0000123", 0, "", QVariant("0000123"));
        fila("kx no separator, Long", false, "0000123", 3, "", largo(123));
        fila("kx other separator", false, "03/0000123", 0, "/", QVariant("3123"));
        fila("kx Integer overflow", false, "12-0040000", 2, "", QVariant());
        fila("kx empty as Long", false, "", 3, "", QVariant());
        fila("lbc Tipo 2 is a Long", true, "12-0040000", 2, "", largo(1240000));
        fila("lbc text", true, "03-0000123", 0, "", QVariant("3123"));
    }

    void eliminaCarNroAsiento()
    {
        QFETCH(bool, asiento);
        QFETCH(QString, numero);
        QFETCH(int, tipo);
        QFETCH(QString, caracter);
        QFETCH(QVariant, valor);
        EmpresaReglas empresa(numeracion());
        KXDLL kx;
        Lbc_Asiento lbc;
        const auto t = tipo == 0 ? std::nullopt : std::optional<QVariant>(tipo);
        const auto c = caracter.isEmpty() ? std::nullopt : std::optional<QVariant>(caracter);
        const auto llama = [&] {
            return asiento ? lbc.EliminaCarNroAsiento(numero, t, c)
                           : kx.EliminaCarNroAsiento(numero, t, c);
        };
        if (!valor.isValid()) {
            QVERIFY_THROWS_EXCEPTION(platform::VbError, llama());
            return;
        }
        const QVariant r = llama();
        // The variant kind is compared as well as the value, so the text 3123 and the number 3123
        // count as different results.
        QCOMPARE(r.typeId(), valor.typeId());
        QCOMPARE(r, valor);
    }

    void comprobanteEnElDiario()
    {
        EmpresaReglas empresa(comprobantes());
        testsupport::ScriptedDialogs guion;
        Lbc_Asiento lbc;
        ado::Recordset rs;
        // Type and letter are trimmed. On success the recordset handed in stays open on the
        // matching line.
        QVERIFY(lbc.ExisteEnMVAsientos(QStringLiteral(" OP "), QStringLiteral("0001"),
                                       QStringLiteral("00000041"), QStringLiteral(" A"),
                                       std::nullopt, &rs));
        // The caller gets the recordset open on the line found.
        QCOMPARE(rs.State(), int(ado::adStateOpen));
        QCOMPARE(rs.value(QStringLiteral("NUMERO ASIENTO")).toInt(), 41);
        rs.Close();
        // A supplier, trimmed, narrows the match to lines with that CABCUENTA.
        QVERIFY(lbc.ExisteEnMVAsientos("OP", "0001", "00000041", "A", QVariant(" PROV1 ")));
        QVERIFY(!lbc.ExisteEnMVAsientos("OP", "0001", "00000041", "A", QVariant("PROV2")));
        // The quote stays inside the branch value, so no line is found.
        QVERIFY(!lbc.ExisteEnMVAsientos("OP", "0001' OR '1'='1", "00000041", "A"));

        // Within one entry: without the supplier any period's entry of that month matches.
        QVERIFY(lbc.ExisteEnMVAsientos2("OP", "0001", "00000050", "A", QVariant(), " 41 ", " 3",
                                        "2024"));
        // The call above, with no supplier, matches the 2023 line of entry 41, month 3, though
        // 2024 is passed; its entry number and month are trimmed. With an empty supplier, as here,
        // nothing matches, and the month-4 call shows the month must agree.
        QVERIFY(!lbc.ExisteEnMVAsientos2("OP", "0001", "00000050", "A", QVariant(), "41", "3",
                                         "2024", QVariant("")));
        QVERIFY(lbc.ExisteEnMVAsientos2("OP", "0001", "00000041", "A", QVariant(), "41", "3",
                                        "2024", QVariant("PROV1")));
        QVERIFY(!lbc.ExisteEnMVAsientos2("OP", "0001", "00000041", "A", QVariant(), "41", "4",
                                         "2024"));
        // None of these lookups shows a box.
        QVERIFY(guion.shown().empty());

        // The statements as written, each with its own blanks.
        const QString comprobante = QStringLiteral(
            "TC = 'OP' AND SUCURSAL = '0001' AND NUMERO = '00000041' AND LETRA = 'A'");
        const QString desde = QStringLiteral("SELECT * FROM MV_ASIENTOS WITH(NOLOCK) WHERE ");
        const QString desdeDosBlancos =
            QStringLiteral("SELECT * FROM MV_ASIENTOS  WITH(NOLOCK) WHERE ");
        // The exact statement text is checked. With no supplier it has two blanks before
        // WITH(NOLOCK), and the letter appears trimmed.
        lbc.ExisteEnMVAsientos("OP", "0001", "00000041", " A", std::nullopt, &rs);
        QCOMPARE(rs.Source(), desdeDosBlancos + comprobante);
        lbc.ExisteEnMVAsientos("OP", "0001", "00000041", "A", QVariant(" PROV1 "), &rs);
        QCOMPARE(rs.Source(), desde + comprobante + " AND CABCUENTA = 'PROV1'");
        lbc.ExisteEnMVAsientos2("OP", "0001", "00000041", "A", QVariant(), " 41 ", " 3", "2024",
                                std::nullopt, &rs);
        // Without a supplier the period is left out and two blanks follow the entry number. With
        // one, the period comes in and the double blank moves before the ESRESUMEN part. Both
        // search only lines with ESRESUMEN 0.
        QCOMPARE(rs.Source(),
                 desde + comprobante
                     + " AND [NUMERO ASIENTO] = 41  AND MES_OPERATIVO = 3 AND "
                       "(ESRESUMEN = 0)");
        lbc.ExisteEnMVAsientos2("OP", "0001", "00000041", "A", QVariant(), "41", "3", "2024",
                                QVariant("PROV1"), &rs);
        QCOMPARE(rs.Source(),
                 desde + comprobante
                     + " AND [NUMERO ASIENTO] = 41 AND Periodo = 2024 AND "
                       "MES_OPERATIVO = 3  AND (ESRESUMEN = 0) AND CABCUENTA = "
                       "'PROV1'");
        rs.Close();

        guion.expectMsgBox(QStringLiteral("entero"), platform::vbAbort);
        // An entry number that is not a whole number raises a box holding "entero", answered with
        // Abort, and the call returns false.
        QVERIFY(!lbc.ExisteEnMVAsientos2("OP", "0001", "00000041", "A", QVariant(), "41 OR 1=1",
                                         "3", "2024"));
        QVERIFY(guion.allUsed());
    }

    // An empty or blank field and a day that does not exist are refused, each with its own
    // message. The operative range includes both of its ends. When an error is already flagged on
    // entry, the range is not checked and the message stays as it was.
    void fechaValidada_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("errorAntes");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("empty") << "" << false << true << "Debe ingresar una fecha";
        QTest::newRow("blank") << "   " << false << true << "Debe ingresar una fecha";
        QTest::newRow("no such day")
            << "31/02/2024" << false << true << "La fecha ingresada no es correcta!!";
        QTest::newRow("first operative day") << "01/01/2024" << false << false << "-";
        QTest::newRow("last operative day") << "30/06/2024" << false << false << "-";
        QTest::newRow("after the range")
            << "01/07/2024" << false << true
            << "La fecha ingresada No es una Fecha Operativa posible!";
        QTest::newRow("before the range")
            << "31/12/2023" << false << true
            << "La fecha ingresada No es una Fecha Operativa posible!";
        QTest::newRow("error given: range not checked") << "01/07/2024" << true << true << "-";
    }

    void fechaValidada()
    {
        QFETCH(QString, campo);
        QFETCH(bool, errorAntes);
        QFETCH(bool, error);
        QFETCH(QString, mensaje);
        EmpresaReglas empresa(comprobantes());
        Lbc_Asiento lbc;
        QString texto = QStringLiteral("-");
        bool hayError = errorAntes;
        // The return value is an empty QVariant in every row; the outcome travels in the flag and
        // the message.
        QVERIFY(!lbc.FechaValidada(campo, texto, hayError).isValid());
        QCOMPARE(hayError, error);
        QCOMPARE(texto, mensaje);
    }

    void comprobanteLibreOInformado()
    {
        EmpresaReglas empresa(comprobantes());
        testsupport::ScriptedDialogs guion;
        Lbc_Asiento lbc;
        QString numero = QStringLiteral("00000099"), mensaje = QStringLiteral("-");
        QString mes, asiento, periodo, fecha = QStringLiteral("15/03/2024");
        // Voucher FA 99 is not in the journal, so it is accepted with number and message
        // unchanged.
        QVERIFY(lbc.ValidaComprobante("FA", "0001", numero, "A", mensaje, &mes, &asiento, &fecha,
                                      std::nullopt, &periodo));
        QCOMPARE(numero, QStringLiteral("00000099"));
        QCOMPARE(mensaje, QStringLiteral("-"));
        // Values are only values: a quote in the branch finds nothing.
        numero = QStringLiteral("00000041");
        // The quote stays inside the branch value, so no line matches and the voucher counts as
        // free.
        QVERIFY(lbc.ValidaComprobante("FS", "0001' OR '1'='1", numero, "A", mensaje));

        // A type that keeps its numbering reports the entry that holds the voucher.
        numero = QStringLiteral("00000041");
        // FS keeps its numbering, so a used number is refused. The outputs report the month, entry
        // and period of the line that holds it, and the sub-journal line is added because entry
        // 125 was made in VTAS.
        QVERIFY(!lbc.ValidaComprobante(" FS ", "0001", numero, "A", mensaje, &mes, &asiento,
                                       &fecha, std::nullopt, &periodo));
        QCOMPARE(mensaje,
                 QStringLiteral("Comprobante registrado en el Asiento 3-125\r\n"
                                " Para el subdiario: VTAS"));
        QCOMPARE(QStringList({mes, asiento, periodo, fecha}),
                 QStringList({"3", "125", "2024", "15/03/2024"}));
        QCOMPARE(numero, QStringLiteral("00000041"));
        // An entry outside the sub-journals names no sub-journal.
        numero = QStringLiteral("00000060");
        QVERIFY(!lbc.ValidaComprobante("FS", "0001", numero, "A", mensaje));
        QCOMPARE(mensaje, QStringLiteral("Comprobante registrado en el Asiento 3-7"));
        // A type missing from the voucher types is treated like one that keeps its numbers.
        numero = QStringLiteral("00000010");
        // ZZ has no row in TA_COMPROBANTES.
        QVERIFY(!lbc.ValidaComprobante("ZZ", "0001", numero, "A", mensaje));
        QCOMPARE(mensaje, QStringLiteral("Comprobante registrado en el Asiento 3-5"));
        // Another account's lines do not hold the voucher.
        numero = QStringLiteral("00000041");
        // The last argument names an account. No line of account 999 holds FS 41, so the voucher
        // is free.
        QVERIFY(lbc.ValidaComprobante("FS", "0001", numero, "A", mensaje, nullptr, nullptr,
                                      nullptr, QStringLiteral("999")));
        QVERIFY(guion.shown().empty());
    }

    // Each box offers the next number. Yes makes the code test that number in turn. No refuses,
    // restores the original 41 and sets "Comprobante duplicado". For FA, 42 and 43 are used, so
    // three Yes answers are needed to reach 44, and the accepted number comes back without leading
    // zeros. FN has only 41 used, so its first Yes takes 42: numbers of other types are not
    // counted.
    void cadenasDeRespuestas_data()
    {
        QTest::addColumn<QString>("tc");
        QTest::addColumn<QList<int>>("respuestas");
        QTest::addColumn<QStringList>("ofrecidos");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("mensaje");
        const int si = platform::vbYes, no = platform::vbNo;
        QTest::newRow("No restores the number")
            << "FA" << QList<int>{no} << QStringList{"0001-00000042A"} << false << "00000041"
            << "Comprobante duplicado";
        QTest::newRow("Yes, Yes, Yes to a free number")
            << "FA" << QList<int>{si, si, si}
            << QStringList{"0001-00000042A", "0001-00000043A", "0001-00000044A"} << true << "44"
            << "-";
        QTest::newRow("Yes on a used number, then No: refused")
            << "FA" << QList<int>{si, no} << QStringList{"0001-00000042A", "0001-00000043A"}
            << false << "00000041"
            << "Comprobante duplicado";
        QTest::newRow("Yes, Yes, then No: refused")
            << "FA" << QList<int>{si, si, no}
            << QStringList{"0001-00000042A", "0001-00000043A", "0001-00000044A"} << false
            << "00000041"
            << "Comprobante duplicado";
        QTest::newRow("lower-case false renumbers")
            << "FN" << QList<int>{si} << QStringList{"0001-00000042A"} << true << "42"
            << "-";
    }

    void cadenasDeRespuestas()
    {
        QFETCH(QString, tc);
        QFETCH(QList<int>, respuestas);
        QFETCH(QStringList, ofrecidos);
        QFETCH(bool, resultado);
        QFETCH(QString, numero);
        QFETCH(QString, mensaje);
        // In the last row the chain ends on 44, which is free; 42 and 43 are used.
        EmpresaReglas empresa(comprobantes());
        testsupport::ScriptedDialogs guion;
        // One scripted answer per box, in the order the boxes appear, each with the text expected
        // in that box.
        for (int i = 0; i < respuestas.size(); ++i)
            guion.expectMsgBox(ofrecidos.at(i), respuestas.at(i));
        Lbc_Asiento lbc;
        QString n = QStringLiteral("00000041"), m = QStringLiteral("-");
        QCOMPARE(lbc.ValidaComprobante(tc, "0001", n, "A", m), resultado);
        QCOMPARE(n, numero);
        QCOMPARE(m, mensaje);
        QVERIFY(guion.allUsed());
        QCOMPARE(int(guion.shown().size()), respuestas.size());
        // Every box has the same prompt start, the title "Atencion", and Yes/No buttons with the
        // exclamation icon.
        for (const auto &caja : guion.shown()) {
            QVERIFY(caja.prompt.startsWith(
                QLatin1String("El Comprobante Duplicado, el nuevo numero es: ")));
            QCOMPARE(caja.title, QStringLiteral("Atencion"));
            QCOMPARE(caja.buttons, int(platform::vbYesNo | platform::vbExclamation));
        }
    }

    void comprobanteConErrorInesperado()
    {
        EmpresaReglas empresa(comprobantes());
        // Dropping the view and the table makes the voucher query fail.
        empresa.ejecuta("DROP VIEW SS_MV_ASIENTOS");
        empresa.ejecuta("DROP TABLE MV_ASIENTOS");
        testsupport::ScriptedDialogs guion;
        // The data-access object reports the failing query; the member then shows what went
        // wrong and refuses.
        guion.expectMsgBox(QStringLiteral("MV_ASIENTOS"), platform::vbAbort);
        // An empty expected text accepts whatever the member's own box says; it is answered OK,
        // and the last check shows that box offers only an OK button.
        guion.expectMsgBox(QString(), platform::vbOK);
        Lbc_Asiento lbc;
        QString n = QStringLiteral("00000041"), m;
        QVERIFY(!lbc.ValidaComprobante("FA", "0001", n, "A", m));
        QVERIFY(guion.allUsed());
        QCOMPARE(guion.last().buttons, int(platform::vbOKOnly));
    }
};

PLANOR_TEST_CLASS(TstReglasAsientos)
#include "tst_reglas_asientos.moc"
