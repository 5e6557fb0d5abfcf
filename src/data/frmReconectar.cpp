#include "frmReconectar.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace data {

frmReconectar::frmReconectar(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmReconectar"));
    setWindowTitle(QStringLiteral("Intentando reconectar con el servidor…"));
    setModal(false);

    // Laid out from the font, so the window grows with the screen's scaling.
    QFont fuente(QStringLiteral("Segoe UI"));
    fuente.setPointSizeF(9.75);
    const QFontMetrics fm(fuente);
    const int em = fm.height();

    lblMensaje = new QLabel(QStringLiteral("Intentando reconectar con el servidor…"), this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblMensaje->setWordWrap(true);
    lblMensaje->setFont(fuente);
    // Two lines: the message and the routine's label.
    lblMensaje->setMinimumHeight(2 * fm.lineSpacing() + em / 2);
    lblMensaje->setMinimumWidth(
        fm.horizontalAdvance(QStringLiteral("Intentando reconectar con el servidor...")) + 2 * em);

    prgIntentos = new QProgressBar(this);
    prgIntentos->setObjectName(QStringLiteral("prgIntentos"));
    prgIntentos->setRange(0, 100);

    CmdReintentar = new QPushButton(QStringLiteral("Reintentar"), this);
    CmdReintentar->setObjectName(QStringLiteral("CmdReintentar"));
    CmdReintentar->setEnabled(false);
    CmdReintentar->setAutoDefault(false);
    connect(CmdReintentar, &QPushButton::clicked, this, [this] { Reintentar = true; });

    cmdCancelar = new QPushButton(QStringLiteral("Cerrar Sistema"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setAutoDefault(false);
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Cancelar = true; });
    const int anchoBoton =
        std::max(CmdReintentar->sizeHint().width(), cmdCancelar->sizeHint().width()) + em;
    CmdReintentar->setMinimumWidth(anchoBoton);
    cmdCancelar->setMinimumWidth(anchoBoton);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(em / 2, em / 2, em / 2, em / 2);
    raiz->setSpacing(em / 2);
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    raiz->addWidget(lblMensaje);
    raiz->addWidget(prgIntentos);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(CmdReintentar);
    botones->addSpacing(em);
    botones->addWidget(cmdCancelar);
    botones->addStretch(1);
    raiz->addLayout(botones);

    Form_Load();
}

void frmReconectar::Form_Load()
{
    adjustSize();
    if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
        const QRect r = pantalla->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    Cancelar = false;
    prgIntentos->setValue(0);
}

} // namespace data
