/*
 * Checks how account codes are split into six levels and shown with dashes. A width text per level
 * becomes an EstructuraNiveles of digit counts and running lengths, which FormateaCuentaCon
 * applies to a code. FormateaCuenta does the same from the company's stored settings, seeded by
 * the niveles script. The later cases change those rows directly and check that each call reads
 * them afresh, that a failed read is not remembered, and that key lookup ignores case and blanks.
 */
#include "EmpresaPrueba.h"
#include "TestRegistry.h"

#include "platform/VbError.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"

#include <QTest>

using namespace startup;

namespace {

// Builds a structure from up to six width texts; entries past the list's end are passed as empty
// texts.
EstructuraNiveles estructura(const QStringList &textos)
{
    std::array<QString, 6> t;
    for (int i = 0; i < 6; ++i)
        t[size_t(i)] = textos.value(i);
    return EstructuraDesdeTextos(t);
}

// Returns a script of six INSERTs into TA_CONFIGURACION, one per key in kClavesDigitos, each ended
// by GO. A width missing from the comma list is stored as empty text.
QString niveles(const QString &anchos)
{
    const QStringList w = anchos.split(',');
    QString sql;
    for (int i = 0; i < 6; ++i)
        sql += QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('%1', '%2')\n"
                              "GO\n")
                   .arg(QLatin1String(kClavesDigitos[size_t(i)]), w.value(i));
    return sql;
}

} // namespace

class TstNiveles : public QObject {
    Q_OBJECT
private slots:
    void displayForm_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("esperado");
        // The sixth level is not split off: after the first 9 digits, the rest, 78901, follows a
        // single dash.
        QTest::newRow("eleven: subcuenta joined") << "12345678901"
                                                  << "1-2-34-56-78901";
        QTest::newRow("nine") << "123456789"
                              << "1-2-34-56-789";
        QTest::newRow("four") << "1234"
                              << "1-2-34";
        QTest::newRow("one") << "1"
                             << "1";
        // A code that stops inside a level shows what it has: lengths 1 and 2 are passed, and the
        // third digit stands alone.
        QTest::newRow("three, between lengths") << "123"
                                                << "1-2-3";
        QTest::newRow("thirteen: the rest once") << "1234567890123"
                                                 << "1-2-34-56-7890123";
        QTest::newRow("empty") << ""
                               << "";
    }

    void displayForm()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, esperado);
        const EstructuraNiveles n = estructura({"1", "1", "2", "2", "3", "2"});
        // Running lengths are the sums of the widths: 1, 2, 4, 6, 9, 11.
        QCOMPARE(n.largos, (std::array<qint16, 6>{1, 2, 4, 6, 9, 11}));
        QCOMPARE(FormateaCuentaCon(codigo, n), esperado);
    }

    void structureFromSettings()
    {
        // With every width empty, all lengths are zero, and the code then comes after four dashes.
        QCOMPARE(FormateaCuentaCon("1234", estructura({})), QString("----1234"));
        // Widths round half to even (2.5 to 2, 3.5 to 4) or take their leading digits (" 2x" to
        // 2); empty text and abc count as zero.
        const EstructuraNiveles n = estructura({"2.5", "3.5", " 2x", "", "abc", "1"});
        QCOMPARE(n.digitos, (std::array<qint16, 6>{2, 4, 2, 0, 0, 1}));
        QCOMPARE(n.largos, (std::array<qint16, 6>{2, 6, 8, 8, 8, 9}));
        // A width over qint16's 32767 raises VbError.
        QVERIFY_THROWS_EXCEPTION(platform::VbError, estructura({"40000"}));
    }

    // The level settings come from the company, read again at every call.
    void formatsWithTheCompanySettings()
    {
        EmpresaPrueba empresa({niveles("1,1,2,2,3,2")});
        empresa.abre();
        // Widths 1,1,2,2,3,2 give a subaccount length of 11, and gDigitosCuenta matches the fifth
        // width, 3.
        QCOMPARE(FormateaCuenta("12345678901"), QString("1-2-34-56-78901"));
        QCOMPARE(gLargoSubCuenta, qint16(11));
        QCOMPARE(gDigitosCuenta, qint16(3));
        GrabaCfg("DIGITOS_CAPITULO", "2", QString(), false, "DATOS");
        // With DIGITOS_CAPITULO now 2, the lengths become 2, 3, 5, so 1234 reads 12-3-4.
        QCOMPARE(FormateaCuenta("1234"), QString("12-3-4"));
    }

    // A width changed at another workstation shows in the next code put in display form,
    // with no clearing of the panel nor new connection between; a read that failed is not
    // kept by the settings cache.
    void widthChangedElsewhereIsSeen()
    {
        EmpresaPrueba empresa({niveles("1,1,2,2,3,2")});
        empresa.abre();
        refreshLevelStructure();
        QCOMPARE(gLargoRubro, qint16(4));
        QCOMPARE(FormateaCuenta("1234"), QString("1-2-34"));
        empresa.ejecuta(
            "UPDATE TA_CONFIGURACION SET VALOR = '2' WHERE CLAVE = 'DIGITOS_CAPITULO'");
        empresa.ejecuta("UPDATE TA_CONFIGURACION SET VALOR = '1' WHERE CLAVE = 'DIGITOS_RUBRO'");
        // Lengths 2, 3, 4 give 12-3-4, and gLargoRubro stays 4 because 2+1+1 equals the old 1+1+2.
        QCOMPARE(FormateaCuenta("1234"), QString("12-3-4"));
        QCOMPARE(gLargoRubro, qint16(4));
        empresa.ejecuta(
            "UPDATE TA_CONFIGURACION SET VALOR = '1' WHERE CLAVE = 'DIGITOS_CAPITULO'");
        empresa.ejecuta("UPDATE TA_CONFIGURACION SET VALOR = '3' WHERE CLAVE = 'DIGITOS_RUBRO'");
        QCOMPARE(FormateaCuenta("12345"), QString("1-2-345"));
        QCOMPARE(gLargoRubro, qint16(5));

        empresa.ejecuta("UPDATE TA_CONFIGURACION SET VALOR = '4' WHERE CLAVE = 'DIGITOS_RUBRO'");
        QVERIFY(data::gDB().ReintentaConectar());
        QCOMPARE(FormateaCuenta("123456"), QString("1-2-3456"));

        // The table is gone for a moment: the failed read answers as a missing key once,
        // and the setting is read again when the table is back.
        empresa.ejecuta("DROP TABLE TA_CONFIGURACION");
        testsupport::ScriptedDialogs script;
        // The data layer's box for the failed read is answered with abort, after which the key
        // reads as missing, a single blank.
        script.expectMsgBox("", platform::vbAbort);
        QCOMPARE(CfgVigente("DIGITOS_CAPITULO"), QString(" "));
        QVERIFY(script.allUsed());
        empresa.ejecuta("CREATE TABLE TA_CONFIGURACION (CLAVE varchar(50), VALOR varchar(255), "
                        "valoraux varchar(255))");
        empresa.ejecuta("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) "
                        "VALUES ('DIGITOS_CAPITULO', '2')");
        QCOMPARE(CfgVigente("DIGITOS_CAPITULO"), QString("2"));
    }

    // A setting asked again answers as it stands now, as Cfg does, and finds a key the
    // writers stored in upper case when it is asked in another case.
    void settingsReadAfreshAtEveryQuestion()
    {
        EmpresaPrueba empresa({niveles("1,1,2,2,3,2")});
        empresa.abre();
        empresa.ejecuta("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('NOMBRE_INDICE1', "
                        "'Indice de precios'), ('MONEDAVENTAS', NULL)");
        // Keys match regardless of case and surrounding blanks; a NULL value reads empty, and a
        // key never stored reads a single blank.
        const QStringList claves{"Nombre_Indice1", " MonedaVentas ", "NoEstaGuardada",
                                 "DIGITOS_RUBRO"};
        QStringList antes;
        for (const QString &c : claves)
            antes << CfgVigente(c);
        QCOMPARE(antes, (QStringList{"Indice de precios", "", " ", "2"}));
        empresa.ejecuta("UPDATE TA_CONFIGURACION SET VALOR = 'otro'");
        QStringList despues;
        for (const QString &c : claves)
            despues << CfgVigente(c);
        // The UPDATE has no WHERE, so every stored key now reads otro, while the missing one stays
        // a blank.
        QCOMPARE(despues, (QStringList{"otro", "otro", " ", "otro"}));
    }
};

PLANOR_TEST_CLASS(TstNiveles)
#include "tst_niveles.moc"
