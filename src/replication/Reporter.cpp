// What the replication tells the operator and writes to AUX_ERR.

#include "Reporter.h"

#include "Log.h"
#include "ModGruposEmp.h"

#include "ado/Ado.h"
#include "data/ConexionServidor.h"
#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "startup/Sentencias.h"
#include "suite/VentanaProgreso.h"

#include <optional>

namespace replication {

namespace {

// A target whose disk is full: the company has the change, the record of pending changes
// brings it there at a later save.
QString fullDiskNotice(const QString &who)
{
    return QStringLiteral("No hay espacio libre en el disco de ") + who
        + QStringLiteral(": el cambio no se grabó allí.\r\n\r\nQuedó pendiente y se grabará "
                         "en una próxima grabación, cuando haya espacio en el disco.");
}

} // namespace

int AskAboutFailure(const platform::VbError &e)
{
    return data::TratamientoErrores(e, std::nullopt, ReplicationRoutineLabel());
}

void TellUnreachable(data::DB_Dll *attempt, const QString &notice, const QString &who)
{
    QString text = notice;
    if (attempt) {
        ado::Errors &errors = attempt->gCnn().errors();
        if (errors.Count() > 0) {
            qCWarning(lcReplication)
                << "target of" << who << "not opened:"
                << data::SinClave(errors.Item(0).Description, attempt->gUserPassWord);
            if (errors.Item(0).NativeError == ado::nativeDiskFull)
                text = fullDiskNotice(QStringLiteral("la base de datos del ") + who);
        }
    }
    if (!text.isEmpty())
        platform::MsgBox(text, platform::vbInformation, QStringLiteral("Aviso al operador"));
}

void TellRefused(data::DB_Dll &target, const BoundStatement &statement,
                 const std::optional<platform::VbError> &failure)
{
    platform::ProviderError first;
    if (failure && !failure->Provider.empty())
        first = failure->Provider.front();
    else if (failure)
        first.Description = failure->Description;
    else
        first.Description = QStringLiteral("No se pudo ejecutar la sentencia");
    const QString description = data::SinClave(first.Description, target.gUserPassWord);
    qCWarning(lcReplication) << "target" << target.gDBName << "refused:" << description;
    // A refused insert is told and logged but leaves no AUX_ERR row; an update or a delete
    // leaves one.
    if (statement.kind != BoundStatement::Insert)
        runStep([&] {
            startup::RegistraErrorSQL(statement.withValues(),
                                      platform::ExeName() + QLatin1Char('/') + target.gServidor,
                                      first.NativeError, description);
        });
    suite::ventanaProgreso().CierraProgreso();
    if (first.NativeError == ado::nativeDiskFull) {
        platform::MsgBox(fullDiskNotice(QStringLiteral("la base de datos ") + target.gDBName),
                         platform::vbInformation, QStringLiteral("Atención"));
    } else if (statement.kind == BoundStatement::Insert) {
        platform::MsgBox(QStringLiteral("Error en base de datos ") + description,
                         platform::vbInformation, QStringLiteral("Atencion"));
    } else {
        platform::MsgBox(description + QStringLiteral("\r\n")
                             + QStringLiteral("No se pudo actualizar la base de datos ")
                             + target.gDBName + QStringLiteral(" Server: ") + target.gServidor,
                         platform::vbCritical, QStringLiteral("Atención"));
    }
}

void TellMissingTable(data::DB_Dll &target, const QString &table, const QString &who)
{
    qCWarning(lcReplication) << "table" << table << "missing on" << target.gDBName << "of" << who;
    suite::ventanaProgreso().CierraProgreso();
    platform::MsgBox(QStringLiteral("La tabla ") + table
                         + QStringLiteral(" no existe en la base de datos ") + target.gDBName
                         + QStringLiteral(" del ") + who + QStringLiteral("\r\n")
                         + QStringLiteral("No se pudo actualizar la base de datos ")
                         + target.gDBName + QStringLiteral(" Server: ") + target.gServidor,
                     platform::vbCritical, QStringLiteral("Atención"));
}

} // namespace replication
