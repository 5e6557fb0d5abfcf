// The engine's statements: from a query-mask record, from the table's own columns, from a
// statement given by the caller; and the mask file itself.
#include "EmpresaConsulta.h"
#include "TestRegistry.h"

#include "query/Lib_ClsCons3.h"
#include "query/MascaraConsulta.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using query::gConsulta;

namespace {

struct Llamada {
    std::optional<QString> sentencia;
    QString campoBusqueda;
    QString where;
};

Llamada arma(const QString &sql, const QString &campoBusqueda = QString(),
             const QString &where = QString(), const QString &opcional = QString())
{
    Llamada l{std::nullopt, campoBusqueda, where};
    l.sentencia = gConsulta().ArmaSentencia(sql, l.campoBusqueda, l.where, opcional);
    return l;
}

} // namespace

class TstSentencias : public QObject {
    Q_OBJECT
private slots:
    void statements_data()
    {
        QTest::addColumn<QByteArray>("mascaras");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("campoBusqueda");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("esperada");
        QTest::addColumn<QString>("campoFinal");
        using E = EmpresaConsulta;
        const QByteArray bancos = E::registro("V_TA_Bancos", "Descripcion|IdBanco");
        QTest::newRow("masked table")
            << bancos << "V_TA_Bancos"
            << ""
            << ""
            << "SELECT TOP 100 Descripcion,IdBanco FROM V_TA_Bancos  with(nolock)  ORDER BY "
               "Descripcion"
            << "Descripcion";
        // Key in lower case padded with NUL bytes; the call names it in upper case.
        QTest::newRow("key any case, NUL padded, first record wins")
            << E::registro("v_ta_bancos", "|IDBanco|DESCRIPCION|", "", '\0')
                + E::registro("V_TA_BANCOS", "DESCRIPCION,IDBanco")
            << " V_TA_BANCOS "
            << ""
            << ""
            << "SELECT TOP 100 IDBanco,DESCRIPCION FROM v_ta_bancos  with(nolock)  ORDER BY "
               "IDBanco"
            << "IDBanco";
        QTest::newRow("empty column list, given search column")
            << E::registro("V_TA_CAJAS", "") << "V_TA_CAJAS"
            << "DESCRIPCION"
            << ""
            << "SELECT TOP 100 * FROM V_TA_CAJAS  with(nolock)  ORDER BY DESCRIPCION"
            << "DESCRIPCION";
        QTest::newRow("record condition, customers' default")
            << E::registro("TA_CCOSTO", "DESCRIPCION|CODIGO", "Titulo = 0")
                + E::registro("VT_CLIENTES", "Razon_Social|Codigo")
            << "VT_CLIENTES"
            << ""
            << ""
            << "SELECT TOP 100 Razon_Social,Codigo FROM VT_CLIENTES  with(nolock)  WHERE "
               "Dada_De_Baja = 0 ORDER BY Razon_Social"
            << "Razon_Social";
        QTest::newRow("caller's condition when the record has none")
            << bancos << "V_TA_Bancos"
            << ""
            << "IDBanco > '  10'"
            << "SELECT TOP 100 Descripcion,IdBanco FROM V_TA_Bancos  with(nolock)  WHERE  "
               "(IDBanco > '  10')  ORDER BY Descripcion"
            << "Descripcion";
        // PLANOR has no record: its columns, last first, sorted by the description.
        QTest::newRow("unmasked table")
            << bancos << "TA_CCOSTO"
            << ""
            << ""
            << "SELECT TOP 100 Titulo,DESCRIPCION,CODIGO FROM TA_CCOSTO  ORDER BY DESCRIPCION"
            << "DESCRIPCION";
        QTest::newRow("unmasked table with a condition")
            << QByteArray() << "TA_CCOSTO"
            << ""
            << "Titulo = 0"
            << "SELECT TOP 100 Titulo,DESCRIPCION,CODIGO FROM TA_CCOSTO WHERE   (Titulo = 0)  "
               "ORDER BY DESCRIPCION"
            << "DESCRIPCION";
        QTest::newRow("fixed columns of a view")
            << QByteArray() << "V_TA_Unidad"
            << ""
            << ""
            << "SELECT TOP 100 Descripcion,IdUnidad FROM V_TA_Unidad  ORDER BY IdUnidad"
            << "IdUnidad";
        QTest::newRow("only left-out columns") << QByteArray() << "T_SOLO_ID"
                                               << ""
                                               << ""
                                               << "SELECT TOP 100  *  FROM T_SOLO_ID "
                                               << "";
        QTest::newRow("given statement with a condition")
            << bancos << "select * from v_ma_articulos"
            << ""
            << "ACTIVO = 1"
            << "select * from VT_MA_ARTICULOS WHERE  (ACTIVO = 1) "
            << "";
        QTest::newRow("condition in parentheses stays") << QByteArray() << "SELECT X FROM T"
                                                        << ""
                                                        << "(A = 1)"
                                                        << "SELECT X FROM T WHERE (A = 1)"
                                                        << "";
        QTest::newRow("one-character condition is not wrapped")
            << QByteArray() << "SELECT X FROM T"
            << ""
            << " x "
            << "SELECT X FROM T WHERE  x "
            << "";
    }

    void statements()
    {
        QFETCH(QByteArray, mascaras);
        QFETCH(QString, sql);
        QFETCH(QString, campoBusqueda);
        QFETCH(QString, where);
        QFETCH(QString, esperada);
        QFETCH(QString, campoFinal);
        EmpresaConsulta e({"CREATE TABLE T_SOLO_ID (ID int, FECHAHORA_GRABACION datetime)"});
        if (!mascaras.isEmpty())
            e.escribeMascaras(mascaras);
        const Llamada l = arma(sql, campoBusqueda, where);
        QVERIFY(l.sentencia);
        QCOMPARE(*l.sentencia, esperada);
        QCOMPARE(l.campoBusqueda, campoFinal);
        // Every statement the engine builds runs on the company (where it has the table).
        try {
            QVERIFY(data::gDB().gCnn().Execute(esperada).State() == ado::adStateOpen);
        } catch (const platform::VbError &err) {
            QVERIFY2(err.Description.startsWith("Invalid object name '"),
                     qPrintable(err.Description));
        }
    }

    void rowLimitFromTheSettings_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("limite");
        QTest::newRow("the demo company's") << QString() << 100;
        QTest::newRow("empty") << "" << 1000;
        QTest::newRow("zero") << "0" << 1000;
        QTest::newRow("250") << "250" << 250;
        QTest::newRow("half to even") << "250.5" << 250;
        QTest::newRow("negative") << "-5" << 1000;
    }

    void rowLimitFromTheSettings()
    {
        QFETCH(QString, valor);
        QFETCH(int, limite);
        EmpresaConsulta e(valor.isNull()
                              ? QStringList()
                              : QStringList{EmpresaConsulta::config("TopConsArt", valor)});
        if (valor == "0")
            e.ejecuta("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'TopConsArt'"); // missing too
        if (valor == "0")
            QCOMPARE(gConsulta().LimiteFilas(), 1000);
        QCOMPARE(gConsulta().LimiteFilas(), limite);
        QVERIFY(arma("V_TA_Unidad").sentencia->startsWith(QString("SELECT TOP %1 ").arg(limite)));
    }

    // A record with one column and no search column cannot be sorted: the user is told and
    // no window opens.
    void singleColumnRecordAsksForConfiguration()
    {
        EmpresaConsulta e;
        e.escribeMascaras(EmpresaConsulta::registro("V_TA_BANCOS", "IDBanco"));
        e.dialogos.expectMsgBox("Debe configurar la consulta para esta tabla", platform::vbOK);
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "IDBanco";
        c.ValorDevuelto = "antes";
        QStringList pedidas{"DESCRIPCION"};
        c.ConsultaSearch("V_TA_BANCOS", &pedidas);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Aviso al operador"));
        QVERIFY(c.ValorDevuelto.isEmpty());
        QVERIFY(c.CampoDevuelto.isEmpty());
        QVERIFY(pedidas.isEmpty());
    }

    // The record's columns run as written, expressions too; a table that is no plain name,
    // or a column list that would not stay one list in the statement, refuses the record.
    void maskRecordChecks_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("campos");
        QTest::addColumn<bool>("aceptada");
        QTest::newRow("plain") << "V_TA_BANCOS"
                               << "DESCRIPCION|IDBanco" << true;
        QTest::newRow("owner and alias") << "dbo.V_TA_BANCOS"
                                         << "DESCRIPCION AS D|IDBanco" << true;
        QTest::newRow("bracketed") << "[MA_CASH-FLOW]"
                                   << "Codigo|Nombre" << true;
        QTest::newRow("statement in the table") << "V_TA_BANCOS; DROP TABLE PLANOR"
                                                << "DESCRIPCION|IDBanco" << false;
        QTest::newRow("expressions") << "V_TA_BANCOS"
                                     << "ISNULL(DESCRIPCION,''),IDBanco+' - '+DESCRIPCION" << true;
        QTest::newRow("subquery in a column")
            << "V_TA_BANCOS"
            << "(SELECT MAX(CLAVE) FROM TA_CONFIGURACION)|IDBanco" << true;
        QTest::newRow("comment in a column") << "V_TA_BANCOS"
                                             << "IDBanco--|X" << false;
        QTest::newRow("statement in a column") << "V_TA_BANCOS"
                                               << "IDBanco; DELETE PLANOR|X" << false;
        QTest::newRow("open parenthesis") << "V_TA_BANCOS"
                                          << "ISNULL(DESCRIPCION,''|IDBanco" << false;
    }

    void maskRecordChecks()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, campos);
        QFETCH(bool, aceptada);
        EmpresaConsulta e;
        e.escribeMascaras(EmpresaConsulta::registro(tabla, campos));
        if (!aceptada) {
            e.dialogos.expectMsgBox("no es válida", platform::vbOK);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^query-mask record of .* refused: "));
        }
        QCOMPARE(bool(arma(tabla).sentencia), aceptada);
        QVERIFY(e.dialogos.allUsed());
    }

    // The whole statement is held to one SELECT too, the caller's condition included.
    void builtStatementIsOneSelect_data()
    {
        QTest::addColumn<QString>("sentencia");
        QTest::addColumn<bool>("una");
        QTest::newRow("mask statement")
            << "SELECT TOP 100 CODIGO,DESCRIPCION FROM PLANOR  with(nolock)  WHERE X = 1 "
               "ORDER BY CODIGO"
            << true;
        QTest::newRow("nested subqueries")
            << "SELECT A FROM T WHERE B IN (SELECT B FROM U WHERE C IN (SELECT C FROM V))" << true;
        QTest::newRow("two selects") << "SELECT A FROM T SELECT B FROM U" << false;
        QTest::newRow("union at the top") << "SELECT A FROM T UNION SELECT B FROM U" << false;
        QTest::newRow("not a select") << "DELETE FROM T" << false;
        QTest::newRow("select then exec") << "SELECT A FROM T EXEC X" << false;
        QTest::newRow("unbalanced") << "SELECT A FROM T WHERE (B = 1" << false;
    }
    void builtStatementIsOneSelect()
    {
        QFETCH(QString, sentencia);
        QFETCH(bool, una);
        QCOMPARE(query::singleSelectFault(sentencia).isEmpty(), una);
    }

    // A mask file another user could have written is not read: the table's own columns
    // are browsed and the user is told which file and what to do; once the file is the
    // user's alone again its record serves.
    void maskFileOthersMayWriteIsNotRead()
    {
        EmpresaConsulta e;
        e.escribeMascaras(EmpresaConsulta::registro("TA_CCOSTO", "CODIGO|DESCRIPCION"));
        const QString ruta = gConsulta().gRutaMascaraConsultas;
        QStringList avisos;
        platform::setRefusedFileNotice([&](const QString &m) { avisos << m; });
        QVERIFY(::chmod(QFile::encodeName(ruta).constData(), 0666) == 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: "));
        QVERIFY(arma("TA_CCOSTO").sentencia->startsWith("SELECT TOP 100 Titulo,DESCRIPCION"));
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].contains("chmod go-w " + ruta), qPrintable(avisos[0]));
        QVERIFY(::chmod(QFile::encodeName(ruta).constData(), 0600) == 0);
        QVERIFY(arma("TA_CCOSTO").sentencia->startsWith("SELECT TOP 100 CODIGO,DESCRIPCION"));
        platform::setRefusedFileNotice(nullptr);
    }

    // The mask file a link to a link in a folder anyone may write in: whoever may write
    // there could point it at any file, so its records are not used.
    void maskFileTwoLinksDeepIsNotRead()
    {
        EmpresaConsulta e;
        const QString ruta = gConsulta().gRutaMascaraConsultas;
        QTemporaryDir otros;
        const QString shared = otros.filePath("shared");
        const QString propia = otros.filePath("propia");
        QVERIFY(QDir().mkpath(shared) && QDir().mkpath(propia));
        QFile mascaras(propia + "/consultas.qvr");
        QVERIFY(mascaras.open(QIODevice::WriteOnly));
        mascaras.write(EmpresaConsulta::registro("TA_CCOSTO", "CODIGO|DESCRIPCION"));
        mascaras.close();
        QVERIFY(QFile::link(propia + "/consultas.qvr", shared + "/m.qvr"));
        QFile::remove(ruta);
        QVERIFY(QFile::link(shared + "/m.qvr", ruta));
        QVERIFY(query::BuscaMascaraConsulta(ruta, "TA_CCOSTO"));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
        QStringList avisos;
        platform::setRefusedFileNotice([&](const QString &m) { avisos << m; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: "));
        QVERIFY(!query::BuscaMascaraConsulta(ruta, "TA_CCOSTO"));
        QVERIFY(arma("TA_CCOSTO").sentencia->startsWith("SELECT TOP 100 Titulo,DESCRIPCION"));
        platform::setRefusedFileNotice(nullptr);
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].contains("chmod go-w " + shared), qPrintable(avisos[0]));
    }

    // A file cut inside a record is read up to its last whole record and never past its end.
    void truncatedMaskFile()
    {
        EmpresaConsulta e;
        const QByteArray dos = EmpresaConsulta::registro("TA_CCOSTO", "CODIGO|DESCRIPCION")
            + EmpresaConsulta::registro("V_TA_BANCOS", "IDBanco|DESCRIPCION");
        const QString ruta = gConsulta().gRutaMascaraConsultas;
        // Each read that meets the cut says so in the log.
        const QRegularExpression cortado("^query-mask file .* ends inside a record$");
        e.escribeMascaras(dos.left(dos.size() - 1));
        QVERIFY(query::BuscaMascaraConsulta(ruta, "TA_CCOSTO"));
        QTest::ignoreMessage(QtWarningMsg, cortado);
        QVERIFY(!query::BuscaMascaraConsulta(ruta, "V_TA_BANCOS"));
        // The cut record is not used: the table's own columns are.
        QTest::ignoreMessage(QtWarningMsg, cortado);
        QCOMPARE(*arma("V_TA_BANCOS").sentencia,
                 QString("SELECT TOP 100 DESCRIPCION,IDBanco FROM V_TA_BANCOS  ORDER BY "
                         "DESCRIPCION"));
        e.escribeMascaras(dos.left(300));
        QTest::ignoreMessage(QtWarningMsg, cortado);
        QVERIFY(!query::BuscaMascaraConsulta(ruta, "TA_CCOSTO"));
        e.escribeMascaras(QByteArray());
        QVERIFY(!query::BuscaMascaraConsulta(ruta, "TA_CCOSTO"));
        QVERIFY(!query::BuscaMascaraConsulta(ruta + ".falta", "TA_CCOSTO"));
        // Without the mask switch the file is not read.
        e.escribeMascaras(dos);
        gConsulta().gUsarMascarasConsultas = false;
        QVERIFY(arma("TA_CCOSTO").sentencia->startsWith("SELECT TOP 100 Titulo,"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstSentencias)
#include "tst_sentencias.moc"
