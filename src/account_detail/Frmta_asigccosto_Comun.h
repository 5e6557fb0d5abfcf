#pragma once

// What the cost-centre window's files share: the fixed widths of a line, the grid's cells, a
// percentage's value and a line as a read found it.

#include "DatosAdicionales.h"

#include "ado/Ado.h"
#include "platform/Vb.h"

#include <QString>
#include <QTableWidget>
#include <QVariant>

#include <utility>

namespace account_detail::ccosto {

// A text cut or padded to a fixed width, as the line record keeps it.
inline QString ancho(const QString &texto, int n)
{
    return texto.left(n).leftJustified(n, QLatin1Char(' '));
}

inline QString celda(QTableWidget *g, int fila, int columna)
{
    const QTableWidgetItem *i = g->item(fila, columna);
    return i ? i->text() : QString();
}

inline void fijaCelda(QTableWidget *g, int fila, int columna, const QString &texto)
{
    QTableWidgetItem *i = g->item(fila, columna);
    if (!i) {
        i = new QTableWidgetItem;
        g->setItem(fila, columna, i);
    }
    i->setText(texto);
}

// The value of a line's percentage, its decimal comma read as the point: every sum and the
// save read it so.
inline double valorPorcentaje(const QString &texto)
{
    return platform::Val(TextoNumerico(texto));
}

// A line's cost centre and percentage as the row holds them.
inline std::pair<QString, QVariant> lineaLeida(ado::Recordset &rs)
{
    return {rs.Fields(QStringLiteral("CCosto")).Value().toString(),
            rs.Fields(QStringLiteral("Porcentaje")).Value()};
}

} // namespace account_detail::ccosto
