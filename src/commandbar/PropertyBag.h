#pragma once

// The host window's stored design data of a control: named, typed values, keys matched
// without regard to case, kept in the order they were written.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace commandbar {

class PropertyBag {
public:
    PropertyBag() = default;
    // Keys as the hosts store them (any case).
    static PropertyBag fromVariantMap(const QVariantMap &valores);
    QVariantMap toVariantMap() const;

    // The stored value, or the default when the key is absent.
    QVariant ReadProperty(const QString &clave, const QVariant &defecto) const;
    // A value equal to the default is not stored (an earlier one is dropped); without a
    // default it is always stored.
    void WriteProperty(const QString &clave, const QVariant &valor,
                       const QVariant &defecto = QVariant());

    bool contains(const QString &clave) const;
    QStringList keys() const;
    int size() const { return m_valores.size(); }

private:
    int indexOf(const QString &clave) const;
    QList<QPair<QString, QVariant>> m_valores;
};

} // namespace commandbar
