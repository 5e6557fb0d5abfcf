#pragma once

// No box may wait for a user during a measurement: each is answered Cancel and counted.

#include "platform/Dialogs.h"

namespace bench {

class SinVentanas final : public platform::DialogService {
public:
    int shown = 0;
    int msgBox(const QString &, int, const QString &) override
    {
        ++shown;
        return platform::vbCancel;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        ++shown;
        return std::nullopt;
    }
    int execModal(QDialog &, const QString &) override
    {
        ++shown;
        return 0;
    }
};

} // namespace bench
