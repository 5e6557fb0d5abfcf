// The custom-field grid of the tab "Mas Datos": every "P_" column of the account as a
// (name, value) row.

#include "FrmPLANOR.h"

#include "RegistroCuenta.h"

#include <QTableWidget>

namespace accounts {

void FrmPLANOR::AsignarPersonalizados(QTableWidget *Grilla, ado::Recordset &rs)
{
    if (!Grilla)
        return;
    // Emptied first, so an account never shows the custom values of the one before.
    Grilla->setRowCount(0);
    for (int i = 0; i < rs.fieldCount(); ++i) {
        ado::Field &f = rs.Fields(i);
        if (!f.Name().startsWith(QLatin1String("P_"), Qt::CaseInsensitive))
            continue;
        const int fila = Grilla->rowCount();
        Grilla->insertRow(fila);
        Grilla->setItem(fila, 0, new QTableWidgetItem(f.Name()));
        Grilla->setItem(fila, 1, new QTableWidgetItem(NuloComoVacio(f.Value())));
    }
}

} // namespace accounts
