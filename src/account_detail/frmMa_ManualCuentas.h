#pragma once

// The accounts manual (what debits and credits an account): shown modeless from the main
// window or started alone by its start word.

#include <QWidget>

namespace account_detail {

class frmMa_ManualCuentas : public QWidget {
    Q_OBJECT
public:
    // The program's instance, created on first use; closing the window releases it.
    static frmMa_ManualCuentas &instancia();
    static bool existe();

    explicit frmMa_ManualCuentas(QWidget *parent = nullptr);
};

} // namespace account_detail
