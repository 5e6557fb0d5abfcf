/*
 * Builds and runs the frameless access dialog that takes a user, password, database, server and
 * platform, and lists the connections registered in the connections file. Choosing a list entry
 * fills the boxes from that entry. "Conectar" stores the typed user and password in globals and,
 * for SQL Server when no connections file exists yet, registers the typed connection before
 * accepting. "Registrar" tests the typed connection on objects of its own, adds it to the file and
 * launches RegConx, with steps run in order and certain errors skipping a step. The shown free
 * functions set the skin hook and desktop folder, open documents, test a database, and build the
 * desktop-entry text that "Crear Acceso Directo" writes.
 */
#include "frmAcceso.h"
#include "data/Log.h"

#include "BasesRegistradas.h"
#include "ConexionServidor.h"
#include "DB_Dll.h"
#include "ErrorHandlers.h"

#include "ado/Ado.h"
#include "platform/CommandRunning.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/ArchivoIni.h"
#include "suite/UtilGeneral.h"
#include "suite/UtilSistema.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace data {

namespace {

// The skin hook lives in a function-local static, so it exists before any window is built. It
// stays empty until setAplicadorSkin stores one, and Form_Load calls it only when set.
std::function<void(QWidget &)> &skinApplier()
{
    static std::function<void(QWidget &)> f;
    return f;
}

// An empty folder here means none was fixed, and CarpetaEscritorio falls back to the platform's
// desktop.
QString &carpetaEscritorioFijada()
{
    static QString carpeta;
    return carpeta;
}

// These texts serve twice: as the boxes' placeholders in MensajeInicial and, through their widths,
// as the minimum box width in armaAutenticacion.
const QString kHintUsuario = QStringLiteral("Ingrese el usuario");
const QString kHintBase = QStringLiteral("ingrese el nombre de la base de datos");
const QString kHintServidor = QStringLiteral("ingrese el nombre del servidor e instancia");

// SQL Server's own port, taken when the port box holds no number.
constexpr long kPuertoSqlServer = 1433;

// Errors of "Registrar" that only skip the failing step: an automation object's call that
// failed, the server's service running already (as an error number and as a system
// result) and the one error of the server-management library the step passes over.
constexpr long kErrAutomatizacion = 440;
constexpr long kErrServicioIniciado = 1056;
constexpr quint32 kHResultServicioIniciado = 0x80070420;
constexpr long kErrDmoOmitible = 20480;

// Called by CmdRegistrar_Click: true makes the loop move to the next step, false reports the error
// and jumps to the RegConx launch.
bool isSkippableRegistrarError(long numero)
{
    // The system result may arrive as a signed or an unsigned 32-bit number.
    return numero == ado::adErrObjectClosed || numero == kErrAutomatizacion
        || numero == kErrServicioIniciado || numero == long(qint32(kHResultServicioIniciado))
        || numero == long(kHResultServicioIniciado) || numero == kErrDmoOmitible;
}

// The list of registered connections: a key pressed in it (one that types a character:
// Space, Enter, a letter) shows the selected entry once the list has handled the key, also
// when the key leaves the highlight where it was.
class ListaBases final : public QListWidget {
public:
    ListaBases(QWidget *parent, std::function<void()> alPulsar)
        : QListWidget(parent), m_alPulsar(std::move(alPulsar))
    {
    }

protected:
    void keyPressEvent(QKeyEvent *evento) override
    {
        // The list handles the key first, so the current item already reflects it, for example a
        // letter that moved the highlight, before the entry is shown.
        QListWidget::keyPressEvent(evento);
        // Esc is the window's "Cancelar".
        if (!evento->text().isEmpty() && evento->key() != Qt::Key_Escape && currentItem())
            m_alPulsar();
    }

private:
    std::function<void()> m_alPulsar;
};

// The desktop-entry escape of a string value: backslash and control characters.
QString escapaValorEscritorio(const QString &texto)
{
    // Each backslash is doubled and newline, carriage return and tab become two-character escapes.
    // For example, a, tab, b becomes "a\tb" as four characters; other characters pass through.
    QString s;
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\'))
            s += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            s += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            s += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            s += QStringLiteral("\\t");
        else
            s += c;
    }
    return s;
}

} // namespace

// Ruta is changed in place: a path with a space and no quote gets quoted, so "C:\Mis docs\a.pdf"
// comes back wrapped in quotes. The call itself always gets the path without the surrounding pair.
void AbrirDocumento(QString &Ruta, bool Mostrar)
{
    if (!Ruta.contains(QLatin1Char('"')) && Ruta.contains(QLatin1Char(' ')))
        Ruta = QLatin1Char('"') + Ruta + QLatin1Char('"');
    QString abrir = Ruta;
    if (abrir.size() >= 2 && abrir.startsWith(QLatin1Char('"'))
        && abrir.endsWith(QLatin1Char('"')))
        abrir = abrir.mid(1, abrir.size() - 2);
    // Mostrar picks which of the two show modes is passed on; errors of the call are not caught
    // here.
    suite::utilSistema().EjecutaArchivo(0, QString(), abrir, QString(), QString(),
                                        Mostrar ? 6 : 0);
}

void setAplicadorSkin(std::function<void(QWidget &)> f)
{
    skinApplier() = std::move(f);
}

void setCarpetaEscritorio(const QString &carpeta)
{
    carpetaEscritorioFijada() = carpeta;
}

// A folder fixed by setCarpetaEscritorio wins. Otherwise Qt's desktop location is used, which can
// be empty when the platform has none, and CmdLineaComando_Click refuses that case.
QString CarpetaEscritorio()
{
    if (!carpetaEscritorioFijada().isEmpty())
        return carpetaEscritorioFijada();
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString LineaExecEscritorio(const QStringList &argumentos)
{
    QStringList citados;
    for (const QString &arg : argumentos) {
        QString a;
        for (const QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                || c == QLatin1Char('\\'))
                a += QLatin1Char('\\');
            a += c;
        }
        a.replace(QLatin1Char('%'), QStringLiteral("%%"));
        citados << QLatin1Char('"') + a + QLatin1Char('"');
    }
    return escapaValorEscritorio(citados.join(QLatin1Char(' ')));
}

// The whole parameter list is one string, and CmdLineaComando_Click passes it as a single argument
// after the program path. The password and extra parameter are written empty, so a shortcut never
// stores the password.
QString ArgumentosAccesoDirecto(const QString &servidor, const QString &dbName,
                                const QString &usuario)
{
    return QStringLiteral(" ; @server=") + servidor + QStringLiteral("; @dbname=") + dbName
        + QStringLiteral("; @usuario=") + usuario
        + QStringLiteral("; @Password=; @ParametroAdicional=; ") + MarcaLlamador()
        + QStringLiteral(" ; @UsuarioLogeado = ; @Caja=;");
}

// Each value goes through ValorCadenaConexion before entering the connection string. The result is
// false only when Open throws. A failed Close is logged and leaves the result true.
bool ExisteBaseDeDatos(const QString &Servidor, const QString &DBName, const QString &Usuario,
                       const QString &PassWord, const QString &Proveedor)
{
    // A connection of its own: the test must not close or replace the main connection.
    bool resultado = true;
    ado::Connection prueba;
    try {
        prueba.Open(
            QStringLiteral("PROVIDER=") + Proveedor + QStringLiteral(";")
                + QStringLiteral("Server=") + ValorCadenaConexion(Servidor) + QStringLiteral(";")
                + QStringLiteral("Database =") + ValorCadenaConexion(DBName) + QStringLiteral(";")
                + QStringLiteral("UId=") + ValorCadenaConexion(Usuario) + QStringLiteral(";")
                + QStringLiteral("Pwd=") + ValorCadenaConexion(PassWord) + QStringLiteral(";"),
            QString(), QString());
    } catch (const platform::VbError &) {
        resultado = false;
    }
    if (resultado) {
        try {
            prueba.Close();
        } catch (const platform::VbError &) {
            platform::logCaught(lcData(), "frmAcceso: closing the test connection");
        }
    }
    return resultado;
}

// ---- The window ----

// What every part of the window is sized and lettered from.
struct frmAcceso::Estilo {
    // base is the 9-point window font and negrita its bold copy. fm measures base, so every width
    // computed from fm matches the window's lettering.
    QFont base;
    QFont negrita;
    QFontMetrics fm;
    int em; // the font's line height: the unit of every gap and minimum size
    // A faint edge under each band makes the two halves read as groups.
    QString grupo = QStringLiteral("border: 1px solid rgb(190, 200, 215); border-top: none;");
};

namespace {

QLabel *etiqueta(QWidget *padre, const QString &texto, const char *nombre)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QLatin1String(nombre));
    return l;
}

// A caption band: bold white letters on a coloured strip.
QLabel *banda(QLabel *l, const QFont &negrita, int em, const char *fondo)
{
    // The minimum height is one and a half lines in integer steps: with em 15 it is 15 + 7 = 22
    // pixels.
    l->setAlignment(Qt::AlignCenter);
    l->setFont(negrita);
    l->setMinimumHeight(em + em / 2);
    l->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(QLatin1String(fondo)));
    return l;
}

} // namespace

// The order matters. The three arma steps create every widget, distribuye lays them out and needs
// all of them plus the separator line, conecta wires signals to the widgets, and Form_Load then
// sizes, centres and fills the window.
frmAcceso::frmAcceso(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QDialog#frmAcceso { background: rgb(240, 240, 240);"
                                 " border: 1px solid rgb(50, 50, 50); }"));
    // Sizes come from the font, in points, so the window grows with the screen's scaling
    // and every caption and hint fits whole.
    QFont base = font();
    base.setPointSizeF(9);
    setFont(base);
    QFont negrita = base;
    negrita.setBold(true);
    const QFontMetrics fm(base);
    // em is the metrics' line height in pixels, and every margin, gap and minimum size below is a
    // fraction or multiple of it.
    const Estilo estilo{base, negrita, fm, fm.height()};

    armaCabecera(estilo);
    armaAutenticacion(estilo);
    QFrame *linea = armaConexionesYBotones(estilo);
    distribuye(estilo, linea);
    conecta();
    Form_Load();
}

void frmAcceso::armaCabecera(const Estilo &estilo)
{
    // Both header values come from the Producto section of kx000pr.ini. The product name has a
    // default; the web address does not.
    const suite::ArchivoIni &ini = suite::archivoIni();
    const QString producto =
        ini.LeeValorIni(QStringLiteral("kx000pr.ini"), QStringLiteral("Producto"),
                        QStringLiteral("Nombre"), QStringLiteral("Plan General de Cuentas"));
    // No address is assumed: an installation without one shows no link.
    m_web = ini.LeeValorIni(QStringLiteral("kx000pr.ini"), QStringLiteral("Producto"),
                            QStringLiteral("Web"), QString())
                .trimmed();

    Titulo = banda(etiqueta(this, QStringLiteral("Control de Acceso"), "Label1_2"), estilo.negrita,
                   estilo.em, "rgb(50, 50, 50)");

    Label7 = etiqueta(this, producto, "Label7");
    Label7->setAlignment(Qt::AlignCenter);
    QFont grande(QStringLiteral("Tahoma"));
    grande.setPointSize(24);
    grande.setBold(true);
    Label7->setFont(grande);
    Label7->setStyleSheet(QStringLiteral("color: rgb(35, 35, 35);"));

    Label8 = etiqueta(this, m_web, "Label8");
    Label8->setAlignment(Qt::AlignCenter);
    QFont subrayada = estilo.base;
    subrayada.setUnderline(true);
    Label8->setFont(subrayada);
    Label8->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    Label8->setCursor(Qt::PointingHandCursor);
    // The label has no click signal of its own. The filter routes its mouse release to
    // eventFilter, which calls Label8_Click.
    Label8->installEventFilter(this);
    Label8->setVisible(!m_web.isEmpty());
}

void frmAcceso::armaAutenticacion(const Estilo &estilo)
{
    const int em = estilo.em;
    const QFontMetrics &fm = estilo.fm;
    framAcceso = new QFrame(this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    framAcceso->setFrameShape(QFrame::NoFrame);
    framAcceso->setStyleSheet(QStringLiteral("QFrame#framAcceso { %1 }").arg(estilo.grupo));

    const QString estiloCaja = QStringLiteral(
        "QLineEdit { border: none; background: white; color: black; padding-left: 3px; }");
    // A box is as wide as its longest hint, with room for the padding and the cursor.
    const int anchoCaja =
        std::max({fm.horizontalAdvance(kHintServidor), fm.horizontalAdvance(kHintBase),
                  fm.horizontalAdvance(kHintUsuario)})
        + em;
    auto caja = [&](const char *nombre, const QString &tip) {
        auto *box = new QLineEdit(framAcceso);
        box->setObjectName(QLatin1String(nombre));
        box->setToolTip(tip);
        box->setStyleSheet(estiloCaja);
        box->setMinimumWidth(anchoCaja);
        box->setMinimumHeight(em + em / 3);
        return box;
    };
    auto *grilla = new QGridLayout(framAcceso);
    grilla->setContentsMargins(em / 2, em / 2, em / 2, em / 2);
    grilla->setHorizontalSpacing(em / 2);
    grilla->setVerticalSpacing(em / 2);
    auto fila = [&](int n, const QString &texto, const char *nombre, QWidget *campo) {
        QLabel *l = etiqueta(framAcceso, texto, nombre);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grilla->addWidget(l, n, 0);
        grilla->addWidget(campo, n, 1);
    };
    TxtUserId = caja("TxtUserId", QStringLiteral("Ingrese el nombre de usuario"));
    fila(0, QStringLiteral("Usuario"), "Label2", TxtUserId);
    TxtUserPassword = caja("TxtUserPassword", QStringLiteral("Ingrese la contraseña"));
    // The password is never shown: the box echoes "*".
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    fila(1, QStringLiteral("Contraseña"), "Label3", TxtUserPassword);
    TxtDbName = caja("TxtDbName", kHintBase);
    fila(2, QStringLiteral("Base de datos"), "Label4", TxtDbName);
    TxtServidor = caja("TxtServidor", kHintServidor);
    fila(3, QStringLiteral("Servidor"), "Label5", TxtServidor);
    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    CboPlataformaDB->setCurrentIndex(0);
    TxtPuerto = caja("TxtPuerto", QStringLiteral("Ingrese el Puerto "));
    // The port box is fixed to the width of six digits plus em, so the combo box beside it takes
    // the rest of the row through its stretch factor 1.
    TxtPuerto->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("000000")) + em);
    TxtPuerto->setMaximumWidth(fm.horizontalAdvance(QStringLiteral("000000")) + em);
    // The box starts with SQL Server's port. AsignarDatosBase later overwrites it with the stored
    // port of a chosen entry.
    TxtPuerto->setText(QString::number(kPuertoSqlServer));
    auto *plataforma = new QHBoxLayout;
    plataforma->setSpacing(em / 2);
    plataforma->addWidget(CboPlataformaDB, 1);
    plataforma->addWidget(TxtPuerto);
    QLabel *rotuloPlataforma = etiqueta(framAcceso, QStringLiteral("Plataforma"), "Label6");
    grilla->addWidget(rotuloPlataforma, 4, 0);
    grilla->addLayout(plataforma, 4, 1);
    // Rows 0 to 4 hold the fields. The stretch on the empty row 5 takes the spare height, so the
    // fields stay at the top of the group.
    grilla->setRowStretch(5, 1);
}

QFrame *frmAcceso::armaConexionesYBotones(const Estilo &estilo)
{
    const int em = estilo.em;
    // The list gets the callback that shows an entry on typing keys; mouse and row changes are
    // wired in conecta.
    lstBases = new ListaBases(this, [this] { AsignarDatosBase(); });
    lstBases->setObjectName(QStringLiteral("lstBases"));
    QFont lista(QStringLiteral("Segoe UI"));
    lista.setPointSize(9);
    lstBases->setFont(lista);
    lstBases->setStyleSheet(
        QStringLiteral("QListWidget { background: white; %1 }").arg(estilo.grupo));

    auto boton = [&](const QString &texto, const char *nombre) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre));
        // Without auto-default, Enter in a box does not press a button, which lets conecta's Enter
        // chain only move the focus.
        b->setAutoDefault(false);
        b->setMinimumHeight(em + em / 2 + 2);
        b->setMinimumWidth(estilo.fm.horizontalAdvance(texto) + 2 * em);
        return b;
    };
    CmdRegistrar = boton(QStringLiteral("Registrar"), "CmdRegistrar");
    CmdLineaComando = boton(QStringLiteral("Crear Acceso Directo"), "CmdLineaComando");

    auto *linea = new QFrame(this);
    linea->setObjectName(QStringLiteral("Line1"));
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);

    bcAceptar = boton(QStringLiteral("Conectar"), "bcAceptar");
    bcAceptar->setFont(estilo.negrita);
    bcCancelar = boton(QStringLiteral("Cancelar"), "bcCancelar");
    bcCancelar->setFont(estilo.negrita);
    // Both main buttons get one width: the larger of "Conectar"'s natural width and seven lines,
    // so they match whatever the font.
    const int anchoBoton = std::max(bcAceptar->sizeHint().width(), 7 * em);
    bcAceptar->setMinimumWidth(anchoBoton);
    bcCancelar->setMinimumWidth(anchoBoton);
    return linea;
}

// The window: the title band, the product, the two groups side by side, the buttons.
void frmAcceso::distribuye(const Estilo &estilo, QFrame *linea)
{
    const int em = estilo.em;
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(1, 1, 1, em / 2);
    raiz->setSpacing(em / 3);
    // A fixed size constraint makes the dialog exactly its layout's size, so it cannot be resized
    // and follows the font-based minimums.
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    raiz->addWidget(Titulo);
    raiz->addWidget(Label7);
    raiz->addWidget(Label8);
    auto *cuerpo = new QHBoxLayout;
    cuerpo->setContentsMargins(em, em / 3, em, 0);
    cuerpo->setSpacing(em);
    auto *izquierda = new QVBoxLayout;
    izquierda->setSpacing(0);
    izquierda->addWidget(banda(etiqueta(this, QStringLiteral("AUTENTICACION"), "Label1_0"),
                               estilo.negrita, em, "rgb(35, 95, 185)"));
    izquierda->addWidget(framAcceso, 1);
    auto *derecha = new QVBoxLayout;
    derecha->setSpacing(0);
    derecha->addWidget(banda(etiqueta(this, QStringLiteral("Conexiones registradas"), "Label1_1"),
                             estilo.negrita, em, "rgb(35, 95, 185)"));
    derecha->addWidget(lstBases, 1);
    auto *registro = new QHBoxLayout;
    registro->setContentsMargins(0, em / 2, 0, 0);
    registro->setSpacing(em / 2);
    registro->addWidget(CmdRegistrar);
    registro->addWidget(CmdLineaComando, 1);
    derecha->addLayout(registro);
    // The list is at least as wide as the two registration buttons plus their gap, so the row
    // under it always fits.
    lstBases->setMinimumWidth(CmdRegistrar->minimumWidth() + CmdLineaComando->minimumWidth()
                              + em / 2);
    // Spare width is shared four to three between the authentication group and the list.
    cuerpo->addLayout(izquierda, 4);
    cuerpo->addLayout(derecha, 3);
    raiz->addLayout(cuerpo);
    auto *separador = new QHBoxLayout;
    separador->setContentsMargins(em, em / 3, em, 0);
    separador->addWidget(linea);
    raiz->addLayout(separador);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(bcAceptar);
    botones->addSpacing(em);
    botones->addWidget(bcCancelar);
    botones->addStretch(1);
    raiz->addLayout(botones);
}

void frmAcceso::conecta()
{
    // One command at a time: a test of the typed connection lets events run, and a second
    // press of a button meanwhile would test, register or accept inside the first.
    const auto orden = [this](void (frmAcceso::*boton)()) {
        // Each button's method runs only when the guard reports started; otherwise the press is
        // dropped.
        return [this, boton] {
            const platform::CommandRunning enCurso(this);
            if (enCurso.started())
                (this->*boton)();
        };
    };
    connect(bcAceptar, &QPushButton::clicked, this, orden(&frmAcceso::bcAceptar_Click));
    connect(bcCancelar, &QPushButton::clicked, this, orden(&frmAcceso::bcCancelar_Click));
    connect(CmdRegistrar, &QPushButton::clicked, this, orden(&frmAcceso::CmdRegistrar_Click));
    connect(CmdLineaComando, &QPushButton::clicked, this,
            orden(&frmAcceso::CmdLineaComando_Click));
    // Clearing the list reports row -1, which shows nothing; any real row shows its entry.
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0)
            AsignarDatosBase();
    });
    // A click on the row that is already current changes no row, so it is caught here to refill
    // the boxes anyway.
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    // The double-click takes the same one-command guard as the buttons, then fills the boxes from
    // the entry and proceeds as "Conectar".
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
        const platform::CommandRunning enCurso(this);
        if (!enCurso.started())
            return;
        AsignarDatosBase();
        bcAceptar_Click();
    });
    // Enter moves through the boxes and ends on "Conectar" without pressing it.
    connect(TxtUserId, &QLineEdit::returnPressed, TxtUserPassword,
            [this] { TxtUserPassword->setFocus(); });
    connect(TxtUserPassword, &QLineEdit::returnPressed, TxtDbName,
            [this] { TxtDbName->setFocus(); });
    connect(TxtDbName, &QLineEdit::returnPressed, TxtServidor,
            [this] { TxtServidor->setFocus(); });
    connect(TxtServidor, &QLineEdit::returnPressed, bcAceptar, [this] { bcAceptar->setFocus(); });
}

void frmAcceso::Form_Load()
{
    // The window is sized before centring, so rect() already has its final size and the centre is
    // exact.
    adjustSize();
    if (QScreen *pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
    // Selecting row 0 in the list's last step emits currentRowChanged, already connected, so the
    // first entry's data fills the boxes.
    llenarlist();
    MensajeInicial(TxtUserId);
    MensajeInicial(TxtUserPassword);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtServidor);
    // A skin that cannot be loaded leaves the window with its own look.
    try {
        if (skinApplier())
            skinApplier()(*this);
    } catch (const platform::VbError &) {
        platform::logCaught(lcData(), "frmAcceso: skin");
    }
}

void frmAcceso::MensajeInicial(QLineEdit *ObjTxt)
{
    // The password box gets an empty hint, since only the three listed boxes have one.
    QString hint;
    if (ObjTxt == TxtUserId)
        hint = kHintUsuario;
    else if (ObjTxt == TxtDbName)
        hint = kHintBase;
    else if (ObjTxt == TxtServidor)
        hint = kHintServidor;
    // A hint, never the box's text: an untouched box submits nothing.
    ObjTxt->setPlaceholderText(hint);
}

void frmAcceso::llenarlist()
{
    // The steps run in order and share m_rutaBases, termina and nombres through the lambdas'
    // references.
    std::vector<std::function<void()>> pasos;
    bool termina = false;
    QStringList nombres;
    pasos.push_back([&] { m_rutaBases = RutaBases(); });
    pasos.push_back([&] {
        // Without the connections file the list is left empty and the later steps do not run.
        if (!ExisteArchivo(m_rutaBases)) {
            lstBases->clear();
            termina = true;
        }
    });
    pasos.push_back([&] {
        lstBases->clear();
        nombres = NombresBasesRegistradas();
        lstBases->addItems(nombres);
    });
    pasos.push_back([&] {
        if (lstBases->count() > 0)
            lstBases->setCurrentRow(0);
    });
    size_t i = 0;
    while (i < pasos.size() && !termina) {
        try {
            pasos[i]();
            ++i;
        } catch (const platform::VbError &e) {
            // The handler's answer decides the run: retry runs the same step again, ignore moves
            // to the next one, and any other answer leaves the list as it stands.
            const int accion = TratamientoErrores(e, std::nullopt, QStringLiteral("FormLoad"));
            if (accion == platform::vbRetry)
                continue;
            if (accion != platform::vbIgnore)
                return;
            ++i;
        }
    }
}

// The four fields change only when the file exists and the name is found, so callers that need a
// fresh lookup clear m_servidor first. Errors are reported through TratamientoErrores and not
// raised further.
void frmAcceso::DatosBase(const QString &nombre)
{
    try {
        if (!ExisteArchivo(m_rutaBases))
            return;
        if (const auto entrada = BuscaBaseRegistrada(nombre)) {
            m_servidor = entrada->servidor;
            m_dbName = entrada->dbName;
            m_usuario = entrada->usuario;
            m_password = entrada->password;
        }
    } catch (const platform::VbError &e) {
        TratamientoErrores(e, std::nullopt, QStringLiteral("DatosBase"));
    }
}

void frmAcceso::AsignarDatosBase()
{
    // With no current item, the lookup uses the empty name.
    QListWidgetItem *item = lstBases->currentItem();
    DatosBase(platform::Trim(item ? item->text() : QString()));
    // A stored server "srv01:1500" is split: m_puerto gets "1500" and m_servidor "SRV01". Without
    // a colon, m_puerto keeps its earlier value.
    const int dosPuntos = m_servidor.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) {
        m_puerto = m_servidor.mid(dosPuntos + 1);
        m_servidor = platform::Trim(m_servidor.left(dosPuntos).toUpper());
    }
    TxtServidor->setText(m_servidor);
    // User and password always start blank for a chosen entry, so a stored password never appears
    // in the box.
    TxtUserId->clear();
    TxtUserPassword->clear();
    TxtDbName->setText(m_dbName);
    TxtPuerto->setText(m_puerto);
}

QString frmAcceso::nombreTecleado() const
{
    return NombreBaseRegistrada(TxtDbName->text(), TxtServidor->text());
}

// Clearing m_servidor first lets the lookup of the typed name start from nothing.
void frmAcceso::bcAceptar_Click()
{
    m_servidor.clear();
    DatosBase(nombreTecleado());
    gUsuarioActivo = TxtUserId->text();
    gPassWordIngresada = TxtUserPassword->text();
    Aceptar = true;
    // The registration writes SQL Server entries only; an Oracle choice is not tested
    // through the SQL Server provider.
    if (CboPlataformaDB->currentIndex() <= 0)
        RegistrarBases();
    // The dialog is accepted whether or not registration ran or succeeded.
    accept();
}

// Registration runs here only when the connections file does not exist yet.
void frmAcceso::RegistrarBases()
{
    m_rutaBases = RutaBases();
    if (!ExisteArchivo(m_rutaBases))
        CmdRegistrar_Click();
}

bool frmAcceso::EjecutarCmdRegDB(const QString &Archivo, QString &ErrDevuelto)
{
    // The command line is split the way a shell splits words; the first word is the program and
    // the rest are its arguments.
    QStringList partes = QProcess::splitCommand(Archivo);
    QProcess proceso;
    if (!partes.isEmpty()) {
        QString programa = partes.takeFirst();
        // A bare name is the one the search path finds, under the same rule as any program.
        if (!programa.contains(QLatin1Char('/')))
            programa = QStandardPaths::findExecutable(programa);
        const platform::ProgramFile archivo = platform::programToStart(programa);
        if (archivo.status == platform::ProgramStatus::Refused) {
            ErrDevuelto = archivo.refusal;
            return false;
        }
        // A status that is neither refused nor Ok starts nothing, so the waitForStarted check
        // below reports the generic error.
        if (archivo.status == platform::ProgramStatus::Ok)
            proceso.start(archivo.file, partes);
    }
    if (!proceso.waitForStarted()) {
        ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
        return false;
    }
    // The wait polls every 50 ms and lets events run in between, so the window keeps repainting.
    // True means the started process has ended.
    while (proceso.state() != QProcess::NotRunning) {
        proceso.waitForFinished(50);
        platform::DoEvents();
    }
    return true;
}

void frmAcceso::bcCancelar_Click()
{
    Aceptar = false;
    // This is the base class's reject. The override calls this method, so calling the override
    // here would recurse.
    QDialog::reject();
}

// Esc and the window's close answer like "Cancelar".
void frmAcceso::reject()
{
    bcCancelar_Click();
}

frmAcceso::ConexionProbada frmAcceso::conexionDeLasCajas() const
{
    // The box texts as they are at the call, in the field order server, database, user, password.
    return {TxtServidor->text(), TxtDbName->text(), TxtUserId->text(), TxtUserPassword->text()};
}

void frmAcceso::registra(const ConexionProbada &probada)
{
    // An Oracle connection chosen in the connection routine's own window keeps its mark as
    // the flag, which writes it back.
    QString servidor = probada.servidor;
    // A leading '#' marks Oracle: "#ORA1" is registered under server "ORA1" with the Oracle flag
    // set.
    bool oracle = servidor.startsWith(QLatin1Char('#'));
    if (oracle)
        servidor.remove(0, 1);
    // The name is built from the database and the server without the mark, as NombreBaseRegistrada
    // builds it for lookups.
    const QString nombre = NombreBaseRegistrada(probada.dbName, servidor);
    // The routine's window may have registered it itself, its "Conectar" meeting no file.
    if (BuscaBaseRegistrada(nombre))
        return;
    AgregaBaseRegistrada(nombre, probada.dbName, probada.usuario, probada.password, servidor,
                         QString(), oracle);
}

void frmAcceso::fijaPuerto()
{
    // The box's text goes through ConvierteImporte and is truncated to a whole number. A result of
    // 0 takes SQL Server's port: "1500" gives 1500, an empty box gives 1433.
    long numero = long(suite::utilGeneral().ConvierteImporte(TxtPuerto->text()).toDouble());
    if (numero == 0)
        numero = kPuertoSqlServer;
    m_puerto = QString::number(numero);
}

void frmAcceso::recortaDatosConexion()
{
    // The port box is left untouched; fijaPuerto reads it separately.
    for (QLineEdit *box : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName})
        box->setText(platform::Trim(box->text()));
}

// The returned object is live even when opening failed; the caller reads gOpenFlag to know, and
// closes its connection itself.
std::unique_ptr<DB_Dll> frmAcceso::abreConexionPrueba() const
{
    // The test reports through the connection routine, on an object of its own so the main
    // connection stays as it was.
    auto prueba = std::make_unique<DB_Dll>();
    prueba->gServidor = TxtServidor->text();
    prueba->gUsuario = TxtUserId->text();
    prueba->gUserPassWord = TxtUserPassword->text();
    prueba->gDBName = TxtDbName->text();
    OpenServerADODB(*prueba, false, 3, QString(), true, true);
    return prueba;
}

void frmAcceso::lanzaRegConx(const ConexionProbada &probada) const
{
    // RegConx.exe is looked for in the program's folder and started there.
    const QString regConx = suite::utilGeneral().AgregaBarra(platform::ProgramFolder())
        + QStringLiteral("RegConx.exe");
    const platform::ProgramFile programa = platform::programToStart(regConx);
    // Only a refusal is announced. Any other status that is not Ok starts nothing silently, and an
    // Ok start is detached and not waited for.
    if (programa.status == platform::ProgramStatus::Refused)
        platform::MsgBox(programa.refusal, platform::vbCritical,
                         QStringLiteral("Aviso al operador"));
    if (programa.status == platform::ProgramStatus::Ok)
        QProcess::startDetached(programa.file,
                                {QStringLiteral("Server=") + probada.servidor
                                 + QStringLiteral(";DB=") + probada.dbName + QStringLiteral(";")},
                                platform::ProgramFolder());
}

void frmAcceso::avisaFallaRegistro(long numero, const QString &descripcion) const
{
    // Non-negative numbers get an extra space before them. The description passes through SinClave
    // with the typed password before it is shown.
    platform::MsgBox(QStringLiteral("SQL Server start failed.  ") + QLatin1Char('\r')
                         + QStringLiteral("SQL-DMO error:  ")
                         + (numero >= 0 ? QStringLiteral(" ") : QString())
                         + QString::number(numero) + QLatin1Char(' ')
                         + SinClave(descripcion, TxtUserPassword->text()),
                     platform::vbOKOnly, QString());
}

void frmAcceso::CmdRegistrar_Click()
{
    // The name comes from the typed database and server. A server found under it means the entry
    // exists already and nothing is registered.
    const QString nombre = nombreTecleado();
    m_servidor.clear();
    DatosBase(nombre);
    if (!platform::Trim(m_servidor).isEmpty()) {
        platform::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "),
                         platform::vbInformation, QStringLiteral("Atencion"));
        return;
    }

    // What is registered is what the test opened.
    ConexionProbada probada;
    std::unique_ptr<DB_Dll> prueba;
    bool termina = false;
    // The steps are numbered 0 to 8: port, trim, quick check, test object, open check, register,
    // RegConx launch, close, refill. kRegConx is the index of the launch.
    enum { kRegConx = 6 };
    size_t i = 0;
    const std::vector<std::function<void()>> pasos = {
        [&] { fijaPuerto(); },
        [&] {
            recortaDatosConexion();
            probada = conexionDeLasCajas();
        },
        [&] {
            // The database name is uppercased only for this check. When it opens, the connection
            // is registered and i is set to 5, so the ++i after the step lands on 6, the launch,
            // and steps 3 to 5 are passed over.
            if (ExisteBaseDeDatos(TxtServidor->text(), TxtDbName->text().toUpper(),
                                  TxtUserId->text(), TxtUserPassword->text(),
                                  QStringLiteral("SQLOLEDB"))) {
                registra(probada);
                i = kRegConx - 1;
            }
        },
        [&] { prueba = abreConexionPrueba(); },
        [&] {
            // A failed test ends the whole run here, so the later steps, including the close and
            // the list refill, do not run.
            if (!prueba->gOpenFlag) {
                platform::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ")
                                     + TxtServidor->text()
                                     + QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y "
                                                      "PASSWORD INGRESADO"),
                                 platform::vbInformation, QStringLiteral("AVISO AL OPERADOR"));
                termina = true;
                return;
            }
            // The routine's retry may have had another connection typed in its own window
            // and opened that one: the boxes here were not what succeeded.
            probada = {prueba->gServidor, prueba->gDBName, prueba->gUsuario,
                       prueba->gUserPassWord};
        },
        [&] { registra(probada); },
        [&] { lanzaRegConx(probada); },
        [&] {
            // prueba stays null when the quick check jumped past its creation, hence the test
            // before closing.
            if (prueba && prueba->gCnn().State() != ado::adStateClosed)
                prueba->gCnn().Close();
        },
        [&] { llenarlist(); },
    };
    // Some errors only skip their step; any other is reported and the run goes on with the
    // launch of the registration program.
    while (i < pasos.size() && !termina) {
        // An error moves i to the launch step, so a failure in testing or registering still starts
        // RegConx and then closes and refills.
        try {
            pasos[i]();
            ++i;
        } catch (const platform::VbError &e) {
            if (isSkippableRegistrarError(e.Number)) {
                ++i;
                continue;
            }
            avisaFallaRegistro(e.Number, e.Description);
            i = kRegConx;
        }
    }
}

void frmAcceso::CmdLineaComando_Click()
{
    QString ruta;
    QString destino;
    // A failed step ends the command: the success message would be false.
    const auto error = [&](const QString &descripcion) {
        platform::MsgBox(QStringLiteral("Se ha producido un error: ") + descripcion,
                         platform::vbCritical, QStringLiteral("Error"));
    };
    const QString escritorio = CarpetaEscritorio();
    // mkpath creates a missing desktop folder and returns true when it exists already, so only an
    // empty or uncreatable folder stops here.
    if (escritorio.isEmpty() || !QDir().mkpath(escritorio)) {
        error(QStringLiteral("No se encontró la carpeta del escritorio"));
        return;
    }
    QString nombre = platform::Trim(platform::programTitle());
    if (nombre.isEmpty())
        nombre = platform::ExeName();
    // The title names the file: no folder separator may take it elsewhere.
    nombre.replace(QLatin1Char('/'), QLatin1Char('_'));
    ruta = QDir(escritorio).filePath(nombre + QStringLiteral(".desktop"));
    destino = QCoreApplication::applicationFilePath();
    // An existing entry is never overwritten; the command only says so.
    if (QFile::exists(ruta)) {
        platform::MsgBox(QStringLiteral("El acceso directo ya existe."), platform::vbInformation,
                         QStringLiteral("Acceso Directo"));
        return;
    }
    const QString argumentos =
        ArgumentosAccesoDirecto(TxtServidor->text(), TxtDbName->text(), TxtUserId->text());
    const QString nombreEntrada = escapaValorEscritorio(nombre);
    const QString contenido = QStringLiteral("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Version=1.0\n")
        + QStringLiteral("Name=") + nombreEntrada + QLatin1Char('\n') + QStringLiteral("Exec=")
        + LineaExecEscritorio({destino, argumentos}) + QLatin1Char('\n')
        + QStringLiteral("Terminal=false\n");
    QFile archivo(ruta);
    // NewOnly makes the open fail if a file of that name has appeared since the check. A failed
    // open, write or flush removes the file so no partial entry is left.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || archivo.write(contenido.toUtf8()) < 0 || !archivo.flush()) {
        error(archivo.errorString());
        archivo.close();
        archivo.remove();
        return;
    }
    archivo.close();
    // Desktops start only entries their owner may run.
    archivo.setPermissions(archivo.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    platform::MsgBox(QStringLiteral("Acceso directo creado correctamente en el escritorio."),
                     platform::vbInformation, QStringLiteral("Acceso Directo"));
}

void frmAcceso::Label8_Click()
{
    if (m_web.isEmpty())
        return;
    // AbrirDocumento may quote its argument in place, so it gets a copy and m_web keeps the plain
    // address.
    QString direccion = m_web;
    try {
        AbrirDocumento(direccion, true);
    } catch (const platform::VbError &) {
        platform::logCaught(lcData(), "frmAcceso: web page");
    }
}

bool frmAcceso::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only a mouse release on the link label is taken and consumed; every other event goes to the
    // base filter.
    if (objeto == Label8 && evento->type() == QEvent::MouseButtonRelease) {
        Label8_Click();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace data
