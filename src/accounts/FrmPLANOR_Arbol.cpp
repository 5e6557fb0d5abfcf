// The account tree on the left of the window and the parent-title list of the panel, both
// read from the active accounts of PLANOR in code order.

#include "FrmPLANOR.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "data/DB_Dll.h"
#include "platform/ErrorSteps.h"
#include "rules/ArbolCuentas.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "suite/UtilGeneral.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QTreeWidget>

namespace accounts {

namespace {

// "NO" (also blank or missing) leaves the customer and supplier accounts out. The
// parent-title list reads the titles alone: it is read again at every panel reset.
QString sentenciaCuentasActivas(bool soloTitulos = false)
{
    const QString filtro = startup::Cfg(QStringLiteral("PlanCuentas_ClyPr")).trimmed();
    const QString titulos = soloTitulos ? QStringLiteral("AND TITULO = 1 ") : QString();
    if (filtro.isEmpty() || filtro.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(
                   "SELECT CODIGO,DESCRIPCION,TITULO FROM PLANOR WHERE DADA_DE_BAJA = 0 "
                   "AND (TIPOVISTA <> 'CL' AND TIPOVISTA <> 'PR' OR TIPOVISTA IS NULL) ")
            + titulos + QStringLiteral("ORDER BY CODIGO");
    return QStringLiteral("SELECT CODIGO,DESCRIPCION,TITULO FROM PLANOR WHERE DADA_DE_BAJA = 0 ")
        + titulos + QStringLiteral("ORDER BY CODIGO");
}

struct FilaCuenta {
    QString codigo;
    QString descripcion;
    bool titulo = false;
};

std::vector<FilaCuenta> leeCuentasActivas(bool soloTitulos = false)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(sentenciaCuentasActivas(soloTitulos), rs, &db.gCnn(), ado::adOpenDynamic,
                      ado::adLockReadOnly, -1, true);
    std::vector<FilaCuenta> filas;
    while (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        filas.push_back({NuloComoVacio(rs.value(QStringLiteral("CODIGO"))),
                         NuloComoVacio(rs.value(QStringLiteral("DESCRIPCION"))),
                         EsVerdadero(rs.value(QStringLiteral("TITULO")))});
        rs.MoveNext();
    }
    db.CierraRecordset(rs);
    return filas;
}

int manejaArbol(const platform::VbError &e, const char *rutina)
{
    return suite::utilGeneral().TrataError(e, std::nullopt, QLatin1String(rutina));
}

} // namespace

void FrmPLANOR::Treev_Estado(bool Estado)
{
    platform::RunSteps({
                           [&] { lMostrarTreeview = Estado; },
                           [&] { ArmarTreeVAutomatico(QStringLiteral(" ")); },
                       },
                       [](const platform::VbError &e) { return manejaArbol(e, "Treev_Estado"); });
}

void FrmPLANOR::ArmarTreeVAutomatico(const QString &Desde)
{
    Q_UNUSED(Desde)
    rules::NodosArbol &nodos = rules::NodosArbol::de(*TreeV);
    std::vector<FilaCuenta> filas;
    QTreeWidgetItem *raiz = nullptr;
    platform::RunSteps(
        {
            [&] {
                nodos.Clear();
                raiz = nodos.NuevaRaiz(QStringLiteral("A"),
                                       QStringLiteral("Plan General de Cuentas"));
            },
            [&] { filas = leeCuentasActivas(); },
            [&] {
                // Placement by key length alone: each row goes under the nearest node
                // before it whose key is shorter.
                QTreeWidgetItem *actual = raiz;
                for (const FilaCuenta &f : filas) {
                    if (rules::gCancelaArbol) {
                        rules::gCancelaArbol = false;
                        break;
                    }
                    const QString clave = QStringLiteral("A") + f.codigo;
                    while (actual != raiz
                           && clave.size() <= rules::NodosArbol::Clave(actual).size())
                        actual = actual->parent();
                    try {
                        actual = nodos.NuevoHijo(actual, clave,
                                                 f.codigo + QStringLiteral(" - ") + f.descripcion);
                    } catch (const platform::VbError &e) {
                        // A repeated key skips its row.
                        if (e.Number != rules::kErrClaveRepetida)
                            throw;
                        qCDebug(lcAccounts) << "tree: repeated key" << clave;
                    }
                }
            },
        },
        [](const platform::VbError &e) { return manejaArbol(e, "ArmarTreeVAutomatico"); });
    if (raiz) {
        nodos.Publica(raiz);
        raiz->setExpanded(true);
    }
}

void FrmPLANOR::ActualizaTreeV(const QString &Clave, const QString &Texto)
{
    rules::NodosArbol &nodos = rules::NodosArbol::de(*TreeV);
    const QString codigo = Clave.trimmed();
    // The parent is the code cut at the deepest level that ends before it.
    qsizetype largoPadre = 0;
    for (qint16 largo : startup::EstructuraActual().largos)
        if (largo < codigo.size())
            largoPadre = qMax<qsizetype>(largoPadre, largo);
    const QString clavePadre = QStringLiteral("A") + codigo.left(largoPadre);
    QThread::msleep(100);
    try {
        QTreeWidgetItem *nodo = nodos.Add(clavePadre, rules::tvwChild,
                                          QStringLiteral("A") + codigo,
                                          codigo + QStringLiteral(" - ") + Texto);
        nodo->setExpanded(true);
    } catch (const platform::VbError &e) {
        if (e.Number == rules::kErrClaveRepetida) {
            // Already in the tree: its text stays as built.
        } else if (e.Number == 35601) {
            // Its title is not in the tree (left out, or retired): nothing to hang it on.
            qCDebug(lcAccounts) << "tree: no parent node for" << codigo;
        } else {
            suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("ActualizaTreev"));
        }
    }
    TreeV->viewport()->update();
}

bool FrmPLANOR::teclaArbol(QKeyEvent *tecla)
{
    // The tree is read-only: a typed character goes to the name box instead, and is lost.
    const QString texto = tecla->text();
    if (texto.isEmpty() || tecla->key() == Qt::Key_Escape || tecla->key() == Qt::Key_Tab
        || tecla->key() == Qt::Key_Backtab)
        return false;
    if (QLineEdit *nombre = txt(0)) {
        nombre->setFocus();
        cursorTrasNombre();
    }
    return true;
}

void FrmPLANOR::CargaComboTitulo(const QString &Codigo)
{
    Q_UNUSED(Codigo)
    std::vector<FilaCuenta> filas;
    platform::RunSteps(
        {
            [&] { filas = leeCuentasActivas(true); },
            [&] {
                if (filas.empty())
                    return;
                ++m_fijandoPorCodigo;
                Combo1->clear();
                Combo1->addItem(QString());
                for (const FilaCuenta &f : filas) {
                    if (!f.titulo)
                        continue;
                    const int largo = int(f.codigo.trimmed().size());
                    if (largo == 0)
                        continue;
                    const int sangria = qMin(largo - 1, 9) * 5;
                    Combo1->addItem(QString(sangria, QLatin1Char(' ')) + f.descripcion
                                    + QString(300, QLatin1Char(' ')) + f.codigo);
                }
                --m_fijandoPorCodigo;
            },
        },
        [](const platform::VbError &e) { return manejaArbol(e, "ArmarTreeVAutomatico"); });
}

} // namespace accounts

namespace accounts {

void FrmPLANOR::TreeV_NodeClick(QTreeWidgetItem *Node)
{
    if (!Node)
        return;
    const QString codigo = rules::NodosArbol::Clave(Node).mid(1);
    const auto &uf = suite::utilForm();
    const int iCodigo = uf.IndiceCampo(QStringLiteral("Codigo"), txtfields);
    txt(iCodigo)->clear();
    if (!leeCuenta(codigo, rsCuenta)) {
        txt(uf.IndiceCampo(QStringLiteral("DESCRIPCION"), txtfields))->clear();
        txt(iCodigo)->clear();
        return;
    }
    txt(iCodigo)->setText(NuloComoVacio(rsCuenta.value(QStringLiteral("Codigo"))));
    Campo_Valida(iCodigo);
    update();
}

} // namespace accounts
