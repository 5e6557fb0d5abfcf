#pragma once

// The split of an account over cost centres: shown modeless from the main window or started
// alone by its start word.

#include <QWidget>

namespace account_detail {

class Frmta_asigccosto : public QWidget {
    Q_OBJECT
public:
    // The program's instance, created on first use; closing the window releases it.
    static Frmta_asigccosto &instancia();
    static bool existe();

    explicit Frmta_asigccosto(QWidget *parent = nullptr);

    // Set when the window is opened from the menu; the start-up leaves it alone.
    bool Menu = false;
};

} // namespace account_detail
