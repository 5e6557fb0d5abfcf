#include "ModeloArbol.h"

#include "platform/VbError.h"

#include <QStringBuilder>

#include <algorithm>

namespace query {

ModeloArbol::ModeloArbol(QObject *parent) : QAbstractItemModel(parent) {}

void ModeloArbol::Comienza()
{
    beginResetModel();
    m_construyendo = true;
    m_porMayusculas.clear();
    m_mayusculas.clear();
    m_siguienteIgual.clear();
    m_nodos.clear();
    m_raices.clear();
    m_largos.clear();
    m_ultimo = -1;
}

void ModeloArbol::Termina()
{
    if (!m_construyendo)
        return;
    m_construyendo = false;
    endResetModel();
}

void ModeloArbol::Reserva(qsizetype nodos)
{
    m_nodos.reserve(nodos);
    m_porMayusculas.reserve(nodos);
}

QStringView ModeloArbol::mayusculasDe(int n) const
{
    const Nodo &nodo = m_nodos[n];
    return nodo.conMinusculas ? QStringView(*m_mayusculas.constFind(n)) : QStringView(nodo.codigo);
}

int ModeloArbol::primeroDe(QStringView mayusculas) const
{
    return m_porMayusculas.value(mayusculas, -1);
}

int ModeloArbol::AgregaRaiz(const QString &texto)
{
    return agrega(-1, QString(), QString(), texto, true);
}

int ModeloArbol::Agrega(int padre, const QString &codigo, const QString &descripcion)
{
    return agrega(padre, codigo, codigo.toUpper(), descripcion, false);
}

int ModeloArbol::AgregaBajoPrefijo(const QString &codigo, const QString &descripcion)
{
    QString mayusculas = codigo.toUpper();
    const int padre = padrePorPrefijo(mayusculas);
    return agrega(padre, codigo, std::move(mayusculas), descripcion, false);
}

int ModeloArbol::padrePorPrefijo(QStringView mayusculas) const
{
    if (const int igual = primeroDe(mayusculas); igual >= 0)
        return igual;
    // Rows mostly come in code order, so the deepest ancestor of the last node that begins
    // the code is nearly always the parent; only a longer code elsewhere can beat it, and
    // only the lengths the tree holds need a look.
    int cercano = m_ultimo;
    while (cercano >= 0 && !mayusculas.startsWith(mayusculasDe(cercano)))
        cercano = m_nodos[cercano].padre;
    const qsizetype desde = cercano < 0 ? -1 : mayusculasDe(cercano).size();
    const qsizetype hasta = std::min(mayusculas.size(), qsizetype(m_largos.size()));
    for (qsizetype largo = hasta - 1; largo > desde; --largo) {
        if (!m_largos[size_t(largo)])
            continue;
        if (const int n = primeroDe(mayusculas.left(largo)); n >= 0)
            return n;
    }
    if (cercano < 0 || !m_nodos[cercano].variante)
        return cercano;
    return primeroDe(mayusculasDe(cercano));
}

int ModeloArbol::agrega(int padre, const QString &codigo, QString mayusculas,
                        const QString &descripcion, bool esRaiz)
{
    const int primero = primeroDe(mayusculas);
    int ultimoIgual = -1;
    for (int igual = primero; igual >= 0; igual = m_siguienteIgual.value(igual, -1)) {
        if (m_nodos[igual].codigo == codigo)
            throw platform::VbError(platform::kErrClaveRepetida,
                                    QStringLiteral("La clave no es única en la colección"));
        ultimoIgual = igual;
    }
    const int n = int(m_nodos.size());
    QVector<int> &hermanos = padre < 0 ? m_raices : m_nodos[padre].hijos;
    const int fila = int(hermanos.size());
    if (!m_construyendo)
        beginInsertRows(padre < 0 ? QModelIndex() : indiceDe(padre), fila, fila);
    Nodo nodo;
    nodo.codigo = codigo;
    nodo.descripcion = descripcion;
    nodo.padre = padre;
    nodo.fila = fila;
    nodo.esRaiz = esRaiz;
    nodo.variante = primero >= 0;
    nodo.conMinusculas = mayusculas.constData() != codigo.constData() && mayusculas != codigo;
    if (nodo.conMinusculas)
        m_mayusculas.insert(n, std::move(mayusculas));
    m_nodos.append(std::move(nodo));
    (padre < 0 ? m_raices : m_nodos[padre].hijos).append(n);
    // Of two codes that differ only in case, the first added stays the one found.
    if (primero < 0)
        m_porMayusculas.insert(mayusculasDe(n), n);
    else
        m_siguienteIgual.insert(ultimoIgual, n);
    const size_t largo = size_t(mayusculasDe(n).size());
    if (largo >= m_largos.size())
        m_largos.resize(largo + 1);
    m_largos[largo] = true;
    m_ultimo = n;
    if (!m_construyendo)
        endInsertRows();
    return n;
}

int ModeloArbol::BuscaCodigo(const QString &codigo) const
{
    for (int n = primeroDe(codigo.toUpper()); n >= 0; n = m_siguienteIgual.value(n, -1))
        if (m_nodos[n].codigo == codigo)
            return n;
    return -1;
}

int ModeloArbol::BuscaClave(const QString &clave) const
{
    return clave.startsWith(u'A') ? BuscaCodigo(clave.mid(1)) : -1;
}

QString ModeloArbol::texto(int n) const
{
    const Nodo &nodo = m_nodos[n];
    if (nodo.esRaiz)
        return nodo.descripcion;
    return nodo.codigo % QLatin1String(" - ") % nodo.descripcion;
}

namespace {

QStringView sinBlancos(QStringView t)
{
    while (!t.isEmpty() && t.front() == u' ')
        t = t.mid(1);
    while (!t.isEmpty() && t.back() == u' ')
        t.chop(1);
    return t;
}

} // namespace

int ModeloArbol::BuscaComienzo(const QString &buscado) const
{
    for (int n = 0; n < cuenta(); ++n) {
        const Nodo &nodo = m_nodos[n];
        QStringView codigo, descripcion;
        QString entero;
        if (!nodo.esRaiz && !nodo.codigo.contains(u'-')) {
            // The text's first "-" is the one after the code.
            codigo = sinBlancos(nodo.codigo);
            descripcion = sinBlancos(nodo.descripcion);
        } else {
            entero = texto(n);
            const qsizetype guion = entero.indexOf(u'-');
            codigo = guion < 0 ? QStringView() : sinBlancos(QStringView(entero).left(guion));
            descripcion =
                sinBlancos(guion < 0 ? QStringView(entero) : QStringView(entero).mid(guion + 1));
        }
        if (codigo.startsWith(buscado, Qt::CaseInsensitive)
            || descripcion.startsWith(buscado, Qt::CaseInsensitive))
            return n;
    }
    return -1;
}

QModelIndex ModeloArbol::indiceDe(int n) const
{
    if (n < 0 || n >= cuenta())
        return QModelIndex();
    return createIndex(m_nodos[n].fila, 0, quintptr(n));
}

int ModeloArbol::nodoDe(const QModelIndex &indice) const
{
    return indice.isValid() ? int(indice.internalId()) : -1;
}

void ModeloArbol::fijaCasillas(bool casillas)
{
    if (m_casillas == casillas)
        return;
    beginResetModel();
    m_casillas = casillas;
    endResetModel();
}

void ModeloArbol::fijaMarca(int n, bool marcado)
{
    if (n < 0 || n >= cuenta())
        return;
    // Every node below, however deep: a tick that stopped part of the way down would leave
    // ticked branches under cleared ones.
    QVector<int> pendientes{n};
    while (!pendientes.isEmpty()) {
        const int actual = pendientes.takeLast();
        m_nodos[actual].marcado = marcado;
        const QVector<int> &hijos = m_nodos[actual].hijos;
        if (!hijos.isEmpty()) {
            emit dataChanged(indiceDe(hijos.first()), indiceDe(hijos.last()),
                             {Qt::CheckStateRole});
            pendientes += hijos;
        }
    }
    const QModelIndex i = indiceDe(n);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

QModelIndex ModeloArbol::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const QVector<int> &hijos = parent.isValid() ? m_nodos[nodoDe(parent)].hijos : m_raices;
    if (row >= hijos.size())
        return QModelIndex();
    return createIndex(row, 0, quintptr(hijos[row]));
}

QModelIndex ModeloArbol::parent(const QModelIndex &child) const
{
    const int n = nodoDe(child);
    return n < 0 ? QModelIndex() : indiceDe(m_nodos[n].padre);
}

int ModeloArbol::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_raices.size());
    return parent.column() == 0 ? int(m_nodos[nodoDe(parent)].hijos.size()) : 0;
}

int ModeloArbol::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ModeloArbol::data(const QModelIndex &index, int role) const
{
    const int n = nodoDe(index);
    if (n < 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return texto(n);
    if (role == Qt::CheckStateRole && m_casillas)
        return m_nodos[n].marcado ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool ModeloArbol::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int n = nodoDe(index);
    if (n < 0 || role != Qt::CheckStateRole || !m_casillas)
        return false;
    fijaMarca(n, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloArbol::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_casillas)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace query
