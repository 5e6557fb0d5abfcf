#include "frmAcceso.h"
#include "data/Log.h"

#include "BasesRegistradas.h"
#include "ConexionServidor.h"
#include "DB_Dll.h"
#include "ErrorHandlers.h"

#include "ado/Ado.h"
#include "platform/Dialogs.h"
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
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace data {

namespace {

std::function<void(QWidget &)> &aplicador()
{
    static std::function<void(QWidget &)> f;
    return f;
}

QString &carpetaEscritorioFijada()
{
    static QString carpeta;
    return carpeta;
}

// Positions of the design are in twips, 15 to a pixel.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

const QString kHintUsuario = QStringLiteral("Ingrese el usuario");
const QString kHintBase = QStringLiteral("ingrese el nombre de la base de datos");
const QString kHintServidor = QStringLiteral("ingrese el nombre del servidor e instancia");

// Errors of "Registrar" that only skip the failing step: object closed, 440, a service
// that is not started (1056 and its system form) and 20480.
bool saltaPaso(long numero)
{
    return numero == ado::adErrObjectClosed || numero == 440 || numero == 1056
        || numero == long(qint32(0x80070420)) || numero == long(0x80070420LL) || numero == 20480;
}

// The desktop-entry escape of a string value: backslash and control characters.
QString escapaValorEscritorio(const QString &texto)
{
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

void AbrirDocumento(QString &Ruta, bool Mostrar)
{
    if (!Ruta.contains(QLatin1Char('"')) && Ruta.contains(QLatin1Char(' ')))
        Ruta = QLatin1Char('"') + Ruta + QLatin1Char('"');
    QString abrir = Ruta;
    if (abrir.size() >= 2 && abrir.startsWith(QLatin1Char('"'))
        && abrir.endsWith(QLatin1Char('"')))
        abrir = abrir.mid(1, abrir.size() - 2);
    suite::utilSistema().EjecutaArchivo(0, QString(), abrir, QString(), QString(),
                                        Mostrar ? 6 : 0);
}

void setAplicadorSkin(std::function<void(QWidget &)> f)
{
    aplicador() = std::move(f);
}

void setCarpetaEscritorio(const QString &carpeta)
{
    carpetaEscritorioFijada() = carpeta;
}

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

QString ArgumentosAccesoDirecto(const QString &servidor, const QString &dbName,
                                const QString &usuario)
{
    return QStringLiteral(" ; @server=") + servidor + QStringLiteral("; @dbname=") + dbName
        + QStringLiteral("; @usuario=") + usuario
        + QStringLiteral("; @Password=; @ParametroAdicional=; ") + MarcaLlamador()
        + QStringLiteral(" ; @UsuarioLogeado = ; @Caja=;");
}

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

frmAcceso::frmAcceso(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setFixedSize(8685 / 15, 4695 / 15);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QDialog#frmAcceso { background: rgb(240, 240, 240);"
                                 " border: 1px solid rgb(50, 50, 50); }"));
    QFont base = font();
    base.setPixelSize(12);
    setFont(base);
    QFont negrita = base;
    negrita.setBold(true);

    const suite::ArchivoIni &ini = suite::archivoIni();
    const QString producto =
        ini.LeeValorIni(QStringLiteral("kx000pr.ini"), QStringLiteral("Producto"),
                        QStringLiteral("Nombre"), QStringLiteral("Plan General de Cuentas"));
    // No address is assumed: an installation without one shows no link.
    m_web = ini.LeeValorIni(QStringLiteral("kx000pr.ini"), QStringLiteral("Producto"),
                            QStringLiteral("Web"), QString())
                .trimmed();

    auto etiqueta = [&](QWidget *padre, const QString &texto, QRect r, const char *nombre) {
        auto *l = new QLabel(texto, padre);
        l->setObjectName(QLatin1String(nombre));
        l->setGeometry(r);
        return l;
    };
    auto banda = [&](QLabel *l, const char *fondo) {
        l->setAlignment(Qt::AlignCenter);
        l->setFont(negrita);
        l->setStyleSheet(
            QStringLiteral("color: white; background: %1;").arg(QLatin1String(fondo)));
    };

    Titulo =
        etiqueta(this, QStringLiteral("Control de Acceso"), twips(0, 0, 8775, 375), "Label1_2");
    banda(Titulo, "rgb(50, 50, 50)");

    Label7 = etiqueta(this, producto, twips(0, 360, 8775, 735), "Label7");
    Label7->setAlignment(Qt::AlignCenter);
    QFont grande(QStringLiteral("Tahoma"));
    grande.setPointSize(24);
    grande.setBold(true);
    Label7->setFont(grande);
    Label7->setStyleSheet(QStringLiteral("color: rgb(35, 35, 35);"));

    Label8 = etiqueta(this, m_web, twips(0, 900, 8775, 255), "Label8");
    Label8->setAlignment(Qt::AlignCenter);
    QFont subrayada = base;
    subrayada.setUnderline(true);
    Label8->setFont(subrayada);
    Label8->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    Label8->setCursor(Qt::PointingHandCursor);
    Label8->installEventFilter(this);

    banda(etiqueta(this, QStringLiteral("AUTENTICACION"), twips(240, 1200, 4575, 255), "Label1_0"),
          "rgb(35, 95, 185)");
    banda(etiqueta(this, QStringLiteral("Conexiones registradas"), twips(5040, 1200, 3375, 255),
                   "Label1_1"),
          "rgb(35, 95, 185)");

    framAcceso = new QFrame(this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    framAcceso->setFrameShape(QFrame::NoFrame);
    framAcceso->setGeometry(twips(240, 1440, 4575, 2340));
    // The group's frame lines up with its band, 120 twips right of where it was drawn; the
    // controls inside keep their place on the window.
    const auto enGrupo = [](int left, int top, int width, int height) {
        return twips(left - 120, top, width, height);
    };
    // A faint edge under each band makes the two halves read as groups.
    const QString estiloGrupo =
        QStringLiteral("border: 1px solid rgb(190, 200, 215); border-top: none;");
    framAcceso->setStyleSheet(QStringLiteral("QFrame#framAcceso { %1 }").arg(estiloGrupo));

    const QString estiloCaja = QStringLiteral(
        "QLineEdit { border: none; background: white; color: black; padding-left: 3px; }");
    auto caja = [&](const char *nombre, const QString &tip, QRect r) {
        auto *box = new QLineEdit(framAcceso);
        box->setObjectName(QLatin1String(nombre));
        box->setToolTip(tip);
        box->setGeometry(r);
        box->setStyleSheet(estiloCaja);
        return box;
    };
    // The labels reach the boxes and match their height, so label and text line up; the
    // boxes start a little right of where they were drawn, to leave the labels room.
    auto rotulo = [&](const QString &texto, int top, const char *nombre) {
        QLabel *l = etiqueta(framAcceso, texto, enGrupo(240, top, 1500 - 240 - 30, 285), nombre);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont f = l->font();
        f.setPixelSize(11);
        l->setFont(f);
    };
    rotulo(QStringLiteral("Usuario"), 240, "Label2");
    TxtUserId = caja("TxtUserId", QStringLiteral("Ingrese el nombre de usuario"),
                     enGrupo(1500, 240, 3075, 285));
    rotulo(QStringLiteral("Contraseña"), 600, "Label3");
    TxtUserPassword = caja("TxtUserPassword", QStringLiteral("Ingrese la contraseña"),
                           enGrupo(1500, 600, 3075, 285));
    // The password is never shown: the box echoes "*".
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    rotulo(QStringLiteral("Base de datos"), 960, "Label4");
    TxtDbName = caja("TxtDbName", kHintBase, enGrupo(1500, 960, 3075, 285));
    rotulo(QStringLiteral("Servidor"), 1320, "Label5");
    TxtServidor = caja("TxtServidor", kHintServidor, enGrupo(1500, 1320, 3075, 285));
    rotulo(QStringLiteral("Plataforma"), 1920, "Label6");
    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    CboPlataformaDB->setCurrentIndex(0);
    CboPlataformaDB->setGeometry(enGrupo(1485, 1890, 2190, 315));
    TxtPuerto =
        caja("TxtPuerto", QStringLiteral("Ingrese el Puerto "), enGrupo(3840, 1920, 735, 285));
    TxtPuerto->setText(QStringLiteral("1433"));

    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    lstBases->setGeometry(twips(5040, 1440, 3375, 1830));
    QFont lista(QStringLiteral("Segoe UI"));
    lista.setPointSize(9);
    lstBases->setFont(lista);
    lstBases->setStyleSheet(
        QStringLiteral("QListWidget { background: white; %1 }").arg(estiloGrupo));

    auto boton = [&](const QString &texto, const char *nombre, QRect r) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre));
        b->setGeometry(r);
        b->setAutoDefault(false);
        return b;
    };
    // A little taller and wider than drawn, so their captions fit the font.
    CmdRegistrar =
        boton(QStringLiteral("Registrar"), "CmdRegistrar", twips(5040, 3420, 1095, 345));
    CmdLineaComando = boton(QStringLiteral("Crear Acceso Directo"), "CmdLineaComando",
                            twips(6240, 3420, 2175, 345));

    auto *linea = new QFrame(this);
    linea->setObjectName(QStringLiteral("Line1"));
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    linea->setGeometry(QRect(QPoint(240 / 15, 3960 / 15 - 1), QPoint(8400 / 15, 3960 / 15 + 1)));

    bcAceptar = boton(QStringLiteral("Conectar"), "bcAceptar", twips(2527, 4200, 1590, 375));
    bcAceptar->setFont(negrita);
    bcCancelar = boton(QStringLiteral("Cancelar"), "bcCancelar", twips(4567, 4200, 1590, 372));
    bcCancelar->setFont(negrita);

    connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::bcAceptar_Click);
    connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::bcCancelar_Click);
    connect(CmdRegistrar, &QPushButton::clicked, this, &frmAcceso::CmdRegistrar_Click);
    connect(CmdLineaComando, &QPushButton::clicked, this, &frmAcceso::CmdLineaComando_Click);
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0)
            AsignarDatosBase();
    });
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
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

    Form_Load();
}

void frmAcceso::Form_Load()
{
    if (QScreen *pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
    llenarlist();
    MensajeInicial(TxtUserId);
    MensajeInicial(TxtUserPassword);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtServidor);
    // A skin that cannot be loaded leaves the window with its own look.
    try {
        if (aplicador())
            aplicador()(*this);
    } catch (const platform::VbError &) {
        platform::logCaught(lcData(), "frmAcceso: skin");
    }
}

void frmAcceso::MensajeInicial(QLineEdit *ObjTxt)
{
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
    std::vector<std::function<void()>> pasos;
    bool termina = false;
    QStringList nombres;
    pasos.push_back([&] { m_rutaBases = RutaBases(); });
    pasos.push_back([&] {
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
            const int accion = TratamientoErrores(e, std::nullopt, QStringLiteral("FormLoad"));
            if (accion == platform::vbRetry)
                continue;
            if (accion != platform::vbIgnore)
                return;
            ++i;
        }
    }
}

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
    QListWidgetItem *item = lstBases->currentItem();
    DatosBase(platform::Trim(item ? item->text() : QString()));
    const int dosPuntos = m_servidor.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) {
        m_puerto = m_servidor.mid(dosPuntos + 1);
        m_servidor = platform::Trim(m_servidor.left(dosPuntos).toUpper());
    }
    TxtServidor->setText(m_servidor);
    TxtUserId->clear();
    TxtUserPassword->clear();
    TxtDbName->setText(m_dbName);
    TxtPuerto->setText(m_puerto);
}

QString frmAcceso::nombreTecleado() const
{
    return NombreBaseRegistrada(TxtDbName->text(), TxtServidor->text());
}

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
    accept();
}

void frmAcceso::RegistrarBases()
{
    m_rutaBases = RutaBases();
    if (!ExisteArchivo(m_rutaBases))
        CmdRegistrar_Click();
}

bool frmAcceso::EjecutarCmdRegDB(const QString &Archivo, QString &ErrDevuelto)
{
    QStringList partes = QProcess::splitCommand(Archivo);
    QProcess proceso;
    if (!partes.isEmpty()) {
        const QString programa = partes.takeFirst();
        proceso.start(programa, partes);
    }
    if (!proceso.waitForStarted()) {
        ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
        return false;
    }
    while (proceso.state() != QProcess::NotRunning) {
        proceso.waitForFinished(50);
        platform::DoEvents();
    }
    return true;
}

void frmAcceso::bcCancelar_Click()
{
    Aceptar = false;
    QDialog::reject();
}

// Esc and the window's close answer like "Cancelar".
void frmAcceso::reject()
{
    bcCancelar_Click();
}

void frmAcceso::registra(const QString &nombre)
{
    bool oracle = false;
    AgregaBaseRegistrada(nombre, TxtDbName->text(), TxtUserId->text(), TxtUserPassword->text(),
                         TxtServidor->text(), QString(), oracle);
}

void frmAcceso::CmdRegistrar_Click()
{
    const QString nombre = nombreTecleado();
    m_servidor.clear();
    DatosBase(nombre);
    if (!platform::Trim(m_servidor).isEmpty()) {
        platform::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "),
                         platform::vbInformation, QStringLiteral("Atencion"));
        return;
    }

    QString servidor;
    std::unique_ptr<DB_Dll> prueba;
    bool termina = false;
    enum { kRegConx = 6 };
    size_t i = 0;
    const std::vector<std::function<void()>> pasos = {
        [&] {
            long numero = long(suite::utilGeneral().ConvierteImporte(TxtPuerto->text()));
            if (numero == 0)
                numero = 1433;
            m_puerto = QString::number(numero);
        },
        [&] {
            for (QLineEdit *box : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName})
                box->setText(platform::Trim(box->text()));
            servidor = TxtServidor->text();
        },
        [&] {
            if (ExisteBaseDeDatos(TxtServidor->text(), TxtDbName->text().toUpper(),
                                  TxtUserId->text(), TxtUserPassword->text(),
                                  QStringLiteral("SQLOLEDB"))) {
                registra(nombre);
                i = kRegConx - 1;
            }
        },
        [&] {
            // The second test reports through the connection routine, on an object of its
            // own so the main connection stays as it was.
            prueba = std::make_unique<DB_Dll>();
            prueba->gServidor = TxtServidor->text();
            prueba->gUsuario = TxtUserId->text();
            prueba->gUserPassWord = TxtUserPassword->text();
            prueba->gDBName = TxtDbName->text();
            OpenServerADODB(*prueba, false, 3, QString(), false, true);
        },
        [&] {
            if (!prueba->gOpenFlag) {
                platform::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ")
                                     + TxtServidor->text()
                                     + QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y "
                                                      "PASSWORD INGRESADO"),
                                 platform::vbInformation, QStringLiteral("AVISO AL OPERADOR"));
                termina = true;
            }
        },
        [&] { registra(nombre); },
        [&] {
            const QString regConx = suite::utilGeneral().AgregaBarra(platform::ProgramFolder())
                + QStringLiteral("RegConx.exe");
            if (ExisteArchivo(regConx)) {
                QProcess::startDetached(regConx,
                                        {QStringLiteral("Server=") + servidor
                                         + QStringLiteral(";DB=") + TxtDbName->text()
                                         + QStringLiteral(";")},
                                        platform::ProgramFolder());
            }
        },
        [&] {
            if (prueba && prueba->gCnn().State() != ado::adStateClosed)
                prueba->gCnn().Close();
        },
        [&] { llenarlist(); },
    };
    while (i < pasos.size() && !termina) {
        try {
            pasos[i]();
            ++i;
        } catch (const platform::VbError &e) {
            if (saltaPaso(e.Number)) {
                ++i;
                continue;
            }
            platform::MsgBox(QStringLiteral("SQL Server start failed.  ") + QLatin1Char('\r')
                                 + QStringLiteral("SQL-DMO error:  ")
                                 + (e.Number >= 0 ? QStringLiteral(" ") : QString())
                                 + QString::number(e.Number) + QLatin1Char(' ')
                                 + SinClave(e.Description, TxtUserPassword->text()),
                             platform::vbOKOnly, QString());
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
    QString direccion = m_web;
    try {
        AbrirDocumento(direccion, true);
    } catch (const platform::VbError &) {
        platform::logCaught(lcData(), "frmAcceso: web page");
    }
}

bool frmAcceso::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == Label8 && evento->type() == QEvent::MouseButtonRelease) {
        Label8_Click();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace data
