#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// The platform's current error, as the error handlers receive it: number, description and
// the component that raised it. Every substitute layer raises this type.
class VbError : public std::runtime_error {
public:
    VbError(long number, const QString &description, const QString &source = QString())
        : std::runtime_error(description.toStdString()), Number(number), Description(description),
          Source(source)
    {
    }

    long Number;
    QString Description;
    QString Source;
};

// The errors the tree control raises: a relative node that does not exist, a key in use.
inline constexpr long kErrElementoNoEncontrado = 35601;
inline constexpr long kErrClaveRepetida = 35602;

} // namespace platform
