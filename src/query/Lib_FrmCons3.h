#pragma once

// The modal list browse "Consulta...": one SELECT shown as a list with a search box above
// each column. The user positions the list by typing, narrows the statement with F5, sorts
// by a column (date columns through the database), enters quantities, marks rows, and
// accepts or cancels; the query engine reads the choice back from the public variables.

#include "BrowseDialog.h"
#include "ModeloConsulta.h"
#include "SentenciaBusqueda.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTableView;

namespace ado {
class Recordset;
}

namespace query {

class Lib_FrmCons3 : public BrowseDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget *parent = nullptr);
    ~Lib_FrmCons3() override;

    // ---- Public variables: set by the engine before the window shows, read after ----
    std::array<QVariant, 4> StkNivel; // row colours of articles by stock level
    QString MuestraStock;             // colouring only when "SI"
    QString sql;                      // the statement shown
    QString CampoDevuelto;            // column whose value the choice returns
    bool CheckBoxes = false;
    QString gConnString;
    QString FiltroInicial; // first text of the first search box
    QString CampoBusqueda;
    bool OrdenarPorLwv = false; // the list sorts itself
    std::optional<QStringList> Cantidades;
    bool UsaCantidades = false;
    QString ValoresDefault; // rows pre-checked; "@10" widens the columns
    bool CfgUsaConsultaLIKE = false;
    // Rewrite the width file when the window unloads. Nothing sets it: a user's sizing
    // would rewrite the widths of every user of the program folder.
    bool GrabarCfg = false;
    bool UsarUDBC = false;

    // ---- Controls ----
    QPushButton *CmdNuevo = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *CmdTodos = nullptr;
    QWidget *picFields = nullptr;
    QVector<QComboBox *> CmbSearch;
    QTableView *ListView1 = nullptr;
    QScrollBar *HScroll1() const;
    ModeloConsulta &Modelo() { return m_modelo; }

    // ---- Loading ----
    // Runs the statement and rebuilds columns and rows; runs again after a refine, a new
    // search and a date sort.
    void Form_Load();
    void Encolumnar(ado::Recordset &rs);
    void Leer(ado::Recordset &rs, long Cdesde, long Cuantas);
    void CalcularAncho();
    // Writes the width file when GrabarCfg asks for it and empties the list; a failure is
    // told in a critical box.
    void Form_Unload();

    // ---- Searching and choosing ----
    // 1-based index of the header named `Columna` (trimmed, any case), 0 when none.
    int IndiceColumna(const QString &Columna) const;
    // 1-based place of the first row, in the list's order, whose cell (first column when
    // Clave <= 0, else column Clave) begins with QueValor; 0 when none.
    long Busqueda(long Clave, const QString &QueValor) const;
    void OrdenarPorFecha(const QString &Cual);
    // What the user's actions do, also reachable from the keys and buttons.
    void Refina(int combo);
    void NuevaBusqueda() override;
    void OrdenaColumna(int columna);
    void Aceptar() override;
    void InformaFaltante();
    void AbreMantenimiento();

    // The text the window keeps about its statement.
    QString TablaConsulta() const { return m_tablaConsulta; }
    QString ConsultaInicial() const { return m_consultaInicial; }
    QString ConsultaBase() const { return m_consultaBase; }
    bool EsArticulos() const { return m_esArticulos; }
    int ComboActual() const { return m_comboActual; }
    // The selected row's place in the list (0-based), -1 when none.
    int FilaSeleccionada() const;
    void SeleccionaFila(int fila);
    // A column's width in twips, as the width file keeps it.
    int AnchoTwips(int columna) const;
    // The width file of the program folder.
    static QString RutaAnchos();

    // Option lists and text files: one column headed by the title, rows added by the
    // caller; no statement runs.
    void PreparaLista(const QString &titulo, bool casillas);
    void AgregaOpcion(const QString &texto, bool marcada = false);
    void AjustaAnchoLista(int caracteres);

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void resizeEvent(QResizeEvent *ev) override;
    void showEvent(QShowEvent *ev) override;

private:
    QComboBox *combo(int i);
    void parteSentencia();
    void ubicaCombos();
    void teclaLista(QKeyEvent *ev);
    void tecleaEnCombo(const QString &texto, bool borra);
    void busquedaAnticipada(int indice);
    // Widens each column to its heading and its longest value, before the width file.
    void AnchosSegunTexto();
    void CargarAnchos();
    void GrabarAnchos();
    QString valorDeColumna(int fila, int indice) const;
    double twipsPorPixel() const;
    int cantidadColumna() const;

    ModeloConsulta m_modelo;
    QWidget *m_tira = nullptr; // the search boxes' strip above the list
    QString m_tablaConsulta;
    QString m_consultaInicial;
    QString m_consultaBase;
    // The statement in its parts: what the program built, the conditions typed, the date
    // sort. Split from `sql` once, at the first refine or sort after the statement was set.
    std::optional<SentenciaBusqueda> m_partes;
    bool m_esArticulos = false;
    int m_comboActual = 0; // the search box that last had the focus
    int m_columnasActivas = 0;
    QVector<int> m_topes; // per column, the widest its heading and values may make it
    int m_claveOrden = 0;
    Qt::SortOrder m_orden = Qt::AscendingOrder;
    bool m_cargada = false;
    bool m_cerrando = false;
};

} // namespace query
