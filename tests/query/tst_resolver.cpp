// The look-up resolver: its catalogue of key and describing columns, and the two roads of
// F5 in a code box (through the query-mask file, or with its own statement).
#include "EmpresaConsulta.h"
#include "Navegacion.h"
#include "TestRegistry.h"

#include "query/Def_QConsulta.h"
#include "query/Lib_ClsCons3.h"
#include "query/Lib_FrmCons3.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using query::Lib_FrmCons3;

namespace {

struct Resultado {
    QString tabla, descripcion, codigo, extra;
};

Resultado resuelve(const QString &tabla, const QString &codigo = QString())
{
    Resultado r{tabla, QString(), codigo, QString()};
    query::CatalogoQConsulta(r.tabla, r.descripcion, r.codigo, r.extra);
    return r;
}

// Picks the row whose first column begins with `texto` and accepts.
std::function<void(Lib_FrmCons3 &)> elige(const QString &texto, QString *inicial = nullptr)
{
    return [texto, inicial](Lib_FrmCons3 &w) {
        if (inicial)
            *inicial = w.ConsultaInicial();
        QTest::keyClicks(w.CmbSearch[0]->lineEdit(), texto);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
    };
}

} // namespace

class TstResolver : public QObject {
    Q_OBJECT
private slots:
    void catalogue_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("tablaFinal");
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("extra");
        QTest::newRow("customers") << "vt_clientes"
                                   << "vt_clientes"
                                   << "Razon_Social"
                                   << "Codigo"
                                   << "";
        QTest::newRow("vouchers renamed") << "TA_COMPROBANTES"
                                          << "VT_TA_Cpte"
                                          << "Descripcion"
                                          << "Codigo"
                                          << "";
        QTest::newRow("cash desks") << "V_TA_Cajas"
                                    << "V_TA_Cajas"
                                    << "DESCRIPCION"
                                    << "IDCajas"
                                    << "";
        QTest::newRow("headings") << "V_TA_Rubros"
                                  << "V_TA_Rubros"
                                  << "DESCRIPCION"
                                  << "IDRubro"
                                  << "";
        QTest::newRow("banks") << "v_ta_bancos"
                               << "v_ta_bancos"
                               << "DESCRIPCION"
                               << "IDbanco"
                               << "";
        QTest::newRow("purchase and sale") << "V_TA_CPRA_VTA"
                                           << "V_TA_CPRA_VTA"
                                           << "DESCRIPCION"
                                           << "IDCOND_CPRA_VTA"
                                           << "";
        QTest::newRow("technicians") << "V_TA_Tecnicos"
                                     << "V_TA_Tecnicos"
                                     << "NOMBRE"
                                     << "IDTecnico"
                                     << "";
        QTest::newRow("areas keep their S") << "P_TA_Areas"
                                            << "P_TA_Areas"
                                            << "Descripcion"
                                            << "IDAreas"
                                            << "";
        QTest::newRow("groups") << "P_TA_Grupos"
                                << "P_TA_Grupos"
                                << "Descripcion"
                                << "IDGrupo"
                                << "";
        QTest::newRow("companies") << "P_MA_Empresas"
                                   << "P_MA_Empresas"
                                   << "NombreEmpresa"
                                   << "IDEmpresa"
                                   << "";
        QTest::newRow("functions") << "P_TA_Funciones"
                                   << "P_TA_Funciones"
                                   << "DESCRIPCION"
                                   << "IDFunciones"
                                   << "";
        QTest::newRow("article kinds") << "TA_TipoArticulo"
                                       << "TA_TipoArticulo"
                                       << "DESCRIPCION"
                                       << "IDTIPO"
                                       << "";
        QTest::newRow("articles") << "V_MA_ARTICULOS"
                                  << "V_MA_ARTICULOS"
                                  << "DESCRIPCION"
                                  << "IDARTICULO"
                                  << "DESCRIPCION";
        QTest::newRow("users") << "TA_USUARIOS"
                               << "TA_USUARIOS"
                               << "NOMBRE"
                               << "NOMBRE"
                               << "";
        QTest::newRow("any code table") << "TA_CCOSTO"
                                        << "TA_CCOSTO"
                                        << "DESCRIPCION"
                                        << "CODIGO"
                                        << "DESCRIPCION";
        QTest::newRow("postal codes") << "ta_codigospostales"
                                      << "ta_codigospostales"
                                      << "LOCALIDAD"
                                      << "cp"
                                      << "LOCALIDAD";
        QTest::newRow("clients' branch") << "MA_CLIENTES"
                                         << "MA_CLIENTES"
                                         << "Razon_Social"
                                         << "Codigo"
                                         << "Codigo_sucursal";
        QTest::newRow("suppliers") << "MA_PROVEEDORES"
                                   << "MA_PROVEEDORES"
                                   << "Razon_Social"
                                   << "Codigo"
                                   << "Razon_Social";
        QTest::newRow("accounts") << "PLANOR"
                                  << "PLANOR"
                                  << "Descripcion"
                                  << "Codigo"
                                  << "Descripcion";
        QTest::newRow("vehicles") << "MA_VEHICULOS"
                                  << "MA_VEHICULOS"
                                  << "PATENTE,TIPO_VEHICULO,MODELO,TIPO"
                                  << "PATENTE"
                                  << "MODELO";
        QTest::newRow("cash flow") << "[MA_CASH-FLOW]"
                                   << "[MA_CASH-FLOW]"
                                   << "nombre"
                                   << "Codigo"
                                   << "nombre";
        QTest::newRow("projects") << "MV_PROYECTOS"
                                  << "MV_PROYECTOS"
                                  << "ASUNTO"
                                  << "ID"
                                  << "ASUNTO";
        QTest::newRow("fiscal years") << "MV_EJERCICIOS"
                                      << "MV_EJERCICIOS"
                                      << "DESCRIPCION"
                                      << "PERIODO"
                                      << "DESCRIPCION";
        QTest::newRow("unknown movement table") << "MV_ASIENTOS"
                                                << "MV_ASIENTOS"
                                                << ""
                                                << "X"
                                                << "";
    }

    void catalogue()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, tablaFinal);
        QFETCH(QString, descripcion);
        QFETCH(QString, codigo);
        QFETCH(QString, extra);
        const Resultado r = resuelve(tabla, "X");
        QCOMPARE(r.tabla, tablaFinal);
        QCOMPARE(r.descripcion, descripcion);
        QCOMPARE(r.codigo, codigo);
        QCOMPARE(r.extra, extra);
    }

    // Without the mask file the resolver's own statement is browsed and the code returns.
    void accountWithoutMaskFile()
    {
        EmpresaConsulta e;
        QString inicial;
        navega<Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", elige("Caja Pesos", &inicial));
        QString tabla = "planor", descripcion, codigo, extra, where;
        query::QConsulta(tabla, descripcion, codigo, extra, true, where);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(inicial, QString("select Descripcion,Codigo from planor  "));
        QCOMPARE(codigo, QString("11010101"));
        QCOMPARE(extra, QString("Descripcion"));
        // Without the mask file and without the switch nothing is shown.
        codigo.clear();
        query::QConsulta(tabla, descripcion, codigo, extra, false, where);
        QCOMPARE(codigo, QString("Codigo"));
        QVERIFY(e.dialogos.allUsed());
    }

    // With the mask file: a table without a record browses the resolver's statement; one
    // with a record browses the record and returns the extra column too.
    void throughTheMaskFile()
    {
        EmpresaConsulta e;
        e.escribeMascaras(EmpresaConsulta::registro("TA_CCOSTO", "CODIGO|DESCRIPCION"));
        QString inicial;
        navega<Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", elige("Banco M", &inicial));
        QString tabla = "V_TA_Bancos", descripcion, codigo, extra, where;
        query::QConsulta(tabla, descripcion, codigo, extra, true, where);
        QCOMPARE(inicial, QString("select DESCRIPCION,IDBanco from V_TA_Bancos  "));
        QCOMPARE(codigo, QString(" 285"));
        QVERIFY(extra.isEmpty());

        navega<Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", elige("3", &inicial));
        tabla = "TA_CCOSTO";
        descripcion.clear(), codigo.clear(), extra.clear();
        query::QConsulta(tabla, descripcion, codigo, extra, true, where);
        QVERIFY(
            inicial.startsWith("SELECT TOP 100 CODIGO,DESCRIPCION FROM TA_CCOSTO  with(nolock)"));
        QCOMPARE(codigo, QString("3"));
        QCOMPARE(extra, QString("Producción"));
        QVERIFY(query::gConsulta().CmpsDevueltos.isEmpty());

        // Cancelled: both come back empty.
        navega<Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3",
                             [](Lib_FrmCons3 &w) { w.CmdCancelar->click(); });
        query::QConsulta(tabla, descripcion, codigo, extra, true, where);
        QVERIFY(codigo.isEmpty());
        QVERIFY(extra.isEmpty());
        QVERIFY(e.dialogos.allUsed());
    }

    // F5 on a bank: the columns come in the statement's order, description first, and keys
    // typed in the list go to the first search box until another one is chosen, so they
    // search the description; the bank's code comes back.
    void lookupKeepsTheStatementsColumnOrder()
    {
        EmpresaConsulta e;
        e.escribeMascaras(EmpresaConsulta::registro("TA_CCOSTO", "CODIGO|DESCRIPCION"));
        navega<Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", [](Lib_FrmCons3 &w) {
            QCOMPARE(w.Modelo().encabezados(), QStringList({"DESCRIPCION", "IDBanco"}));
            QHeaderView *h = w.ListView1->horizontalHeader();
            QCOMPARE(h->visualIndex(0), 0);
            QCOMPARE(h->visualIndex(1), 1);
            QVERIFY(h->sectionViewportPosition(0) < h->sectionViewportPosition(1));
            QCOMPARE(w.ComboActual(), 0);
            QCOMPARE(QApplication::focusWidget(), w.CmbSearch[0]);
            w.ListView1->setFocus();
            QTest::keyClicks(w.ListView1, "BANCO M");
            QCOMPARE(w.CmbSearch[0]->currentText(), QString("BANCO M"));
            QVERIFY(w.CmbSearch[1]->currentText().isEmpty());
            QVERIFY(w.Modelo().celda(w.FilaSeleccionada(), 0).startsWith("Banco M"));
            QTest::keyClick(w.ListView1, Qt::Key_Return);
        });
        QString tabla = "V_TA_Bancos", descripcion, codigo, extra, where;
        query::QConsulta(tabla, descripcion, codigo, extra, true, where);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(codigo, QString(" 285"));
    }

    // Another program of the suite named vrq never uses the mask file.
    void maskFileIgnoredForOtherPrograms()
    {
        EmpresaConsulta e;
        e.escribeMascaras(EmpresaConsulta::registro("TA_CCOSTO", "CODIGO|DESCRIPCION"));
        QVERIFY(query::MascaraDisponible());
        platform::setExeName("VRQ");
        QVERIFY(!query::MascaraDisponible());
        QString inicial;
        navega<Lib_FrmCons3>(e.dialogos, "Lib_FrmCons3", elige("Sucursal R", &inicial));
        QString tabla = "TA_CCOSTO", descripcion, codigo, extra, where;
        query::QConsulta(tabla, descripcion, codigo, extra, true, where);
        QCOMPARE(inicial, QString("select DESCRIPCION,CODIGO from TA_CCOSTO  "));
        QCOMPARE(codigo, QString("   4"));
        QVERIFY(e.dialogos.allUsed());
    }
};

PLANOR_TEST_CLASS(TstResolver)
#include "tst_resolver.moc"
