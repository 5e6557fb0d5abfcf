#include "frmReconectar.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace data {

namespace {

// Positions and sizes were laid out in twips; 15 twips make one pixel.
constexpr int px(int twips)
{
    return twips / 15;
}

} // namespace

frmReconectar::frmReconectar(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmReconectar"));
    setWindowTitle(QStringLiteral("Intentando reconectar con el servidor…"));
    setFixedSize(px(4560), px(1905));
    setModal(false);

    lblMensaje = new QLabel(QStringLiteral("Intentando reconectar con el servidor…"), this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setGeometry(px(120), px(120), px(4215), px(615));
    lblMensaje->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblMensaje->setWordWrap(true);
    QFont fuente(QStringLiteral("Segoe UI"));
    fuente.setPointSizeF(9.75);
    lblMensaje->setFont(fuente);

    prgIntentos = new QProgressBar(this);
    prgIntentos->setObjectName(QStringLiteral("prgIntentos"));
    prgIntentos->setGeometry(px(120), px(840), px(4335), px(255));
    prgIntentos->setRange(0, 100);

    CmdReintentar = new QPushButton(QStringLiteral("Reintentar"), this);
    CmdReintentar->setObjectName(QStringLiteral("CmdReintentar"));
    CmdReintentar->setGeometry(px(600), px(1440), px(1455), px(375));
    CmdReintentar->setEnabled(false);
    CmdReintentar->setAutoDefault(false);
    connect(CmdReintentar, &QPushButton::clicked, this, [this] { Reintentar = true; });

    cmdCancelar = new QPushButton(QStringLiteral("Cerrar Sistema"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setGeometry(px(2400), px(1440), px(1455), px(375));
    cmdCancelar->setAutoDefault(false);
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Cancelar = true; });

    Form_Load();
}

void frmReconectar::Form_Load()
{
    if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
        const QRect r = pantalla->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    Cancelar = false;
    prgIntentos->setValue(0);
}

} // namespace data
