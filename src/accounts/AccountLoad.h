#pragma once

// The loading of an account row into the main window's panel, apart from the window: the
// row is decoded into a LoadedAccount (texts, list positions, flags, the stored values no
// list entry shows) and the window only puts it into its controls.

#include "ado/Ado.h"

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
    int vatBook = -1; // OpcionLibroIva
    bool fixedAsset = false;
    int currencyPosition = -1; // -1: none, or no entry shows it (kept in keptCurrency)
    std::optional<QVariant> keptCurrency;
    QString relatedDescription; // of the related account, when there is one
    bool asksDueDate = false;
};

// Decodes the current row of `row`. `boxColumns` are the columns of the text boxes in
// order; the list sizes bound the positions. Reads the payment settings and the related
// account's description. A recordset without a current row raises the data layer's
// error 3021.
// Reads into `rs` the PLANOR row whose code, trimmed, is `code` trimmed; false when there is
// none. The key's index finds a code stored as typed; one stored with leading blanks is
// looked for among the codes that sort before every printable character.
bool FindAccountRow(const QString &code, ado::Recordset &rs);

LoadedAccount ReadAccount(ado::Recordset &row, const QStringList &boxColumns, int indexEntries,
                          int currencyEntries);

} // namespace accounts
