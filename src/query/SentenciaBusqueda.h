#pragma once

// The statement of a browse narrowed by its search boxes, kept in its parts: the statement
// as the engine built it (up to its ORDER BY or GROUP BY), that tail, and the conditions the
// user added. A condition is built from a column name and a quoted literal; the statement's
// text is never read again to find where the next one goes, so nothing typed can move it.

#include <QString>
#include <QStringList>

namespace query {

class SentenciaBusqueda {
public:
    SentenciaBusqueda() = default;
    // Splits a statement the program built (no typed value in it) at its first "order by",
    // or at its first "group by" when it has one.
    static SentenciaBusqueda Parte(const QString &sql);

    // Adds "columna LIKE 'patron'"; `columna` comes from the statement, `patron` is
    // whatever the user typed.
    void AgregaCondicion(const QString &columna, const QString &patron);
    // Sorts by `orden` (" order by X") after everything else; empty takes it away.
    void FijaOrdenFinal(const QString &orden) { m_ordenFinal = orden; }
    const QString &OrdenFinal() const { return m_ordenFinal; }

    // The statement up to its tail, and its tail, as the program built them.
    const QString &Base() const { return m_base; }
    const QString &Cola() const { return m_cola; }
    int Condiciones() const { return int(m_condiciones.size()); }
    QString Texto() const;

private:
    QString m_base;
    QString m_cola;
    QStringList m_condiciones; // each " WHERE c " or " AND c "
    QString m_ordenFinal;
};

} // namespace query
