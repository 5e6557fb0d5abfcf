#pragma once

// A test's own company: a temporary program folder, the company database "EMPRESA" and the
// statistics database built from the project's schema, fresh data-access objects and
// start-up values, and the command line that opens the company.

#include "ScriptedDialogs.h"
#include "TestDatabases.h"
#include "TestDb.h"
#include "TestEnv.h"

#include "data/DB_Dll.h"
#include "startup/KXStuffContable.h"

#include <QStringList>

namespace testsupport {

// The main connection open on the test's database, as the administrator "demo".
inline void abreConexionPrincipal(const TestDb &db, const QString &base)
{
    data::DB_Dll &d = data::gDB();
    d.setgCnn(db.open(base));
    d.gConnString = TestDb::connectionString(base);
    d.gEsAdmin = true;
    d.gUsuario = QStringLiteral("demo");
}

// The start-up's and the data layer's state as a fresh program has it: no data-access objects
// or connections, no command line, the settings read again, nobody signed in.
inline void resetStartupState()
{
    data::resetInstances();
    startup::FijaLineaComando(QString());
    startup::gUsuarioActivo.clear();
    data::gPassWordIngresada.clear();
    startup::gCaja.clear();
    startup::gCuentaActual.clear();
    startup::gParametroAdicional.clear();
    startup::gTablaConfiguracion.clear();
    qunsetenv("PLANOR_ESTADISTICAS_USUARIO");
    qunsetenv("PLANOR_ESTADISTICAS_CLAVE");
}

} // namespace testsupport

class EmpresaPrueba : public testsupport::TestDatabases {
public:
    explicit EmpresaPrueba(const QStringList &datos = {}, bool conEstadisticas = true)
        : TestDatabases(QStringLiteral("EMPRESA"))
    {
        testsupport::resetStartupState();
        db.createFromSchema(QStringLiteral("EMPRESA"), QStringLiteral("company"), datos);
        if (conEstadisticas)
            db.createFromSchema(QStringLiteral("QV_ESTADISTICAS"), QStringLiteral("statistics"));
    }
    ~EmpresaPrueba() { testsupport::resetStartupState(); }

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
};
