/*
 * Shows a progress window for a long routine that runs on the GUI thread. VentanaProgreso keeps
 * one ProgresoWidget. IniciaProgreso creates or reuses it and resets it; ActualizaProgreso updates
 * the text and bar and passes back a cancel request; CierraProgreso hides it and schedules its
 * deletion. A cancel request is a flag set by the button, or by closing the window. It is reported
 * once to the routine and then cleared.
 */
#include "VentanaProgreso.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace suite {

ProgresoWidget::ProgresoWidget(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("VentanaProgreso");
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);

    m_titulo = new QLabel(this);
    QFont f = m_titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    m_titulo->setFont(f);
    m_titulo->setWordWrap(true);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_texto = new QLabel(this);
    m_texto->setObjectName("Texto");
    m_texto->setWordWrap(true);
    m_detalle = new QLabel(this);
    m_detalle->setObjectName("Detalle");
    m_detalle->setWordWrap(true);
    // Room for two lines is kept so the window does not grow when a second detail line appears.
    m_detalle->setMinimumHeight(m_detalle->fontMetrics().height() * 2);
    m_detalle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_barra = new QProgressBar(this);
    // A range of 0 to 0 shows a busy bar until setPaso receives a percentage.
    m_barra->setRange(0, 0);
    m_barra->setTextVisible(true);

    m_cancelar = new QPushButton(tr("Cancelar"), this);
    m_cancelar->setObjectName("Cancelar");
    connect(m_cancelar, &QPushButton::clicked, this, &ProgresoWidget::pulsaCancelar);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(m_titulo);
    layout->addWidget(line);
    layout->addWidget(m_texto);
    layout->addWidget(m_detalle);
    layout->addWidget(m_barra);
    layout->addLayout(buttons);
}

void ProgresoWidget::setTitulo(const QString &titulo)
{
    setWindowTitle(titulo);
    m_titulo->setText(titulo);
}

void ProgresoWidget::setConCancelar(bool conCancelar)
{
    m_cancelar->setVisible(conCancelar);
    // The button is re-enabled because a previous cancel click leaves it disabled.
    m_cancelar->setEnabled(true);
}

void ProgresoWidget::setPaso(const QString &texto, const QString &detalle, const QVariant &valor)
{
    m_texto->setText(texto);
    bool isNumber = false;
    const QString valorTexto = valor.toString();
    const double v = valorTexto.trimmed().toDouble(&isNumber);
    // A value that is no number is a second line of detail (a busy bar shows no text).
    m_detalle->setText(isNumber || valorTexto.isEmpty() ? detalle : detalle + u'\n' + valorTexto);
    // Values from 0 to 100 are a truncated percentage, so 42.7 shows 42%. Values such as 250 or -3
    // are counts, shown on a busy bar.
    if (isNumber && v >= 0 && v <= 100) {
        m_barra->setRange(0, 100);
        m_barra->setValue(int(v));
        m_barra->setFormat("%p%");
    } else if (isNumber) {
        // A running count: the bar stays busy and shows how far the count went.
        m_barra->setRange(0, 0);
        m_barra->setFormat(QString::number(qint64(v)));
    } else {
        m_barra->setRange(0, 0);
        m_barra->setFormat(QString());
    }
}

void ProgresoWidget::limpiaCancelado()
{
    m_cancelado = false;
    m_cancelar->setEnabled(true);
}

void ProgresoWidget::pulsaCancelar()
{
    m_cancelado = true;
    m_cancelar->setEnabled(false);
}

void ProgresoWidget::closeEvent(QCloseEvent *event)
{
    // Only the routine closes the window; the window's own close asks to cancel, when it
    // may be cancelled.
    if (m_cancelar->isVisible() && m_cancelar->isEnabled())
        pulsaCancelar();
    // The close is always refused; the window goes away only through CierraProgreso.
    event->ignore();
}

VentanaProgreso::~VentanaProgreso()
{
    // The shared instance outlives the application object; a window is only freed while
    // the application still stands.
    if (m_ventana && QCoreApplication::instance())
        delete m_ventana.data();
}

void VentanaProgreso::IniciaProgreso(const QString &titulo, bool conCancelar)
{
    if (!m_ventana)
        m_ventana = new ProgresoWidget;
    // A cancel left over from the previous routine is cleared before the window is shown again.
    m_ventana->limpiaCancelado();
    m_ventana->setTitulo(titulo);
    m_ventana->setConCancelar(conCancelar);
    // An empty step resets both labels and leaves a busy bar with no text.
    m_ventana->setPaso(QString(), QString(), QVariant());
    m_ventana->show();
    m_ventana->raise();
    m_ventana->repaint();
}

void VentanaProgreso::ActualizaProgreso(bool &cancelado, const QString &texto,
                                        const QString &detalle, const QVariant &valor)
{
    if (!m_ventana)
        return;
    // The caller's flag is only ever set, never cleared. The widget's flag is cleared, so one
    // click is reported once and the button works again.
    if (m_ventana->cancelado()) {
        cancelado = true;
        m_ventana->limpiaCancelado();
    }
    m_ventana->setPaso(texto, detalle, valor);
    // The routine keeps the thread; paint now rather than at the next event loop.
    if (m_ventana->isVisible())
        m_ventana->repaint();
}

void VentanaProgreso::CierraProgreso()
{
    if (!m_ventana)
        return;
    ProgresoWidget *w = m_ventana;
    // The member is cleared first so that later calls find no window. deleteLater frees the widget
    // when control returns to the event loop.
    m_ventana = nullptr;
    w->hide();
    w->deleteLater();
}

void VentanaProgreso::MuestraProgreso(bool visible)
{
    if (!m_ventana)
        return;
    // Hiding keeps the window and its state, so a later call shows it again as it was.
    m_ventana->setVisible(visible);
    if (visible)
        m_ventana->repaint();
}

VentanaProgreso &ventanaProgreso()
{
    static VentanaProgreso instance;
    return instance;
}

} // namespace suite
