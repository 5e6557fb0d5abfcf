#pragma once

// "Cálculo de Variación": an amount plus a typed percentage of it, the added part rounded to
// cents. Shown modally by the rule class's CalculoAux, which reads the result back.

#include <QDialog>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace side_forms {

class FrmAux : public QDialog {
    Q_OBJECT
public:
    // Loads with the amount; `Calculo` starts equal to it.
    explicit FrmAux(const QVariant &importe, QWidget *parent = nullptr);

    QVariant Importe;
    QVariant Calculo;

    QLabel *lblImporte = nullptr;
    QLabel *lblCalculo = nullptr;
    QLineEdit *txtfields0 = nullptr;
    QPushButton *CmdAceptar = nullptr;
    QPushButton *cmdCancelar = nullptr;

    // Amount plus the box's percentage of it; each computation starts from the amount.
    void Calcula();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A number as the user's regional settings write it.
QString TextoRegional(const QVariant &valor);

} // namespace side_forms
