#include "DiscoLleno.h"
#include "EmpresaPrueba.h"
#include "Interrupcion.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "startup/KXStuffContable.h"
#include "startup/Sentencias.h"
#include "suite/VentanaProgreso.h"

#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace startup;

namespace {

// The company "EMPRESA" from the schema, opened as the main connection, with every box
// answered by the script.
struct Empresa : EmpresaPrueba {
    Empresa() : EmpresaPrueba({}, false)
    {
        testsupport::abreConexionPrincipal(db, QStringLiteral("EMPRESA"));
    }

    int cuenta(const QString &tabla) const
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt();
    }

    testsupport::ScriptedDialogs dialogos;
};

QString insertCuenta(const QString &codigo, const QString &descripcion)
{
    std::vector<CampoValor> campos;
    QStringList sentencias{QString()};
    AgregaCampo(QStringLiteral("CODIGO"), codigo, QStringLiteral("'"), true);
    AgregaCampo(QStringLiteral("DESCRIPCION"), descripcion, QStringLiteral("'"), false);
    AgregaCampo(QStringLiteral("TITULO"), 0, QStringLiteral("@"), false);
    QString condicion;
    ArmaSentencia(gCamposValores, sentencias, QStringLiteral("@Admin_PLANOR"), false, condicion);
    return sentencias.first();
}

} // namespace

class TstSentencias : public QObject {
    Q_OBJECT
private slots:
    void batchText()
    {
        QCOMPARE(TextoLote({QString()}), QStringLiteral("BEGIN TRANSACTION \r\r\r"));
        QCOMPARE(TextoLote({"UPDATE A SET X = 1", "   ", "DELETE B", ""}),
                 QStringLiteral("BEGIN TRANSACTION \r\r\rUPDATE A SET X = 1\rDELETE B\r"));
    }

    void builders()
    {
        Empresa empresa;
        QStringList sentencias{QString()};
        AgregaCampo(QStringLiteral("CODIGO"), QStringLiteral("O'1"), QStringLiteral("'"), true);
        AgregaCampo(QStringLiteral("IMPORTE"), QStringLiteral("1234,5"), QStringLiteral("@"),
                    false);
        AgregaCampo(QStringLiteral("VACIO"), QString(), QStringLiteral("@"), false);
        AgregaCampo(QStringLiteral("NULO"), QStringLiteral("nUlL"), QStringLiteral("'"), false);
        AgregaCampo(QStringLiteral("NULO2"), QStringLiteral("NULL"), QStringLiteral("@"), false);
        // A bare value that is no number stays a literal.
        AgregaCampo(QStringLiteral("B"), QStringLiteral("1; DROP TABLE PLANOR"), QString(), false);
        AgregaCampo(QStringLiteral("C"), QStringLiteral("12"), QString(), false);
        QString condicion;
        ArmaSentencia(gCamposValores, sentencias, QStringLiteral("@Admin_PLANOR"), false,
                      condicion);
        QCOMPARE(sentencias.size(), 2);
        QCOMPARE(sentencias[0],
                 QStringLiteral("INSERT INTO @Admin_PLANOR (CODIGO,IMPORTE,VACIO,NULO,NULO2,B,C)"
                                " VALUES ('O''1',1234.5,0,Null,Null,'1; DROP TABLE PLANOR',12)"));
        QCOMPARE(sentencias[1], QString());
        QCOMPARE(gCamposValores.size(), size_t(1));

        AgregaCampo(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("'"), true);
        AgregaCampo(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("@"), false);
        condicion = QStringLiteral("CODIGO = '1'");
        ArmaSentencia(gCamposValores, sentencias, QStringLiteral("T"), true, condicion);
        QCOMPARE(sentencias[1], QStringLiteral("UPDATE T SET A = 'x',B = 2  WHERE CODIGO = '1'"));
        QCOMPARE(condicion, QStringLiteral(" WHERE CODIGO = '1'"));
        AgregaCampo(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("'"), true);
        condicion = QStringLiteral("where CODIGO = '2'");
        ArmaSentencia(gCamposValores, sentencias, QStringLiteral("T"), true, condicion);
        QCOMPARE(sentencias[2], QStringLiteral("UPDATE T SET A = 'y' where CODIGO = '2'"));
        QCOMPARE(sentencias.size(), 4);

        QString insert = QStringLiteral("INSERT INTO X ");
        std::vector<CampoValor> pares{{"A", "1"}, {"B", "'b'"}};
        ArmaInsert(insert, pares, true);
        QCOMPARE(insert, QStringLiteral("INSERT INTO X (A,B) VALUES (1,'b')"));
        QVERIFY(pares.empty());

        gCamposValores.clear();
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 AgregaCampo("A", "1", QStringLiteral("'"), false));
    }

    void valuesByColumnType_data()
    {
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("sql");
        QTest::newRow("29 chars: right-aligned")
            << "[C29]" << QVariant("7") << "'" + QString(28, u' ') + "7'";
        QTest::newRow("30 chars: trimmed") << "C30" << QVariant(" 7 ") << "'7'";
        QTest::newRow("text blank: Null") << "C30" << QVariant("   ") << "Null";
        QTest::newRow("text null word: Null") << "C30" << QVariant("null") << "Null";
        QTest::newRow("text quote doubled") << "C30" << QVariant("D'Amico") << "'D''Amico'";
        QTest::newRow("int") << "N" << QVariant("12") << "12";
        QTest::newRow("int null word") << "N" << QVariant("Null") << "Null";
        QTest::newRow("money") << "M" << QVariant("12,50") << "12.5";
        QTest::newRow("money of 19 digits")
            << "M" << QVariant("922.337.203.685.477,5807") << "922337203685477.5807";
        QTest::newRow("bit empty") << "B" << QVariant("") << "'1'";
        QTest::newRow("bit SI") << "B" << QVariant("SI") << "'1'";
        QTest::newRow("bit falso") << "B" << QVariant("falso") << "'0'";
        QTest::newRow("bit FALSE") << "B" << QVariant("FALSE") << "'0'";
        QTest::newRow("bit 0") << "B" << QVariant("0") << "'0'";
        QTest::newRow("bit blank 0") << "B" << QVariant(" 0") << "'1'";
        QTest::newRow("date") << "F" << QVariant("28/02/2024") << "'28/02/2024'";
        QTest::newRow("impossible date") << "F" << QVariant("31/02/2024") << "Null";
        QTest::newRow("not a date") << "F" << QVariant("x') --") << "Null";
    }
    void valuesByColumnType()
    {
        QFETCH(QString, columna);
        QFETCH(QVariant, valor);
        QFETCH(QString, sql);
        Empresa empresa;
        data::gDB().gCnn().Execute(
            "CREATE TABLE TIPOS (C29 varchar(29) NULL, C30 varchar(30) NULL, N int NULL, "
            "M money NULL, B bit NULL, F datetime NULL)");
        ado::Recordset rs;
        data::gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TIPOS"), rs);
        QString nombre = columna;
        AgregaCampoRs(rs, nombre, valor, true);
        QVERIFY(!nombre.contains(u'['));
        QCOMPARE(gCamposValores.back().Campo, nombre);
        QCOMPARE(gCamposValores.back().Valor, sql);
    }

    void batchCommits()
    {
        Empresa empresa;
        const BatchOutcome r =
            EjecutaLote({insertCuenta("1", "ACTIVO"), insertCuenta("2", "PASIVO"), "  "});
        QVERIFY(r.committed());
        QCOMPARE(r.number, 0L);
        QVERIFY(r.message.isEmpty());
        QCOMPARE(empresa.cuenta("PLANOR"), 2);
        QCOMPARE(empresa.cuenta("AUX_ERR"), 0);
        // Only the empty slot: an empty transaction, committed.
        QVERIFY(EjecutaLote({QString()}).committed());
    }

    void failedBatchRollsBack_data()
    {
        QTest::addColumn<bool>("ignoraDuplicado");
        QTest::newRow("message shown") << false;
        QTest::newRow("duplicate key ignored") << true;
    }
    void failedBatchRollsBack()
    {
        QFETCH(bool, ignoraDuplicado);
        Empresa empresa;
        data::gDB().gCnn().Execute("INSERT INTO PLANOR (CODIGO, TITULO) VALUES ('9', 1)");
        suite::ventanaProgreso().IniciaProgreso(QStringLiteral("Grabando"), false);
        if (!ignoraDuplicado)
            empresa.dialogos.expectMsgBox(QStringLiteral("2627 : "), platform::vbOK);
        QStringList sentencias{insertCuenta("1", "ACTIVO"), insertCuenta("9", "REPETIDA"),
                               QString()};
        const BatchOutcome r = EjecutaLote(sentencias, BatchOptions{ignoraDuplicado, 0, {}});
        QVERIFY(r.status == BatchOutcome::Status::Failed);
        QCOMPARE(r.number, 2627L);
        QVERIFY(empresa.dialogos.allUsed());
        // Nothing is left on the connection: the outcome told it.
        QCOMPARE(data::gDB().gCnn().errors().Count(), 0);
        if (!ignoraDuplicado) {
            const auto &box = empresa.dialogos.last();
            QCOMPARE(box.title, QStringLiteral("Aviso al Operador!"));
            QVERIFY(box.buttons & platform::vbCritical);
            QVERIFY(box.prompt.endsWith(QLatin1String("\r\n")));
            QCOMPARE(box.prompt.count(QLatin1String("\r\n")), 1);
        }
        QVERIFY(!suite::ventanaProgreso().Ventana());
        // Rolled back: the first statement left nothing.
        QCOMPARE(empresa.cuenta("PLANOR"), 1);
        QCOMPARE(empresa.cuenta("AUX_ERR"), 1);
        QCOMPARE(empresa.valor("SELECT Error FROM AUX_ERR").toInt(), 2627);
        // The batch as sent: the table marker is resolved by the data layer.
        QCOMPARE(empresa.valor("SELECT sql FROM AUX_ERR").toString(),
                 TextoLote(sentencias).remove(QStringLiteral("@Admin_")));
        QCOMPARE(empresa.valor("SELECT Proceso FROM AUX_ERR").toString(), platform::ExeName());
        QCOMPARE(empresa.valor("SELECT Usuario FROM AUX_ERR").toString(), QStringLiteral("demo"));
        // The row tells the error also when the box is left out.
        QVERIFY(empresa.valor("SELECT Descripcion FROM AUX_ERR").toString().startsWith("2627 : "));
        // The connection is usable afterwards and no transaction is left open.
        QVERIFY(EjecutaLote({insertCuenta("3", "OTRA")}).committed());
        QCOMPARE(empresa.cuenta("PLANOR"), 2);
    }

    // The typed outcome the callers read in place of flags: committed, refused, or the row
    // the batch guards changed meanwhile.
    void batchOutcome()
    {
        Empresa empresa;
        BatchOutcome r = EjecutaLote({insertCuenta("1", "ACTIVO")});
        QVERIFY(r.committed());
        QCOMPARE(r.number, 0L);
        QVERIFY(r.message.isEmpty());

        // The caller tells a changed row itself: no box here, the error row all the same.
        const QStringList cambio{
            SentenciaFilaSinCambios(QStringLiteral("PLANOR"),
                                    QStringLiteral("CODIGO = '1' AND DESCRIPCION = 'OTRA'")),
            QStringLiteral("UPDATE PLANOR SET DESCRIPCION = 'X'")};
        r = EjecutaLote(cambio, BatchOptions{false, kFilaCambiada, {}});
        QVERIFY(r.status == BatchOutcome::Status::RowChanged);
        QCOMPARE(r.number, kFilaCambiada);
        QVERIFY(empresa.dialogos.shown().empty());
        QCOMPARE(empresa.valor("SELECT DESCRIPCION FROM PLANOR").toString(),
                 QStringLiteral("ACTIVO"));
        QCOMPARE(empresa.cuenta("AUX_ERR"), 1);

        empresa.dialogos.expectMsgBox(QStringLiteral("2627 : "), platform::vbOK);
        r = EjecutaLote({insertCuenta("1", "OTRA")});
        QVERIFY(r.status == BatchOutcome::Status::Failed);
        QCOMPARE(r.number, 2627L);
        QVERIFY(r.message.startsWith(QStringLiteral("2627 : ")));
        QVERIFY(empresa.dialogos.allUsed());
    }

    void failedCommitIsAFailure()
    {
        Empresa empresa;
        // The batch ends its own transaction, so the COMMIT has none to end.
        QStringList sentencias{insertCuenta("1", "ACTIVO"), "ROLLBACK TRANSACTION", QString()};
        empresa.dialogos.expectMsgBox(QStringLiteral("3902"), platform::vbOK);
        const BatchOutcome r = EjecutaLote(sentencias);
        QVERIFY(!r.committed());
        QCOMPARE(r.number, 3902L);
        QCOMPARE(empresa.cuenta("PLANOR"), 0);
        QCOMPARE(empresa.cuenta("AUX_ERR"), 1);

        // A save whose batch failed writes no action row.
        AccionComprobante accion{"CTA", "1", "", true, false, "sa"};
        QStringList otra{insertCuenta("1", "ACTIVO"), "ROLLBACK TRANSACTION"};
        empresa.dialogos.expectMsgBox(QStringLiteral("3902"), platform::vbOK);
        QVERIFY(!RunAuditedBatch(otra, accion).committed());
        QCOMPARE(empresa.cuenta("V_MV_CPTEACCIONES"), 0);
    }

    void errorRowThatCannotBeWritten()
    {
        Empresa empresa;
        data::gDB().gCnn().Execute("DROP TABLE AUX_ERR");
        data::gDB().gCnn().Execute("INSERT INTO PLANOR (CODIGO, TITULO) VALUES ('9', 1)");
        // The user still sees why the save failed; then the caller hears of the row.
        empresa.dialogos.expectMsgBox(QString(), platform::vbAbort); // the data layer
        empresa.dialogos.expectMsgBox(QStringLiteral("2627"), platform::vbOK);
        QVERIFY_THROWS_EXCEPTION(platform::VbError,
                                 (void)EjecutaLote({insertCuenta("9", "REPETIDA")}));
        QVERIFY(empresa.dialogos.allUsed());
        // Rolled back all the same.
        QCOMPARE(empresa.cuenta("PLANOR"), 1);
    }

    // A full disk: the batch fails, the user is told why, and the error row that cannot be
    // written either is raised to the caller, which is not left to think it was kept.
    void errorRowOnAFullDisk()
    {
        testsupport::DiscoLleno disco;
        Empresa empresa;
        empresa.dialogos.expectMsgBox(QStringLiteral("1105 : "), platform::vbOK);
        disco.llena({QStringLiteral("EMPRESA")});
        long nativo = 0;
        try {
            (void)EjecutaLote({insertCuenta("9", "SIN ESPACIO")});
        } catch (const platform::VbError &error) {
            nativo = error.NativeError();
        }
        disco.libera();
        QCOMPARE(nativo, ado::nativeDiskFull);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(empresa.cuenta("PLANOR"), 0);
        QCOMPARE(empresa.cuenta("AUX_ERR"), 0);
    }

    void actionRow()
    {
        Empresa empresa;
        AccionComprobante accion{" CT", "110101", "7", false, true, "O'Neil"};
        QVERIFY(RunAuditedBatch({insertCuenta("110101", "CAJA")}, accion).committed());
        QCOMPARE(empresa.cuenta("V_MV_CPTEACCIONES"), 1);
        QCOMPARE(empresa.valor("SELECT TC FROM V_MV_CPTEACCIONES").toString(),
                 QStringLiteral("  CT"));
        QCOMPARE(empresa.valor("SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES").toString(),
                 QStringLiteral("M"));
        QCOMPARE(empresa.valor("SELECT IDCOMPLEMENTO FROM V_MV_CPTEACCIONES").toInt(), 7);
        QCOMPARE(empresa.valor("SELECT SYSTEMUSER FROM V_MV_CPTEACCIONES").toString(),
                 QStringLiteral("O'Neil"));
        const QDateTime cuando =
            empresa.valor("SELECT FECHAHORA FROM V_MV_CPTEACCIONES").toDateTime();
        QVERIFY(qAbs(cuando.secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(cuando.time().second(), 0);

        // The complement identifier is a value, never statement text: a text that is no
        // number cannot go into its int column (245, as on the server). The answer tells the
        // caller; no box is shown below the windows.
        QVERIFY(
            !RegistraAccionComprobante("CT", "1", "1); DROP TABLE PLANOR; --", true, false, ""));
        QVERIFY(empresa.dialogos.shown().empty());
        QCOMPARE(empresa.cuenta("PLANOR"), 1);
        QCOMPARE(empresa.cuenta("V_MV_CPTEACCIONES"), 1);
        QVERIFY(RegistraAccionComprobante("CT", "1", "", false, false, ""));
        QVERIFY(empresa
                    .valor("SELECT IDCOMPLEMENTO FROM V_MV_CPTEACCIONES WHERE IDCOMPROBANTE = "
                           "'1'")
                    .isNull());
        QVERIFY(gCamposValores.empty());
    }

    // An action row that cannot be written never stops the save: a company without the
    // table, or a table that refuses the row, keeps the save, with no box and no AUX_ERR row;
    // the statements as text and bound.
    void unwrittenActionRowNeverStopsTheSave_data()
    {
        QTest::addColumn<bool>("ligado");
        QTest::addColumn<QString>("rehace"); // how the table is made to fail; empty: dropped
        const QString rechaza =
            "CREATE TABLE V_MV_CPTEACCIONES (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, TC "
            "char(4) NULL, IDCOMPROBANTE varchar(13) NULL, IDCOMPLEMENTO int NULL, TIPO_ACCION "
            "char(1) NULL, FECHAHORA datetime NULL, USUARIO varchar(50) NULL, PC varchar(50) "
            "NULL, SYSTEMUSER varchar(50) NULL, OBLIGATORIA int NOT NULL)";
        for (const bool ligado : {false, true}) {
            const char *forma = ligado ? "bound" : "text";
            QTest::addRow("%s, missing table", forma) << ligado << QString();
            QTest::addRow("%s, refused row", forma) << ligado << rechaza;
        }
    }
    void unwrittenActionRowNeverStopsTheSave()
    {
        QFETCH(bool, ligado);
        QFETCH(QString, rehace);
        Empresa empresa;
        const auto graba = [&](const QString &codigo) {
            AccionComprobante accion{"CTA", codigo, "", true, false, "sa"};
            if (!ligado)
                return RunAuditedBatch({insertCuenta(codigo, "CAJA")}, accion).committed();
            return RunAuditedBoundBatch({{QStringLiteral("INSERT INTO @Admin_PLANOR "
                                                         "(CODIGO,DESCRIPCION,TITULO) VALUES "
                                                         "(?,?,0)"),
                                          {codigo, QStringLiteral("CAJA")}}},
                                        accion)
                .committed();
        };
        // The table is found at the first save and fails at the second; the third finds the
        // company as it is now.
        QVERIFY(graba("1"));
        data::gDB().gCnn().Execute("DROP TABLE V_MV_CPTEACCIONES");
        if (!rehace.isEmpty())
            data::gDB().gCnn().Execute(rehace);
        QVERIFY(graba("2"));
        QVERIFY(graba("3"));
        QVERIFY(empresa.dialogos.shown().empty());
        QCOMPARE(empresa.cuenta("PLANOR"), 3);
        QCOMPARE(empresa.cuenta("AUX_ERR"), 0);
        if (!rehace.isEmpty())
            QCOMPARE(empresa.cuenta("V_MV_CPTEACCIONES"), 0);

        // A statement of the save that fails still fails it, row or no row.
        empresa.dialogos.expectMsgBox(QStringLiteral("2627"), platform::vbOK);
        QVERIFY(!graba("3"));
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(empresa.cuenta("PLANOR"), 3);
        QCOMPARE(empresa.cuenta("AUX_ERR"), 1);
    }

    // A link lost in a save's batch waits in the data layer's recovery (its question when
    // the reopens fail) and is told in the program's words: lost before the COMMIT, nothing is
    // saved; lost with the COMMIT, the reopened link is asked by the save's action row, and a
    // save found in is a committed one. The statements as text and bound.
    void lostLinkInTheBatch_data()
    {
        QTest::addColumn<bool>("ligado");
        QTest::addColumn<int>("momento"); // 0 a statement, 1 the COMMIT's way, 2 its reply
        QTest::addColumn<int>("aperturasFallidas");
        for (const bool ligado : {false, true}) {
            const char *forma = ligado ? "bound" : "text";
            QTest::addRow("%s, a statement", forma) << ligado << 0 << 0;
            QTest::addRow("%s, a statement, the reopen asked", forma) << ligado << 0 << 4;
            QTest::addRow("%s, the COMMIT lost on its way", forma) << ligado << 1 << 0;
            QTest::addRow("%s, the COMMIT's reply lost", forma) << ligado << 2 << 0;
        }
    }
    void lostLinkInTheBatch()
    {
        QFETCH(bool, ligado);
        QFETCH(int, momento);
        QFETCH(int, aperturasFallidas);
        Empresa empresa;
        data::DB_Dll &db = data::gDB();
        const auto corta = [&] {
            db.gCnn().simulateLostLink(aperturasFallidas);
            db.gCnn().Execute(QStringLiteral("SELECT 1"));
        };
        BatchOptions opciones;
        if (momento == 0)
            opciones.inTransaction = corta;
        bool cortado = false; // once: the batch after it goes through
        setBatchCommitHook([&](bool hecho) {
            if (cortado || hecho != (momento == 2))
                return;
            cortado = momento != 0;
            if (momento == 1)
                db.gCnn().simulateLostLink(aperturasFallidas);
            if (momento == 2)
                corta();
        });
        struct SinGancho {
            ~SinGancho() { setBatchCommitHook({}); }
        } sinGancho;
        if (aperturasFallidas > 0)
            empresa.dialogos.expectMsgBox(QStringLiteral("Se perdio la conexion con la base"),
                                          platform::vbYes);
        const char *const avisos[] = {"mientras se grababa. No se grabó ningún cambio",
                                      "se comprobó que los cambios no se grabaron",
                                      "se comprobó que los cambios quedaron grabados"};
        empresa.dialogos.expectMsgBox(QString::fromUtf8(avisos[momento]), platform::vbOK);
        AccionComprobante accion{"", "", "0", false, true, "110101 1101-01"};
        const BatchOutcome r = ligado
            ? RunAuditedBoundBatch({{QStringLiteral("INSERT INTO @Admin_PLANOR "
                                                    "(CODIGO,DESCRIPCION,TITULO) VALUES (?,?,0)"),
                                     {QStringLiteral("110101"), QStringLiteral("CAJA")}}},
                                   accion, opciones)
            : RunAuditedBatch({insertCuenta("110101", "CAJA")}, accion, opciones);
        QVERIFY(empresa.dialogos.allUsed());
        QCOMPARE(empresa.dialogos.last().title, QStringLiteral("Aviso al Operador!"));
        const bool dentro = momento == 2;
        QCOMPARE(r.committed(), dentro);
        if (!dentro)
            QCOMPARE(r.number, platform::kNativeLinkLost);
        QCOMPARE(empresa.cuenta("PLANOR"), dentro ? 1 : 0);
        QCOMPARE(empresa.cuenta("V_MV_CPTEACCIONES"), dentro ? 1 : 0);
        QCOMPARE(empresa.cuenta("AUX_ERR"), dentro ? 0 : 1);
        // The link is open again, with no transaction left on it.
        QCOMPARE(db.gCnn().State(), int(ado::adStateOpen));
        QVERIFY(!db.gCnn().inTransaction());
        QVERIFY(EjecutaLote({insertCuenta("2", "OTRA")}).committed());
        QCOMPARE(empresa.cuenta("PLANOR"), dentro ? 2 : 1);
    }

    // The save's action row is told from another workstation's row of the same account and
    // action written after it: with the COMMIT's reply lost, the reopened link finds the
    // save's own row, which that workstation's save, rolled back, does not take with it.
    void actionRowOfAnotherWorkstation()
    {
        for (const bool ligado : {false, true}) {
            Empresa empresa;
            data::DB_Dll &db = data::gDB();
            QVERIFY(testsupport::leeArchivo(
                QStringLiteral("EMPRESA"),
                QStringLiteral("CREATE TRIGGER otra_estacion AFTER INSERT ON V_MV_CPTEACCIONES "
                               "WHEN NEW.PC <> 'OTRA' BEGIN INSERT INTO V_MV_CPTEACCIONES (TC, "
                               "IDCOMPROBANTE, TIPO_ACCION, USUARIO, PC, SYSTEMUSER) VALUES "
                               "(NEW.TC, NEW.IDCOMPROBANTE, NEW.TIPO_ACCION, NEW.USUARIO, "
                               "'OTRA', NEW.SYSTEMUSER); END")));
            BatchOptions opciones;
            opciones.inTransaction = [&] {
                db.gCnn().Execute(
                    QStringLiteral("DELETE FROM V_MV_CPTEACCIONES WHERE PC = 'OTRA'"));
            };
            bool cortado = false;
            setBatchCommitHook([&](bool hecho) {
                if (cortado || !hecho)
                    return;
                cortado = true;
                db.gCnn().simulateLostLink(0);
                db.gCnn().Execute(QStringLiteral("SELECT 1"));
            });
            struct SinGancho {
                ~SinGancho() { setBatchCommitHook({}); }
            } sinGancho;
            empresa.dialogos.expectMsgBox(
                QString::fromUtf8("se comprobó que los cambios quedaron grabados"),
                platform::vbOK);
            AccionComprobante accion{"", "", "0", false, true, "110101 CAJA"};
            const BatchOutcome r = ligado
                ? RunAuditedBoundBatch(
                    {{QStringLiteral("INSERT INTO @Admin_PLANOR (CODIGO,DESCRIPCION,TITULO) "
                                     "VALUES (?,?,0)"),
                      {QStringLiteral("110101"), QStringLiteral("CAJA")}}},
                    accion, opciones)
                : RunAuditedBatch({insertCuenta("110101", "CAJA")}, accion, opciones);
            QVERIFY(empresa.dialogos.allUsed());
            QVERIFY(r.committed());
            QCOMPARE(empresa.cuenta("PLANOR"), 1);
            QCOMPARE(empresa.cuenta("V_MV_CPTEACCIONES"), 1);
        }
    }

    // The process killed just before the save's COMMIT leaves neither the account nor its
    // action row; killed just after it, both: with the statements as text and bound.
    void saveKilledAroundItsCommit()
    {
        for (const bool ligado : {false, true})
            for (const bool trasCommit : {false, true}) {
                Empresa empresa;
                data::resetInstances(); // the child opens its own connection
                const pid_t hijo = ::fork();
                QVERIFY(hijo >= 0);
                if (hijo == 0) {
                    data::DB_Dll &d = data::gDB();
                    d.setgCnn(empresa.db.open(QStringLiteral("EMPRESA")));
                    d.gEsAdmin = true;
                    setBatchCommitHook([trasCommit](bool hecho) {
                        if (hecho == trasCommit)
                            ::raise(SIGKILL);
                    });
                    AccionComprobante accion{"CTA", "110101", "", true, false, "sa"};
                    if (ligado)
                        (void)RunAuditedBoundBatch(
                            {{QStringLiteral(
                                  "INSERT INTO @Admin_PLANOR (CODIGO,DESCRIPCION,TITULO) "
                                  "VALUES (?,?,0)"),
                              {QStringLiteral("110101"), QStringLiteral("CAJA")}}},
                            accion);
                    else
                        (void)RunAuditedBatch({insertCuenta("110101", "CAJA")}, accion);
                    ::_exit(3); // the hook never ran
                }
                int estado = 0;
                QCOMPARE(::waitpid(hijo, &estado, 0), hijo);
                QVERIFY(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL);
                QCOMPARE(empresa.cuenta("PLANOR"), trasCommit ? 1 : 0);
                QCOMPARE(empresa.cuenta("V_MV_CPTEACCIONES"), trasCommit ? 1 : 0);
            }
    }
};

PLANOR_TEST_CLASS(TstSentencias)
#include "tst_sentencias.moc"
