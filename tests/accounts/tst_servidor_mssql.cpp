// The program on a SQL Server loaded with the project's scripts: the main window saves a new
// account, two renames and a delete, audited and repeated in the point of sale and the group,
// and refuses a change made meanwhile by another connection; the additional-data and the
// cost-centre windows save through their own windows.

#include "../account_detail/EmpresaAdicional.h"
#include "EmpresaPrueba.h"
#include "ProxyTcp.h"
#include "ScriptedDialogs.h"
#include "ServidorMssql.h"
#include "TestHelpers.h"
#include "TestRegistry.h"
#include "VentanaUtil.h"

#include "account_detail/Frmta_asigccosto.h"
#include "account_detail/frmPLANORADIC.h"
#include "accounts/AccountSave.h"
#include "accounts/FrmPLANOR.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Runtime.h"
#include "query/Lib_ClsCons3.h"
#include "replication/ModGruposEmp.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/Sentencias.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <memory>

using accounts::FrmPLANOR;
using testsupport::BaseServidor;
using testsupport::scriptDelProyecto;
using testsupport::ServidorMssql;

namespace {

QString q(const QString &texto)
{
    return data::quotedLiteral(texto);
}

QWidget *conFoco(FrmPLANOR &w)
{
    QWidget *f = QApplication::focusWidget();
    return f ? f : static_cast<QWidget *>(&w);
}

void escribeEnCaja(FrmPLANOR &w, int indice, const QString &texto)
{
    QLineEdit *caja = w.txt(indice);
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, texto);
}

// The company, its point of sale "   1" and its group, each a database of its own on the
// server; the program started on the company as the suite starts it.
struct EmpresaServidor {
    // `programa`: the server as the program reaches it (through a test's proxy), when not as
    // the tests reach it.
    explicit EmpresaServidor(const ServidorMssql &s, const ServidorMssql *programa = nullptr)
        : esquema(scriptDelProyecto("schema/company.sql")),
          empresa(s, QStringLiteral("EMP"),
                  {esquema, scriptDelProyecto("schema/company_procedures.sql"),
                   scriptDelProyecto("demo/company.sql")}),
          pv(s, QStringLiteral("PV"), {esquema, scriptDelProyecto("demo/pos.sql")}),
          grupo(s, QStringLiteral("GRP"), {esquema, scriptDelProyecto("demo/pos.sql")})
    {
        empresa.run(
            QStringLiteral("UPDATE V_TA_TPV SET Server = %1, DBName = %2, Usuario = %3, "
                           "PassWord = %4 WHERE CODIGO = '   1'\nGO\n"
                           "UPDATE V_TA_TPV SET BAJA = 1 WHERE CODIGO <> '   1'\nGO\n"
                           "UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = "
                           "'GRP_Server'\nGO\n"
                           "UPDATE TA_CONFIGURACION SET VALOR = %5 WHERE CLAVE = "
                           "'GRP_Base'\nGO\n"
                           "UPDATE TA_CONFIGURACION SET VALOR = %3 WHERE CLAVE = "
                           "'GRP_User'\nGO\n"
                           "UPDATE TA_CONFIGURACION SET VALOR = %4 WHERE CLAVE = "
                           "'GRP_Password'\n")
                .arg(q(s.servidor()), q(pv.name), q(s.user), q(s.password), q(grupo.name)));
        testsupport::resetStartupState();
        rules::gCancelaArbol = false;
        startup::FijaLineaComando(
            QStringLiteral("@Server=%1;@DbName=%2;@Usuario=%3;"
                           "@Password=%4;@UsuarioLogeado=demo;@Caja=1;")
                .arg((programa ? *programa : s).servidor(), empresa.name, s.user, s.password));
        startup::IniciaSistema();
        query::gConsulta().gConnString = data::gDB().gConnString;
        query::gConsulta().gUsarMascarasConsultas = false;
        cnEmpresa = empresa.open();
        cnPv = pv.open();
        cnGrupo = grupo.open();
    }
    ~EmpresaServidor()
    {
        accounts::setBeforeSaveBatchHook({});
        startup::setBatchCommitHook({});
        delete ventana.data();
        delete otra.data();
        cnEmpresa.reset();
        cnPv.reset();
        cnGrupo.reset();
        replication::CierraDestinos();
        testsupport::resetStartupState();
    }

    QStringList filas(ado::Connection &cn, const QString &sql) const
    {
        return testsupport::allRows(cn, sql, true);
    }

    testsupport::TestEnv env;
    testsupport::ScriptedDialogs dialogos;
    QString esquema;
    BaseServidor empresa;
    BaseServidor pv;
    BaseServidor grupo;
    std::unique_ptr<ado::Connection> cnEmpresa, cnPv, cnGrupo;
    QPointer<FrmPLANOR> ventana;
    QPointer<QWidget> otra; // a detail window the test opened
};

// A proxy of the test's own between the program and the server, and the server as the
// program then reaches it.
struct ViaProxy {
    explicit ViaProxy(const ServidorMssql &s)
        : proxy(s.host, s.port.isEmpty() ? quint16(1433) : s.port.toUShort()), servidor(s)
    {
        servidor.host = QStringLiteral("127.0.0.1");
        servidor.port = QString::number(proxy.port());
    }
    testsupport::ProxyTcp proxy;
    ServidorMssql servidor;
};

} // namespace

class TstServidorMssql : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PLANOR_SKIP_WITHOUT_MSSQL(); }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void newRenameDeleteSavedAuditedAndReplicated()
    {
        EmpresaServidor e(*ServidorMssql::delEntorno());
        FrmPLANOR &w = FrmPLANOR::instancia();
        e.ventana = &w;
        testsupport::showActive(w, "the main window");
        const QString codigo = QStringLiteral("11010199");
        const QString cuenta = "SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo);
        const QString auditoria = "SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER "
                                  "LIKE "
            + q(codigo + " %") + " ORDER BY ID";

        // The code goes in through the look-up list, which reads its setting: no box.
        ventana::clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, codigo);
        QVERIFY(w.lNuevo());
        escribeEnCaja(w, 0, "Caja O'Higgins");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY2(!w.lHayError(), "save refused");
        QVERIFY(e.dialogos.shown().empty());
        QCOMPARE(e.filas(*e.cnEmpresa, cuenta), QStringList{"Caja O'Higgins"});
        QCOMPARE(e.filas(*e.cnEmpresa, auditoria), QStringList{"A"});
        QCOMPARE(e.filas(*e.cnPv, cuenta), QStringList{"Caja O'Higgins"});
        QCOMPARE(e.filas(*e.cnGrupo, cuenta), QStringList{"Caja O'Higgins"});

        // The delete.
        ventana::escribeCodigo(w, codigo);
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? " + codigo, platform::vbYes);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QVERIFY(e.filas(*e.cnEmpresa, cuenta).isEmpty());
        QCOMPARE(e.filas(*e.cnEmpresa, auditoria), (QStringList{"A", "B"}));
        QVERIFY(e.filas(*e.cnPv, cuenta).isEmpty());
        QVERIFY(e.filas(*e.cnGrupo, cuenta).isEmpty());

        // New again, then renamed.
        ventana::clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, codigo);
        escribeEnCaja(w, 0, "Caja");
        QTest::keyClick(conFoco(w), Qt::Key_F2);
        QVERIFY(!w.lHayError());
        QCOMPARE(e.filas(*e.cnEmpresa, auditoria), (QStringList{"A", "B", "A"}));
        // Renamed twice, this account and one of the demo's with all its values: each change
        // saved, audited and repeated, with no box.
        QStringList acciones{"A", "B", "A"};
        const auto renombra = [&](const QString &cual, const QString &nombre,
                                  const QStringList &esperadas) {
            const QString sql = "SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(cual);
            const size_t cajas = e.dialogos.shown().size();
            ventana::escribeCodigo(w, cual);
            QVERIFY(w.lModifica());
            escribeEnCaja(w, 0, nombre);
            QTest::keyClick(w.txt(0), Qt::Key_Return);
            ventana::clickEnBarra(w, "GRABAR");
            QVERIFY2(!w.lHayError(), qPrintable(cual + ": " + nombre));
            QCOMPARE(e.dialogos.shown().size(), cajas);
            QCOMPARE(e.filas(*e.cnEmpresa, sql), QStringList{nombre});
            QCOMPARE(e.filas(*e.cnEmpresa,
                             "SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                                 + q(cual + " %") + " ORDER BY ID"),
                     esperadas);
            QCOMPARE(e.filas(*e.cnPv, sql), QStringList{nombre});
            QCOMPARE(e.filas(*e.cnGrupo, sql), QStringList{nombre});
        };
        for (const QString &nombre : {QStringLiteral("Caja Chica"), QStringLiteral("Fondo Fijo")})
            renombra(codigo, nombre, acciones << "M");
        QStringList otras;
        for (const QString &nombre :
             {QStringLiteral("Fondo Fijo Sucursal"), QStringLiteral("Fondo Fijo Central")})
            renombra(QStringLiteral("11010103"), nombre, otras << "M");
        QVERIFY(e.filas(*e.cnEmpresa, "SELECT * FROM AUX_ERR").isEmpty());
        QCOMPARE(e.filas(*e.cnEmpresa, "SELECT COUNT(*) FROM AUX_REPLICA_PENDIENTE"),
                 QStringList{"0"});

        // Another connection's change between the load and the save is not written over:
        // refused with the window's own box, the row shown as it is now, nothing written.
        ventana::escribeCodigo(w, codigo);
        escribeEnCaja(w, 0, "Pisada");
        e.cnEmpresa->Execute("UPDATE PLANOR SET DESCRIPCION = 'Desde otra' WHERE CODIGO = "
                             + q(codigo));
        e.dialogos.expectMsgBox("La cuenta " + codigo + " fue modificada por otro usuario",
                                platform::vbOK);
        QTest::keyClick(w.txt(0), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(w.txt(0)->text(), QString("Desde otra"));
        QCOMPARE(e.filas(*e.cnEmpresa, cuenta), QStringList{"Desde otra"});
        QCOMPARE(e.filas(*e.cnEmpresa, auditoria), acciones);
        QCOMPARE(e.filas(*e.cnPv, cuenta), QStringList{"Fondo Fijo"});
        QCOMPARE(e.filas(*e.cnEmpresa, "SELECT Error FROM AUX_ERR"),
                 QStringList{QString::number(startup::kFilaCambiada)});
    }

    // F10 with another code pasted into the panel's code box over the account loaded: the box
    // is taken as if left (the other account loaded) and nothing is deleted anywhere; F10 then
    // deletes the account the panel shows, through the guard that it is the row loaded.
    void f10WithAnotherCodeInTheBoxDeletesNothing()
    {
        EmpresaServidor e(*ServidorMssql::delEntorno());
        FrmPLANOR &w = FrmPLANOR::instancia();
        e.ventana = &w;
        testsupport::showActive(w, "the main window");
        const auto cuantas = [&](ado::Connection &cn, const QString &codigo) {
            return e.filas(cn, "SELECT COUNT(*) FROM PLANOR WHERE CODIGO = " + q(codigo));
        };
        ventana::escribeCodigo(w, "11010101");
        QVERIFY(w.lModifica());
        QApplication::clipboard()->setText("11010102");
        w.txt(1)->setFocus();
        w.txt(1)->selectAll();
        QTest::keyClick(w.txt(1), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(conFoco(w), Qt::Key_F10);
        QVERIFY(e.dialogos.shown().empty());
        QCOMPARE(w.editor().heldCode(), QString("11010102"));
        for (ado::Connection *cn : {e.cnEmpresa.get(), e.cnPv.get(), e.cnGrupo.get()})
            for (const QString codigo : {"11010101", "11010102"})
                QCOMPARE(cuantas(*cn, codigo), QStringList{"1"});
        e.dialogos.expectMsgBox("Confirma la baja de esta cuenta? 11010102", platform::vbYes);
        // From the name box: F10 released in a code box opens its look-up list, as any
        // function key does.
        QTest::mouseClick(w.txt(0), Qt::LeftButton);
        QTest::keyClick(w.txt(0), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        for (ado::Connection *cn : {e.cnEmpresa.get(), e.cnPv.get(), e.cnGrupo.get()}) {
            QCOMPARE(cuantas(*cn, "11010102"), QStringList{"0"});
            QCOMPARE(cuantas(*cn, "11010101"), QStringList{"1"});
        }
    }

    // F2 and GRABAR pressed again while a save copies to the point of sale and the group:
    // one save, one audit row, no box; a new account the same.
    void sameCommandAgainDuringASave()
    {
        EmpresaServidor e(*ServidorMssql::delEntorno());
        FrmPLANOR &w = FrmPLANOR::instancia();
        e.ventana = &w;
        testsupport::showActive(w, "the main window");
        QPoint grabar;
        for (int i = 0; i < w.UtilVex1->ItemCount(); ++i)
            if (w.UtilVex1->ItemBoxTag(i).compare("GRABAR", Qt::CaseInsensitive) == 0)
                grabar = w.UtilVex1->ItemRectPixels(i).center();
        QVERIFY(!grabar.isNull());
        const auto dosVeces = [&](bool conClick) {
            bool hecha = false;
            platform::setDoEventsHook([&] {
                if (hecha)
                    return;
                hecha = true;
                if (!conClick) {
                    QTest::keyClick(conFoco(w), Qt::Key_F2);
                    return;
                }
                QTest::mousePress(w.UtilVex1, Qt::LeftButton, {}, grabar);
                QTest::mouseDClick(w.UtilVex1, Qt::LeftButton, {}, grabar);
                QTest::mouseRelease(w.UtilVex1, Qt::LeftButton, {}, grabar);
            });
            if (conClick)
                ventana::clickEnBarra(w, "GRABAR");
            else
                QTest::keyClick(conFoco(w), Qt::Key_F2);
            platform::setDoEventsHook([] {});
            QVERIFY(hecha);
        };
        const auto acciones = [&](const QString &codigo) {
            return e.filas(*e.cnEmpresa,
                           "SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER LIKE "
                               + q(codigo + " %") + " ORDER BY ID");
        };
        const QString nueva = QStringLiteral("11010199");
        ventana::clickEnBarra(w, "NUEVO");
        ventana::escribeCodigo(w, nueva);
        escribeEnCaja(w, 0, "Una vez");
        dosVeces(false);
        ventana::escribeCodigo(w, QStringLiteral("11010103"));
        QVERIFY(w.lModifica());
        escribeEnCaja(w, 0, "Una vez");
        dosVeces(true);
        QVERIFY(e.dialogos.shown().empty());
        QCOMPARE(acciones(nueva), QStringList{"A"});
        QCOMPARE(acciones(QStringLiteral("11010103")), QStringList{"M"});
        QVERIFY(e.filas(*e.cnEmpresa, "SELECT * FROM AUX_ERR").isEmpty());
        for (const char *c : {"11010199", "11010103"}) {
            const QString sql = "SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(c);
            QCOMPARE(e.filas(*e.cnPv, sql), QStringList{"Una vez"});
            QCOMPARE(e.filas(*e.cnGrupo, sql), QStringList{"Una vez"});
        }
    }

    // The additional data of a customer, changed in a box and saved twice through the window
    // started alone: each save reaches the company, its point of sale and its group.
    void additionalDataSavedTwice()
    {
        EmpresaServidor e(*ServidorMssql::delEntorno());
        account_detail::frmPLANORADIC &w = account_detail::frmPLANORADIC::instancia();
        e.otra = &w;
        w.FormaIndependiente = true;
        testsupport::showActive(w, "the additional-data window");
        const QString codigo = QStringLiteral("11030101001");
        const QString fila = "SELECT CALLE, LOCALIDAD FROM PLANORADIC WHERE CODIGO = " + q(codigo);
        const auto caja = [&](const char *campo) {
            return w.txt(w.IndiceDe(QLatin1String(campo)));
        };
        const QList<QStringList> cambios{{"Av. Pellegrini 1250", "Rosario"},
                                         {"Bv. Orono 80", "Funes"}};
        for (const QStringList &cambio : cambios) {
            adicional::escribe(w.txt(0), codigo);
            QVERIFY(w.Modificando());
            adicional::escribe(caja("CALLE"), cambio[0]);
            adicional::escribe(caja("LOCALIDAD"), cambio[1]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QVERIFY(e.dialogos.shown().empty());
            const QStringList esperada{cambio.join(u'|')};
            QCOMPARE(e.filas(*e.cnEmpresa, fila), esperada);
            QCOMPARE(e.filas(*e.cnPv, fila), esperada);
            QCOMPARE(e.filas(*e.cnGrupo, fila), esperada);
        }
        QCOMPARE(e.filas(*e.cnEmpresa,
                         "SELECT COUNT(*) FROM PLANORADIC WHERE CODIGO = " + q(codigo)
                             + " AND fechahora_modificacion IS NULL"),
                 QStringList{"0"});
        QVERIFY(e.filas(*e.cnEmpresa, "SELECT * FROM AUX_ERR").isEmpty());
    }

    // A cost-centre split typed with the keys and saved (the share given away first, the sum
    // never over 100): the company and the group hold it.
    void costCentreSplitSaved()
    {
        EmpresaServidor e(*ServidorMssql::delEntorno());
        startup::gCuentaActual.clear();
        account_detail::Frmta_asigccosto &w = account_detail::Frmta_asigccosto::instancia();
        e.otra = &w;
        w.Menu = true;
        testsupport::showActive(w, "the cost-centre window");
        w.txtCuenta0->setFocus();
        QTest::keyClicks(w.txtCuenta0, "51010101");
        QTest::keyClick(w.txtCuenta0, Qt::Key_Return);
        for (const auto &[fila, porcentaje] : {std::pair(2, "30"), std::pair(1, "70")}) {
            w.FGCCosto->setFocus();
            w.FGCCosto->setCurrentCell(fila, 3);
            for (const char *c = porcentaje; *c; ++c)
                QTest::keyClick(QApplication::focusWidget(), *c);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QTest::keyClick(w.FGCCosto, Qt::Key_F2);
        QVERIFY(e.dialogos.shown().empty());
        const QString lineas = "SELECT LTRIM(CCOSTO), CAST(PORCENTAJE AS int) FROM PLANORCCOSTO "
                               "WHERE CODIGO = '51010101' ORDER BY CCOSTO";
        QCOMPARE(e.filas(*e.cnEmpresa, lineas), (QStringList{"1|70", "2|30"}));
        QCOMPARE(e.filas(*e.cnGrupo, lineas), (QStringList{"1|70", "2|30"}));
        QVERIFY(e.filas(*e.cnEmpresa, "SELECT * FROM AUX_ERR").isEmpty());
        w.close();
    }

    // Two additional-data windows load a customer; A saves a contact; B, on its old load,
    // deletes: the row is found as loaded or not at all, so B is told the save error, the
    // row stays with A's contact and B shows it as it is now.
    void additionalDataDeleteFromAStaleLoadIsRefused()
    {
        EmpresaServidor e(*ServidorMssql::delEntorno());
        const QString codigo = QStringLiteral("11030101004");
        account_detail::frmPLANORADIC &a = account_detail::frmPLANORADIC::instancia();
        e.otra = &a;
        a.FormaIndependiente = true;
        testsupport::showActive(a, "the additional-data window");
        adicional::escribe(a.txt(0), codigo);
        account_detail::frmPLANORADIC b;
        b.FormaIndependiente = true;
        testsupport::showActive(b, "the second additional-data window");
        adicional::escribe(b.txt(0), codigo);
        QVERIFY(a.Modificando() && b.Modificando());
        QLineEdit *contacto = a.txt(a.IndiceDe(QStringLiteral("CONTACTO")));

        a.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&a));
        adicional::escribe(contacto, QStringLiteral("Guardado por 1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(e.dialogos.shown().empty());

        b.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&b));
        e.dialogos.expectMsgBox("Confirma la baja", platform::vbYes);
        e.dialogos.expectMsgBox(platform::DescripcionError(ado::adErrRowNotFound),
                                platform::vbAbort);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QVERIFY(e.dialogos.allUsed());
        const QString fila =
            "SELECT LTRIM(RTRIM(CONTACTO)) FROM PLANORADIC WHERE CODIGO = " + q(codigo);
        QCOMPARE(e.filas(*e.cnEmpresa, fila), QStringList{"Guardado por 1"});
        QCOMPARE(e.filas(*e.cnGrupo, fila), QStringList{"Guardado por 1"});
        QVERIFY(b.Modificando());
        QCOMPARE(b.txt(b.IndiceDe(QStringLiteral("CONTACTO")))->text(),
                 QStringLiteral("Guardado por 1"));
        // Both windows were started alone: closing either would end the program, so they
        // are left to the fixture, which deletes them.
    }

    // B accepts 52010102 and picks business unit 1; A saves the general split 70/30. B's
    // save of unit 1, which also replaces the general lines, finds them changed since B's
    // acceptance: told as the save error, nothing of B's is written. B's delete of 51010102
    // from a load A saved over is refused the same way.
    void costCentreSplitChangedMeanwhileIsNeverOverwritten()
    {
        EmpresaServidor e(*ServidorMssql::delEntorno());
        startup::gCuentaActual.clear();
        account_detail::Frmta_asigccosto &b = account_detail::Frmta_asigccosto::instancia();
        e.otra = &b;
        b.Menu = true;
        testsupport::showActive(b, "the cost-centre window");
        account_detail::Frmta_asigccosto a;
        a.Menu = true;
        testsupport::showActive(a, "the second cost-centre window");
        const auto acepta = [](account_detail::Frmta_asigccosto &w, const char *cuenta) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            w.txtCuenta0->setFocus();
            w.txtCuenta0->selectAll();
            QTest::keyClicks(w.txtCuenta0, cuenta);
            QTest::keyClick(w.txtCuenta0, Qt::Key_Return);
        };
        const auto teclea = [](account_detail::Frmta_asigccosto &w, int fila, int columna,
                               const char *texto) {
            w.FGCCosto->setFocus();
            w.FGCCosto->setCurrentCell(fila, columna);
            QTest::keyClick(w.FGCCosto, Qt::Key_Space);
            w.BrwTxt0->selectAll();
            QTest::keyClick(w.BrwTxt0, Qt::Key_Backspace);
            QTest::keyClicks(w.BrwTxt0, texto);
            QTest::keyClick(w.BrwTxt0, Qt::Key_Return);
        };
        const auto general = [&](const char *cuenta) {
            return e.filas(*e.cnEmpresa,
                           QStringLiteral("SELECT LTRIM(CCOSTO), CAST(PORCENTAJE AS int) FROM "
                                          "PLANORCCOSTO WHERE CODIGO = '%1' ORDER BY CCOSTO")
                               .arg(QLatin1String(cuenta)));
        };
        const auto refusedBy = [&](account_detail::Frmta_asigccosto &w, Qt::Key tecla) {
            e.dialogos.expectMsgBox(platform::DescripcionError(ado::adErrRowNotFound),
                                    platform::vbAbort);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cost-centre split not saved"));
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClick(w.FGCCosto, tecla);
            QVERIFY(e.dialogos.allUsed());
        };

        acepta(b, "52010102");
        QTest::mouseClick(b.ChkVariable, Qt::LeftButton, {},
                          QPoint(4, b.ChkVariable->height() / 2));
        b.CmbUnegocio->setCurrentIndex(1);
        acepta(a, "52010102");
        teclea(a, 2, 3, "30");
        teclea(a, 1, 3, "70");
        QTest::keyClick(a.FGCCosto, Qt::Key_F2);
        QVERIFY(e.dialogos.shown().empty());
        QCOMPARE(general("52010102"), (QStringList{"1|70", "2|30"}));
        teclea(b, 1, 1, "3");
        teclea(b, 1, 3, "100");
        refusedBy(b, Qt::Key_F2);
        QCOMPARE(general("52010102"), (QStringList{"1|70", "2|30"}));
        QVERIFY(e.filas(*e.cnEmpresa,
                        "SELECT * FROM PLANORCCOSTO_UNEG WHERE CODIGO = "
                        "'52010102'")
                    .isEmpty());

        e.dialogos.expectMsgBox("abandonar la carga de datos", platform::vbYes);
        QString cancelar = QStringLiteral("CANCELAR");
        b.UtilVex1_click(cancelar);
        acepta(b, "51010102");
        acepta(a, "51010102");
        teclea(a, 2, 3, "30");
        teclea(a, 1, 3, "70");
        QTest::keyClick(a.FGCCosto, Qt::Key_F2);
        refusedBy(b, Qt::Key_F10);
        QCOMPARE(general("51010102"), (QStringList{"1|70", "2|30"}));
        a.close();
    }

    // The link cut once and reopened after the reconnect question: a save whose answer then
    // takes 12 s is waited for as on the link first opened, not given up at the reopen's
    // short time-out.
    void reconnectedLinkWaitsForALongSave()
    {
        const ServidorMssql s = *ServidorMssql::delEntorno();
        ViaProxy via(s);
        EmpresaServidor e(s, &via.servidor);
        FrmPLANOR &w = FrmPLANOR::instancia();
        e.ventana = &w;
        testsupport::showActive(w, "the main window");
        const QString codigo = QStringLiteral("11010103");
        ventana::escribeCodigo(w, codigo);
        QVERIFY(w.lModifica());
        escribeEnCaja(w, 0, "Tras reconectar");
        const quint64 apertura = data::gDB().gCnn().openSerial();
        via.proxy.cut();
        via.proxy.refuse(1);
        e.dialogos.expectMsgBox(QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR"),
                                platform::vbYes);
        accounts::setBeforeSaveBatchHook([&] { via.proxy.delayNextReply(12000); });
        QTest::keyClick(w.txt(0), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(data::gDB().gCnn().openSerial() != apertura);
        QVERIFY2(!w.lHayError(), "save failed");
        QVERIFY(!w.lModifica());
        QCOMPARE(
            e.filas(*e.cnEmpresa, "SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo)),
            QStringList{"Tras reconectar"});
        QVERIFY(e.filas(*e.cnEmpresa, "SELECT * FROM AUX_ERR").isEmpty());
    }

    // The server commits a save and its reply is lost with the link: the reopened link finds
    // the save in, the user is told so, and it is a saved one (the panel cleared, the copies
    // made); saved again, nobody else is said to have changed it. A reply lost before the
    // COMMIT leaves nothing saved, told so; the same save then goes in.
    void saveWhoseReplyIsLost()
    {
        const ServidorMssql s = *ServidorMssql::delEntorno();
        ViaProxy via(s);
        EmpresaServidor e(s, &via.servidor);
        FrmPLANOR &w = FrmPLANOR::instancia();
        e.ventana = &w;
        testsupport::showActive(w, "the main window");
        const QString codigo = QStringLiteral("11010103");
        const QString cuenta = "SELECT DESCRIPCION FROM PLANOR WHERE CODIGO = " + q(codigo);
        const QString acciones = "SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER "
                                 "LIKE "
            + q(codigo + " %");

        ventana::escribeCodigo(w, codigo);
        escribeEnCaja(w, 0, "Sin respuesta");
        startup::setBatchCommitHook([&](bool hecho) {
            if (!hecho)
                via.proxy.dropNextReplyAndCut();
        });
        e.dialogos.expectMsgBox(QStringLiteral("se comprobó que los cambios quedaron grabados"),
                                platform::vbOK);
        QTest::keyClick(w.txt(0), Qt::Key_F2);
        startup::setBatchCommitHook({});
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lHayError());
        QVERIFY(!w.lModifica());
        QCOMPARE(e.filas(*e.cnEmpresa, cuenta), QStringList{"Sin respuesta"});
        QCOMPARE(e.filas(*e.cnEmpresa, acciones), QStringList{"M"});
        QCOMPARE(e.filas(*e.cnPv, cuenta), QStringList{"Sin respuesta"});
        QCOMPARE(e.filas(*e.cnGrupo, cuenta), QStringList{"Sin respuesta"});
        QVERIFY(e.filas(*e.cnEmpresa, "SELECT * FROM AUX_ERR").isEmpty());

        ventana::escribeCodigo(w, codigo);
        escribeEnCaja(w, 0, "Cortada");
        accounts::setBeforeSaveBatchHook([&] { via.proxy.dropNextReplyAndCut(); });
        e.dialogos.expectMsgBox(QStringLiteral("mientras se grababa. No se grabó ningún cambio"),
                                platform::vbOK);
        QTest::keyClick(w.txt(0), Qt::Key_F2);
        accounts::setBeforeSaveBatchHook({});
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(w.lHayError());
        QVERIFY(w.lModifica());
        QCOMPARE(e.filas(*e.cnEmpresa, cuenta), QStringList{"Sin respuesta"});
        QCOMPARE(e.filas(*e.cnEmpresa, "SELECT COUNT(*) FROM AUX_ERR"), QStringList{"1"});
        QTest::keyClick(w.txt(0), Qt::Key_F2);
        QVERIFY(e.dialogos.allUsed());
        QVERIFY(!w.lModifica());
        QCOMPARE(e.filas(*e.cnEmpresa, cuenta), QStringList{"Cortada"});
        QCOMPARE(e.filas(*e.cnEmpresa, acciones), (QStringList{"M", "M"}));
        QCOMPARE(e.filas(*e.cnGrupo, cuenta), QStringList{"Cortada"});
    }

    // The look-up control's own link lost as it reads its settings: reopened by the data
    // layer's recovery and read again, with no box of the driver's text.
    void lookUpSettingsReadOnALostLink()
    {
        const ServidorMssql s = *ServidorMssql::delEntorno();
        ViaProxy via(s);
        EmpresaServidor e(s, &via.servidor);
        lookup::BusquedaCodigo c;
        c.gConnString(data::gDB().gConnString);
        bool cortado = false;
        platform::setDoEventsHook([&] {
            if (!cortado && c.Conexion() && c.Conexion()->State() == ado::adStateOpen) {
                cortado = true;
                via.proxy.cut();
            }
        });
        const bool disponible = c.BusquedaDisponible(QStringLiteral("PLANOR"));
        platform::setDoEventsHook([] {});
        QVERIFY(cortado);
        QVERIFY(disponible);
        QVERIFY(e.dialogos.shown().empty());
        QCOMPARE(c.Conexion()->State(), int(ado::adStateOpen));
        c.Buscar = QStringLiteral("caja");
        c.Busqueda();
        QVERIFY(c.CantidadFilas() > 0);
    }
};

PLANOR_TEST_CLASS(TstServidorMssql)

#include "tst_servidor_mssql.moc"
