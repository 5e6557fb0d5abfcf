#include "FrmKX_About.h"

#include "Frm_Splash.h"

#include "platform/Runtime.h"
#include "startup/UtilVentanas.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTextEdit>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace side_forms {

QString InformacionSistema()
{
    return QStringLiteral("Sistema operativo: %1\nNúcleo: %2 %3\nArquitectura: %4\n"
                          "Qt: %5\nSQLite: %6\nCarpeta del programa: %7\n")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture(), QString::fromLatin1(qVersion()),
             QString::fromLatin1(sqlite3_libversion()), platform::ProgramFolder());
}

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
    auto *info = new QDialog(this);
    info->setObjectName(QStringLiteral("FrmInfoSistema"));
    info->setWindowTitle(QStringLiteral("Información del sistema"));
    info->setAttribute(Qt::WA_DeleteOnClose);
    auto *texto = new QTextEdit;
    texto->setObjectName(QStringLiteral("txtInformacion"));
    texto->setReadOnly(true);
    texto->setPlainText(InformacionSistema());
    texto->setMinimumSize(AnchoTexto(this, 60), fontMetrics().height() * 9);
    auto *cerrar = new QPushButton(QStringLiteral("Aceptar"));
    cerrar->setDefault(true);
    auto *l = new QVBoxLayout(info);
    l->addWidget(texto);
    l->addWidget(cerrar, 0, Qt::AlignRight);
    connect(cerrar, &QPushButton::clicked, info, &QDialog::accept);
    info->show();
}

} // namespace side_forms
