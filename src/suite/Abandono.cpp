#include "Abandono.h"

#include "platform/Dialogs.h"

#include <QCloseEvent>

namespace suite {

bool ConfirmaAbandono()
{
    return platform::MsgBox(QStringLiteral("¿Está seguro de abandonar la carga de datos?"),
                            platform::vbYesNo | platform::vbDefaultButton2
                                | platform::vbExclamation,
                            QStringLiteral("Atención!!!"))
        == platform::vbYes;
}

bool DejaTrabajo(bool hayTrabajo)
{
    return !hayTrabajo || ConfirmaAbandono();
}

bool CierreAceptado(QCloseEvent *evento, bool hayTrabajo)
{
    if (DejaTrabajo(hayTrabajo))
        return true;
    if (evento)
        evento->ignore();
    return false;
}

} // namespace suite
