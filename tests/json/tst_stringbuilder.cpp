/*
 * Checks cStringBuilder, a text buffer whose capacity grows in whole chunks, 8192 characters by
 * default, while Length counts only the content. Tests cover the growth arithmetic, the bounds of
 * Insert and Remove (error 9 leaves the content unchanged), Find limited to the content, and the
 * shrinking done by HeapMinimize and setTheString. setChunkSize(0) is refused with error 5.
 */
#include "TestHelpers.h"
#include "TestRegistry.h"

#include "json/cStringBuilder.h"

#include <QTest>

using json::cStringBuilder;

class TstStringBuilder : public QObject {
    Q_OBJECT
private slots:
    // Capacity grows in whole chunks of ChunkSize characters, while Length counts only the
    // content.
    void growsByWholeChunks()
    {
        cStringBuilder sb;
        QCOMPARE(sb.Length(), 0);
        // Nothing is allocated before the first append.
        QCOMPARE(sb.Capacity(), 0);
        QCOMPARE(sb.ChunkSize(), 8192);
        QCOMPARE(sb.toString(), QString());

        sb.Append(QStringLiteral("abc"));
        QCOMPARE(sb.Length(), 3);
        QCOMPARE(sb.Capacity(), 8192);
        QCOMPARE(sb.toString(), QStringLiteral("abc"));

        cStringBuilder big;
        big.Append(QString(20000, QLatin1Char('x')));
        // 20000 characters need three chunks of 8192, which is 24576.
        QCOMPARE(big.Capacity(), 24576);
        QCOMPARE(big.Length(), 20000);

        // A full buffer takes two more chunks for 10,000 characters.
        cStringBuilder full;
        full.Append(QString(8192, QLatin1Char('y')));
        // The new length is 8192 + 10000 = 18192, which needs three chunks.
        full.Insert(10, QString(10000, QLatin1Char('z')));
        QCOMPARE(full.Capacity(), 3 * 8192);
        QCOMPARE(full.Length(), 18192);
        // Positions 8 and 9 are still y, and the inserted z run starts at index 10.
        QCOMPARE(full.toString().mid(8, 4), QStringLiteral("yyzz"));

        sb.AppendNL(QStringLiteral("d"));
        // AppendNL adds the text and then CRLF.
        QCOMPARE(sb.toString(), QStringLiteral("abcd\r\n"));
    }

    void insertAndRemove_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("expected"); // empty: error 9 and content unchanged
        QTest::newRow("insert at 0") << "insert" << 0 << 0 << "xabc";
        QTest::newRow("insert at end") << "insert" << 3 << 0 << "abcx";
        // Inserting at Length (3) appends, but index 4 lies past the end.
        QTest::newRow("insert past end") << "insert" << 4 << 0 << "";
        QTest::newRow("insert negative") << "insert" << -1 << 0 << "";
        QTest::newRow("remove one") << "remove" << 1 << 1 << "ac";
        // Two characters from index 2 of "abc" run past the end.
        QTest::newRow("remove past end") << "remove" << 2 << 2 << "";
        QTest::newRow("remove negative length") << "remove" << 0 << -1 << "";
    }
    void insertAndRemove()
    {
        QFETCH(QString, op);
        QFETCH(int, index);
        QFETCH(int, len);
        QFETCH(QString, expected);
        cStringBuilder sb;
        sb.Append(QStringLiteral("abc"));
        // The operation runs inside raised, and the returned Number is 0 when nothing was raised.
        const auto e = testsupport::raised([&] {
            if (op == QLatin1String("insert"))
                sb.Insert(index, QStringLiteral("x"));
            else
                sb.Remove(index, len);
        });
        if (expected.isEmpty()) {
            QCOMPARE(e.Number, 9L);
            QCOMPARE(sb.toString(), QStringLiteral("abc"));
        } else {
            QCOMPARE(e.Number, 0L);
            QCOMPARE(sb.toString(), expected);
        }
    }

    void findLooksOnlyInTheContent_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expected");
        // Find returns a one-based position, so c in "abc" is 3, and 0 means not found.
        QTest::newRow("c from 0") << "abc"
                                  << "c" << 0 << 0 << 3;
        QTest::newRow("b from 3") << "abc"
                                  << "b" << 3 << 0 << 0;
        // Mode 1 ignores case, and mode 0 matches exactly.
        QTest::newRow("B ignoring case") << "abc"
                                         << "B" << 1 << 1 << 2;
        QTest::newRow("B exact") << "abc"
                                 << "B" << 1 << 0 << 0;
        // The unused room after the content is not searched, so "c " is not found even though the
        // buffer has spare capacity.
        QTest::newRow("blank of the spare room") << "abc"
                                                 << "c " << 0 << 0 << 0;
        QTest::newRow("d at the end") << "abcd"
                                      << "d" << 0 << 0 << 4;
        QTest::newRow("cd and a blank") << "abcd"
                                        << "cd " << 0 << 0 << 0;
    }
    void findLooksOnlyInTheContent()
    {
        QFETCH(QString, content);
        QFETCH(QString, what);
        QFETCH(int, start);
        QFETCH(int, mode);
        QFETCH(int, expected);
        cStringBuilder sb;
        sb.Append(content);
        QCOMPARE(sb.Find(what, start, mode), expected);
    }

    void theStringAndHeapMinimize()
    {
        cStringBuilder sb;
        sb.Append(QString(3 * 8192, QLatin1Char('a')));
        // Removing text keeps the capacity. HeapMinimize then trims it to the one chunk that 100
        // characters need.
        sb.Remove(100, 3 * 8192 - 100);
        QCOMPARE(sb.Capacity(), 3 * 8192);
        sb.HeapMinimize();
        QCOMPARE(sb.Capacity(), 8192);
        QCOMPARE(sb.Length(), 100);

        // Replacing the whole text sizes the capacity for the new text: one chunk for "xyz", none
        // for an empty text.
        sb.setTheString(QStringLiteral("xyz"));
        QCOMPARE(sb.toString(), QStringLiteral("xyz"));
        QCOMPARE(sb.Capacity(), 8192);
        sb.setTheString(QString());
        QCOMPARE(sb.Capacity(), 0);
        QCOMPARE(sb.Length(), 0);

        // A zero chunk size raises error 5 and keeps 8192.
        QCOMPARE(testsupport::raised([&] { sb.setChunkSize(0); }).Number, 5L);
        QCOMPARE(sb.ChunkSize(), 8192);
    }
};

PLANOR_GUILESS_TEST_CLASS(TstStringBuilder)
#include "tst_stringbuilder.moc"
