#pragma once

// A sales-movements window whose operations do nothing; nothing in the system shows it.

#include <QWidget>

class QTableView;
class QToolBar;

namespace side_forms {

class FrmMvVentas : public QWidget {
    Q_OBJECT
public:
    explicit FrmMvVentas(QWidget *parent = nullptr);

    QToolBar *tbarimp = nullptr;
    QTableView *MSFlexGrid1 = nullptr;
    QTableView *MSFlexGrid2 = nullptr;
    QTableView *MSFlexGrid3 = nullptr;

    void AgregoRegargo(const QVariant &cualquierimporte);
    void AnulacionCompleta(const QString &TC, const QString &Sucursal, const QString &Numero,
                           const QString &Letra);
    void ObtieneBorrador();
    // The serial port's communication event: handled and ignored.
    void MSComm1_OnComm();
};

} // namespace side_forms
