#pragma once

// "Acerca de": product name, picture and version, with a button that starts the
// system-information program where there is one.

#include "Ventana.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace side_forms {

class FrmKX_About : public QDialog, public UnaInstancia<FrmKX_About> {
    Q_OBJECT
public:
    explicit FrmKX_About(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

    // Starts the system-information program, or tells the user it is not available (always,
    // where there is no registry to name one).
    void StartSysInfo();
    // Registry values do not exist on this platform: always False with an empty value.
    bool GetKeyValue(qint32 KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                     QString &KeyVal);
};

} // namespace side_forms
