#pragma once

// The account tree as a raw program would show it, with SQLite's own calls on the company
// file (opened by bench::openRaw, with the layer's collation): the active accounts placed
// under the nearest shorter code before them, in a QTreeWidget.
//   arbolCrudoCompleto  every account read in one statement and placed at once (nodes built
//                       apart, inserted with one call);
//   ramaCruda           the accounts directly under one node, read as a lazy tree reads a
//                       branch: a statement prepared once, a few rows at a time, passing over
//                       the accounts under each child with one read after their bound.

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <sqlite3.h>

#include <limits>
#include <utility>
#include <vector>

namespace bench {

inline QString textoColumna(sqlite3_stmt *st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
}

inline size_t arbolCrudoCompleto(sqlite3 *h, QTreeWidget &arbol)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE DADA_DE_BAJA = 0 "
                       "ORDER BY CODIGO",
                       -1, &st, nullptr);
    arbol.setUpdatesEnabled(false);
    arbol.clear();
    auto *raiz = new QTreeWidgetItem(QStringList{QStringLiteral("Plan General de Cuentas")});
    raiz->setData(0, Qt::UserRole + 1, QStringLiteral("A"));
    std::vector<std::pair<qsizetype, QTreeWidgetItem *>> pila{{1, raiz}};
    size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString codigo = textoColumna(st, 0);
        const QString clave = QStringLiteral("A") + codigo;
        while (pila.size() > 1 && pila.back().first >= clave.size())
            pila.pop_back();
        auto *item = new QTreeWidgetItem(
            pila.back().second, QStringList{codigo + QStringLiteral(" - ") + textoColumna(st, 1)});
        item->setData(0, Qt::UserRole + 1, clave);
        pila.emplace_back(clave.size(), item);
        ++n;
    }
    sqlite3_finalize(st);
    arbol.addTopLevelItem(raiz);
    raiz->setExpanded(true);
    arbol.setUpdatesEnabled(true);
    return n;
}

struct FilaCruda {
    QString codigo;
    QString texto;
    bool conHijos = false;
};

// `st`: "SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE DADA_DE_BAJA = 0 AND CODIGO > ?1
// ORDER BY CODIGO LIMIT ?2", prepared once by the caller.
inline std::vector<FilaCruda> ramaCruda(sqlite3_stmt *st, const QString &codigo)
{
    std::vector<FilaCruda> hijos;
    qsizetype minimo = std::numeric_limits<qsizetype>::max();
    QString desde = codigo;
    QString rama;
    bool bajoHijo = false;
    int filas = 16;
    for (;;) {
        const QByteArray d = desde.toUtf8();
        sqlite3_bind_text(st, 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, filas);
        int leidas = 0;
        QString ultima;
        bool fin = false;
        while (!fin && sqlite3_step(st) == SQLITE_ROW) {
            ++leidas;
            const QString c = textoColumna(st, 0);
            ultima = c;
            if (!rama.isEmpty() && c.size() > rama.size()
                && c.startsWith(rama, Qt::CaseInsensitive)) {
                hijos.back().conHijos = bajoHijo = true;
                continue;
            }
            if (c.size() <= codigo.size()) {
                fin = true;
                break;
            }
            if (c.size() <= minimo) {
                hijos.push_back({c, c + QStringLiteral(" - ") + textoColumna(st, 1)});
                minimo = c.size();
                bajoHijo = false;
            } else {
                hijos.back().conHijos = bajoHijo = true;
            }
            rama = c;
        }
        sqlite3_reset(st);
        if (fin || leidas < filas)
            return hijos;
        QString siguiente = bajoHijo ? rama + QString(30 - rama.size(), QLatin1Char('Z')) : ultima;
        if (siguiente == desde)
            siguiente = ultima;
        desde = siguiente;
        filas = bajoHijo ? 16 : std::min(filas * 2, 512);
    }
}

// The first level as the raw lazy tree shows it: the root, expanded, over its accounts.
inline size_t primerNivelCrudo(sqlite3_stmt *st, QTreeWidget &arbol)
{
    arbol.clear();
    auto *raiz = new QTreeWidgetItem(QStringList{QStringLiteral("Plan General de Cuentas")});
    raiz->setData(0, Qt::UserRole + 1, QStringLiteral("A"));
    const std::vector<FilaCruda> hijos = ramaCruda(st, QString());
    for (const FilaCruda &f : hijos) {
        auto *item = new QTreeWidgetItem(raiz, QStringList{f.texto});
        item->setData(0, Qt::UserRole + 1, QStringLiteral("A") + f.codigo);
        if (f.conHijos)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    arbol.addTopLevelItem(raiz);
    raiz->setExpanded(true);
    return hijos.size();
}

inline sqlite3_stmt *preparaRamaCruda(sqlite3 *h)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT CODIGO,DESCRIPCION FROM PLANOR WHERE DADA_DE_BAJA = 0 "
                       "AND CODIGO > ?1 ORDER BY CODIGO LIMIT ?2",
                       -1, &st, nullptr);
    return st;
}

} // namespace bench
