#pragma once

// The statement of a browse narrowed by its search boxes, kept in its parts: the statement
// as the program built it (up to its ORDER BY or GROUP BY), that tail, and the conditions
// the user added. The parts are found by the server's own reading of the text (a keyword at
// the statement's outer level, never a word inside a literal, a name, a comment or
// parentheses), and a statement built here is never split again, so nothing typed can say
// where the next condition goes.

#include <QString>
#include <QVector>

namespace query {

class SentenciaBusqueda {
public:
    SentenciaBusqueda() = default;
    // Splits a statement the program built (no typed value in it) at its first outer
    // "order by", or at its first outer "group by" when it has one.
    static SentenciaBusqueda Parte(const QString &sql);

    // Adds "columna LIKE 'patron'"; `columna` comes from the statement, `patron` is
    // whatever the user typed. The first condition opens a WHERE when the statement has
    // none of its own.
    void AgregaCondicion(const QString &columna, const QString &patron);
    // Takes the last condition away again (one whose statement was refused).
    void QuitaUltimaCondicion();
    // Sorts by `orden` (" order by X") after everything else; empty takes it away.
    void FijaOrdenFinal(const QString &orden) { m_ordenFinal = orden; }
    const QString &OrdenFinal() const { return m_ordenFinal; }

    // The statement up to its tail, and its tail, as the program built them.
    const QString &Base() const { return m_base; }
    const QString &Cola() const { return m_cola; }
    // The statement sorts itself: it has an outer ORDER BY.
    bool TieneOrden() const { return m_tieneOrden; }
    int Condiciones() const { return int(m_condiciones.size()); }
    QString Texto() const;
    // Why the whole statement may not run: not exactly one SELECT, or a typed value the
    // server would not read back as one literal holding just that value. Empty when it may.
    QString Falla() const;

private:
    struct Condicion {
        QString columna;
        QString patron;
    };
    QString m_base;
    QString m_cola;
    qsizetype m_posWhere = -1; // where the statement's own outer WHERE stands, -1 when none
    bool m_tieneOrden = false;
    QVector<Condicion> m_condiciones;
    QString m_ordenFinal;
};

} // namespace query
