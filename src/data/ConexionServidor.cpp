#include "ConexionServidor.h"
#include "data/Log.h"

#include "DB_Dll.h"
#include "frmAcceso.h"

#include "AvisosBase.h"

#include "ado/Ado.h"
#include "ado/EmbeddedStore.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/ArchivoIni.h"
#include "suite/DialogoArchivo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace data {

QString ValorCadenaConexion(const QString &valor)
{
    const bool citar = valor.contains(QLatin1Char(';')) || valor.contains(QLatin1Char('='))
        || valor.startsWith(QLatin1Char('"')) || valor.startsWith(QLatin1Char('\''))
        || valor.startsWith(QLatin1Char(' ')) || valor.endsWith(QLatin1Char(' '));
    if (!citar)
        return valor;
    QString v = valor;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString CadenaConexionServidor(const QString &servidor, const QString &dbName,
                               const QString &usuario, const QString &clave,
                               const QString &extended)
{
    if (servidor.contains(QLatin1Char('#'))) {
        return QStringLiteral("Provider=") + ProveedorOracle() + QStringLiteral(";Data Source=")
            + ValorCadenaConexion(dbName) + QStringLiteral(";User Id=")
            + ValorCadenaConexion(usuario) + QStringLiteral(";Password=")
            + ValorCadenaConexion(clave) + QStringLiteral(";");
    }
    QString s = QStringLiteral("PROVIDER=") + QStringLiteral("SQLOLEDB") + QStringLiteral(";")
        + QStringLiteral("Server=") + ValorCadenaConexion(servidor) + QStringLiteral(";")
        + QStringLiteral("Database =") + ValorCadenaConexion(dbName) + QStringLiteral(";")
        + QStringLiteral("UId=") + ValorCadenaConexion(usuario) + QStringLiteral(";")
        + QStringLiteral("Pwd=") + ValorCadenaConexion(clave) + QStringLiteral(";");
    if (!s.contains(QStringLiteral("Connect Timeout="), Qt::CaseInsensitive))
        s += QStringLiteral("Connect Timeout=5;");
    if (ServidorSinCifrado(servidor))
        s += QStringLiteral("Encrypt=no;");
    return s + extended;
}

bool ServidorSinCifrado(const QString &servidor)
{
    const QString nombre = servidor.trimmed();
    if (nombre.isEmpty() || nombre.contains(QLatin1Char('=')))
        return false;
    const QString valor =
        suite::archivoIni()
            .LeeValorIni(QStringLiteral("KX000p.INI"), QStringLiteral("SinCifrado"), nombre)
            .trimmed();
    return valor.compare(QLatin1String("Si"), Qt::CaseInsensitive) == 0
        || valor.compare(QStringLiteral("Sí"), Qt::CaseInsensitive) == 0 || valor == "1";
}

QString CadenaConexionLocal(const QString &proveedor, const QString &dbName,
                            const QString &cadenaID, const QString &usuario,
                            const QString &cadenaPWD, const QString &clave,
                            const QString &extended, const QString &clausulaClave)
{
    return QStringLiteral("PROVIDER=") + proveedor + QStringLiteral(";")
        + QStringLiteral("Data Source =") + ValorCadenaConexion(dbName) + QStringLiteral(";")
        + cadenaID + QStringLiteral("=") + ValorCadenaConexion(usuario) + QStringLiteral(";")
        + cadenaPWD + QStringLiteral("=") + ValorCadenaConexion(clave) + QStringLiteral(";")
        + extended + clausulaClave;
}

QString MensajeErrorConexion(const platform::ProviderError &error, const QString &nombreProceso,
                             const QString &servidor, const QString &usuario)
{
    const QString cr = QStringLiteral("\r");
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral(" Estado de Sql: ") + error.SQLState + cr
        + QStringLiteral("Numero de Error: ") + QString::number(error.Number) + cr
        + QStringLiteral("Descripcion: ") + error.Description + cr
        + QStringLiteral("Codigo Nativo: ") + QString::number(error.NativeError) + cr + crlf
        + QStringLiteral("Nombre de Proceso: ") + nombreProceso + cr + crlf + crlf
        + QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + crlf
        + QStringLiteral("2. Verifique el nombre del servidor, quizas necesite agregarle el "
                         "nombre de la instancia, por ejemplo : ")
        + servidor + QStringLiteral("\\BOREAVEX") + crlf
        + QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + usuario
        + QStringLiteral(" existe") + crlf + crlf + crlf
        + QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
}

// ---- Opening on a live object ----

QString SinClave(const QString &texto, const QString &clave)
{
    // A one- or two-letter password would mask ordinary letters of the message.
    if (clave.size() < 3)
        return texto;
    QString t = texto;
    t.replace(clave, QStringLiteral("****"));
    return t;
}

namespace {

// The selection window before an attempt: shows the object's values, and on "Conectar"
// takes the typed ones. Returns False when the user gave up.
bool PideParametros(DB_Dll &db, frmAcceso &ventana)
{
    ventana.TxtDbName->setText(db.gDBName);
    ventana.TxtServidor->setText(db.gServidor);
    ventana.TxtUserId->setText(gUsuarioActivo);
    ventana.TxtUserPassword->setText(gPassWordIngresada);
    ventana.CboPlataformaDB->setCurrentIndex(0);
    platform::ExecModal(ventana);
    if (!ventana.Aceptar) {
        db.gOpenFlag = false;
        return false;
    }
    db.gOpenFlag = true;
    db.gDBName = ventana.TxtDbName->text();
    db.gServidor = ventana.TxtServidor->text();
    db.gUsuario = gUsuarioActivo;
    db.gUserPassWord = gPassWordIngresada;
    if (ventana.CboPlataformaDB->currentIndex() > 0) {
        db.gProveedor = ProveedorOracle();
        if (!db.gServidor.contains(QLatin1Char('#')))
            db.gServidor = QLatin1Char('#') + db.gServidor;
    } else {
        db.gProveedor = gDB().pSQLOLEDB();
    }
    return true;
}

// The numeric value of the "Administrador" column as the look-up returns it: the schema
// keeps it as a bit, which the look-up gives as "True" or "False".
double ValorAdministrador(const QVariant &valor)
{
    const QString texto = platform::Trim(valor.toString());
    if (texto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return 1;
    if (texto.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0;
    return platform::Val(texto);
}

bool VentanaParametros(DB_Dll &db)
{
    frmAcceso ventana;
    return PideParametros(db, ventana);
}

QString CadenaDe(const DB_Dll &db)
{
    return CadenaConexionServidor(db.gServidor, db.gDBName, db.gUsuario, db.gUserPassWord,
                                  db.gExtended);
}

// The objects whose OpenServerADODB is under way (a retry's selection window tests the typed
// connection with an opening of its own, inside the first).
std::vector<const DB_Dll *> &aperturasEnCurso()
{
    static std::vector<const DB_Dll *> objetos;
    return objetos;
}

bool aperturaEnCurso(const DB_Dll &db)
{
    const auto &v = aperturasEnCurso();
    return std::find(v.begin(), v.end(), &db) != v.end();
}

// One call of OpenServerADODB: its steps in order, and what a failure in one of them does.
// A step that failed runs again when the failure is mended (the connection closed, or new
// values taken in the selection window).
class AperturaServidor {
public:
    AperturaServidor(DB_Dll &db, bool pideParametros, const QString &connString, bool validaAdmin,
                     bool muestraError)
        : m_db(db), m_pideParametros(pideParametros), m_connString(connString),
          m_validaAdmin(validaAdmin), m_muestraError(muestraError)
    {
    }

    void corre()
    {
        aperturasEnCurso().push_back(&m_db);
        const auto fuera = qScopeGuard([this] {
            auto &v = aperturasEnCurso();
            v.erase(std::find(v.begin(), v.end(), &m_db));
        });
        m_db.gOpenFlag = true;
        size_t i = 0;
        while (i < kPasos.size()) {
            try {
                (this->*kPasos[i])();
                if (m_abandona)
                    return;
                ++i;
            } catch (const platform::VbError &e) {
                if (!mendadoTras(e))
                    return;
            }
        }
    }

private:
    void fijaProveedor()
    {
        if (m_db.gProveedor.isEmpty())
            m_db.gProveedor = m_db.pSQLOLEDB();
    }

    void fijaCadena()
    {
        m_db.gConnString = platform::Trim(m_connString).isEmpty() ? CadenaDe(m_db) : m_connString;
    }

    void pideParametros()
    {
        if (!m_pideParametros)
            return;
        if (!VentanaParametros(m_db)) {
            m_abandona = true;
            return;
        }
        m_db.gConnString = CadenaDe(m_db);
    }

    void abre()
    {
        m_db.gCnn().setConnectionTimeout(3);
        m_danada.reset();
        // A file that this open finds damaged is told in the open's own box (once, in
        // Spanish) instead of in a box of its own followed by the connection's.
        const ado::EmbeddedStore::DamagedNotice anterior = ado::EmbeddedStore::damagedNotice();
        const bool retiene = m_muestraError && anterior;
        if (retiene)
            ado::EmbeddedStore::setDamagedNotice(
                [this](const QString &base, const QString &archivo) {
                    m_danada = std::pair(base, archivo);
                });
        const auto restaura = qScopeGuard([&] {
            if (retiene)
                ado::EmbeddedStore::setDamagedNotice(anterior);
        });
        m_db.gCnn().Open(m_db.gConnString, QString(), QString());
        AvisaSinCifrado(m_db.gServidor);
        // Opened, yet found damaged by the check at the open: told as at any other time.
        if (m_danada) {
            anterior(m_danada->first, m_danada->second);
            m_danada.reset();
        }
    }

    void compruebaAdministrador()
    {
        if (!m_validaAdmin) {
            m_db.gEsAdmin = true;
            return;
        }
        if (platform::Trim(m_db.gDBName).isEmpty())
            return;
        m_db.gCnn().setDefaultDatabase(m_db.gDBName);
        // The main object tells whether the users' table exists, unless its own opening is
        // still under way (this opening tests a connection typed in the window its failure
        // showed): closed with its flag set, it would take itself for a lost link and reopen
        // the string that failed, asking without end. The object just opened tells then.
        DB_Dll &catalogo = &gDB() != &m_db && aperturaEnCurso(gDB()) ? m_db : gDB();
        if (!catalogo.ExisteTablaDB(QStringLiteral("TA_USUARIOS")))
            return;
        if (!m_muestraError) {
            m_db.gEsAdmin = true;
            return;
        }
        const QVariant admin = m_db.DatosTabla(
            QStringLiteral("ta_usuarios"), gUsuarioActivo, QStringLiteral("Administrador"),
            QStringLiteral("nombre"), 8, QString(), true, false);
        m_db.gEsAdmin = ValorAdministrador(admin) == 1;
    }

    // True when the failure is mended and the failing step is to run again; false when the
    // open ends here.
    bool mendadoTras(const platform::VbError &e)
    {
        if (!m_muestraError)
            return reabreUnaVez(e) || desiste();
        if (m_danada) {
            const QString texto = TextoBaseDanada(m_danada->first, m_danada->second)
                + QStringLiteral("\r\n\r\n¿Desea elegir otra base de datos?");
            m_danada.reset();
            return otraBaseElegida(texto, TituloBaseDanada());
        }
        if (!e.Provider.empty())
            return otraBaseElegida(
                SinClave(MensajeErrorConexion(e.Provider.front(), platform::ExeName(),
                                              gDB().gServidor, gDB().gUsuario),
                         m_db.gUserPassWord),
                TituloErrorConexion());
        if (reabreUnaVez(e))
            return true;
        platform::MsgBox(SinClave(e.Description, m_db.gUserPassWord), platform::vbOKOnly,
                         QString());
        return desiste();
    }

    // An object already open is closed and opened again, once a call.
    bool reabreUnaVez(const platform::VbError &e)
    {
        if (e.Number != ado::adErrObjectOpen || m_reabierto)
            return false;
        m_reabierto = true;
        try {
            m_db.gCnn().Close();
        } catch (const platform::VbError &) {
            platform::logCaught(lcData(), "OpenServerADODB: close");
        }
        return true;
    }

    // The retry question of a failed open: Yes takes new values in the selection window and
    // opens again with them.
    bool otraBaseElegida(const QString &texto, const QString &titulo)
    {
        if (platform::MsgBox(texto, platform::vbYesNo + platform::vbCritical, titulo)
            != platform::vbYes)
            return desiste();
        // The opening's own bookkeeping: the retry starts with the collection empty, also
        // when the user then cancels the window.
        m_db.gCnn().errors().Clear();
        if (!VentanaParametros(m_db))
            return false;
        m_db.gConnString = CadenaDe(m_db);
        return true;
    }

    bool desiste()
    {
        m_db.gOpenFlag = false;
        return false;
    }

    static constexpr std::array<void (AperturaServidor::*)(), 5> kPasos{
        &AperturaServidor::fijaProveedor, &AperturaServidor::fijaCadena,
        &AperturaServidor::pideParametros, &AperturaServidor::abre,
        &AperturaServidor::compruebaAdministrador};

    DB_Dll &m_db;
    const bool m_pideParametros;
    const QString &m_connString;
    const bool m_validaAdmin;
    const bool m_muestraError;
    bool m_reabierto = false;
    bool m_abandona = false;
    std::optional<std::pair<QString, QString>> m_danada;
};

} // namespace

void OpenServerADODB(DB_Dll &db, bool PideParametrosSQL, int lCursor, const QString &ConnString,
                     bool ValidaAdmin, bool MuestraError)
{
    Q_UNUSED(lCursor) // the layer keeps every cursor on the client
    AperturaServidor(db, PideParametrosSQL, ConnString, ValidaAdmin, MuestraError).corre();
}

namespace {

// The file dialog of the Access opening. Returns nothing when the user cancelled.
std::optional<QString> EligeArchivoAccess(DB_Dll &db)
{
    suite::DialogoArchivo &dialogo = db.CmdDlg();
    dialogo.TituloDialogo(QStringLiteral("Buscar Base de Datos"));
    dialogo.FiltroDialogo(QStringLiteral("Base de Datos de Microsoft Access |*.MDB"));
    dialogo.MuestraAbrir();
    if (dialogo.FueCancelado())
        return std::nullopt;
    return dialogo.ArchivoElegido();
}

} // namespace

void OpenLocalADODB(DB_Dll &db, const QString &ConnString, const QString &CadenaID,
                    const QString &CadenaPWD)
{
    QString clausulaClave;
    bool claveIntentada = false;
    for (;;) {
        if (platform::Trim(db.gDBName).isEmpty()) {
            const auto archivo = EligeArchivoAccess(db);
            if (!archivo)
                return;
            db.gDBName = *archivo;
        }
        const QString cadena = ConnString.isEmpty()
            ? CadenaConexionLocal(db.gProveedor, db.gDBName, CadenaID, db.gUsuario, CadenaPWD,
                                  db.gUserPassWord, db.gExtended, clausulaClave)
            : ConnString;
        try {
            db.gCnn().Open(cadena, QString(), QString());
            db.gConnString = cadena;
            return;
        } catch (const platform::VbError &e) {
            const auto muestra = [&](long numero, const QString &descripcion) {
                platform::MsgBox(QString::number(numero) + QStringLiteral("  ")
                                     + SinClave(descripcion, db.gUserPassWord),
                                 platform::vbOKOnly + platform::vbCritical, QString());
            };
            if (e.Provider.empty()) {
                muestra(e.Number, e.Description);
                return;
            }
            const platform::ProviderError &primero = e.Provider.front();
            const QString estado = primero.SQLState.trimmed();
            if (estado == QLatin1String("3024") || estado == QLatin1String("3051")
                || estado == QLatin1String("3044")) {
                const auto archivo = EligeArchivoAccess(db);
                if (!archivo)
                    return;
                db.gDBName = *archivo;
                continue;
            }
            // A password refused a second time is reported instead of asked for again.
            if (estado == QLatin1String("3031") && !claveIntentada) {
                claveIntentada = true;
                if (db.gIgnoraPassWord.toBool()) {
                    clausulaClave = QStringLiteral("Jet OLEDB:Database Password=")
                        + ValorCadenaConexion(db.gUserPassWord) + QStringLiteral(";");
                } else {
                    const auto clave = platform::InputBox(QStringLiteral("ingrese el password:"),
                                                          QStringLiteral("Password Access"));
                    clausulaClave = QStringLiteral(" Jet OLEDB:Database Password=")
                        + ValorCadenaConexion(clave.value_or(QString())) + QStringLiteral(";");
                }
                continue;
            }
            muestra(primero.Number, primero.Description);
            return;
        }
    }
}

} // namespace data
