#pragma once

// A report test's company: the rules' test company with journal lines written by a short
// description, the generators installed, and readers of the work tables' rows.

#include "rules/EmpresaReglas.h"

#include "platform/Amounts.h"
#include "report_tables/ReportTables.h"
#include "startup/KXStuffContable.h"

#include <QStringList>
#include <QVariant>

#include <cmath>
#include <vector>

// One journal line. Dates day-first; empty texts stand as NULL.
struct Linea {
    QString cuenta;
    QString fecha;
    QString dh;
    double importe = 0;
    QString importeExacto; // the amount as written, where a double cannot hold it
    int asiento = 1;
    int secuencia = 1;
    QString detalle = QStringLiteral("Mov");
    QString tipoReg = QStringLiteral("AS");
    int mes = 1;
    QString periodo = QStringLiteral("2");
    QString tc = QStringLiteral("FC");
    QString numero = QStringLiteral("00000001");
    QString vencimiento;
    int cotizacion = 0;
    int resumen = 0;
    int apertura = 0;

    QString sql() const
    {
        const auto txt = [](const QString &v) {
            return v.isEmpty() ? QStringLiteral("NULL")
                               : u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
        };
        return QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], "
                              "TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER], IMPORTE, "
                              "DETALLE, TC, SUCURSAL, NUMERO, LETRA, ESRESUMEN, EsAjuste, "
                              "ES_SALDO_APERTURA, ID_Cotiz, vencimiento, CABIMPORTE) VALUES (")
            + QStringList{txt(periodo),
                          QString::number(mes),
                          QString::number(asiento),
                          txt(tipoReg),
                          txt(cuenta),
                          QString::number(secuencia),
                          txt(fecha),
                          txt(dh),
                          importeExacto.isEmpty() ? QString::number(importe, 'f', 2)
                                                  : importeExacto,
                          txt(detalle),
                          txt(tc),
                          QStringLiteral("'0001'"),
                          txt(numero),
                          QStringLiteral("'A'"),
                          QString::number(resumen),
                          QStringLiteral("0"),
                          QString::number(apertura),
                          cotizacion ? QString::number(cotizacion) : QStringLiteral("NULL"),
                          txt(vencimiento),
                          QStringLiteral("0")}
                  .join(QStringLiteral(", "))
            + u')';
    }
};

class EmpresaReportes : public EmpresaReglas {
public:
    explicit EmpresaReportes(const QStringList &datos = {}, bool conNiveles = true)
        : EmpresaReglas(datos, conNiveles)
    {
        report_tables::InstalaGeneradores();
        startup::gUsuarioActivo = QStringLiteral("ana");
    }
    ~EmpresaReportes()
    {
        report_tables::FijaAvance({});
        report_tables::FijaCuentasPorTramo(0);
        startup::gUsuarioActivo.clear();
    }

    // The rows of a query as lists of values. The work tables have no key: the embedded
    // engine reads their rows in the order the generator wrote them.
    std::vector<QVariantList> filas(const QString &sql) const
    {
        auto cn = db.open(QStringLiteral("EMPRESA"));
        ado::Recordset rs = cn->Execute(sql);
        std::vector<QVariantList> r;
        for (; !rs.EOF_(); rs.MoveNext()) {
            QVariantList f;
            for (int i = 0; i < rs.fieldCount(); ++i)
                f << rs.Fields(i).Value();
            r.push_back(f);
        }
        return r;
    }
};

// Amounts compared after rounding to four decimals, Null as "NULL"; money with every digit.
inline QString monto(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType() == QMetaType::fromType<platform::Currency>()) {
        const qint64 u = v.value<platform::Currency>().units;
        return QStringLiteral("%1%2.%3")
            .arg(u < 0 ? QStringLiteral("-") : QString())
            .arg(qAbs(u / platform::Currency::kScale))
            .arg(qAbs(u % platform::Currency::kScale), 4, 10, QChar(u'0'));
    }
    return QString::number(std::round(v.toDouble() * 10000) / 10000, 'f', 4);
}

// A row's values as text: amounts rounded, dates day-first, Null as "NULL".
inline QString comoTexto(const QVariantList &fila)
{
    QStringList t;
    for (const QVariant &v : fila) {
        if (v.isNull())
            t << QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::Double
                 || v.metaType() == QMetaType::fromType<platform::Currency>()
                 || v.metaType() == QMetaType::fromType<platform::Decimal>())
            t << monto(v);
        else if (v.typeId() == QMetaType::QDateTime)
            t << v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
        else
            t << v.toString();
    }
    return t.join(u'|');
}

inline QStringList comoTextos(const std::vector<QVariantList> &filas)
{
    QStringList r;
    for (const QVariantList &f : filas)
        r << comoTexto(f);
    return r;
}
