// The one exact decimal: its parser, its rounding in each mode and the money unit read
// through them, at the edges where 38 digits and 64-bit money end.

#include "TestRegistry.h"

#include "platform/Amounts.h"

#include <QTest>

using platform::Currency;
using platform::Decimal;
using platform::Rounding;

// Declaring Rounding as a metatype lets it serve as a QTest column type and be read back by QFETCH
// in the rounding table.
Q_DECLARE_METATYPE(platform::Rounding)

class TstAmounts : public QObject {
    Q_OBJECT
private slots:
    // Each row parses the value, rounds it to the given number of decimals in the given mode, and
    // compares the result as text.
    void rounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<Rounding>("mode");
        QTest::addColumn<QString>("expected");
        const auto away = Rounding::HalfAwayFromZero, even = Rounding::HalfToEven,
                   cut = Rounding::TowardZero;
        QTest::newRow("half away") << "2.5" << 0 << away << "3";
        QTest::newRow("half away, negative") << "-2.5" << 0 << away << "-3";
        QTest::newRow("half to even, down") << "2.5" << 0 << even << "2";
        QTest::newRow("half to even, up") << "3.5" << 0 << even << "4";
        // At four places the remainder is exactly half and the kept digit 1 is odd, so the
        // magnitude rounds up to 0.0002 and the sign stays.
        QTest::newRow("half to even, negative") << "-0.00015" << 4 << even << "-0.0002";
        // Half to even only settles an exact half; any remainder above half rounds up, so
        // 2.5000001 gives 3.
        QTest::newRow("above half to even") << "2.5000001" << 0 << even << "3";
        QTest::newRow("cut") << "-2.99" << 1 << cut << "-2.9";
        // A scale wider than the value's decimals pads nothing: 1.5 reads back as 1.5, not 1.5000.
        QTest::newRow("fewer decimals kept") << "1.5" << 4 << away << "1.5";
        // The remainder of 38 places is above half of 10^38 here: it must not overflow.
        QTest::newRow("38 places away")
            << "0.95000000000000000000000000000000000000" << 0 << away << "1";
        // The remainder is above half, so the magnitude becomes 1 and the minus sign is kept.
        QTest::newRow("38 places to even")
            << "-0.99999999999999999999999999999999999999" << 0 << even << "-1";
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, scale);
        QFETCH(Rounding, mode);
        QFETCH(QString, expected);
        // The parsed value is dereferenced unchecked, so every row's value must be text the parser
        // accepts.
        QCOMPARE(platform::rounded(*Decimal::fromText(value), scale, mode).toString(), expected);
    }

    // Money keeps four decimals; halfToEven picks how a fifth one rounds, and "fail" stands for an
    // empty result.
    void currencyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("halfToEven");
        QTest::addColumn<QString>("expected"); // "fail": nothing
        QTest::newRow("blanks and sign") << " -12.5 " << false << "-12.5";
        QTest::newRow("exponent") << "1.5e-3" << false << "0.0015";
        QTest::newRow("half away") << "0.00005" << false << "0.0001";
        QTest::newRow("half to even") << "0.00005" << true << "0";
        // This is -2^63 ten-thousandths, the lowest a 64-bit count of ten-thousandths holds.
        QTest::newRow("smallest") << "-922337203685477.5808" << false << "-922337203685477.5808";
        // Rounding half away turns .58075 into .5808, one ten-thousandth above the largest value,
        // .5807.
        QTest::newRow("rounds past the largest") << "922337203685477.58075" << false << "fail";
        QTest::newRow("39 digits") << "100000000000000000000000000000000000000" << false << "fail";
        // 38 digits whose ten-thousandths go past 128 bits: no amount at all.
        QTest::newRow("far beyond the range")
            << "21267647932558653966460912964485513216" << false << "fail";
        QTest::newRow("no digits") << "-." << false << "fail";
    }
    void currencyText()
    {
        QFETCH(QString, text);
        QFETCH(bool, halfToEven);
        QFETCH(QString, expected);
        const auto c = Currency::fromText(text, halfToEven);
        QCOMPARE(c ? c->toString() : QStringLiteral("fail"), expected);
    }

    void variantConversions()
    {
        const QVariant d =
            QVariant::fromValue(*Decimal::fromText("0.95000000000000000000000000000000000000"));
        // Converting to an integer rounds 0.95 up to 1, while the text form drops the trailing
        // zeros.
        QCOMPARE(d.toLongLong(), 1);
        QCOMPARE(d.toString(), QStringLiteral("0.95"));
        QCOMPARE(platform::exactText(d), QStringLiteral("0.95"));
        const QVariant c = QVariant::fromValue(*Currency::fromText("-2.5"));
        // The integer conversion rounds half away from zero, so -2.5 gives -3.
        QCOMPARE(c.toInt(), -3);
        // Plain doubles go through exactText too, and 0.1 comes back as its short text.
        QCOMPARE(platform::exactText(QVariant(0.1)), QStringLiteral("0.1"));
    }
};

PLANOR_GUILESS_TEST_CLASS(TstAmounts)
#include "tst_amounts.moc"
