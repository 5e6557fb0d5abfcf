#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace platform {

// Native errors of SQL Server that decide what a failure means to the statement.
inline constexpr long kNativeLinkLost = 11;     // general network error
inline constexpr long kNativeTruncation = 8152; // value longer than its column

// One entry of the provider's error list (ADO's Errors collection) of a failed operation.
struct ProviderError {
    long Number = 0;
    long NativeError = 0;
    QString SQLState;
    QString Description;
    QString Source;
};

// More of the platform's error numbers (the conversions' own stand in Vb.h).
inline constexpr long vbErrSubscriptOutOfRange = 9;
inline constexpr long vbErrInvalidUseOfNull = 94;
inline constexpr long vbErrObjectRequired = 424;
inline constexpr long vbErrObjectDoesntSupport = 438;

// The platform's own description of an error number, as a Spanish installation shows it;
// "Error definido por la aplicación o por el objeto" for a number it does not describe.
// The one table of these texts is VbErrorTexts.cpp.
QString DescripcionError(long number);

// The platform's current error, as the error handlers receive it: number, description and
// the component that raised it. Every substitute layer raises this type; a database failure
// also carries the provider's entries, so no caller reads them back from the connection.
class VbError : public std::runtime_error {
public:
    // What a database failure means to the statement that met it.
    enum class Kind { Other, LinkLost, Truncation };

    VbError(long number, const QString &description, const QString &source = QString())
        : std::runtime_error(description.toStdString()), Number(number), Description(description),
          Source(source)
    {
    }

    // An error raised by number: its description is the platform's own.
    explicit VbError(long number) : VbError(number, DescripcionError(number)) {}
    [[noreturn]] static void raise(long number, const QString &source = QString())
    {
        throw VbError(number, DescripcionError(number), source);
    }

    long Number;
    QString Description;
    QString Source;
    // The provider's entries, in order; empty for a failure no provider reported.
    std::vector<ProviderError> Provider;
    // Set by the connection that ran the statement: it ran inside a transaction, or its own
    // statements begin or end one. A lost link takes that transaction with it.
    bool InTransaction = false;

    // The first entry's native number; 0 without entries.
    long NativeError() const { return Provider.empty() ? 0 : Provider.front().NativeError; }
    Kind kind() const
    {
        switch (NativeError()) {
        case kNativeLinkLost:
            return Kind::LinkLost;
        case kNativeTruncation:
            return Kind::Truncation;
        default:
            return Kind::Other;
        }
    }
};

// The errors the tree control raises: a relative node that does not exist, a key in use.
inline constexpr long kErrElementoNoEncontrado = 35601;
inline constexpr long kErrClaveRepetida = 35602;

} // namespace platform
