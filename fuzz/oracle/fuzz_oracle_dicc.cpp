// Any statement text through the Oracle translation (and the synonym rewriting): no
// crash, no hang. A text the translation refuses raises the platform's invalid-argument
// error, which is fine.

#include "data/DB_Dll.h"
#include "platform/VbError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size > 8192)
        return 0;
    static data::DB_Dll *db = [] {
        auto *d = new data::DB_Dll;
        d->gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=FUZZ;");
        return d;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(bytes), qsizetype(size));
    try {
        (void)db->ORACLE_Dicc(text);
    } catch (const platform::VbError &) {
    }
    // The synonym rewriting walks the same texts' quoted values.
    (void)db->SS_TSinonimos(text);
    return 0;
}
