// The engine's exact decimals at the edges where their arithmetic changes width: values
// that fit in 64 bits take shorter paths than the rest, so each operation is checked on
// both sides of that limit, with negative values and with scales that change.

#include "TestRegistry.h"

#include "ado/TsqlDecimal.h"

#include <QTest>

#include <cstring>
#include <limits>

using ado::tsql::Decimal; // platform::Decimal, whose metatype the platform declares

namespace {

constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
const __int128 kTwoTo64 = __int128(1) << 64;

Decimal dec(__int128 m, int scale)
{
    return Decimal{m, scale};
}

QString text(const Decimal &d)
{
    return ado::tsql::decimalText(d, d.scale);
}

} // namespace

class TstExactDecimals : public QObject {
    Q_OBJECT

private slots:
    void rounding_data()
    {
        QTest::addColumn<Decimal>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("cut");
        QTest::newRow("64 bits' largest") << dec(kMax64, 4) << 2 << "922337203685477.58"
                                          << "922337203685477.58";
        QTest::newRow("64 bits' smallest") << dec(kMin64, 4) << 2 << "-922337203685477.58"
                                           << "-922337203685477.58";
        QTest::newRow("next to the smallest") << dec(kMin64 + 1, 4) << 3 << "-922337203685477.581"
                                              << "-922337203685477.580";
        QTest::newRow("half up") << dec(25, 1) << 0 << "3"
                                 << "2";
        QTest::newRow("half down, negative") << dec(-25, 1) << 0 << "-3"
                                             << "-2";
        QTest::newRow("below half, negative") << dec(-24999, 4) << 0 << "-2"
                                              << "-2";
        QTest::newRow("18 decimals, a half") << dec(500000000000000000LL, 18) << 0 << "1"
                                             << "0";
        QTest::newRow("18 decimals, under a half") << dec(-499999999999999999LL, 18) << 0 << "0"
                                                   << "0";
        QTest::newRow("19 decimals, a half")
            << dec(__int128(5) * 1000000000000000000LL, 19) << 0 << "1"
            << "0";
        QTest::newRow("beyond 64 bits") << dec(kTwoTo64 + 5, 1) << 0 << "1844674407370955162"
                                        << "1844674407370955162";
        QTest::newRow("beyond 64 bits, negative")
            << dec(-kTwoTo64 - 5, 1) << 0 << "-1844674407370955162"
            << "-1844674407370955162";
        QTest::newRow("fewer decimals than asked") << dec(12345, 2) << 4 << "123.45"
                                                   << "123.45";
        QTest::newRow("38 decimals, above a half")
            << dec(95 * platform::powerOfTen(36), 38) << 0 << "1"
            << "0";
    }

    void rounding()
    {
        QFETCH(Decimal, value);
        QFETCH(int, scale);
        QFETCH(QString, rounded);
        QFETCH(QString, cut);
        QCOMPARE(text(ado::tsql::decimalRounded(value, scale)), rounded);
        QCOMPARE(text(ado::tsql::decimalTruncated(value, scale)), cut);
    }

    // Decimals asked for that 38 digits cannot hold are left out; the value is kept.
    void textBeyond38Digits()
    {
        QCOMPARE(ado::tsql::decimalText(dec(9 * platform::powerOfTen(37), 0), 2),
                 QStringLiteral("90000000000000000000000000000000000000"));
    }

    void division_data()
    {
        QTest::addColumn<Decimal>("dividend");
        QTest::addColumn<Decimal>("divisor");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("quotient");
        QTest::newRow("a third") << dec(1, 0) << dec(3, 0) << 4 << "0.3333";
        QTest::newRow("two thirds, negative") << dec(-2, 0) << dec(3, 0) << 4 << "-0.6667";
        QTest::newRow("negative divisor") << dec(2, 0) << dec(-3, 0) << 4 << "-0.6667";
        QTest::newRow("money's largest by 1")
            << dec(kMax64, 4) << dec(1, 0) << 4 << "922337203685477.5807";
        QTest::newRow("money's smallest by 1")
            << dec(kMin64, 4) << dec(1, 0) << 4 << "-922337203685477.5808";
        QTest::newRow("half a unit up") << dec(5, 5) << dec(1, 0) << 4 << "0.0001";
        QTest::newRow("half a unit down") << dec(-5, 5) << dec(1, 0) << 4 << "-0.0001";
        QTest::newRow("divisor with decimals") << dec(1, 0) << dec(3, 1) << 4 << "3.3333";
        QTest::newRow("dividend grows past 64 bits")
            << dec(kMax64, 0) << dec(2, 0) << 2 << "4611686018427387903.50";
        QTest::newRow("past 64 bits, negative")
            << dec(-kTwoTo64, 0) << dec(3, 0) << 1 << "-6148914691236517205.3";
    }

    void division()
    {
        QFETCH(Decimal, dividend);
        QFETCH(Decimal, divisor);
        QFETCH(int, scale);
        QFETCH(QString, quotient);
        Decimal q;
        QVERIFY(ado::tsql::decimalDiv(dividend, divisor, scale, q));
        QCOMPARE(text(q), quotient);
    }

    // Every value comes back from its stored form, and the stored forms sort as the numbers
    // do (the rows are in ascending order), on both sides of 64 bits.
    void storedFormRoundTrip()
    {
        const struct {
            Decimal value;
            const char *shortText;
        } rows[] = {
            {dec(-kTwoTo64, 0), "-18446744073709551616"},
            {dec(-(kTwoTo64 - 1), 0), "-18446744073709551615"},
            {dec(kMin64, 4), "-922337203685477.5808"},
            {dec(kMin64 + 1, 4), "-922337203685477.5807"},
            {dec(-150, 2), "-1.5"},
            {dec(-1, 0), "-1"},
            {dec(-1, 4), "-0.0001"},
            {dec(0, 3), "0"},
            {dec(1, 4), "0.0001"},
            {dec(5, 1), "0.5"},
            {dec(150, 2), "1.5"},
            {dec(120, 0), "120"},
            {dec(kMax64, 4), "922337203685477.5807"},
            {dec(kTwoTo64 - 1, 0), "18446744073709551615"},
            {dec(kTwoTo64, 0), "18446744073709551616"},
            {dec(kTwoTo64 * 10 + 1, 1), "18446744073709551616.1"},
        };
        QByteArray previous;
        for (const auto &row : rows) {
            unsigned char bytes[ado::tsql::kStoredDecimalMax];
            const int n = ado::tsql::storedDecimal(row.value, bytes);
            Decimal back;
            QVERIFY2(ado::tsql::decimalFromStored(bytes, n, back), row.shortText);
            QCOMPARE(ado::tsql::decimalShortText(back), QString::fromLatin1(row.shortText));
            const QByteArray stored(reinterpret_cast<const char *>(bytes), n);
            if (!previous.isNull())
                QVERIFY2(previous < stored, row.shortText);
            previous = stored;
        }
    }
};

PLANOR_GUILESS_TEST_CLASS(TstExactDecimals)
#include "tst_exact_decimals.moc"
