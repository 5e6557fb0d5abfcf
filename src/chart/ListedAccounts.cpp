#include "ListedAccounts.h"

namespace chart {

void ListedAccounts::append(QByteArrayView code, QByteArrayView description, bool title)
{
    m_text.append(code);
    const auto descriptionStart = quint32(m_text.size());
    m_text.append(description);
    m_rows.append({descriptionStart, quint32(m_text.size()), title});
}

void ListedAccounts::appendFirst(const ListedAccounts &other, qsizetype rows)
{
    const auto base = quint32(m_text.size());
    m_text.append(other.m_text.constData(), rows > 0 ? qsizetype(other.m_rows[rows - 1].end) : 0);
    for (qsizetype i = 0; i < rows; ++i) {
        Row r = other.m_rows[i];
        r.descriptionStart += base;
        r.end += base;
        m_rows.append(r);
    }
}

} // namespace chart
