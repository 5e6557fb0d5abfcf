#include "AltaDirecta.h"

#include "Log.h"

#include "ado/Ado.h"
#include "data/SqlText.h"
#include "data/ValueText.h"
#include "platform/Text.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <QDate>
#include <QStringList>

#include <algorithm>

namespace lookup {

namespace {

std::function<void()> &antesDeInsertar()
{
    static std::function<void()> accion;
    return accion;
}

// Columns 3 to 27, the same in the purchase and the sales settings.
const char *const kColumnasComunes[] = {
    "Repuestos",    "Servicios",     "Otros",         "V_DFI_CTAVTA",    "V_DFI_IMPINT",
    "V_DFI_PERCIB", "V_DFI_PERCIVA", "V_DFI_PERCGAN", "V_DFI_DESCUENTO", "C_CFI_CTACPRA",
    "C_CFI_IMPINT", "C_CFI_PERCIB",  "C_CFI_PERCIVA", "C_CFI_PERCGAN",   "C_CFI_DESCUENTO",
    "PG_DESCUENTO", "PG_RETGAN",     "PG_RETIB",      "PG_RETIVA",       "PG_ANTICIPOS",
    "CB_DESCUENTO", "CB_RETGAN",     "CB_RETIB",      "CB_RETIVA",       "CB_ANTICIPOS"};

struct TablaSettings {
    const char *plantilla; // the template row: the reason with the lowest code
    const char *inicio;    // the insert's opening words
    const char *clave;     // the reason's column
    QStringList ultimas;   // the columns that differ
};

TablaSettings settingsDe(bool ventas)
{
    if (ventas)
        return {"SELECT top 1 * FROM V_TA_Input_Ventas order by idMotivoVta asc, CondIva asc",
                "INSERT INTO [dbo].[V_TA_Input_Ventas]",
                "IdMotivoVta",
                {"DFI_IVARI", "DFI_IVARNI", "COSTO_MERCADERIA", "V_DFI_IMPITC"}};
    return {"SELECT top 1 * FROM V_TA_Input_compras order by idMotivoCpra asc, CondIva asc",
            "INSERT INTO V_TA_Input_Compras ",
            "IdMotivoCpra",
            {"CFI_IVARI", "CFI_IVARNI", "C_CFI_IMPITC", "CFI_IVARI1", "CFI_IVARI2"}};
}

// The input settings of a new reason: the template's values for the eight VAT conditions.
void copiaSettings(ado::Connection &cn, bool ventas, const QString &codigo)
{
    const TablaSettings t = settingsDe(ventas);
    ado::Recordset plantilla = cn.Execute(QString::fromLatin1(t.plantilla));
    if (plantilla.State() != ado::adStateOpen || plantilla.EOF_())
        return;
    QStringList columnas{QString::fromLatin1(t.clave), QStringLiteral("CondIva")};
    for (const char *c : kColumnasComunes)
        columnas << QString::fromLatin1(c);
    columnas << t.ultimas;
    QStringList valoresCopiados;
    for (qsizetype i = 2; i < columnas.size(); ++i)
        valoresCopiados << data::quotedLiteral(
            suite::utilGeneral().ValorNoNulo(plantilla.value(columnas[i])).toString());
    QStringList nombres;
    for (const QString &c : columnas)
        nombres << u'[' + c + u']';
    QString lote;
    for (int condicion = 1; condicion <= 8; ++condicion) {
        const QString cond = QString::number(condicion).rightJustified(4, u' ');
        lote += QStringLiteral("\r\n") + QString::fromLatin1(t.inicio) + u'(' + nombres.join(u',')
            + QStringLiteral(") VALUES (") + data::quotedLiteral(codigo) + u','
            + data::quotedLiteral(cond) + u',' + valoresCopiados.join(u',') + u')';
    }
    cn.Execute(lote);
}

// The code was taken, or the row locked, by another workstation's add meanwhile.
bool esConflicto(const platform::VbError &e)
{
    if (e.Number == ado::adErrTimeout)
        return true;
    return std::any_of(e.Provider.begin(), e.Provider.end(), [](const platform::ProviderError &p) {
        return p.NativeError == ado::nativeDuplicateKey;
    });
}

void deshace(ado::Connection &cn)
{
    try {
        cn.RollbackTrans();
    } catch (const platform::VbError &e) {
        // The failure may already have ended the transaction on the server.
        qCDebug(lcLookup) << "Rollback of the direct add:" << e.Description;
    }
}

} // namespace

QString SiguienteCodigo(const QVariant &maximo, int largo)
{
    qint32 numero = 1;
    if (maximo.isValid() && !maximo.isNull())
        numero = platform::CLng(platform::Val(maximo.toString()) + 1);
    const QString digitos = QString::number(numero);
    return digitos.size() < largo ? digitos.rightJustified(largo, u' ') : digitos;
}

QString DescripcionNueva(const QString &texto)
{
    const suite::UtilGeneral &u = suite::utilGeneral();
    return u.QuitaCaracteres(u.CompletaLargo(texto, 50), QStringLiteral(","), QStringLiteral("'"));
}

void FijaAntesDeInsertar(std::function<void()> accion)
{
    antesDeInsertar() = std::move(accion);
}

ResultadoAlta EjecutaAltaDirecta(ado::Connection &cn, const DatosAlta &d)
{
    ResultadoAlta r;
    const QString &tabla = d.tabla;
    const QString &clave = d.campoCodigo;
    const QString &desc = d.campoDescripcion;
    for (int intento = 1;; ++intento) {
        r = ResultadoAlta{};
        try {
            cn.BeginTrans();
            ado::Recordset existe =
                cn.Execute(QStringLiteral("SELECT %1 FROM %2 WHERE LTRIM(RTRIM(%1)) = %3")
                               .arg(desc, tabla, data::quotedLiteral(d.texto)));
            if (existe.State() == ado::adStateOpen && !existe.EOF_()) {
                deshace(cn);
                r.estado = ResultadoAlta::Duplicado;
                return r;
            }
            ado::Recordset maximo =
                cn.Execute(QStringLiteral("SELECT MAX(%1) as %1 FROM %2 where (left(%1,1) = ' ' "
                                          "or left(%1,1) = '9') ")
                               .arg(clave, tabla));
            const QVariant max = maximo.State() == ado::adStateOpen && !maximo.EOF_()
                ? maximo.Fields(0).Value()
                : QVariant();
            r.codigo = SiguienteCodigo(max, d.largoCodigo);
            const QString codigo = data::quotedLiteral(r.codigo);
            const QString descripcion = data::quotedLiteral(DescripcionNueva(d.texto));
            if (platform::EqualsIgnoringCase(tabla.trimmed(), "V_TA_Cpra_Vta")) {
                r.sentencia = QStringLiteral("INSERT INTO %1(%2,%3,CantidadDias,HabilitadoPara,"
                                             "DtoMaximo,FechaHora_Grabacion) VALUES (%4,%5,1,"
                                             "'VC',100,%6)")
                                  .arg(tabla, clave, desc, codigo, descripcion,
                                       // Today as yyyy-mm-ddThh:mm:ss, the one text every server
                                       // reads alike: a day-first text was read month first by a
                                       // login whose date order is (us_english), days 1 to 12
                                       // stored swapped and the others refused.
                                       suite::utilGeneral().FechaSQL(QDate::currentDate()));
            } else if (platform::EqualsIgnoringCase(tabla.trimmed(), "V_MA_MANTENIMIENTOS")) {
                r.sentencia = QStringLiteral("INSERT INTO %1(%2,%3, CUENTA) VALUES (%4,%5,%6)")
                                  .arg(tabla, clave, desc, codigo, descripcion,
                                       data::quotedLiteral(platform::Trim(d.cuenta)));
            } else {
                r.sentencia = QStringLiteral("INSERT INTO %1(%2,%3) VALUES (%4,%5)")
                                  .arg(tabla, clave, desc, codigo, descripcion);
            }
            // A copy, so the hook may replace itself while it runs.
            if (const auto accion = antesDeInsertar())
                accion();
            long afectadas = 0;
            cn.Execute(r.sentencia, &afectadas);
            if (afectadas < 1) {
                deshace(cn);
                r.estado = ResultadoAlta::SinFilas;
                return r;
            }
            if (platform::IsOneOf(tabla.trimmed(), {"V_TA_MotivoVta", "V_TA_MotivoCpra"}))
                copiaSettings(cn, platform::EqualsIgnoringCase(tabla.trimmed(), "V_TA_MotivoVta"),
                              r.codigo);
            cn.CommitTrans();
            r.estado = ResultadoAlta::Hecho;
            return r;
        } catch (const platform::VbError &e) {
            const bool conflicto = esConflicto(e);
            deshace(cn);
            if (conflicto && intento < kIntentosAlta) {
                qCInfo(lcLookup) << "Direct add on" << tabla << "met a taken code; trying again";
                continue;
            }
            qCWarning(lcLookup) << "Direct add on" << tabla << "failed:" << e.Description;
            r.estado = ResultadoAlta::Error;
            r.error = e.Description;
            return r;
        }
    }
}

} // namespace lookup
