#include "FrmAux.h"

#include "Ventana.h"

#include "platform/Vb.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace side_forms {

QString TextoRegional(const QVariant &valor)
{
    bool numero = false;
    const double v = valor.toDouble(&numero);
    if (!numero)
        return valor.toString();
    return platform::NumberText(v).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

FrmAux::FrmAux(const QVariant &importe, QWidget *parent) : QDialog(parent), Importe(importe)
{
    setObjectName(QStringLiteral("FrmAux"));
    setWindowTitle(QStringLiteral("Cálculo de Variación"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto etiqueta = [](const QString &texto) {
        auto *l = new QLabel(texto);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    auto recuadro = [this] {
        auto *l = new QLabel;
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(AnchoTexto(this, 14));
        l->setBackgroundRole(QPalette::Window);
        return l;
    };
    lblImporte = recuadro();
    lblImporte->setObjectName(QStringLiteral("lblImporte"));
    lblCalculo = recuadro();
    lblCalculo->setObjectName(QStringLiteral("lblCalculo"));
    txtfields0 = new QLineEdit;
    txtfields0->setObjectName(QStringLiteral("txtfields0"));
    txtfields0->setAlignment(Qt::AlignRight);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"));
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    cmdCancelar = new QPushButton(QStringLiteral("Cancelar"));
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    // Enter belongs to the percentage box, not to a default button; on a button it presses
    // that button (keyPressEvent).
    CmdAceptar->setAutoDefault(false);
    cmdCancelar->setAutoDefault(false);

    auto *marco = new QFrame;
    marco->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(marco);
    g->addWidget(etiqueta(QStringLiteral("Importe")), 0, 0);
    g->addWidget(lblImporte, 0, 1);
    g->addWidget(etiqueta(QStringLiteral("%")), 0, 2);
    g->addWidget(txtfields0, 0, 3);
    g->addWidget(etiqueta(QStringLiteral("Cálculo")), 1, 0);
    g->addWidget(lblCalculo, 1, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdAceptar);
    botones->addWidget(cmdCancelar);
    botones->addStretch();
    auto *todo = new QVBoxLayout(this);
    todo->addWidget(marco);
    todo->addLayout(botones);

    lblImporte->setText(TextoRegional(Importe));
    txtfields0->setText(QStringLiteral("0"));
    lblCalculo->setText(TextoRegional(Importe));
    Calculo = Importe;
    txtfields0->selectAll();
    txtfields0->installEventFilter(this);
    connect(CmdAceptar, &QPushButton::clicked, this, [this] {
        Calcula();
        // A Tab is queued, as the computing Enter gives one; the window hides at once, so it
        // reaches the window that is active once the calculator has gone: the caller's
        // focus moves on past the field the amount was asked for.
        QMetaObject::invokeMethod(
            qApp,
            [] {
                QWidget *foco = QApplication::focusWidget();
                if (!foco)
                    return;
                QKeyEvent baja(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QKeyEvent sube(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(foco, &baja);
                if (QWidget *ahora = QApplication::focusWidget())
                    QApplication::sendEvent(ahora, &sube);
            },
            Qt::QueuedConnection);
        accept();
    });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] {
        Calculo = Importe;
        reject();
    });
    Centra(this);
}

void FrmAux::Calcula()
{
    const double importe = Importe.toDouble();
    const double p = platform::Val(txtfields0->text());
    const double variacion = platform::RoundHalfEven(importe * p / 100.0, 2);
    Calculo = importe + variacion;
    lblCalculo->setText(TextoRegional(Calculo));
}

void FrmAux::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // No button cancels on Esc: only Cancelar, or the close box with the last result.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The computing Enter moves the focus on to Aceptar: the next Enter presses it.
        if (auto *boton = qobject_cast<QPushButton *>(focusWidget())) {
            boton->click();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

bool FrmAux::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtfields0 && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Calcula();
            // As a Tab would: the focus moves on.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace side_forms
