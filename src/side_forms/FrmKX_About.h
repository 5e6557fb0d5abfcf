#pragma once

// "Acerca de": product name, picture and version, with a button that shows the system's
// facts.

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

    // Shows the system's facts in a window of their own (there is no system-information
    // program to start here).
    void StartSysInfo();
    // Registry values do not exist on this platform: always False with an empty value.
    bool GetKeyValue(qint32 KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                     QString &KeyVal);
};

// The facts the information window shows: operating system, Qt and SQLite versions, program
// folder.
QString InformacionSistema();

} // namespace side_forms
