#pragma once

// Window utilities shared by the program's windows: the account window's status bar, the
// user's skin, the window's icon and flat tool bars, the currency list and the upper-case
// key filter.

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QComboBox;
class QStatusBar;
class QWidget;

#include <QIcon>
#include <QPixmap>
#include <QStyle>

namespace startup {

struct ColoresSkin;

// Set by CargaMonedas: the company works with several currencies.
extern bool gMultiMoneda;

// The skin control a window carries as "SkinFramework1": it loads a skin by its file path
// and applies it to a window. A skin is the installation's own style sheet next to the
// named file (same name, ".qss"), else the program's built-in look of that name, drawn by
// the application's style (SkinNativo.h); other skins fall back to one of Qt's styles.
class SkinFramework : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ApplyOptions READ ApplyOptions WRITE setApplyOptions)
public:
    explicit SkinFramework(QObject *parent = nullptr);
    ~SkinFramework() override;

    // Raises platform::VbError when the skin cannot be loaded.
    void LoadSkin(const QString &ruta, const QString &ini);
    void ApplyWindow(QWidget *ventana);
    int ApplyOptions() const { return m_opciones; }
    void setApplyOptions(int opciones) { m_opciones = opciones; }

    // What was loaded: the skin's name, its style sheet (empty for a built-in look or when
    // a Qt style stands in) and the Qt style's name.
    QString Skin() const { return m_nombre; }
    QString HojaEstilo() const { return m_hoja; }
    QString EstiloQt() const { return m_estiloQt; }
    QString ArchivoIni() const { return m_ini; }

private:
    QString m_nombre;
    QString m_hoja;
    QString m_estiloQt;
    QString m_ini;
    const ColoresSkin *m_nativo = nullptr;
    QStyle *m_estilo = nullptr;
    int m_opciones = 0;
};

// The style file and settings file of a style number, the folder ending in "/".
struct EstiloSkin {
    QString ruta;
    QString ini;
};
EstiloSkin EstiloDeNumero(int numero, const QString &carpeta);

// The style number of the Windows user in "kx000pr.ini" (1 when missing; a text that is no
// number gives 0).
int NumeroEstiloUsuario();

// Loads and applies the user's style through the window's "SkinFramework1" control. A
// window without the control, or a skin that cannot be loaded, raises platform::VbError.
void AplicaSkin(QWidget *ventana);

// A late-bound property write: raises platform::VbError 438 when the object has no such
// property (it never creates one).
void EscribePropiedad(QObject *objeto, const char *propiedad, const QVariant &valor);

// The window's icon from the program's resource (the icon file "vexora.ico" when the
// window has none), and the flat look of its tool bars. Every error is passed over.
void PersonalizaForm(QWidget *ventana);

// Fills the status bar's panels (labels named "VERSION", "SERVER", "BASEDEDATOS",
// "USUARIO", "CAJA", "MENSAJE"): the message always, the rest on the first call only.
// Every error is passed over.
void ActualizaBarraEstado(QStatusBar *barra, const QString &mensaje);

// Shows the currency list and fills it from TA_MONEDAS when the company works with several
// currencies; hides it otherwise. Errors go to the caller.
void CargaMonedas(QComboBox *combo);

// The key code to use for a typed key: its capital when the company writes codes in upper
// case and the key is a letter, a digit or the point.
int MayusculaSiCorresponde(int KeyAscii);

// The program's picture (the splash and About windows show it).
QPixmap IconoPrograma();

// The style's standard icon `sp`, the same pictures at every size, mode and state. Where the
// style draws it from Qt's own picture files (no icon theme stands in), each file is read
// the first time a size it serves is asked for, not every size when the icon is made: a
// tool bar shows one size of each.
QIcon IconoEstandar(const QStyle *estilo, QStyle::StandardPixmap sp);

} // namespace startup
