#include "frmAcceso.h"

#include "ConexionServidor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace data {

frmAcceso::frmAcceso(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));

    auto *titulo = new QLabel(QStringLiteral("Control de Acceso"), this);
    titulo->setAlignment(Qt::AlignCenter);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);

    auto makeBox = [this](const char *name, const QString &tip) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setToolTip(tip);
        return box;
    };
    TxtUserId = makeBox("TxtUserId", QStringLiteral("Ingrese el nombre de usuario"));
    TxtUserPassword = makeBox("TxtUserPassword", QStringLiteral("Ingrese la contraseña"));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtDbName = makeBox("TxtDbName", QStringLiteral("ingrese el nombre de la base de datos"));
    TxtServidor = makeBox("TxtServidor",
                          QStringLiteral("ingrese el nombre del servidor e instancia"));
    CboPlataformaDB = new QComboBox(this);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    CboPlataformaDB->setCurrentIndex(0);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuario"), TxtUserId);
    campos->addRow(QStringLiteral("Contraseña"), TxtUserPassword);
    campos->addRow(QStringLiteral("Base de datos"), TxtDbName);
    campos->addRow(QStringLiteral("Servidor"), TxtServidor);
    campos->addRow(QStringLiteral("Plataforma"), CboPlataformaDB);

    bcAceptar = new QPushButton(QStringLiteral("Conectar"), this);
    bcAceptar->setObjectName(QStringLiteral("bcAceptar"));
    bcAceptar->setFont(negrita);
    bcAceptar->setAutoDefault(false);
    bcCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcCancelar->setObjectName(QStringLiteral("bcCancelar"));
    bcCancelar->setFont(negrita);
    bcCancelar->setAutoDefault(false);
    connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::bcAceptar_Click);
    connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::bcCancelar_Click);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bcAceptar);
    botones->addWidget(bcCancelar);
    botones->addStretch();

    auto *todo = new QVBoxLayout(this);
    todo->addWidget(titulo);
    todo->addLayout(campos);
    todo->addLayout(botones);
}

void frmAcceso::bcAceptar_Click()
{
    gUsuarioActivo = TxtUserId->text();
    gPassWordIngresada = TxtUserPassword->text();
    Aceptar = true;
    accept();
}

void frmAcceso::bcCancelar_Click()
{
    Aceptar = false;
    QDialog::reject();
}

// Esc and the window's close button answer like "Cancelar".
void frmAcceso::reject()
{
    bcCancelar_Click();
}

} // namespace data
