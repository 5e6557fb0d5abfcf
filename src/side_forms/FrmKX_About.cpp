#include "FrmKX_About.h"

#include "Frm_Splash.h"

#include "Log.h"

#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"
#include "startup/UtilVentanas.h"
#include "suite/UtilGeneral.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace side_forms {

FrmKX_About::FrmKX_About(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmKX_About"));
    setWindowTitle(QStringLiteral("Acerca de ") + NombreProducto());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setProperty("Tag", QStringLiteral("1063"));
    // The product name is written in white, so the window is dark behind it.
    setStyleSheet(QStringLiteral("QDialog#FrmKX_About { background: rgb(0, 0, 128); }"
                                 "QDialog#FrmKX_About QLabel { color: white; }"));

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    const int alto = fontMetrics().height() * 6;
    Image1->setPixmap(startup::IconoPrograma().scaled(alto, alto, Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation));
    lblProductName = new QLabel(NombreProducto());
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont nombre(QStringLiteral("Times New Roman"));
    nombre.setPointSize(18);
    nombre.setBold(true);
    nombre.setItalic(true);
    lblProductName->setFont(nombre);
    lblProductName->setAlignment(Qt::AlignCenter);
    lblProductName->setWordWrap(true);
    // The load prepares the window first; nothing it meets stops the window from showing.
    try {
        suite::utilGeneral().PreparaFormulario(this, false);
    } catch (const platform::VbError &) {
        platform::logCaught(lcSideForms(), "FrmKX_About load");
    }
    lblVersion = new QLabel(TextoVersion());
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont version(QStringLiteral("Arial"));
    version.setPointSize(12);
    version.setBold(true);
    lblVersion->setFont(version);
    lblVersion->setAlignment(Qt::AlignRight);
    auto *linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    cmdOK = new QPushButton(QStringLiteral("Aceptar"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setProperty("Tag", QStringLiteral("1065"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&Información..."));
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setProperty("Tag", QStringLiteral("1064"));
    cmdSysInfo->setAutoDefault(false);

    auto *g = new QGridLayout(this);
    g->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    g->addWidget(lblProductName, 0, 1);
    g->addWidget(lblVersion, 1, 1, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(linea, 2, 0, 1, 2);
    auto *botones = new QVBoxLayout;
    botones->addWidget(cmdOK);
    botones->addWidget(cmdSysInfo);
    g->addLayout(botones, 3, 1, Qt::AlignRight);
    g->setColumnMinimumWidth(1, AnchoTexto(this, 40));

    // Enter and Esc close the window: Aceptar is the default and the cancel button.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(); });
    connect(this, &QDialog::finished, this, [this] { close(); });
}

bool FrmKX_About::GetKeyValue(qint32, const QString &, const QString &, QString &KeyVal)
{
    KeyVal.clear();
    return false;
}

void FrmKX_About::StartSysInfo()
{
    // The program is found through the registry (GetKeyValue), which this platform does not
    // have: there is never one to start.
    platform::MsgBox(
        QStringLiteral("La información del sistema no está disponible en este momento"),
        platform::vbOKOnly);
}

} // namespace side_forms
