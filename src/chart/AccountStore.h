#pragma once

// The account master's store: every statement the program runs on PLANOR, apart from the
// report work tables, stands here. Values reach the statements bound, never written into
// their text, so each statement is read once for every value (the engines keep a statement
// by its text). Codes are found as the account's rules find them: the code trimmed, and a
// code stored with leading blanks is the same account.
//
// Reads go through the main data object's recordsets (a lost link is recovered and any other
// failure reported there); the members that read into a caller's recordset leave the rows to
// the caller. The save and the deletion of an account (AccountStore_Write.cpp) run as one
// transaction with the audit row and the rows of other tables the caller adds.

#include "AccountRow.h"
#include "ListedAccounts.h"

#include "startup/Sentencias.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <bit>
#include <functional>
#include <optional>
#include <vector>

namespace ado {
class Connection;
class Recordset;
} // namespace ado

namespace chart {

// The account master, as the windows name it to the browse, the look-up control and the
// code boxes' tags.
inline const QString kTable = QStringLiteral("PLANOR");

// Which accounts a tree or a list shows: those in use, with or without the customer ("CL")
// and supplier ("PR") accounts, and only the codes of at least a length when one is given.
struct Shown {
    bool customersAndSuppliers = true;
    int minimumLength = 0;
};
// As the setting "PlanCuentas_ClyPr" asks: "NO" (also blank or missing) leaves the customer
// and supplier accounts out.
Shown shownBySetting();

// An account as the tree reads it: the code and the description as stored.
struct TreeAccount {
    QString code;
    QVariant description;
};

// What a code typed into the main window is.
struct CodeAnswer {
    enum class Kind {
        Refused,  // not a code of the chart's form: nothing was read
        Existing, // an account in use
        Retired,  // a retired account, which the user may reuse
        New,      // no account has it
    };
    Kind kind = Kind::Refused;
    // The account's row; for a new code the table's columns alone.
    AccountRow row;
};

// The columns a code look-up of the rules reads besides DADA_DE_BAJA.
enum RuleColumn : int {
    rcBlocked = 1,     // BLOQUEO
    rcTitle = 2,       // TITULO
    rcDescription = 4, // DESCRIPCION
    rcFixedAsset = 8,  // BIENES
    rcAdjustable = 16, // AJUSTE
};

// The two VAT-book columns.
enum class VatBook { Purchases, Sales };

// One column of an account's save: the name it is written to and the value bound to it (a
// null QVariant binds NULL).
struct Assignment {
    QString column;
    QVariant value;
};

// An account's save: the row's columns, and for a change the row as it was loaded.
struct AccountWrite {
    bool isNew = false;
    QString code; // trimmed, without "-"
    std::vector<Assignment> columns;
    // A change is written only over the row as it was loaded: every written column that can
    // be compared must still hold what it held then, or the save is refused with
    // startup::kFilaCambiada and nothing is written. A change without the loaded row of its
    // code is refused the same way.
    const AccountRow *loaded = nullptr;
};

class AccountStore {
public:
    // ---- Finding accounts ----

    // The row of the account whose code, trimmed, is `code` trimmed; retired accounts are
    // found too. The key's index finds a code stored as typed; one stored with leading
    // blanks is looked for among the codes that sort before every printable character.
    // Without such an account the row is not found but names the table's columns.
    static AccountRow find(const QString &code);
    static bool exists(const QString &code) { return find(code).found(); }
    // The table's columns without any row (the template a new account is written over).
    static AccountRow columns();
    // A column of the account as text (dates day-first, numbers with a point, Null and a
    // missing account as the empty text); raises 3265 for a column the table lacks.
    static QString text(const QString &code, const QString &column);
    // What the code check learns of a code; `wellFormed` says whether its length is one of
    // the chart's (a code that is not is refused without a read).
    static CodeAnswer answerCode(const QString &code, bool wellFormed);
    // Whether an account in use has exactly this code (trimmed).
    static bool activeCodeExists(const QString &code);
    // The description of the nearest title in use above a code: among the codes from its
    // first character up to it, in code order, the last title with a shorter code (empty
    // when none).
    static QString titleAbove(const QString &code);
    // The other account that holds an optional code, if any: its stored code compared
    // trimmed with `ownCode`, so the account's own row never counts.
    static std::optional<ListedAccount> optionalCodeHolder(const QString &optionalCode,
                                                           const QString &ownCode);
    // Whether the table has a column of that name.
    static bool hasColumn(const QString &name);

    // ---- Lists and the tree ----

    // The accounts shown, in code order; only the titles, only one code, as asked.
    static std::vector<ListedAccount> shownAccounts(Shown shown, bool titlesOnly = false,
                                                    const std::optional<QString> &code = {});
    // The titles shown, as shownAccounts(shown, true) reads them; nothing when they are
    // `kept`, row for row. Read again at every reset of the main window's panel, the list
    // mostly comes back as it stands: its texts are then compared as stored, byte for
    // byte, and no list is built.
    static std::optional<ListedAccounts> shownTitlesUnlike(Shown shown,
                                                           const ListedAccounts &kept);
    // Up to `rows` accounts shown, in code order, after `after` (from the first when null).
    static std::vector<TreeAccount> shownAfter(Shown shown, const QString &after, int rows);
    // The nearest account shown before a code with a shorter code (empty when none).
    static QString shownParentOf(Shown shown, const QString &code);
    // Every account shown, in code order.
    static void eachShown(Shown shown, const std::function<void(TreeAccount &&)> &each);
    // The accounts that have cost-centre rows, with their descriptions.
    static std::vector<ListedAccount> accountsWithCostCentres();

    // ---- Reads of the rules (into the rules' own recordset) ----

    // The row of a code compared as given (trimmed by the caller), with DADA_DE_BAJA and the
    // asked RuleColumn columns. True when there is one.
    static bool openForRule(const QString &code, int ruleColumns, ado::Recordset &rs);
    // Where `column` (one of `ruleColumns`) stands in a read of openForRule: DADA_DE_BAJA is
    // first, the asked columns follow in the order of RuleColumn.
    static int ruleColumnIndex(int ruleColumns, RuleColumn column)
    {
        return 1 + std::popcount(unsigned(ruleColumns & (column - 1) & 31));
    }
    // TITULO of the account of a code in use (and not blocked, with `refuseBlocked`).
    static void openPostable(const QString &code, bool refuseBlocked, ado::Recordset &rs);
    // Every column of the accounts whose column `column` (a column of the table, checked by
    // the caller) holds `value`.
    static void openWhere(const QString &column, const QString &value, ado::Recordset &rs);
    // The index of an adjustable account, as VALORINDICE.
    static void openAdjustmentIndex(const QString &code, ado::Recordset &rs);
    // One deeper account under a code, if any: a row whose first characters are the code and
    // whose code is longer. The codes below a code need not follow it in code order
    // (accents sort after the letters: 1É lies between 1E and 1E01), so each row's own
    // beginning is compared, within a range of the key that holds them all.
    static bool openDeeper(const QString &code, ado::Recordset &rs);
    // That read: a range of the key from the code to a bound above every code beginning
    // with it (none only for a code of "Z"s and signs), then each row's beginning.
    static startup::BoundStatement deeperRead(const QString &code);

    // ---- The next free code ----

    // The number of codes of `length` characters from `from` to `to`, and the highest.
    static std::pair<qint64, QString> codesSummary(const QString &from, const QString &to,
                                                   int length);
    // Those codes themselves, trimmed.
    static QStringList codesBetween(const QString &from, const QString &to, int length);
    // The first title in use after `title` in code order with a code as long; empty when none.
    static QString nextTitle(const QString &title);

    // ---- The side windows ----

    // The postable accounts with their mark in a VAT book, in code order.
    static std::vector<std::pair<ListedAccount, bool>> vatBookAccounts(VatBook book);
    // The VAT book's statements, on a connection whose transaction the caller runs.
    static void clearVatBook(ado::Connection &cn, VatBook book);
    static QStringList codesInVatBook(ado::Connection &cn, VatBook book);
    // How many rows it marked.
    static long putInVatBook(ado::Connection &cn, VatBook book, const QString &code);
    // A text of the accounts manual changed in its window: its column ("Manual" or
    // "Manual_Haber"), the text typed and the value the column held when the window read it.
    struct ManualChange {
        QString column;
        QString text;
        QVariant read;
    };
    // Writes the changed texts of the manual, on the main connection, on the account's row
    // while it still holds the values read (compared exactly); false when no row does:
    // another user changed those texts, or deleted the account, since.
    static bool saveManual(const QString &code, const std::vector<ManualChange> &changes);

    // ---- Statements other components run ----

    // The spreadsheet of the chart in use, of a VAT book, and of the cost-centre split.
    static QString chartSheet();
    static QString vatBookSheet(VatBook book);
    static QString costCentreSheet();
    // The browse's condition: the accounts whose description begins with the text.
    static QString descriptionStartsWith(const QString &text);

    // ---- Writes (AccountStore_Write.cpp) ----

    // The statements of an account's save: for a change the guard that the row is still as
    // it was loaded, then its INSERT or UPDATE. A change without the loaded row of its code
    // gets a guard that always refuses, with startup::kFilaCambiada: nothing is written.
    static std::vector<startup::BoundStatement> saveStatements(const AccountWrite &write);
    // The deletion of the account's row, the row `loaded` as the window loaded it: the
    // guard that it is still as loaded (every column that can be compared, as a change's
    // guard compares the columns it writes), then its DELETE. A row changed or deleted since,
    // or a code whose loaded row is not its own (another account's, or none), is refused with
    // startup::kFilaCambiada, nothing deleted.
    static std::vector<startup::BoundStatement> deleteStatements(const QString &code,
                                                                 const AccountRow &loaded);
};

} // namespace chart
