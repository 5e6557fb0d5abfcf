#pragma once

// One run of the replication: the changes of a save, or those a replay finds recorded, each
// repeated in every target that takes it, against one reading of the targets. A target is
// reached once in a run: a kept connection is used again only while it answers a statement,
// and then for the rest of the run; a target that fails is passed over for the rest of the
// run, so the changes of one target keep their order (a later change never reaches it before
// an earlier one that failed there).
//
// Only a target that cannot be reached (or whose link is lost, or whose disk is full) keeps
// the change for a later run. A target that refuses it (or a failure the operator passes
// over in the error dialog) is told once and counts as handled: a refusal replayed would only
// be refused and told again at every save and start, and would hold back every later change
// of that target behind it.
//
// Targets are named "PV:" + the point of sale's trimmed code and "GRUPO"; "PV" and "GRUPO"
// also stand for a list of targets that could not be read.

#include "TargetList.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace data {
class DB_Dll;
}

namespace replication {

struct Change;
class ChangeReplica;

struct ReplicationResult {
    QStringList done;     // targets that have the change now
    QStringList told;     // targets that refused it, told to the operator: not tried again
    QStringList failed;   // targets not reached: the change waits for them
    bool left = false;    // the user left the replication in the error dialog
    bool refused = false; // the change was refused before any target (logged)
    bool taken = false;   // some target takes the change (tried now or had it before)
};

class ReplicationRun {
public:
    // `targets`: what a save's record of its changes has read of them already, if anything.
    explicit ReplicationRun(std::shared_ptr<TargetList> targets = {});

    // Repeats a change in every target that takes it but those in `done`, which have it.
    // Nothing is raised: an unreachable target and a statement a target refuses are told to
    // the user (a refused update or delete written to AUX_ERR), and the other targets still
    // get the change. A change whose row the company lacks is told as the insert's refusal
    // where the target lacks it too, unless `rowDeletedLater`: a later change of the record
    // deletes that row, so the missing row is no fault.
    ReplicationResult replicate(const Change &change, const QSet<QString> &done = {},
                                bool rowDeletedLater = false);

    // Tells, in one box, every target the run could not reach; called as the run ends.
    void tellUnreached();

private:
    friend class ChangeReplica;

    // The run's reading of each part of the list, made at its first need (a failed reading
    // is tried again by the next change); nothing when it could not be read.
    const std::vector<PointOfSale> *pointsOfSale();
    const AjustesGrupo *groupSettings();
    // The open connection of a target, reached once in the run; nothing (the user told)
    // when it cannot be reached.
    data::DB_Dll *reach(const PointOfSale &point);
    data::DB_Dll *reachGroup(const AjustesGrupo &settings, const QString &notice);
    // A point of sale lost during the run: recorded as disconnected and told.
    void lost(const PointOfSale &point);
    bool test(const PointOfSale &point);
    // Records a point of sale as not connected, as its failed test records it, without
    // another login: it has just not answered.
    void markDisconnected(const PointOfSale &point);
    // A target not reached, to be told when the run ends (each once).
    void unreachable(const QString &notice);

    std::shared_ptr<TargetList> m_targets;
    QSet<QString> m_failed;
    QSet<QString> m_reached; // targets found alive in the run
    QStringList m_unreached; // what is told of the targets not reached
};

} // namespace replication
