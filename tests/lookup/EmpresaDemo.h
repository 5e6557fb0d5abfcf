#pragma once

// A test's own copy of the demo company "EMPRESA" (schema and demo scripts), built once per
// run and copied for each test, and a host window carrying a look-up control over one code
// box, wired as the system's windows wire it.

#include "ScriptedDialogs.h"
#include "TestDatabases.h"

#include "db/DemoCompany.h"
#include "lookup/BusquedaCodigo.h"
#include "lookup/Rt_BusquedaCodigo.h"

#include "ado/EmbeddedStore.h"
#include "platform/KeyCodes.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

class EmpresaDemo : public testsupport::TestDatabases {
public:
    EmpresaDemo() : TestDatabases(QStringLiteral("EMPRESA"))
    {
        static QTemporaryDir plantilla;
        const QString archivo = plantilla.path() + QStringLiteral("/EMPRESA.sqlite");
        if (!QFile::exists(archivo)) {
            db.create(QStringLiteral("EMPRESA"),
                      db::schemaScripts(QStringLiteral("company"))
                          + db::demoScripts(QStringLiteral("company")));
            QFile::copy(ado::EmbeddedStore::fileOf(QStringLiteral("EMPRESA")), archivo);
        } else {
            QFile::copy(archivo, ado::EmbeddedStore::fileOf(QStringLiteral("EMPRESA")));
        }
    }

    static QString cadena() { return testsupport::TestDb::connectionString("EMPRESA"); }
};

// A host window: a frame holding one code box whose tag names its table, and the look-up
// control; key-up in the box calls the trigger, the selection event writes the code back.
class VentanaHost : public QWidget {
public:
    explicit VentanaHost(const QString &tag, const QString &usuario = QStringLiteral("demo"))
    {
        resize(520, 420);
        auto *v = new QVBoxLayout(this);
        marco = new QWidget(this);
        auto *vm = new QVBoxLayout(marco);
        vm->setContentsMargins(30, 40, 10, 10);
        caja = new QLineEdit(marco);
        caja->setObjectName(QStringLiteral("caja"));
        caja->setProperty("Tag", tag);
        vm->addWidget(caja);
        vm->addStretch();
        otra = new QLineEdit(this);
        v->addWidget(marco, 1);
        v->addWidget(otra);
        control = new lookup::BusquedaCodigo(this);
        control->setVisible(false);
        control->Usuario = usuario;
        caja->installEventFilter(&filtro);
        filtro.host = this;
        QObject::connect(control, &lookup::BusquedaCodigo::CodigoSeleccionado, this, [this] {
            ++eventos;
            caja->setText(control->Codigo.trimmed());
            caja->setFocus();
            control->setVisible(false);
        });
        QObject::connect(control, &lookup::BusquedaCodigo::PerdioFoco, this,
                         [this] { control->setVisible(false); });
    }

    struct Filtro : QObject {
        VentanaHost *host = nullptr;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                host->control->CodigoAnt = host->caja->text();
            if (e->type() == QEvent::KeyRelease) {
                auto *k = static_cast<QKeyEvent *>(e);
                host->control->gConnString(EmpresaDemo::cadena());
                host->control->Buscar = host->caja->text();
                lookup::ActivaBusquedaCodigo(*host->control, *host->caja, platform::KeyCodeOf(*k),
                                             QStringLiteral("0"));
            }
            return false;
        }
    } filtro;

    // Shows the window and types as a user does: the first key in the code box opens the
    // look-up, the others go where the focus went (the look-up's own search box).
    void abre(const QString &teclas)
    {
        show();
        activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(this));
        caja->setFocus();
        if (teclas.isEmpty())
            return;
        QTest::keyClicks(caja, teclas.left(1));
        escribe(teclas.mid(1));
    }
    void escribe(const QString &teclas)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClicks(foco ? foco : control->TxtBusqueda(), teclas);
    }
    void tecla(Qt::Key k)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : control->TxtBusqueda(), k);
    }

    QWidget *marco = nullptr;
    QLineEdit *caja = nullptr;
    QLineEdit *otra = nullptr;
    lookup::BusquedaCodigo *control = nullptr;
    int eventos = 0;
};
