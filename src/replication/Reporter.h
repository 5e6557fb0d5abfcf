#pragma once

// What the replication tells: a target it cannot reach, a statement a target refuses (an
// update's or a delete's with its row in AUX_ERR), and any other failure through the module's
// error handler, whose answer decides whether the step runs again, is passed over or ends the
// replication. The save that started it has already been committed: nothing here undoes or raises
// to it.

#include "RowSync.h"

#include "platform/ErrorSteps.h"

#include <optional>

namespace data {
class DB_Dll;
}

namespace replication {

struct Change;

// The user chose to leave the replication in the error dialog.
struct ReplicationLeft {};

// The change a replication is repeating while this lives: it is committed in the company
// already, and every failure the replication tells says so.
class CommittedChange {
public:
    explicit CommittedChange(const Change &change);
    ~CommittedChange();
    CommittedChange(const CommittedChange &) = delete;
    CommittedChange &operator=(const CommittedChange &) = delete;

private:
    const Change *m_previous;
};

// A failure met after the commit, as the operator reads it: what is saved already, which
// step failed and why (a full disk in its own words, never the engine's "no se grabó nada",
// which speaks of the statement, not of the save), and what the answers leave pending.
platform::VbError AfterCommit(const platform::VbError &e);

// The module's error handler for a failed step: ActionRetry, ActionNext, or anything else
// to leave. The failure is told as one after the commit (AfterCommit).
int AskAboutFailure(const platform::VbError &e);

// One step under the module's error handler: Retry runs it again, Ignore goes on after it,
// any other answer leaves the whole replication (ReplicationLeft). True when the step ran to
// its end.
template <class F>
bool runStep(F &&f)
{
    for (;;) {
        try {
            f();
            return true;
        } catch (const platform::VbError &e) {
            const int r = AskAboutFailure(e);
            if (r == platform::ActionRetry)
                continue;
            if (r == platform::ActionNext)
                return false;
            throw ReplicationLeft{};
        }
    }
}

// What the operator is to read of a target that could not be opened: a full disk as such
// (the change waits in the record), anything else as `notice`; why is logged. `attempt` is
// the connection tried, when there is one; `who` names the target in the full-disk notice.
QString UnreachableNotice(data::DB_Dll *attempt, const QString &notice, const QString &who);

// The targets a run could not reach, told once when it ends: one box naming them all, each
// on its line (nothing when there are none). A save with two copies that do not answer
// showed a box for each, the save held between them.
void TellUnreachable(const QStringList &notices);

// A statement the target refused: logged, the progress window closed and the operator told,
// by the statement's kind; an update or a delete is also written to AUX_ERR with its values
// written in (the target's password never), an insert is not. `failure` is what the statement met;
// none when a step the operator passed over never ran it.
void TellRefused(data::DB_Dll &target, const BoundStatement &statement,
                 const std::optional<platform::VbError> &failure);

// A target whose database lacks the table: logged, the progress window closed and the
// operator told which target (`who`) and database; nothing is written to AUX_ERR, as no
// statement ran.
void TellMissingTable(data::DB_Dll &target, const QString &table, const QString &who);

} // namespace replication
