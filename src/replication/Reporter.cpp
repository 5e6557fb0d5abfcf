// What the replication tells the operator and writes to AUX_ERR.

#include "Reporter.h"

#include "Log.h"
#include "ModGruposEmp.h"
#include "Pendientes.h"

#include "ado/Ado.h"
#include "data/ConexionServidor.h"
#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "startup/Sentencias.h"
#include "suite/VentanaProgreso.h"

#include <QRegularExpression>

#include <algorithm>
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

// Holds the change being repeated in a function-local static, returned by reference so that
// CommittedChange can set and restore it; it stays null while no CommittedChange is alive.
const Change *&committed()
{
    static const Change *change = nullptr;
    return change;
}

// What the company holds already: the change the run is repeating, named as its window
// names it.
QString savedPart()
{
    // The company database is named from the global data object, whichever change is being told.
    const QString where = QStringLiteral(" en la base de datos ") + data::gDB().gDBName;
    const Change *c = committed();
    // With no change set, the sentence cannot name a table or an account, so only the database is
    // named.
    if (!c)
        return QStringLiteral("El cambio ya está grabado") + where;
    // The "@ADMIN_" mark is dropped and the name upper-cased, so the comparisons below ignore
    // letter case: "@ADMIN_PlanOr" becomes "PLANOR".
    const QString table =
        platform::Replace(c->table, QStringLiteral("@ADMIN_"), QString()).toUpper();
    QString account;
    // The account is the first key value whose kind is not None, trimmed; when every key is None
    // it stays empty and the sentence still reads " de la cuenta ".
    for (const KeyValue &k : c->keys)
        if (k.kind != KeyValue::None) {
            account = k.value.trimmed();
            break;
        }
    const QString ofAccount = QStringLiteral(" de la cuenta ") + account;
    const bool deletes = c->operation == ReplicaBorra;
    // The exact names are checked before the prefix families, so "PLANOR" and "PLANORADIC" never
    // fall into the startsWith branches.
    if (table == QLatin1String("PLANOR"))
        return (deletes ? QStringLiteral("La baja") + ofAccount
                        : QStringLiteral("La cuenta ") + account)
            + QStringLiteral(" ya está grabada") + where;
    if (table == QLatin1String("PLANORADIC"))
        return (deletes ? QStringLiteral("La baja de los datos adicionales") + ofAccount
                        + QStringLiteral(" ya está grabada")
                        : QStringLiteral("Los datos adicionales") + ofAccount
                        + QStringLiteral(" ya están grabados"))
            + where;
    if (table.startsWith(QLatin1String("PLANORCCOSTO")))
        return QStringLiteral("Los centros de costo") + ofAccount
            + QStringLiteral(" ya están grabados") + where;
    if (table.startsWith(QLatin1String("PLANOR_USUARIO")))
        return QStringLiteral("Los accesos") + ofAccount + QStringLiteral(" ya están grabados")
            + where;
    // Any other table is named by its stripped, upper-cased name.
    return QStringLiteral("El cambio de ") + table + QStringLiteral(" ya está grabado") + where;
}

// Why the step failed. A full disk is told by its first words alone: the engine's sentence
// goes on to say that nothing was saved, true of the statement that met it, not of the save.
QString cause(const platform::VbError &e)
{
    // The disk counts as full when any provider error carries the engine's disk-full number,
    // whatever the description says.
    const bool diskFull =
        std::any_of(e.Provider.begin(), e.Provider.end(), [](const platform::ProviderError &p) {
            return p.NativeError == ado::nativeDiskFull;
        });
    if (diskFull) {
        // Compiled once; it keeps the opening clause and an optional database name up to the first
        // colon or line break, so "No hay espacio libre en el disco de la base de datos X: ..."
        // yields that clause plus a full stop.
        static const QRegularExpression words(QStringLiteral(
            "^No hay espacio libre en el disco( de la base de datos [^:\\r\\n]+)?"));
        const QRegularExpressionMatch m = words.match(e.Description.trimmed());
        // A disk-full description that does not open with those words is replaced by the fixed
        // sentence.
        return m.hasMatch() ? m.captured(0) + u'.'
                            : QStringLiteral("No hay espacio libre en el disco.");
    }
    return e.Description.trimmed();
}

} // namespace

// The outer change is kept before the new one is set, so nested scopes stack; only the address is
// kept, so the change must outlive this object.
CommittedChange::CommittedChange(const Change &change) : m_previous(committed())
{
    committed() = &change;
}

CommittedChange::~CommittedChange()
{
    // Restores the outer change, which requires the scopes to end in reverse order of creation.
    committed() = m_previous;
}

platform::VbError AfterCommit(const platform::VbError &e)
{
    // A copy is made, so the number, source and provider list stay as met; only the description is
    // rewritten.
    platform::VbError told = e;
    told.Description = savedPart()
        + QStringLiteral("; falló un paso de su copia en los puntos de venta y el grupo:\r\n")
        + cause(e)
        + QStringLiteral("\r\n\r\nReintentar repite el paso; Omitir sigue sin él; Anular deja "
                         "de copiar: las copias que faltan quedan pendientes y se enviarán en "
                         "la próxima grabación o al volver a ingresar.");
    return told;
}

int AskAboutFailure(const platform::VbError &e)
{
    // The handler's answer is returned as is; runStep decides what each answer means.
    return data::TratamientoErrores(AfterCommit(e), std::nullopt, ReplicationRoutineLabel());
}

QString UnreachableNotice(data::DB_Dll *attempt, const QString &notice, const QString &who)
{
    // With no connection tried, or one with no errors, the caller's notice is used unchanged; only
    // the first error is looked at.
    if (attempt) {
        ado::Errors &errors = attempt->gCnn().errors();
        if (errors.Count() > 0) {
            // The target's password is removed from the text before it is logged.
            qCWarning(lcReplication)
                << "target of" << who << "not opened:"
                << data::SinClave(errors.Item(0).Description, attempt->gUserPassWord);
            if (errors.Item(0).NativeError == ado::nativeDiskFull)
                return fullDiskNotice(QStringLiteral("la base de datos del ") + who);
        }
    }
    return notice;
}

void TellUnreachable(const QStringList &notices)
{
    // An empty list shows no box at all.
    if (notices.isEmpty())
        return;
    platform::MsgBox(notices.join(QStringLiteral("\r\n")), platform::vbInformation,
                     QStringLiteral("Aviso al operador"));
}

void TellRefused(data::DB_Dll &target, const BoundStatement &statement,
                 const std::optional<platform::VbError> &failure)
{
    // The first provider error supplies both the text and the native number; without provider
    // errors only the description is known, and the number keeps its default.
    platform::ProviderError first;
    if (failure && !failure->Provider.empty())
        first = failure->Provider.front();
    else if (failure)
        first.Description = failure->Description;
    else
        first.Description = QStringLiteral("No se pudo ejecutar la sentencia");
    // The password is stripped once, and this text then serves the log, AUX_ERR and the box.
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
    // The progress window is closed before the modal box, so it does not stay over it.
    suite::ventanaProgreso().CierraProgreso();
    // The full disk is checked first, so even an insert that meets it gets the notice that the
    // change is pending.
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
