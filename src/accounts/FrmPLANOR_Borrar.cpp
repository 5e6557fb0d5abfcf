// The deletion of the panel's account: its row, its additional data, its cost-centre split
// and, when the user agrees, its cash-flow rows go in one transaction with the audit row and the
// record of what the other databases must get, then the deletion is repeated there. An account
// with deeper accounts or with journal lines is never deleted: journal lines without their account
// would unbalance every ledger.

#include "FrmPLANOR.h"

#include "Log.h"

#include "data/DB_Dll.h"
#include "chart/AccountStore.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Log.h"
#include "replication/Pendientes.h"
#include "rules/KXDLL.h"
#include "startup/Sentencias.h"
#include "suite/UtilGeneral.h"

#include <QLineEdit>

#include <functional>

namespace accounts {

startup::BoundStatement FrmPLANOR::BorraCashFlowCuenta(const QString &Cuenta)
{
    return {QStringLiteral("DELETE FROM [MA_CASH-DETALLE] WHERE RTRIM(LTRIM(CUENTA)) = ?"),
            {Cuenta.trimmed()}};
}

void FrmPLANOR::BorraCuenta(QString Codigo)
{
    auto &ug = suite::utilGeneral();
    bool borrado = false;
    std::vector<startup::BoundStatement> sentencias;
    replication::ChangeSet cambios;
    // What a step after the commit leaves undone when it fails.
    QString pendiente;
    const auto siBorrado = [&](const QString &queda, std::function<void()> paso) {
        return [&borrado, &pendiente, queda, paso = std::move(paso)] {
            if (!borrado)
                return;
            pendiente = queda;
            paso();
        };
    };
    const QString kPantalla = QStringLiteral("la pantalla no se preparó para la próxima cuenta: "
                                             "vuelva a abrir la ventana.");
    platform::RunSteps(
        {
            [&] {
                QString c = Codigo;
                if (oReglas().ExisteNivelinferior(c)) {
                    m_editor.setError(true);
                    platform::MsgBox(
                        QStringLiteral("No se puede eliminar esta cuenta porque posee "
                                       "un nivel inferior\rElimine primero las demás "
                                       "cuentas e inténtelo nuevamente"),
                        platform::vbCritical, QString());
                    return;
                }
                if (oReglas().TieneMovimientosEnMVAsientos(Codigo)) {
                    m_editor.setError(true);
                    platform::MsgBox(
                        QStringLiteral("No se puede eliminar esta cuenta porque tiene "
                                       "movimientos registrados!!!"),
                        platform::vbCritical, QString());
                    return;
                }
                if (platform::MsgBox(QStringLiteral("Confirma la baja de esta cuenta? ") + Codigo,
                                     platform::vbYesNo | platform::vbExclamation
                                         | platform::vbDefaultButton2,
                                     QStringLiteral("Atención!"))
                    != platform::vbYes)
                    return;
                // A new account never saved has no row to delete: the panel is cleared, with
                // no batch (whose guard would tell of another user) and no audit row.
                if (!m_editor.row().found()) {
                    LimpiaPantalla();
                    return;
                }
                // The guard that the row loaded is this code's and still there goes first.
                std::vector<startup::BoundStatement> cuenta =
                    chart::AccountStore::deleteStatements(Codigo, m_editor.row());
                std::vector<startup::BoundStatement> lote{cuenta.front()};
                if (data::gDB().ExisteEnTabla(QStringLiteral("[MA_CASH-DETALLE]"), Codigo,
                                              QStringLiteral("CUENTA"), nullptr, 8, QString(),
                                              true)) {
                    if (platform::MsgBox(
                            QStringLiteral("La cuenta está asociada a un Cash-Flow se "
                                           "darán de baja sus movimientos\rAcepta???"),
                            platform::vbYesNo | platform::vbInformation,
                            QStringLiteral("Aviso al Operador..."))
                        != platform::vbYes)
                        return;
                    lote.push_back(BorraCashFlowCuenta(Codigo));
                }
                lote.insert(lote.end(), cuenta.begin() + 1, cuenta.end());
                lote.push_back({QStringLiteral("DELETE PLANORADIC WHERE CODIGO = ?"), {Codigo}});
                // The cost-centre split goes with the account, here and in the copies: left
                // behind, it was handed to the next account given the same code.
                lote.push_back({QStringLiteral("DELETE PLANORCCOSTO WHERE CODIGO = ?"), {Codigo}});
                const bool porUnidad =
                    data::gDB().ExisteTablaDB(QStringLiteral("PLANORCCOSTO_UNEG"));
                if (porUnidad)
                    lote.push_back(
                        {QStringLiteral("DELETE PLANORCCOSTO_UNEG WHERE CODIGO = ?"), {Codigo}});
                // What the other databases must get, recorded in the same transaction.
                cambios.add(QStringLiteral("@ADMIN_PLANOR"), replication::ReplicaBorra, {Codigo});
                cambios.add(QStringLiteral("PLANORADIC"), replication::ReplicaBorra, {Codigo});
                cambios.add(QStringLiteral("PLANORCCOSTO"), replication::ReplicaBorra, {Codigo});
                if (porUnidad)
                    cambios.add(QStringLiteral("PLANORCCOSTO_UNEG"), replication::ReplicaBorra,
                                {Codigo});
                replication::AseguraTablaPendientes();
                sentencias = lote;
            },
            [&] {
                if (sentencias.empty())
                    return;
                startup::AccionComprobante accion;
                accion.IdComplemento = QStringLiteral("0");
                accion.SystemUser = Codigo + u' ' + txt(1)->text();
                // A row another user changed or deleted since the load is told as a save
                // over it is, with the row shown as it is now.
                const startup::BatchOutcome resultado = startup::RunAuditedBoundBatch(
                    sentencias, accion,
                    {false, startup::kFilaCambiada, [&] { cambios.record(); }});
                borrado = resultado.committed();
                m_editor.setError(!borrado);
                if (resultado.status == startup::BatchOutcome::Status::RowChanged)
                    recargaCambiada(Codigo, Rechazo::Baja);
            },
            siBorrado(QStringLiteral("su baja en los puntos de venta y el grupo quedó pendiente: "
                                     "se enviará en la próxima grabación o al volver a ingresar."),
                      [&] { cambios.replicate(); }),
            siBorrado(QStringLiteral("el árbol de cuentas no se actualizó: se verá al volver a "
                                     "abrirlo."),
                      [&] { QuitaNodoArbol(Codigo); }),
            // The reset passes over a failed read of the level widths: after a delete the
            // failure is told here, with the account said to be deleted.
            siBorrado(kPantalla,
                      [&] {
                          if (const std::optional<platform::VbError> falla = LimpiaPantalla())
                              throw *falla;
                      }),
            siBorrado(kPantalla, [&] { leeColumnasTabla(); }),
        },
        [&](const platform::VbError &e) -> int {
            ug.MuestraEspera(false);
            if (borrado) {
                // The account is deleted: a failure now is told as what is still undone, never
                // through the routine's own dialog, whose words do not say so.
                platform::logCaught(lcAccounts(), "BorraCuenta: after the commit");
                platform::MsgBox(QStringLiteral("La cuenta ") + Codigo
                                     + QStringLiteral(" se dio de baja en la base de datos ")
                                     + data::gDB().gDBName + QStringLiteral(", pero ") + pendiente
                                     + QStringLiteral("\r\n\r\nDetalle: ") + e.Description,
                                 platform::vbExclamation, QStringLiteral("Atención"));
                return platform::ActionNext;
            }
            m_editor.setError(true);
            return ug.TrataError(e, std::nullopt, QStringLiteral("ActualizarDatos"));
        });
}

} // namespace accounts
