#include "AvisosBase.h"

#include "ado/EmbeddedStore.h"
#include "platform/Dialogs.h"

namespace data {

namespace {

int g_cancelaciones = 0;

} // namespace

int CancelacionesBaseOcupada()
{
    return g_cancelaciones;
}

bool PreguntaBaseOcupada(const QString &base)
{
    const bool reintenta =
        platform::MsgBox(QStringLiteral("La base de datos ") + base
                             + QStringLiteral(" está ocupada por otro programa.\r\n\r\n"
                                              "Reintentar vuelve a intentarlo; Cancelar deja "
                                              "la operación sin hacer y no graba nada."),
                         platform::vbExclamation | platform::vbRetryCancel,
                         QStringLiteral("Base de datos ocupada"))
        == platform::vbRetry;
    if (!reintenta)
        ++g_cancelaciones;
    return reintenta;
}

QString TextoBaseDanada(const QString &base, const QString &archivo)
{
    return QStringLiteral("El archivo de la base de datos ") + base
        + QStringLiteral(" está dañado:\r\n\r\n") + archivo
        + QStringLiteral("\r\n\r\nPara no dañarlo más, en esta sesión no se "
                         "graba nada en esa base de datos. Cierre el programa, "
                         "restaure ese archivo desde la última copia de "
                         "seguridad y vuelva a ingresar; si no tiene una copia, "
                         "consulte a su soporte técnico antes de seguir.");
}

void AvisaBaseDanada(const QString &base, const QString &archivo)
{
    platform::MsgBox(TextoBaseDanada(base, archivo), platform::vbCritical, TituloBaseDanada());
}

void InstalaAvisosBase()
{
    ado::EmbeddedStore::setBusyPrompt(PreguntaBaseOcupada);
    ado::EmbeddedStore::setDamagedNotice(AvisaBaseDanada);
}

} // namespace data
