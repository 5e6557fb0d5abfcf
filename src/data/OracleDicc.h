#pragma once

// Translation of SQL Server statement text into Oracle syntax by a fixed series of
// textual replacements (no grammar; case ignored everywhere).

#include <QString>

namespace data {

// The translation itself, whatever the connection. Raises platform::VbError 5 for a
// text with a literal that is never closed and for a row limit with nothing after its
// number.
QString oracleTranslate(const QString &valor);

} // namespace data
