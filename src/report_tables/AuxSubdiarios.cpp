// AUX_SUBDIARIOS: the debit and credit lines of each entry of one sub-journal side by
// side, one row per line of the longer side.

#include "report_tables/Comun.h"
#include "report_tables/Log.h"

#include "data/DB_Dll.h"
#include "data/ValueText.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <cmath>

namespace report_tables {

namespace {

struct Linea {
    QVariant periodo, mes, numero, fecha, tc, sucursal, nro, letra, cabimporte, cuenta, importe,
        detalle, descripcion;
};

struct Asiento {
    QString clave;
    std::vector<Linea> debe, haber;
};

QString texto(const QVariant &v)
{
    return v.isNull() ? QString() : data::standardText(v);
}

// A number as it enters a statement; an amount with every digit.
QString numeroOnulo(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return platform::NumberText(v.toDouble());
    return platform::exactText(v).value_or(platform::NumberText(v.toDouble()));
}

// A date column as a statement literal; Null stays NULL.
QString fechaOnula(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    return suite::utilGeneral().FechaSQL(v.toDateTime());
}

// An account's description, its code compared without surrounding blanks on both sides
// ("  110104" is the line's 110104). The stored code is found through its index first; only
// a code stored otherwise (or missing) is looked for trimmed.
const QString kDescripcion = QStringLiteral(
    "CASE WHEN p.CODIGO IS NOT NULL THEN ISNULL(p.DESCRIPCION, '') ELSE ISNULL((SELECT TOP 1 "
    "q.DESCRIPCION FROM PLANOR q WHERE RTRIM(LTRIM(q.CODIGO)) = RTRIM(LTRIM(l.CUENTA))), '') "
    "END");

QString integerText(const QVariant &v)
{
    return QString::number(std::llround(platform::Val(texto(v))));
}

// A row led by its credit side takes the line's date as the text "dd/mm/yy", which the
// column reads as the platform reads a date text: day first, the year in its two-digit
// window.
QString fechaDelHaber(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    const std::optional<QDate> dia =
        platform::DateFromText(v.toDateTime().toString(QStringLiteral("dd/MM/yy")));
    return dia ? suite::utilGeneral().FechaSQL(QDateTime(*dia, QTime())) : QStringLiteral("NULL");
}

// The chosen entries with all their debit and credit lines (whatever their date), in the
// order of the entries, each side ordered by account.
std::vector<Asiento> leeAsientos(const QString &tipo, const QString &Fecha_Desde,
                                 const QString &Fecha_Hasta)
{
    std::vector<Asiento> asientos;
    const QString entradas =
        QStringLiteral("(SELECT DISTINCT PERIODO, MES_OPERATIVO, [NUMERO ASIENTO] "
                       "FROM MV_ASIENTOS WHERE RTRIM(LTRIM(TIPO_REG)) = %1 AND "
                       "FECHA >= %2 AND FECHA <= %3)")
            .arg(tipo, fechaSql(Fecha_Desde), fechaSql(Fecha_Hasta));
    ado::Recordset rs =
        consulta(QStringLiteral("SELECT e.PERIODO AS EPER, e.MES_OPERATIVO AS EMES, "
                                "e.[NUMERO ASIENTO] AS ENUM, l.PERIODO, l.MES_OPERATIVO, "
                                "l.[NUMERO ASIENTO], l.FECHA, l.TC, l.SUCURSAL, l.NUMERO, "
                                "l.LETRA, l.CABIMPORTE, l.CUENTA, l.IMPORTE, l.DETALLE, "
                                "l.[DEBE-HABER] AS DH, ")
                 + kDescripcion + QStringLiteral(" AS DESCR FROM ") + entradas
                 + QStringLiteral(" e LEFT OUTER JOIN MV_ASIENTOS l ON RTRIM(LTRIM(l.TIPO_REG)) "
                                  "= %1 AND l.[NUMERO ASIENTO] = e.[NUMERO ASIENTO] AND "
                                  "l.MES_OPERATIVO = e.MES_OPERATIVO AND RTRIM(LTRIM(l.PERIODO)) "
                                  "= RTRIM(LTRIM(e.PERIODO)) AND l.[DEBE-HABER] IN ('D', 'H') "
                                  "LEFT OUTER JOIN PLANOR p ON p.CODIGO = l.CUENTA ORDER BY "
                                  "e.MES_OPERATIVO, e.[NUMERO ASIENTO], e.PERIODO, l.CUENTA, "
                                  "l.SECUENCIA")
                       .arg(tipo));
    for (; !rs.EOF_(); rs.MoveNext()) {
        const QString clave = texto(rs.value("EPER")) + u'|' + texto(rs.value("EMES")) + u'|'
            + texto(rs.value("ENUM"));
        if (asientos.empty() || asientos.back().clave != clave)
            asientos.push_back(Asiento{clave, {}, {}});
        const QVariant dh = rs.value("DH");
        if (dh.isNull())
            continue; // an entry without debit or credit lines
        Linea l{rs.value("PERIODO"),
                rs.value("MES_OPERATIVO"),
                rs.value("NUMERO ASIENTO"),
                rs.value("FECHA"),
                rs.value("TC"),
                rs.value("SUCURSAL"),
                rs.value("NUMERO"),
                rs.value("LETRA"),
                rs.value("CABIMPORTE"),
                rs.value("CUENTA"),
                rs.value("IMPORTE"),
                rs.value("DETALLE"),
                rs.value("DESCR")};
        (dh.toString().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0
             ? asientos.back().debe
             : asientos.back().haber)
            .push_back(std::move(l));
    }
    return asientos;
}

// The progress window's detail of an entry: its month and number.
QString detalleAsiento(const Asiento &a)
{
    const Linea &cab = !a.debe.empty() ? a.debe.front()
        : a.haber.empty()              ? Linea{}
                                       : a.haber.front();
    return QStringLiteral("%1-%2")
        .arg(qlonglong(std::llround(platform::Val(texto(cab.mes)))), 4, 10, QChar(u'0'))
        .arg(qlonglong(std::llround(platform::Val(texto(cab.numero)))), 7, 10, QChar(u'0'));
}

// Writes the rows of one entry: one per line of its longer side (the debit side when both
// are as long), the k-th line of each side in row k.
void escribeAsiento(const Asiento &a, const QString &usuario)
{
    const bool guiaDebe = a.debe.size() >= a.haber.size();
    const std::vector<Linea> &guia = guiaDebe ? a.debe : a.haber;
    const std::vector<Linea> &otro = guiaDebe ? a.haber : a.debe;
    const auto lado = [](const Linea *l) {
        return QStringList{literal(texto(l->cuenta)), literal(texto(l->descripcion)),
                           numeroOnulo(l->importe)};
    };
    // Rows past the shorter side's last line leave its three columns out, so they keep the
    // table's defaults: those rows go in a statement of their own, after the rows that hold
    // both sides.
    QStringList ambos, solos;
    for (size_t k = 0; k < guia.size(); ++k) {
        const Linea &g = guia[k];
        const Linea *o = k < otro.size() ? &otro[k] : nullptr;
        QStringList valores{usuario,
                            integerText(g.periodo),
                            integerText(g.mes),
                            numeroOnulo(g.numero),
                            guiaDebe ? fechaOnula(g.fecha) : fechaDelHaber(g.fecha),
                            literal(texto(g.tc)),
                            literal(texto(g.sucursal)),
                            literal(texto(g.nro)),
                            literal(texto(g.letra)),
                            numeroOnulo(g.cabimporte)};
        const Linea *d = guiaDebe ? &g : o;
        const Linea *h = guiaDebe ? o : &g;
        if (d)
            valores << lado(d);
        valores << literal(texto(g.detalle));
        if (h)
            valores << lado(h);
        (o ? ambos : solos) << u'(' + valores.join(QStringLiteral(", ")) + u')';
    }
    const QString cabecera =
        QStringLiteral("INSERT INTO AUX_SUBDIARIOS (Usuario, Periodo, Mes_Operativo, "
                       "[numero asiento], fecha, TC, Sucursal, Numero, Letra, Cabimporte");
    const QString debe = QStringLiteral(", cuenta_D, descripcion_D, importe_D");
    const QString haber = QStringLiteral(", cuenta_H, descripcion_H, importe_H");
    if (!ambos.isEmpty())
        ejecuta(cabecera + debe + QStringLiteral(", concepto") + haber
                + QStringLiteral(") VALUES ") + ambos.join(QStringLiteral(", ")));
    if (!solos.isEmpty())
        ejecuta(cabecera + (guiaDebe ? debe : QString()) + QStringLiteral(", concepto")
                + (guiaDebe ? QString() : haber) + QStringLiteral(") VALUES ")
                + solos.join(QStringLiteral(", ")));
}

} // namespace

void Generadores::Subdiarios(const rules::ContextoReporte &ctx, QString &Fecha_Desde,
                             const QString &Fecha_Hasta, const QString &TipoSub,
                             const std::optional<QVariant> &EsArchivoLegal)
{
    Corrida corrida(ctx);
    std::vector<Asiento> asientos;
    const QString tipo = literal(platform::Trim(TipoSub));
    if (!corrida.pasos({
            [&] { corrida.iniciaTransaccion(); },
            // A refused delete reaches the guard for both rule classes, the account-rule class
            // included: passed over, it would leave the user's old rows under the new ones and
            // the report would print both runs as one, with nothing said.
            [&] { borraFilasUsuario(QStringLiteral("AUX_SUBDIARIOS"), ctx.usuario); },
            [&] {
                if (platform::Trim(Fecha_Desde).isEmpty())
                    Fecha_Desde = QStringLiteral("01/01/1990");
            },
            [&] { asientos = leeAsientos(tipo, Fecha_Desde, Fecha_Hasta); },
        }))
        return;
    if (asientos.empty()) {
        corrida.termina();
        return;
    }
    corrida.iniciaProgreso(esVerdadero(EsArchivoLegal)
                               ? QStringLiteral("Archivo Legal de Información")
                               : QStringLiteral("Generando Reporte de Subdiarios"),
                           true);
    corrida.muestraEspera(true);

    const QString usuario = literal(ctx.usuario);
    std::vector<std::function<void()>> pasos;
    for (const Asiento &a : asientos)
        pasos.emplace_back([&, a] {
            if (corrida.avanza(QStringLiteral("Generando el Reporte"), detalleAsiento(a),
                               QStringLiteral("¿Realmente desea abortar el proceso?"),
                               QStringLiteral("Generando el Reporte "))) {
                corrida.detiene();
                return;
            }
            escribeAsiento(a, usuario);
        });
    corrida.pasos(pasos);
    if (corrida.sigue())
        corrida.termina();
}

} // namespace report_tables
