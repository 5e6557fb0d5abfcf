/*
 * Checks the account-plan rules of KXDLL and Lbc_Asiento against a company database that
 * EmpresaReglas builds for each slot from a list of statements made by its cuenta and config
 * helpers. Every slot creates its EmpresaReglas before the rule objects, and the rules then read
 * level widths, level names and accounts from that data. Data-driven checks pair a _data slot,
 * which fills QTest columns and rows, with the slot of the same name, which fetches one row at a
 * time. ScriptedDialogs scripts the message boxes a call is expected to raise and the button each
 * one gets, so refusals can be checked without a user.
 */
#include "EmpresaReglas.h"
#include "TestRegistry.h"

#include "platform/Dialogs.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"
#include "startup/LBM_Common.h"

#include <QTest>

using rules::KXDLL;
using rules::Lbc_Asiento;

namespace {

// 1 and 11 titles; 1101 title; 110101 postable with a postable 11010101 under it;
// 1102 title; 2 title whose only deeper account 21 is withdrawn; 3 withdrawn title.
QStringList planChico()
{
    // The cuenta arguments are code, description, a title flag and a withdrawn flag; lookUps adds
    // a fifth for a blocked account. The NIVEL_1 name carries blanks around it, yet
    // existeNivelinferior expects "El Capítulo", so the level names reach the messages trimmed.
    return {EmpresaReglas::cuenta("1", "ACTIVO", true),
            EmpresaReglas::cuenta("11", "CAJA Y BANCOS", true),
            EmpresaReglas::cuenta("1101", "CAJA", true),
            EmpresaReglas::cuenta("110101", "CAJA CHICA", false),
            EmpresaReglas::cuenta("11010101", "FONDO FIJO", false),
            EmpresaReglas::cuenta("1102", "BANCOS", true),
            EmpresaReglas::cuenta("2", "PASIVO", true),
            EmpresaReglas::cuenta("21", "DEUDAS", true, true),
            EmpresaReglas::cuenta("3", "PATRIMONIO", true, true),
            EmpresaReglas::config("NIVEL_1", " Capítulo "),
            EmpresaReglas::config("NIVEL_2", "SubCapítulo"),
            EmpresaReglas::config("NIVEL_3", "Rubro")};
}

} // namespace

class TstReglas : public QObject {
    Q_OBJECT
private slots:
    // The default widths give 1 digit to the chapter and 3 to the sub-account. The running totals
    // end at 4 for the rubro and at 11 for the sub-account, which is also the full length.
    // Widening the sub-account to 4 digits moves its running total from 11 to 12 once a rule
    // reloads the widths.
    void levelsOfTheInstance()
    {
        EmpresaReglas empresa;
        KXDLL kx;
        QCOMPARE(kx.D_Capitulo, qint16(1));
        QCOMPARE(kx.D_SubCuenta, qint16(3));
        QCOMPARE(kx.D_Total, qint16(11));
        QCOMPARE(kx.TD_Rubro, qint16(4));
        QCOMPARE(kx.TD_SubCuenta, qint16(11));
        QCOMPARE(kx.TD_Total, kx.TD_SubCuenta);
        // The rules read the widths again, so a change through a writer is seen.
        kx.GrabaCfg(QStringLiteral("DIGITOS_SUBCUENTA"), 4);
        QString codigo = QStringLiteral("110101011234"), respuesta;
        // Called only so the rule reloads the widths; its result and its answer are not checked.
        kx.ValidaTitulo(codigo, respuesta);
        QCOMPARE(kx.TD_SubCuenta, qint16(12));
    }

    // Another workstation widens the sub-chapter: the next check judges with the new widths,
    // as the display form does, on the instance made before the change.
    void widthsChangedOnAnotherConnection()
    {
        // With the default widths FormateaCuenta splits 11101 as 1-1-10-1, so its parent would be
        // the four-digit 1110, which does not exist. After DIGITOS_SUBCAPITULO becomes 2 the split
        // is 1-11-01, the parent is the title 111, and the same code passes.
        EmpresaReglas empresa({EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("111", "CAJA Y BANCOS", true)});
        KXDLL kx;
        QString codigo = QStringLiteral("11101"), respuesta;
        QVERIFY(!kx.ValidaImputable(codigo, respuesta));
        QCOMPARE(respuesta, QStringLiteral("No Existe un nivel Superior para esta Cuenta..."));
        QCOMPARE(startup::FormateaCuenta(QStringLiteral("11101")), QStringLiteral("1-1-10-1"));

        // A second connection to the same database, so the change bypasses KXDLL and its settings
        // writer altogether.
        const std::unique_ptr<ado::Connection> otra = empresa.db.open(QStringLiteral("EMPRESA"));
        otra->Execute(QStringLiteral(
            "UPDATE TA_CONFIGURACION SET VALOR = '2' WHERE CLAVE = 'DIGITOS_SUBCAPITULO'"));
        QCOMPARE(startup::FormateaCuenta(QStringLiteral("11101")), QStringLiteral("1-11-01"));
        codigo = QStringLiteral("11101");
        QVERIFY2(kx.ValidaImputable(codigo, respuesta), qPrintable(respuesta));
        // A 2-digit sub-chapter after the 1-digit chapter ends at 3. With 1 digit it ends at 2 and
        // with 3 digits at 4, as the later checks show.
        QCOMPARE(kx.TD_SubCapitulo, qint16(3));
        QCOMPARE(kx.D_SubCapitulo, qint16(2));
        QString titulo = QStringLiteral("1110101");
        otra->Execute(QStringLiteral(
            "UPDATE TA_CONFIGURACION SET VALOR = '1' WHERE CLAVE = 'DIGITOS_SUBCAPITULO'"));
        QVERIFY2(kx.ValidaTitulo(titulo, respuesta), qPrintable(respuesta));
        QCOMPARE(kx.TD_SubCapitulo, qint16(2));
        // A statement of this program's own, outside the settings writer, is seen as well.
        empresa.ejecuta(QStringLiteral(
            "UPDATE TA_CONFIGURACION SET VALOR = '3' WHERE CLAVE = 'DIGITOS_SUBCAPITULO'"));
        titulo = QStringLiteral("1110101");
        kx.ValidaTitulo(titulo, respuesta);
        QCOMPARE(kx.TD_SubCapitulo, qint16(4));
    }

    // With the default widths the code lengths that form a level are 1, 2, 4, 6, 8 and 11, as the
    // plan's codes show. 110 has three characters, which no level uses, and twelve characters go
    // past the last level. Surrounding blanks are trimmed before the length is judged.
    void cuentaValida_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("valida");
        QTest::newRow("first level") << "1" << true;
        QTest::newRow("rubro") << "1101" << true;
        QTest::newRow("last level") << "11010101001" << true;
        QTest::newRow("one longer than a level") << "110" << false;
        QTest::newRow("blanks do not count") << "  1101  " << true;
        QTest::newRow("longer than the last") << "110101010011" << false;
    }
    void cuentaValida()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, valida);
        EmpresaReglas empresa;
        KXDLL kx;
        QCOMPARE(kx.CuentaValida(codigo), valida);
    }

    // The weights run 9, 7, 5, 3, 1 and start again at the sixth character. A character that is
    // not a digit counts 0 but still takes its weight, so 1A1 gives 9 + 0 + 5 = 14. For 11 the sum
    // is 9 + 7 = 16, and for 11111 it is 25. Fifteen nines add three cycles of 25 * 9, so 675,
    // which is cut to 67 because the sum reached 100. An empty code gives 0.
    void calculoDV_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("dv");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("11") << "11" << 16;
        QTest::newRow("letter counts 0 and uses its weight") << "1A1" << 14;
        QTest::newRow("fifteen nines: 675 gives 67") << QString(15, u'9') << 67;
        QTest::newRow("sixth character weighs 9 again") << "000001" << 9;
        QTest::newRow("five ones") << "11111" << 25;
    }
    void calculoDV()
    {
        QFETCH(QString, codigo);
        QFETCH(int, dv);
        // PERIODO is set because creating Lbc_Asiento reads it and throws without it, as
        // lbcAsientoPeriod shows. Both classes must give the same check digit for each row.
        EmpresaReglas empresa({EmpresaReglas::config("PERIODO", "1")});
        KXDLL kx;
        QCOMPARE(int(kx.CalculoDV(codigo)), dv);
        Lbc_Asiento lbc;
        QCOMPARE(int(lbc.CalculoDV(codigo)), dv);
    }
    void calculoDVReductions()
    {
        EmpresaReglas empresa;
        KXDLL kx;
        // 9*9 + 7*1 + 5*0 + 3*4 = 100 -> 10; 9*9 + 7*2 + 1*4 = 99 stays.
        QCOMPARE(int(kx.CalculoDV(QStringLiteral("9104"))), 10);
        QCOMPARE(int(kx.CalculoDV(QStringLiteral("92004"))), 99);
        // A null QVariant is not a code and raises VbError instead of giving a digit.
        QVERIFY_THROWS_EXCEPTION(platform::VbError, kx.CalculoDV(QVariant()));
    }

    // The codigoDespues column shows the code after the call: separators are removed in place, so
    // 1-1-01-02 comes back as 110102, while a blank code is left as given. The parent is the code
    // cut back one level. It must exist, must not be withdrawn (2101 under the withdrawn 21 is
    // told its parent is missing) and must be a title.
    void validaImputable_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<QString>("codigoDespues");
        QTest::newRow("blank: true, answer untouched") << "   " << true << "previa"
                                                       << "   ";
        QTest::newRow("level 1") << "1" << false << "Una Cuenta CAPITULO no puede ser Imputable"
                                 << "1";
        QTest::newRow("level 2") << "11" << false
                                 << "Una Cuenta Sub-CAPITULO no puede ser Imputable"
                                 << "11";
        QTest::newRow("no level length")
            << "110" << false << "No Existe un nivel Superior para esta Cuenta..."
            << "110";
        QTest::newRow("parent is a title") << "1-1-01-02" << true << ""
                                           << "110102";
        QTest::newRow("parent is postable")
            << "11010102" << false << "El Nivel Superior (110101) debe ser una cuenta de Titulo "
            << "11010102";
        QTest::newRow("missing parent")
            << "1201" << false << "No Existe un nivel Superior para esta Cuenta..."
            << "1201";
        QTest::newRow("withdrawn parent")
            << "2101" << false << "No Existe un nivel Superior para esta Cuenta..."
            << "2101";
    }
    void validaImputable()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, resultado);
        QFETCH(QString, respuesta);
        QFETCH(QString, codigoDespues);
        EmpresaReglas empresa(planChico());
        KXDLL kx;
        // The answer starts as "previa" so the rows can tell an answer left alone (the blank code)
        // from one cleared to empty (an accepted code).
        QString r = QStringLiteral("previa");
        QCOMPARE(kx.ValidaImputable(codigo, r), resultado);
        QCOMPARE(r, respuesta);
        QCOMPARE(codigo, codigoDespues);
    }

    // Titles follow the opposite rule at the last level, which cannot be a title. The first level,
    // a blank code and a length that forms no level are accepted, while deeper codes get the same
    // parent checks as postable ones.
    void validaTitulo_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("respuesta");
        QTest::newRow("last level") << "11010101001" << false << "";
        QTest::newRow("level 1") << "1" << true << "";
        QTest::newRow("no level length") << "110" << true << "";
        QTest::newRow("blank") << "" << true << "";
        QTest::newRow("parent is a title") << "1-1-03" << true << "";
        QTest::newRow("parent is postable")
            << "11010102" << false << "El Nivel Superior (110101) debe ser una cuenta de Titulo ";
        QTest::newRow("missing parent")
            << "1201" << false << "No Existe un nivel Superior para esta Cuenta...";
    }
    void validaTitulo()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, resultado);
        QFETCH(QString, respuesta);
        EmpresaReglas empresa(planChico());
        KXDLL kx;
        QString r = QStringLiteral("previa");
        QCOMPARE(kx.ValidaTitulo(codigo, r), resultado);
        QCOMPARE(r, respuesta);
        // Any separator is removed from the code in place, whatever the result.
        QVERIFY(!codigo.contains(u'-'));
    }

    // A code has lower levels when some account lies below it, withdrawn ones included: 2 counts
    // because of the withdrawn 21. When it does, the error text names the level from the NIVEL_n
    // setting. Only three names are set, and level 4 leaves the error at "previo". With nothing
    // below, the error is untouched and the answer is emptied.
    void existeNivelinferior_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("mensaje");
        const QString cola =
            QStringLiteral(" informado tiene niveles inferiores \r\n"
                           "Elimine primero estos niveles, y vuelva a intentarlo");
        QTest::newRow("level 1") << "1" << true << "El Capítulo" + cola;
        QTest::newRow("level 2, with separator") << "1-1" << true << "El SubCapítulo" + cola;
        QTest::newRow("level 3") << "1101" << true << "El Rubro" + cola;
        QTest::newRow("level 4: no message") << "110101" << true << "previo";
        QTest::newRow("only a withdrawn account below") << "2" << true << "El Capítulo" + cola;
        QTest::newRow("nothing below") << "1102" << false << "previo";
    }
    void existeNivelinferior()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, resultado);
        QFETCH(QString, mensaje);
        EmpresaReglas empresa(planChico());
        KXDLL kx;
        QString respuesta = QStringLiteral("previa"), error = QStringLiteral("previo");
        // Both outputs are passed by pointer. The answer gets a value from a row found below, or
        // an empty string when there is none.
        QCOMPARE(kx.ExisteNivelinferior(codigo, &respuesta, &error), resultado);
        QCOMPARE(error, mensaje);
        QVERIFY(!codigo.contains(u'-'));
        if (resultado)
            QVERIFY(!respuesta.isEmpty() && respuesta != QLatin1String("previa"));
        else
            QCOMPARE(respuesta, QString());
    }
    // Accents count only after the letters: 1É sorts between 1E and 1E01, so the code right
    // after 1E is no account of its own, yet 1E01 lies below it.
    void existeNivelinferiorWithAccentedCodes_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QString>("respuesta");
        QTest::newRow("1E, with 1É after it") << "1E" << true << "CAJA E";
        QTest::newRow("lower case") << "1e" << true << "CAJA E";
        QTest::newRow("1É, nothing below") << "1É" << false << "";
        QTest::newRow("the first level") << "1" << true << "";
    }
    void existeNivelinferiorWithAccentedCodes()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, resultado);
        QFETCH(QString, respuesta);
        // CUENTASALFANUMERICAS lets codes hold letters. The lower-case 1e finds the same rows as
        // 1E, so case is not told apart, while 1É is a code of its own with nothing under it.
        EmpresaReglas empresa({EmpresaReglas::config("CUENTASALFANUMERICAS", "1"),
                               EmpresaReglas::cuenta("1", "ACTIVO", true),
                               EmpresaReglas::cuenta("1E", "E", true),
                               EmpresaReglas::cuenta("1É", "E CON ACENTO", true),
                               EmpresaReglas::cuenta("1E01", "CAJA E", true)});
        KXDLL kx;
        QString leida;
        // The first level has two rows below it, so its expected answer is left empty and only the
        // result is checked. A false result must come with an empty answer.
        QCOMPARE(kx.ExisteNivelinferior(codigo, &leida), resultado);
        // No order is asked of the rows below: any of them may answer for the first level.
        if (!respuesta.isEmpty() || !resultado)
            QCOMPARE(leida, respuesta);
    }

    void existeNivelinferiorWithoutLevelName()
    {
        QStringList datos = planChico();
        // Removing the NIVEL_1 setting leaves the level name empty, so the message keeps both
        // blanks around it. A null answer pointer is accepted.
        datos.removeIf([](const QString &s) { return s.contains(QLatin1String("NIVEL_1")); });
        EmpresaReglas empresa(datos);
        KXDLL kx;
        QVariant codigo(QStringLiteral("1"));
        QString error;
        QVERIFY(kx.ExisteNivelinferior(codigo, nullptr, &error));
        QVERIFY(error.startsWith(QLatin1String("El  informado tiene niveles inferiores")));
    }

    void lookUps()
    {
        QStringList datos = planChico();
        // The fifth cuenta argument blocks 1103. The MV_ASIENTOS row gives 110101 a movement in
        // period 1.
        datos << EmpresaReglas::cuenta("1103", "BLOQUEADA", false, false, true)
              << "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, "
                 "CUENTA, SECUENCIA) VALUES ('1', 1, 1, '', '110101', 1)";
        datos << EmpresaReglas::config("PERIODO", "1");
        EmpresaReglas empresa(datos);
        KXDLL kx;
        Lbc_Asiento lbc;

        QVariant tipo = QStringLiteral("sin tocar"), nombre, bien, ajuste;
        // The code is trimmed before the lookup. tipo receives the title flag and nombre the
        // description of the account found.
        QVERIFY(kx.ExisteCuentas(QStringLiteral(" 1101 "), &tipo, &nombre, &bien, &ajuste));
        QVERIFY(tipo.toBool());
        QCOMPARE(nombre.toString(), QStringLiteral("CAJA"));
        tipo = QStringLiteral("sin tocar");
        // A withdrawn account counts as missing, and on a miss the outputs keep what they held.
        QVERIFY(!kx.ExisteCuentas(QStringLiteral("3"), &tipo));
        QCOMPARE(tipo.toString(), QStringLiteral("sin tocar"));
        QVERIFY(!kx.ExisteCuentas(QStringLiteral("9")));
        // A code with a quote is a value, never part of the statement.
        QVERIFY(!kx.ExisteCuentas(QStringLiteral("1' OR '1'='1")));
        // The blocked account exists for KXDLL, not for Lbc_Asiento.
        QVERIFY(kx.ExisteCuentas(QStringLiteral("1103")));
        // Lbc_Asiento treats a blocked account as missing in both lookups, while KXDLL accepts it
        // as existing and as postable.
        QVERIFY(!lbc.ExisteCuentas(QStringLiteral("1103"), &tipo));
        QCOMPARE(tipo.toString(), QStringLiteral("sin tocar"));

        QVERIFY(kx.CuentaImputable(QStringLiteral("110101")));
        QVERIFY(!kx.CuentaImputable(QStringLiteral("1101"))); // a title
        QVERIFY(!kx.CuentaImputable(QStringLiteral("21")));   // withdrawn
        QVERIFY(!kx.CuentaImputable(QStringLiteral("99")));   // missing
        QVERIFY(kx.CuentaImputable(QStringLiteral("1103")));
        QVERIFY(!lbc.CuentaImputable(QStringLiteral("1103")));

        QVERIFY(kx.TieneMovimientosEnMVAsientos(QStringLiteral(" 110101 ")));
        QVERIFY(!kx.TieneMovimientosEnMVAsientos(QStringLiteral("1101")));

        ado::Recordset rs;
        // The third argument names the PLANOR column searched for the text. The call reports
        // whether a row matched and leaves the recordset closed afterwards.
        QVERIFY(kx.LeePlanDeCuentas(QStringLiteral("CAJA"), rs, QStringLiteral("DESCRIPCION")));
        QCOMPARE(rs.State(), int(ado::adStateClosed));
        QVERIFY(!kx.LeePlanDeCuentas(QStringLiteral("77"), rs));

        // Only a column of the account table gets into the statement.
        for (const char *campo : {"1=1 OR CODIGO", "NO_EXISTE", "CODIGO;DROP TABLE PLANOR"}) {
            // Each value is refused before any statement runs. A box whose prompt holds "no es una
            // columna de PLANOR" and whose title names LeePlanDeCuentas is answered with Abort,
            // and the call returns false. The count after the loop proves PLANOR still holds its
            // rows.
            testsupport::ScriptedDialogs guion;
            guion.expectMsgBox(QStringLiteral("no es una columna de PLANOR"), platform::vbAbort);
            QVERIFY(!kx.LeePlanDeCuentas(QStringLiteral("CAJA"), rs, QString::fromLatin1(campo)));
            QVERIFY(guion.allUsed());
            QCOMPARE(guion.last().title.contains(QStringLiteral("LeePlanDeCuentas")), true);
        }
        QVERIFY(empresa.valor("SELECT COUNT(*) FROM PLANOR").toInt() > 0);
    }

    void configuration()
    {
        // The doubled quote is how the config statement writes one quote, so the stored key is
        // CLAVE'X.
        EmpresaReglas empresa({EmpresaReglas::config("CLAVE''X", "v")});
        KXDLL kx;
        // A missing key gives a single blank, not an empty string.
        QCOMPARE(kx.Cfg(QStringLiteral("NO_EXISTE")), QStringLiteral(" "));
        QCOMPARE(kx.Cfg(QStringLiteral("CLAVE'X")), QStringLiteral("v"));
        empresa.ejecuta("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, Grupo, ValorAux, "
                        "PoliticaNegocio) VALUES ('clave_min', 'viejo', 'G', 'AUX', 1)");
        // Key and value are trimmed before saving. An existing row keeps its other columns, such
        // as Grupo, and only VALOR changes. A key not yet stored gets a new row, and a number is
        // read back as its text.
        kx.GrabaCfg(QStringLiteral("  clave_min  "), QStringLiteral("  nuevo "));
        QCOMPARE(empresa.valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'clave_min'")
                     .toString(),
                 QStringLiteral("nuevo"));
        QCOMPARE(empresa.valor("SELECT Grupo FROM TA_CONFIGURACION WHERE CLAVE = 'clave_min'")
                     .toString(),
                 QStringLiteral("G"));
        kx.GrabaCfg(QStringLiteral("nueva"), 12);
        QCOMPARE(kx.Cfg(QStringLiteral("nueva")), QStringLiteral("12"));
    }

    void properties()
    {
        EmpresaReglas empresa;
        KXDLL kx;
        // A blank file name falls back to QVErr.Log in the environment's folder, and that path
        // also becomes the general utility's log. A non-blank name is kept as given, leading blank
        // included, and a null value throws.
        kx.setArchivoError(QStringLiteral("   "));
        QCOMPARE(kx.ArchivoError().toString(), empresa.env.folder() + "QVErr.Log");
        QCOMPARE(suite::utilGeneral().ArchivoLog(), empresa.env.folder() + "QVErr.Log");
        kx.setArchivoError(QStringLiteral(" /tmp/otro.log"));
        QCOMPARE(kx.ArchivoError().toString(), QStringLiteral(" /tmp/otro.log"));
        QVERIFY_THROWS_EXCEPTION(platform::VbError, kx.setArchivoError(QVariant()));
        // These setters write program-wide state: the active period as text in
        // startup::gPeriodoActivo and the user in the shared database object.
        kx.setPeriodoActivo(7);
        QCOMPARE(startup::gPeriodoActivo, QStringLiteral("7"));
        kx.setProductVersion(QStringLiteral("1.2"));
        QCOMPARE(kx.ProductVersion().toString(), QStringLiteral("1.2"));
        kx.setUsuario(QStringLiteral("otro"));
        QCOMPARE(data::gDB().gUsuario, QStringLiteral("otro"));
        kx.setArchivoError(QString());
    }

    void lbcAsientoPeriod()
    {
        {
            // PeriodoActual gives the PERIODO setting as a 16-bit number.
            EmpresaReglas empresa({EmpresaReglas::config("PERIODO", "3")});
            Lbc_Asiento lbc;
            QCOMPARE(lbc.PeriodoActual(), qint16(3));
        }
        // A setting that is no whole number fails the creation itself, with no box of the
        // class: the caller's guard decides.
        for (const auto &[valor, numero] :
             {std::pair<QString, long>{QString(), platform::vbErrTypeMismatch},
              {QStringLiteral("tres"), platform::vbErrTypeMismatch},
              {QStringLiteral("40000"), platform::vbErrOverflow}}) {
            // A null valor leaves PERIODO out entirely and, like the text "tres", gives a type
            // mismatch. 40000 is beyond the 32767 a 16-bit number holds, so it gives an overflow.
            EmpresaReglas empresa(valor.isNull()
                                      ? QStringList()
                                      : QStringList{EmpresaReglas::config("PERIODO", valor)});
            try {
                Lbc_Asiento lbc;
                QFAIL("created without a period");
            } catch (const platform::VbError &e) {
                QCOMPARE(e.Number, numero);
                QVERIFY(e.Description.contains(QLatin1String("PERIODO")));
            }
            // The EmpresaReglas dialogs show that the failure raised no box.
            QVERIFY(empresa.dialogos.shown().empty());
        }
    }
};

PLANOR_GUILESS_TEST_CLASS(TstReglas)
#include "tst_reglas.moc"
