#pragma once

// The modal tree browse "Consulta...": rows of a code-and-description query as a tree, a
// code hanging under the longest code already shown that begins it (article families by
// their computed parent instead). The user finds a node by typing, narrows the query with
// F5 and ticks nodes; the query engine reads the choice back from the public variables.

#include "BrowseDialog.h"
#include "ModeloArbol.h"
#include "SentenciaBusqueda.h"

#include <optional>

class QComboBox;
class QTreeView;

namespace query {

class Lib_FrmCons3Tree : public BrowseDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget *parent = nullptr);
    ~Lib_FrmCons3Tree() override;

    // ---- Public variables ----
    QString sql;           // code first, description second
    QString CampoDevuelto; // "IDFAMILIA", "IDPOSICION" or "CODIGO"
    bool CheckBoxes = false;

    // ---- Controls ----
    QWidget *picFields = nullptr;
    QWidget *Frame1 = nullptr; // holds the three buttons
    QComboBox *CmbSearch = nullptr;
    QTreeView *TreeV = nullptr;
    ModeloArbol &Modelo() { return m_modelo; }

    void Form_Load();
    void ArmarTreeVFamilias();
    void NuevaBusqueda() override;
    void Refina();
    // Selects the first node, in node order, whose code or description begins with the
    // text; nothing changes without a match.
    void BuscaNodo(const QString &texto);
    void Aceptar() override;
    void Form_Unload();

    // The code of a node: its key without the leading "A".
    QString CodigoDe(int nodo) const;
    int NodoSeleccionado() const;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void armarTreeVGenerico();
    void comienzaArbol();
    void terminaArbol();
    QString buscaValor(const QString &tabla, const QString &campo, const QString &codigo);
    // Adds a ticked node's value to Valores, as the return field asks for it.
    void agregaValorMarcado(int nodo, const QString &campo);

    ModeloArbol m_modelo;
    // The statement and the conditions typed, apart; split from `sql` at the first refine
    // and kept through a new search.
    std::optional<SentenciaBusqueda> m_partes;
    QString m_sqlPartes; // `sql` as the last load built from the parts left it
    int m_raiz = -1;
    bool m_familias = false;
};

} // namespace query
