#pragma once

// The demo company opened as the program opens it, with the main window shown and active,
// for tests that drive the window as a user meets it. Further rows can be added to the
// company before it opens, and the boxes of the start-up scripted.

#include "EmpresaPrueba.h"
#include "ScriptedDialogs.h"
#include "TestHelpers.h"

#include "accounts/FrmPLANOR.h"
#include "data/DB_Dll.h"
#include "db/DemoCompany.h"
#include "query/Lib_ClsCons3.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <functional>

class EmpresaDemo : public testsupport::TestDatabases {
public:
    explicit EmpresaDemo(const QStringList &datos = {},
                         const std::function<void(testsupport::ScriptedDialogs &)> &arranque = {})
        : TestDatabases(QStringLiteral("DEMO"))
    {
        restablece();
        if (arranque)
            arranque(dialogos);
        db.createFromSchema(QStringLiteral("DEMO"), QStringLiteral("company"),
                            db::demoScripts(QStringLiteral("company")) + datos);
        db.createFromSchema(QStringLiteral("QV_ESTADISTICAS"), QStringLiteral("statistics"),
                            db::demoScripts(QStringLiteral("statistics")));
        startup::FijaLineaComando(QStringLiteral("@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;"
                                                 "@Password=;@UsuarioLogeado=demo;@Caja=1;"));
        startup::IniciaSistema();
        // What the program's start hands the query engine.
        query::gConsulta().gConnString = data::gDB().gConnString;
        query::gConsulta().gUsarMascarasConsultas = false;
    }
    ~EmpresaDemo()
    {
        delete ventana.data();
        restablece();
    }

    // The main window, loaded, shown and active (focus events need an active window).
    accounts::FrmPLANOR &abre()
    {
        ventana = &accounts::FrmPLANOR::instancia();
        testsupport::showActive(*ventana, "the main window");
        return *ventana;
    }

    static QString config(const QString &clave, const QString &valor)
    {
        return QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, Grupo) "
                              "VALUES ('%1', '%2', 'DATOS')")
            .arg(clave, valor);
    }

    // Every box is answered by the script; an unexpected one fails the test.
    testsupport::ScriptedDialogs dialogos;
    QPointer<accounts::FrmPLANOR> ventana;

private:
    static void restablece()
    {
        testsupport::resetStartupState();
        rules::gCancelaArbol = false;
    }
};
