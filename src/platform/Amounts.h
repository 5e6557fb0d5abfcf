#pragma once

// Exact amounts as the platform's variants carry them: money as a Currency (a whole number
// of ten-thousandths in 64 bits, as ADO's adCurrency hands it out) and numeric/decimal as a
// Decimal (up to 38 digits and a scale, as ADO's adNumeric). A QVariant holding either
// converts to double, qlonglong, int, bool and QString (the exact digits, "1234.5"), so a
// caller that reads a field as a number or as text keeps working; one that must not lose a
// digit reads the amount as it is (exactText, Currency).

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

namespace platform {

struct Currency {
    qint64 units = 0; // ten-thousandths

    static constexpr qint64 kScale = 10000;
    // The exact digits, a point only before decimals that are not 0: "1234.5", "-0.0001".
    QString toString() const;
    double toDouble() const { return double(units) / double(kScale); }
    // A text of digits with at most one point, a sign in front and blanks around; rounded
    // to 4 decimals, halves away from zero (as SQL Server converts) or, with `halfToEven`,
    // to the even neighbour (as VB's CCur). Nothing for another text or beyond the range.
    static std::optional<Currency> fromText(const QString &text, bool halfToEven = false);
    friend bool operator==(const Currency &, const Currency &) = default;
    friend auto operator<=>(const Currency &, const Currency &) = default;
    // Sums and differences as the platform's Currency arithmetic gives them: exact, and
    // VbError 6 "Overflow" beyond the range.
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
};

struct Decimal {
    qint64 high = 0; // the digits as one 128-bit whole number: value = digits / 10^scale
    quint64 low = 0;
    int scale = 0;

    QString toString() const; // as Currency::toString
    double toDouble() const;
    static std::optional<Decimal> fromText(const QString &text); // up to 38 digits
    // Equal values are equal whatever their scales (1.5 and 1.50).
    friend bool operator==(const Decimal &a, const Decimal &b);
};

// The exact text of a number a variant holds: a Currency, a Decimal, an integer, a double
// (its shortest text) or a text that is a number (as written, blanks dropped). Nothing when
// the variant holds no number.
std::optional<QString> exactText(const QVariant &v);

// Makes the conversions above known to QVariant; done on first use of the types.
void registerAmountTypes();

} // namespace platform

Q_DECLARE_METATYPE(platform::Currency)
Q_DECLARE_METATYPE(platform::Decimal)
