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
    if (!contains(sentencia, QStringLiteral("CREATE"))) {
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
    abrirRecordset(SentenciaSQL, nullptr, LRCS, Conexionactiva, CursorType, LockType, Options,
                   ConvOracle);
}

void DB_Dll::AbrirRecordset(const QString &SentenciaSQL, const QVariantList &Valores,
                            ado::Recordset &LRCS, ado::Connection *Conexionactiva, long CursorType,
                            long LockType, bool ConvOracle)
{
    QString sentencia = SentenciaSQL;
    abrirRecordset(sentencia, &Valores, LRCS, Conexionactiva, CursorType, LockType, -1,
                   ConvOracle);
}

// Both opens: the text under the table-name rules, then the open, under the recovery of a
// lost link. Bound values reach the recordset as they are.
void DB_Dll::abrirRecordset(QString &SentenciaSQL, const QVariantList *valores,
                            ado::Recordset &LRCS, ado::Connection *Conexionactiva, long CursorType,
                            long LockType, long Options, bool ConvOracle)
{
    const QString rutina = QStringLiteral("AbrirRecordset");
    int reaperturas = 0;
    const auto handler = [&](const platform::VbError &e) -> int {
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
            [&] { CierraRecordset(LRCS); },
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
            },
        },
        handler);
    if (completo)
        platform::DoEventsWhenDue();
}

// ---- Statements ----

void DB_Dll::EjecutaConsultaSQL(const QString &SentenciaSQL, long *RecordsAffected,
                                ado::Recordset *LRCS)
{
    QString sentencia = SentenciaSQL;
    ejecutaConsulta(sentencia, RecordsAffected, LRCS, false);
}

void DB_Dll::EjecutaConsultaSQL(QString &SentenciaSQL, long *RecordsAffected, ado::Recordset *LRCS)
{
    ejecutaConsulta(SentenciaSQL, RecordsAffected, LRCS, false);
}

void DB_Dll::EjecutaConsultaSQL(const QString &SentenciaSQL, const QVariantList &Valores,
                                long *RecordsAffected)
{
    QString sentencia = SentenciaSQL;
    ejecutaConsulta(sentencia, RecordsAffected, nullptr, false, &Valores);
}

void DB_Dll::EjecutaConsultaRSQL(const QString &SentenciaSQL, long *RecordsAffected,
                                 ado::Recordset *LRCS)
{
    QString sentencia = SentenciaSQL;
    ejecutaConsulta(sentencia, RecordsAffected, LRCS, true);
}

void DB_Dll::EjecutaConsultaRSQL(QString &SentenciaSQL, long *RecordsAffected,
                                 ado::Recordset *LRCS)
{
    ejecutaConsulta(SentenciaSQL, RecordsAffected, LRCS, true);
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

// A statement whose own text opens or ends a transaction (the audited batch and its
// COMMIT/ROLLBACK): the connection cannot know that before the text has run, and after a
// lost link it knows nothing at all, so the text is what tells.
bool DB_Dll::textHandlesTransaction(const QString &sentencia)
{
    return contains(sentencia, QStringLiteral("TRANS"));
}

// Runs the statement once and reports how it failed; it never asks nor reconnects.
// `enTransaccion` is read only when the statement left errors, which is seldom.
std::optional<DB_Dll::StatementFailure> DB_Dll::runOnce(QString &sentencia, long &ra,
                                                        ado::Recordset *lrcs,
                                                        const QVariantList *valores,
                                                        const std::function<bool()> &enTransaccion)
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
        ado::Errors &errores = gCnn().errors();
        if (errores.Count() >= 1 && errores.Count() <= 2
            && errores.Item(0).NativeError == ado::nativeTruncation && !enTransaccion())
            errores.Clear();
        return std::nullopt;
    } catch (const platform::VbError &e) {
        StatementFailure fallo{StatementFailure::Other, e.Number, e.Description, enTransaccion()};
        const ado::Errors &errores = gCnn().errors();
        // Inside a transaction the provider's errors decide nothing here: they stay for
        // the caller, who rolls back.
        const long nativo =
            errores.Count() > 0 && !fallo.inTransaction ? errores.Item(0).NativeError : 0;
        if (nativo == ado::nativeTruncation)
            fallo.kind = StatementFailure::Truncated;
        else if (nativo == ado::nativeLinkLost)
            fallo.kind = StatementFailure::LinkLost;
        return fallo;
    }
}

void DB_Dll::reportRemoteFailure(const StatementFailure &fallo)
{
    const bool silencioso = fallo.number == ado::adErrProviderFailed
        || fallo.number == ado::adErrSyntax || fallo.number == ado::adErrTableMissing
        || fallo.number == ado::adErrIntegrity || fallo.inTransaction;
    if (!silencioso)
        platform::MsgBox(fallo.description, platform::vbCritical,
                         QStringLiteral("Aviso al operador!!!"));
}

// The link was lost: reopen, a bounded number of times, silently first, then asking the
// user each time it fails again (No ends the program). True when the statement is to run
// again; the errors of the last attempt stay when it is not.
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

// Both statement runners. The errors read are those of the connection that ran the
// statement, so one instance's failure never decides for another.
void DB_Dll::ejecutaConsulta(QString &sentencia, long *recordsAffected, ado::Recordset *lrcs,
                             bool remota, const QVariantList *valores)
{
    tratamientoMarcador(sentencia);
    if (remota && !esOracle() && !AsegurarConexion()) {
        platform::MsgBox(QStringLiteral("No hay conexión con el servidor. "
                                        "Intentá de nuevo en unos segundos."),
                         platform::vbExclamation);
        return;
    }
    // Taken before the statement runs: a lost link forgets the transaction it held.
    const bool transaccionAbierta = gCnn().inTransaction();
    const auto enTransaccion = [&] {
        return transaccionAbierta || textHandlesTransaction(sentencia);
    };
    long afectados = 0;
    long &ra = recordsAffected ? *recordsAffected : afectados;
    qint16 intentos = 0;
    int reejecuciones = 0;

    for (;;) {
        const std::optional<StatementFailure> fallo =
            runOnce(sentencia, ra, lrcs, valores, enTransaccion);
        // A value too long for its column makes the statement fail: its errors stay in
        // the list, so no caller takes the failure for success.
        if (!fallo || fallo->kind == StatementFailure::Truncated)
            return;
        if (remota) {
            reportRemoteFailure(*fallo);
            return;
        }
        // Any other failure: the provider's errors stay for the caller.
        if (fallo->kind != StatementFailure::LinkLost || !recoverLostLink(intentos, reejecuciones))
            return;
    }
}

} // namespace data
