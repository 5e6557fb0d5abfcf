#pragma once

// The save of the main window's account, apart from the window: the window reads its
// controls into an AccountPanel and AccountSave checks it, collects every statement of the
// save, runs them in one transaction with the audit row and the record of the changes,
// and after the commit repeats the change in the other databases. Nothing here touches a
// widget; messages come back to the window as a SaveRefusal.

#include "ado/Ado.h"
#include "replication/Pendientes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <tuple>

namespace rules {
class KXDLL;
}

namespace accounts {

// The account row as it was loaded into the panel; empty for a new account.
struct LoadedRow {
    QString code;
    // Upper-case column name -> (name, value, ADO type).
    QHash<QString, std::tuple<QString, QVariant, int>> columns;
};

// The current row of `rs` as it stands (empty when the recordset has none).
LoadedRow ReadLoadedRow(ado::Recordset &rs);

// What the panel holds when it is saved.
struct AccountPanel {
    // The text boxes in index order: the column each names and its text as typed.
    QList<QPair<QString, QString>> boxes;
    // The code box's text as typed (it may hold "-").
    QString codeBox;
    bool isNew = false;    // the save inserts
    bool isChange = false; // the save updates
    bool title = false;    // "Título" is chosen
    // Check boxes as the stored flags take them: "0" off, "1" on, "2" undecided.
    QString adjustable = QStringLiteral("0");
    QString blocked = QStringLiteral("0");
    QString fixedAsset = QStringLiteral("0");
    QString asksDueDate = QStringLiteral("0");
    QString cashAndBank = QStringLiteral("0");
    QString noCardData = QStringLiteral("0");
    int indexPosition = -1;   // the index list's position, -1 for none
    bool keepsIndex = false;  // a stored index that no list entry shows is kept
    int paymentPosition = -1; // the payment-type list's position, -1 for none
    bool usesCostCentres = false;
    bool costCentresEnabled = true;
    int currencyPosition = -1;  // the currency list's position, -1 for none
    bool keepsCurrency = false; // a stored currency that no list entry shows is kept
    // The custom fields to write: column name and value, blanks already left out.
    QList<QPair<QString, QString>> customFields;
    // A change is written only over the row as it was loaded.
    LoadedRow loaded;
};

// Why a save stopped before writing: the message box to show (none when `message` is
// empty), with its platform::MsgBox style and title.
struct SaveRefusal {
    QString message;
    int style = 0;
    QString title;
};

class AccountSave {
public:
    // The view type of a code by the additional-data ranges (empty when none applies).
    using ViewTypeOf = std::function<QString(const QString &code)>;

    // `accountRow` is the window's account recordset: its columns' types and widths value
    // the description and tell which custom fields are columns.
    AccountSave(rules::KXDLL &rules, ado::Recordset &accountRow, QString defaultCostCentre,
                ViewTypeOf viewTypeOf);

    // Checks the panel and collects everything the save writes; nothing is written yet.
    // Data-layer failures raise platform::VbError (boxBeingValued() then names the text
    // box being valued, -1 after the boxes).
    std::optional<SaveRefusal> collect(const QString &code, const AccountPanel &panel);
    int boxBeingValued() const { return m_box; }

    enum class Written { Committed, Failed, ChangedMeanwhile };
    // Runs what collect() gathered, with the audit row, in one transaction. A failure was
    // shown and logged by the batch runner; a change whose row someone else changed or
    // deleted since it was loaded gives ChangedMeanwhile, with nothing shown.
    Written write();
    // After a committed write: every pending change reaches the other databases.
    void replicate();

    // The view type the save stored (for the additional-data question).
    const QString &viewType() const { return m_viewType; }
    // True when the save wrote configuration keys (cached settings are stale).
    bool wroteSettings() const { return m_wroteSettings; }

private:
    void collectBoxes(const AccountPanel &panel);
    std::optional<SaveRefusal> collectType(const AccountPanel &panel);
    void collectFlagsAndPayment(const AccountPanel &panel);
    void collectCustomFields(const AccountPanel &panel);
    bool buildStatement(const LoadedRow &loaded);
    void collectCostCentre(const AccountPanel &panel);
    void collectAccess();

    rules::KXDLL &m_rules;
    ado::Recordset &m_accountRow;
    QString m_defaultCostCentre;
    ViewTypeOf m_viewTypeOf;

    QString m_code;
    bool m_isNew = false;
    bool m_isChange = false;
    QString m_codeBox;
    int m_box = -1;
    bool m_collected = false;
    QStringList m_before; // configuration keys and the voucher type
    QStringList m_statements;
    QStringList m_after;  // cost-centre and access rows
    QStringList m_groups; // the new account's access groups
    QString m_viewType;
    bool m_wroteSettings = false;
    replication::ChangeSet m_changes;
};

} // namespace accounts
