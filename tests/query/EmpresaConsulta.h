#pragma once

// A query-browser test's own company: the demo company's data in a temporary database
// "EMPRESA", opened as the main connection, a temporary program folder, a fresh query
// engine pointed at that folder's "consultas.qvr", and scripted boxes.

#include "EmpresaPrueba.h"
#include "ScriptedDialogs.h"

#include "data/DB_Dll.h"
#include "db/DemoCompany.h"
#include "platform/Runtime.h"
#include "query/Lib_ClsCons3.h"
#include "query/MascaraConsulta.h"
#include "startup/KXStuffContable.h"

#include <QDir>
#include <QFile>
#include <QStringList>

class EmpresaConsulta : public EmpresaPrueba {
public:
    explicit EmpresaConsulta(const QStringList &datos = {})
        : EmpresaPrueba(db::demoScripts(QStringLiteral("company")) + datos, false)
    {
        restablece();
        testsupport::abreConexionPrincipal(db, QStringLiteral("EMPRESA"));
        nuevaConsulta();
    }
    // A fresh engine, as the start-up hands it over; it reads the settings again.
    void nuevaConsulta()
    {
        query::resetConsulta();
        query::Lib_ClsCons3 &c = query::gConsulta();
        c.gConnString = data::gDB().gConnString;
        c.gUsarMascarasConsultas = true;
        c.gRutaMascaraConsultas = env.path(QStringLiteral("consultas.qvr"));
    }
    ~EmpresaConsulta() { restablece(); }

    // One record of the query-mask file, fields padded with `relleno`.
    static QByteArray registro(const QString &tabla, const QString &campos,
                               const QString &condicion = QString(), char relleno = ' ',
                               char rellenoCampos = ' ')
    {
        QByteArray r(query::kLargoRegistroMascara, ' ');
        auto pon = [&](int pos, int largo, const QString &texto, char con) {
            QByteArray b = texto.toLatin1().left(largo);
            b.append(QByteArray(largo - b.size(), con));
            r.replace(pos, largo, b);
        };
        pon(query::kPosTabla, query::kLargoTabla, tabla, relleno);
        pon(query::kPosCampos, query::kLargoCampos, campos, rellenoCampos);
        pon(query::kPosCondicion, query::kLargoCondicion, condicion, relleno);
        return r;
    }
    void escribeMascaras(const QByteArray &contenido) const
    {
        QFile f(env.path(QStringLiteral("consultas.qvr")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(contenido);
    }
    // Reads and statements go through the main connection.
    QVariant valor(const QString &sql) const
    {
        return testsupport::firstValue(data::gDB().gCnn(), sql);
    }
    void ejecuta(const QString &sql) const { data::gDB().gCnn().Execute(sql); }
    // A setting replaced (the demo company carries some of them).
    static QString config(const QString &clave, const QString &valor)
    {
        return QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'\nGO\n"
                              "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('%1', '%2')")
            .arg(clave, valor);
    }

    testsupport::ScriptedDialogs dialogos;

private:
    static void restablece()
    {
        query::resetConsulta();
        platform::setExeName(QString());
    }
};
