// The save and the deletion of an account's additional data without the window: a request
// of box texts and custom fields written into the company and repeated in its points of
// sale and group, a text its column cannot take, and the deletion of the loaded row.

#include "EmpresaAdicional.h"
#include "TestRegistry.h"

#include "account_detail/GrabacionAdicional.h"
#include "platform/Dialogs.h"

#include <QTest>

using namespace account_detail;

namespace {

const QString kNueva = QStringLiteral("11030101900");

QString filaDe(const QString &codigo)
{
    return QStringLiteral("SELECT CODIGO, CALLE, PROVINCIA, IDCATEGORIA, CLASE, P_Rubro, "
                          "fechahora_grabacion IS NULL FROM PLANORADIC WHERE CODIGO = '%1'")
        .arg(codigo);
}

// The record as the window opens it: updatable, on any row of the table.
void abre(ado::Recordset &rs, const QString &donde = QString())
{
    data::gDB().AbrirRecordset(QStringLiteral("SELECT top 1 * FROM PLANORADIC") + donde, rs,
                               nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
}

PedidoGrabacion pedidoNuevo()
{
    PedidoGrabacion p;
    p.nuevo = true;
    p.codigo = kNueva;
    p.cajas = {{QStringLiteral("CODIGO"), QStringLiteral("PLANOR"), kNueva, false},
               {QStringLiteral("CALLE"), QString(), QStringLiteral(" Mitre "), false},
               {QStringLiteral("PROVINCIA"), QStringLiteral("TA_PROVINCIAS"), "3", false},
               // Hidden by the account's view: the code is not kept.
               {QStringLiteral("IDCATEGORIA"), QStringLiteral("TA_CATEGORIAS"), "B", true},
               // A box bound to no column of the table is passed over.
               {QStringLiteral("NO_EXISTE"), QString(), QStringLiteral("x"), false}};
    p.personalizados = {{QStringLiteral("P_Rubro"), QStringLiteral("Mayorista")}};
    return p;
}

} // namespace

class TstGrabacionAdicional : public QObject {
    Q_OBJECT

private slots:
    void nuevaFilaEnTodasLasBases()
    {
        EmpresaAdicional e({EmpresaAdicional::cuenta(kNueva, "Cliente Nuevo", "CL"),
                            EmpresaAdicional::config("ClaseDePrecioDefault", "3")});
        ado::Recordset rs;
        abre(rs);
        const ResultadoGrabacion r =
            GrabacionAdicional(rs, QStringLiteral("PLANORADIC")).Graba(pedidoNuevo());
        QVERIFY(r.escrito && r.limpiar && !r.hayError);
        QVERIFY(e.dialogos.allUsed());
        const QStringList esperada{kNueva + "|" + QString("Mitre").rightJustified(30)
                                   + "|   3|<null>|3|Mayorista|0"};
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QVERIFY2(e.filas(filaDe(kNueva), base) == esperada,
                     qPrintable(base + ": " + e.filas(filaDe(kNueva), base).join(',')));
    }

    // A text its column cannot take is named to the user with its box; nothing is written
    // anywhere and the record is left without a pending row.
    void textoQueLaColumnaNoToma()
    {
        EmpresaAdicional e({EmpresaAdicional::cuenta(kNueva, "Cliente Nuevo", "CL")});
        PedidoGrabacion p = pedidoNuevo();
        p.cajas.push_back({QStringLiteral("fechahora_modificacion"), QStringLiteral("FECHA"),
                           QStringLiteral("no es fecha"), false});
        const QVariant antes = e.valor("SELECT COUNT(*) FROM PLANORADIC");
        e.dialogos.expectMsgBox("En el campo: FECHA/fechahora_modificacion", platform::vbOK);
        ado::Recordset rs;
        abre(rs);
        const ResultadoGrabacion r = GrabacionAdicional(rs, QStringLiteral("PLANORADIC")).Graba(p);
        QVERIFY(e.dialogos.allUsed());
        QCOMPARE(e.dialogos.last().title, QStringLiteral("Error en conversion de datos"));
        QVERIFY(!r.escrito && !r.limpiar && r.hayError);
        QCOMPARE(rs.EditMode(), ado::adEditNone);
        QCOMPARE(e.valor("SELECT COUNT(*) FROM PLANORADIC"), antes);
        for (const QString &base : EmpresaAdicional::kDestinos)
            QVERIFY2(e.filas(filaDe(kNueva), base).isEmpty(), qPrintable(base));
    }

    // A request that neither adds nor changes writes nothing and clears the window.
    void sinModoNoEscribe()
    {
        EmpresaAdicional e({EmpresaAdicional::cuenta(kNueva, "Cliente Nuevo", "CL")});
        PedidoGrabacion p = pedidoNuevo();
        p.nuevo = false;
        ado::Recordset rs;
        abre(rs);
        const ResultadoGrabacion r = GrabacionAdicional(rs, QStringLiteral("PLANORADIC")).Graba(p);
        QVERIFY(!r.escrito && r.limpiar && !r.hayError);
        QVERIFY(e.filas(filaDe(kNueva)).isEmpty());
    }

    // Only a row loaded before the command is deleted, and then in every database.
    void borraSoloLaFilaCargada()
    {
        EmpresaAdicional e;
        const QString codigo = QStringLiteral("11030101001");
        const QString donde = QStringLiteral(" WHERE CODIGO = '%1'").arg(codigo);
        ado::Recordset rs;
        abre(rs, donde);
        GrabacionAdicional grabacion(rs, QStringLiteral("PLANORADIC"));
        const ResultadoGrabacion sinFila = grabacion.Borra(false);
        QVERIFY(!sinFila.hayError && !sinFila.escrito && sinFila.limpiar);
        QCOMPARE(e.filas(filaDe(codigo)).size(), 1);
        const ResultadoGrabacion borrada = grabacion.Borra(true);
        QVERIFY(!borrada.hayError && borrada.escrito && borrada.limpiar && !borrada.recargar);
        QVERIFY(e.dialogos.allUsed());
        for (const QString &base : QStringList{"DEMO"} + EmpresaAdicional::kDestinos)
            QVERIFY2(e.filas(filaDe(codigo), base).isEmpty(), qPrintable(base));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstGrabacionAdicional)
#include "tst_grabacion.moc"
