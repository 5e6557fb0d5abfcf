#pragma once

// The database-selection window "Control de Acceso": login, password, database, server
// and platform, confirmed with "Conectar" or given up with "Cancelar". The connection
// opening fills the boxes, shows it modal and reads `Aceptar` and the boxes back.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace data {

class frmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit frmAcceso(QWidget *parent = nullptr);

    // True when "Conectar" closed the window, False when "Cancelar" (or Esc) did.
    bool Aceptar = false;

    QLineEdit *TxtUserId = nullptr;
    QLineEdit *TxtUserPassword = nullptr;
    QLineEdit *TxtDbName = nullptr;
    QLineEdit *TxtServidor = nullptr;
    QComboBox *CboPlataformaDB = nullptr;
    QPushButton *bcAceptar = nullptr;
    QPushButton *bcCancelar = nullptr;

public slots:
    void bcAceptar_Click();
    void bcCancelar_Click();

protected:
    void reject() override;
};

} // namespace data
