#pragma once

// The demo company with its points of sale and group, opened as the program opens it, for
// tests that drive the additional-data window as a user meets it. The databases are built
// once per run and copied fresh for each test; further rows can be added to the company
// before it opens.

#include "EmpresaPrueba.h"
#include "ScriptedDialogs.h"
#include "PlantillaDemo.h"
#include "TestHelpers.h"

#include "account_detail/frmPLANORADIC.h"
#include "ado/EmbeddedStore.h"
#include "data/DB_Dll.h"
#include "db/DemoCompany.h"
#include "query/Lib_ClsCons3.h"
#include "replication/ModGruposEmp.h"
#include "startup/KXStuffContable.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class EmpresaAdicional : public testsupport::TestDatabases {
public:
    static inline const QStringList kDestinos = {
        QStringLiteral("DEMO_PV1"), QStringLiteral("DEMO_PV2"), QStringLiteral("DEMO_GRUPO")};

    explicit EmpresaAdicional(const QStringList &datos = {})
        : TestDatabases(QStringLiteral("DEMO"))
    {
        restablece();
        const QString origen = testsupport::plantillaDemo();
        for (const db::DemoDatabase &d : db::demoDatabases())
            QFile::copy(origen + d.name + QStringLiteral(".sqlite"),
                        db.folder() + d.name + QStringLiteral(".sqlite"));
        for (const QString &sql : datos)
            ejecuta(sql);
        startup::FijaLineaComando(QStringLiteral("@Server=EMBEBIDO;@DbName=DEMO;@Usuario=demo;"
                                                 "@Password=;@UsuarioLogeado=demo;@Caja=1;"));
        startup::IniciaSistema();
        query::gConsulta().gConnString = data::gDB().gConnString;
    }
    ~EmpresaAdicional()
    {
        delete ventana.data();
        restablece();
    }

    // The window started alone, shown and active (focus events need an active window).
    account_detail::frmPLANORADIC &abreSola()
    {
        ventana = &account_detail::frmPLANORADIC::instancia();
        ventana->FormaIndependiente = true;
        return muestra();
    }
    // The window opened by the main window for an account.
    account_detail::frmPLANORADIC &abreParaCuenta(const QString &cuenta)
    {
        startup::gCuentaActual = cuenta;
        ventana = account_detail::frmPLANORADIC::MuestraParaCuentaActual();
        if (!ventana)
            qFatal("the additional-data window refused the account %s", qPrintable(cuenta));
        return muestra();
    }

    static QString config(const QString &clave, const QString &valor)
    {
        return QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%2' WHERE CLAVE = '%1'")
            .arg(clave, valor);
    }
    // A postable account of the chart with its view type.
    static QString cuenta(const QString &codigo, const QString &nombre, const QString &tipoVista,
                          int titulo = 0)
    {
        return QStringLiteral("INSERT INTO PLANOR (CODIGO, DESCRIPCION, TITULO, DADA_DE_BAJA, "
                              "BLOQUEO, TipoVista) VALUES ('%1', '%2', %3, 0, 0, '%4')")
            .arg(codigo, nombre)
            .arg(titulo)
            .arg(tipoVista);
    }

    // Every box is answered by the script; an unexpected one fails the test.
    testsupport::ScriptedDialogs dialogos;
    QPointer<account_detail::frmPLANORADIC> ventana;

private:
    account_detail::frmPLANORADIC &muestra()
    {
        testsupport::showActive(*ventana, "the additional-data window");
        return *ventana;
    }

    static void restablece()
    {
        replication::CierraDestinos();
        testsupport::resetStartupState();
    }
};

namespace adicional {

// The window each message box was shown over (the active window, the box's parent), the
// boxes answered by the script it wraps; installed while it lives.
class VentanaDeCadaCaja final : public platform::DialogService {
public:
    explicit VentanaDeCadaCaja(platform::DialogService &guion) : m_guion(guion)
    {
        platform::setDialogService(this);
    }
    ~VentanaDeCadaCaja() override { platform::setDialogService(&m_guion); }
    VentanaDeCadaCaja(const VentanaDeCadaCaja &) = delete;
    VentanaDeCadaCaja &operator=(const VentanaDeCadaCaja &) = delete;

    int msgBox(const QString &prompt, int buttons, const QString &title) override
    {
        activas.push_back(QApplication::activeWindow());
        return m_guion.msgBox(prompt, buttons, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        return m_guion.inputBox(prompt, title, defaultText);
    }
    int execModal(QDialog &dialog, const QString &name) override
    {
        return m_guion.execModal(dialog, name);
    }

    std::vector<QPointer<QWidget>> activas;

private:
    platform::DialogService &m_guion;
};

// Types into a box as a user does: a code box opens its look-up list at the first key, where
// the rest is typed and Enter hands the code back to the box, which validates it; a plain
// box takes the text and Enter validates it and moves on.
inline void escribe(QLineEdit *caja, const QString &texto)
{
    caja->setFocus();
    caja->selectAll();
    if (texto.isEmpty()) {
        QTest::keyClick(caja, Qt::Key_Delete);
        QTest::keyClick(caja, Qt::Key_Return);
        return;
    }
    QTest::keyClicks(caja, texto.left(1));
    QWidget *donde = QApplication::focusWidget();
    QTest::keyClicks(donde, texto.mid(1));
    QTest::keyClick(donde, Qt::Key_Return);
}

// Fills the boxes a new row needs to pass GRABAR's checks, the street given.
inline void llenaObligatorios(account_detail::frmPLANORADIC &w, const QString &calle)
{
    w.txt(2)->setText(calle);
    w.txt(3)->setText(QStringLiteral("10"));
    w.txt(6)->setText(QStringLiteral("2000"));
    w.txt(7)->setText(QStringLiteral("Rosario"));
    w.txt(8)->setText(QStringLiteral("3"));
    w.txt(9)->setText(QStringLiteral("1"));
    w.txt(12)->setText(QStringLiteral("30-71234567-1"));
}

} // namespace adicional
