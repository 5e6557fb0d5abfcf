#include "cStringBuilder.h"

#include "platform/VbError.h"

#include <cstring>

namespace json {

namespace {

[[noreturn]] void outOfRange()
{
    platform::VbError::raise(platform::vbErrSubscriptOutOfRange);
}

} // namespace

void cStringBuilder::setChunkSize(int iChunkSize)
{
    if (iChunkSize < 1)
        platform::VbError::raise(5);
    m_chunkSize = iChunkSize;
}

void cStringBuilder::growTo(int needed)
{
    int capacity = Capacity();
    if (capacity >= needed)
        return;
    while (capacity < needed)
        capacity += m_chunkSize;
    // The new room is blanks, added in one step.
    m_buffer.resize(capacity, QLatin1Char(' '));
}

void cStringBuilder::setTheString(const QString &sThis)
{
    if (sThis.isEmpty()) {
        Clear();
        return;
    }
    growTo(int(sThis.size()));
    std::memcpy(m_buffer.data(), sThis.constData(), size_t(sThis.size()) * sizeof(QChar));
    m_length = int(sThis.size());
}

void cStringBuilder::Clear()
{
    m_buffer = QString();
    m_length = 0;
}

void cStringBuilder::AppendNL(const QString &sThis)
{
    Append(QStringView(sThis));
    Append(QStringView(u"\r\n"));
}

void cStringBuilder::Append(QStringView sThis)
{
    if (sThis.isEmpty())
        return;
    const int n = m_length + int(sThis.size());
    growTo(n);
    std::memcpy(m_buffer.data() + m_length, sThis.data(), size_t(sThis.size()) * sizeof(QChar));
    m_length = n;
}

void cStringBuilder::Insert(int iIndex, const QString &sThis)
{
    if (iIndex < 0 || iIndex > m_length)
        outOfRange();
    const int added = int(sThis.size());
    if (added == 0)
        return;
    growTo(m_length + added);
    QChar *data = m_buffer.data();
    std::memmove(data + iIndex + added, data + iIndex, size_t(m_length - iIndex) * sizeof(QChar));
    std::memcpy(data + iIndex, sThis.constData(), size_t(added) * sizeof(QChar));
    m_length += added;
}

void cStringBuilder::Remove(int iIndex, int lLen)
{
    if (iIndex < 0 || lLen < 0 || qint64(iIndex) + lLen > m_length)
        outOfRange();
    if (lLen == 0)
        return;
    QChar *data = m_buffer.data();
    std::memmove(data + iIndex, data + iIndex + lLen,
                 size_t(m_length - iIndex - lLen) * sizeof(QChar));
    m_length -= lLen;
}

int cStringBuilder::Find(const QString &sToFind, int lStartIndex, int compare) const
{
    const int from = lStartIndex > 0 ? lStartIndex - 1 : 0;
    if (from > m_length)
        return 0;
    const QStringView content = QStringView(m_buffer).left(m_length);
    const qsizetype at = content.indexOf(QStringView(sToFind), from,
                                         compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at < 0 ? 0 : int(at) + 1;
}

void cStringBuilder::HeapMinimize()
{
    int capacity = Capacity();
    while (capacity - m_length > m_chunkSize)
        capacity -= m_chunkSize;
    if (capacity < Capacity())
        m_buffer.truncate(capacity);
}

} // namespace json
