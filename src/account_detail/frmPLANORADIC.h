#pragma once

// The additional data of an account, "Plan General de Cuentas - Datos Adicionales -": contact,
// address and tax data, the commercial defaults of the account's range and the user-defined
// "P_" columns, one PLANORADIC row per account. Shown modeless for the main window's current
// account (MuestraParaCuentaActual), or started alone by its start word, when the user types
// one account after another and closing the window ends the program.
// The window is split by what it does:
//   frmPLANORADIC.cpp            controls and layout, load, modes, clearing, closing
//   frmPLANORADIC_Datos.cpp      the record: loading, descriptions, validation, view, save
//   frmPLANORADIC_Teclas.cpp     commands, key preview, box and look-up events, F5
//   frmPLANORADIC_Grilla.cpp     the custom-field grid and its in-place editor
// What the window decides without its controls sits in DatosAdicionales.h, and its save
// and deletion in GrabacionAdicional.h.

#include "AdditionalDataEditor.h"
#include "GrabacionAdicional.h"

#include "ado/Ado.h"
#include "platform/VistaPreviaTeclas.h"
#include "suite/UtilForm.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace commandbar {
class UtilVex;
}
namespace lookup {
class BusquedaCodigo;
}
namespace rules {
class Lbc_Asiento;
}

namespace account_detail {

class frmPLANORADIC : public QWidget {
    Q_OBJECT
public:
    // The program's instance, created on first use; it loads when first shown, so the
    // start-up can set FormaIndependiente before. Closing the window releases it.
    static frmPLANORADIC &instancia();
    static bool existe();

    // The main window's door: shows the window modeless for the current account
    // (startup::gCuentaActual), whatever the account. A window already open for that account
    // is brought forward; one open for another account is closed and built afresh for the
    // new one, after the user agreed to drop the data typed there (if not, it stays as it
    // is, brought forward).
    static frmPLANORADIC *MuestraParaCuentaActual();
    // The rule for an account typed into the window started alone: the account exists, is
    // not a title, has a view type (it lies in a range of additional data) and the company
    // uses additional data. Empty when it qualifies, else the notice to show; `descripcion`
    // receives the account's name when it exists.
    static QString RehusaCuenta(const QString &cuenta, QString *descripcion = nullptr);
    // Registers MuestraParaCuentaActual as the main window's door to this window
    // (startup::ventanasDetalle().DatosAdicionales); the shell calls it at start.
    static void Registra();

    explicit frmPLANORADIC(QWidget *parent = nullptr);
    ~frmPLANORADIC() override;

    // True when started alone from the command line: the user types the accounts and
    // closing the window ends the program.
    bool FormaIndependiente = false;

    // ---- Public members (frmPLANORADIC.cpp, frmPLANORADIC_Datos.cpp) ----
    void Form_Load();
    // Applies the view of the account's range to the tab "Más Datos".
    void DeterminaVista(const QString &Cuenta);
    // True: an account is loaded and its data can be edited; False: none is.
    void DetalleOn(bool Off);
    // The condition over CODIGO that selects every account of every additional-data range.
    QString Rangos_Adicionales();

    // ---- The custom-field grid (frmPLANORADIC_Grilla.cpp) ----
    void AsignarPersonalizados(QTableWidget *Grilla, ado::Recordset &LRCS);
    void GrabarPersonalizados(QTableWidget *Grilla, ado::Recordset &LRCS);
    // The custom-field rows of a grid: column name and value typed.
    static std::vector<CeldaPersonalizada> LeePersonalizados(const QTableWidget *Grilla);
    // Opens the editor over the current value cell: with the cell's text for a control
    // character or the blank, else with the typed key (`Texto`, the key's whole text, when
    // given).
    void MsflexGridEdt(QTableWidget *Grilla, QLineEdit *Edt, int KeyAscii,
                       const QString &Texto = QString());
    void EditKeyCode(QTableWidget *Grilla, QLineEdit *Edt, int KeyCode, int Shift);

    // ---- Commands and events (frmPLANORADIC_Teclas.cpp) ----
    // The command bar's click: a caption or a command word.
    void UtilVex1_Click(QString &Texto);
    void txtFields_KeyDown(int Index, int KeyCode, int Shift);
    void txtFields_KeyUp(int Index, int KeyCode, int Shift);
    void BusquedaCodigo1_CodigoSeleccionado();

    // ---- Controls ----
    commandbar::UtilVex *UtilVex1 = nullptr;
    QTabWidget *SSTab1 = nullptr;
    // The input boxes 0 to 23, each bound to its PLANORADIC column.
    suite::Controles txtFields;
    QLineEdit *txt(int Index) const;
    QLabel *LblTitulo = nullptr;
    // The description labels 0 to 9 of the code boxes.
    std::array<QLabel *, 10> lblDetalle{};
    // The caption labels of tab 1, by their index (2 is not used).
    std::array<QLabel *, 8> Label1{};
    QFrame *FrmMasDatos = nullptr;
    QTableWidget *MSFlexGrid1 = nullptr;
    QLineEdit *TxtEdit = nullptr;
    lookup::BusquedaCodigo *BusquedaCodigo1 = nullptr;

    // ---- Window state ----
    QString NombreTabla;
    ado::Recordset rsDatos;
    // The window's state (AdditionalDataEditor.h), under the system's names: a row to add,
    // the loaded row to change, a deletion confirmed, GRABAR under way, the last check failed.
    bool Nuevo() const { return m_estado.isNew(); }
    bool Modificando() const { return m_estado.isEditing(); }
    bool Borrando() const { return m_estado.isDeleting(); }
    bool Grabando() const { return m_estado.saving(); }
    bool HayError() const { return m_estado.hasError(); }
    int CampoActual = 0;
    // The window's rules object, created on first use.
    rules::Lbc_Asiento &Asiento();

    // What names a box in a message: its caption, else its tooltip, else its column.
    static QString RotuloDe(const QWidget &caja);
    // The index of the box bound to a column (any case), -1 when none is.
    int IndiceDe(const QString &Campo) const;
    // True when a box or a custom field differs from what the window loaded for its account.
    bool HayCambios() const;
    // The account whose row the window loaded (or adds, when it has none yet), empty when
    // none is: every command that writes or deletes acts on it, never on the account box's
    // text.
    QString CuentaCargada() const { return m_filaAbierta; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // frmPLANORADIC.cpp
    void construyeControles();
    QWidget *construyeCargaDatos();
    QWidget *construyeMasDatos();
    QWidget *construyePersonalizados();
    QLineEdit *nuevaCaja(QWidget *padre, int Index, const char *campo, const QString &tooltip,
                         int largo, const char *tag = "");
    int twips(double t) const;
    void Form_Unload();
    // Every box's text and every custom field's value, in order.
    QStringList textosCargados() const;
    // frmPLANORADIC_Datos.cpp
    void AbrirTabla();
    void CargarDatos();
    void LimpiarFormulario();
    // The data stays unsaved: any error of a step is handled through the error dialog, but a
    // write that failed never lets the replication or the clearing run.
    void ActualizarDatos();
    bool ValidaCampos();
    void Campo_valida(int Index, QWidget *Campo);
    // Campo_valida's check of the account box, and the loading of the account typed into the
    // window started alone.
    void validaCodigo(const QString &texto, QString &mensaje);
    void abreCuentaTecleada(const QString &texto);
    // Opens the record on the account's row (a new row when it has none) and, with
    // `muestra`, shows it in the boxes and the grid.
    void abreFila(const QString &texto, bool muestra);
    void BuscarDetalle(const QString &Campo, QString &Mensaje);
    // Why a text cannot go into the number column `columna` (the field `rotulo`); empty when
    // it can, or when the column takes no number.
    QString rechazoNumero(const QString &columna, const QString &texto, const QString &rotulo);
    // The same for the value of the custom field of grid row `fila`.
    QString rechazoCelda(int fila, const QString &texto);
    // GRABAR's check of the custom fields; the first refused is shown.
    bool validaPersonalizados();
    // A validation notice, "Aviso al operador...".
    static void avisa(const QString &mensaje);
    // Gives the focus to a control at fault, bringing its tab forward.
    void muestraControl(QWidget *control);
    void ConsultarCampo();
    // The boxes and the grid as the save reads them.
    PedidoGrabacion leePedido() const;
    // frmPLANORADIC_Teclas.cpp
    // A key of the command bar that the focused control keeps for itself: an open look-up
    // list keeps every one but F5, the open grid editor keeps Esc.
    bool keptByControl(int KeyCode) const;
    int indiceCaja(const QObject *control) const;
    // A box left for another control of the window: a number its column cannot keep is
    // refused, the focus back in the box.
    void alSalirDeCaja(int Index, Qt::FocusReason motivo);
    void cierraVentana();
    // A command that writes or deletes, met with the account box holding another account
    // than the one loaded: the box is validated as if left (that account loaded, or
    // refused) and true tells the command to end there, having written nothing.
    bool otraCuentaEnCaja();
    // frmPLANORADIC_Grilla.cpp
    // The one way out of the grid's editor, whatever leaves it: its text goes into its cell
    // (`fila`, `columna`; the current cell when not given), the grid being the row's store.
    // `aviso`: a value its column cannot take is told first and keeps the editor open on it;
    // otherwise it goes in as typed, for GRABAR's check. True when the editor was closed.
    bool confirmaEdicion(bool aviso = false, int fila = -1, int columna = -1);
    bool teclaGrilla(QEvent *evento);
    bool teclaEditor(QEvent *evento);

    AdditionalDataEditor m_estado;
    std::unique_ptr<rules::Lbc_Asiento> m_asiento;
    // The texts as loaded for the account the window was opened for.
    QStringList m_textosCargados;
    // The account whose row the record was opened on: by the load for an account, by the
    // account box (abreFila); empty when the window is cleared (CuentaCargada).
    QString m_filaAbierta;
    bool m_cargada = false;
    // Set by BORRAR: the window had the account's row loaded before the command.
    bool m_borraFilaCargada = false;
    // Set once the closing procedure ran, so a second close does not run it again.
    bool m_descargada = false;
    // Set when the typed work was saved or given up: the close that follows asks nothing.
    bool m_sinPreguntar = false;
    // The key event last seen and where it went, so the same key travelling up to the
    // parent widgets is handled once.
    platform::VistaPreviaTeclas m_teclas;
    // The keys pressed in a box and not yet released: the box and the modifiers of the press.
    struct TeclaPulsada {
        const QObject *caja = nullptr;
        Qt::KeyboardModifiers modificadores;
    };
    QHash<int, TeclaPulsada> m_pulsadas;
};

} // namespace account_detail
