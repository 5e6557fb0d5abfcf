#pragma once

// The database-selection window "Control de Acceso": pick a connection registered in
// BASES.TXT or type one (login, password, database, server, platform), register the typed
// connection after testing it, put a desktop shortcut that starts the program on it, and
// confirm with "Conectar" or give up with "Cancelar". The connection opening fills the
// boxes, shows it modal and reads `Aceptar` and the boxes back.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace data {

class DB_Dll;

// The suite's caller marker that sibling programs and shortcuts append to the switches.
inline QString MarcaLlamador()
{
    return QStringLiteral("@Llamador=KXSUITE");
}

// Opens a document or web address with the program associated with it. A path holding a
// blank and no double quote is wrapped in double quotes (the caller's variable gets that
// form); the quotes are dropped again for the opener, which takes the path whole.
void AbrirDocumento(QString &Ruta, bool Mostrar);

// The window's skin: the start-up module installs the routine that applies the user's
// style to a window (the data layer sits below it). Without one the window keeps its look.
void setAplicadorSkin(std::function<void(QWidget &)> aplicador);

// The folder where "Crear Acceso Directo" writes (the user's desktop); tests point it at a
// temporary folder. An empty text goes back to the desktop.
void setCarpetaEscritorio(const QString &carpeta);
QString CarpetaEscritorio();

// A desktop entry's Exec value: each argument in double quotes with ", `, $ and \ escaped,
// % doubled, and the value then escaped as a desktop-entry string (\ doubled).
QString LineaExecEscritorio(const QStringList &argumentos);

// The shortcut's switches: server, database and login as typed; the password, the extra
// parameter, the logged user and the cash desk left empty.
QString ArgumentosAccesoDirecto(const QString &servidor, const QString &dbName,
                                const QString &usuario);

// Tests a connection on a connection of its own (the main one is not touched): True when
// it opens.
bool ExisteBaseDeDatos(const QString &Servidor, const QString &DBName, const QString &Usuario,
                       const QString &PassWord, const QString &Proveedor);

class frmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit frmAcceso(QWidget *parent = nullptr);

    // True when "Conectar" closed the window, False when "Cancelar" (or Esc) did.
    bool Aceptar = false;

    QLabel *Titulo = nullptr; // "Control de Acceso"
    QLabel *Label7 = nullptr; // the product name
    QLabel *Label8 = nullptr; // the maker's web address
    QFrame *framAcceso = nullptr;
    QLineEdit *TxtUserId = nullptr;
    QLineEdit *TxtUserPassword = nullptr;
    QLineEdit *TxtDbName = nullptr;
    QLineEdit *TxtServidor = nullptr;
    QComboBox *CboPlataformaDB = nullptr;
    QLineEdit *TxtPuerto = nullptr;
    QListWidget *lstBases = nullptr;
    QPushButton *CmdRegistrar = nullptr;
    QPushButton *CmdLineaComando = nullptr;
    QPushButton *bcAceptar = nullptr;
    QPushButton *bcCancelar = nullptr;

    // The address behind Label8: a setting of the installation.
    QString DireccionWeb() const { return m_web; }

    // Registration on "Conectar" when BASES.TXT is missing.
    void RegistrarBases();
    // Runs a command (a program and its arguments, quoted as a command line, never through
    // a shell) and waits for it, letting window events run. False, with ErrDevuelto set,
    // when it could not be started, or another user could have put the program there
    // (platform::programToStart: ErrDevuelto says which file or folder and what to do).
    bool EjecutarCmdRegDB(const QString &Archivo, QString &ErrDevuelto);
    void llenarlist();
    // Looks an entry up by its name; no match leaves the looked-up values as they were.
    void DatosBase(const QString &nombre);
    // Shows the selected entry in the boxes.
    void AsignarDatosBase();
    // Puts a box's hint (shown while the box is empty; never its text).
    void MensajeInicial(QLineEdit *ObjTxt);

    // The looked-up entry and the port value.
    QString servidorBuscado() const { return m_servidor; }
    QString puerto() const { return m_puerto; }

public slots:
    void bcAceptar_Click();
    void bcCancelar_Click();
    void CmdRegistrar_Click();
    void CmdLineaComando_Click();
    void Label8_Click();

protected:
    void reject() override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    struct Estilo;
    void armaCabecera(const Estilo &estilo);
    void armaAutenticacion(const Estilo &estilo);
    QFrame *armaConexionesYBotones(const Estilo &estilo);
    void distribuye(const Estilo &estilo, QFrame *linea);
    void conecta();
    void Form_Load();
    QString nombreTecleado() const;
    // A connection as it was tested: what "Registrar" registers.
    struct ConexionProbada {
        QString servidor;
        QString dbName;
        QString usuario;
        QString password;
    };
    ConexionProbada conexionDeLasCajas() const;
    // Registers the connection tested under its own name; one the file already holds is not
    // added again.
    void registra(const ConexionProbada &probada);
    // CmdRegistrar_Click's steps.
    void fijaPuerto();
    void recortaDatosConexion();
    std::unique_ptr<DB_Dll> abreConexionPrueba() const;
    void lanzaRegConx(const ConexionProbada &probada) const;
    void avisaFallaRegistro(long numero, const QString &descripcion) const;

    QString m_rutaBases;
    QString m_servidor;
    QString m_dbName;
    QString m_usuario;
    QString m_password;
    QString m_puerto;
    QString m_web;
};

} // namespace data
