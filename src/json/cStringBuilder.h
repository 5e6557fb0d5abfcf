#pragma once

// Collects text piece by piece: a buffer with spare room that grows by whole chunks, so that
// each append copies only the appended piece.

#include <QString>

namespace json {

class cStringBuilder {
public:
    int Length() const { return m_length; }
    int Capacity() const { return int(m_buffer.size()); }
    int ChunkSize() const { return m_chunkSize; }
    // A step below one character could never reach the needed length: raises error 5.
    void setChunkSize(int iChunkSize);

    QString toString() const { return m_buffer.left(m_length); }
    // Replaces the whole content; an empty text releases the buffer.
    void setTheString(const QString &sThis);

    void Clear();
    void AppendNL(const QString &sThis);
    void Append(const QString &sThis) { Append(QStringView(sThis)); }
    void Append(QStringView sThis);
    void AppendByVal(QString sThis) { Append(QStringView(sThis)); }
    // Inserts after the first `iIndex` characters; outside the content raises error 9.
    void Insert(int iIndex, const QString &sThis);
    void InsertByVal(int iIndex, QString sThis) { Insert(iIndex, sThis); }
    // Removes `lLen` characters after the first `iIndex`; outside the content raises error 9.
    void Remove(int iIndex, int lLen);
    // 1-based position of `sToFind` wholly inside the content, at or after `lStartIndex`;
    // `compare` 0 is exact, 1 ignores case. 0 when not found.
    int Find(const QString &sToFind, int lStartIndex = 0, int compare = 0) const;
    // Trims the spare room to at most one chunk.
    void HeapMinimize();

private:
    void growTo(int needed);

    QString m_buffer; // size() is the capacity
    int m_length = 0;
    int m_chunkSize = 8192;
};

} // namespace json
