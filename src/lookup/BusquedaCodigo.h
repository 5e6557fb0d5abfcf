#pragma once

// The code look-up control: dropped over a code box of a host window, it lists the rows of
// the box's table whose description or code holds what the user types, on a connection of
// its own, and hands the chosen code back through CodigoSeleccionado. A user with the right
// adds a new code on the spot; date boxes get a month calendar instead of the list.
//
// Host contract: before each call of the trigger (Rt_BusquedaCodigo.h) set gConnString and
// Buscar; on CodigoSeleccionado copy Codigo (trimmed) into the box, run the box's Enter
// handling and hide the control; hide it as well on PerdioFoco.

#include "platform/VbError.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;
class QToolButton;

namespace ado {
class Connection;
}

namespace lookup {

class DelegadoFila;

class BusquedaCodigo : public QWidget {
    Q_OBJECT

public:
    explicit BusquedaCodigo(QWidget *parent = nullptr);
    ~BusquedaCodigo() override;

    // Public variables, read and written freely by hosts.
    QString Buscar;             // text to search for; a search consumes it
    QString TextoIngresado;     // the search box's text as of the last search
    QString Codigo;             // the chosen code, set just before CodigoSeleccionado
    QString CodigoNoConfirmado; // typed but not yet confirmed
    QString CodigoAnt;          // the host box's text before the key that opened the control
    QString idLista;            // price list: when set, the articles priced in it are searched
    QString Cuenta;             // account written with a new maintenance
    QString Usuario;            // governs the add right and the salesman filter
    QString TablaEspecial;      // kept for hosts
    QString CampoEspecial;      // kept for hosts
    QString CodigoEspecial;     // kept for hosts
    bool DeshabilitarBCArticulos = false; // setting "DeshabilitaBusquedaCodigoArt"
    bool DeshabilitarBCTodos = false;     // setting "DeshabilitaBusquedaCodigo"
    QString FechaCalendario;              // kept for hosts

    // Properties. ConnString is a second name of gConnString.
    QString gConnString() const { return m_connString; }
    void gConnString(const QString &valor) { m_connString = valor; }
    QString ConnString() const { return m_connString; }
    void ConnString(const QString &valor) { m_connString = valor; }
    QString Tabla() const { return m_tabla; }
    void Tabla(const QString &valor) { m_tabla = valor; }
    long SelStartInicial() const { return m_selStartInicial; }
    void SelStartInicial(long valor) { m_selStartInicial = valor; }

    // The add right of the current table; sets the width of a new code.
    bool AltaDisponible();
    // Prepares the control for table `TB` (some tables rewrite the caller's string) and
    // answers whether it may be used for it.
    bool BusquedaDisponible(QString &TB);
    bool BusquedaDisponible(const QString &TB)
    {
        QString copia = TB;
        return BusquedaDisponible(copia);
    }
    void CargarCalendario();
    void AbrirConexion();
    void Busqueda();
    void ObtieneCodigo(bool DesdeTxt);
    int TratamientoErrores(const platform::VbError &CodErr, std::optional<int> Botones = {},
                           const QString &Rutina = QString());
    QString FmtLeerCodigo(const QString &codigo, const QVariant &Largo = QVariant()) const;
    QString FieldVal(const QVariant &recFieldVal) const;
    // The date key mask of a box tagged "FECHA": the key is applied here and KeyAscii set 0.
    void ClsDatosOk(QLineEdit *Textos, int &KeyAscii);
    int IndCaption(const QString &Caption) const;
    void CargarMesAño();
    void ArmarAlmanaque(int Mes, int año);
    void Seleccionar(double DIA, bool Asignar);
    QString NombreMes(int numero) const;
    int Nromes(const QString &nombre) const;
    int CantidadDeDiasDelmes(int Mes, int año) const;
    QString sp_Cfg(const QString &Campo, QString &ValorAux);
    // The direct add of a new code from the search box's text (the add image's click).
    void AltaDirecta();

    // Constituent controls.
    QLineEdit *TxtBusqueda() const { return m_txt; }
    QListView *LstBusqueda() const { return m_lst; }
    QAbstractButton *IMGOK() const;
    QAbstractButton *imgMas() const;
    QAbstractButton *ImgX() const;
    // The calendar's controls, made on the first call that needs them.
    QFrame *Calendar() const
    {
        aseguraCalendario();
        return m_calendar;
    }
    QComboBox *CmbMes() const
    {
        aseguraCalendario();
        return m_cmbMes;
    }
    QComboBox *CmbAño() const
    {
        aseguraCalendario();
        return m_cmbAño;
    }
    QAbstractButton *OptDia(int indice) const;

    // State a host or a test may read.
    ado::Connection *Conexion() const { return m_conexion.get(); }
    bool ConexionAbierta() const { return m_conexionAbierta; }
    QString CampoDescripcion() const { return m_campoDescripcion; }
    QString CampoCodigo() const { return m_campoCodigo; }
    QString FiltroBusqueda() const { return m_filtroBusqueda; }
    int LargoCodigoNuevo() const { return m_largoCodigoNuevo; }
    bool ModoFecha() const { return m_modoFecha; }
    int CantidadFilas() const;
    QString Fila(int indice) const;

    // A length of the design (twips) in this control's pixels, scaled with its font.
    int Twips(double twips) const;
    // The trigger opens the control for `caja`, whose text was `texto` before the key that
    // opened it: a click elsewhere in that window gives the box this text back.
    void AbiertaPara(QWidget &caja, const QString &texto);

signals:
    void CodigoSeleccionado();
    // The focus went to a widget outside the control (the container's LostFocus). Taken by
    // another control of the box's window while the list shows, the box has its text from
    // before the list opened back first, as Esc leaves it: what was typed into the list is
    // no code the user chose.
    void PerdioFoco();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;

private:
    void construyeCalendario();
    void aseguraCalendario() const;
    void instalaFiltros(QWidget *raiz);
    void busquedaUnaVez();
    // The own connection is open; logs (once per loss) when it is not.
    bool conexionLista();
    void llenaLista(ado::Connection &cn, const QString &sentencia);
    void vaciaLista();
    void muestraCalendario(bool visible);
    void aplicaTamaño();
    bool teclaCaja(int tecla, const QString &texto);
    void enterEnCaja();
    void escape();
    void clickLista();
    void retrocesoLista();
    void clickOk();
    void clickDia(int indice);
    void dobleClickDia(int indice);
    // The month or year list, or the edit part of either.
    bool esEdicionDeLista(const QObject *objeto) const;
    // The index of the day button `objeto` is, -1 when it is none.
    int indiceDia(const QObject *objeto) const;
    QString textoDia(int indice) const;
    QString filaSeleccionada() const;
    void restriccionVendedor();
    bool nombresValidos() const;
    void colorDia(int indice, const QColor &color);
    QColor colorDeDia(int indice) const;

    QString m_connString;
    QString m_tabla;
    // The box the control was last opened for and its text before that (see AbiertaPara).
    QPointer<QWidget> m_caja;
    QString m_textoAlAbrir;
    long m_selStartInicial = 0;

    std::unique_ptr<ado::Connection> m_conexion;
    bool m_conexionAbierta = false;
    // The open failed and the user answered Ignore: the control stays without a connection.
    bool m_aperturaIgnorada = false;
    bool m_sinConexionDicho = false; // the log already tells the connection is not open
    QString m_campoDescripcion;
    QString m_campoCodigo;
    QString m_filtroBusqueda;
    int m_largoCodigoNuevo = 4;
    bool m_saltarBusqueda = false;
    bool m_restriccionVendedor = false;

    bool m_enBusqueda = false;
    bool m_busquedaPendiente = false; // text changed while a search ran
    bool m_modoFecha = false;
    bool m_enCalendario = false;
    bool m_clickDia = false; // the day-click switch

    QLineEdit *m_txt = nullptr;
    QListView *m_lst = nullptr;
    QStringListModel *m_modelo = nullptr;
    DelegadoFila *m_delegado = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_mas = nullptr;
    QToolButton *m_x = nullptr;
    QFrame *m_calendar = nullptr;
    QComboBox *m_cmbMes = nullptr;
    QComboBox *m_cmbAño = nullptr;
    std::array<QLabel *, 7> m_lblDesc{};
    std::array<QToolButton *, 42> m_optDia{};
    QButtonGroup *m_grupoDias = nullptr;
};

} // namespace lookup
