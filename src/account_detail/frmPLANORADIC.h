#pragma once

// The additional data of an account: shown modeless from the main window or started alone by
// its start word.

#include <QWidget>

namespace account_detail {

class frmPLANORADIC : public QWidget {
    Q_OBJECT
public:
    // The program's instance, created on first use; closing the window releases it.
    static frmPLANORADIC &instancia();
    static bool existe();

    explicit frmPLANORADIC(QWidget *parent = nullptr);

    // True when the window was started alone from the command line: closing it then
    // ends the program.
    bool FormaIndependiente = false;

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace account_detail
