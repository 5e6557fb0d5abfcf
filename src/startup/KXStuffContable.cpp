// The start-up sequence and what it runs: company settings, access log, statistics database;
// and the point-of-sale connection and the server date.

#include "KXStuffContable.h"
#include "startup/DatabaseNotices.h"
#include "startup/Log.h"

#include "data/AvisosBase.h"
#include "data/ConexionServidor.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Text.h"
#include "platform/Vb.h"
#include "suite/ArchivoIni.h"
#include "suite/ImpresorReporte.h"
#include "suite/UtilGeneral.h"
#include "suite/UtilSistema.h"

#include <QSet>
#include <QStringList>

namespace startup {

QString gSeccionIni;
QString gCuentaActual;
bool gFlatToolbars = false;
QString gParametroAdicional;
QString gMenu;
QString gCaja;
QString gDsnReporte;
bool gSoloMayusculas = false;
QString gPeriodoActivo;

namespace {

const QString kBaseEstadisticas = QStringLiteral("QV_ESTADISTICAS");

std::function<void(const QuerySettings &)> &querySettingsHook()
{
    static std::function<void(const QuerySettings &)> hook;
    return hook;
}

std::function<void()> &afterStartHook()
{
    static std::function<void()> hook;
    return hook;
}

// Steps whose every error is skipped.
int ignoraError(const platform::VbError &)
{
    return platform::ActionNext;
}

QString mayusculasSinBlancos(const QString &texto)
{
    return platform::Trim(texto).toUpper();
}

// Saves the access-log row. While another program holds the database locked the user is
// asked, as at any write ("Base de datos ocupada"); Cancelar starts the program without the
// row.
void grabaFilaAcceso(ado::Recordset &rs)
{
    try {
        rs.Update();
    } catch (const platform::VbError &e) {
        if (e.Number != ado::adErrTimeout)
            throw;
        platform::logCaught(lcStartup(), "RegistraAcceso: busy database");
        rs.CancelUpdate();
    }
}

} // namespace

void setQuerySettingsHook(std::function<void(const QuerySettings &)> hook)
{
    querySettingsHook() = std::move(hook);
}

void setAfterStartHook(std::function<void()> hook)
{
    afterStartHook() = std::move(hook);
}

namespace {

// A connection to a server on no database would stand on an empty one, where every table
// the start reads is missing: one box each, in the engine's words. A blank "@DbName=" is
// told once, as a database that cannot be opened: Yes opens the selection window, No gives
// up. Without a server the open fails and says so itself.
void AbreBaseDeLaLinea(data::DB_Dll &db)
{
    const auto sinBase = [&] {
        return platform::Trim(db.gDBName).isEmpty() && !platform::Trim(db.gServidor).isEmpty();
    };
    bool eligeBase = false;
    for (;;) {
        if (sinBase()) {
            // Opened on none (a blank name chosen in the selection window): closed again.
            if (db.gOpenFlag) {
                db.gCnn().Close();
                db.gOpenFlag = false;
            }
            const int respuesta = platform::MsgBox(
                QStringLiteral("No se indicó la base de datos: el valor de @DbName en la línea "
                               "de comandos está vacío.\r\n\r\n¿Desea elegir la base de "
                               "datos?"),
                platform::vbYesNo + platform::vbCritical, data::TituloErrorConexion());
            if (respuesta != platform::vbYes) {
                db.gOpenFlag = false;
                return;
            }
            eligeBase = true;
        }
        db.OpenServerADODB(eligeBase, 3, QString(), true, true);
        if (!db.gOpenFlag || !sinBase())
            return;
    }
}

// A program folder another user may change: each file and program there is refused as it
// is met, but the cause is the folder, which the user learns at the start, once a session
// for each folder.
void avisaCarpetaPrograma(const QString &carpeta)
{
    static QSet<QString> avisadas;
    const QString motivo = platform::folderRefusal(carpeta);
    if (motivo.isEmpty() || avisadas.contains(carpeta))
        return;
    avisadas.insert(carpeta);
    platform::MsgBox(QStringLiteral("La carpeta del programa %1 no es solo suya: %2\r\n\r\n"
                                    "Otro usuario podría cambiar los archivos y los programas "
                                    "que están en ella: mientras tanto el programa no obedece "
                                    "esos archivos, no inicia esos programas y no escribe allí "
                                    "el registro de errores. Quite ese permiso a los demás "
                                    "(chmod go-w) o use una carpeta del programa propia "
                                    "(variable PLANOR_HOME).")
                         .arg(carpeta, motivo),
                     platform::vbExclamation, QStringLiteral("Aviso al operador"));
}

} // namespace

void IniciaSistema()
{
    data::DB_Dll &db = data::gDB();
    const auto &util = suite::utilGeneral();
    QString carpeta;
    QString linea;
    platform::RunSteps(
        {
            [&] {
                // From the first connection on, a busy or damaged database is told.
                installDatabaseNotices();
                carpeta = util.AgregaBarra(platform::ProgramFolder());
                avisaCarpetaPrograma(carpeta);
                linea = LineaComando();
            },
            [&] {
                const auto &sistema = suite::utilSistema();
                gSeccionIni = sistema.NombreEquipo().toUpper() + QLatin1Char('|')
                    + sistema.NombreUsuarioWindows().toUpper();
                const QString plano = suite::archivoIni().LeeValorIni(
                    QStringLiteral("KX000p.INI"), gSeccionIni, QStringLiteral("FlatToolbars"),
                    QStringLiteral("1"));
                gFlatToolbars = platform::Val(plano) != 0;
            },
            [&] {
                // A second run (from the purge window) keeps the first run's
                // connection.
                if (db.gOpenFlag)
                    return;
                const ParametrosLinea p = LeeParametros(linea);
                gParametroAdicional = p.parametroAdicional;
                gMenu = p.menu;
                gUsuarioActivo = p.usuarioLogeado;
                gCaja = p.caja;
                db.gServidor = p.servidor;
                db.gDBName = p.dbName;
                db.gUsuario = p.usuario;
                db.gUserPassWord = p.password;
                AbreBaseDeLaLinea(db);
                if (!db.gOpenFlag)
                    platform::EndProgram();
                db.gCnn().setCommandTimeout(360);
                db.gCnn().setDefaultDatabase(db.gDBName);
            },
            [&] {
                gDsnReporte = QStringLiteral("DSN=") + db.gDBName + QStringLiteral("; UID=")
                    + db.gUsuario + QStringLiteral("; PWD=") + db.gUserPassWord;
            },
            [&] { suite::impresorReporte().CarpetaReportes(carpeta); },
            [&] {
                if (const auto &hook = querySettingsHook())
                    hook({db.gConnString, true, carpeta + QStringLiteral("consultas.qvr")});
            },
            [] { IniContable(); },
            [] { RegistraAcceso(QString(), false); },
            [] { ConectaEstadisticas(); },
            [&] {
                if (db.gOpenFlag && afterStartHook())
                    afterStartHook()();
            },
        },
        [&](const platform::VbError &e) {
            // A switch without its ";" and a missing field are passed over;
            // anything else stops the sequence without a message.
            if (e.Number == platform::vbErrInvalidCall)
                return int(platform::ActionNext);
            if (!e.Provider.empty())
                return 0;
            if (e.Number == ado::adErrItemNotFound)
                return int(platform::ActionNext);
            return 0;
        });
}

void IniContable()
{
    // "SI" in any case, as stored: a value with blanks around it is not "SI".
    const auto esSi = [](const QString &valor) {
        return platform::EqualsIgnoringCase(valor, "SI");
    };
    platform::RunSteps(
        {
            [&] { gSoloMayusculas = esSi(Cfg(QStringLiteral("ESCRIBE_SOLO_MAYUSCULAS"))); },
            [] { gPeriodoActivo = Cfg(QStringLiteral("PERIODO")); },
            [&] { gConfidencialidad = esSi(Cfg(QStringLiteral("SS_CONFIDENCIALIDAD"))); },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("IniContable"));
        });
}

void RegistraAcceso(const QString &NombreFormulario, bool ValidaAcceso)
{
    // Every error of the access log is passed over. A database another program holds is
    // told and asked about within two seconds, as at any write: a start that says nothing
    // would leave the user with a program that cannot save.
    data::DB_Dll &db = data::gDB();
    const auto &util = suite::utilGeneral();
    const auto &sistema = suite::utilSistema();
    const QString programa = platform::ExeName();
    QString formulario;
    QString tarea;
    ado::Recordset rs;
    platform::RunSteps(
        {
            [&] { formulario = NombreFormulario.isEmpty() ? programa : NombreFormulario; },
            [&] {
                if (gUsuarioActivo.isEmpty())
                    gUsuarioActivo = db.gUsuario;
            },
            [&] {
                // The user column is compared as SQL Server compares text: the blank after
                // the name does not count.
                const QString sql =
                    QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave, "
                                   "TA_MENU.Nombre FROM TA_TAREAS INNER JOIN TA_MENU ON "
                                   "TA_TAREAS.TAREA = TA_MENU.Clave WHERE TA_TAREAS.USUARIO = ")
                    + data::quotedLiteral(gUsuarioActivo + QLatin1Char(' '))
                    + QStringLiteral(" AND TA_MENU.Proceso LIKE ")
                    + data::quotedLiteral(QLatin1Char('%') + programa + QLatin1Char('%'));
                db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
            },
            [&] {
                if (rs.State() == ado::adStateClosed || rs.EOF_()) {
                    if (programa.compare(QLatin1String("KX000PR"), Qt::CaseInsensitive) == 0) {
                        tarea = QStringLiteral("Menu Principal");
                    } else if (ValidaAcceso) {
                        platform::MsgBox(QStringLiteral("NO TIENE ACCESO A ESTE PROCESO, "
                                                        "UTILICE EL MENU CORRESPONDIENTE!!!"),
                                         platform::vbCritical, QStringLiteral("ATENCION!"));
                        platform::EndProgram();
                    } else {
                        tarea.clear();
                    }
                } else {
                    tarea = util.ValorNoNulo(rs.value(QStringLiteral("Nombre"))).toString();
                }
            },
            [&] { db.CierraRecordset(rs); },
            [&] {
                db.AbrirRecordset(QStringLiteral("Select top 1 * from Control_Acceso"), rs,
                                  nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
            },
            [&] { rs.AddNew(); },
            [&] {
                rs.Fields(QStringLiteral("Maquina"))
                    .setValue(mayusculasSinBlancos(sistema.NombreEquipo()));
            },
            [&] {
                rs.Fields(QStringLiteral("Usuario"))
                    .setValue(mayusculasSinBlancos(sistema.NombreUsuarioWindows()));
            },
            [&] {
                rs.Fields(QStringLiteral("Formulario")).setValue(mayusculasSinBlancos(formulario));
            },
            [&] { rs.Fields(QStringLiteral("Tarea")).setValue(mayusculasSinBlancos(tarea)); },
            [&] {
                // The date and time to the minute, as the "dd/mm/yy hh:mm" text gave it.
                rs.Fields(QStringLiteral("Ingreso")).setValue(platform::NowCutTo(60));
            },
            [&] { rs.Fields(QStringLiteral("NombreUsuario")).setValue(gUsuarioActivo); },
            [&] { grabaFilaAcceso(rs); },
            [&] { db.CierraRecordset(rs); },
        },
        ignoraError);
    if (rs.State() != ado::adStateClosed) {
        try {
            db.CierraRecordset(rs);
        } catch (const platform::VbError &) {
            platform::logCaught(lcStartup(), "RegistraAcceso: close");
        }
    }
}

QString UsuarioEstadisticas()
{
    const QString env = qEnvironmentVariable("PLANOR_ESTADISTICAS_USUARIO");
    if (!env.isEmpty())
        return env;
    return suite::archivoIni().LeeValorIni(QStringLiteral("kx000pr.ini"),
                                           QStringLiteral("Estadisticas"),
                                           QStringLiteral("Usuario"), QString());
}

QString ClaveEstadisticas()
{
    const QString env = qEnvironmentVariable("PLANOR_ESTADISTICAS_CLAVE");
    if (!env.isEmpty())
        return env;
    return suite::archivoIni().LeeValorIni(QStringLiteral("kx000pr.ini"),
                                           QStringLiteral("Estadisticas"), QStringLiteral("Clave"),
                                           QString());
}

namespace {

// Where the statistics login comes from, for the log: an installation that sets none opens
// the database with an empty login.
QString OrigenLoginEstadisticas()
{
    if (!qEnvironmentVariable("PLANOR_ESTADISTICAS_USUARIO").isEmpty())
        return QStringLiteral("PLANOR_ESTADISTICAS_USUARIO");
    if (!suite::archivoIni()
             .LeeValorIni(QStringLiteral("kx000pr.ini"), QStringLiteral("Estadisticas"),
                          QStringLiteral("Usuario"), QString())
             .isEmpty())
        return QStringLiteral("kx000pr.ini [Estadisticas] Usuario");
    return QStringLiteral("nothing: an empty login (set PLANOR_ESTADISTICAS_USUARIO and "
                          "PLANOR_ESTADISTICAS_CLAVE, or kx000pr.ini [Estadisticas])");
}

} // namespace

QVariant ConectaEstadisticas()
{
    // Every error of the statistics steps is passed over, a busy database too.
    const data::SinPreguntaBaseOcupada sinPregunta;
    data::DB_Dll &est = data::gDBEstadisticas();
    data::DB_Dll &db = data::gDB();
    double tiempo = 0;
    platform::RunSteps({
                           [&] {
                               if (est.gOpenFlag)
                                   est.gCnn().Close();
                           },
                           [&] {
                               est.gProveedor = db.pSQLOLEDB();
                               est.gServidor = db.gServidor;
                               est.gDBName = kBaseEstadisticas;
                               est.gUsuario = UsuarioEstadisticas();
                               est.gUserPassWord = ClaveEstadisticas();
                               qCInfo(lcStartup).noquote()
                                   << "statistics database" << kBaseEstadisticas << "on"
                                   << est.gServidor << "- login from" << OrigenLoginEstadisticas();
                           },
                           [&] { est.OpenServerADODB(false, 3, QString(), true, false); },
                           [&] {
                               if (est.gOpenFlag)
                                   est.gCnn().setDefaultDatabase(kBaseEstadisticas);
                               else
                                   qCWarning(lcStartup).noquote()
                                       << "statistics database" << kBaseEstadisticas
                                       << "not opened; its settings are not read";
                           },
                           [&] {
                               if (est.gOpenFlag)
                                   tiempo = platform::RoundHalfEven(
                                       platform::Val(CfgQV(QStringLiteral("TimeOut"))));
                           },
                           [&] {
                               if (est.gOpenFlag && tiempo == 0)
                                   GrabaCfgQV(QStringLiteral("TimeOut"), 0, QString(), false,
                                              QStringLiteral("BaseDeDatos"), true);
                           },
                       },
                       ignoraError);
    return QVariant();
}

bool ConectaBaseRemota(const QString &Servidor, const QString &DBName, const QString &Usuario,
                       const QString &Password, const QString &CodigoTPV)
{
    data::DB_Dll &remota = data::gDBRemota();
    data::DB_Dll &db = data::gDB();
    const auto &util = suite::utilGeneral();
    const QString codigo = data::quotedLiteral(util.AlineaDerecha(CodigoTPV));
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                if (remota.gOpenFlag)
                    remota.gCnn().Close();
            },
            [&] {
                remota.gProveedor = db.pSQLOLEDB();
                remota.gServidor = QuitaHastaBarra(platform::Trim(Servidor));
                remota.gDBName = platform::Trim(DBName);
                remota.gUsuario = platform::Trim(Usuario);
                remota.gUserPassWord = platform::Trim(Password);
            },
            [&] { remota.OpenServerADODB(false, 3, QString(), true, false); },
            [&] {
                if (remota.gOpenFlag) {
                    remota.gCnn().setDefaultDatabase(platform::Trim(DBName));
                    if (!CodigoTPV.isEmpty())
                        db.EjecutaConsultaSQL(
                            QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 1 WHERE CODIGO = ")
                            + codigo);
                    resultado = true;
                    return;
                }
                if (CodigoTPV.isEmpty())
                    return;
                // The moment as yyyy-mm-ddThh:mm:ss, which every server reads alike: the
                // day-first text was read month first by a login whose date order is
                // (us_english), days 13 to 31 refused and CONECTADO then never reset.
                db.EjecutaConsultaSQL(
                    QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 0, ULTIMA_DETECCION = ")
                    + util.FechaSQL(FechaServidor()) + QStringLiteral(" WHERE CODIGO = ")
                    + codigo);
                // The sibling programs that keep data a point of sale takes over mark it
                // pending there.
                const QString programa = platform::ExeName().toUpper();
                QString pendientes;
                if (programa == QLatin1String("QVCLIENTES"))
                    pendientes = QStringLiteral("UPDATE V_TA_TPV SET PEND_CLIENTES= 1, "
                                                "PEND_PROVEEDORES = 1 WHERE CODIGO = ");
                else if (QStringList{QStringLiteral("QVTABLAS"), QStringLiteral("QVTABLASGRAL")}
                             .contains(programa))
                    pendientes =
                        QStringLiteral("UPDATE V_TA_TPV SET PEND_TABLAS = 1 WHERE CODIGO = ");
                else if (QStringList{QStringLiteral("MERLIX"), QStringLiteral("TORVAN"),
                                     QStringLiteral("QVPLANILLAART"),
                                     QStringLiteral("QVPLANILLAPRE")}
                             .contains(programa))
                    pendientes = QStringLiteral("UPDATE V_TA_TPV SET PEND_ARTICULOS = 1,"
                                                "PEND_PRECIOS = 1 WHERE CODIGO = ");
                if (!pendientes.isEmpty())
                    db.EjecutaConsultaSQL(pendientes + codigo);
            },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, platform::vbRetryCancel,
                                                   QStringLiteral("Conexion Base Remota"));
        });
    return resultado;
}

QDateTime FechaServidor()
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("select getDate() as fecha"), rs, nullptr,
                      ado::adOpenForwardOnly, ado::adLockReadOnly);
    // A read that failed (the open's own handler has shown it) left the recordset closed:
    // reading it raises, so the failure reaches the caller's error block instead of passing
    // for today at midnight.
    if (rs.State() == ado::adStateClosed)
        throw platform::VbError(ado::adErrObjectClosed,
                                platform::DescripcionError(ado::adErrObjectClosed),
                                QStringLiteral("FechaServidor"));
    QDateTime fecha;
    if (!rs.EOF_()) {
        const QVariant v = rs.value(QStringLiteral("fecha"));
        if (v.metaType().id() == QMetaType::QDateTime) {
            fecha = v.toDateTime();
        } else if (const auto leida = platform::DateTimeFromText(v.toString())) {
            fecha = *leida;
        }
        // To the whole second, as the day-first text round trip gives it.
        if (fecha.isValid())
            fecha.setTime(
                QTime(fecha.time().hour(), fecha.time().minute(), fecha.time().second()));
    }
    if (!fecha.isValid())
        fecha = QDateTime(QDate::currentDate(), QTime(0, 0));
    db.CierraRecordset(rs);
    return fecha;
}

} // namespace startup
