// A run's targets: the list read once for the run, and each target reached once in it.

#include "ReplicationRun.h"

#include "Destinos.h"
#include "Log.h"
#include "ModGruposEmp.h"
#include "Reporter.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"

#include <utility>

namespace replication {

ReplicationRun::ReplicationRun(std::shared_ptr<TargetList> targets)
    : m_targets(targets ? std::move(targets) : std::make_shared<TargetList>())
{
}

const std::vector<PointOfSale> *ReplicationRun::pointsOfSale()
{
    if (!m_targets->pointsOfSale()) {
        data::DB_Dll &db = data::gDB();
        ado::Recordset rs;
        runStep([&] {
            db.AbrirRecordset(TargetList::pointsOfSaleQuery(), rs, nullptr, ado::adOpenForwardOnly,
                              ado::adLockReadOnly);
            m_targets->setPointsOfSale(rs);
        });
        db.CierraRecordset(rs);
    }
    const auto &points = m_targets->pointsOfSale();
    return points ? &*points : nullptr;
}

const AjustesGrupo *ReplicationRun::groupSettings()
{
    if (!m_targets->groupSettings())
        runStep([&] { m_targets->setGroupSettings(LeeAjustesGrupo()); });
    const auto &settings = m_targets->groupSettings();
    return settings ? &*settings : nullptr;
}

bool ReplicationRun::test(const PointOfSale &p)
{
    // Tests the point of sale afresh, which also records in V_TA_TPV whether it answered.
    bool connected = false;
    runStep([&] {
        connected = startup::ConectaBaseRemota(
            p.server, platform::Trim(p.database), platform::Trim(p.login),
            ClaveLegible(platform::Trim(p.password)), p.codeText);
    });
    data::DB_Dll &remote = data::gDBRemota();
    if (remote.gOpenFlag) {
        runStep([&] { remote.gCnn().Close(); });
        remote.gOpenFlag = false;
    }
    return connected;
}

void ReplicationRun::markDisconnected(const PointOfSale &p)
{
    runStep([&] {
        data::gDB().EjecutaConsultaSQL(QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 0, "
                                                      "ULTIMA_DETECCION = GETDATE() WHERE "
                                                      "CODIGO = ?"),
                                       {p.code});
    });
}

void ReplicationRun::unreachable(const QString &notice)
{
    if (!notice.isEmpty() && !m_unreached.contains(notice))
        m_unreached << notice;
}

void ReplicationRun::tellUnreached()
{
    TellUnreachable(std::exchange(m_unreached, {}));
}

void ReplicationRun::lost(const PointOfSale &p)
{
    // Its link has just failed after the data layer's own reopen: another login would only
    // hold the save once more.
    markDisconnected(p);
    unreachable(QStringLiteral("No se pudo conectar al ") + p.shownName());
}

data::DB_Dll *ReplicationRun::reach(const PointOfSale &p)
{
    const QString name = p.targetName();
    const QString server = startup::QuitaHastaBarra(platform::Trim(p.server));
    const QString database = platform::Trim(p.database);
    const QString login = platform::Trim(p.login);
    const QString password = ClaveLegible(platform::Trim(p.password));
    if (m_reached.contains(name))
        if (data::DB_Dll *kept = DestinoAbierto(server, database, login, password))
            return kept;
    const QString notice = QStringLiteral("No se pudo conectar al ") + p.shownName();
    // A point of sale already reached stays open while it answers, and is recorded as
    // connected as its test would record it; the others are tested first. One whose kept
    // link held the check without answering costs the save that one wait, no more.
    const DestinoRevisado revisado = DestinoVivo(server, database, login, password);
    data::DB_Dll *target = revisado.db;
    if (target) {
        // Written only when the list says otherwise: a write of the company costs a commit.
        if (!p.connected)
            runStep([&] {
                data::gDB().EjecutaConsultaSQL(
                    QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 1 WHERE CODIGO = ?"),
                    {p.code});
            });
    } else if (revisado.estado == EstadoDestino::SinRespuesta) {
        markDisconnected(p);
        unreachable(notice);
        return nullptr;
    } else {
        if (!test(p)) {
            unreachable(UnreachableNotice(&data::gDBRemota(), notice, p.shownName()));
            return nullptr;
        }
        // A point of sale is opened without the opening's errors shown: its own test has
        // just answered, and showing them runs the opening's administrator check with its
        // boxes on a copy without ta_usuarios, the bare reading errors that hid which copy
        // lacked a table; the replication names the point of sale itself.
        runStep([&] { target = &ConectaBaseDestino(server, database, login, password, false); });
        if (!target || !target->gOpenFlag) {
            unreachable(UnreachableNotice(target, notice, p.shownName()));
            return nullptr;
        }
    }
    m_reached.insert(name);
    return target;
}

data::DB_Dll *ReplicationRun::reachGroup(const AjustesGrupo &s, const QString &notice)
{
    const QString name = QStringLiteral("GRUPO");
    if (m_reached.contains(name))
        if (data::DB_Dll *kept = DestinoAbierto(s.servidor, s.base, s.usuario, s.clave))
            return kept;
    // Opened without the opening's errors shown, as a point of sale is: its box gave the
    // driver's raw words ("[FreeTDS][SQL Server]Timeout expired ...") and named no copy. The
    // replication tells the group in Spanish, by name, and logs why. A kept link that held
    // the check without answering is not opened again in the same save.
    const DestinoRevisado revisado = DestinoVivo(s.servidor, s.base, s.usuario, s.clave);
    data::DB_Dll *target = revisado.db;
    if (revisado.estado == EstadoDestino::Cerrado)
        runStep(
            [&] { target = &ConectaBaseDestino(s.servidor, s.base, s.usuario, s.clave, false); });
    if (!target || !target->gOpenFlag) {
        unreachable(
            UnreachableNotice(target, notice, QStringLiteral("grupo de empresas ") + s.base));
        return nullptr;
    }
    m_reached.insert(name);
    return target;
}

} // namespace replication
