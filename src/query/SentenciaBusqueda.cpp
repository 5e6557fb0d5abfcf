#include "SentenciaBusqueda.h"

#include "data/SqlText.h"
#include "platform/Vb.h"

namespace query {

SentenciaBusqueda SentenciaBusqueda::Parte(const QString &sql)
{
    SentenciaBusqueda s;
    s.m_base = sql;
    if (const int p = platform::InStr(sql, QStringLiteral("order by")); p > 0) {
        s.m_cola = sql.mid(p - 1);
        s.m_base = sql.left(p - 1);
    }
    if (const int p = platform::InStr(sql, QStringLiteral("group by")); p > 0) {
        const QString grupo = sql.mid(p - 1);
        if (!platform::Trim(grupo).isEmpty())
            s.m_cola = grupo;
        s.m_base = sql.left(p - 1);
    }
    return s;
}

void SentenciaBusqueda::AgregaCondicion(const QString &columna, const QString &patron)
{
    const bool conWhere =
        !m_condiciones.isEmpty() || platform::InStr(m_base + m_cola, QStringLiteral("where")) > 0;
    m_condiciones << (conWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + columna
            + QStringLiteral(" LIKE ") + data::quotedLiteral(patron) + u' ';
}

QString SentenciaBusqueda::Texto() const
{
    QString s = m_base + m_condiciones.join(QString()) + m_cola;
    if (!m_ordenFinal.isEmpty())
        s = platform::RTrim(s) + m_ordenFinal;
    return s;
}

} // namespace query
