#pragma once

// A test's own company: a temporary program folder, the company database "EMPRESA" and the
// statistics database built from the project's schema, fresh data-access objects and
// start-up values, and the command line that opens the company.

#include "ScriptedDialogs.h"
#include "TestDb.h"
#include "TestEnv.h"

#include "data/DB_Dll.h"
#include "startup/KXStuffContable.h"

#include <QStringList>

class EmpresaPrueba {
public:
    explicit EmpresaPrueba(const QStringList &datos = {}, bool conEstadisticas = true)
    {
        restableceModulo();
        db.createFromSchema(QStringLiteral("EMPRESA"), QStringLiteral("company"), datos);
        if (conEstadisticas)
            db.createFromSchema(QStringLiteral("QV_ESTADISTICAS"), QStringLiteral("statistics"));
    }
    ~EmpresaPrueba() { restableceModulo(); }

    static QString lineaComando()
    {
        return QStringLiteral("@Server=EMBEBIDO;@DbName=EMPRESA;@Usuario=demo;"
                              "@Password=Cl4ve-Secreta;@Caja=2;");
    }

    // Opens the main connection as the start-up does.
    void abre(const QString &linea = lineaComando())
    {
        startup::FijaLineaComando(linea);
        startup::IniciaSistema();
    }

    // One value of the company database, or nothing.
    QVariant valor(const QString &sql) const
    {
        auto cn = db.open(QStringLiteral("EMPRESA"));
        ado::Recordset rs = cn->Execute(sql);
        return rs.State() == ado::adStateOpen && !rs.EOF_() ? rs.Fields(0).Value() : QVariant();
    }
    void ejecuta(const QString &sql, const QString &base = QStringLiteral("EMPRESA")) const
    {
        db.open(base)->Execute(sql);
    }

    testsupport::TestEnv env;
    testsupport::TestDb db;

private:
    static void restableceModulo()
    {
        data::resetInstances();
        startup::FijaLineaComando(QString());
        startup::InvalidaCacheCfg();
        startup::gUsuarioActivo.clear();
        data::gPassWordIngresada.clear();
        startup::gCaja.clear();
        startup::gTablaConfiguracion.clear();
        qunsetenv("PLANOR_ESTADISTICAS_USUARIO");
        qunsetenv("PLANOR_ESTADISTICAS_CLAVE");
    }
};
