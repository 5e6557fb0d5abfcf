#include "Depuracion.h"

#include "Log.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"
#include "suite/VentanaProgreso.h"

#include <QStringList>

namespace side_forms {

namespace {

// The lower end the operative range is widened to while the journal lines go.
const QString kDesdeAmplio = QStringLiteral("01/01/1900");

} // namespace

Depuracion::Depuracion(data::DB_Dll &db) : m_db(db) {}

bool Depuracion::ejecuta(const QString &sql)
{
    m_db.EjecutaConsultaSQL(sql);
    const ado::Errors &errores = m_db.gCnn().errors();
    if (errores.Count() == 0)
        return true;
    m_error = errores.Item(0).Description;
    qCWarning(lcSideForms) << "purge statement refused:" << m_error;
    return false;
}

void Depuracion::pausa()
{
    if (entreLotes)
        entreLotes();
}

std::optional<Depuracion::Fallo> Depuracion::Ejecuta(const QString &corte)
{
    struct Paso {
        const char *nombre;
        std::function<bool()> corre;
    };
    const QStringList ventas{QStringLiteral("TC"), QStringLiteral("IDCOMPROBANTE")};
    const QStringList compras{QStringLiteral("TC"), QStringLiteral("CUENTA"),
                              QStringLiteral("IDCOMPROBANTE")};
    // Each table chosen through another's date goes before that table.
    const Paso pasos[] = {
        {"DepuraAplicaciones", [&] { return DepuraAplicaciones(corte); }},
        {"DepuraAsientos", [&] { return DepuraAsientos(corte); }},
        {"DepuraStock", [&] { return DepuraStock(corte); }},
        {"DepuraVCpteInsumos",
         [&] { return DepuraVoucher("V_MV_CPTEINSUMOS", "V_MV_CPTE", ventas, corte); }},
        {"DepuraVCpteObserv",
         [&] { return DepuraVoucher("V_MV_CPTE_OBSERV", "V_MV_CPTE", ventas, corte); }},
        {"DepuraVCpteTareas",
         [&] { return DepuraVoucher("V_MV_CPTETAREAS", "V_MV_CPTE", ventas, corte); }},
        {"DepuraVCpteDoc",
         [&] { return DepuraVoucher("V_MV_CPTEDOC", "V_MV_CPTE", ventas, corte); }},
        {"DepuraVCpte", [&] { return DepuraVoucher("V_MV_CPTE", nullptr, {}, corte); }},
        {"DepuraCCpteInsumos",
         [&] { return DepuraVoucher("C_MV_CPTEINSUMOS", "C_MV_CPTE", compras, corte); }},
        {"DepuraCCpteObserv",
         [&] { return DepuraVoucher("C_MV_CPTE_OBSERV", "C_MV_CPTE", compras, corte); }},
        {"DepuraCCpteTareas",
         [&] { return DepuraVoucher("C_MV_CPTETAREAS", "C_MV_CPTE", compras, corte); }},
        {"DepuraCCpte", [&] { return DepuraVoucher("C_MV_CPTE", nullptr, {}, corte); }},
    };

    m_error.clear();
    if (!ejecuta(QStringLiteral("BEGIN TRANSACTION")))
        return Fallo{QStringLiteral("BEGIN TRANSACTION"), m_error};
    for (const Paso &paso : pasos) {
        bool ok = false;
        try {
            ok = paso.corre();
        } catch (const platform::VbError &e) {
            m_error = e.Description;
            qCWarning(lcSideForms) << "purge step" << paso.nombre << "raised:" << m_error;
        }
        if (!ok) {
            const Fallo fallo{QString::fromLatin1(paso.nombre), m_error};
            if (!ejecuta(QStringLiteral("ROLLBACK TRANSACTION")))
                qCCritical(lcSideForms) << "purge rollback refused:" << m_error;
            return fallo;
        }
    }
    if (!ejecuta(QStringLiteral("COMMIT TRANSACTION"))) {
        const Fallo fallo{QStringLiteral("COMMIT TRANSACTION"), m_error};
        ejecuta(QStringLiteral("ROLLBACK TRANSACTION"));
        return fallo;
    }
    return std::nullopt;
}

bool Depuracion::porLotes(const QString &pasada, const QString &final)
{
    for (int i = 0; i < 20; ++i) {
        if (!ejecuta(pasada))
            return false;
        pausa();
    }
    return ejecuta(final);
}

bool Depuracion::DepuraAplicaciones(const QString &corte)
{
    const QString cuerpo =
        QStringLiteral(
            "MV_APLICACION.* FROM MV_APLICACION INNER JOIN MV_ASIENTOS ON "
            "MV_ASIENTOS.CUENTA = MV_APLICACION.CUENTA AND MV_ASIENTOS.TC = MV_APLICACION.TC AND "
            "MV_ASIENTOS.SUCURSAL = MV_APLICACION.SUCURSAL AND "
            "MV_ASIENTOS.NUMERO = MV_APLICACION.NUMERO AND MV_ASIENTOS.Letra = "
            "MV_APLICACION.Letra "
            "WHERE MV_ASIENTOS.FECHA <= %1) AS T1 WHERE T1.ID = MV_APLICACION.ID")
            .arg(data::quotedLiteral(corte));
    return porLotes(QStringLiteral("DELETE MV_APLICACION FROM (SELECT TOP 5 PERCENT ") + cuerpo,
                    QStringLiteral("DELETE MV_APLICACION FROM (SELECT ") + cuerpo);
}

bool Depuracion::valorConfiguracion(const QString &clave, QString &valor)
{
    ado::Recordset rs;
    m_db.AbrirRecordset(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION "
                                       "WHERE RTRIM(LTRIM(CLAVE)) = %1")
                            .arg(data::quotedLiteral(clave)),
                        rs);
    if (rs.State() != ado::adStateOpen || rs.EOF_())
        return false;
    valor = rs.Fields(0).Value().toString();
    return true;
}

bool Depuracion::fijaConfiguracion(const QString &clave, const QString &valor)
{
    return ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 "
                                  "WHERE RTRIM(LTRIM(CLAVE)) = %2")
                       .arg(data::quotedLiteral(valor), data::quotedLiteral(clave)));
}

bool Depuracion::DepuraAsientos(const QString &corte)
{
    // The operative range is widened only inside the run's transaction: a failure or a
    // killed program can never leave it open on closed periods.
    QString desde, hasta;
    const bool hayDesde = valorConfiguracion(QStringLiteral("fechaoperdesde"), desde);
    const bool hayHasta = valorConfiguracion(QStringLiteral("fechaoperhasta"), hasta);
    if ((hayDesde && !fijaConfiguracion(QStringLiteral("fechaoperdesde"), kDesdeAmplio))
        || (hayHasta && !fijaConfiguracion(QStringLiteral("fechaoperhasta"), corte)))
        return false;

    ado::Recordset rs;
    m_db.AbrirRecordset(QStringLiteral("select count(fecha) as registros from mv_asientos "
                                       "where FECHA <= %1")
                            .arg(data::quotedLiteral(corte)),
                        rs);
    if (m_db.gCnn().errors().Count() > 0) {
        m_error = m_db.gCnn().errors().Item(0).Description;
        return false;
    }
    const long long registros =
        rs.State() == ado::adStateOpen && !rs.EOF_() ? rs.Fields(0).Value().toLongLong() : 0;
    m_db.CierraRecordset(rs);
    const long long n = registros / 10;
    for (int i = 1; i <= 10; ++i) {
        const bool ok = ejecuta(
            QStringLiteral(
                "DELETE mv_asientos from (select TOP %1 * from MV_ASIENTOS WHERE FECHA <= %2) "
                "as mv_T1 where mv_asientos.Cuenta = mv_t1.cuenta and "
                "mv_asientos.Secuencia = mv_t1.Secuencia and "
                "mv_asientos.Mes_operativo = mv_t1.mes_operativo and "
                "mv_asientos.[NUMERO ASIENTO]= MV_T1.[NUMERO ASIENTO] AND "
                "MV_ASIENTOS.PERIODO = MV_T1.PERIODO AND MV_ASIENTOS.TIPO_REG = MV_T1.TIPO_REG")
                .arg(n)
                .arg(data::quotedLiteral(corte)));
        if (progresoAsientos)
            progresoAsientos(i);
        if (!ok)
            return false;
        pausa();
    }
    if (!ejecuta(QStringLiteral("DELETE MV_ASIENTOS WHERE FECHA <= %1")
                     .arg(data::quotedLiteral(corte))))
        return false;

    // The purge is recorded with its cut-off date.
    QString anterior;
    const bool ok = valorConfiguracion(QStringLiteral("FECHAULTIMADEPURACION"), anterior)
        ? fijaConfiguracion(QStringLiteral("FECHAULTIMADEPURACION"), corte)
        : ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, CLAVE, VALOR) "
                                 "VALUES ('DATOS', 'FECHAULTIMADEPURACION', %1)")
                      .arg(data::quotedLiteral(corte)));
    if (!ok)
        return false;
    return (!hayDesde || fijaConfiguracion(QStringLiteral("fechaoperdesde"), desde))
        && (!hayHasta || fijaConfiguracion(QStringLiteral("fechaoperhasta"), hasta));
}

QString Depuracion::SiguienteComprobanteSI(const QString &mayor)
{
    if (mayor.trimmed().isEmpty())
        return QStringLiteral("000100000001X");
    const long long numero = mayor.mid(4, 8).toLongLong() + 1;
    return mayor.left(4) + QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'))
        + mayor.mid(12, 1);
}

bool Depuracion::DepuraStock(const QString &corte)
{
    suite::UtilGeneral &util = suite::utilGeneral();
    QString comprobante;
    if (!m_db.ExisteEnTabla(QStringLiteral("V_TA_CPTE"), QStringLiteral("SI"),
                            QStringLiteral("Codigo"))) {
        platform::MsgBox(
            QStringLiteral("DEBE DAR DE ALTA EN TABLA DE COMPROBANTES EL CODIGO SI PARA SALDO "
                           "INICIAL..."),
            platform::vbOKOnly);
    } else {
        ado::Recordset rs;
        m_db.AbrirRecordset(QStringLiteral("SELECT MAX(IDCOMPROBANTE) AS IDCOMPROBANTE FROM "
                                           "V_MV_STOCK WHERE TC = 'SI'"),
                            rs);
        const QString mayor = rs.State() == ado::adStateOpen && !rs.EOF_()
            ? util.ValorNoNulo(rs.Fields(0).Value()).toString()
            : QString();
        comprobante = SiguienteComprobanteSI(mayor);
    }

    suite::VentanaProgreso &progreso = suite::ventanaProgreso();
    bool cancelado = false;
    progreso.IniciaProgreso(QStringLiteral("Depurando Movimientos de Stock..."), false);
    progreso.ActualizaProgreso(cancelado,
                               QStringLiteral("Obteniendo Saldo Inicial a la Fecha de "
                                              "Depuración"));
    struct Cierra {
        suite::VentanaProgreso &p;
        ~Cierra() { p.CierraProgreso(); }
    } cierra{progreso};

    const QString fecha = util.FechaSQL(corte);
    ado::Recordset saldos;
    m_db.AbrirRecordset(
        QStringLiteral("SELECT IDArticulo, SUM(Cantidad) AS SALDOCANTIDAD, SUM(CantidadUD) AS "
                       "SALDOCANTIDADUD, IDUnidad, IdDeposito , IdPosicion, NroSerie, "
                       "NroLote,Descripcion From V_MV_Stock WHERE (FECHA <= %1) AND "
                       "(Anulado = 0) GROUP BY IDArticulo, IDUnidad, IdDeposito, IdPosicion, "
                       "NroSerie, NroLote,Descripcion")
            .arg(fecha),
        saldos);
    if (m_db.gCnn().errors().Count() > 0) {
        m_error = m_db.gCnn().errors().Item(0).Description;
        return false;
    }
    if (saldos.State() != ado::adStateOpen || saldos.EOF_())
        return true;

    auto texto = [&](const char *columna) {
        return m_db.SQLValue(saldos.Fields(QLatin1String(columna)).Value()).toString();
    };
    auto cantidad = [&](const char *columna) {
        return m_db.SQLValue(saldos.Fields(QLatin1String(columna)).Value(), QStringLiteral("@"))
            .toString();
    };
    bool falla = false;
    for (int secuencia = 1; !saldos.EOF_(); ++secuencia, saldos.MoveNext()) {
        // The balance keeps every dimension the stock is held by, so each article,
        // warehouse, position, lot and serial number has the same stock afterwards.
        // Values joined, not substituted: a description may hold "%1".
        const QStringList valores{QStringLiteral("'SI'"),
                                  data::quotedLiteral(comprobante),
                                  QString::number(secuencia),
                                  data::quotedLiteral(corte),
                                  texto("IDArticulo"),
                                  texto("Descripcion"),
                                  texto("IDUnidad"),
                                  cantidad("SALDOCANTIDAD"),
                                  QStringLiteral("'Depuracion'"),
                                  cantidad("SALDOCANTIDADUD"),
                                  texto("IdDeposito"),
                                  texto("IdPosicion"),
                                  texto("NroSerie"),
                                  texto("NroLote")};
        const QString sql = QStringLiteral("INSERT INTO V_MV_STOCK ( TC, IDCOMPROBANTE, "
                                           "SECUENCIA, FECHA, IDARTICULO, DESCRIPCION, IDUNIDAD, "
                                           "CANTIDAD,ControladoPor, CANTIDADUD, IdDeposito, "
                                           "IdPosicion, NroSerie, NroLote)VALUES ( ")
            + valores.join(QLatin1Char(',')) + QLatin1Char(')');
        if (!ejecuta(sql))
            falla = true;
        progreso.ActualizaProgreso(
            cancelado, QStringLiteral("Generando Saldo Inicial"),
            util.ValorNoNulo(saldos.Fields(QStringLiteral("IDArticulo")).Value())
                    .toString()
                    .trimmed()
                + QLatin1Char(' ')
                + util.ValorNoNulo(saldos.Fields(QStringLiteral("Descripcion")).Value())
                      .toString(),
            secuencia);
        pausa();
    }
    if (falla)
        return false;
    progreso.ActualizaProgreso(cancelado, QStringLiteral("Eliminando Movimientos de Stock"),
                               QStringLiteral("Este proceso puede demorar unos minutos, por "
                                              "favor sea pasciente..."),
                               QString());
    return ejecuta(QStringLiteral("Delete v_mv_stock where fecha <= %1 AND "
                                  "(ISNULL(TC, '') <> 'SI' OR ISNULL(IDCOMPROBANTE, '') <> %2)")
                       .arg(fecha, data::quotedLiteral(comprobante)));
}

bool Depuracion::DepuraVoucher(const char *tabla, const char *cabecera, const QStringList &atadura,
                               const QString &corte)
{
    const QString t = QLatin1String(tabla);
    QString origen;
    if (cabecera) {
        const QString h = QLatin1String(cabecera);
        QStringList on;
        for (const QString &c : atadura)
            on << t + QLatin1Char('.') + c + QStringLiteral(" = ") + h + QLatin1Char('.') + c;
        origen = t + QStringLiteral(".* FROM ") + t + QStringLiteral(" INNER JOIN ") + h
            + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND ")) + QStringLiteral(" WHERE ")
            + h + QStringLiteral(".FECHA <= ") + data::quotedLiteral(corte);
    } else {
        origen = t + QStringLiteral(".* FROM ") + t + QStringLiteral(" WHERE FECHA <= ")
            + data::quotedLiteral(corte);
    }
    const QString cola = QStringLiteral(") AS T1 WHERE T1.ID = ") + t + QStringLiteral(".ID");
    return porLotes(QStringLiteral("DELETE %1 FROM (SELECT TOP 5 PERCENT ").arg(t) + origen + cola,
                    QStringLiteral("DELETE %1 FROM (SELECT ").arg(t) + origen + cola);
}

} // namespace side_forms
