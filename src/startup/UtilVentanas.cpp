#include "UtilVentanas.h"
#include "startup/Log.h"

#include "SkinNativo.h"

#include "KXStuffContable.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "data/frmAcceso.h"
#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/ArchivoIni.h"
#include "suite/UtilGeneral.h"
#include "suite/UtilSistema.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QLabel>
#include <QMetaProperty>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QVersionNumber>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// The built-in skins and the program's icon live in a resource of this static library,
// which must be registered by name from the global namespace.
static void registraRecursosVentanas()
{
    static const bool hecho = [] {
        Q_INIT_RESOURCE(skins);
        return true;
    }();
    Q_UNUSED(hecho)
}

namespace startup {

bool gMultiMoneda = false;

namespace {

// The selection window sits in the data layer, below this module: it gets the user's skin
// through the routine installed here, with a skin control of its own.
const bool g_skinSeleccion = [] {
    data::setAplicadorSkin([](QWidget &ventana) {
        if (!ventana.findChild<SkinFramework *>(QStringLiteral("SkinFramework1"))) {
            auto *skin = new SkinFramework(&ventana);
            skin->setObjectName(QStringLiteral("SkinFramework1"));
        }
        AplicaSkin(&ventana);
    });
    return true;
}();

// The built-in skins are drawn by the application's style: it is set once for every window,
// unless the application already draws that skin.
void usaSkinNativo(const ColoresSkin &colores)
{
    const auto *actual = qobject_cast<const SkinNativo *>(QApplication::style());
    if (actual && &actual->Colores() == &colores)
        return;
    const QString base = actual ? actual->NombreBase() : QApplication::style()->name();
    QApplication::setStyle(new SkinNativo(colores, base));
}

// A skin drawn another way gives the application back the Qt style a built-in one was
// drawn over.
void dejaSkinNativo()
{
    if (const auto *actual = qobject_cast<const SkinNativo *>(QApplication::style()))
        QApplication::setStyle(actual->NombreBase());
}

// Skins without a style sheet of their own and the Qt style that stands in for them.
QString estiloQtDe(const QString &skin)
{
    if (skin.startsWith(QLatin1String("WinXP."), Qt::CaseInsensitive))
        return QStringLiteral("Windows");
    if (skin.compare(QLatin1String("iTunes"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Fusion");
    return QString();
}

// Qt styles are shared by every window and live as long as the program.
QStyle *estiloCompartido(const QString &nombre)
{
    static QHash<QString, QStyle *> estilos;
    QStyle *&estilo = estilos[nombre.toLower()];
    if (!estilo) {
        estilo = QStyleFactory::create(nombre);
        if (estilo && qApp)
            estilo->setParent(qApp);
    }
    return estilo;
}

const char kHojaPropia[] = "planorHojaPropia";

QLabel *panel(QStatusBar *barra, const char *clave)
{
    return barra ? barra->findChild<QLabel *>(QLatin1String(clave)) : nullptr;
}

void fijaPanel(QStatusBar *barra, const char *clave, const QString &texto)
{
    if (QLabel *p = panel(barra, clave))
        p->setText(texto);
}

void sinErrores(const std::function<void()> &paso)
{
    try {
        paso();
    } catch (const platform::VbError &) {
        platform::logCaught(lcStartup(), "window set-up step");
    }
}

QString descripcionCaja(data::DB_Dll &db, const QString &tabla, const QString &caja)
{
    return platform::Trim(
        db.DatosTabla(tabla, caja, QStringLiteral("Descripcion"), QStringLiteral("IdCajas"), 8)
            .toString());
}

} // namespace

void ActualizaBarraEstado(QStatusBar *barra, const QString &mensaje)
{
    data::DB_Dll &db = data::gDB();
    const auto &util = suite::utilGeneral();
    sinErrores([&] { fijaPanel(barra, "MENSAJE", mensaje); });
    QLabel *servidor = panel(barra, "SERVER");
    if (servidor && !servidor->text().isEmpty())
        return;
    // Server, login and database; never the password.
    sinErrores([&] { fijaPanel(barra, "SERVER", QStringLiteral("Srv: ") + db.gServidor); });
    sinErrores([&] { fijaPanel(barra, "USUARIO", QStringLiteral("Uid: ") + db.gUsuario); });
    sinErrores([&] { fijaPanel(barra, "BASEDEDATOS", QStringLiteral("Db: ") + db.gDBName); });
    if (gCaja.isEmpty())
        gCaja = QStringLiteral("1");
    // The look-up compares the codes trimmed, so "1" finds the stored "   1".
    const QString alineada = util.AlineaDerecha(platform::Trim(gCaja), 4);
    QString descripcion;
    sinErrores(
        [&] { descripcion = descripcionCaja(db, QStringLiteral("@Admin_V_TA_Cajas"), gCaja); });
    if (descripcion.isEmpty()) {
        sinErrores([&] {
            db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO @Admin_V_TA_Cajas "
                                                 "(IDCAJAS,DESCRIPCION) VALUES(")
                                  + data::quotedLiteral(alineada) + QLatin1Char(',')
                                  + data::quotedLiteral(QStringLiteral("CAJA ") + gCaja)
                                  + QLatin1Char(')'));
        });
    }
    sinErrores([&] {
        fijaPanel(barra, "CAJA",
                  gCaja + QLatin1Char(' ')
                      + descripcionCaja(db, QStringLiteral("V_TA_Cajas"), gCaja));
    });
    sinErrores([&] {
        const QVersionNumber v =
            QVersionNumber::fromString(QCoreApplication::applicationVersion());
        fijaPanel(barra, "VERSION",
                  QStringLiteral("V.%1.%2.%3")
                      .arg(v.majorVersion())
                      .arg(v.minorVersion())
                      .arg(v.microVersion()));
    });
}

// ---- Skins ----

SkinFramework::SkinFramework(QObject *parent) : QObject(parent) {}

SkinFramework::~SkinFramework() = default;

void SkinFramework::LoadSkin(const QString &ruta, const QString &ini)
{
    registraRecursosVentanas();
    QString archivo = ruta;
    archivo.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(archivo);
    QString nombre = info.fileName();
    if (nombre.endsWith(QLatin1String(".cjstyles"), Qt::CaseInsensitive))
        nombre.chop(int(qstrlen(".cjstyles")));

    QString hoja;
    // The installation's own sheet is the user's own file of a sane size; else the
    // program's built-in look of that name.
    if (!nombre.isEmpty()) {
        const platform::FileContent propia = platform::readOwnFile(
            info.path() + QLatin1Char('/') + nombre + QStringLiteral(".qss"));
        if (propia.ok())
            hoja = QString::fromUtf8(propia.data);
    }
    const ColoresSkin *nativo = hoja.isEmpty() ? ColoresDeSkin(nombre) : nullptr;
    QStyle *estilo = nullptr;
    const QString estiloQt = hoja.isEmpty() && !nativo ? estiloQtDe(nombre) : QString();
    if (!estiloQt.isEmpty())
        estilo = estiloCompartido(estiloQt);
    if (hoja.isEmpty() && !nativo && !estilo)
        throw platform::VbError(53, QStringLiteral("No se pudo cargar el estilo ") + ruta,
                                QStringLiteral("SkinFramework"));
    m_nombre = nombre;
    m_hoja = hoja;
    m_nativo = nativo;
    m_estiloQt = estilo ? estiloQt : QString();
    m_estilo = estilo;
    m_ini = ini;
}

void SkinFramework::ApplyWindow(QWidget *ventana)
{
    if (!ventana)
        return;
    // The window's own sheet stays; the skin's rules come after it.
    if (!ventana->property(kHojaPropia).isValid())
        ventana->setProperty(kHojaPropia, ventana->styleSheet());
    const QString propia = ventana->property(kHojaPropia).toString();
    if (m_nativo) {
        usaSkinNativo(*m_nativo);
        ventana->setStyleSheet(propia);
        return;
    }
    dejaSkinNativo();
    if (!m_hoja.isEmpty()) {
        ventana->setStyleSheet(propia.isEmpty() ? m_hoja : propia + QLatin1Char('\n') + m_hoja);
        return;
    }
    ventana->setStyleSheet(propia);
    if (m_estilo) {
        // A widget's style does not pass to its children.
        ventana->setStyle(m_estilo);
        for (QWidget *hijo : ventana->findChildren<QWidget *>())
            hijo->setStyle(m_estilo);
    }
}

EstiloSkin EstiloDeNumero(int numero, const QString &carpeta)
{
    switch (numero) {
    case 1:
        return {carpeta + QStringLiteral("Styles/Vista.cjstyles"), QString()};
    case 2:
        return {carpeta + QStringLiteral("Styles/WinXP.Luna.cjstyles"), QString()};
    case 3:
        return {carpeta + QStringLiteral("Styles/WinXP.Royale.cjstyles"), QString()};
    case 4:
        return {carpeta + QStringLiteral("Styles/iTunes"), QStringLiteral("Normalitunes.ini")};
    default:
        return {carpeta + QStringLiteral("Styles/Office2007.cjstyles"), QString()};
    }
}

int NumeroEstiloUsuario()
{
    const QString texto = suite::archivoIni().LeeValorIni(
        QStringLiteral("kx000pr.ini"),
        suite::utilSistema().NombreUsuarioWindows().toUpper() + QStringLiteral("Styles"),
        QStringLiteral("Styles"), QStringLiteral("1"));
    const double valor = platform::RoundHalfEven(platform::Val(texto));
    // Out of range is no style number either; it takes the last row of the table.
    return std::fabs(valor) < 1e9 ? int(valor) : 0;
}

void AplicaSkin(QWidget *ventana)
{
    auto *skin =
        ventana ? ventana->findChild<SkinFramework *>(QStringLiteral("SkinFramework1")) : nullptr;
    if (!skin)
        platform::VbError::raise(platform::vbErrObjectDoesntSupport);
    const EstiloSkin estilo = EstiloDeNumero(
        NumeroEstiloUsuario(), suite::utilGeneral().AgregaBarra(platform::ProgramFolder()));
    skin->LoadSkin(estilo.ruta, estilo.ini);
    skin->ApplyWindow(ventana);
    skin->setApplyOptions(skin->ApplyOptions() | 1);
}

// ---- Icon, tool bars and keys ----

void EscribePropiedad(QObject *objeto, const char *propiedad, const QVariant &valor)
{
    const QMetaObject *meta = objeto ? objeto->metaObject() : nullptr;
    const int indice = meta ? meta->indexOfProperty(propiedad) : -1;
    if (indice < 0 || !meta->property(indice).isWritable())
        platform::VbError::raise(platform::vbErrObjectDoesntSupport);
    if (!meta->property(indice).write(objeto, valor))
        platform::VbError::raise(platform::vbErrTypeMismatch);
}

void PersonalizaForm(QWidget *ventana)
{
    if (!ventana)
        return;
    registraRecursosVentanas();
    sinErrores([&] {
        const QIcon icono(QStringLiteral(":/skins/ICONVEXORA.png"));
        if (!icono.isNull())
            ventana->setWindowIcon(icono);
    });
    sinErrores([&] {
        if (ventana->windowIcon().isNull())
            ventana->setWindowIcon(QIcon(QStringLiteral("vexora.ico")));
    });
    const QString tipo =
        QString::fromLatin1(ventana->metaObject()->className()).section(QStringLiteral("::"), -1);
    if (tipo.compare(QLatin1String("FRMMDI"), Qt::CaseInsensitive) == 0)
        return;
    for (const char *nombre : {"UtilVex1", "TBarRep1", "Util0011"}) {
        sinErrores([&] {
            // A bar without the flat-look property (the suite's command bar has none) is no
            // failure: it keeps its own look.
            QObject *control = ventana->findChild<QObject *>(QLatin1String(nombre));
            if (control && control->metaObject()->indexOfProperty("StyleBar") >= 0)
                EscribePropiedad(control, "StyleBar", gFlatToolbars);
        });
    }
    platform::DoEvents();
}

int MayusculaSiCorresponde(int KeyAscii)
{
    static const QString kLetras =
        QStringLiteral("0123456789.ABCDEFGHIJKLMNÑOPQRSTUVWXYZ.abcdefghijklmnñopqrstuvwxyz");
    if (!gSoloMayusculas || KeyAscii <= 0 || KeyAscii > 0xFFFF)
        return KeyAscii;
    const QChar tecla(KeyAscii);
    if (!kLetras.contains(tecla, Qt::CaseInsensitive))
        return KeyAscii;
    return tecla.toUpper().unicode();
}

void CargaMonedas(QComboBox *combo)
{
    gMultiMoneda =
        Cfg(QStringLiteral("UsaMultilesMonedas")).compare(QLatin1String("SI"), Qt::CaseInsensitive)
        == 0;
    combo->setVisible(gMultiMoneda);
    combo->clear();
    if (gMultiMoneda) {
        data::DB_Dll &db = data::gDB();
        const auto &util = suite::utilGeneral();
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM TA_MONEDAS ORDER BY CODIGO"), rs, nullptr,
                          ado::adOpenDynamic, ado::adLockOptimistic);
        while (rs.State() != ado::adStateClosed && !rs.EOF_()) {
            combo->addItem(
                platform::Trim(
                    util.ValorNoNulo(rs.value(QStringLiteral("Descripcion"))).toString())
                    .toUpper());
            rs.MoveNext();
        }
        db.CierraRecordset(rs);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    combo->setVisible(gMultiMoneda);
}

QPixmap IconoPrograma()
{
    registraRecursosVentanas();
    return QPixmap(QStringLiteral(":/skins/ICONVEXORA.png"));
}

// ---- Standard icons ----

namespace {

// One picture of a standard icon: its file among Qt's own pictures, its side and state.
struct ArchivoEstandar {
    QString nombre;
    int lado;
    QIcon::State estado;
};

// The pictures "<nombre>-<side>.png" of each side, added in that order.
void agregaLados(std::vector<ArchivoEstandar> &archivos, const char *nombre,
                 std::initializer_list<int> lados, QIcon::State estado = QIcon::Off)
{
    for (const int lado : lados)
        archivos.push_back(
            {QStringLiteral("%1-%2").arg(QLatin1String(nombre)).arg(lado), lado, estado});
}

// The files Qt's common style makes these standard icons of, in the order it adds them,
// when no icon theme stands in; none for the others.
std::vector<ArchivoEstandar> archivosEstandar(QStyle::StandardPixmap sp)
{
    std::vector<ArchivoEstandar> a;
    switch (sp) {
    case QStyle::SP_BrowserReload:
        agregaLados(a, "refresh", {24, 32});
        break;
    case QStyle::SP_FileDialogDetailedView:
        agregaLados(a, "viewdetailed", {16, 32, 128});
        break;
    case QStyle::SP_FileDialogInfoView:
        agregaLados(a, "fileinfo", {16, 32, 128});
        break;
    case QStyle::SP_DirIcon:
        // Closed and open, side by side.
        for (const int lado : {16, 32, 128}) {
            agregaLados(a, "dirclosed", {lado});
            agregaLados(a, "diropen", {lado}, QIcon::On);
        }
        break;
    case QStyle::SP_FileDialogListView:
        agregaLados(a, "viewlist", {16, 32, 128});
        break;
    case QStyle::SP_DialogApplyButton:
        agregaLados(a, "standardbutton-apply", {16, 32, 128});
        break;
    case QStyle::SP_ArrowForward:
        agregaLados(a, "right", {16, 32, 128});
        break;
    default:
        break;
    }
    return a;
}

QString rutaEstandar(const ArchivoEstandar &a)
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1.png").arg(a.nombre);
}

// Whether this Qt asks an icon engine for a picture at a pixel ratio in device pixels (Qt
// 6.4: a 1x1 picture at ratio 2 is asked for as 2x2), as IconoEstandarDiferido answers, or
// by the size on screen and the ratio (Qt 6.8). A probe engine is asked once.
bool pideEnPixelesDelDispositivo()
{
    class Sonda final : public QIconEngine {
    public:
        explicit Sonda(QSize &visto) : m_visto(visto) {}
        void paint(QPainter *, const QRect &, QIcon::Mode, QIcon::State) override {}
        QPixmap pixmap(const QSize &lado, QIcon::Mode, QIcon::State) override
        {
            m_visto = lado;
            return QPixmap();
        }
        QPixmap scaledPixmap(const QSize &lado, QIcon::Mode, QIcon::State, qreal) override
        {
            m_visto = lado;
            return QPixmap();
        }
        QIconEngine *clone() const override { return new Sonda(m_visto); }

    private:
        QSize &m_visto;
    };
    static const bool enPixeles = [] {
        QSize visto;
        QIcon(new Sonda(visto)).pixmap(QSize(1, 1), 2.0);
        return visto == QSize(2, 2);
    }();
    return enPixeles;
}

// A standard icon whose files are read one at a time: each request is answered by an icon
// holding only the file Qt's own icon would use for it, so the pictures, scaled and shaded
// for the mode, are the ones Qt's icon gives. Qt's choice is the smallest picture at least
// as large as asked for, else the largest, among those of the state asked for if it has
// any; a picture is measured by its stated size until it is first drawn, and by its own
// size from then on (a file of another size than stated is read only then).
class IconoEstandarDiferido final : public QIconEngine {
public:
    explicit IconoEstandarDiferido(const std::vector<ArchivoEstandar> &archivos)
    {
        for (const ArchivoEstandar &a : archivos)
            m_imagenes.push_back({rutaEstandar(a), QSize(a.lado, a.lado), QSize(a.lado, a.lado),
                                  a.estado, QIcon()});
    }

    void paint(QPainter *p, const QRect &r, QIcon::Mode modo, QIcon::State estado) override
    {
        const qreal escala =
            p->device() ? p->device()->devicePixelRatio() : qApp->devicePixelRatio();
        p->drawPixmap(r, pixmap(r.size() * escala, modo, estado));
    }
    QSize actualSize(const QSize &lado, QIcon::Mode modo, QIcon::State estado) override
    {
        return icono(elegida(lado, estado)).actualSize(lado, modo, estado);
    }
    QPixmap pixmap(const QSize &lado, QIcon::Mode modo, QIcon::State estado) override
    {
        Imagen &imagen = elegida(lado, estado);
        const QPixmap pm = icono(imagen).pixmap(lado, modo, estado);
        imagen.tamano =
            imagen.icono.availableSizes(QIcon::Normal, imagen.estado).value(0, imagen.tamano);
        return pm;
    }
    QPixmap scaledPixmap(const QSize &lado, QIcon::Mode modo, QIcon::State estado, qreal) override
    {
        // Every picture is of scale 1: only the size tells them apart.
        return pixmap(lado, modo, estado);
    }
    QList<QSize> availableSizes(QIcon::Mode modo, QIcon::State estado) override
    {
        QList<QSize> lados;
        if (modo == QIcon::Normal)
            for (const Imagen &i : m_imagenes)
                if (i.estado == estado)
                    lados << i.tamano;
        return lados;
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("IconoEstandarDiferido"); }
    QIconEngine *clone() const override { return new IconoEstandarDiferido(*this); }

private:
    struct Imagen {
        QString ruta;
        QSize declarado;
        QSize tamano;
        QIcon::State estado;
        QIcon icono; // this picture alone, made when first needed
    };

    Imagen &elegida(const QSize &lado, QIcon::State estado)
    {
        const bool hayDelEstado = std::any_of(m_imagenes.begin(), m_imagenes.end(),
                                              [&](const Imagen &i) { return i.estado == estado; });
        const auto area = [](const QSize &s) { return qint64(s.width()) * s.height(); };
        const qint64 pedida = area(lado);
        Imagen *mejor = nullptr;
        for (Imagen &i : m_imagenes) {
            if (hayDelEstado && i.estado != estado)
                continue;
            if (!mejor) {
                mejor = &i;
                continue;
            }
            const qint64 a = area(i.tamano);
            const qint64 b = area(mejor->tamano);
            if (std::min(a, b) >= pedida ? a < b : a > b)
                mejor = &i;
        }
        return *mejor;
    }

    static const QIcon &icono(Imagen &imagen)
    {
        if (imagen.icono.isNull())
            imagen.icono.addFile(imagen.ruta, imagen.declarado, QIcon::Normal, imagen.estado);
        return imagen.icono;
    }

    std::vector<Imagen> m_imagenes;
};

} // namespace

QIcon IconoEstandar(const QStyle *estilo, QStyle::StandardPixmap sp)
{
    if (!estilo)
        return QIcon();
    // Qt's common style draws these from its files under the Fusion and Windows styles, left
    // to right, when no icon theme is asked first; anything else is the style's own icon.
    // A built-in skin draws the icons of the Qt style it stands over.
    if (const auto *skin = qobject_cast<const SkinNativo *>(estilo))
        estilo = skin->baseStyle();
    const QByteArray clase = estilo->metaObject()->className();
    const bool deArchivos = (clase == "QFusionStyle" || clase == "QWindowsStyle")
        && (QIcon::themeName().isEmpty() || !QGuiApplication::desktopSettingsAware())
        && !QGuiApplication::isRightToLeft();
    // Where Qt asks engines by the size on screen and the ratio (Qt 6.8), its own icon reads
    // each picture only when drawn (the bar's seven icons are made in 0.12 ms there, against
    // 3.5 ms on Qt 6.4), and which picture it gives depends on the ratios each was drawn at
    // before: the style's own icon is the one that gives the style's pictures there.
    std::vector<ArchivoEstandar> archivos = deArchivos && pideEnPixelesDelDispositivo()
        ? archivosEstandar(sp)
        : std::vector<ArchivoEstandar>{};
    if (archivos.empty())
        return estilo->standardIcon(sp);
    return QIcon(new IconoEstandarDiferido(archivos));
}

} // namespace startup
