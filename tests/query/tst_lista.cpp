// The list browse as the user meets it: the engine opens it over the demo company, the
// test types, clicks and presses keys on the real window, and reads what comes back.
#include "EmpresaConsulta.h"
#include "Navegacion.h"
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "ado/Ado.h"

#include "query/Lib_ClsCons3.h"
#include "query/Lib_FrmCons3.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Vb.h"
#include "ado/EmbeddedStore.h"
#include "query/MascaraConsulta.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QFileInfo>
#include <QTableView>
#include <QTest>
#include <QtMath>

#include <sys/stat.h>
#include <unistd.h>

using query::gConsulta;
using query::Lib_FrmCons3;

namespace {

const QByteArray kMascaras = EmpresaConsulta::registro("PLANOR", "CODIGO|DESCRIPCION")
    + EmpresaConsulta::registro("TA_CCOSTO", "DESCRIPCION|CODIGO");

void lista(EmpresaConsulta &e, std::function<void(Lib_FrmCons3 &)> act)
{
    navega<Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", std::move(act));
}

QStringList columna(Lib_FrmCons3 &w, int c)
{
    QStringList r;
    for (int f = 0; f < w.Modelo().filas(); ++f)
        r << w.Modelo().celda(f, c);
    return r;
}

QLineEdit *caja(Lib_FrmCons3 &w, int i)
{
    return w.CmbSearch[i]->lineEdit();
}

void clicEncabezado(Lib_FrmCons3 &w, int c)
{
    QHeaderView *h = w.ListView1->horizontalHeader();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {},
        QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
}

// Account names that hold LIKE's wildcards, each beside one that a wildcard would also
// match: typed text must find only the first.
const QStringList kNombresComodin{
    "UPDATE PLANOR SET DESCRIPCION = 'Fondo 100% fijo' WHERE CODIGO = '11010201'",
    "UPDATE PLANOR SET DESCRIPCION = 'Fondo 1000 fijo' WHERE CODIGO = '11010202'",
    "UPDATE PLANOR SET DESCRIPCION = 'Vale_chico' WHERE CODIGO = '11010203'",
    "UPDATE PLANOR SET DESCRIPCION = 'Valexchico' WHERE CODIGO = '11010204'",
    "UPDATE PLANOR SET DESCRIPCION = 'Recibo [A] uno' WHERE CODIGO = '11010205'",
    "UPDATE PLANOR SET DESCRIPCION = 'Recibo A uno' WHERE CODIGO = '11010103'",
    "UPDATE PLANOR SET DESCRIPCION = 'Recibo ] dos' WHERE CODIGO = '110103'"};

} // namespace

class TstLista : public QObject {
    Q_OBJECT
private slots:
    // F5 on the account table as the main window asks for it: accounts whose description
    // begins with a typed text; the user types ahead and presses Enter.
    void accountBrowseReturnsTheChosenCode()
    {
        EmpresaConsulta e;
        e.escribeMascaras(kMascaras);
        QString where = "DESCRIPCION LIKE 'Caja%'";
        QString png;
        lista(e, [&](Lib_FrmCons3 &w) {
            QCOMPARE(w.windowTitle(), QString("Consulta..."));
            QCOMPARE(w.sql.trimmed(),
                     QString("SELECT TOP 100 CODIGO,DESCRIPCION FROM PLANOR  "
                             "with(nolock)  WHERE  (DESCRIPCION LIKE 'Caja%')  "
                             "ORDER BY CODIGO"));
            QCOMPARE(w.Modelo().encabezados(), QStringList({"CODIGO", "DESCRIPCION"}));
            QCOMPARE(columna(w, 0), QStringList({"1101", "110101", "11010101", "11010102"}));
            QCOMPARE(w.TablaConsulta(), QString("PLANOR"));
            QVERIFY(w.CmbSearch[0]->isVisible() && w.CmbSearch[1]->isVisible());
            QCOMPARE(w.CmbSearch[1]->property("DataField").toString(), QString("DESCRIPCION"));
            QCOMPARE(w.CmbSearch[0]->toolTip(), QString("F5 realiza nueva busqueda"));
            // Each search box sits over its column.
            QHeaderView *h = w.ListView1->horizontalHeader();
            QVERIFY(qAbs(w.CmbSearch[1]->x() - h->sectionViewportPosition(1)) < 6);
            // Type-ahead in the description's box: "caja p" selects "Caja Pesos".
            QTest::keyClicks(caja(w, 1), "caja p");
            QCOMPARE(w.FilaSeleccionada(), 2);
            QTest::keyClicks(caja(w, 1), "zz"); // no match: the selection stays
            QCOMPARE(w.FilaSeleccionada(), 2);
            png = guardaImagen(w, "lista_cuentas");
            QTest::keyClick(w.ListView1, Qt::Key_Return);
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "CODIGO";
        c.ConsultaSearch("PLANOR", nullptr, QString(), nullptr, &where);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(c.ValorDevuelto, QString("11010101"));
        QVERIFY(c.Valores && c.Valores->isEmpty());
        QVERIFY(c.CampoDevuelto.isEmpty());
        QVERIFY(!png.isEmpty());
    }

    // Cancel returns nothing, and no list; the next call starts from a fresh window.
    void cancelReturnsNothing()
    {
        EmpresaConsulta e;
        e.escribeMascaras(kMascaras);
        lista(e, [](Lib_FrmCons3 &w) {
            w.SeleccionaFila(0);
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        lista(e, [](Lib_FrmCons3 &w) {
            QVERIFY(w.ConsultaInicial().startsWith(
                "SELECT TOP 100 DESCRIPCION,CODIGO FROM TA_CCOSTO"));
            w.CmdCancelar->click();
        });
        query::Lib_ClsCons3 &c = gConsulta();
        QStringList pedidas{"DESCRIPCION"};
        c.CampoDevuelto = "CODIGO";
        c.ConsultaSearch("PLANOR", &pedidas);
        QVERIFY(c.ValorDevuelto.isEmpty());
        QVERIFY(!c.Valores);
        QVERIFY(pedidas.isEmpty());
        c.CampoDevuelto = "CODIGO";
        c.ConsultaSearch("TA_CCOSTO");
        QVERIFY(e.dialogos.allUsed());
    }

    // F5 narrows the statement (contains-words mode of the demo company), twice on two
    // boxes; a quote in the text cannot end the literal; "Nueva Busqueda" drops both.
    void refineLikeTwiceAndNewSearch()
    {
        EmpresaConsulta e;
        e.escribeMascaras(kMascaras);
        lista(e, [](Lib_FrmCons3 &w) {
            QVERIFY(w.CfgUsaConsultaLIKE);
            const int todas = w.Modelo().filas();
            QCOMPARE(todas, 100);
            QTest::keyClicks(caja(w, 1), "deud vent");
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QVERIFY(w.sql.contains("WHERE DESCRIPCION LIKE '%deud%vent%' ORDER BY CODIGO"));
            QVERIFY(caja(w, 1)->text().isEmpty());
            const int deudores = w.Modelo().filas();
            QVERIFY(deudores > 0 && deudores < todas);
            for (const QString &d : columna(w, 1))
                QVERIFY(d.contains("deud", Qt::CaseInsensitive));
            QTest::keyClicks(caja(w, 0), "1");
            QTest::keyClick(caja(w, 0), Qt::Key_F5);
            QVERIFY(w.sql.contains("AND CODIGO LIKE '%1%'"));
            QVERIFY(w.Modelo().filas() <= deudores);
            QTest::keyClicks(caja(w, 1), "d'Or");
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QVERIFY(w.sql.contains("DESCRIPCION LIKE '%d''Or%'"));
            QCOMPARE(w.Modelo().filas(), 0);
            QTest::mouseClick(w.CmdNueva, Qt::LeftButton);
            QCOMPARE(w.Modelo().filas(), todas);
            QVERIFY(!w.sql.contains("LIKE"));
            QVERIFY(w.CmbSearch[0]->lineEdit()->hasFocus());
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
    }

    // A condition that holds OR (a mask's, a caller's): every condition joined to it applies
    // to all its rows, whichever way it was joined (a refine, a refine after a new search or
    // after a date sort, two refines).
    void maskConditionWithOr_data()
    {
        QTest::addColumn<QString>("junta");
        for (const char *u : {"refine", "new search, refine", "date sort, refine", "two refines"})
            QTest::newRow(u) << QString::fromLatin1(u);
    }
    void maskConditionWithOr()
    {
        QFETCH(QString, junta);
        const QString condicion = "TITULO = 1 OR CODIGO LIKE '5%'";
        EmpresaConsulta e;
        e.escribeMascaras(EmpresaConsulta::registro(
            "PLANOR", "CODIGO|DESCRIPCION|CODIGO AS FechaAlta", condicion));
        const QString ambas = "(" + condicion + ") AND DESCRIPCION LIKE '%caja%'";
        const int esperadas = e.valor("SELECT COUNT(*) FROM PLANOR WHERE " + ambas).toInt();
        const int conCodigo =
            e.valor("SELECT COUNT(*) FROM PLANOR WHERE " + ambas + " AND CODIGO LIKE '%1%'")
                .toInt();
        QVERIFY(esperadas > 0 && conCodigo > 0);
        QVERIFY(e.valor("SELECT COUNT(*) FROM PLANOR WHERE " + condicion).toInt() > esperadas);
        lista(e, [&](Lib_FrmCons3 &w) {
            if (junta.startsWith("new search")) {
                QTest::keyClicks(caja(w, 1), "banco");
                QTest::keyClick(caja(w, 1), Qt::Key_F5);
                QTest::mouseClick(w.CmdNueva, Qt::LeftButton);
            } else if (junta.startsWith("date sort")) {
                clicEncabezado(w, 2);
                QVERIFY(w.ConsultaBase().contains("order by FechaAlta"));
            }
            QTest::keyClicks(caja(w, 1), "caja");
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QVERIFY2(w.Modelo().filas() == esperadas, qPrintable(w.sql));
            for (const QString &d : columna(w, 1))
                QVERIFY2(d.contains("caja", Qt::CaseInsensitive), qPrintable(d));
            if (junta == "two refines") {
                QTest::keyClicks(caja(w, 0), "1");
                QTest::keyClick(caja(w, 0), Qt::Key_F5);
                QVERIFY2(w.Modelo().filas() == conCodigo, qPrintable(w.sql));
            }
            w.CmdCancelar->click();
        });
        // A mask's statement sorts itself; the date sort adds its order to a caller's that
        // does not, with the same condition.
        gConsulta().ConsultaSearch(
            junta.startsWith("date sort")
                ? "SELECT CODIGO, DESCRIPCION, CODIGO AS FechaAlta FROM PLANOR WHERE " + condicion
                : QString("PLANOR"));
        QVERIFY(e.dialogos.allUsed());
    }

    // LIKE's own signs typed in a search box are text: "%", "_" and "[" find themselves
    // only, in both search modes; a "]" is text as it stands.
    void typedWildcardsAreText_data()
    {
        QTest::addColumn<QString>("like");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("codigos");
        for (const char *like : {"SI", "NO"}) {
            const QString l = QString::fromLatin1(like);
            const bool palabras = l == "SI";
            QTest::addRow("percent, like %s", like)
                << l << (palabras ? "100%" : "Fondo 100%") << QStringList{"11010201"};
            QTest::addRow("underscore, like %s", like)
                << l << (palabras ? "e_ch" : "Vale_") << QStringList{"11010203"};
            QTest::addRow("bracket, like %s", like)
                << l << (palabras ? "[a]" : "Recibo [A]") << QStringList{"11010205"};
            QTest::addRow("closing bracket, like %s", like)
                << l << (palabras ? "] d" : "Recibo ]") << QStringList{"110103"};
        }
    }
    void typedWildcardsAreText()
    {
        QFETCH(QString, like);
        QFETCH(QString, texto);
        QFETCH(QStringList, codigos);
        EmpresaConsulta e(QStringList{EmpresaConsulta::config("UsaConsultaLike", like)}
                          + kNombresComodin);
        e.escribeMascaras(EmpresaConsulta::registro("PLANOR", "CODIGO|DESCRIPCION"));
        lista(e, [&](Lib_FrmCons3 &w) {
            QTest::keyClicks(caja(w, 1), texto);
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QVERIFY2(columna(w, 0) == codigos, qPrintable(w.sql));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
    }

    // Prefix mode: "*" stands for any run of characters and the text is a beginning.
    void refinePrefixMode()
    {
        EmpresaConsulta e({EmpresaConsulta::config("UsaConsultaLike", "NO")});
        e.escribeMascaras(kMascaras);
        lista(e, [](Lib_FrmCons3 &w) {
            QVERIFY(!w.CfgUsaConsultaLIKE);
            QTest::keyClicks(caja(w, 1), "caja*pe");
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QVERIFY(w.sql.contains("WHERE DESCRIPCION LIKE 'caja%pe%'"));
            QCOMPARE(columna(w, 1), QStringList({"Caja Pesos"}));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
    }

    // A typed value stays a literal wherever it stands: an "order by" typed in one box does
    // not decide where the next box's condition goes, and a statement typed after it never
    // runs; the list shows only the rows both conditions match.
    void refineKeepsTypedTextInLiterals()
    {
        EmpresaConsulta e({EmpresaConsulta::config("UsaConsultaLike", "NO"),
                           "UPDATE PLANOR SET DESCRIPCION = 'order by uno' WHERE CODIGO = "
                           "(SELECT MIN(CODIGO) FROM PLANOR)"});
        e.escribeMascaras(kMascaras);
        const int centros = e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt();
        QVERIFY(centros > 0);
        const QString codigo = e.valor("SELECT MIN(CODIGO) FROM PLANOR").toString().trimmed();
        lista(e, [&](Lib_FrmCons3 &w) {
            QTest::keyClicks(caja(w, 1), "order by");
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QCOMPARE(columna(w, 1), QStringList({"order by uno"}));
            QTest::keyClicks(caja(w, 0), "OR 1=1; DELETE FROM TA_CCOSTO --");
            QTest::keyClick(caja(w, 0), Qt::Key_F5);
            QCOMPARE(w.Modelo().filas(), 0);
            QVERIFY2(w.sql.contains("DESCRIPCION LIKE 'order by%'  AND CODIGO LIKE "
                                    "'OR 1=1; DELETE FROM TA[_]CCOSTO --%' ORDER BY CODIGO"),
                     qPrintable(w.sql));
            QTest::keyClick(w.CmdNueva, Qt::Key_Space);
            QTest::keyClicks(caja(w, 1), "order by");
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QTest::keyClicks(caja(w, 0), codigo.left(1));
            QTest::keyClick(caja(w, 0), Qt::Key_F5);
            QCOMPARE(columna(w, 0), QStringList({codigo}));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt(), centros);
    }

    // Whatever is typed in a search box stays a literal, under any mask: the statement's
    // parts are found as the server reads it, so an "order by", a "where" or a bracket inside
    // the mask's literals, names or aliases moves nothing. Each text is searched with F5 and
    // the search started again; a plain word narrows without a box, the rest match no row
    // and change none. A text the server would not read as one literal is refused.
    void typedTextStaysText_data()
    {
        QTest::addColumn<QString>("campos");
        QTest::addColumn<QString>("condicion");
        QTest::addColumn<QString>("like");
        const QString cols = "CODIGO|DESCRIPCION";
        for (const char *like : {"NO", "SI"}) {
            const QString l = QString::fromLatin1(like);
            QTest::addRow("order by in a literal, like %s", like)
                << cols << "DESCRIPCION <> 'order by'" << l;
            QTest::addRow("group by and where in literals, like %s", like)
                << cols << "DESCRIPCION NOT IN ('group by', 'x where y')" << l;
            QTest::addRow("alias holding where, like %s", like)
                << "CODIGO|DESCRIPCION AS Somewhere"
                << "" << l;
            QTest::addRow("bracketed alias and literal, like %s", like)
                << "CODIGO|DESCRIPCION AS [order by]"
                << "[DESCRIPCION] <> '[where]'" << l;
            QTest::addRow("subquery sorted inside, like %s", like)
                << cols
                << "CODIGO NOT IN (SELECT TOP 1 CODIGO FROM TA_CCOSTO WHERE 1=0 ORDER BY CODIGO)"
                << l;
        }
    }

    void typedTextStaysText()
    {
        QFETCH(QString, campos);
        QFETCH(QString, condicion);
        QFETCH(QString, like);
        EmpresaConsulta e({EmpresaConsulta::config("UsaConsultaLike", like)});
        e.escribeMascaras(EmpresaConsulta::registro("PLANOR", campos, condicion));
        const int centros = e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt();
        const int cuentas = e.valor("SELECT COUNT(*) FROM PLANOR").toInt();
        QVERIFY(centros > 0);
        const QStringList hostiles{
            ";DELETE FROM TA_CCOSTO--",
            ";UPDATE TA_CCOSTO SET DESCRIPCION=CHAR(120)--",
            "1/**/AND/**/1=0;DELETE/**/FROM/**/TA_CCOSTO--",
            "'",
            "' OR 1=1 --",
            "order by",
            "x where y] [",
        };
        lista(e, [&](Lib_FrmCons3 &w) {
            const int todas = w.Modelo().filas();
            QVERIFY(todas > 0);
            for (int box : {1, 0}) {
                QTest::keyClicks(caja(w, 1), "caja");
                QTest::keyClick(caja(w, 1), Qt::Key_F5);
                QVERIFY2(w.Modelo().filas() > 0, qPrintable(w.sql));
                for (const QString &d : columna(w, 1))
                    QVERIFY2(d.contains("caja", Qt::CaseInsensitive), qPrintable(d));
                for (const QString &t : hostiles) {
                    QTest::keyClicks(caja(w, box), t);
                    QTest::keyClick(caja(w, box), Qt::Key_F5);
                    QVERIFY2(w.Modelo().filas() == 0, qPrintable(t + " / " + w.sql));
                }
                QTest::mouseClick(w.CmdNueva, Qt::LeftButton);
                QCOMPARE(w.Modelo().filas(), todas);
            }
            // A pasted control character is no text the server reads as one literal.
            e.dialogos.expectMsgBox("La consulta configurada para la tabla PLANOR no es válida",
                                    platform::vbOK);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^refined statement of PLANOR refused: "));
            const QString antes = w.sql;
            caja(w, 1)->setText(QString("caja\x01"));
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QCOMPARE(w.sql, antes);
            QCOMPARE(w.Modelo().filas(), todas);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt(), centros);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM TA_CCOSTO WHERE DESCRIPCION = 'x'").toInt(), 0);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANOR").toInt(), cuentas);
    }

    // A planted record never runs a statement of its own: the columns must be a list of
    // expressions and the condition one expression, read as the server reads them (no ";"
    // is needed between two statements). The browse opens on what passes; what does not
    // is refused with the "no es válida" box, and the cost centres are left as they were.
    void plantedMasksNeverRun_data()
    {
        QTest::addColumn<QString>("campos");
        QTest::addColumn<QString>("condicion");
        QTest::addColumn<bool>("aceptada");
        const QString cols = "CODIGO|DESCRIPCION";
        // Forms that must keep working.
        QTest::newRow("plain") << cols << "CODIGO <> '0'" << true;
        QTest::newRow("quoted signs") << cols << "DESCRIPCION <> ';--/*'" << true;
        QTest::newRow("statement words in a literal")
            << cols << "DESCRIPCION <> 'x'' DELETE FROM TA_CCOSTO SELECT ''1'" << true;
        QTest::newRow("line beginning with go") << "CODIGO|DESCRIPCION\nGOTAS"
                                                << "CODIGO <> 'x'\nAND 1 = 1" << true;
        QTest::newRow("subquery in the condition")
            << cols << "CODIGO IN (SELECT CODIGO FROM PLANOR WHERE TITULO = 0)" << true;
        QTest::newRow("union inside a subquery")
            << cols
            << "EXISTS (SELECT CODIGO FROM TA_CCOSTO WITH (NOLOCK) UNION ALL SELECT CODIGO FROM "
               "PLANOR)"
            << true;
        QTest::newRow("subquery and expression columns")
            << "CODIGO|(SELECT MAX(CODIGO) FROM TA_CCOSTO) AS ULTIMO|ISNULL(CODIGOOPCIONAL,'-')"
            << "" << true;
        QTest::newRow("bracketed and quoted names that are keywords")
            << "CODIGO|DESCRIPCION AS [DELETE]|DESCRIPCION AS \"update\""
            << "" << true;
        // Stacked statements, as a planted file would hold them.
        QTest::newRow("delete after the condition")
            << cols << "1=1 DELETE FROM TA_CCOSTO SELECT CODIGO FROM PLANOR WHERE 1=1" << false;
        QTest::newRow("update after the condition")
            << cols
            << "1=1 UPDATE TA_CCOSTO SET DESCRIPCION = 'x' SELECT CODIGO FROM PLANOR WHERE 1=1"
            << false;
        QTest::newRow("delete in the columns")
            << "CODIGO|DESCRIPCION FROM TA_CCOSTO DELETE FROM TA_CCOSTO SELECT CODIGO"
            << "" << false;
        QTest::newRow("exec") << cols << "1=1 EXEC('DELETE FROM TA_CCOSTO')" << false;
        QTest::newRow("execute, lower case") << cols << "1=1 execute sp_who" << false;
        QTest::newRow("mixed case") << cols
                                    << "1=1 dElEtE FROM TA_CCOSTO SELECT CODIGO FROM PLANOR "
                                       "WHERE 1=1"
                                    << false;
        QTest::newRow("stacked on new lines")
            << cols << "1=1\r\nDELETE FROM TA_CCOSTO\r\nSELECT CODIGO FROM PLANOR WHERE 1=1"
            << false;
        QTest::newRow("statement break") << cols << "1=1; DELETE FROM TA_CCOSTO --" << false;
        QTest::newRow("statement break alone") << cols << "1=1;" << false;
        QTest::newRow("union select in the columns")
            << "CODIGO|DESCRIPCION UNION SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO"
            << "" << false;
        QTest::newRow("waitfor") << cols << "1=1 WAITFOR DELAY '00:00:05'" << false;
        QTest::newRow("go on the same line") << cols << "1=1 GO" << false;
        QTest::newRow("batch separator") << cols << "1=1\r\nGO\r\nDELETE FROM TA_CCOSTO" << false;
        QTest::newRow("declare and set") << cols << "1=1 DECLARE @x int SET @x = 1" << false;
        QTest::newRow("another server in a subquery")
            << cols << "EXISTS (SELECT 1 FROM OPENROWSET('SQLNCLI', 'x', 'SELECT 1') AS T)"
            << false;
        QTest::newRow("second select inside parentheses")
            << cols << "CODIGO IN (SELECT CODIGO FROM PLANOR SELECT 1)" << false;
        QTest::newRow("rows into a new table") << "CODIGO INTO COPIA|DESCRIPCION"
                                               << "" << false;
        QTest::newRow("clause after the condition") << cols << "1=1 ORDER BY CODIGO" << false;
        QTest::newRow("comment") << cols << "1=1 -- x" << false;
        QTest::newRow("block comment") << cols << "1=1 /* x */" << false;
        QTest::newRow("open quote") << cols << "DESCRIPCION = 'x" << false;
        QTest::newRow("closing parenthesis") << cols << "1=1) OR (1=1" << false;
        QTest::newRow("control character") << cols << QString("1=1 \x01") << false;
    }

    void plantedMasksNeverRun()
    {
        QFETCH(QString, campos);
        QFETCH(QString, condicion);
        QFETCH(bool, aceptada);
        EmpresaConsulta e;
        e.escribeMascaras(EmpresaConsulta::registro("PLANOR", campos, condicion));
        const int centros = e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt();
        QCOMPARE(centros, 6);
        if (aceptada) {
            lista(e, [&](Lib_FrmCons3 &w) {
                QVERIFY2(w.sql.contains(condicion), qPrintable(w.sql));
                QVERIFY(w.Modelo().columnas() >= 2);
                w.CmdCancelar->click();
            });
        } else {
            e.dialogos.expectMsgBox("La consulta configurada para la tabla PLANOR no es válida",
                                    platform::vbOK);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^query-mask record of PLANOR refused: "));
        }
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT COUNT(*) FROM TA_CCOSTO").toInt(), centros);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM TA_CCOSTO WHERE DESCRIPCION = 'x'").toInt(), 0);
    }

    // A column that reads the embedded engine's own list of files is an expression the
    // mask's check lets through; the database refuses it as a missing object, and no row
    // tells whether the file's path was guessed right.
    void maskColumnOnTheEnginesCatalogue()
    {
        EmpresaConsulta e;
        const QString ruta = ado::EmbeddedStore::fileOf(QStringLiteral("EMPRESA"));
        e.escribeMascaras(EmpresaConsulta::registro(
            "PLANOR",
            "CODIGO|DESCRIPCION|CASE WHEN (0,'main','" + ruta
                + "') IN pragma_database_list THEN 'RUTA ACERTADA' ELSE 'NO' END AS RUTA"));
        e.dialogos.expectMsgBox("Invalid object name 'pragma_database_list'.", platform::vbOK);
        e.dialogos.expectMsgBox("", platform::vbOK);
        e.dialogos.expectMsgBox("", platform::vbIgnore);
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY2(w.sql.contains("pragma_database_list"), qPrintable(w.sql));
            QCOMPARE(w.Modelo().filas(), 0);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
    }

    // Header clicks sort the list itself: the first click descending, the next ascending.
    // A date column is sorted by the database, and the statement reads as before the click
    // afterwards; a refine after it keeps a valid statement and the date order.
    void sortByColumnAndByDate()
    {
        EmpresaConsulta e({"INSERT INTO MV_EJERCICIOS (PERIODO, Descripcion, [Fecha Desde]) "
                           "VALUES (3, 'Ejercicio 2022', '2022-01-01T00:00:00')"});
        lista(e, [](Lib_FrmCons3 &w) {
            QVERIFY(w.OrdenarPorLwv);
            QCOMPARE(columna(w, 0), QStringList({"1", "2", "3"}));
            clicEncabezado(w, 1);
            QCOMPARE(columna(w, 1),
                     QStringList({"Ejercicio 2024", "Ejercicio 2023", "Ejercicio 2022"}));
            clicEncabezado(w, 1);
            QCOMPARE(columna(w, 1),
                     QStringList({"Ejercicio 2022", "Ejercicio 2023", "Ejercicio 2024"}));
            clicEncabezado(w, 0); // the order is one setting: now descending
            QCOMPARE(columna(w, 0), QStringList({"3", "2", "1"}));
            const QString antes = w.sql;
            clicEncabezado(w, 2); // "Fecha Desde": through the database
            QVERIFY(!w.OrdenarPorLwv);
            QCOMPARE(w.sql, antes);
            QVERIFY(w.ConsultaBase().contains("order by [Fecha Desde]"));
            QCOMPARE(columna(w, 0), QStringList({"3", "1", "2"}));
            QTest::keyClicks(caja(w, 1), "ejercicio 202");
            QTest::keyClick(caja(w, 1), Qt::Key_F5);
            QVERIFY(
                w.sql.contains("WHERE Descripcion LIKE '%ejercicio%202%' order by [Fecha Desde]"));
            QCOMPARE(columna(w, 0), QStringList({"3", "1", "2"}));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch(
            "SELECT PERIODO, Descripcion, [Fecha Desde] FROM MV_EJERCICIOS");
        QVERIFY(e.dialogos.allUsed());
    }

    // A header click sorts texts as the database orders them: Spanish, case-blind, an
    // accented letter with its plain one and "ñ" between "n" and "o".
    void sortIsSpanish()
    {
        const QStringList nombres{"Vinos de Mendoza",
                                  "Óptica Palermo",
                                  "Transportes",
                                  "Títulos Públicos",
                                  "supermercados",
                                  "Sánchez",
                                  "Nuzco",
                                  "Nuñez",
                                  "Nunez"};
        QStringList filas;
        for (int i = 0; i < nombres.size(); ++i)
            filas << QStringLiteral("INSERT INTO MV_EJERCICIOS (PERIODO, Descripcion) "
                                    "VALUES (%1, '%2')")
                         .arg(10 + i)
                         .arg(nombres[i]);
        EmpresaConsulta e(filas);
        lista(e, [](Lib_FrmCons3 &w) {
            clicEncabezado(w, 1);
            clicEncabezado(w, 1);
            QCOMPARE(columna(w, 1),
                     QStringList({"Nunez", "Nuñez", "Nuzco", "Óptica Palermo", "Sánchez",
                                  "supermercados", "Títulos Públicos", "Transportes",
                                  "Vinos de Mendoza"}));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT PERIODO, Descripcion FROM MV_EJERCICIOS "
                                   "WHERE PERIODO >= 10");
        QVERIFY(e.dialogos.allUsed());
    }

    // Quantities: Shift+Insert asks (3, a blank, "3abc", "abc"), Insert adds one, Delete takes one
    // and clears the mark at nothing; the marked rows come back in list order.
    void quantitiesAndMarks()
    {
        EmpresaConsulta e;
        lista(e, [&](Lib_FrmCons3 &w) {
            QCOMPARE(w.Modelo().encabezados().last(), QString("**Cantidad**"));
            for (int f = 0; f < w.Modelo().filas(); ++f)
                QVERIFY(!w.Modelo().marcada(f)); // the engine clears the marks it was given
            w.ListView1->setFocus();
            e.dialogos.expectInput("Ingrese la Cantidad del Articulo...", QString("3"));
            w.SeleccionaFila(0);
            QTest::keyClick(w.ListView1, Qt::Key_Insert, Qt::ShiftModifier);
            QCOMPARE(e.dialogos.last().title, QString("Carga de Datos"));
            QCOMPARE(w.Modelo().celda(0, 2), QString("3.00"));
            QVERIFY(w.Modelo().marcada(0));
            e.dialogos.expectInput("Cantidad", QString(""));
            w.SeleccionaFila(1);
            QTest::keyClick(w.ListView1, Qt::Key_Insert, Qt::ShiftModifier);
            QCOMPARE(w.Modelo().celda(1, 2), QString("0.00"));
            QVERIFY(w.Modelo().marcada(1));
            // An answer that is no number as a whole stays as typed; one that begins with
            // none counts as nothing.
            e.dialogos.expectInput("Cantidad", QString("3abc"));
            QTest::keyClick(w.ListView1, Qt::Key_Insert, Qt::ShiftModifier);
            QCOMPARE(w.Modelo().celda(1, 2), QString("3abc"));
            e.dialogos.expectInput("Cantidad", QString("abc"));
            QTest::keyClick(w.ListView1, Qt::Key_Insert, Qt::ShiftModifier);
            QCOMPARE(w.Modelo().celda(1, 2), QString("0.00"));
            w.Modelo().fijaCelda(2, 2, "1.5");
            w.SeleccionaFila(2);
            QTest::keyClick(w.ListView1, Qt::Key_Insert);
            QCOMPARE(w.Modelo().celda(2, 2), QString("2.5"));
            QVERIFY(w.Modelo().marcada(2));
            w.Modelo().fijaCelda(1, 2, "0.5");
            w.SeleccionaFila(1);
            QTest::keyClick(w.ListView1, Qt::Key_Delete);
            QCOMPARE(w.Modelo().celda(1, 2), QString("0.00"));
            QVERIFY(!w.Modelo().marcada(1));
            QTest::keyClick(w.ListView1, Qt::Key_Space); // space ticks the selected row
            QVERIFY(w.Modelo().marcada(1));
            QTest::keyClick(w.ListView1, Qt::Key_Space);
            QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.Checks = true;
        c.UsaCantidades = true;
        c.ConsultaSearch("SELECT CODIGO, DESCRIPCION, '0.00' AS [**Cantidad**] FROM TA_CCOSTO "
                         "ORDER BY CODIGO",
                         nullptr, QString(), nullptr, nullptr, QString(), false, "1,2,3");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(*c.Valores, QStringList({"1", "3"}));
        QVERIFY(!c.Checks);
        QVERIFY(c.ValorDevuelto.isEmpty());
    }

    // Typing in the list goes to the current search box: letters as capitals, the
    // keypad's digits as digits, Backspace takes the last character back.
    void typingInTheListFeedsTheSearchBox()
    {
        EmpresaConsulta e;
        e.escribeMascaras(kMascaras);
        lista(e, [](Lib_FrmCons3 &w) {
            QTest::keyClick(w.ListView1, Qt::Key_1, Qt::KeypadModifier);
            QCOMPARE(caja(w, 0)->text(), QString("1"));
            QTest::keyClick(w.ListView1, Qt::Key_1);
            QTest::keyClick(w.ListView1, Qt::Key_0, Qt::KeypadModifier);
            QCOMPARE(caja(w, 0)->text(), QString("110"));
            QCOMPARE(w.Modelo().celda(w.FilaSeleccionada(), 0), QString("1101"));
            QTest::keyClick(w.ListView1, Qt::Key_Backspace);
            QCOMPARE(caja(w, 0)->text(), QString("11"));
            QTest::keyClick(w.ListView1, Qt::Key_F1); // function keys type nothing
            QCOMPARE(caja(w, 0)->text(), QString("11"));
            w.CmbSearch[1]->setFocus();
            QCOMPARE(w.ComboActual(), 1);
            QCOMPARE(caja(w, 1)->palette().color(QPalette::Base), QColor(0, 255, 255));
            QTest::keyClick(w.ListView1, Qt::Key_C);
            QCOMPARE(caja(w, 1)->text(), QString("C"));
            QCOMPARE(caja(w, 0)->palette().color(QPalette::Base), QColor(Qt::white));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
    }

    // Yes/no columns show the value's text in Spanish, Verdadero or Falso; a width of 0 in the
    // width file leaves its search box no width, which the load's handler tells ("FORM_LOAD");
    // columns wider than the screen make the window the screen's width less 480 twips.
    void yesNoZeroWidthAndWideColumns()
    {
        EmpresaConsulta e;
        {
            QFile f(e.env.path("CONSULTASLEN.QVR"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\"PLANOR\",\"1500|0|\"\r\n");
        }
        e.dialogos.expectMsgBox("(380)", platform::vbIgnore);
        lista(e, [&](Lib_FrmCons3 &w) {
            QCOMPARE(columna(w, 1).replaceInStrings(QRegularExpression("^ +"), QString()),
                     QStringList({"Verdadero", "Falso"}));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch(
            "SELECT CODIGO, TITULO FROM PLANOR WHERE CODIGO IN ('1', '11010101') ORDER BY CODIGO");
        QVERIFY(e.dialogos.allUsed());
        for (const auto &d : e.dialogos.shown())
            if (d.kind == "msgbox")
                QVERIFY2(d.title.contains("FORM_LOAD"), qPrintable(d.title));
        QVERIFY(QFile::remove(e.env.path("CONSULTASLEN.QVR")));
        QString columnas = "DESCRIPCION";
        for (int i = 1; i < 8; ++i)
            columnas += QString(", DESCRIPCION AS D%1").arg(i);
        lista(e, [&](Lib_FrmCons3 &w) {
            const int pantalla = w.screen()->availableGeometry().width();
            const int margen = qRound(480 / platform::TwipsPerPixel(w));
            QVERIFY(w.ListView1->horizontalHeader()->length() > pantalla);
            QCOMPARE(w.width(), pantalla - margen);
            QVERIFY(w.CmdNueva->geometry().right() < w.width());
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT " + columnas + " FROM PLANOR");
        // A list that just fits: the window is the list and 280 twips, on the screen.
        const QScreen *pantalla = QGuiApplication::primaryScreen();
        const double tpp = platform::TwipsPerPixel(Lib_FrmCons3());
        const int columna0 = pantalla->availableGeometry().width() - 60;
        {
            QFile f(e.env.path("CONSULTASLEN.QVR"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                QStringLiteral("\"PLANOR\",\"%1|\"\r\n").arg(qRound(columna0 * tpp)).toLatin1());
        }
        lista(e, [&](Lib_FrmCons3 &w) {
            QCOMPARE(w.ListView1->horizontalHeader()->sectionSize(0), columna0);
            QVERIFY2(w.width() <= pantalla->availableGeometry().width(),
                     qPrintable(QString::number(w.width())));
            QVERIFY(qAbs(w.width() - (columna0 + int(360 / tpp) + int(280 / tpp))) <= 1);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT CODIGO FROM PLANOR");
        QVERIFY(e.dialogos.allUsed());
    }

    // The width file's line for the table sizes the columns; a column the user sizes is
    // not written back: the file serves every user of the program folder and stays as it
    // was, byte for byte.
    void widthsAreReadAndNeverWritten()
    {
        EmpresaConsulta e;
        e.escribeMascaras(kMascaras);
        const QByteArray anchos = "\"V_TA_BANCOS\",\"1440|900|\"\r\n\"PLANOR\",\"1500|3000|\"\r\n";
        {
            QFile f(e.env.path("CONSULTASLEN.QVR"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(anchos);
        }
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY(qAbs(w.AnchoTwips(0) - 1500) <= 15);
            QVERIFY(qAbs(w.AnchoTwips(1) - 3000) <= 15);
            w.ListView1->horizontalHeader()->resizeSection(1, 57);
            QVERIFY(!w.GrabarCfg);
            w.CmdCancelar->click();
        });
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY(qAbs(w.AnchoTwips(1) - 3000) <= 15);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
        QFile f(e.env.path("CONSULTASLEN.QVR"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), anchos);
        QVERIFY(!QFile::exists(e.env.path("CONSULTASLEN.AUX")));
    }

    // Query files another user could have written are not obeyed: the width file's line is
    // not applied, and the user is told which file and what to do.
    void widthFileOthersMayWriteIsNotRead()
    {
        EmpresaConsulta e;
        e.escribeMascaras(kMascaras);
        const QString ruta = e.env.path("CONSULTASLEN.QVR");
        {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\"PLANOR\",\"1500|3000|\"\r\n");
        }
        QVERIFY(::chmod(QFile::encodeName(ruta).constData(), 0622) == 0);
        QStringList avisos;
        platform::setRefusedFileNotice([&](const QString &m) { avisos << m; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^file not read: "));
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY(qAbs(w.AnchoTwips(1) - 3000) > 15);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("PLANOR");
        platform::setRefusedFileNotice(nullptr);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].contains("chmod go-w " + ruta), qPrintable(avisos[0]));
    }

    // Named pipes in place of the query-mask file and the width file do not hold the list:
    // it opens with its own statement and widths, and the pipes are left as they are.
    void pipesInPlaceOfTheQueryFiles()
    {
        EmpresaConsulta e;
        for (const char *nombre : {"consultas.qvr", "CONSULTASLEN.QVR"})
            QVERIFY(::mkfifo(QFile::encodeName(e.env.path(nombre)).constData(), 0600) == 0);
        ::alarm(60); // a read that waits on a pipe would hold the test for good
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^query-mask file .* is not a readable regular "
                                                "file$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cannot read the width file "));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Form_Unload: width file: error 75 "));
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY(w.Modelo().filas() > 0);
            w.GrabarCfg = true; // the pipe is not written over either
            w.CmdCancelar->click();
        });
        e.dialogos.expectMsgBox("para grabar los anchos de columna", platform::vbOK);
        gConsulta().ConsultaSearch("PLANOR");
        ::alarm(0);
        QVERIFY(e.dialogos.allUsed());
        for (const char *nombre : {"consultas.qvr", "CONSULTASLEN.QVR"}) {
            const QFileInfo info(e.env.path(nombre));
            QVERIFY(info.exists() && !info.isFile());
        }
    }

    // A width file cut in the middle of a line, a line short of entries, and a file that
    // cannot be rewritten: the widths already read stay, nothing else is lost, and the
    // failed write is told in a critical box as the window unloads.
    void damagedWidthFile()
    {
        EmpresaConsulta e;
        e.escribeMascaras(kMascaras);
        {
            QFile f(e.env.path("CONSULTASLEN.QVR"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\"PLANOR\",\"1500|3000|\"\r\n\"PLANOR\",\"600|\"\r\n\"PLANOR\",\"900|90");
        }
        lista(e, [&](Lib_FrmCons3 &w) {
            // The first line applies; the second sets one column and stops the reading.
            QVERIFY(qAbs(w.AnchoTwips(0) - 600) <= 15);
            QVERIFY(qAbs(w.AnchoTwips(1) - 3000) <= 15);
            // The program folder's width file is replaced by a folder: the write fails.
            QFile::remove(e.env.path("CONSULTASLEN.QVR"));
            QDir().mkpath(e.env.path("CONSULTASLEN.QVR/x"));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^Form_Unload: width file: error 75 "));
            w.GrabarCfg = true;
            w.CmdCancelar->click();
        });
        e.dialogos.expectMsgBox("No se pudo leer el archivo " + e.env.path("CONSULTASLEN.QVR"),
                                platform::vbOK);
        gConsulta().ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QString("Aviso al Operador"));
        QCOMPARE(e.dialogos.last().buttons & 0xF0, int(platform::vbCritical));
        QVERIFY(!QFile::exists(e.env.path("CONSULTASLEN.AUX")));
    }
    // Article lists: rows coloured by stock level, price columns headed by the price
    // classes' names, and F12 reporting the selected article as a shortage.
    void articlesStockColoursAndShortage()
    {
        EmpresaConsulta e({"CREATE TABLE STK_MA_ARTICULOS (IdArticulo varchar(25), Descripcion "
                           "varchar(40), PUNTOPEDIDO money, Stock money, Precio3 money)",
                           "CREATE TABLE V_MV_FALTANTES (FechaHora datetime, IdArticulo "
                           "varchar(25), Descripcion varchar(40), Usuario varchar(30))",
                           "INSERT INTO STK_MA_ARTICULOS VALUES ('A1', 'Tornillo', 0, 5, 1)",
                           "INSERT INTO STK_MA_ARTICULOS VALUES ('A2', 'Tuerca', 10, 20, 1)",
                           "INSERT INTO STK_MA_ARTICULOS VALUES ('A3', 'Arandela d''acero', 10, "
                           "4, 1)",
                           "INSERT INTO STK_MA_ARTICULOS VALUES ('A4', 'Clavo', 10, 10, 1)",
                           EmpresaConsulta::config("MostrarStockenConsultas", "si"),
                           EmpresaConsulta::config("Stk_Nivel1", "255"),
                           EmpresaConsulta::config("Stk_Nivel2", "65280"),
                           EmpresaConsulta::config("Stk_Nivel3", "16711680"),
                           EmpresaConsulta::config("Stk_Nivel4", " "),
                           EmpresaConsulta::config("NOM_PCLASE3", "Mayorista")});
        {
            QFile f(e.env.path("CONSULTASLEN.QVR"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\"VT_MA_ARTICULOS\",\"900|2400|600|600|1200|\"\r\n");
        }
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY(w.EsArticulos());
            // The width line of the article view serves the stock table's statement.
            QCOMPARE(w.TablaConsulta(), QString("VT_MA_ARTICULOS"));
            QVERIFY(qAbs(w.AnchoTwips(1) - 2400) <= 15);
            QCOMPARE(w.Modelo().encabezados().last(), QString("Mayorista"));
            auto color = [&](int f) {
                return w.Modelo().data(w.Modelo().index(f, 1), Qt::ForegroundRole);
            };
            QCOMPARE(color(0).value<QColor>(), QColor(255, 0, 0));
            QCOMPARE(color(1).value<QColor>(), QColor(0, 255, 0));
            QCOMPARE(color(2).value<QColor>(), QColor(0, 0, 255));
            QVERIFY(!color(3).isValid()); // a level holding a blank leaves the row plain
            w.SeleccionaFila(2);
            e.dialogos.expectMsgBox("Desea informar el articulo A3 Arandela d'acero",
                                    platform::vbNo);
            QTest::keyClick(w.ListView1, Qt::Key_F12);
            QCOMPARE(e.valor("SELECT COUNT(*) FROM V_MV_FALTANTES").toInt(), 0);
            // A login whose date order is month first (us_english) reads the moment as
            // written: the day-first text was stored swapped or refused there.
            data::gDB().gCnn().Execute(QStringLiteral("SET DATEFORMAT mdy"));
            e.dialogos.expectMsgBox("como un faltante de stock?", platform::vbYes);
            QTest::keyClick(caja(w, 0), Qt::Key_F12);
            QCOMPARE(e.dialogos.last().title, QString("Atención!"));
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT IdArticulo, Descripcion, PUNTOPEDIDO, Stock, Precio3 "
                                   "FROM Stk_ma_articulos ORDER BY IdArticulo");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.valor("SELECT Descripcion FROM V_MV_FALTANTES WHERE IdArticulo = '"
                         + QString(23, ' ') + "A3' AND Usuario = 'demo'")
                     .toString(),
                 QString("Arandela d'acero"));
        const QDateTime hora = e.valor("SELECT FechaHora FROM V_MV_FALTANTES").toDateTime();
        QVERIFY2(qAbs(hora.secsTo(QDateTime::currentDateTime())) < 120,
                 qPrintable(hora.toString(Qt::ISODate)));
    }
    // The stock of an article row is read whenever the list is of articles, shown or not:
    // a Null or a text that is no number is reported by the load's handler, and Ignore adds
    // the row without a colour.
    void articleStockThatIsNoNumber()
    {
        EmpresaConsulta e({"CREATE TABLE STK_MA_ARTICULOS (IdArticulo varchar(25), Descripcion "
                           "varchar(40), PUNTOPEDIDO money, Stock varchar(10))",
                           "INSERT INTO STK_MA_ARTICULOS VALUES ('A1', 'Tornillo', 0, NULL)",
                           "INSERT INTO STK_MA_ARTICULOS VALUES ('A2', 'Tuerca', 10, 'x')",
                           "INSERT INTO STK_MA_ARTICULOS VALUES ('A3', 'Clavo', 10, '20')",
                           EmpresaConsulta::config("MostrarStockenConsultas", "NO"),
                           EmpresaConsulta::config("Stk_Nivel2", "65280")});
        for (const char *articulo : {"A1", "A2"}) {
            Q_UNUSED(articulo);
            e.dialogos.expectMsgBox("No coinciden los tipos", platform::vbIgnore);
        }
        lista(e, [&](Lib_FrmCons3 &w) {
            QCOMPARE(columna(w, 0), QStringList({"A1", "A2", "A3"}));
            // Not shown: the list's setting says no.
            QVERIFY(!w.Modelo().data(w.Modelo().index(2, 1), Qt::ForegroundRole).isValid());
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT IdArticulo, Descripcion, PUNTOPEDIDO, Stock FROM "
                                   "Stk_ma_articulos ORDER BY IdArticulo");
        QVERIFY(e.dialogos.allUsed());
        for (const auto &d : e.dialogos.shown())
            if (d.kind == "msgbox")
                QVERIFY2(d.title.contains("FORM_LOAD") || d.prompt.contains("FORM_LOAD"),
                         qPrintable(d.title + " | " + d.prompt));
    }

    // A statement that does not open: the data layer's box, the column step's plain box and
    // the load's handler, each in Spanish; the list stays empty.
    void statementThatDoesNotOpen()
    {
        EmpresaConsulta e;
        e.dialogos.expectMsgBox("NO_EXISTE", platform::vbOK);
        e.dialogos.expectMsgBox("", platform::vbOK);
        e.dialogos.expectMsgBox("", platform::vbIgnore);
        lista(e, [&](Lib_FrmCons3 &w) {
            QCOMPARE(w.Modelo().filas(), 0);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("SELECT CODIGO FROM NO_EXISTE");
        QVERIFY(e.dialogos.allUsed());
        // The closed statement's text is the platform's own, in the user's language.
        QString cerrado;
        try {
            ado::Recordset rs;
            rs.BOF();
        } catch (const platform::VbError &error) {
            cerrado = error.Description;
        }
        QVERIFY(!cerrado.isEmpty());
        const auto &vistas = e.dialogos.shown();
        QCOMPARE(vistas.size(), size_t(4));
        QCOMPARE(vistas[1].prompt, cerrado);
        QVERIFY(vistas[1].title.isEmpty());
        QCOMPARE(vistas[1].buttons, int(platform::vbOKOnly));
        QVERIFY(vistas[2].prompt.contains("(3704) " + cerrado));
        QVERIFY(vistas[2].title.contains("FORM_LOAD"));
    }

    // "Nuevo" starts the table's maintenance program with the current connection and
    // leaves the list as it was.
    void newStartsTheMaintenanceProgram()
    {
        EmpresaConsulta e;
        e.escribeMascaras(kMascaras);
        testsupport::programaEspia(e.env.path("V_TA_TABLAS"));
        lista(e, [&](Lib_FrmCons3 &w) {
            const int filas = w.Modelo().filas();
            QTest::mouseClick(w.CmdNuevo, Qt::LeftButton);
            QCOMPARE(w.Modelo().filas(), filas);
            w.CmdCancelar->click();
        });
        gConsulta().ConsultaSearch("TA_CCOSTO");
        QVERIFY(e.dialogos.allUsed());
        QFile args(e.env.path("V_TA_TABLAS.args"));
        QTRY_VERIFY(args.exists() && args.size() > 0);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QVERIFY(args.readAll().contains("@ParametroAdicional=TA_CCOSTO;"));
    }
    // F5 on the account table as the main window opens it, with no query mask: the columns
    // come in the statement's order and the user types in the first box, the columns are
    // as wide as their sizes say, yes/no columns say "Verdadero" or "Falso", and the sideways
    // position stays where the user drags it while the rows are searched.
    void accountListWithoutMask()
    {
        EmpresaConsulta e;
        QString where = "DESCRIPCION LIKE 'Caja%'";
        lista(e, [&](Lib_FrmCons3 &w) {
            QHeaderView *h = w.ListView1->horizontalHeader();
            QScrollBar *barra = w.HScroll1();
            const int codigo = w.IndiceColumna("CODIGO") - 1;
            const int nombre = w.IndiceColumna("DESCRIPCION") - 1;
            QVERIFY(w.Modelo().columnas() > 20);
            QCOMPARE(QApplication::focusWidget(), w.CmbSearch[0]);
            QCOMPARE(w.ComboActual(), 0);
            for (int c = 0; c < w.Modelo().columnas(); ++c)
                QCOMPARE(h->visualIndex(c), c);
            QCOMPARE(barra->value(), 0);
            // A column is as wide as its defined size in letters "X" of the list's font, at
            // most 60, when its heading and values are narrower.
            const QFontMetrics fm(w.ListView1->font());
            QCOMPARE(h->sectionSize(codigo), fm.horizontalAdvance(QString(15, 'X')));
            QCOMPARE(h->sectionSize(nombre), fm.horizontalAdvance(QString(60, 'X')));
            // The search boxes follow their columns.
            QVERIFY(qAbs(w.CmbSearch[nombre]->x() - h->sectionViewportPosition(nombre)) < 6);
            const int titulo = w.IndiceColumna("TITULO") - 1;
            const int fila1101 = int(w.Busqueda(codigo, "1101")) - 1;
            QCOMPARE(w.Modelo().celda(fila1101, titulo).trimmed(), QString("Verdadero"));
            QCOMPARE(w.Modelo().celda(int(w.Busqueda(codigo, "11010101")) - 1, titulo).trimmed(),
                     QString("Falso"));
            guardaImagen(w, "lista_cuentas_f5");

            // The user drags the scroll bar to the right by its handle.
            QStyleOptionSlider o;
            o.initFrom(barra);
            o.orientation = Qt::Horizontal;
            o.minimum = barra->minimum();
            o.maximum = barra->maximum();
            o.sliderPosition = o.sliderValue = barra->value();
            o.pageStep = barra->pageStep();
            const QRect mango = barra->style()->subControlRect(QStyle::CC_ScrollBar, &o,
                                                               QStyle::SC_ScrollBarSlider, barra);
            QTest::mousePress(barra, Qt::LeftButton, {}, mango.center());
            QMouseEvent mueve(QEvent::MouseMove, QPointF(mango.center() + QPoint(150, 0)),
                              barra->mapToGlobal(QPointF(mango.center() + QPoint(150, 0))),
                              Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(barra, &mueve);
            QTest::mouseRelease(barra, Qt::LeftButton, {}, mango.center() + QPoint(150, 0));
            const int corrida = barra->value();
            QVERIFY(corrida > 0);
            // Typing in the name's box and moving along the rows leave it there.
            QTest::mouseClick(w.CmbSearch[nombre]->lineEdit(), Qt::LeftButton);
            QTest::keyClicks(w.CmbSearch[nombre]->lineEdit(), "caja d");
            QCOMPARE(w.Modelo().celda(w.FilaSeleccionada(), codigo), QString("11010102"));
            QCOMPARE(barra->value(), corrida);
            QTest::keyClick(w.CmbSearch[nombre]->lineEdit(), Qt::Key_Down);
            QTest::keyClick(w.ListView1, Qt::Key_Down);
            QCOMPARE(barra->value(), corrida);
            QCOMPARE(w.Modelo().celda(w.FilaSeleccionada(), codigo), QString("11010101"));
            barra->setValue(h->sectionPosition(titulo) - 300);
            guardaImagen(w, "lista_cuentas_f5_si_no");
            QTest::keyClick(w.ListView1, Qt::Key_Return);
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "CODIGO";
        QString campo;
        c.ConsultaSearch("PLANOR", nullptr, QString(), &campo, &where);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(c.ValorDevuelto, QString("11010101"));
    }

    // F5 on the whole account table: no heading and no value shown is cut, yes/no values
    // included, each measured in the font it is drawn in with the style's margins; a
    // column the width file sizes keeps the file's width.
    void headingsAndValuesAreNotCut()
    {
        EmpresaConsulta e;
        QString where = "CODIGO <> ''";
        int columnas = 0;
        lista(e, [&](Lib_FrmCons3 &w) {
            QHeaderView *h = w.ListView1->horizontalHeader();
            const QFontMetricsF letra(w.ListView1->font());
            const QFontMetricsF titulo(h->font());
            const int grilla = w.ListView1->showGrid() ? 1 : 0; // the grid line takes a pixel
            const int margenTitulo = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            const int margenCelda = w.ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                      nullptr, w.ListView1)
                + 1;
            columnas = w.Modelo().columnas();
            QVERIFY(columnas > 20);
            for (int c = 0; c < columnas; ++c) {
                const QString encabezado = w.Modelo().encabezados().at(c);
                int necesario = qCeil(titulo.horizontalAdvance(encabezado)) + 2 * margenTitulo;
                if (h->isSortIndicatorShown())
                    necesario += h->height() + margenTitulo;
                QVERIFY2(h->sectionSize(c) >= necesario,
                         qPrintable(QString("%1: %2 < %3")
                                        .arg(encabezado)
                                        .arg(h->sectionSize(c))
                                        .arg(necesario)));
                for (int f = 0; f < w.Modelo().filas(); ++f) {
                    const QString valor = w.Modelo().celda(f, c);
                    if (valor.size() > 60)
                        continue; // the letters' limit: a longer text is cut
                    const int ancho =
                        qCeil(letra.horizontalAdvance(valor)) + 2 * margenCelda + grilla;
                    QVERIFY2(h->sectionSize(c) >= ancho,
                             qPrintable(QString("%1 '%2': %3 < %4")
                                            .arg(encabezado, valor)
                                            .arg(h->sectionSize(c))
                                            .arg(ancho)));
                }
            }
            const int titulo1 = w.IndiceColumna("TITULO") - 1;
            QVERIFY(columna(w, titulo1).contains("Verdadero"));
            w.HScroll1()->setValue(h->sectionPosition(titulo1) - 300);
            guardaImagen(w, "lista_cuentas_f5_encabezados");
            w.CmdCancelar->click();
        });
        query::Lib_ClsCons3 &c = gConsulta();
        QString campo;
        c.ConsultaSearch("PLANOR", nullptr, QString(), &campo, &where);
        QVERIFY(e.dialogos.allUsed());
        // The width file's widths stand, narrower than the heading or not.
        {
            QFile f(e.env.path("CONSULTASLEN.QVR"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\"PLANOR\",\"600|450|\"\r\n");
        }
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY(qAbs(w.AnchoTwips(0) - 600) <= 15);
            QVERIFY(qAbs(w.AnchoTwips(1) - 450) <= 15);
            w.CmdCancelar->click();
        });
        query::resetConsulta();
        e.nuevaConsulta();
        gConsulta().ConsultaSearch("PLANOR", nullptr, QString(), &campo, &where);
        QVERIFY(e.dialogos.allUsed());
    }

    // The demo's query masks: the chart's browse shows code and description first, sorted
    // by code, and the caller's filter applies; a file already there is left alone.
    void demoQueryMasks()
    {
        EmpresaConsulta e;
        const QString carpeta = QFileInfo(e.env.path("consultas.qvr")).absolutePath();
        QVERIFY_THROWS_NO_EXCEPTION(db::ensureDemoQueryMasks(carpeta));
        QFile archivo(e.env.path("consultas.qvr"));
        QCOMPARE(archivo.size(), qint64(query::kLargoRegistroMascara));
        QCOMPARE(archivo.permissions() & (QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QString where = "DESCRIPCION LIKE 'Caja%'";
        lista(e, [](Lib_FrmCons3 &w) {
            const QStringList h = w.Modelo().encabezados();
            QCOMPARE(h.mid(0, 2), QStringList({"CODIGO", "DESCRIPCION"}));
            QVERIFY(h.contains("TITULO") && h.contains("DADA_DE_BAJA"));
            QCOMPARE(columna(w, 0), QStringList({"1101", "110101", "11010101", "11010102"}));
            w.SeleccionaFila(2);
            QTest::keyClick(w.ListView1, Qt::Key_Return);
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "CODIGO";
        QString campo;
        c.ConsultaSearch("PLANOR", nullptr, QString(), &campo, &where);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(c.ValorDevuelto, QString("11010101"));
        QCOMPARE(campo, QString("CODIGO"));
        // An installation's own file stays as it is.
        e.escribeMascaras(kMascaras);
        QVERIFY_THROWS_NO_EXCEPTION(db::ensureDemoQueryMasks(carpeta));
        QCOMPARE(archivo.size(), qint64(kMascaras.size()));
    }

    // Mask columns that are expressions run as written: they are shown, searched by the
    // first one, and narrowed with F5 as the expression they are. The file is read in the
    // suite's code page: a condition holding "€" finds the account that holds it.
    void maskExpressionsAndCodePage()
    {
        EmpresaConsulta e;
        e.ejecuta("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA) "
                  "VALUES ('11010199', 'Caja Euros €', 0, 0)");
        QByteArray registro = EmpresaConsulta::registro(
            "PLANOR", "ISNULL(CODIGOOPCIONAL,'-')|DESCRIPCION+' ('+CODIGO+')' AS NOMBRE|CODIGO",
            "DESCRIPCION LIKE 'Caja%' AND DESCRIPCION NOT LIKE '%~%'");
        registro[registro.indexOf('~')] = '\x80'; // "€" in the code page 1252
        QByteArray bancos = EmpresaConsulta::registro("V_TA_BANCOS", "DESCRIPCION|IDBanco",
                                                      "DESCRIPCION LIKE '%~'");
        bancos[bancos.indexOf('~')] = '\x85'; // "…"
        e.escribeMascaras(registro + bancos);
        const auto mascara =
            query::BuscaMascaraConsulta(gConsulta().gRutaMascaraConsultas, "V_TA_BANCOS");
        QVERIFY(mascara);
        QCOMPARE(mascara->Condicion, QString("DESCRIPCION LIKE '%…'"));
        lista(e, [&](Lib_FrmCons3 &w) {
            QVERIFY2(w.sql.contains("ORDER BY ISNULL(CODIGOOPCIONAL,'-')"), qPrintable(w.sql));
            const int nombre = w.IndiceColumna("NOMBRE") - 1;
            QVERIFY(nombre >= 0);
            QVERIFY(w.Busqueda(nombre, "Caja Pesos (11010101)") > 0);
            QVERIFY(w.Busqueda(nombre, "Caja Euros") == 0);
            QTest::keyClicks(w.CmbSearch[nombre]->lineEdit(), "pesos");
            QTest::keyClick(w.CmbSearch[nombre]->lineEdit(), Qt::Key_F5);
            QCOMPARE(w.Modelo().filas(), 1);
            w.SeleccionaFila(0);
            QTest::keyClick(w.ListView1, Qt::Key_Return);
        });
        query::Lib_ClsCons3 &c = gConsulta();
        c.CampoDevuelto = "CODIGO";
        c.ConsultaSearch("PLANOR");
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(c.ValorDevuelto, QString("11010101"));
    }
};

PLANOR_TEST_CLASS(TstLista)
#include "tst_lista.moc"
