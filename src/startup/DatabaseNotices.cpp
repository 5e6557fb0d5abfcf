#include "DatabaseNotices.h"

#include "data/AvisosBase.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace startup {

namespace {

bool askBusyDatabase(const QString &base)
{
    return platform::MsgBox(QStringLiteral("La base de datos ") + base
                                + QStringLiteral(" está ocupada por otro programa.\r\n\r\n"
                                                 "Reintentar vuelve a intentarlo; Cancelar deja "
                                                 "la operación sin hacer y no graba nada."),
                            platform::vbExclamation | platform::vbRetryCancel,
                            QStringLiteral("Base de datos ocupada"))
        == platform::vbRetry;
}

void tellDamagedDatabase(const QString &base, const QString &archivo)
{
    platform::MsgBox(data::TextoBaseDanada(base, archivo), platform::vbCritical,
                     data::TituloBaseDanada());
}

// The saves are safe in the side log as long as it stays beside the file; the next open
// writes them back once there is room.
void tellLogKept(const QString &base, const QString &archivo)
{
    platform::MsgBox(QStringLiteral("No hay espacio libre en el disco de la base de datos %1: "
                                    "los últimos cambios grabados no se pasaron a su archivo y "
                                    "quedaron en el registro %2-wal, junto a él.\r\n\r\n"
                                    "No borre, mueva ni copie por separado esos archivos: "
                                    "libere espacio en el disco y vuelva a abrir el programa, "
                                    "que pasará los cambios a la base.")
                         .arg(base, archivo),
                     platform::vbExclamation, QStringLiteral("Disco lleno"));
}

void tellUnencryptedServer(const QString &servidor)
{
    platform::MsgBox(QStringLiteral("La conexión con el servidor %1 no está cifrada "
                                    "(KX000p.INI, sección [SinCifrado]): el usuario, la "
                                    "contraseña y los datos viajan por la red sin protección.")
                         .arg(servidor.trimmed()),
                     platform::vbInformation, QStringLiteral("Conexión sin cifrar"));
}

// A settings file not read (another user could have written it, or it is far too large):
// the user learns which file and what to do, and the program goes on with the defaults.
void tellRefusedFile(const QString &message)
{
    platform::MsgBox(message, platform::vbExclamation, QStringLiteral("Aviso al operador"));
}

} // namespace

void installDatabaseNotices()
{
    data::InstalaAvisosBase(
        {askBusyDatabase, tellDamagedDatabase, tellUnencryptedServer, tellLogKept});
    platform::setRefusedFileNotice(tellRefusedFile);
}

} // namespace startup
