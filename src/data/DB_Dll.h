#pragma once

// The system's data-access object: one connection with its login values, recordsets and
// statements under the table-name rules, single-row look-ups, quoting of values, schema
// checks, recovery of a lost connection, translation to Oracle and the error dialog.

#include "ado/Ado.h"
#include "suite/DialogoArchivo.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace data {

class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll &) = delete;
    DB_Dll &operator=(const DB_Dll &) = delete;

    // ---- Public variables, in their order ----
    // The Jet opening's file dialog, created on first use.
    suite::DialogoArchivo &CmdDlg();
    bool gOpenFlag = false;
    QVariant gIgnoraPassWord;
    // The instance's connection, created on first use.
    ado::Connection &gCnn();
    // Reference assignment: the instance takes this connection (nullptr drops it; the
    // next use creates a fresh one).
    void setgCnn(std::unique_ptr<ado::Connection> connection);
    std::unique_ptr<ado::Recordset> glrcs;
    QVariant gCursorLocation;
    QString gProveedor;
    QString gDsn;
    QString gServidor;
    QString gDBName;
    QString gUsuario;
    bool gEsAdmin = false;
    QString gUserPassWord;
    QString gConnString;
    QString gExtended;
    QString gLogErr;
    bool ParametrosSQL = false;
    qint16 gQVTimeOut = 0;
    // False for a connection whose loss ends only its own work (a replication target): a
    // lost link is reopened silently, and when that fails the statement fails, without the
    // question whose No closes the program.
    bool askOnLostLink = true;

    // ---- Public members, in their order ----
    // Largest value of a column. `Tipo` 7 returns the value itself, any other the number
    // it begins with. The second form writes the extended filter of the article view back.
    QVariant BuscaMaximo(const QString &QueTabla, const QString &QueCampo,
                         const QVariant &Tipo = QVariant(),
                         const QVariant &Condicion = QVariant());
    QVariant BuscaMaximo(const QString &QueTabla, const QString &QueCampo, const QVariant &Tipo,
                         QVariant &Condicion);
    QVariant BuscaMinimo(const QString &QueTabla, const QString &QueCampo,
                         const QVariant &Tipo = QVariant(),
                         const QVariant &Condicion = QVariant());

    // Open the connection from the login values (or a given string); gOpenFlag tells.
    void OpenServerADODB(bool PideParametrosSQL = false, long lCursor = 3,
                         const QString &ConnString = QString(), bool ValidaAdmin = true,
                         bool MuestraError = true);
    void OpenLocalADODB(const QString &ConnString = QString(),
                        const QString &CadenaID = QStringLiteral("User Id"),
                        const QString &CadenaPWD = QStringLiteral("Password"));

    // Whether a row holds `ValorBuscado` in `Campo` (or matches `Condicion`). A given
    // recordset is left open on the row found.
    bool ExisteEnTablaST(const QString &Tabla, const QString &ValorBuscado,
                         const QString &Campo = QStringLiteral("Codigo"),
                         ado::Recordset *LRCS = nullptr, const QVariant &Tipodato = 8,
                         const QString &Condicion = QString(), bool SoloLectura = false);
    bool ExisteEnTabla(const QString &Tabla, const QString &ValorBuscado,
                       const QString &Campo = QStringLiteral("Codigo"),
                       ado::Recordset *LRCS = nullptr, const QVariant &Tipodato = 8,
                       const QString &Condicion = QString(), bool SoloLectura = true);
    // One column of the first row whose `Campo` holds `ValorBuscado`: its text, an empty
    // text when no row has it, or no value when the connection is gone. The second form
    // writes a `Tipodato` of "'" back as 8.
    QVariant DatosTabla(const QString &Tabla, const QString &ValorBuscado,
                        const QString &CampoDevuelto,
                        const QString &Campo = QStringLiteral("Codigo"),
                        const QVariant &Tipodato = 8, const QString &Condicion = QString(),
                        bool UsaTrim = true, bool IgnoraError = false);
    QVariant DatosTabla(const QString &Tabla, const QString &ValorBuscado,
                        const QString &CampoDevuelto, const QString &Campo, QVariant &Tipodato,
                        const QString &Condicion = QString(), bool UsaTrim = true,
                        bool IgnoraError = false);

    // Classification of ADO column type codes.
    bool adodate(const QVariant &Qtype) const;
    QString ADOComilla(const QVariant &Qtype) const;
    bool ADOText(const QVariant &Qtype) const;
    bool ADONumeric(const QVariant &Qtype) const;
    bool ADOCurrency(const QVariant &Qtype) const;
    bool ADOBoolean(const QVariant &Qtype) const;

    // Closes the recordset when it is open.
    void CierraRecordset(ado::Recordset &LrcsTemp);

    // Members of the interface that do nothing.
    void QConsulta(const QString &TB, double &Rsp, const QString &Cl1, const QString &Cl2,
                   const QString &CmpDisplay = QStringLiteral("Codigo"),
                   const QVariant &SQLWHERE = QVariant());
    void QGridConsulta(const QString &Sentencia, const QString &CampoDevuelto1,
                       const QString &gCnnString, const QVariant &CampoDevuelto2 = QVariant(),
                       const QVariant &CampoDevuelto3 = QVariant());

    // Object-name helpers.
    QString stSTF(QString &rsName, int rnPart);
    QString AddBrackets(const QString &rObjName) const;
    QString StripConnect(const QString &rsTblName) const;
    QString StripBrackets(const QString &rsObjName) const;
    QString StripOwner(QString &rsTblName) const;
    QString StripFileName(const QString &rsFileName) const;

    // Runs a statement or a batch. A failing statement raises nothing; its provider errors
    // stay in the connection's Errors, as ADO leaves them. The project's own code calls
    // `execute` instead, which returns what happened. The first form writes the text as
    // sent (marker removed) back to the caller's variable.
    void EjecutaConsultaSQL(QString &SentenciaSQL, long *RecordsAffected = nullptr,
                            ado::Recordset *LRCS = nullptr);
    void EjecutaConsultaSQL(const QString &SentenciaSQL, long *RecordsAffected = nullptr,
                            ado::Recordset *LRCS = nullptr);
    // The second form with `?` marks taking `Valores` in order, each bound by its type; a
    // lost link is recovered the same way.
    void EjecutaConsultaSQL(const QString &SentenciaSQL, const QVariantList &Valores,
                            long *RecordsAffected = nullptr);
    void EjecutaConsultaRSQL(QString &SentenciaSQL, long *RecordsAffected = nullptr,
                             ado::Recordset *LRCS = nullptr);
    void EjecutaConsultaRSQL(const QString &SentenciaSQL, long *RecordsAffected = nullptr,
                             ado::Recordset *LRCS = nullptr);

    // Closes and opens the caller's recordset on the text. The first form writes the text
    // after the synonym rewriting back to the caller's variable.
    void AbrirRecordset(QString &SentenciaSQL, ado::Recordset &LRCS,
                        ado::Connection *Conexionactiva = nullptr, long CursorType = 0,
                        long LockType = 1, long Options = -1, bool ConvOracle = true);
    void AbrirRecordset(const QString &SentenciaSQL, ado::Recordset &LRCS,
                        ado::Connection *Conexionactiva = nullptr, long CursorType = 0,
                        long LockType = 1, long Options = -1, bool ConvOracle = true);
    // The same with `?` marks taking `Valores` in order, each bound by its type: the text
    // is rewritten as above, the values never; a lost link is recovered the same way.
    void AbrirRecordset(const QString &SentenciaSQL, const QVariantList &Valores,
                        ado::Recordset &LRCS, ado::Connection *Conexionactiva = nullptr,
                        long CursorType = 0, long LockType = 1, bool ConvOracle = true);

    // The text in Oracle syntax when the connection string names Oracle, else unchanged.
    QString ORACLE_Dicc(const QString &Valor) const;

    QVariant BuscaUltimoCodigo(const QString &QueTabla, const QString &QueCampo,
                               const QVariant &Tipo = 8, const QString &Condicion = QString());

    QString pJETOLEDB40() const { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    QString pJETOLEDB35() const { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    QString pSQLOLEDB() const { return QStringLiteral("SQLOLEDB"); }

    // A value as SQL text: "'" quoted (quotes doubled), "@" an amount with a point,
    // anything else bare; Null gives NULL (0 as an amount).
    QVariant SQLValue2(const QVariant &Valor, const QString &Tipo = QStringLiteral("'")) const;
    QVariant SQLValue(const QVariant &Valor, const QString &Tipo = QStringLiteral("'")) const;

    void AddField(const QString &Tabla, const QString &Campo, const QString &Tipo,
                  bool PermiteNulos, const std::optional<QVariant> &ValorDefault = std::nullopt);
    // What the schema says of a table: there, not there, or not known because the table list
    // could not be read. A failed read is never taken for a missing table.
    enum class EstadoTabla { Existe, Falta, Desconocida };
    EstadoTabla TablaEnEsquema(const QString &Tabla);
    // True only when the table is known to exist.
    bool ExisteTablaDB(const QString &Tabla);
    bool ExisteCampoDB(const QString &Tabla, const QString &Campo);
    // Adds the column when it is missing and `Agregar` asks for it. True only when the
    // table has the column on return.
    bool VerCampoDB(const QString &Tabla, const QString &Campo, bool Agregar = true,
                    const QString &Tipo = QString(), bool PermiteNulos = false,
                    const std::optional<QVariant> &ValorDefault = std::nullopt);

    // The text as the server must see it: security synonyms for a user who is not an
    // administrator, and no @Admin_ marker. Quoted values are never touched.
    QString SS_TSinonimos(const QString &sql) const;

    QVariant ArchivoErrores() const;
    void setArchivoErrores(const QVariant &ruta);

    // The class's error dialog: shows, logs and returns the button pressed.
    int TratamientoErrores(const platform::VbError &CodErr,
                           std::optional<int> Botones = std::nullopt,
                           const QString &Rutina = QString());

    // A failed schema read under the recovery of a lost link, asked by the read's own error
    // handler before its box: a lost link (or the connection it left closed) is reopened as
    // for any statement and the read runs again (ActionRetry); one that cannot be reopened
    // on a connection whose loss ends only its own work (askOnLostLink off) leaves the read
    // without a box (0). Nothing for any other failure: the read's handler decides.
    struct RecuperacionLectura {
        qint16 intentos = 0;
        int reejecuciones = 0;
    };
    std::optional<int> RecuperaLectura(const platform::VbError &e, RecuperacionLectura &r);
    // A connection held apart from the data objects (the look-up control's own) whose link
    // was lost: reopened with its string as a data object reopens its own, through the same
    // recovery (silently first, then asking; No ends the program). True when it is open again
    // and the failing read is to run again.
    static bool RecuperaConexionPropia(std::unique_ptr<ado::Connection> &conexion,
                                       const QString &cadena, RecuperacionLectura &r);
    // A link lost under a caller that cannot run its statement again (a statement of a
    // transaction, which went with the link): reopened by the recovery every statement waits
    // in, asking the user when the silent reopens fail. True when the link is open again.
    bool RecuperaEnlacePerdido();

    // True when the connection is open on return.
    bool AsegurarConexion();
    // Closes and reopens the connection silently; True when it is open again.
    bool ReintentaConectar();
    // The command time-out of a reopen, in seconds: short, as a link just found lost may be
    // lost again. The reopened link then keeps the time-out it had before.
    static constexpr long kTiempoReconexion = 10;

    // ---- The typed form of the statement runner ----
    // How a statement failed: the error it met, with the provider's entries, its kind (lost
    // link, truncation, other) and whether a transaction was open, as the connection knows it.
    using StatementFailure = platform::VbError;
    struct StatementResult {
        long recordsAffected = 0;
        // None when the statement ran.
        std::optional<StatementFailure> failure;
        bool ok() const { return !failure; }
    };
    // EjecutaConsultaSQL's rules and recovery, returning what happened: the project's code
    // learns a statement's failure here, never from the connection afterwards (a failure
    // leaves the connection's Errors empty; it carries their entries). The first
    // form writes the text as sent back to the caller's variable; the third binds `?` marks.
    [[nodiscard]] StatementResult execute(QString &SentenciaSQL, ado::Recordset *LRCS = nullptr);
    [[nodiscard]] StatementResult execute(const QString &SentenciaSQL);
    [[nodiscard]] StatementResult execute(const QString &SentenciaSQL,
                                          const QVariantList &Valores);

    // ---- Test hooks of the recovery ----
    // The pause between two attempts of the reconnect window (default: 500 ms letting
    // events run). Tests replace it so they do not sleep.
    static void setReconnectWait(std::function<void(int ms)> wait);
    // Successful reopens after which a statement that keeps failing is reported.
    static constexpr int kMaxReaperturas = 3;

private:
    friend class TestDbDll;

    QString QuitaSentenciasSQLServer(QString &sentencia) const;
    void EjecutaScriptOracle(QString &script, long &recordsAffected);
    bool ReconectarConDialogo(int intentos, const QString &rutina);
    // A failure that may be a lost link: 1 run the step again, 2 end the program, 3 given
    // up without asking (askOnLostLink off), 0 anything else (the caller's error dialog).
    int ManejaErrorConexion(long numero, qint16 &contador, const QString &rutina);

    std::optional<StatementFailure> ejecutaConsulta(QString &sentencia, long &ra,
                                                    ado::Recordset *lrcs, bool remota,
                                                    const QVariantList *valores = nullptr);
    std::optional<StatementFailure> runOnce(QString &sentencia, long &ra, ado::Recordset *lrcs,
                                            const QVariantList *valores);
    void reportRemoteFailure(const StatementFailure &fallo, const QString &sentencia);
    bool recoverLostLink(qint16 &intentos, int &reejecuciones);
    // The failure that made the open give up, none when the recordset was opened.
    std::optional<platform::VbError>
    abrirRecordset(QString &SentenciaSQL, const QVariantList *valores, ado::Recordset &LRCS,
                   ado::Connection *Conexionactiva, long CursorType, long LockType, long Options,
                   bool ConvOracle);
    bool esOracle() const;
    void tratamientoMarcador(QString &sentencia) const;
    int preguntaConexionPerdida();
    bool existeEnTablaComun(bool st, const QString &Tabla, const QString &ValorBuscado,
                            const QString &Campo, ado::Recordset *LRCS, const QVariant &Tipodato,
                            const QString &Condicion, bool SoloLectura);
    int recuperaLookUp(const platform::VbError &error, DB_Dll &duena, qint16 &contador,
                       int &reejecuciones, bool datosTabla,
                       const std::optional<platform::VbError> &aperturaFallida = std::nullopt);
    static QString sentenciaAddField(const QString &Tabla, const QString &Campo,
                                     const QString &Tipo, bool PermiteNulos,
                                     const std::optional<QVariant> &ValorDefault);
    QVariant buscaMaximo(const QString &QueTabla, const QString &QueCampo, const QVariant &Tipo,
                         QVariant &Condicion);
    suite::UtilGeneral &util();

    std::unique_ptr<ado::Connection> m_cnn;
    std::unique_ptr<suite::DialogoArchivo> m_cmdDlg;
    std::unique_ptr<suite::UtilGeneral> m_util;
    qint16 m_reintentosAbrir = 0;
    qint16 m_reintentosAsegurar = 0;
    bool m_preguntaEnPantalla = false;
};

// The module instances, each created at first use.
DB_Dll &gDB();
DB_Dll &gDBEstadisticas();
DB_Dll &gDBRemota();
DB_Dll &gDBDestino();
// Tests: drops the four instances, so the next use creates fresh ones.
void resetInstances();

} // namespace data
