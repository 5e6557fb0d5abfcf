#include "rules/KXDLL.h"
#include "rules/Log.h"

#include "data/DB_Dll.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "suite/ExportadorPlanilla.h"
#include "suite/UtilGeneral.h"

namespace rules {

bool gCancelaArbol = false;
QString gProductVersion;
QString gArchivoError;

namespace {

QString textoDe(const QVariant &valor)
{
    // As the platform's conversion to text: Null cannot become text.
    if (valor.isNull())
        platform::VbError::raise(platform::vbErrInvalidUseOfNull);
    return valor.toString();
}

// The six level settings as the company holds them now, read with one statement, so a width
// another workstation changed shows in the next check. Asked in upper case, the form the
// writers store keys in, for both structures: the class's mixed-case keys
// ("Digitos_Capitulo") find no row on a database that compares text with regard to case, and
// every width would read 0 digits. A statement that could not run was reported by the data
// layer, and reads as missing keys (and is not kept).
std::optional<startup::EstructuraNiveles> leeEstructuraDeLaEmpresa()
{
    static const QStringList claves(startup::kClavesDigitos.begin(),
                                    startup::kClavesDigitos.end());
    data::DB_Dll &db = data::gDB();
    const QString tabla = QStringLiteral("TA_CONFIGURACION");
    // A company without the table has been told so once; its keys read as missing.
    if (startup::FaltaTablaConfiguracion(db, tabla))
        return std::nullopt;
    const std::optional<QHash<QString, startup::ValorCfg>> leidos =
        startup::LeeClavesCfg(db, tabla, claves);
    if (!leidos)
        return std::nullopt;
    std::array<QString, 6> textos;
    for (size_t i = 0; i < textos.size(); ++i) {
        const auto it = leidos->constFind(claves[int(i)]);
        textos[i] = it != leidos->constEnd() ? it->valor : QStringLiteral(" ");
    }
    return startup::EstructuraDesdeTextos(textos);
}

// The structure as last read, with the connection it was read on and that connection's
// stamp of what had been written before the read. While both are the same nothing was
// written to the company since, so the read would answer the same. ValidaImputable on the
// bench companies (5,000 to 200,000 accounts): 54 us with the settings read at every check
// (7.7x a raw look-up), 12 us so (1.41x-1.52x a raw program that keeps its widths the same
// way). Through ODBC there is no stamp, and every check reads.
struct EstructuraLeida {
    quint64 conexion = 0;
    ado::ChangeStamp stamp;
    startup::EstructuraNiveles niveles;
};

startup::EstructuraNiveles leeEstructura()
{
    static std::optional<EstructuraLeida> leida;
    ado::Connection &cn = data::gDB().gCnn();
    const std::optional<ado::ChangeStamp> stamp = cn.changeStamp();
    if (leida && stamp && leida->conexion == cn.openSerial() && leida->stamp == *stamp)
        return leida->niveles;
    const std::optional<startup::EstructuraNiveles> niveles = leeEstructuraDeLaEmpresa();
    if (!niveles) {
        leida.reset();
        return startup::EstructuraDesdeTextos({" ", " ", " ", " ", " ", " "});
    }
    if (stamp)
        leida = EstructuraLeida{cn.openSerial(), *stamp, *niveles};
    else
        leida.reset();
    return *niveles;
}

// The six levels' values into the members that name them, first level first.
void spreadLevels(const std::array<qint16, 6> &values, const std::array<qint16 *, 6> &members)
{
    for (size_t i = 0; i < values.size(); ++i)
        *members[i] = values[i];
}

} // namespace

KXDLL::KXDLL()
{
    LeeNiveles();
}

KXDLL::~KXDLL() = default;

void KXDLL::OpenADOServer()
{
    data::DB_Dll &db = data::gDB();
    db.gProveedor = db.pSQLOLEDB();
    db.gDBName = gDBName;
    db.gServidor = gServidor;
    db.gUsuario = gUsuario;
    db.gUserPassWord = gUserPassWord;
    db.OpenServerADODB(false, 3, QString(), true, true);
}

void KXDLL::setPeriodoActivo(const QVariant &vNewValue)
{
    startup::gPeriodoActivo = textoDe(vNewValue);
}

void KXDLL::setDBName(const QString &vNewValue)
{
    gDBName = vNewValue;
    suite::exportadorPlanilla().BaseDatosPlanilla(vNewValue);
}

void KXDLL::setUsuario(const QString &vNewValue)
{
    gUsuario = vNewValue;
    data::gDB().gUsuario = vNewValue;
}

void KXDLL::setSconect(const QString &vNewValue)
{
    suite::exportadorPlanilla().ConexionPlanilla(vNewValue);
}

QVariant KXDLL::ProductVersion() const
{
    return gProductVersion;
}

void KXDLL::setProductVersion(const QVariant &vNewValue)
{
    gProductVersion = textoDe(vNewValue);
}

QString KXDLL::Cfg(const QString &Campo)
{
    data::DB_Dll &db = data::gDB();
    const QString sql = QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = ")
        + db.SQLValue(Campo, QStringLiteral("'")).toString();
    ado::Recordset rs;
    QString resultado;
    long ultimoError = 0;
    bool noAbierto = false;
    const bool completo = platform::RunSteps(
        {
            [&] { db.AbrirRecordset(sql, rs, &db.gCnn(), 0, 1, -1, true); },
            [&] {
                // A query the data layer could not open was reported there.
                if (rs.State() != ado::adStateOpen) {
                    noAbierto = true;
                    return;
                }
                if (rs.EOF_())
                    resultado = QStringLiteral(" ");
                else
                    resultado = suite::utilGeneral()
                                    .ValorNoNulo(rs.Fields(QStringLiteral("VALOR")).Value())
                                    .toString();
            },
            [&] { db.CierraRecordset(rs); },
        },
        [&](const platform::VbError &e) {
            ultimoError = e.Number;
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Cfg"));
        });
    if (noAbierto)
        return QString();
    if (!completo) {
        if (ultimoError != ado::adErrInvalidConnection) {
            try {
                db.CierraRecordset(rs);
            } catch (const platform::VbError &) {
                platform::logCaught(lcRules(), "Cfg: close");
            }
        }
        return QString();
    }
    return resultado;
}

void KXDLL::GrabaCfg(const QString &Campo, const QVariant &Valor)
{
    data::DB_Dll &db = data::gDB();
    if (!m_rsGrabaCfg)
        m_rsGrabaCfg = std::make_unique<ado::Recordset>();
    ado::Recordset &rs = *m_rsGrabaCfg;
    const QString clave = platform::Trim(Campo);
    const QString sql = QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE = ")
        + db.SQLValue(clave, QStringLiteral("'")).toString();
    platform::RunSteps(
        {
            [&] { db.AbrirRecordset(sql, rs, &db.gCnn(), 2, 3, -1, true); },
            [&] {
                if (rs.State() != ado::adStateOpen)
                    throw platform::VbError(ado::adErrObjectClosed,
                                            QStringLiteral("TA_CONFIGURACION no se pudo abrir"));
                if (rs.EOF_())
                    rs.AddNew();
            },
            [&] {
                rs.Fields(QStringLiteral("Clave")).setValue(clave);
                rs.Fields(QStringLiteral("Valor")).setValue(platform::Trim(textoDe(Valor)));
            },
            [&] { rs.Update(); },
            [&] { db.CierraRecordset(rs); },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("GrabaDfg"));
        });
}

QVariant KXDLL::ArchivoError() const
{
    return gArchivoError;
}

void KXDLL::setArchivoError(const QVariant &vNewValue)
{
    QString carpeta = platform::ProgramFolder();
    if (!carpeta.endsWith(u'/') && !carpeta.endsWith(u'\\'))
        carpeta += u'/';
    gArchivoError = textoDe(vNewValue);
    if (platform::Trim(gArchivoError).isEmpty())
        gArchivoError = carpeta + QStringLiteral("QVErr.Log");
    suite::utilGeneral().FijaArchivoLog(gArchivoError);
}

void KXDLL::LeeDigitosNiveles(const startup::EstructuraNiveles &niveles)
{
    spreadLevels(niveles.digitos,
                 {&D_Capitulo, &D_SubCapitulo, &D_Rubro, &D_SubRubro, &D_Cuenta, &D_SubCuenta});
    D_Total = platform::CheckedInteger(qint64(D_Capitulo) + D_SubCapitulo + D_Rubro + D_SubRubro
                                       + D_Cuenta + D_SubCuenta);
}

void KXDLL::LeeLargosNiveles(const startup::EstructuraNiveles &niveles)
{
    spreadLevels(
        niveles.largos,
        {&TD_Capitulo, &TD_SubCapitulo, &TD_Rubro, &TD_SubRubro, &TD_Cuenta, &TD_SubCuenta});
    TD_Total = TD_SubCuenta;
}

void KXDLL::LeeNiveles()
{
    // One read serves both structures: they are made from the same six settings.
    const startup::EstructuraNiveles niveles = leeEstructura();
    LeeDigitosNiveles(niveles);
    LeeLargosNiveles(niveles);
}

ado::Recordset &KXDLL::RecordsetReglas()
{
    if (!m_rsReglas)
        m_rsReglas = std::make_unique<ado::Recordset>();
    return *m_rsReglas;
}

platform::ErrorHandler KXDLL::Manejador(const QString &rutina)
{
    return [rutina](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, rutina);
    };
}

} // namespace rules
