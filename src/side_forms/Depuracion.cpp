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

bool Depuracion::ejecuta(const QString &sql, ado::Recordset *filas)
{
    try {
        ado::Recordset rs = m_db.gCnn().Execute(sql);
        if (filas)
            *filas = std::move(rs);
        return true;
    } catch (const platform::VbError &e) {
        m_error = e.Description;
        qCWarning(lcSideForms) << "purge statement refused:" << m_error;
        return false;
    }
}

bool Depuracion::transaccion(const QString &sql)
{
    const data::DB_Dll::StatementResult r = m_db.execute(sql);
    if (r.ok())
        return true;
    const platform::VbError &e = *r.failure;
    m_error = e.Provider.empty() ? e.Description : e.Provider.front().Description;
    qCWarning(lcSideForms) << sql << "refused:" << m_error;
    return false;
}

void Depuracion::pausa()
{
    if (entreLotes)
        entreLotes();
}

std::optional<Depuracion::Fallo> Depuracion::Ejecuta(const QDate &corte)
{
    // One reading of the day for every step: the statements compare with it in the one form
    // every engine reads alike, the settings keep it with its four-digit year.
    m_fecha = suite::utilGeneral().FechaSQL(corte);
    m_fechaTexto = corte.toString(QStringLiteral("dd/MM/yyyy"));
    m_error.clear();

    // Told before the transaction begins: a box that waits for the user while the purge
    // holds the write lock would stop every other workstation.
    m_haySI = m_db.ExisteEnTabla(QStringLiteral("V_TA_CPTE"), QStringLiteral("SI"),
                                 QStringLiteral("Codigo"));
    if (!m_haySI)
        platform::MsgBox(
            QStringLiteral("DEBE DAR DE ALTA EN TABLA DE COMPROBANTES EL CODIGO SI PARA SALDO "
                           "INICIAL..."),
            platform::vbOKOnly);

    struct Paso {
        const char *nombre;
        std::function<bool()> corre;
    };
    const QStringList ventas{QStringLiteral("TC"), QStringLiteral("IDCOMPROBANTE")};
    const QStringList compras{QStringLiteral("TC"), QStringLiteral("CUENTA"),
                              QStringLiteral("IDCOMPROBANTE")};
    // Each table chosen through another's date goes before that table.
    const Paso pasos[] = {
        {"DepuraAplicaciones", [&] { return DepuraAplicaciones(); }},
        {"DepuraAsientos",
         [&] {
             const bool ok = DepuraAsientos();
             if (trasAsientos)
                 trasAsientos();
             return ok;
         }},
        {"DepuraStock", [&] { return DepuraStock(comprobanteSI()); }},
        {"DepuraVCpteInsumos",
         [&] { return DepuraVoucher("V_MV_CPTEINSUMOS", "V_MV_CPTE", ventas); }},
        {"DepuraVCpteObserv",
         [&] { return DepuraVoucher("V_MV_CPTE_OBSERV", "V_MV_CPTE", ventas); }},
        {"DepuraVCpteTareas",
         [&] { return DepuraVoucher("V_MV_CPTETAREAS", "V_MV_CPTE", ventas); }},
        {"DepuraVCpteDoc", [&] { return DepuraVoucher("V_MV_CPTEDOC", "V_MV_CPTE", ventas); }},
        {"DepuraVCpte", [&] { return DepuraVoucher("V_MV_CPTE", nullptr, {}); }},
        {"DepuraCCpteInsumos",
         [&] { return DepuraVoucher("C_MV_CPTEINSUMOS", "C_MV_CPTE", compras); }},
        {"DepuraCCpteObserv",
         [&] { return DepuraVoucher("C_MV_CPTE_OBSERV", "C_MV_CPTE", compras); }},
        {"DepuraCCpteTareas",
         [&] { return DepuraVoucher("C_MV_CPTETAREAS", "C_MV_CPTE", compras); }},
        {"DepuraCCpte", [&] { return DepuraVoucher("C_MV_CPTE", nullptr, {}); }},
    };

    // A failed statement is not offered Retry or Ignore: the whole run rolls back and the
    // user is told which step failed. Ignore would commit a purge with a step missing
    // (journal lines gone while their vouchers stay, or the operative range left widened);
    // Retry would wait on the user while the run holds the company's write lock. Run again
    // once the cause is mended, the purge starts whole.
    if (!transaccion(QStringLiteral("BEGIN TRANSACTION")))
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
            if (!transaccion(QStringLiteral("ROLLBACK TRANSACTION")))
                qCCritical(lcSideForms) << "purge rollback refused:" << m_error;
            return fallo;
        }
    }
    if (!transaccion(QStringLiteral("COMMIT TRANSACTION"))) {
        const Fallo fallo{QStringLiteral("COMMIT TRANSACTION"), m_error};
        transaccion(QStringLiteral("ROLLBACK TRANSACTION"));
        return fallo;
    }
    return std::nullopt;
}

bool Depuracion::porLotes(const QString &tabla, const QString &origen)
{
    // The rows a step removes are chosen once: their keys go, numbered, into a work table of
    // the connection, and the passes take them from it in the same chunks as choosing them
    // again would (5 percent of what is left, rounded up, twenty times, then the rest).
    // Choosing them again at every pass read the whole qualifying join twice a pass, some
    // forty times a step: ten minutes at 50,000 accounts with the company held all along.
    const QString claves = QStringLiteral("#DepuraClaves");
    ado::Recordset rs;
    // Numbered in the order the rows come: numbered in key order, the engine walked the
    // whole table by its key to probe the join from it (31.7 s for the applications at
    // 50,000 accounts).
    if (!ejecuta(QStringLiteral("DROP TABLE IF EXISTS ") + claves)
        || !ejecuta(QStringLiteral("CREATE TABLE ") + claves
                    + QStringLiteral(" (N int NOT NULL PRIMARY KEY, ID int NOT NULL)"))
        || !ejecuta(
            QStringLiteral("INSERT INTO ") + claves
            + QStringLiteral(" (N, ID) SELECT ROW_NUMBER() OVER (ORDER BY (SELECT NULL)), ")
            + tabla + QStringLiteral(".ID ") + origen)
        || !ejecuta(QStringLiteral("SELECT MAX(N) FROM ") + claves, &rs))
        return false;
    const long long total =
        rs.State() == ado::adStateOpen && !rs.EOF_() ? rs.Fields(0).Value().toLongLong() : 0;
    rs.Close();
    const auto borra = [&](long long desde, std::optional<long long> hasta) {
        return ejecuta(
            QStringLiteral("DELETE ") + tabla + QStringLiteral(" FROM (SELECT ID FROM ") + claves
            + QStringLiteral(" WHERE N > ") + QString::number(desde)
            + (hasta ? QStringLiteral(" AND N <= ") + QString::number(*hasta) : QString())
            + QStringLiteral(") AS T1 WHERE T1.ID = ") + tabla + QStringLiteral(".ID"));
    };
    long long hechas = 0;
    for (int i = 0; i < 20; ++i) {
        const long long pasada = ((total - hechas) * 5 + 99) / 100;
        if (!borra(hechas, hechas + pasada))
            return false;
        hechas += pasada;
        pausa();
    }
    return borra(hechas, std::nullopt) && ejecuta(QStringLiteral("DROP TABLE ") + claves);
}

bool Depuracion::DepuraAplicaciones()
{
    return porLotes(
        QStringLiteral("MV_APLICACION"),
        QStringLiteral(
            "FROM MV_APLICACION INNER JOIN MV_ASIENTOS ON "
            "MV_ASIENTOS.CUENTA = MV_APLICACION.CUENTA AND MV_ASIENTOS.TC = MV_APLICACION.TC AND "
            "MV_ASIENTOS.SUCURSAL = MV_APLICACION.SUCURSAL AND "
            "MV_ASIENTOS.NUMERO = MV_APLICACION.NUMERO AND MV_ASIENTOS.Letra = "
            "MV_APLICACION.Letra "
            "WHERE MV_ASIENTOS.FECHA <= ")
            + m_fecha);
}

bool Depuracion::valorConfiguracion(const QString &clave, std::optional<QString> &valor)
{
    ado::Recordset rs;
    if (!ejecuta(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE RTRIM(LTRIM(CLAVE)) = ")
                     + data::quotedLiteral(clave),
                 &rs))
        return false;
    valor.reset();
    if (rs.State() == ado::adStateOpen && !rs.EOF_())
        valor = rs.Fields(0).Value().toString();
    return true;
}

bool Depuracion::fijaConfiguracion(const QString &clave, const QString &valor)
{
    return ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = ")
                   + data::quotedLiteral(valor) + QStringLiteral(" WHERE RTRIM(LTRIM(CLAVE)) = ")
                   + data::quotedLiteral(clave));
}

bool Depuracion::DepuraAsientos()
{
    // The operative range is widened only inside the run's transaction: a failure or a
    // killed program can never leave it open on closed periods.
    // A missing key is neither created nor restored.
    std::optional<QString> desde, hasta;
    if (!valorConfiguracion(QStringLiteral("fechaoperdesde"), desde)
        || !valorConfiguracion(QStringLiteral("fechaoperhasta"), hasta)
        || (desde && !fijaConfiguracion(QStringLiteral("fechaoperdesde"), kDesdeAmplio))
        || (hasta && !fijaConfiguracion(QStringLiteral("fechaoperhasta"), m_fechaTexto)))
        return false;

    ado::Recordset rs;
    if (!ejecuta(QStringLiteral("select count(fecha) as registros from mv_asientos "
                                "where FECHA <= ")
                     + m_fecha,
                 &rs))
        return false;
    const long long registros =
        rs.State() == ado::adStateOpen && !rs.EOF_() ? rs.Fields(0).Value().toLongLong() : 0;
    rs.Close();
    const QString n = QString::number(registros / 10);
    for (int i = 1; i <= 10; ++i) {
        const bool ok = ejecuta(
            QStringLiteral("DELETE mv_asientos from (select TOP ") + n
            + QStringLiteral(" * from MV_ASIENTOS WHERE FECHA <= ") + m_fecha
            + QStringLiteral(
                ") as mv_T1 where mv_asientos.Cuenta = mv_t1.cuenta and "
                "mv_asientos.Secuencia = mv_t1.Secuencia and "
                "mv_asientos.Mes_operativo = mv_t1.mes_operativo and "
                "mv_asientos.[NUMERO ASIENTO]= MV_T1.[NUMERO ASIENTO] AND "
                "MV_ASIENTOS.PERIODO = MV_T1.PERIODO AND MV_ASIENTOS.TIPO_REG = MV_T1.TIPO_REG"));
        if (progresoAsientos)
            progresoAsientos(i);
        if (!ok)
            return false;
        pausa();
    }
    if (!ejecuta(QStringLiteral("DELETE MV_ASIENTOS WHERE FECHA <= ") + m_fecha))
        return false;

    // The purge is recorded with its cut-off date.
    std::optional<QString> anterior;
    if (!valorConfiguracion(QStringLiteral("FECHAULTIMADEPURACION"), anterior))
        return false;
    const bool ok = anterior
        ? ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET Grupo = 'DATOS', VALOR = ")
                  + data::quotedLiteral(m_fechaTexto)
                  + QStringLiteral(" WHERE RTRIM(LTRIM(CLAVE)) = 'FECHAULTIMADEPURACION'"))
        : ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, CLAVE, VALOR) "
                                 "VALUES ('DATOS', 'FECHAULTIMADEPURACION', ")
                  + data::quotedLiteral(m_fechaTexto) + QLatin1Char(')'));
    if (!ok)
        return false;
    return (!desde || fijaConfiguracion(QStringLiteral("fechaoperdesde"), *desde))
        && (!hasta || fijaConfiguracion(QStringLiteral("fechaoperhasta"), *hasta));
}

QString Depuracion::SiguienteComprobanteSI(const QString &mayor)
{
    if (mayor.trimmed().isEmpty())
        return QStringLiteral("000100000001X");
    const long long numero = mayor.mid(4, 8).toLongLong() + 1;
    return mayor.left(4) + QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'))
        + mayor.mid(12, 1);
}

QString Depuracion::comprobanteSI()
{
    if (!m_haySI)
        return QString();
    ado::Recordset rs;
    if (!ejecuta(QStringLiteral("SELECT MAX(IDCOMPROBANTE) AS IDCOMPROBANTE FROM V_MV_STOCK "
                                "WHERE TC = 'SI'"),
                 &rs))
        throw platform::VbError(0, m_error, QStringLiteral("DepuraStock"));
    const QString mayor = rs.State() == ado::adStateOpen && !rs.EOF_()
        ? suite::utilGeneral().ValorNoNulo(rs.Fields(0).Value()).toString()
        : QString();
    return SiguienteComprobanteSI(mayor);
}

bool Depuracion::DepuraStock(const QString &comprobante)
{
    suite::UtilGeneral &util = suite::utilGeneral();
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

    ado::Recordset saldos;
    if (!ejecuta(
            QStringLiteral("SELECT IDArticulo, SUM(Cantidad) AS SALDOCANTIDAD, SUM(CantidadUD) AS "
                           "SALDOCANTIDADUD, IDUnidad, IdDeposito , IdPosicion, NroSerie, "
                           "NroLote,Descripcion From V_MV_Stock WHERE (FECHA <= ")
                + m_fecha
                + QStringLiteral(") AND (Anulado = 0) GROUP BY IDArticulo, IDUnidad, IdDeposito, "
                                 "IdPosicion, NroSerie, NroLote,Descripcion"),
            &saldos))
        return false;
    if (saldos.State() != ado::adStateOpen || saldos.EOF_())
        return true;
    // The movements the balances replace are the rows there are before they are written.
    // Sparing the rows of type SI with the new number instead spared every earlier balance
    // too when the number is empty (no SI voucher type), so each later purge counted them
    // again; a new row always takes a higher key than every row there was.
    ado::Recordset ultima;
    if (!ejecuta(QStringLiteral("SELECT MAX(ID) FROM V_MV_STOCK"), &ultima))
        return false;
    const QString hastaId = ultima.State() == ado::adStateOpen && !ultima.EOF_()
        ? QString::number(ultima.Fields(0).Value().toLongLong())
        : QStringLiteral("0");
    ultima.Close();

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
                                  m_fecha,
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
    return ejecuta(QStringLiteral("Delete v_mv_stock where fecha <= ") + m_fecha
                   + QStringLiteral(" AND ID <= ") + hastaId);
}

bool Depuracion::DepuraVoucher(const char *tabla, const char *cabecera, const QStringList &atadura)
{
    const QString t = QLatin1String(tabla);
    if (!cabecera)
        return porLotes(
            t, QStringLiteral("FROM ") + t + QStringLiteral(" WHERE FECHA <= ") + m_fecha);
    const QString h = QLatin1String(cabecera);
    QStringList on;
    for (const QString &c : atadura)
        on << t + QLatin1Char('.') + c + QStringLiteral(" = ") + h + QLatin1Char('.') + c;
    return porLotes(t,
                    QStringLiteral("FROM ") + t + QStringLiteral(" INNER JOIN ") + h
                        + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "))
                        + QStringLiteral(" WHERE ") + h + QStringLiteral(".FECHA <= ") + m_fecha);
}

} // namespace side_forms
