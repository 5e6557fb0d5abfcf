#pragma once

// The main window "Actualización Plan General de Cuentas": the account tree on the left,
// the command bar, the code box, the two-tab account panel, the tool bar and the status
// bar. The window is split by what it does:
//   FrmPLANOR.cpp              controls and layout, set-up, panel reset, modes, closing
//   FrmPLANOR_Atributos.cpp    the attribute controls and their reactions to each other
//   FrmPLANOR_Carga.cpp        the account recordset and the loading of a row
//   FrmPLANOR_Validacion.cpp   the code box and the code check
//   FrmPLANOR_Comandos.cpp     the command bar, the window's key preview, the tool bar
//   FrmPLANOR_Arbol.cpp        the account tree and the parent-title list's filling
//   FrmPLANOR_Titulos.cpp      the parent-title list's keys and the next free code
//   FrmPLANOR_Grilla.cpp       the custom-field grid
//   FrmPLANOR_Grabar.cpp       the save of an account, FrmPLANOR_Borrar.cpp its deletion
// The encodings of the account row are plain functions (RegistroCuenta.h); the save's
// checks and writes are a plain class (AccountSave.h), the decoding of a loaded row a
// plain function (AccountLoad.h), and the panel's mode and states a plain class
// (AccountEditor.h) that the commands and the code check drive.

#include "AccountEditor.h"
#include "AccountSave.h"
#include "chart/AccountRow.h"
#include "chart/ListedAccounts.h"
#include "startup/Sentencias.h"
#include "platform/VbError.h"
#include "platform/VistaPreviaTeclas.h"
#include "suite/UtilForm.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QModelIndex;
class QTreeView;
class QKeyEvent;
class QMouseEvent;

namespace commandbar {
class UtilVex;
}
namespace lookup {
class BusquedaCodigo;
}
namespace rules {
class AccountTreeModel;
class KXDLL;
} // namespace rules
namespace chart {
struct CodeAnswer;
} // namespace chart

namespace accounts {

struct LoadedAccount;

class FrmPLANOR : public QMainWindow {
    Q_OBJECT
public:
    // The program's instance, created and loaded on first use; the closing procedure
    // releases it.
    static FrmPLANOR &instancia();
    // True while the program's instance exists.
    static bool existe();

    explicit FrmPLANOR(QWidget *parent = nullptr);
    ~FrmPLANOR() override;

    // ---- Set-up, modes and closing (FrmPLANOR.cpp) ----
    void Form_Load();
    // The closing procedure: tree flag to the INI file, current account cleared, the
    // window released, the program ended. Never cancels.
    void Form_Unload(int &Cancel);
    // Clears the panel and returns to the idle mode. A step that fails is passed over; the
    // failed read of the level widths is given back, for a caller that must tell it.
    std::optional<platform::VbError> LimpiaPantalla();
    // True: the panel is open for editing; False: the idle layout.
    void HabilitaCampos(bool Habilita);
    // Resets the attribute controls and refills the index and payment-type lists.
    void InicializaCombos();
    // True while the panel holds work that is not saved: a new account, an account the user
    // changed since it was loaded, or a custom value typed in the grid and not yet taken.
    bool PanelConCambios() const;
    // True when the panel may take another account: nothing unsaved in it, or the user
    // gives it up after the same question as CANCELAR.
    bool DejaCuentaEnCarga();
    // True while the panel holds something the user typed that no save keeps: unsaved
    // changes to an account, or text typed into the idle panel (after NUEVO).
    bool TrabajoSinGuardar() const;
    // True when the program may end: the panel's typed work is given up (or there is none)
    // and every open detail window has closed by its own closing, which asks about its own.
    bool DejaTerminar();

    // ---- Public members of the window ----
    // Reads the titles and fills the parent-title list anew (at the load and every reset).
    void CargaComboTitulo(const QString &Codigo = QString());
    void ArmarTreeVAutomatico(const QString &Desde = QString());
    void ActualizaTreeV(const QString &Clave, const QString &Texto);
    // The custom-field grid filled from an account's row (its columns alone: empty values).
    void AsignarPersonalizados(QTableWidget *Grilla, const chart::AccountRow &Fila);
    // Proposes the next free code under the title chosen in Combo1 (FrmPLANOR_Titulos.cpp).
    void IdentificaCuenta();
    void Combo1_KeyPress(int KeyAscii);
    void Combo1_LostFocus();

    // ---- Custom-field grid (FrmPLANOR_Grilla.cpp) ----
    // Opens the edit box over the current value cell: with the cell's text for a control
    // character or the blank, else with the typed character alone (`Texto`, the key's whole
    // text, when given).
    void MsflexGridEdt(QTableWidget *Grilla, QLineEdit *Edt, int KeyAscii,
                       const QString &Texto = QString());
    // Escape, Enter, Up and Down in the edit box.
    void EditKeyCode(QTableWidget *Grilla, QLineEdit *Edt, int KeyCode, int Shift);
    // The custom fields the save writes: (column name, value as shown) for every row whose
    // value is not blank, in the grid's order. An edit still open is not included.
    QList<QPair<QString, QString>> CamposPersonalizados() const;
    // True when an active account has exactly this code; `nombre` then receives the
    // description of the nearest title above it.
    bool ExisteNivelSuperior(const QString &Codigo, QString &nombre);

    // ---- Attribute controls (FrmPLANOR_Atributos.cpp) ----
    // Each runs for a change by the user and for a value set from code, as the panel's
    // reset and loading rely on.
    void OptTipoCuenta_Click(int Index);
    void CmbMP_Click();
    void CHKAjustable_Click();
    void ChkCyB_Click();
    void ChkVto_Click();
    void ChkBdu_Click();
    void ChkBloqueo_Click();
    // Setting a value from code, with the control's change handling run at once.
    void SeleccionaTipoCuenta(int Index);
    void FijaTipoPago(int posicion);
    // The stored values that loaded into no list entry; kept until the user changes the
    // list, so a save does not replace them by what the list happens to show.
    struct ValoresConservados {
        std::optional<QVariant> medioDePago;
        std::optional<QVariant> indice;
        std::optional<QVariant> moneda;
    };
    const ValoresConservados &Conservados() const { return m_conservados; }

    // ---- Loading (FrmPLANOR_Carga.cpp) ----
    // The level structure read again and the table's columns known to the panel.
    void AbrirTabla();
    // The table's columns, read once: what a new account is written to. A row loaded before
    // stays the editor's until the next code check replaces it. A failed read throws.
    void leeColumnasTabla();
    // The panel filled from the account row the editor holds.
    void AsignarDatos();

    // ---- Code box and field keys (FrmPLANOR_Teclas.cpp) ----
    void TxtCodigo_GotFocus();
    void TxtCodigo_LostFocus();
    void TxtCodigo_KeyDown(int KeyCode, int Shift);
    void TxtCodigo_KeyUp(int KeyCode, int Shift);
    void txtfields_GotFocus(int Index);
    void txtfields_LostFocus(int Index);
    void txtfields_Validate(int Index);
    void txtfields_KeyDown(int Index, int KeyCode, int Shift);
    void txtfields_KeyUp(int Index, int KeyCode, int Shift);
    void BusquedaCodigo1_CodigoSeleccionado();
    void BusquedaCodigo2_CodigoSeleccionado();
    // The account browse of F5 in the top code box, filtered by the typed description;
    // the chosen code, empty when the user chose nothing.
    QString ConsultaCuentas();

    // ---- Field validation (FrmPLANOR_Validacion.cpp) ----
    // Validates the panel box of the index; lHayError tells whether it was refused.
    void Campo_Valida(int Index);
    // Every box again before a save, then the personnel system's ownership of the code.
    bool ValidaCampos();

    // ---- Account views and sub-journals (FrmPLANOR_Vistas.cpp) ----
    // The additional-data range of a code, its view, its view type and due-date flag. An
    // argument left null is neither read nor written.
    void ObtieneVistaRangoVto(const QString &Cuenta, QVariant *Rango = nullptr,
                              QVariant *Vista = nullptr, QVariant *TipoVista = nullptr,
                              QVariant *PideVencimiento = nullptr);
    // True when the account belongs to a sub-journal: its own account, under its title or
    // inside its range.
    bool ValidaCuentaSubD(const QString &QueCuenta);

    // ---- Account tree (FrmPLANOR_Arbol.cpp) ----
    // A click on a node loads its account.
    void TreeV_NodeClick(const QModelIndex &Node);
    // Takes the node of a deleted account out of the tree.
    void QuitaNodoArbol(const QString &Codigo);

    // ---- Saving and deleting (FrmPLANOR_Grabar.cpp, FrmPLANOR_Borrar.cpp) ----
    // Writes the panel's account: the save of a new or changed account, or, with lBorra
    // alone raised, its deletion. lHayError tells whether it stopped.
    void ActualizarDatos();
    // The statement that removes the account's cash-flow rows (run in the delete's
    // transaction).
    static startup::BoundStatement BorraCashFlowCuenta(const QString &Cuenta);

    // ---- Commands (FrmPLANOR_Comandos.cpp) ----
    // The report viewer on a report of the company, or the integrity message.
    void LlamarReporte(const QString &Reporte);
    // The command bar's click: a caption or a command word.
    void UtilVex1_Click(QString &Texto);
    void Tbar_ButtonClick(QAction *Button);

    // ---- Controls ----
    QTreeView *TreeV = nullptr;
    // The chart behind TreeV, its branches read as they are opened.
    rules::AccountTreeModel *ModeloArbol = nullptr;
    commandbar::UtilVex *UtilVex1 = nullptr;
    QLineEdit *TxtCodigo = nullptr;
    // The caption labels by their index (LblTitulo(0) .. LblTitulo(14)); unused indexes
    // are null.
    std::array<QLabel *, 15> LblTitulo{};
    QTabWidget *SSTab1 = nullptr;
    QToolBar *Tbar = nullptr;
    // The tool-bar buttons 1 to 7 (index 0 unused), told apart by their tool-tip texts.
    std::array<QAction *, 8> Boton{};
    QStatusBar *sbStatusBar = nullptr;
    // The code look-up controls: 1 serves the panel's boxes, 2 the top code box.
    lookup::BusquedaCodigo *BusquedaCodigo1 = nullptr;
    lookup::BusquedaCodigo *BusquedaCodigo2 = nullptr;

    // Tab 0, "Datos Generales".
    suite::Controles txtfields;
    QLineEdit *txt(int Index) const;
    QComboBox *Combo1 = nullptr;
    std::array<QRadioButton *, 2> OptTipoCuenta{};
    QLabel *LblDV = nullptr;
    QLabel *LblDescRelacionado = nullptr;
    QLabel *lblCodTarjetaConcAuto = nullptr;
    QLabel *Label1 = nullptr;
    QCheckBox *CHKAjustable = nullptr;
    QComboBox *CmbIndices = nullptr;
    QCheckBox *ChkBdu = nullptr;
    QCheckBox *ChkCyB = nullptr;
    QComboBox *CmbMP = nullptr;
    QCheckBox *chkTarjeta = nullptr;
    QComboBox *CmbMoneda = nullptr;
    QCheckBox *chkCCostos = nullptr;
    QCheckBox *ChkVto = nullptr;
    QCheckBox *ChkBloqueo = nullptr;
    // Tab 1, "Mas Datos".
    QTableWidget *MSFlexGrid1 = nullptr;
    QLineEdit *TxtEdit = nullptr;
    QWidget *Picture1 = nullptr;
    std::array<QRadioButton *, 3> optLibros{};

    // The status bar's panel of a key ("VERSION", "SERVER", "BASEDEDATOS", "USUARIO",
    // "CAJA", "MENSAJE").
    QLabel *Panel(const QString &clave) const;

    // ---- Window state ----
    // The panel's state (AccountEditor.h); the window changes it through its commands and
    // code check. Tests drive it where no key reaches a state on its own.
    AccountEditor &editor() { return m_editor; }
    const AccountEditor &editor() const { return m_editor; }
    // The panel holds a new account, an existing one, or a deletion was asked for.
    bool lNuevo() const { return m_editor.isNew(); }
    bool lModifica() const { return m_editor.isEditing(); }
    bool lBorra() const { return m_editor.isDeleting(); }
    // GRABAR validates and saves; an accepted code is being edited; the last check failed.
    bool lGrabando() const { return m_editor.saving(); }
    bool lEnCarga() const { return m_editor.entryInProgress(); }
    bool lHayError() const { return m_editor.hasError(); }
    // The panel box that last got the focus.
    qint16 IndiceCampoActual() const { return qint16(m_editor.focusedBox()); }
    // The account tree is attached (Treev_Estado).
    bool lMostrarTreeview() const { return m_arbolAdjunto; }
    QString CCostoDefault;
    QString TituloClientesBonos;
    QString TituloClientesMutuales;
    // The window's rules object, created on first use.
    rules::KXDLL &oReglas();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Window-level switches of the cash-flow button and of the fixed-assets controls;
    // nothing turns them on, so both stay hidden.
    static constexpr bool kMuestraCashFlow = false;
    static constexpr bool kMuestraBienesDeUso = false;

    AccountEditor m_editor;
    bool m_arbolAdjunto = false; // see lMostrarTreeview()

    // FrmPLANOR.cpp
    void construyeControles();
    QWidget *construyePanelGeneral();
    void construyeCajas(QWidget *Frame1);
    void construyeListaTitulos(QWidget *Frame1);
    QLayout *construyeTipoCuenta(QWidget *Frame1);
    QWidget *construyePanelMasDatos();
    void construyeBarraHerramientas();
    void construyeBarraEstado();
    int twips(double t) const;
    // Fixes the window's size, at the end of its set-up.
    void fijaTamano();
    void releeNiveles();
    // The currency list as the window opens with it: shown with several currencies, on the
    // company's sales currency, usable with "Caja y Bancos" ticked.
    void monedaInicial();
    // Follows the user's own changes to the panel (not those made by code).
    void conectaCambios();
    // FrmPLANOR_Atributos.cpp
    void conectaAtributos();
    bool filtraTeclaLista(QComboBox *lista, QKeyEvent *tecla);
    void marcaSiNo(QCheckBox *caja);
    // FrmPLANOR_Teclas.cpp
    void conectaCodigo();
    void conectaBusquedas();
    int indiceCaja(const QObject *control) const;
    bool teclaCampo(QObject *control, QKeyEvent *tecla, bool suelta);
    void focoEntra(QWidget *control);
    void focoSale(QWidget *control);
    // A code box left for the command bar while it names another account than the one
    // loaded: a click on Grabar or Borrar leaves the box first, which is then checked as
    // leaving it checks it; the command the click raises must end all the same, as it ends
    // for F2 and F10 pressed in the box (otraCuentaEnLasCajas). Marked when the box is left,
    // taken by the press that left it as it reaches the bar, consumed by the command.
    void marcaCodigoDejadoParaLaBarra(const QWidget *control, const QWidget *nuevo);
    enum class OtraCuentaEnClic { No, AlDejarLaCaja, EnEsteClic };
    OtraCuentaEnClic m_otraCuentaEnClic = OtraCuentaEnClic::No;
    // FrmPLANOR_Carga.cpp: a decoded row put into the controls, part by part.
    void fijaLista(QComboBox *lista, int posicion);
    void muestraCajas(const LoadedAccount &c);
    void muestraTipo(const LoadedAccount &c);
    void muestraIndice(const LoadedAccount &c);
    void muestraPago(const LoadedAccount &c);
    void muestraLibroIva(const LoadedAccount &c);
    void muestraMoneda(const LoadedAccount &c);
    void seleccionaNodo(const LoadedAccount &c);
    // Adds a saved account under its title's node, which is in the tree; false when the
    // routine ends there (the error handler's answer, or no title node), with no refresh.
    bool agregaNodo(const QString &clavePadre, const QString &clave, const QString &texto);
    // FrmPLANOR_Validacion.cpp
    void rechaza(int Index, const QString &mensaje);
    bool validaRelacionada(int Index, const QString &Valor);
    // Campo_Valida's rule of one box; true when the common tail (colaComun) follows.
    bool validaCaja(int Index, const QString &Valor);
    // The code box: the code's form, leaving the account in the panel, and the account read
    // (or a new one) put in the panel.
    bool validaCodigo(int Index, const QString &texto);
    // The account just read into the panel; false when the user declines to reuse a retired
    // one, or to drop what was typed before any account (nothing is loaded). `antes` is the
    // panel's mode before the code was checked.
    bool muestraCuentaLeida(const QString &Valor, chart::CodeAnswer &leida,
                            AccountEditor::Mode antes);
    bool validaCodigoOpcional(int Index);
    // The code in the panel's code box, without "-" (the check digit's).
    QString codigoEnCaja();
    // The last entry of the parent-title list whose first 80 characters, trimmed, are the
    // description (any case); -1 when none is.
    int ultimaEntradaTitulo(const QString &nombre);
    // The column each panel box names, read once: the boxes are made with it and keep it.
    const QStringList &camposCajas();
    // The panel box of a column as UtilForm::IndiceCampo finds it, from camposCajas()
    // (-1 when no box names it); indiceCodigo() is the code box's, found once with the
    // names: every leaving of a box asks it several times.
    int indiceCampo(QLatin1String campo);
    int indiceCodigo();
    void colaComun(int Index);
    // The parent-level rule of a postable (ValidaImputable) or title (ValidaTitulo) code.
    // While ValidaCampos checks every box, each box asks it of the same code: it is read
    // once there.
    bool nivelSuperiorValido(bool titulo, const QString &codigo, QString &respuesta);
    // True when a text box of the panel other than the code box holds a text.
    bool cajasConTexto() const;
    // Puts the code of the account in the panel back into both code boxes.
    void devuelveCodigoEnCarga();
    // A look-up of the top code box that ended without a code: the box keeps the panel's
    // account (or is emptied) and keeps the focus.
    void codigoDescartado();
    // Raised when the F5 browse of the code box closed without a code (see TxtCodigo_KeyUp).
    bool m_sinListaTrasConsulta = false;
    // Raised while GRABAR moves the focus after a save, which is no leaving of a box by the
    // user: the boxes keep what the save left in them (the parent prefix in the code box)
    // and are not validated.
    bool m_focoTrasGrabar = false;
    // FrmPLANOR_Comandos.cpp
    // A key of the command bar that the control it is pressed in keeps for itself: an open
    // look-up list of the panel keeps every one but F5, an open cell edit keeps Esc.
    bool keptByControl(const QObject *control, int KeyCode) const;
    // A key pressed in a control of this window: the controls that take their own keys
    // answer whether the key stops there; no answer lets it go on as usual.
    std::optional<bool> teclaPulsada(QWidget *control, QKeyEvent *k);
    // True while a drop-down list of this window is open.
    bool listaAbierta() const;
    void cursorTrasNombre();
    void ConsultaCampo();
    void cashFlowCuenta();
    // FrmPLANOR_Grabar.cpp, FrmPLANOR_Borrar.cpp
    void GrabaCuenta(const QString &Codigo);
    // The account this window loaded, the one every command that writes or deletes acts on
    // (F2 and Grabar, with the custom-field grid's values; F10 and Borrar), never the text of
    // a code box: its code, empty while none is loaded (a new code not accepted yet).
    const QString &cuentaCargada() const { return m_editor.heldCode(); }
    // Asked by each of those commands before it acts: true when a code box names another
    // account than cuentaCargada(), however it was changed (typed, pasted, its look-up list
    // open). The box is then taken as if left: the typed work asked about, then the other
    // account loaded, or the code refused; an open list is closed as leaving it closes it.
    // The command ends there, nothing written or deleted.
    bool otraCuentaEnLasCajas();
    // The code box whose look-up list is open (null: none).
    QLineEdit *cajaConListaAbierta();
    // True when the open list of a code box shows another code than the account loaded.
    bool otraCuentaEnLista() const;
    // The list open over a code box closed and the boxes given back the account loaded (none:
    // emptied), as a list left for another control gives its box back what it held: what was
    // typed into the list is no code the user chose.
    void devuelveCajaDeLista(QLineEdit *caja);
    // Deletes the account loaded, `Codigo` being cuentaCargada(): a copy, as the panel's
    // clearing after the delete empties the code that names.
    void BorraCuenta(QString Codigo);
    // The command a race with another user refused: a change, a new account's save, a delete.
    enum class Rechazo { Cambio, Alta, Baja };
    // Tells the user that someone else changed (or deleted, or gave) the account since it was
    // loaded, and shows it as it is now (a delete of an account deleted meanwhile: the panel
    // cleared).
    void recargaCambiada(const QString &Codigo, Rechazo rechazo = Rechazo::Cambio);
    // The panel's values as the save takes them.
    AccountPanel leePanel() const;
    // False, after telling the user, when a custom value is longer than its text column.
    bool personalizadosCaben();
    // After a save of an account with a view type, with additional data in use: the
    // question whether to open its additional data.
    void preguntaDatosAdicionales(const QString &tipoVista);
    // FrmPLANOR_Arbol.cpp
    void Treev_Estado(bool Estado);
    bool teclaArbol(QKeyEvent *tecla);
    // The tree's highlight on the node of the account loaded (cuentaCargada()), or on none.
    void arbolSigueAlPanel();
    // A press on the tree's nodes; true when taken here (see its comment).
    bool pulsacionEnArbol(QMouseEvent *pulsacion);
    // Fills the parent-title list from rows of active accounts in code order (the titles
    // among them); with no title it holds its empty entry alone.
    void llenaComboTitulo(const chart::ListedAccounts &filas);
    // FrmPLANOR_Grilla.cpp
    void conectaGrilla();
    void VaciaGrilla();
    void confirmaEdicion();
    bool teclaGrilla(QObject *control, QKeyEvent *tecla);
    // True while the grid's edit box holds a text its cell does not.
    bool edicionPendiente() const;
    // The custom column of a grid row (null when the table has none of its name).
    const chart::StoredColumn *columnaDeFila(int fila) const;
    // Why a value cannot be stored in the custom column of a grid row (too long for its
    // text, no number or beyond the range of its number); empty when it can.
    QString rechazoPersonalizado(int fila, const QString &valor) const;
    // The number in the edit box checked as it is taken into its cell; a refusal is shown.
    bool edicionAceptada();
    // The row whose value the edit box holds (-1: none).
    int m_filaEditada = -1;

    std::unique_ptr<rules::KXDLL> m_reglas;
    // The validate-on-leave switch of each panel box: on when the box gets the focus, off
    // once an advance key validated it. A box is validated on leaving only when the control
    // the focus goes to has its switch on: every control but a panel box always has.
    std::array<bool, 5> m_validaAlSalir{true, true, true, true, true};
    // The parent-title list's entries by their folded text (the last index of each); dropped
    // whenever the list changes.
    std::optional<QHash<QString, int>> m_entradasTitulo;
    // The titles read when the parent-title list was last built; dropped whenever the list
    // changes. The read at every reset is compared with them in place of the list's entries:
    // asking the list's model for each of thousands of entries cost a save ~1 ms at 50k.
    std::optional<chart::ListedAccounts> m_titulosLeidos;
    // Raised while the load resets the panel: the titles are read by the load's own last
    // step (see Form_Load).
    bool m_titulosTrasCarga = false;
    // Raised while the parent-title list proposes a code for the new account in the panel:
    // the user asked for it, so nothing is to be confirmed.
    bool m_proponiendoCodigo = false;
    // Raised while the account is read again after someone else changed it: the panel's
    // edits give way unasked (the user has been told why).
    bool m_trabajoCede = false;
    // The control the last key was pressed in (see eventFilter).
    const QObject *m_cajaTecla = nullptr;
    QStringList m_camposCajas;         // see camposCajas()
    std::optional<int> m_indiceCodigo; // see indiceCodigo(); reset with m_camposCajas
    // Raised while ValidaCampos checks every box.
    bool m_validandoCampos = false;
    // The answer of nivelSuperiorValido during one ValidaCampos.
    struct ReglaNivelSuperior {
        bool titulo = false;
        QString codigo;
        bool valida = false;
        QString respuesta;
    };
    std::optional<ReglaNivelSuperior> m_reglaNivelSuperior;
    // The panel switch the command bar's items were last set for (see HabilitaCampos).
    std::optional<bool> m_barraHabilitada;
    ValoresConservados m_conservados;
    // Set while code puts a value into a list, so the change is not taken for the user's.
    int m_fijandoPorCodigo = 0;
    // The key event last handed to the command bar and where it went, so the same key
    // travelling up to the parent widgets is handed over once.
    platform::VistaPreviaTeclas m_teclas;
};

} // namespace accounts
