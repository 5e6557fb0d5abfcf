#pragma once

#include <QString>
#include <QVariant>

namespace data {

// A value's text as the platform writes it: True/False, numbers with a point, dates
// day-first (with the time only when there is one); Null gives the empty text. Raises
// VbError 13 for a value that has no text form.
QString standardText(const QVariant &valor);

} // namespace data
