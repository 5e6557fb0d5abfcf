// Journal entries: the next entry number, the display forms of an entry number and the way
// back, vouchers already in the journal, the operative-date check, and the validation of a
// voucher before it is registered.

#include "rules/KXDLL.h"
#include "rules/Lbc_Asiento.h"
#include "rules/Reglas_Comun.h"

#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "startup/KXStuffContable.h"

namespace rules {

using namespace reglas;

namespace {

// The number a text must hold for a conversion: anything else is a type mismatch.
double numeroDe(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        platform::VbError::raise(platform::vbErrInvalidUseOfNull);
    const QString t = data::standardText(valor);
    if (!platform::IsNumeric(t))
        throw platform::VbError(platform::vbErrTypeMismatch,
                                QStringLiteral("\"%1\" no es un número").arg(t));
    return platform::Val(QString(t).replace(u',', u'.'));
}

// EliminaCarNroAsiento of both classes; `tipoCorto` is the Integer of KXDLL's Tipo 2.
QVariant eliminaCarNroAsiento(const QString &queAsiento, const std::optional<QVariant> &tipo,
                              const std::optional<QVariant> &caracter, bool tipoCorto)
{
    const QString separador = caracter ? texto(*caracter) : QStringLiteral("-");
    QString valor;
    if (!queAsiento.isEmpty()) {
        const qsizetype pos = separador.isEmpty() ? -1 : queAsiento.indexOf(separador);
        if (pos >= 0)
            valor = platform::NumberText(platform::Val(queAsiento.left(pos)))
                + platform::NumberText(platform::Val(queAsiento.mid(pos + separador.size())));
        else
            valor = queAsiento;
    }
    if (!tipo)
        return valor;
    const int t = platform::IsNumeric(texto(*tipo)) ? int(platform::Val(texto(*tipo))) : 0;
    if (t == 3 || (t == 2 && !tipoCorto))
        return QVariant::fromValue<qint32>(platform::CLng(numeroDe(valor)));
    if (t == 2)
        return QVariant::fromValue<qint16>(platform::CInt(numeroDe(valor)));
    return valor;
}

// The voucher conditions shared by the journal searches.
QString condicionComprobante(const QString &tc, const QString &suc, const QString &nro,
                             const QString &letra)
{
    return QStringLiteral("TC = ") + literal(tc) + QStringLiteral(" AND SUCURSAL = ")
        + literal(suc) + QStringLiteral(" AND NUMERO = ") + literal(nro)
        + QStringLiteral(" AND LETRA = ") + literal(letra);
}

// The voucher conditions of ValidaComprobante. A number it offers is written without leading
// zeros while the journal keeps numbers in eight digits: both forms are looked for, so a used
// number is found whichever form it was given in.
QString condicionValidacion(const QString &tc, const QString &suc, const QString &nro,
                            const QString &letra)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,8}$"));
    const QString ocho = digitos.match(nro).hasMatch() ? conCeros(platform::Val(nro), 8) : nro;
    const QString numero = ocho == nro ? QStringLiteral("NUMERO = ") + literal(nro)
                                       : QStringLiteral("(NUMERO = ") + literal(nro)
            + QStringLiteral(" OR NUMERO = ") + literal(ocho) + QStringLiteral(")");
    return QStringLiteral("TC = ") + literal(tc) + QStringLiteral(" AND SUCURSAL = ")
        + literal(suc) + QStringLiteral(" AND ") + numero + QStringLiteral(" AND LETRA = ")
        + literal(letra);
}

} // namespace

QVariant KXDLL::EliminaCarNroAsiento(const QString &QueAsiento,
                                     const std::optional<QVariant> &Tipo,
                                     const std::optional<QVariant> &Char)
{
    return eliminaCarNroAsiento(QueAsiento, Tipo, Char, true);
}

QVariant Lbc_Asiento::EliminaCarNroAsiento(const QString &QueAsiento,
                                           const std::optional<QVariant> &Tipo,
                                           const std::optional<QVariant> &Char)
{
    return eliminaCarNroAsiento(QueAsiento, Tipo, Char, false);
}

qint32 Lbc_Asiento::UltimoNumeroAsiento(const QVariant &Mes,
                                        const std::optional<QVariant> &Tipo_Reg,
                                        const std::optional<QVariant> &Periodo)
{
    ado::Recordset rs;
    qint32 resultado = 0;
    platform::RunSteps(
        {
            [&] {
                const QString mes = wholeNumberLiteral(Mes, QStringLiteral("El mes operativo"));
                const QString periodo = platform::NumberText(
                    Periodo ? platform::Val(texto(*Periodo)) : double(m_periodo));
                const QString tipoReg = Tipo_Reg ? textoTrim(*Tipo_Reg) : QString();
                // The base table, never the security synonym: the number counts every line.
                QString sql = QStringLiteral("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM "
                                             "@ADMIN_MV_ASIENTOS WHERE MES_OPERATIVO = ")
                    + mes + QStringLiteral(" AND PERIODO = ") + literal(periodo);
                if (!tipoReg.isEmpty())
                    sql += QStringLiteral(" AND TIPO_REG = ") + literal(tipoReg)
                        + QStringLiteral(" ");
                else
                    sql += QStringLiteral(" AND (TIPO_REG = ") + literal(marcadorResumen())
                        + QStringLiteral(" OR TIPO_REG = '') ");
                openQuery(sql, rs);
            },
            [&] {
                const QVariant maximo = rs.EOF_() ? QVariant() : rs.Fields(0).Value();
                resultado = maximo.isNull() ? 1 : platform::CLng(maximo.toDouble() + 1);
            },
            [&] { closeQuery(rs); },
        },
        Manejador(QStringLiteral("ValidaTCRegistraciones")));
    return resultado;
}

QString Lbc_Asiento::FormatDisplayNroAsiento(const QVariant &NroAsiento, const QDateTime &fecha)
{
    // The platform's date 0 lies in December.
    const int mes = fecha.isValid() ? fecha.date().month() : 12;
    return conCeros(mes, 2) + QStringLiteral("-")
        + conCeros(platform::CLng(numeroDe(NroAsiento)), 7);
}

QString Lbc_Asiento::FormatNroAsiento(const QString &Nro_Con_Formato)
{
    const qsizetype guion = Nro_Con_Formato.indexOf(u'-');
    const QString numero = guion < 0 ? Nro_Con_Formato : Nro_Con_Formato.mid(guion + 1);
    return platform::NumberText(platform::Val(numero));
}

QString Lbc_Asiento::FMTNroAsiento(const QString &NroAsiento)
{
    const QString limpio = platform::Trim(QString(NroAsiento).remove(u'-'));
    if (limpio.size() < 3)
        return NroAsiento;
    return platform::Trim(limpio.left(2)) + QStringLiteral("-")
        + conCeros(platform::Val(platform::Trim(limpio.mid(2))), 7);
}

bool Lbc_Asiento::ExisteEnMVAsientos(const QString &TC, const QString &suc, const QString &Nro,
                                     const QString &L, const std::optional<QVariant> &Proveedor,
                                     ado::Recordset *lrcsaux)
{
    ado::Recordset propio;
    ado::Recordset &rs = lrcsaux ? *lrcsaux : propio;
    // The two forms differ by a blank before WITH, as written.
    QString sql = (Proveedor ? QStringLiteral("SELECT * FROM MV_ASIENTOS WITH(NOLOCK) WHERE ")
                             : QStringLiteral("SELECT * FROM MV_ASIENTOS  WITH(NOLOCK) WHERE "))
        + condicionComprobante(platform::Trim(TC), suc, Nro, platform::Trim(L));
    if (Proveedor)
        sql += QStringLiteral(" AND CABCUENTA = ") + literal(textoTrim(*Proveedor));
    return hasRow(sql, rs, Manejador(QStringLiteral("ValidaTCRegistraciones")), AfterRead::Keep,
                  ado::adOpenDynamic, ado::adLockOptimistic);
}

bool Lbc_Asiento::ExisteEnMVAsientos2(const QString &TC, const QString &suc, const QString &Nro,
                                      const QString &L, const QVariant &TipoReg,
                                      const QString &NroAsiento, const QString &MesOP,
                                      const QString &Periodo,
                                      const std::optional<QVariant> &Proveedor,
                                      ado::Recordset *lrcsaux)
{
    Q_UNUSED(TipoReg);
    ado::Recordset propio;
    ado::Recordset &rs = lrcsaux ? *lrcsaux : propio;
    bool resultado = false;
    platform::RunSteps(
        {
            [&] {
                QString sql = QStringLiteral("SELECT * FROM MV_ASIENTOS WITH(NOLOCK) WHERE ")
                    + condicionComprobante(platform::Trim(TC), suc, Nro, platform::Trim(L))
                    + QStringLiteral(" AND [NUMERO ASIENTO] = ")
                    + wholeNumberLiteral(NroAsiento, QStringLiteral("El número de asiento"));
                const QString mes = wholeNumberLiteral(MesOP, QStringLiteral("El mes operativo"));
                // Without the supplier the period plays no part: any period's entry of the
                // same month and number matches. The blanks are the two forms' own.
                if (Proveedor)
                    sql += QStringLiteral(" AND Periodo = ")
                        + wholeNumberLiteral(Periodo, QStringLiteral("El período"))
                        + QStringLiteral(" AND MES_OPERATIVO = ") + mes
                        + QStringLiteral("  AND (ESRESUMEN = 0) AND CABCUENTA = ")
                        + literal(textoTrim(*Proveedor));
                else
                    sql += QStringLiteral("  AND MES_OPERATIVO = ") + mes
                        + QStringLiteral(" AND (ESRESUMEN = 0)");
                openQuery(sql, rs, ado::adOpenDynamic, ado::adLockOptimistic);
            },
            [&] { resultado = !rs.EOF_(); },
        },
        Manejador(QStringLiteral("ValidaTCRegistraciones")));
    return resultado;
}

QVariant Lbc_Asiento::FechaValidada(const QString &Campo, QString &Mensaje, bool &lhayError)
{
    if (platform::Trim(Campo).isEmpty()) {
        lhayError = true;
        Mensaje = QStringLiteral("Debe ingresar una fecha");
    } else if (!platform::DateTimeFromText(Campo)) {
        lhayError = true;
        Mensaje = QStringLiteral("La fecha ingresada no es correcta!!");
    }
    if (!lhayError) {
        const QDateTime desde = fechaObligatoria(startup::Cfg(QStringLiteral("FECHAOPERDESDE")));
        const QDateTime hasta = fechaObligatoria(startup::Cfg(QStringLiteral("FECHAOPERHASTA")));
        const QDateTime dia = fechaObligatoria(Campo);
        if (desde > dia || hasta < dia) {
            Mensaje = QStringLiteral("La fecha ingresada No es una Fecha Operativa posible!");
            lhayError = true;
        }
    }
    return QVariant();
}

bool Lbc_Asiento::ValidaComprobante(QString TC, QString Sucursal, QString &Numero, QString Letra,
                                    QString &Mensaje, QString *MesOP, QString *NroAsiento,
                                    QString *FechaAsto, const std::optional<QString> &Cuenta,
                                    QString *PeriodoModif)
{
    ado::Recordset rs;
    try {
        data::DB_Dll &db = data::gDB();
        const suite::UtilGeneral &util = suite::utilGeneral();
        const QString entrada = Numero;
        const QString cuenta = Cuenta ? *Cuenta : QString();
        const QString condCuenta = platform::Trim(cuenta).isEmpty()
            ? QString()
            : QStringLiteral(" AND CUENTA = ") + literal(cuenta);
        const QString subdiario = texto(db.DatosTabla(
            QStringLiteral("MA_SUBDIARIOSCOMPROBANTES"), TC, QStringLiteral("SUBDIARIO"),
            QStringLiteral("TC"), QVariant(8), QString(), true, false));
        const QString tipo = util.AlineaDerecha(platform::Trim(TC), 4);
        const QString comprobante =
            condicionValidacion(tipo, Sucursal, Numero, platform::Trim(Letra));
        const QString fecha = FechaAsto ? *FechaAsto : QString();

        // The voucher on that date in its sub-journal, then on any date, then anywhere.
        openQuery(QStringLiteral("SELECT TOP 1 *  FROM MV_ASIENTOS WHERE TIPO_REG = ")
                      + literal(subdiario) + QStringLiteral(" AND  ") + comprobante
                      + QStringLiteral(" and Fecha = ") + util.FechaSQL(fecha) + condCuenta,
                  rs);
        if (rs.EOF_())
            openQuery(QStringLiteral("SELECT TOP 1 *  FROM MV_ASIENTOS WHERE TIPO_REG = ")
                          + literal(subdiario) + QStringLiteral(" AND ") + comprobante
                          + condCuenta,
                      rs);
        if (rs.EOF_())
            openQuery(QStringLiteral("SELECT TOP 1 *  FROM MV_ASIENTOS WHERE ") + comprobante
                          + condCuenta,
                      rs);
        if (rs.EOF_()) {
            closeQuery(rs);
            return true;
        }

        const QString modifica = texto(db.DatosTabla(QStringLiteral("TA_COMPROBANTES"), TC,
                                                     QStringLiteral("ModificaNumeracion"),
                                                     QStringLiteral("Codigo"), QVariant(8)))
                                     .toUpper();
        if (modifica != QLatin1String("FALSO") && modifica != QLatin1String("FALSE")
            && modifica != QLatin1String("0")) {
            const QString mes = texto(rs.value(QStringLiteral("Mes_Operativo")));
            const QString asiento = texto(rs.value(QStringLiteral("NUMERO ASIENTO")));
            if (MesOP)
                *MesOP = mes;
            if (NroAsiento)
                *NroAsiento = asiento;
            if (PeriodoModif)
                *PeriodoModif = texto(rs.value(QStringLiteral("PERIODO")));
            if (FechaAsto)
                *FechaAsto = texto(rs.value(QStringLiteral("fecha")));
            Mensaje = QStringLiteral("Comprobante registrado en el Asiento ") + mes
                + QStringLiteral("-") + asiento;
            const QString tipoReg = texto(rs.value(QStringLiteral("Tipo_Reg")));
            if (!platform::Trim(tipoReg).isEmpty())
                Mensaje += QStringLiteral("\r\n Para el subdiario: ") + tipoReg;
            closeQuery(rs);
            return false;
        }

        // A type that renumbers: offer the next number, and check that one in turn.
        closeQuery(rs);
        Numero = platform::NumberText(platform::Val(Numero) + 1);
        const int respuesta = platform::MsgBox(
            QStringLiteral("El Comprobante Duplicado, el nuevo numero es: ")
                + FormatoNroComprobante(Sucursal, Numero, Letra),
            platform::vbYesNo | platform::vbExclamation, QStringLiteral("Atencion"));
        if (respuesta == platform::vbYes) {
            QString mesNuevo, asientoNuevo, fechaNueva, periodoNuevo;
            const bool libre =
                ValidaComprobante(TC, Sucursal, Numero, Letra, Mensaje, &mesNuevo, &asientoNuevo,
                                  &fechaNueva, QString(), &periodoNuevo);
            // A later number refused leaves the voucher refused, with the number as typed;
            // a used number is never accepted.
            if (!libre)
                Numero = entrada;
            return libre;
        }
        Numero = entrada;
        Mensaje = QStringLiteral("Comprobante duplicado");
        return false;
    } catch (const platform::VbError &e) {
        closeQuietly(rs);
        platform::MsgBox(e.Description, platform::vbOKOnly);
        return false;
    }
}

} // namespace rules
