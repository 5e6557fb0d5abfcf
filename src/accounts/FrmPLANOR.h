#pragma once

// The main window "Actualización Plan General de Cuentas". For now it holds what the
// start-up needs of it: the status bar with its six keyed panels and the currency list,
// filled when the window loads.

#include <QMainWindow>

class QComboBox;
class QLabel;
class QStatusBar;

namespace accounts {

class FrmPLANOR : public QMainWindow {
    Q_OBJECT
public:
    // The program's instance, created and loaded on first use; closing the window
    // releases it.
    static FrmPLANOR &instancia();
    // True while an instance exists.
    static bool existe();

    explicit FrmPLANOR(QWidget *parent = nullptr);
    ~FrmPLANOR() override;

    // The window's set-up: skin, icon, currency list and status bar.
    void Form_Load();

    QStatusBar *sbStatusBar = nullptr;
    QComboBox *CmbMoneda = nullptr;
    // The status bar's panel of a key ("VERSION", "SERVER", "BASEDEDATOS", "USUARIO",
    // "CAJA", "MENSAJE").
    QLabel *Panel(const QString &clave) const;
};

} // namespace accounts
