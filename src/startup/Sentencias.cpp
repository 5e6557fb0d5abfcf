#include "startup/Sentencias.h"

#include "startup/KXStuffContable.h"
#include "startup/Log.h"

#include "ado/Ado.h"
#include "data/AvisosBase.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"
#include "suite/UtilSistema.h"
#include "suite/VentanaProgreso.h"

#include <QDateTime>

#include <algorithm>
#include <functional>

namespace startup {

std::vector<CampoValor> gCamposValores;

namespace {

std::function<void(bool)> &commitHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

const QChar kCR(u'\r');

QString unidos(const std::vector<CampoValor> &campos, bool nombres)
{
    QString texto;
    bool primero = true;
    for (const CampoValor &c : campos) {
        // The empty element a finished statement leaves behind is no column.
        if (c.Campo.isEmpty())
            continue;
        if (!primero)
            texto += u',';
        texto += nombres ? c.Campo : c.Valor;
        primero = false;
    }
    return texto;
}

QString literal(const QVariant &valor)
{
    return data::gDB().SQLValue(valor, QStringLiteral("'")).toString();
}

// The current time to the minute, as the audit and error rows keep it.
QDateTime ahoraAlMinuto()
{
    return platform::NowCutTo(60);
}

struct FalloLote {
    long nativo = 0;
    QString mensaje;
};

// The failure as its error tells it: the provider's entries when it has them, else the
// error itself.
FalloLote falloDe(const platform::VbError &error)
{
    FalloLote f;
    const std::vector<platform::ProviderError> &errores = error.Provider;
    const size_t n = errores.size();
    if (n > 0) {
        const platform::ProviderError &primero = errores.front();
        f.nativo = primero.NativeError != 0 ? primero.NativeError : primero.Number;
        const auto linea = [](const platform::ProviderError &e) {
            return QString::number(e.NativeError) + QStringLiteral(" : ") + e.Description
                + QStringLiteral("\r\n");
        };
        if (n == 1) {
            f.mensaje = linea(primero);
        } else {
            for (size_t i = 0; i + 1 < n; ++i)
                f.mensaje += linea(errores[i]);
        }
    } else {
        f.nativo = error.Number;
        f.mensaje = QString::number(error.Number) + QStringLiteral(" : ") + error.Description
            + QStringLiteral("\r\n");
    }
    if (f.nativo == 0)
        f.nativo = ado::adErrProviderFailed;
    return f;
}

// Runs one text on the main connection, the text as sent written back; the failure it met,
// if any.
std::optional<platform::VbError> ejecuta(QString &texto)
{
    try {
        return data::gDB().execute(texto).failure;
    } catch (const platform::VbError &e) {
        return e;
    }
}

} // namespace

bool EsIdentificadorSimple(const QString &nombre)
{
    if (nombre.isEmpty() || nombre.at(0).isDigit())
        return false;
    return std::all_of(nombre.begin(), nombre.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    });
}

QString NombreSql(const QString &nombre)
{
    if (EsIdentificadorSimple(nombre)
        || (nombre.startsWith(QLatin1Char('[')) && nombre.endsWith(QLatin1Char(']'))))
        return nombre;
    return QLatin1Char('[') + QString(nombre).replace(QStringLiteral("]"), QStringLiteral("]]"))
        + QLatin1Char(']');
}

void AgregaCampo(const QString &Campo, const QVariant &Valor, const QString &Delimitador,
                 bool NuevaLista, bool TextoNuloEsNull)
{
    if (NuevaLista)
        gCamposValores.assign(1, CampoValor());
    else if (gCamposValores.empty())
        platform::VbError::raise(platform::vbErrSubscriptOutOfRange);
    else
        gCamposValores.emplace_back();
    CampoValor &nuevo = gCamposValores.back();
    nuevo.Campo = Campo;
    const QString texto = Valor.isNull() ? QString() : Valor.toString();
    if (TextoNuloEsNull && !Valor.isNull()
        && texto.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        nuevo.Valor = QStringLiteral("Null");
        return;
    }
    data::DB_Dll &db = data::gDB();
    if (Delimitador == QLatin1String("'") || Delimitador == QLatin1String("@")) {
        nuevo.Valor = db.SQLValue(Valor, Delimitador).toString();
    } else if (Valor.isNull()) {
        nuevo.Valor = QStringLiteral("NULL");
    } else {
        // A bare value must be a number: anything else is kept a literal so that it can
        // never become part of the statement.
        nuevo.Valor = platform::IsNumeric(texto)
            ? db.SQLValue(Valor, QStringLiteral("@")).toString()
            : literal(Valor);
    }
}

void AgregaCampoRs(ado::Recordset &rs, QString &Campo, const QVariant &Valor, bool NuevaLista,
                   bool TextoNuloEsNull)
{
    Campo.remove(u'[');
    Campo.remove(u']');
    ado::Field &campo = rs.Fields(Campo);
    const int tipo = campo.Type();
    data::DB_Dll &db = data::gDB();
    const QString texto = Valor.isNull() ? QString() : Valor.toString();

    if (db.ADOText(tipo)) {
        if (platform::Trim(texto).isEmpty()) {
            AgregaCampo(Campo, QStringLiteral("NULL"), QStringLiteral("'"), NuevaLista);
        } else if (campo.DefinedSize() < 30) {
            // Codes are stored right-aligned and blank-padded to the column width.
            AgregaCampo(Campo, suite::utilGeneral().AlineaDerecha(texto, int(campo.DefinedSize())),
                        QStringLiteral("'"), NuevaLista, TextoNuloEsNull);
        } else {
            AgregaCampo(Campo, platform::Trim(texto), QStringLiteral("'"), NuevaLista,
                        TextoNuloEsNull);
        }
    } else if (db.ADONumeric(tipo)) {
        AgregaCampo(Campo, Valor, QStringLiteral("@"), NuevaLista);
    } else if (db.ADOBoolean(tipo)) {
        AgregaCampo(Campo, EsVerdadero(texto) ? QStringLiteral("1") : QStringLiteral("0"),
                    QStringLiteral("'"), NuevaLista);
    } else if (db.ADOCurrency(tipo)) {
        AgregaCampo(Campo, Valor, QStringLiteral("@"), NuevaLista);
    } else if (db.adodate(tipo)) {
        const bool esFecha = Valor.typeId() == QMetaType::QDate
            || Valor.typeId() == QMetaType::QDateTime
            || platform::DateTimeFromText(texto).has_value();
        if (esFecha)
            AgregaCampo(Campo, Valor, QStringLiteral("'"), NuevaLista);
        else
            AgregaCampo(Campo, QStringLiteral("NULL"), QStringLiteral("'"), NuevaLista);
    } else {
        AgregaCampo(Campo, Valor, QStringLiteral("'"), NuevaLista, TextoNuloEsNull);
    }
}

void ArmaSentencia(std::vector<CampoValor> &Campos, QStringList &Sentencias, const QString &Tabla,
                   bool EsUpdate, QString &Condicion)
{
    QString sentencia;
    if (EsUpdate) {
        QString asignaciones;
        bool primero = true;
        for (const CampoValor &c : Campos) {
            if (c.Campo.isEmpty())
                continue;
            if (!primero)
                asignaciones += u',';
            asignaciones += c.Campo + QStringLiteral(" = ") + c.Valor;
            primero = false;
        }
        if (!Condicion.contains(QLatin1String("WHERE"), Qt::CaseInsensitive))
            Condicion = QStringLiteral(" WHERE ") + Condicion;
        sentencia = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + asignaciones
            + u' ' + Condicion;
    } else {
        sentencia = QStringLiteral("INSERT INTO ") + Tabla + u' ';
        std::vector<CampoValor> copia = Campos;
        ArmaInsert(sentencia, copia, false);
    }
    if (Sentencias.isEmpty())
        Sentencias.append(QString());
    Sentencias.last() = sentencia;
    Sentencias.append(QString());
    Campos.assign(1, CampoValor());
}

void ArmaInsert(QString &Sentencia, std::vector<CampoValor> &Campos, bool Limpia)
{
    Sentencia += u'(' + unidos(Campos, true) + QStringLiteral(")") + QStringLiteral(" VALUES (")
        + unidos(Campos, false) + u')';
    if (Limpia)
        Campos.clear();
}

QString TextoLote(const QStringList &Sentencias)
{
    QString cuerpo;
    for (const QString &s : Sentencias) {
        if (platform::Trim(s).isEmpty())
            continue;
        cuerpo += kCR + s;
    }
    return QStringLiteral("BEGIN TRANSACTION ") + kCR + kCR + cuerpo + kCR;
}

namespace {

// A step of a transaction; the failure it met, if any.
using Paso = std::function<std::optional<platform::VbError>()>;

// One transaction as the batch runner takes it: the text its error row keeps (as the
// statements left it once run; written only when a failure needs the row), its statements
// (run inside the transaction they open), its COMMIT and its ROLLBACK; and, for a COMMIT
// whose reply was lost with the link, whether the reopened link finds the save in the
// database (none when that cannot be told).
struct Transaccion {
    std::function<QString()> texto;
    Paso cuerpo, confirma, deshace;
    std::function<std::optional<bool>()> comprueba = [] { return std::optional<bool>(); };
};

// A call of the connection as a step: what it raised, if anything.
std::optional<platform::VbError> llamada(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::VbError &e) {
        return e;
    }
    return std::nullopt;
}

// Writes the AUX_ERR row of a failed batch and tells the user `aviso`; a failure to write the
// row is raised after the message is shown: the row is lost, and the caller is told so.
void registraYAvisa(const Transaccion &t, const FalloLote &fallo, const QString &aviso, int icono)
{
    suite::VentanaProgreso &progreso = suite::ventanaProgreso();
    const bool mostrar = !platform::Trim(aviso).isEmpty();
    try {
        RegistraErrorSQL(t.texto(), platform::ExeName(), fallo.nativo, fallo.mensaje);
    } catch (const platform::VbError &) {
        progreso.CierraProgreso();
        if (mostrar)
            platform::MsgBox(aviso, icono, QStringLiteral("Aviso al Operador!"));
        throw;
    }
    if (mostrar)
        platform::MsgBox(aviso, icono, QStringLiteral("Aviso al Operador!"));
    progreso.CierraProgreso();
}

// The link was lost inside the transaction, which went with it: the server keeps nothing it
// had not committed. The link is reopened through the data layer's recovery, which asks the
// user when it cannot reopen silently. Before the COMMIT nothing is saved; at the COMMIT the
// server may have committed before its reply was lost, so the reopened link is asked whether
// the save is in, and a save found in is a committed batch. The user is told which in words
// of the program's own (the batch's failure is otherwise told in the driver's text; a save
// whose COMMIT reply was lost was then told as failed, and saved again it met its own
// change as another user's).
BatchOutcome enlacePerdido(const Transaccion &t, const FalloLote &fallo, bool enConfirmacion,
                           BatchOutcome resultado)
{
    const bool reabierto = data::gDB().RecuperaEnlacePerdido();
    std::optional<bool> guardado = false;
    if (enConfirmacion)
        guardado = reabierto ? t.comprueba() : std::nullopt;
    const QString perdida = QStringLiteral("Se perdió la conexión con la base de datos ");
    if (guardado == true) {
        qCWarning(lcStartup) << "the COMMIT's reply was lost with the link; the save was found"
                                " in the database:"
                             << fallo.nativo << fallo.mensaje;
        suite::ventanaProgreso().CierraProgreso();
        platform::MsgBox(perdida
                             + QStringLiteral("al confirmar la grabación. Al reconectar se "
                                              "comprobó que los cambios quedaron grabados."),
                         platform::vbInformation, QStringLiteral("Aviso al Operador!"));
        return BatchOutcome{};
    }
    QString aviso;
    if (!enConfirmacion)
        aviso = perdida
            + QStringLiteral("mientras se grababa. No se grabó ningún cambio: puede grabar de "
                             "nuevo.");
    else if (guardado == false)
        aviso = perdida
            + QStringLiteral("al confirmar la grabación. Al reconectar se comprobó que los "
                             "cambios no se grabaron: puede grabar de nuevo.");
    else
        aviso = perdida
            + QStringLiteral("al confirmar la grabación y no se pudo comprobar si los cambios "
                             "quedaron grabados. Revise los datos antes de grabar de nuevo.");
    if (!reabierto) {
        // No link to write the error row on: the log keeps it.
        qCWarning(lcStartup) << "batch failed on a lost link that could not be reopened:"
                             << fallo.nativo << fallo.mensaje;
        suite::ventanaProgreso().CierraProgreso();
        platform::MsgBox(aviso, platform::vbCritical, QStringLiteral("Aviso al Operador!"));
        return resultado;
    }
    registraYAvisa(t, fallo, aviso, platform::vbCritical);
    return resultado;
}

BatchOutcome corre(const Transaccion &t, const BatchOptions &opciones)
{
    suite::VentanaProgreso &progreso = suite::ventanaProgreso();

    const int cancelaciones = data::CancelacionesBaseOcupada();
    std::optional<platform::VbError> error = t.cuerpo();
    if (!error && opciones.inTransaction) {
        try {
            opciones.inTransaction();
        } catch (const platform::VbError &e) {
            // Told and recorded below as the batch's failure.
            error = e;
        }
    }
    bool enConfirmacion = false;
    if (!error) {
        if (commitHook())
            commitHook()(false);
        enConfirmacion = true;
        error = t.confirma();
        if (!error && commitHook())
            error = llamada([] { commitHook()(true); });
        if (!error) {
            progreso.CierraProgreso();
            return BatchOutcome{};
        }
    }

    progreso.CierraProgreso();
    const FalloLote fallo = falloDe(*error);
    // A duplicate key the caller asked to ignore (2627) leaves out only the box: the message
    // is kept for the AUX_ERR row, which with an emptied message would not say what failed,
    // and for the caller's outcome.
    const bool sinAviso = (opciones.ignoreDuplicate && fallo.nativo == ado::nativeDuplicateKey)
        || (opciones.silentNative != 0 && fallo.nativo == opciones.silentNative);
    BatchOutcome resultado;
    resultado.status = fallo.nativo == kFilaCambiada ? BatchOutcome::Status::RowChanged
                                                     : BatchOutcome::Status::Failed;
    resultado.number = fallo.nativo;
    resultado.message = fallo.mensaje;
    // A link the driver found dead and closed is lost too, whatever the call said of it.
    if (error->kind() == platform::VbError::Kind::LinkLost
        || data::gDB().gCnn().State() != ado::adStateOpen)
        return enlacePerdido(t, fallo, enConfirmacion, resultado);

    // A COMMIT that fails otherwise leaves nothing saved: a failed batch like any other.
    if (const auto fallido = t.deshace())
        qCDebug(lcStartup) << "rollback of the failed batch:" << fallido->Description;
    if (data::CancelacionesBaseOcupada() != cancelaciones) {
        // The user cancelled at "Base de datos ocupada" and knows nothing was saved; the
        // error row would only meet the held database again.
        qCWarning(lcStartup) << "batch cancelled on a busy database:" << fallo.nativo
                             << fallo.mensaje;
        progreso.CierraProgreso();
        return resultado;
    }
    // The user still learns why the save failed before the caller hears of the row, on a
    // full disk too.
    registraYAvisa(t, fallo, sinAviso ? QString() : fallo.mensaje, platform::vbCritical);
    return resultado;
}

// A text run on the main connection, as a step of a transaction.
Paso texto(const QString &sentencia)
{
    return [sentencia] {
        QString t = sentencia;
        return ejecuta(t);
    };
}

} // namespace

BatchOutcome EjecutaLote(const QStringList &Sentencias, const BatchOptions &opciones)
{
    // The error row keeps the text as it was sent (the data object resolves its markers).
    QString lote = TextoLote(Sentencias);
    return corre({[&lote] { return lote; }, [&lote] { return ejecuta(lote); },
                  texto(QStringLiteral("COMMIT TRANSACTION")),
                  texto(QStringLiteral("ROLLBACK TRANSACTION"))},
                 opciones);
}

QString TextoLoteLigado(const std::vector<BoundStatement> &Sentencias)
{
    QStringList textos;
    for (const BoundStatement &s : Sentencias) {
        QString texto = s.texto;
        if (!s.valores.isEmpty() && !platform::Trim(texto).isEmpty()) {
            QStringList valores;
            for (const QVariant &v : s.valores)
                valores << data::gDB().SQLValue(v, QStringLiteral("'")).toString();
            texto += QStringLiteral(" -- ") + valores.join(QStringLiteral(", "));
        }
        textos << texto;
    }
    return TextoLote(textos);
}

namespace {

// Whether the company has the action rows' table, looked up once per connection (and again
// after the row failed): a company without it saves without the row. A look-up that fails
// answers "unknown" (true, not kept): the row is then tried, and its failure passed over like
// a refusal.
struct TablaAcciones {
    quint64 conexion = 0; // the connection it was looked up on
    bool hay = true;
};
TablaAcciones &tablaAcciones()
{
    static TablaAcciones t;
    return t;
}

bool hayTablaAcciones()
{
    TablaAcciones &t = tablaAcciones();
    data::DB_Dll &db = data::gDB();
    const quint64 serie = db.gCnn().openSerial();
    if (serie != 0 && serie == t.conexion)
        return t.hay;
    try {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT CASE WHEN OBJECT_ID('V_MV_CPTEACCIONES') IS NULL THEN 0 "
                               "ELSE 1 END"),
                db.gCnn());
        t.hay = rs.State() != ado::adStateOpen || rs.EOF_() || rs.Fields(0).Value().toInt() != 0;
    } catch (const platform::VbError &) {
        platform::logCaught(lcStartup(), "looking up V_MV_CPTEACCIONES");
        return true;
    }
    t.conexion = serie;
    if (!t.hay)
        qCWarning(lcStartup) << "no V_MV_CPTEACCIONES in" << db.gDBName
                             << "- saves are kept without their action row";
    return t.hay;
}

// The action row of a save, found again after a COMMIT whose reply was lost with the link:
// the row and the save commit together, so the row found on the reopened link is the save
// found in, and the row missing is the save rolled back. It is named by the number the
// table gave it, read in the transaction, with the values its INSERT wrote, so neither an
// older row of the same account nor another workstation's is taken for it; no column of the
// table is added for it.
struct MarcaAccion {
    QString tipo;
    QString systemUser;
    QString usuario;
    QString pc;
    std::optional<qlonglong> id;

    // TC and IDCOMPROBANTE are left out: this program's rows all leave them empty, so the
    // index they lead would hand the look-up every row the program ever wrote, where MAX(ID)
    // walks the key down from the newest row and stops at the one just written.
    static QString condicion()
    {
        return QStringLiteral("SYSTEMUSER = ? AND TIPO_ACCION = ? AND USUARIO = ? AND PC = ?");
    }
    QVariantList valores() const { return {systemUser, tipo, usuario, pc}; }

    // Read right after the row's INSERT, in its transaction. A lost link fails the save as
    // any of its statements; any other failure only leaves the save without the means to be
    // found again (logged).
    std::optional<platform::VbError> lee()
    {
        id.reset();
        ado::Recordset rs;
        const std::optional<platform::VbError> e = llamada([&] {
            // The newest row of its values is the one just written, which this transaction
            // sees: numbers only grow.
            rs.Open(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTEACCIONES WHERE ") + condicion(),
                    valores(), data::gDB().gCnn());
            if (rs.State() == ado::adStateOpen && !rs.EOF_() && !rs.Fields(0).Value().isNull())
                id = rs.Fields(0).Value().toLongLong();
        });
        if (e && e->kind() == platform::VbError::Kind::LinkLost)
            return e;
        if (e)
            qCWarning(lcStartup) << "the action row's number was not read:" << e->Description;
        else if (!id)
            qCWarning(lcStartup) << "the action row just written was not found by its number";
        return std::nullopt;
    }

    // On the reopened link: whether the row is there; none when that cannot be told.
    std::optional<bool> encontrada() const
    {
        if (!id)
            return std::nullopt;
        try {
            ado::Recordset rs;
            rs.Open(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE ID = ? AND ")
                        + condicion(),
                    QVariantList{*id} + valores(), data::gDB().gCnn());
            if (rs.State() == ado::adStateOpen && !rs.EOF_())
                return rs.Fields(0).Value().toLongLong() > 0;
        } catch (const platform::VbError &) {
            platform::logCaught(lcStartup(), "looking for the action row of a save");
        }
        return std::nullopt;
    }
};

// The kind of action a save's row tells: "A" a new record, "M" a change, "B" a delete.
QString tipoAccion(const AccionComprobante &a)
{
    return a.EsNuevo   ? QStringLiteral("A")
        : a.Modificado ? QStringLiteral("M")
                       : QStringLiteral("B");
}

// The values of a save's action row that its mark names it by, read once for the row's
// INSERT and its look-ups alike.
MarcaAccion marcaDe(const AccionComprobante &a)
{
    const suite::UtilSistema &sistema = suite::utilSistema();
    return {tipoAccion(a), a.SystemUser, sistema.NombreUsuarioWindows(), sistema.NombreEquipo(),
            std::nullopt};
}

// A database another program holds (SQL Server's lock time-out, and the embedded engine's).
constexpr long kNativoBloqueo = 1222;

// The action row a save tried first in its transaction failed with `error`. A refused row
// (a trigger, a constraint, a table gone since it was looked up) never stops the save: the
// transaction, which holds nothing else yet, is rolled back and begun again by `reinicia`
// without the row. `cancelaciones` is CancelacionesBaseOcupada() before the row was tried.
// The error returned is the save's.
std::optional<platform::VbError> accionFallida(const platform::VbError &error, int cancelaciones,
                                               const Paso &reinicia)
{
    // The database's own state (a lost link, a database another program holds, a full disk,
    // a file this user may not write) fails the save as it would fail any of its statements:
    // only the row was refused here.
    const long nativo = error.Provider.empty() ? 0 : error.Provider.front().NativeError;
    if (error.kind() == platform::VbError::Kind::LinkLost || nativo == kNativoBloqueo
        || nativo == ado::nativeDiskFull || nativo == ado::nativeReadOnly
        || data::CancelacionesBaseOcupada() != cancelaciones)
        return error;
    const FalloLote f = falloDe(error);
    qCWarning(lcStartup) << "action row not written, the save goes on without it:" << f.nativo
                         << f.mensaje;
    // The table may have gone: the next save looks again.
    tablaAcciones().conexion = 0;
    return reinicia();
}

// The bound batch; with `marca` its first statement is a save's action row, which `marca`
// names and which never stops the save (accionFallida).
BatchOutcome correLigado(const std::vector<BoundStatement> &Sentencias,
                         std::optional<MarcaAccion> marca, const BatchOptions &opciones)
{
    data::DB_Dll &db = data::gDB();
    size_t desde = 0;
    const int cancelaciones = data::CancelacionesBaseOcupada();
    const bool conAccion = marca.has_value();
    const auto corrida = [&]() -> std::optional<platform::VbError> {
        for (size_t i = 0; i < Sentencias.size(); ++i) {
            const BoundStatement &s = Sentencias[i];
            if (platform::Trim(s.texto).isEmpty())
                continue;
            std::optional<platform::VbError> e;
            if (auto lanzado = llamada([&] { e = db.execute(s.texto, s.valores).failure; }))
                e = lanzado;
            if (!e && conAccion && i == 0)
                e = marca->lee();
            if (!e)
                continue;
            if (!conAccion || i != 0)
                return e;
            const Paso sinAccion = [&] {
                desde = 1;
                if (const auto r = llamada([&] { db.gCnn().RollbackTrans(); }))
                    qCDebug(lcStartup) << "rollback of the action row:" << r->Description;
                return llamada([&] { db.gCnn().BeginTrans(); });
            };
            if (auto fallo = accionFallida(*e, cancelaciones, sinAccion))
                return fallo;
        }
        return std::nullopt;
    };
    // The connection holds the transaction, so a lost link is never taken for a statement to
    // run again on its own.
    const auto cuerpo = [&]() -> std::optional<platform::VbError> {
        if (auto e = llamada([&] { db.gCnn().BeginTrans(); }))
            return e;
        return corrida();
    };
    return corre({[&] {
                      return TextoLoteLigado(std::vector<BoundStatement>(
                          Sentencias.begin() + std::ptrdiff_t(desde), Sentencias.end()));
                  },
                  cuerpo, [&] { return llamada([&] { db.gCnn().CommitTrans(); }); },
                  [&] { return llamada([&] { db.gCnn().RollbackTrans(); }); },
                  [&] { return marca ? marca->encontrada() : std::nullopt; }},
                 opciones);
}

} // namespace

BatchOutcome EjecutaLoteLigado(const std::vector<BoundStatement> &Sentencias,
                               const BatchOptions &opciones)
{
    return correLigado(Sentencias, std::nullopt, opciones);
}

void RegistraErrorSQL(const QString &Lote, const QString &Proceso, long NroError,
                      const QString &Mensaje)
{
    Q_UNUSED(Proceso)
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("select  top 1 * from AUX_ERR"), rs, nullptr, 2, 3, -1);
    rs.AddNew();
    rs.Fields(QStringLiteral("Proceso")).setValue(platform::ExeName());
    rs.Fields(QStringLiteral("fecha")).setValue(ahoraAlMinuto());
    rs.Fields(QStringLiteral("Error")).setValue(qlonglong(NroError));
    rs.Fields(QStringLiteral("Descripcion"))
        .setValue(suite::utilGeneral().CompletaLargo(Mensaje, 250));
    rs.Fields(QStringLiteral("sql")).setValue(Lote);
    rs.Fields(QStringLiteral("PC")).setValue(suite::utilSistema().NombreEquipo());
    rs.Fields(QStringLiteral("Usuario")).setValue(db.gUsuario);
    rs.Update();
    db.CierraRecordset(rs);
}

namespace {

// The INSERT of a saved record's action row, built on `campos` (left empty), with the
// values of its mark.
QString sentenciaAccion(std::vector<CampoValor> &campos, const AccionComprobante &a,
                        const MarcaAccion &marca)
{
    const suite::UtilGeneral &util = suite::utilGeneral();
    const QString complemento = platform::Trim(a.IdComplemento);
    QString valorComplemento;
    if (complemento.isEmpty()
        || complemento.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        valorComplemento = QStringLiteral("NULL");
    else if (platform::IsNumeric(complemento))
        valorComplemento = data::gDB().SQLValue(complemento, QStringLiteral("@")).toString();
    else
        valorComplemento = literal(complemento);

    campos = {
        {QStringLiteral("TC"), literal(util.AlineaDerecha(platform::Trim(a.TC), 4))},
        {QStringLiteral("IdComprobante"), literal(a.IdComprobante)},
        {QStringLiteral("IdComplemento"), valorComplemento},
        {QStringLiteral("Tipo_accion"), literal(marca.tipo)},
        // An unambiguous date literal: the same minute whatever the server's date order.
        {QStringLiteral("FECHAHORA"), util.FechaSQL(ahoraAlMinuto())},
        {QStringLiteral("Usuario"), literal(marca.usuario)},
        {QStringLiteral("PC"), literal(marca.pc)},
        {QStringLiteral("SYSTEMUSER"), literal(marca.systemUser)},
    };
    QString sentencia = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
    ArmaInsert(sentencia, campos, true);
    return sentencia;
}

} // namespace

bool RegistraAccionComprobante(const QString &TC, const QString &IdComprobante,
                               const QString &IdComplemento, bool EsNuevo, bool Modificado,
                               const QString &SystemUser)
{
    const AccionComprobante accion{TC,      IdComprobante, IdComplemento,
                                   EsNuevo, Modificado,    SystemUser};
    QString sentencia = sentenciaAccion(gCamposValores, accion, marcaDe(accion));

    // No box here: the answer tells the caller, and the log keeps why.
    if (const std::optional<platform::VbError> error = ejecuta(sentencia)) {
        const FalloLote f = falloDe(*error);
        qCWarning(lcStartup) << "action row not written:" << f.nativo << f.mensaje;
        return false;
    }
    return true;
}

BatchOutcome RunAuditedBatch(const QStringList &Sentencias, const AccionComprobante &Accion,
                             const BatchOptions &opciones)
{
    // The action row goes in the save's own transaction, so a row never stands for a save
    // that was rolled back. It goes first, in the text that begins the transaction, so a
    // statement of the save that ends the transaction itself takes the row with it. A row
    // that cannot be written never stops the save (accionFallida).
    if (!hayTablaAcciones())
        return EjecutaLote(Sentencias, opciones);
    std::vector<CampoValor> campos;
    MarcaAccion marca = marcaDe(Accion);
    // The text TextoLote makes of the row and the statements, in two parts: the opening
    // with the row, then the statements.
    QString apertura = QStringLiteral("BEGIN TRANSACTION ") + kCR + kCR + kCR
        + sentenciaAccion(campos, Accion, marca);
    QString cuerpo;
    bool hayCuerpo = false;
    for (const QString &s : Sentencias) {
        if (platform::Trim(s).isEmpty())
            continue;
        cuerpo += kCR + s;
        hayCuerpo = true;
    }
    cuerpo += kCR;
    bool conAccion = true;
    const Paso sinAccion = [&] {
        conAccion = false;
        QString deshace = QStringLiteral("ROLLBACK TRANSACTION");
        if (const auto e = ejecuta(deshace))
            qCDebug(lcStartup) << "rollback of the action row:" << e->Description;
        cuerpo = TextoLote(Sentencias);
        return ejecuta(cuerpo);
    };
    const int cancelaciones = data::CancelacionesBaseOcupada();
    const auto corrida = [&]() -> std::optional<platform::VbError> {
        if (const auto e = ejecuta(apertura))
            return accionFallida(*e, cancelaciones, sinAccion);
        if (const auto e = marca.lee())
            return e;
        return hayCuerpo ? ejecuta(cuerpo) : std::nullopt;
    };
    return corre({[&] { return conAccion ? apertura + cuerpo : cuerpo; }, corrida,
                  texto(QStringLiteral("COMMIT TRANSACTION")),
                  texto(QStringLiteral("ROLLBACK TRANSACTION")),
                  [&] { return marca.encontrada(); }},
                 opciones);
}

namespace {

// The action row of a save with its values bound, and the mark that finds it again, made of
// the same values.
struct AccionLigada {
    BoundStatement sentencia;
    MarcaAccion marca;
};

AccionLigada accionLigada(const AccionComprobante &a)
{
    const suite::UtilGeneral &util = suite::utilGeneral();
    const QString complemento = platform::Trim(a.IdComplemento);
    QVariant valorComplemento;
    if (platform::IsNumeric(complemento))
        valorComplemento = QVariant::fromValue(util.ConvierteImporte(complemento));
    else if (!complemento.isEmpty()
             && complemento.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
        valorComplemento = complemento;
    const MarcaAccion marca = marcaDe(a);
    return {{QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,"
                            "Tipo_accion,FECHAHORA,Usuario,PC,SYSTEMUSER) VALUES "
                            "(?,?,?,?,?,?,?,?)"),
             {util.AlineaDerecha(platform::Trim(a.TC), 4), a.IdComprobante, valorComplemento,
              marca.tipo, ahoraAlMinuto(), marca.usuario, marca.pc, marca.systemUser}},
            marca};
}

} // namespace

BatchOutcome RunAuditedBoundBatch(const std::vector<BoundStatement> &Sentencias,
                                  const AccionComprobante &Accion, const BatchOptions &opciones)
{
    // As RunAuditedBatch: the action row first, in the save's own transaction, and a row
    // that cannot be written never stops the save.
    std::vector<BoundStatement> lote;
    lote.reserve(Sentencias.size() + 1);
    std::optional<MarcaAccion> marca;
    if (hayTablaAcciones()) {
        AccionLigada accion = accionLigada(Accion);
        lote.push_back(std::move(accion.sentencia));
        marca = std::move(accion.marca);
    }
    lote.insert(lote.end(), Sentencias.begin(), Sentencias.end());
    return correLigado(lote, std::move(marca), opciones);
}

QString SentenciaFilaSinCambios(const QString &Tabla, const QString &Condicion)
{
    // The guard raises its own error, and only when the row is gone or changed: an error
    // built into an expression (a division by zero) is one a server may raise before it has
    // looked at any row. THROW also ends the batch, so nothing after it runs.
    return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM ") + Tabla
        + QStringLiteral(" WITH (UPDLOCK, HOLDLOCK) WHERE ") + Condicion
        + QStringLiteral(") THROW ") + QString::number(kFilaCambiada)
        + QStringLiteral(", N'La fila fue modificada o eliminada por otro usuario desde que "
                         "se leyó.', 1;");
}

void setBatchCommitHook(std::function<void(bool committed)> hook)
{
    commitHook() = std::move(hook);
}

} // namespace startup
