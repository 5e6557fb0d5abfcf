#include "FrmMvVentas.h"

#include <QGridLayout>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace side_forms {

FrmMvVentas::FrmMvVentas(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmMvVentas"));
    setWindowTitle(QStringLiteral("Form1"));
    tbarimp = new QToolBar;
    MSFlexGrid1 = new QTableView;
    MSFlexGrid2 = new QTableView;
    MSFlexGrid3 = new QTableView;
    auto *g = new QGridLayout;
    g->addWidget(MSFlexGrid1, 0, 0, 2, 1);
    g->addWidget(MSFlexGrid2, 0, 1);
    g->addWidget(MSFlexGrid3, 1, 1);
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addWidget(tbarimp);
    todo->addLayout(g);
}

void FrmMvVentas::AgregoRegargo(const QVariant &) {}

void FrmMvVentas::AnulacionCompleta(const QString &, const QString &, const QString &,
                                    const QString &)
{
}

void FrmMvVentas::ObtieneBorrador() {}

void FrmMvVentas::MSComm1_OnComm() {}

} // namespace side_forms
