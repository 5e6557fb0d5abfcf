#pragma once

// The small window that keeps trying to reopen a lost connection until the server answers
// or the user closes the program. Shown without blocking the other windows.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace data {

class frmReconectar : public QDialog {
    Q_OBJECT
public:
    explicit frmReconectar(QWidget *parent = nullptr);

    // Set by the buttons; the reconnect loop clears both at the start of every cycle.
    bool Cancelar = false;
    bool Reintentar = false;

    QLabel *lblMensaje = nullptr;
    QProgressBar *prgIntentos = nullptr;
    QPushButton *CmdReintentar = nullptr;
    QPushButton *cmdCancelar = nullptr;

    // No control box: Escape does not close the window, only its two buttons act.
    void reject() override {}

private:
    void Form_Load();
};

} // namespace data
