#include "VentanaMarcable.h"

#include "Ventana.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace side_forms {

VentanaMarcable::VentanaMarcable(bool deseleccionarPrimero, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    lst = new QListView;
    lst->setObjectName(QStringLiteral("lst"));
    lst->setModel(&Lista);
    lst->setUniformItemSizes(true);
    lst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst->setMinimumSize(AnchoTexto(this, 76), fontMetrics().height() * 14);
    auto chico = [](const QString &texto, const char *nombre) {
        auto *b = new QPushButton(texto);
        b->setObjectName(QLatin1String(nombre));
        QFont f = b->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        b->setFont(f);
        return b;
    };
    CmdseleccionarTodo = chico(QStringLiteral("Seleccionar Todo"), "CmdseleccionarTodo");
    CmdDeSeleccionar = chico(QStringLiteral("Deseleccionar Todo"), "CmdDeSeleccionar");
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"));
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"));
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));

    m_botones = new QHBoxLayout;
    m_botones->addWidget(deseleccionarPrimero ? CmdDeSeleccionar : CmdseleccionarTodo);
    m_botones->addWidget(deseleccionarPrimero ? CmdseleccionarTodo : CmdDeSeleccionar);
    m_botones->addStretch();
    m_botones->addWidget(CmdAceptar);
    m_botones->addWidget(CmdCancelar);
    m_cuerpo = new QVBoxLayout(this);
    m_cuerpo->addWidget(lst, 1);
    m_cuerpo->addLayout(m_botones);

    connect(CmdseleccionarTodo, &QPushButton::clicked, this, [this] { Lista.MarcaTodas(true); });
    connect(CmdDeSeleccionar, &QPushButton::clicked, this, [this] { Lista.MarcaTodas(false); });
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { close(); });
    lst->installEventFilter(this);
}

bool VentanaMarcable::eventFilter(QObject *watched, QEvent *event)
{
    // Aceptar is the default button: Enter in the list presses it.
    if (watched == lst && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            CmdAceptar->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace side_forms
