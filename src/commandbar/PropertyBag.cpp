#include "PropertyBag.h"

#include <cmath>

namespace commandbar {

namespace {

// Equality as the container judges it: the value taken in the default's type.
bool IgualAlDefecto(const QVariant &valor, const QVariant &defecto)
{
    switch (defecto.typeId()) {
    case QMetaType::Bool:
        return valor.toBool() == defecto.toBool();
    case QMetaType::Float:
    case QMetaType::Double:
        return std::fabs(valor.toDouble() - defecto.toDouble()) < 1e-6;
    case QMetaType::QString:
        return valor.toString() == defecto.toString();
    default:
        return valor.toLongLong() == defecto.toLongLong();
    }
}

} // namespace

PropertyBag PropertyBag::fromVariantMap(const QVariantMap &valores)
{
    PropertyBag b;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        b.WriteProperty(it.key(), it.value());
    return b;
}

QVariantMap PropertyBag::toVariantMap() const
{
    QVariantMap m;
    for (const auto &[k, v] : m_valores)
        m.insert(k, v);
    return m;
}

int PropertyBag::indexOf(const QString &clave) const
{
    for (int i = 0; i < m_valores.size(); ++i) {
        if (m_valores[i].first.compare(clave, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString &clave, const QVariant &defecto) const
{
    const int i = indexOf(clave);
    return i < 0 ? defecto : m_valores[i].second;
}

void PropertyBag::WriteProperty(const QString &clave, const QVariant &valor,
                                const QVariant &defecto)
{
    const int i = indexOf(clave);
    if (defecto.isValid() && IgualAlDefecto(valor, defecto)) {
        if (i >= 0)
            m_valores.removeAt(i);
        return;
    }
    if (i >= 0)
        m_valores[i].second = valor;
    else
        m_valores.append({clave, valor});
}

bool PropertyBag::contains(const QString &clave) const
{
    return indexOf(clave) >= 0;
}

QStringList PropertyBag::keys() const
{
    QStringList k;
    for (const auto &p : m_valores)
        k << p.first;
    return k;
}

} // namespace commandbar
