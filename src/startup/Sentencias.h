#pragma once

// The statement builders of the record windows and the transaction batch: a list of
// column/value pairs turned into one INSERT or UPDATE, a set of statements run as one
// transaction on the company connection, the AUX_ERR row of a failed batch and the action
// row of V_MV_CPTEACCIONES of a saved record. Every value reaches a statement as an SQL
// literal (quotes doubled) or a bare number.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/VbError.h"

#include <functional>
#include <optional>
#include <vector>

namespace ado {
class Recordset;
}

namespace startup {

// One pending column of a statement: the name (without brackets) and the value as SQL
// text (quoted, a bare number, or Null).
struct CampoValor {
    QString Campo;
    QString Valor;
};

// One statement whose `?` marks (outside literals and names) take `valores` in order, each
// bound by its type (a null QVariant binds NULL).
struct BoundStatement {
    QString texto;
    QVariantList valores;
};

// The module's pair list. ArmaSentencia leaves it with one empty element and
// RegistraAccionComprobante leaves it empty, so each statement starts with NuevaLista set.
extern std::vector<CampoValor> gCamposValores;

// A name made of ASCII letters, digits and "_", not starting with a digit.
bool EsIdentificadorSimple(const QString &nombre);
// A column or table name as it enters a statement: as it is when plain or already in
// brackets, else in brackets with a "]" inside doubled ("P_Año" gives "[P_Año]").
QString NombreSql(const QString &nombre);

// Appends one pair (with NuevaLista the list first holds only this one). A value reading
// "NULL" in any case gives Null, unless TextoNuloEsNull is False (a text the user typed is
// that text); Delimitador "'" makes a quoted literal, "@" a bare number with a point (empty
// or Null gives 0); any other delimiter gives a bare number when the value is one and a
// quoted literal otherwise. Appending to an empty list without NuevaLista raises VbError 9.
void AgregaCampo(const QString &Campo, const QVariant &Valor, const QString &Delimitador,
                 bool NuevaLista, bool TextoNuloEsNull = true);

// Appends one pair choosing the value's form by the column's type and size in `rs`: text
// (blank gives Null; under 30 characters right-aligned to the column width; else trimmed),
// number, Boolean ("1"/"0"), currency, date (not a date gives Null), other (quoted).
// Removes "[" and "]" from the caller's `Campo`. A column the recordset lacks raises 3265.
// TextoNuloEsNull as for AgregaCampo.
void AgregaCampoRs(ado::Recordset &rs, QString &Campo, const QVariant &Valor, bool NuevaLista,
                   bool TextoNuloEsNull = true);

// Writes one statement into the last element of `Sentencias` (appending a new empty one)
// and resets the pair list. UPDATE when EsUpdate; a condition without "WHERE" gets
// " WHERE " in front, and the caller's `Condicion` keeps the change.
void ArmaSentencia(std::vector<CampoValor> &Campos, QStringList &Sentencias, const QString &Tabla,
                   bool EsUpdate, QString &Condicion);

// Appends "(columns) VALUES (values)" to `Sentencia`; with Limpia empties `Campos`.
void ArmaInsert(QString &Sentencia, std::vector<CampoValor> &Campos, bool Limpia);

// The batch text EjecutaLote runs for the statements: "BEGIN TRANSACTION " CR CR, then
// CR + each statement that is not blank, then CR.
QString TextoLote(const QStringList &Sentencias);

// What a batch came to: committed, failed, or failed because the row it guards was changed
// by someone else since it was read (SentenciaFilaSinCambios).
struct [[nodiscard]] BatchOutcome {
    enum class Status { Committed, Failed, RowChanged };
    Status status = Status::Committed;
    // The native number of the first error (its error number when the provider gave no
    // native one, so never 0 on failure); 0 when committed.
    long number = 0;
    // The errors as the user is told them, one line each; empty when committed.
    QString message;
    bool committed() const { return status == Status::Committed; }
};

struct BatchOptions {
    // A duplicate key (2627) fails the batch without the box.
    bool ignoreDuplicate = false;
    // A failure whose first error has this native number is not shown either: the caller
    // tells the user itself.
    long silentNative = 0;
    // Runs after the statements and before the COMMIT, in the same transaction (writes with
    // bound values, such as the record of the changes to replicate); what it raises fails
    // the batch like a statement.
    std::function<void()> inTransaction;
};

// Runs the statements (TextoLote) as one transaction and returns what came of it. On
// failure (of a statement, of `inTransaction` or of the COMMIT) the transaction is rolled
// back, an AUX_ERR row with the errors' message is written and the message is shown ("Aviso
// al Operador!") unless the options leave it out. A failure to write the AUX_ERR row, a full
// disk's included, is raised after the message is shown: the caller is told the row is lost.
// A link lost in the batch is reopened by the data layer's recovery (its question when the
// silent reopens fail) and told in the program's words: before the COMMIT nothing is saved;
// at the COMMIT the reopened link is asked whether the save is in (the audited batches find
// their action row), and a save found in is a committed batch.
BatchOutcome EjecutaLote(const QStringList &Sentencias, const BatchOptions &opciones = {});

// EjecutaLote with bound statements: each runs through the data object's bound execute,
// inside a transaction the connection holds. The AUX_ERR row of a failure keeps the texts,
// each followed by its values as literals (TextoLoteLigado).
BatchOutcome EjecutaLoteLigado(const std::vector<BoundStatement> &Sentencias,
                               const BatchOptions &opciones = {});
QString TextoLoteLigado(const std::vector<BoundStatement> &Sentencias);

// A statement for a batch that fails the batch, with the native error kFilaCambiada, when no
// row of `Tabla` meets `Condicion` any more: the condition names the row and the values the
// caller read, so a row changed or deleted by someone else since is found out before the
// batch writes over it. On SQL Server its lock hints keep the row as it is until the batch
// ends, so nothing can change it between this test and the batch's own writes.
QString SentenciaFilaSinCambios(const QString &Tabla, const QString &Condicion);
// The program's own error number (THROW) that the statement above raises.
inline constexpr long kFilaCambiada = 51051;

// Adds one AUX_ERR row for a failed batch (the process name written is the program's).
// Errors reach the caller.
void RegistraErrorSQL(const QString &Lote, const QString &Proceso, long NroError,
                      const QString &Mensaje);

// Adds the action row of a saved record: 'A' new, 'M' changed, else 'B' (deleted).
// IdComplemento is a number (or empty for Null). False when the row was not written (the
// failure is logged; the caller decides what to tell).
bool RegistraAccionComprobante(const QString &TC, const QString &IdComprobante,
                               const QString &IdComplemento, bool EsNuevo, bool Modificado,
                               const QString &SystemUser);

// The action row of a save.
struct AccionComprobante {
    QString TC;
    QString IdComprobante;
    QString IdComplemento;
    bool EsNuevo = false;
    bool Modificado = false;
    QString SystemUser;
};

// A save: the action row and the statements run as one transaction, so a row never stands
// for a save that was rolled back. A row that cannot be written (the company lacks the table,
// looked up once per connection, or the database refuses the row) is logged and left out,
// and the save is kept all the same. What it came to, and what it raises, as for EjecutaLote.
BatchOutcome RunAuditedBatch(const QStringList &Sentencias, const AccionComprobante &Accion,
                             const BatchOptions &opciones = {});

// RunAuditedBatch with bound statements and a bound action row.
BatchOutcome RunAuditedBoundBatch(const std::vector<BoundStatement> &Sentencias,
                                  const AccionComprobante &Accion,
                                  const BatchOptions &opciones = {});

// Test seam: called just before a batch's COMMIT is sent (false) and right after it went
// through (true), so a test can end the process at either moment. What the second call
// raises stands for the COMMIT's reply lost on its way back.
void setBatchCommitHook(std::function<void(bool committed)> hook);

} // namespace startup
