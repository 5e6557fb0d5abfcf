#include "DB_Dll.h"
#include "data/Log.h"

#include <QCoreApplication>

#include "ConexionServidor.h"
#include "ErrorHandlers.h"
#include "SharedState.h"
#include "SqlText.h"

#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Runtime.h"
#include "platform/Text.h"
#include "platform/Vb.h"

namespace data {

namespace {

std::unique_ptr<DB_Dll> g_db;
std::unique_ptr<DB_Dll> g_dbEstadisticas;
std::unique_ptr<DB_Dll> g_dbRemota;
std::unique_ptr<DB_Dll> g_dbDestino;

void releaseAll();

DB_Dll &instance(std::unique_ptr<DB_Dll> &holder)
{
    if (!holder) {
        holder = std::make_unique<DB_Dll>();
        // The connections must close while Qt's SQL registry still stands, which is not
        // the case when static objects are destroyed after main returns.
        static bool registered = false;
        if (!registered && QCoreApplication::instance()) {
            qAddPostRoutine(releaseAll);
            registered = true;
        }
    }
    return *holder;
}

void releaseAll()
{
    g_db.reset();
    g_dbEstadisticas.reset();
    g_dbRemota.reset();
    g_dbDestino.reset();
}

bool contains(const QString &text, const QString &what)
{
    return text.contains(what, Qt::CaseInsensitive);
}

struct Sinonimo {
    const char *tabla;
    const char *sinonimo;
    bool conLlave; // also the "{T." form
};

// The tables read through security synonyms, in the order they are rewritten.
const Sinonimo kSinonimos[] = {
    {"PLANOR", "SS_PLANOR", true},
    {"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO", false},
    {"MV_ASIENTOS", "SS_MV_ASIENTOS", false},
    {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS", false},
    {"V_TA_CAJAS", "SS_V_TA_CAJAS", false},
    {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO", false},
    {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO", false},
};

bool exeIs(const QString &name)
{
    return platform::ExeName().compare(name, Qt::CaseInsensitive) == 0;
}

// Whether a table is rewritten for the running program: two sibling stock programs read
// the depots, and two others the families, without synonyms.
bool sinonimoAplica(const QString &tabla)
{
    if (tabla == QLatin1String("V_TA_DEPOSITO"))
        return !exeIs(QStringLiteral("MERLIX")) && !exeIs(QStringLiteral("TORVAN"));
    if (tabla == QLatin1String("V_TA_FAMILIAS"))
        return !exeIs(QStringLiteral("QVTRANS")) && !exeIs(QStringLiteral("vrq"));
    return true;
}

// The synonym forms on statement text that holds no quoted value.
QString rewriteSynonyms(QString text)
{
    for (const Sinonimo &s : kSinonimos) {
        const QString t = QLatin1String(s.tabla);
        // Every statement passes here: skip the forms of a table the text does not name.
        if (!contains(text, t) || !sinonimoAplica(t))
            continue;
        const QString ss = QLatin1String(s.sinonimo);
        static const std::pair<const char *, const char *> formas[] = {
            {" ", " "}, {"(", " "}, {" ", "."}, {"(", "."}, {",", "."}, {"{", "."},
        };
        for (const auto &[antes, despues] : formas) {
            if (*antes == '{' && !s.conLlave)
                continue;
            const QString a = QLatin1String(antes);
            const QString d = QLatin1String(despues);
            text = platform::Replace(text, a + t + d, a + ss + d);
        }
        if (t == QLatin1String("PLANOR") && contains(text, QStringLiteral("@admin_"))) {
            // A text that marks the account master anywhere reads the base table everywhere.
            text =
                platform::Replace(text, QStringLiteral("@Admin_PLANOR"), QStringLiteral("PLANOR"));
            text = platform::Replace(text, QStringLiteral("SS_PLANOR"), QStringLiteral("PLANOR"));
        }
    }
    return platform::Replace(text, QStringLiteral("@Admin_"), QString());
}

} // namespace

DB_Dll &gDB()
{
    return instance(g_db);
}
DB_Dll &gDBEstadisticas()
{
    return instance(g_dbEstadisticas);
}
DB_Dll &gDBRemota()
{
    return instance(g_dbRemota);
}
DB_Dll &gDBDestino()
{
    return instance(g_dbDestino);
}

void resetInstances()
{
    releaseAll();
}

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() = default;

suite::DialogoArchivo &DB_Dll::CmdDlg()
{
    if (!m_cmdDlg)
        m_cmdDlg = std::make_unique<suite::DialogoArchivo>();
    return *m_cmdDlg;
}

ado::Connection &DB_Dll::gCnn()
{
    if (!m_cnn)
        m_cnn = std::make_unique<ado::Connection>();
    return *m_cnn;
}

void DB_Dll::setgCnn(std::unique_ptr<ado::Connection> connection)
{
    m_cnn = std::move(connection);
}

suite::UtilGeneral &DB_Dll::util()
{
    if (!m_util)
        m_util = std::make_unique<suite::UtilGeneral>();
    return *m_util;
}

// ---- Connection opening (written beside the selection window) ----

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString &ConnString,
                             bool ValidaAdmin, bool MuestraError)
{
    data::OpenServerADODB(*this, PideParametrosSQL, int(lCursor), ConnString, ValidaAdmin,
                          MuestraError);
}

void DB_Dll::OpenLocalADODB(const QString &ConnString, const QString &CadenaID,
                            const QString &CadenaPWD)
{
    data::OpenLocalADODB(*this, ConnString, CadenaID, CadenaPWD);
}

// ---- Error dialog ----

QVariant DB_Dll::ArchivoErrores() const
{
    return QVariant(gLogErr);
}

void DB_Dll::setArchivoErrores(const QVariant &ruta)
{
    gLogErr = ruta.toString();
}

int DB_Dll::TratamientoErrores(const platform::VbError &CodErr, std::optional<int> Botones,
                               const QString &Rutina)
{
    try {
        return TratamientoErroresDll(CodErr, Botones, Rutina, gLogErr, platform::ProgramFolder());
    } catch (const platform::VbError &) {
        // The handler runs with every error ignored; an unanswered report leaves.
        return 0;
    }
}

// ---- Table-name rules ----

QString DB_Dll::SS_TSinonimos(const QString &sql) const
{
    if (gEsAdmin)
        return removeAdminMarker(sql);
    // Only the statement's own words decide; a value that mentions the journal lines
    // changes nothing.
    if (!gConfidencialidad && contains(textOutsideLiterals(sql), QStringLiteral("MV_ASIENTOS")))
        return removeAdminMarker(sql);
    return rewriteOutsideLiterals(sql, rewriteSynonyms);
}

void DB_Dll::tratamientoMarcador(QString &sentencia) const
{
    // Words outside the literals are words of the whole text: without CREATE anywhere, the
    // statement only loses its marker, with no copy of it made to find its words.
    if (!platform::ContainsAsciiIgnoringCase(sentencia, QLatin1String("CREATE"))) {
        sentencia = removeAdminMarker(sentencia);
        return;
    }
    const QString palabras = textOutsideLiterals(sentencia);
    const bool createDrop =
        contains(palabras, QStringLiteral("CREATE")) && contains(palabras, QStringLiteral("DROP"));
    const bool marcador = contains(palabras, QStringLiteral("@ADMIN_"));
    if (!createDrop) {
        sentencia = removeAdminMarker(sentencia);
    } else if (!contains(palabras, QStringLiteral("DELETE"))) {
        sentencia = marcador ? removeAdminMarker(sentencia) : SS_TSinonimos(sentencia);
    } else if (marcador) {
        sentencia = removeAdminMarker(sentencia);
    }
}

bool DB_Dll::esOracle() const
{
    return m_cnn && contains(m_cnn->ConnectionString(), QStringLiteral("ORACLE"));
}

// ---- Recordsets ----

void DB_Dll::CierraRecordset(ado::Recordset &LrcsTemp)
{
    platform::RunSteps({[&] {
                           if (LrcsTemp.State() == ado::adStateClosed)
                               return;
                           try {
                               LrcsTemp.Close();
                           } catch (const platform::VbError &e) {
                               if (e.Number != ado::adErrIllegalOperation)
                                   throw;
                               // A pending edit blocks the close: drop the edit, then close.
                               try {
                                   LrcsTemp.CancelUpdate();
                               } catch (const platform::VbError &) {
                                   platform::logCaught(lcData(), "CierraRecordset: cancel");
                               }
                               try {
                                   if (LrcsTemp.State() != ado::adStateClosed)
                                       LrcsTemp.Close();
                               } catch (const platform::VbError &) {
                                   platform::logCaught(lcData(), "CierraRecordset: close");
                               }
                           }
                       }},
                       [&](const platform::VbError &e) {
                           return TratamientoErrores(e, std::nullopt,
                                                     QStringLiteral("CierraRecordset"));
                       });
}

namespace {

// Whether a connection string names Oracle past its first character; the answer for the
// last string seen is kept, as every recordset opened asks it of the same string.
bool nombraOracle(const QString &cadena)
{
    static QString ultima;
    static bool nombra = false;
    if (cadena != ultima) {
        ultima = cadena;
        nombra = platform::InStr(cadena, QStringLiteral("ORACLE")) > 1;
    }
    return nombra;
}

} // namespace

void DB_Dll::AbrirRecordset(const QString &SentenciaSQL, ado::Recordset &LRCS,
                            ado::Connection *Conexionactiva, long CursorType, long LockType,
                            long Options, bool ConvOracle)
{
    QString sentencia = SentenciaSQL;
    AbrirRecordset(sentencia, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle);
}

void DB_Dll::AbrirRecordset(QString &SentenciaSQL, ado::Recordset &LRCS,
                            ado::Connection *Conexionactiva, long CursorType, long LockType,
                            long Options, bool ConvOracle)
{
    (void)abrirRecordset(SentenciaSQL, nullptr, LRCS, Conexionactiva, CursorType, LockType,
                         Options, ConvOracle);
}

void DB_Dll::AbrirRecordset(const QString &SentenciaSQL, const QVariantList &Valores,
                            ado::Recordset &LRCS, ado::Connection *Conexionactiva, long CursorType,
                            long LockType, bool ConvOracle)
{
    QString sentencia = SentenciaSQL;
    (void)abrirRecordset(sentencia, &Valores, LRCS, Conexionactiva, CursorType, LockType, -1,
                         ConvOracle);
}

// Both opens: the text under the table-name rules, then the open, under the recovery of a
// lost link. Bound values reach the recordset as they are.
std::optional<platform::VbError>
DB_Dll::abrirRecordset(QString &SentenciaSQL, const QVariantList *valores, ado::Recordset &LRCS,
                       ado::Connection *Conexionactiva, long CursorType, long LockType,
                       long Options, bool ConvOracle)
{
    const QString rutina = QStringLiteral("AbrirRecordset");
    int reaperturas = 0;
    std::optional<platform::VbError> fallo;
    const auto handler = [&](const platform::VbError &e) -> int {
        fallo = e;
        int r = ManejaErrorConexion(e.Number, m_reintentosAbrir, rutina);
        // A statement that fails again after each successful reopen is reported.
        if (r == 1 && ++reaperturas > kMaxReaperturas)
            r = 0;
        if (r == 1)
            return platform::ActionRetry;
        if (r == 2)
            platform::EndProgram();
        if (r == 0)
            return util().TrataError(e, std::nullopt, rutina);
        return 0;
    };
    const bool completo = platform::RunSteps(
        {
            [&] {
                // A recordset kept closed between reads has nothing to close.
                if (LRCS.State() != ado::adStateClosed)
                    CierraRecordset(LRCS);
            },
            [&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); },
            [&] {
                if (!AsegurarConexion())
                    throw platform::VbError(
                        ado::adErrAppDefined,
                        QStringLiteral("No hay conexión con la base de datos."),
                        QStringLiteral("DB_Dll"));
            },
            [&] {
                ado::Connection &conexion = Conexionactiva ? *Conexionactiva : gCnn();
                const bool oracle = ConvOracle && nombraOracle(gCnn().ConnectionString());
                const QString texto = oracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL;
                if (valores)
                    LRCS.Open(texto, *valores, conexion, int(CursorType), int(LockType));
                else
                    LRCS.Open(texto, conexion, int(CursorType), int(LockType), Options);
                fallo.reset();
            },
        },
        handler);
    // Posted events run after every open, the window system's at most every 4 ms: a full
    // pass after every open put the rule checks on the 5,000-account bench company past their
    // 1.5x goal (ValidaImputable 1.57x-1.66x, ValidaTitulo 1.73x-1.81x the raw look-up, against
    // 1.28x-1.34x and 1.37x-1.42x throttled). The look-up control's keystroke, on its own
    // connection, measured the same either way (5.4x-5.7x its raw floor at p50).
    if (completo)
        platform::DoEventsWhenDue();
    return LRCS.State() == ado::adStateClosed ? fallo : std::nullopt;
}

// ---- Statements ----

void DB_Dll::EjecutaConsultaSQL(const QString &SentenciaSQL, long *RecordsAffected,
                                ado::Recordset *LRCS)
{
    QString sentencia = SentenciaSQL;
    EjecutaConsultaSQL(sentencia, RecordsAffected, LRCS);
}

// The system's form: a failure stays in the connection's Errors, where the provider left
// it, and the caller's count is written as the statement reports it.
void DB_Dll::EjecutaConsultaSQL(QString &SentenciaSQL, long *RecordsAffected, ado::Recordset *LRCS)
{
    long afectados = 0;
    (void)ejecutaConsulta(SentenciaSQL, RecordsAffected ? *RecordsAffected : afectados, LRCS,
                          false);
}

void DB_Dll::EjecutaConsultaSQL(const QString &SentenciaSQL, const QVariantList &Valores,
                                long *RecordsAffected)
{
    QString sentencia = SentenciaSQL;
    long afectados = 0;
    (void)ejecutaConsulta(sentencia, RecordsAffected ? *RecordsAffected : afectados, nullptr,
                          false, &Valores);
}

void DB_Dll::EjecutaConsultaRSQL(const QString &SentenciaSQL, long *RecordsAffected,
                                 ado::Recordset *LRCS)
{
    QString sentencia = SentenciaSQL;
    EjecutaConsultaRSQL(sentencia, RecordsAffected, LRCS);
}

void DB_Dll::EjecutaConsultaRSQL(QString &SentenciaSQL, long *RecordsAffected,
                                 ado::Recordset *LRCS)
{
    long afectados = 0;
    // The runner has told the user of the failure itself; it is logged here, outside any
    // catch (so not through logCaught, which would end the program with nothing to read).
    if (const std::optional<StatementFailure> fallo = ejecutaConsulta(
            SentenciaSQL, RecordsAffected ? *RecordsAffected : afectados, LRCS, true))
        qCWarning(lcData()).nospace()
            << "EjecutaConsultaRSQL: error " << fallo->Number << " " << fallo->Description;
}

namespace {

// The typed form hands the failure, with the provider's entries, to its caller: nothing is
// left on the connection to be looked up afterwards.
DB_Dll::StatementResult entregado(ado::Connection &cnn, DB_Dll::StatementResult r)
{
    if (r.failure)
        cnn.errors().Clear();
    return r;
}

} // namespace

DB_Dll::StatementResult DB_Dll::execute(QString &SentenciaSQL, ado::Recordset *LRCS)
{
    StatementResult r;
    r.failure = ejecutaConsulta(SentenciaSQL, r.recordsAffected, LRCS, false);
    return entregado(gCnn(), std::move(r));
}

DB_Dll::StatementResult DB_Dll::execute(const QString &SentenciaSQL)
{
    QString sentencia = SentenciaSQL;
    return execute(sentencia);
}

DB_Dll::StatementResult DB_Dll::execute(const QString &SentenciaSQL, const QVariantList &Valores)
{
    QString sentencia = SentenciaSQL;
    StatementResult r;
    r.failure = ejecutaConsulta(sentencia, r.recordsAffected, nullptr, false, &Valores);
    return entregado(gCnn(), std::move(r));
}

int DB_Dll::preguntaConexionPerdida()
{
    const QString br = QStringLiteral("\r\n");
    const QString texto = br + br + br
        + QStringLiteral("Se perdio la conexion con la base de datos ") + gDB().gDBName + br
        + QStringLiteral(" Servidor ") + gDB().gServidor + br + br
        + QStringLiteral("Elija SI para reintentar conectarse") + br
        + QStringLiteral("Elija NO para cerrar la aplicacion") + br + br + br;
    return platform::MsgBox(texto, platform::vbCritical | platform::vbYesNo,
                            QStringLiteral("AVISO AL OPERADOR"));
}

// Runs the statement once and reports how it failed; it never asks nor reconnects. The
// failure says whether the statement held a transaction, as the connection knows it.
std::optional<DB_Dll::StatementFailure>
DB_Dll::runOnce(QString &sentencia, long &ra, ado::Recordset *lrcs, const QVariantList *valores)
{
    try {
        if (valores) {
            gCnn().Execute(sentencia, *valores, &ra);
        } else if (esOracle()) {
            EjecutaScriptOracle(sentencia, ra);
        } else {
            ado::Recordset rs = gCnn().Execute(sentencia, &ra, -1);
            if (lrcs)
                *lrcs = std::move(rs);
        }
        return std::nullopt;
    } catch (const platform::VbError &e) {
        return e;
    }
}

namespace {

// A text about a transaction (a batch with its BEGIN TRANSACTION, a COMMIT or ROLLBACK
// TRANSACTION alone): it is never run again after a lost link, and the remote runner tells
// none of its failures.
bool hablaDeTransaccion(const QString &sentencia)
{
    return sentencia.contains(QLatin1String("TRANS"), Qt::CaseInsensitive);
}

} // namespace

void DB_Dll::reportRemoteFailure(const StatementFailure &fallo, const QString &sentencia)
{
    const bool silencioso = fallo.Number == ado::adErrProviderFailed
        || fallo.Number == ado::adErrSyntax || fallo.Number == ado::adErrTableMissing
        || fallo.Number == ado::adErrIntegrity || hablaDeTransaccion(sentencia);
    if (!silencioso)
        platform::MsgBox(fallo.Description, platform::vbCritical,
                         QStringLiteral("Aviso al operador!!!"));
}

// The link was lost: reopen, a bounded number of times, silently first, then asking the
// user each time it fails again (No ends the program). True when the statement is to run
// again, which is only with the link open (gOpenFlag); the errors of the last attempt stay
// when it is not.
bool DB_Dll::recoverLostLink(qint16 &intentos, int &reejecuciones)
{
    if (++reejecuciones > kMaxReaperturas)
        return false;
    ReintentaConectar();
    if (gOpenFlag)
        return ++intentos < 3;
    while (!gOpenFlag) {
        ReintentaConectar();
        if (gOpenFlag || ++intentos < 3)
            continue;
        if (!askOnLostLink)
            return false;
        // From the third failed reopen on, each further failure asks again.
        while (!gOpenFlag) {
            if (preguntaConexionPerdida() != platform::vbYes)
                platform::EndProgram();
            ReintentaConectar();
        }
    }
    return true;
}

// Both statement runners. The failure read is that of the connection that ran the
// statement, so one instance's failure never decides for another.
std::optional<DB_Dll::StatementFailure> DB_Dll::ejecutaConsulta(QString &sentencia, long &ra,
                                                                ado::Recordset *lrcs, bool remota,
                                                                const QVariantList *valores)
{
    tratamientoMarcador(sentencia);
    if (remota && !esOracle() && !AsegurarConexion()) {
        platform::MsgBox(QStringLiteral("No hay conexión con el servidor. "
                                        "Intentá de nuevo en unos segundos."),
                         platform::vbExclamation);
        return platform::VbError(ado::adErrInvalidConnection,
                                 QStringLiteral("No hay conexión con el servidor."),
                                 QStringLiteral("DB_Dll"));
    }
    qint16 intentos = 0;
    int reejecuciones = 0;

    for (;;) {
        std::optional<StatementFailure> fallo = runOnce(sentencia, ra, lrcs, valores);
        // A value too long for its column makes the statement fail: it is reported as a
        // failure, so no caller takes it for success.
        if (!fallo || fallo->kind() == StatementFailure::Kind::Truncation)
            return fallo;
        if (remota) {
            reportRemoteFailure(*fallo, sentencia);
            return fallo;
        }
        // A text holding "TRANS" is never run again. The connection's transaction state is
        // asked too: a statement inside a transaction an earlier text opened holds no such
        // word, and run alone on the reopened link it would be applied outside what the
        // caller commits or rolls back.
        if (fallo->kind() != StatementFailure::Kind::LinkLost || hablaDeTransaccion(sentencia)
            || fallo->InTransaction || !recoverLostLink(intentos, reejecuciones))
            return fallo;
    }
}

} // namespace data
