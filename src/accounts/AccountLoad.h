#pragma once

// The loading of an account row into the main window's panel, apart from the window: the
// row is decoded into a LoadedAccount (texts, list positions, flags, the stored values no
// list entry shows) and the window only puts it into its controls.

#include "chart/AccountRow.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace accounts {

struct LoadedAccount {
    QStringList boxTexts; // the text boxes in order; the code formatted by the levels
    QString code;         // the stored code, as the tree's key takes it
    bool title = false;
    QString checkDigit; // "dv" of a postable account
    bool usesCostCentres = false;
    bool adjustable = false;
    int indexPosition = 0; // -1: no entry shows the stored index (kept in keptIndex)
    std::optional<QVariant> keptIndex;
    int paymentPosition = -1; // -1: no entry shows the stored code (kept in keptPayment)
    std::optional<QVariant> keptPayment;
    bool noCardData = false;
    bool blocked = false;
    bool cashAndBank = false;
    int vatBook = -1; // OpcionLibroIva: -1 leaves the options as they are
    bool fixedAsset = false;
    int currencyPosition = -1; // -1: none, or no entry shows it (kept in keptCurrency)
    std::optional<QVariant> keptCurrency;
    QString relatedDescription; // of the related account, when there is one
    bool asksDueDate = false;
};

// The steps of a load, in the order the panel shows them: each reads its own columns of the
// current row into the LoadedAccount. A load runs them one by one, so a column that cannot
// be read costs only its own part. `boxColumns` are the columns of the text boxes in order;
// the list sizes bound the positions. A row that was not found raises the data layer's
// error 3021.
class AccountRowReader {
public:
    AccountRowReader(const chart::AccountRow &row, const QStringList &boxColumns, int indexEntries,
                     int currencyEntries)
        : m_row(row), m_boxColumns(boxColumns), m_indexEntries(indexEntries),
          m_currencyEntries(currencyEntries)
    {
    }
    void boxes(LoadedAccount &a) const;
    void type(LoadedAccount &a) const; // the title flag and a postable account's check digit
    void costCentres(LoadedAccount &a) const; // postable accounts only
    void adjustment(LoadedAccount &a) const;
    // `codeBoxText` is the code box's text as the load left it (the "RO" setting's key).
    void payment(LoadedAccount &a, const QString &codeBoxText) const;
    void blocked(LoadedAccount &a) const;
    void cashAndBank(LoadedAccount &a) const;
    void vatBook(LoadedAccount &a) const;
    void fixedAsset(LoadedAccount &a) const;
    void currency(LoadedAccount &a) const;
    void related(LoadedAccount &a) const; // the related account's description
    void code(LoadedAccount &a) const;    // the stored code, for the tree
    void dueDate(LoadedAccount &a) const;

private:
    const chart::AccountRow &m_row;
    const QStringList &m_boxColumns;
    int m_indexEntries;
    int m_currencyEntries;
};

// Every step of the reader at once.
LoadedAccount ReadAccount(const chart::AccountRow &row, const QStringList &boxColumns,
                          int indexEntries, int currencyEntries);

} // namespace accounts
