// libFuzzer target: the SQL Server to SQLite translation must return, never crash or hang,
// whatever the text.
#include "ado/SqliteTranslator.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ado::Translation t = ado::translateForSqlite(text);
    // A translated text never yields an empty statement.
    for (const QString &s : t.statements)
        if (s.trimmed().isEmpty())
            __builtin_trap();
    return 0;
}
