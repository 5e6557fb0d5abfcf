#pragma once

// Accounts as a list shows them, one at a time (ListedAccount) or many held compactly
// (ListedAccounts): the main window reads its thousands of parent titles at every reset of
// its panel, and a pair of texts a row made the read cost more than the rest of it.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUtf8StringView>

namespace chart {

// An account as a list shows it.
struct ListedAccount {
    QString code;
    QString description;
    bool title = false;
};

// Rows of accounts in one UTF-8 buffer, each row's code and description one after the
// other. A copy shares the buffer (copying is a reference count); the texts are made only
// when a row is asked for, and compared as stored without being made.
class ListedAccounts {
public:
    qsizetype size() const { return m_rows.size(); }
    bool empty() const { return m_rows.isEmpty(); }

    // A row's texts as stored (valid while this list, or a copy of it, lives unchanged).
    QUtf8StringView codeText(qsizetype row) const
    {
        return text(row == 0 ? 0 : m_rows[row - 1].end, m_rows[row].descriptionStart);
    }
    QUtf8StringView descriptionText(qsizetype row) const
    {
        return text(m_rows[row].descriptionStart, m_rows[row].end);
    }
    bool title(qsizetype row) const { return m_rows[row].title; }
    // A row's texts made for it alone.
    QString code(qsizetype row) const { return codeText(row).toString(); }
    QString description(qsizetype row) const { return descriptionText(row).toString(); }
    ListedAccount at(qsizetype row) const { return {code(row), description(row), title(row)}; }

    // Room for `rows` rows and `bytes` bytes of their texts.
    void reserve(qsizetype rows, qsizetype bytes)
    {
        m_rows.reserve(rows);
        m_text.reserve(bytes);
    }
    void append(QByteArrayView code, QByteArrayView description, bool title);
    void append(const ListedAccount &row)
    {
        append(row.code.toUtf8(), row.description.toUtf8(), row.title);
    }
    // Row `row` of `other` appended.
    void append(const ListedAccounts &other, qsizetype row)
    {
        append(bytes(other.codeText(row)), bytes(other.descriptionText(row)), other.title(row));
    }
    // The first `rows` rows of `other` appended, their texts copied at once.
    void appendFirst(const ListedAccounts &other, qsizetype rows);
    // The bytes the texts take.
    qsizetype textSize() const { return m_text.size(); }

private:
    // Where a row's description begins and where the row ends in the buffer; its code
    // begins where the row before it ends.
    struct Row {
        quint32 descriptionStart = 0;
        quint32 end = 0;
        bool title = false;
    };
    static QByteArrayView bytes(QUtf8StringView text) { return {text.data(), text.size()}; }
    QUtf8StringView text(quint32 from, quint32 to) const
    {
        return QUtf8StringView(m_text.constData() + from, qsizetype(to - from));
    }

    QByteArray m_text;
    QList<Row> m_rows;
};

} // namespace chart
