#pragma once

// The save of the main window's account, apart from the window: the window reads its
// controls into an AccountPanel; AccountSave checks it, values every column of the account's
// row by the column table (AccountColumns.h), and writes the row through the account store
// with the rows of other tables the save adds, the audit row and the record of the changes,
// all bound, in one transaction; after the commit it repeats the change in the other
// databases. Nothing here touches a widget; messages come back to the window as a
// SaveRefusal.

#include "chart/AccountStore.h"
#include "replication/Pendientes.h"
#include "startup/Sentencias.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace rules {
class KXDLL;
}

namespace accounts {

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
    int indexPosition = -1;    // the index list's position, -1 for none
    bool keepsIndex = false;   // a stored index that no list entry shows is kept
    int paymentPosition = -1;  // the payment-type list's position, -1 for none
    bool keepsPayment = false; // a stored payment code the list does not know is kept
    bool usesCostCentres = false;
    bool costCentresEnabled = true;
    int currencyPosition = -1;  // the currency list's position, -1 for none
    bool keepsCurrency = false; // a stored currency that no list entry shows is kept
    // The custom fields to write: column name and value, blanks already left out.
    QList<QPair<QString, QString>> customFields;
    // The row as it was loaded (a change is written only over it); not found for a new
    // account.
    chart::AccountRow loaded;
};

// Why a save stopped before writing: the message box to show (none when `message` is
// empty), with its platform::MsgBox style and title.
struct SaveRefusal {
    QString message;
    int style = 0;
    QString title;
};

// Test support: `hook` runs just before each save's batch is sent, where another
// workstation's save of the same instant can land; an empty function removes it.
void setBeforeSaveBatchHook(std::function<void()> hook);

class AccountSave {
public:
    // The view type of a code by the additional-data ranges (empty when none applies).
    using ViewTypeOf = std::function<QString(const QString &code)>;

    // `columns` names the table's columns: their types and widths value the description
    // and tell which custom fields are columns.
    AccountSave(rules::KXDLL &rules, const chart::AccountRow &columns, QString defaultCostCentre,
                ViewTypeOf viewTypeOf);

    // Checks the panel and collects everything the save writes; nothing is written yet.
    // Data-layer failures raise platform::VbError (boxBeingValued() then names the text
    // box being valued, -1 after the boxes).
    std::optional<SaveRefusal> collect(const QString &code, const AccountPanel &panel);
    int boxBeingValued() const { return m_box; }

    enum class Written { Committed, Failed, ChangedMeanwhile, GivenElsewhere };
    // Runs what collect() gathered, with the audit row, in one transaction. A failure was
    // shown and logged by the batch runner; a change whose row someone else changed or
    // deleted since it was loaded gives ChangedMeanwhile, and a new account whose code
    // another workstation gave meanwhile (the insert met its row) GivenElsewhere, with
    // nothing shown.
    Written write();
    // After a committed write: every pending change reaches the other databases.
    void replicate();

    // The account's row as collect() valued it.
    const chart::AccountWrite &row() const { return m_write; }
    // The view type the save stored (for the additional-data question).
    const QString &viewType() const { return m_viewType; }

private:
    void valueColumns(const AccountPanel &panel, bool boxes);
    std::optional<SaveRefusal> typeRefusal(const AccountPanel &panel);
    void collectSettings(const AccountPanel &panel);
    void collectCustomFields(const AccountPanel &panel);
    void collectCostCentre(const AccountPanel &panel);
    void collectAccess();

    rules::KXDLL &m_rules;
    const chart::AccountRow &m_columns;
    QString m_defaultCostCentre;
    ViewTypeOf m_viewTypeOf;

    QString m_codeBox;
    bool m_isChange = false;
    int m_box = -1;
    bool m_collected = false;
    chart::AccountWrite m_write;
    chart::AccountRow m_loaded;
    std::vector<startup::BoundStatement> m_before; // configuration keys and the voucher type
    std::vector<startup::BoundStatement> m_after;  // cost-centre and access rows
    QStringList m_groups;                          // the new account's access groups
    QString m_viewType;
    replication::ChangeSet m_changes;
};

} // namespace accounts
