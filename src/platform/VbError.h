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
