// libFuzzer target: the JSON reader must return, never crash, overflow its stack or hang,
// whatever the text.
#include "json/JSON.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    json::ParseJsonText(text);
    json::ParserErrorText();
    return 0;
}
