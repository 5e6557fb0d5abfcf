#pragma once

// "Actualización de Cuentas de Cash-Flow": the group and sub-group under which an account is
// reported in a cash flow.

#include "Ventana.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace side_forms {

class FrmPdcCashF : public QWidget, public UnaInstancia<FrmPdcCashF> {
    Q_OBJECT
public:
    explicit FrmPdcCashF(QWidget *parent = nullptr);

    // The account, as the launcher gives it. Set before the window is shown.
    QString pCuenta;

    QLabel *Label1 = nullptr;
    QComboBox *CmbCash = nullptr;
    QComboBox *CmbGrupo = nullptr;
    QComboBox *CmbSubgrupo = nullptr;
    QPushButton *CmdAceptar = nullptr;
    QPushButton *CmdCancelar = nullptr;

    void CargarCash();
    void CargarGrupos(const QString &codigo, const std::optional<QString> &grupo = std::nullopt);
    void GrabarCuentaCash();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_cargada = false;
};

} // namespace side_forms
