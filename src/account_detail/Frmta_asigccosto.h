#pragma once

// "Actualización de Centros de Costos": how the amounts posted to a postable account are
// split over cost centres, in general (PLANORCCOSTO) or per business unit
// (PLANORCCOSTO_UNEG). Shown modeless from the main window or started alone.

#include "DatosAdicionales.h"

#include "platform/VistaPreviaTeclas.h"

#include <QEvent>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace ado {
class Connection;
}
namespace commandbar {
class UtilVex;
}
namespace replication {
class ChangeSet;
}

namespace account_detail {

// One line of the split, with the widths the grid keeps.
struct LineaCCosto {
    QString CCosto;      // 4 characters
    QString Descripcion; // 50 characters
    QString Porcentaje;  // 6 characters
};

// What drives one grid column and the cell editor over it.
struct ColumnaGrilla {
    QString Titulo;
    QString Tabla;
    QString Campo;
    int Ancho = 0;
    bool Editable = false;
    bool Obligatorio = false;
};

class Frmta_asigccosto : public QWidget {
    Q_OBJECT
public:
    // The program's instance, created on first use; closing the window releases it.
    static Frmta_asigccosto &instancia();
    static bool existe();

    explicit Frmta_asigccosto(QWidget *parent = nullptr);
    ~Frmta_asigccosto() override;

    // True: the account box starts empty; False (the main window's choice): it starts with
    // the current account. Read when the window is first shown.
    bool Menu = false;

    commandbar::UtilVex *UtilVex1 = nullptr;
    QLineEdit *txtCuenta0 = nullptr;
    QLabel *lblDescripcion = nullptr;
    QCheckBox *ChkPideConf = nullptr;
    QCheckBox *ChkVariable = nullptr;
    QComboBox *CmbUnegocio = nullptr;
    QTableWidget *FGCCosto = nullptr;
    QLineEdit *BrwTxt0 = nullptr;
    QTableWidget *MSHFlexGrid1 = nullptr;

    std::vector<LineaCCosto> Lineas{1};
    std::array<ColumnaGrilla, 4> Columnas;
    int FilaActual = 0;

    // Runs a command word of the bar ("NUEVO", "GRABAR", ...).
    void UtilVex1_click(QString &BTag);
    // The rounded-sum test of the percentages; the message when it fails.
    bool ValidarSumaPorcentajes(QString &mensaje) const;
    void MsFlex_Inicializa();
    void MostrarLinea(int fila);
    // Moves through the grid after a key in the editor or an Enter on the grid.
    void MSFlex_EditKeyCode(int keyCode);
    void Brw_Propiedades(int columna);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's steps: the controls, their places, their signals and filters.
    void construyeControles();
    void disponeControles();
    void conectaControles();
    void Form_Load();
    // UtilVex1_click's commands, by their upper-cased word.
    void ejecutaComando(const QString &palabra);
    void CargarCentrosCosto();
    void CargarUnidadesNegocio();
    void CargarCuentasConCCosto();
    void ValidarCampo(QWidget *control, bool MostrarMensaje);
    // ValidarCampo's checks of the account box and of the line editor's two columns; false
    // when the value was refused.
    void validaCuenta(bool MostrarMensaje);
    bool validaCentroCosto(LineaCCosto &linea, const QString &v, bool MostrarMensaje);
    bool validaPorcentaje(LineaCCosto &linea, const QString &v, bool MostrarMensaje);
    // Why a typed cost-centre code is refused on line `linea`; empty when it is accepted.
    QString rechazoCentroCosto(const QString &codigo, int linea) const;
    // Why a typed percentage is refused: no number its column keeps, or outside 0 to 100.
    QString rechazoPorcentaje(const QString &v) const;
    // The percentages of the lines add up to 0 to 100, unrounded.
    bool sumaEnRango() const;
    bool ValidarCuentas();
    // GRABAR's check of every line with a cost centre and of the sum; the first refusal is
    // shown.
    bool validaLineas();
    void HabilitarEdicion(bool edita);
    // A line's cost centre and percentage exactly as a read found them, in CCOSTO order.
    using LineasLeidas = std::vector<std::pair<QString, QVariant>>;
    // The account this window accepted, with the lines kept at its acceptance.
    struct DivisionAceptada {
        QString cuenta;
        // Its general lines as they stood when its lines were loaded for it, and the lines
        // of the split shown (the general ones, or the chosen unit's) as their load read
        // them: a save or a delete removes stored lines only when they are still these.
        LineasLeidas generales;
        LineasLeidas mostradas;
    };
    // The one answer to "which account does this command write": the account whose lines
    // the window loaded, never the text of the account box. A box holding another code is
    // first checked as if the user left it (the typed lines asked about, then that account
    // loaded with its own lines, or the refusal shown), and nothing is returned: the command
    // ends without writing. GRABAR and BORRAR ask it, for the general and the unit's split.
    std::optional<DivisionAceptada> divisionAceptada();
    bool Actualizar_Datos(const DivisionAceptada &division);
    // Actualizar_Datos's writing, one statement a step, run inside its transaction: the
    // split's old rows out, the lines on screen in, and the changes the other databases
    // must get.
    std::vector<std::function<void()>> pasosDivision(ado::Connection &cn,
                                                     const DivisionAceptada &division,
                                                     replication::ChangeSet &cambios);
    // The lines `tabla` holds for the account (and the unit, when given); `bloquea` keeps
    // them locked until the transaction ends.
    static LineasLeidas leeLineas(ado::Connection &cn, const QString &tabla, const QString &cuenta,
                                  const QString &unidad, bool bloquea);
    // Raises 'row cannot be located' when the lines `tabla` holds now for the account (and
    // the unit, when given) are not `leidas`.
    static void exigeLineasLeidas(ado::Connection &cn, const QString &tabla, const QString &cuenta,
                                  const QString &unidad, const LineasLeidas &leidas);
    // After a save or a delete refused over another user's change: the account stays, its
    // lines shown as they are now, and the copy kept of its general lines taken again.
    void muestraDivisionActual();
    bool TieneMov(const QString &cuenta);
    // Whether the window shows typed work: the lines (with the text of an open cell editor
    // in its cell) differ from those the last load read, or, with `marcas`, a check box
    // from how it was loaded. A business unit's load leaves the check boxes as they are, so
    // only what a load replaces is asked about before it.
    bool trabajoTecleado(bool marcas) const;
    void ConsultarCampo();
    void LimpiarFormulario();
    void EditarCelda(int keyCode);
    // The one way out of the cell editor, whatever leaves it: its text goes into its cell
    // (`fila`, `columna`; the current cell when not given) and through the cell's check into
    // its line. `aviso`: the check is shown and a refusal keeps the editor open; otherwise
    // it is quiet and the editor closes, a refused value left in its line for GRABAR's
    // check. True when the editor was closed.
    bool escribeEditor(bool aviso, int fila = -1, int columna = -1);
    void filaSiguiente();
    QString unidadElegida() const;
    void rehusa(const QString &texto, bool mostrar);
    // The keys and focus changes of each control; true when the event is handled.
    bool eventoCuenta(QEvent::Type tipo, QKeyEvent *tecla);
    bool eventoEditor(QEvent::Type tipo, QKeyEvent *tecla);
    bool teclaEditor(QKeyEvent &tecla);
    bool eventoGrilla(QEvent::Type tipo, QKeyEvent *tecla);
    bool teclaUnidadNegocio(const QKeyEvent &tecla);
    bool teclaListaCuentas(const QKeyEvent &tecla);
    // The window's key preview: a key of any of its controls goes to the bar first; true
    // when it must not reach the control.
    bool teclaDeLaBarra(QWidget *control, QKeyEvent &tecla);

    QString TablaActual = QStringLiteral("PLANORCCOSTO");
    bool EsNuevo = false;
    bool Borrando = false;
    bool Grabando = false;
    bool HayError = false;
    bool DatosModificados = false;
    int IndiceCelda = 0;
    int IndiceCuenta = -2;
    bool m_cargada = false;
    bool m_moviendo = false;
    // Set by the save's steps when a line reached the general or the unit's table.
    bool m_generalesEscritas = false;
    bool m_unidadEscrita = false;
    // The entry of the business-unit list whose split the lines on screen belong to.
    int m_unidadMostrada = 0;
    // The lines as the last load left them.
    std::vector<LineaCCosto> m_lineasCargadas{1};
    // The two check boxes as the last load of the account's general split (or the last
    // clearing) left them.
    std::pair<bool, bool> m_marcasCargadas{false, false};
    // Each line's cost centre and percentage exactly as the last load read them, in the
    // order read.
    LineasLeidas m_lineasLeidas;
    // The account's general lines as they stood when its lines were loaded for it (or last
    // shown with "General"), whichever unit is chosen after: a save or a delete removes the
    // general lines only when they are still these. `m_cuentaGenerales` names the account;
    // null when no copy is kept.
    LineasLeidas m_generalesLeidas;
    QString m_cuentaGenerales;
    // The account (trimmed) whose lines the last load read and keeps copies of; null while
    // a load has not ended (or failed before it did).
    QString m_cuentaCargada;
    // The last save found its split changed by another user since the load.
    bool m_divisionCambiada = false;
    // What the table's percentage column keeps, as the last load found it.
    TipoColumna m_columnaPorcentaje;
    platform::VistaPreviaTeclas m_teclas;
};

} // namespace account_detail
