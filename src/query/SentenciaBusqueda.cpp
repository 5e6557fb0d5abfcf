#include "SentenciaBusqueda.h"

#include "MascaraConsulta.h"

#include "ado/TsqlLexer.h"
#include "data/SqlText.h"
#include "platform/Vb.h"

#include <vector>

namespace query {

namespace {

using ado::tsql::Token;
using ado::tsql::TokKind;

bool esPalabra(const std::vector<Token> &t, size_t i, QLatin1String palabra)
{
    return i < t.size() && t[i].kind == TokKind::Word && t[i].up == palabra;
}

} // namespace

SentenciaBusqueda SentenciaBusqueda::Parte(const QString &sql)
{
    SentenciaBusqueda s;
    s.m_base = sql;
    std::vector<Token> t;
    QString error;
    // A text the server cannot read is left whole; the check before it runs refuses it.
    if (!ado::tsql::lex(sql, t, error))
        return s;
    qsizetype orden = -1, grupo = -1, where = -1;
    int nivel = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == TokKind::LParen) {
            ++nivel;
        } else if (t[i].kind == TokKind::RParen) {
            --nivel;
        } else if (nivel == 0) {
            const bool by = esPalabra(t, i + 1, QLatin1String("BY"));
            if (orden < 0 && by && esPalabra(t, i, QLatin1String("ORDER")))
                orden = t[i].at;
            else if (grupo < 0 && by && esPalabra(t, i, QLatin1String("GROUP")))
                grupo = t[i].at;
            else if (orden < 0 && grupo < 0 && esPalabra(t, i, QLatin1String("WHERE")))
                where = t[i].at;
            // The condition goes to the last query of a set: its WHERE is the one that counts.
            else if (esPalabra(t, i, QLatin1String("UNION"))
                     || esPalabra(t, i, QLatin1String("EXCEPT"))
                     || esPalabra(t, i, QLatin1String("INTERSECT")))
                where = -1;
        }
    }
    s.m_posWhere = where;
    s.m_tieneOrden = orden >= 0;
    if (orden >= 0) {
        s.m_cola = sql.mid(orden);
        s.m_base = sql.left(orden);
    }
    if (grupo >= 0) {
        const QString cola = sql.mid(grupo);
        if (!platform::Trim(cola).isEmpty())
            s.m_cola = cola;
        s.m_base = sql.left(grupo);
    }
    return s;
}

void SentenciaBusqueda::AgregaCondicion(const QString &columna, const QString &patron)
{
    m_condiciones.append({columna, patron});
}

void SentenciaBusqueda::QuitaUltimaCondicion()
{
    if (!m_condiciones.isEmpty())
        m_condiciones.removeLast();
}

QString SentenciaBusqueda::Texto() const
{
    QString s = m_base;
    bool conWhere = m_posWhere >= 0;
    // The statement's own condition goes in parentheses before another is joined with AND:
    // a mask's "A OR B" would otherwise let B's rows through without the typed condition.
    if (conWhere && !m_condiciones.isEmpty()) {
        const qsizetype desde = m_posWhere + 5; // after "WHERE"
        s = m_base.left(desde) + QStringLiteral(" (") + platform::Trim(m_base.mid(desde))
            + QStringLiteral(") ");
    }
    for (const Condicion &c : m_condiciones) {
        s += (conWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + c.columna
            + QStringLiteral(" LIKE ") + data::quotedLiteral(c.patron) + u' ';
        conWhere = true;
    }
    s += m_cola;
    if (!m_ordenFinal.isEmpty())
        s = platform::RTrim(s) + m_ordenFinal;
    return s;
}

QString SentenciaBusqueda::Falla() const
{
    for (const Condicion &c : m_condiciones) {
        std::vector<Token> t;
        QString error;
        const QString literal = data::quotedLiteral(c.patron);
        if (!ado::tsql::lex(literal, t, error) || t.size() != 1 || t[0].kind != TokKind::String
            || t[0].value != c.patron)
            return QStringLiteral("a typed value that is not one literal");
    }
    return singleSelectFault(Texto());
}

} // namespace query
