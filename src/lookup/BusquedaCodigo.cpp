#include "BusquedaCodigo.h"

#include "AltaDirecta.h"
#include "Catalogo.h"
#include "platform/LimiteTecleo.h"
#include "Log.h"
#include "Rt_BusquedaCodigo.h"

#include "ado/Ado.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Runtime.h"
#include "platform/Text.h"
#include "platform/Vb.h"
#include "suite/ErrorReport.h"
#include "suite/UtilForm.h"
#include "suite/UtilGeneral.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

namespace {

const char *const kTag = suite::UtilForm::PropTag;

// The three image buttons, drawn here so they need no picture files and stay sharp at any
// scale.
enum class Dibujo { Ok, Mas, X };

QImage dibuja(Dibujo d, int lado)
{
    const qreal escala = 3;
    QImage pm(QSize(lado, lado) * escala, QImage::Format_ARGB32_Premultiplied);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(escala, escala);
    const QRectF r(1, 1, lado - 2, lado - 2);
    const QColor fondo = d == Dibujo::Ok ? QColor(46, 139, 87)
        : d == Dibujo::Mas               ? QColor(30, 110, 200)
                                         : QColor(200, 50, 50);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawEllipse(r);
    QPen lapiz(Qt::white, std::max(1.5, lado / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(lapiz);
    const qreal a = r.left() + r.width() * 0.28, b = r.right() - r.width() * 0.28;
    const qreal c = r.top() + r.height() * 0.28, e = r.bottom() - r.height() * 0.28;
    const QPointF centro = r.center();
    switch (d) {
    case Dibujo::Ok: {
        QPainterPath path;
        path.moveTo(a, centro.y());
        path.lineTo(centro.x() - r.width() * 0.05, e);
        path.lineTo(b, c);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case Dibujo::Mas:
        p.drawLine(QPointF(centro.x(), c), QPointF(centro.x(), e));
        p.drawLine(QPointF(a, centro.y()), QPointF(b, centro.y()));
        break;
    case Dibujo::X:
        p.drawLine(QPointF(a, c), QPointF(b, e));
        p.drawLine(QPointF(a, e), QPointF(b, c));
        break;
    }
    p.end();
    pm.setDevicePixelRatio(escala);
    return pm;
}

// Each picture is drawn once for each size and shared by every control that shows it.
QIcon icono(Dibujo d, int lado)
{
    static QHash<QPair<int, int>, QImage> dibujados;
    QImage &img = dibujados[qMakePair(int(d), lado)];
    if (img.isNull())
        img = dibuja(d, lado);
    return QIcon(QPixmap::fromImage(img));
}

QToolButton *botonImagen(QWidget *padre, Dibujo d, const QString &ayuda, const QString &nombre)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(nombre);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(ayuda);
    const int lado = padre->fontMetrics().height();
    b->setIcon(icono(d, lado));
    b->setIconSize(QSize(lado, lado));
    return b;
}

} // namespace

// A list row holds the description, 50 blanks and the code; it is drawn as two columns:
// the description, cut to fit, and the codes left-aligned in a column at the right, as wide
// as the widest code of the list. The row asks for no more width than the view has, so the
// codes never scroll out of sight.
class DelegadoFila : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Measured again whenever the list is filled.
    void anchoCodigos(const QStringList &filas, const QFontMetrics &fm)
    {
        m_anchoCodigo = 0;
        for (const QString &f : filas)
            m_anchoCodigo = std::max(m_anchoCodigo, fm.horizontalAdvance(CodigoDeFila(f)));
    }

    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
        s.setWidth(opcion.fontMetrics.averageCharWidth() * 12 + m_anchoCodigo);
        return s;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override
    {
        QStyleOptionViewItem o = opcion;
        initStyleOption(&o, indice);
        const QString fila = indice.data(Qt::DisplayRole).toString();
        o.text.clear();
        const QWidget *w = o.widget;
        QStyle *estilo = w ? w->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        const QRect r = o.rect.adjusted(4, 0, -4, 0);
        const bool sel = o.state & QStyle::State_Selected;
        const int separacion = o.fontMetrics.averageCharWidth() * 2;
        const int anchoCodigo = std::max(m_anchoCodigo, 0);
        const QRect columnaCodigo(r.right() - anchoCodigo + 1, r.top(), anchoCodigo, r.height());
        const QRect columnaDescripcion(
            r.left(), r.top(), std::max(0, r.width() - anchoCodigo - separacion), r.height());
        p->save();
        p->setPen(o.palette.color(sel ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(columnaDescripcion, Qt::AlignVCenter | Qt::AlignLeft,
                    o.fontMetrics.elidedText(DescripcionDeFila(fila), Qt::ElideRight,
                                             columnaDescripcion.width()));
        p->setPen(sel ? o.palette.color(QPalette::HighlightedText) : QColor(90, 90, 90));
        p->drawText(columnaCodigo, Qt::AlignVCenter | Qt::AlignLeft, CodigoDeFila(fila));
        p->restore();
    }

private:
    int m_anchoCodigo = 0;
};

BusquedaCodigo::BusquedaCodigo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BusquedaCodigo"));
    VigilaPulsaciones();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);

    m_txt = new QLineEdit(this);
    m_txt->setObjectName(QStringLiteral("TxtBusqueda"));
    m_txt->setFrame(false);
    platform::LimitaTecleo(m_txt, 50);
    m_ok = botonImagen(this, Dibujo::Ok, QStringLiteral("Aceptar"), QStringLiteral("IMGOK"));
    m_mas = botonImagen(this, Dibujo::Mas, QStringLiteral("Agregar"), QStringLiteral("imgMas"));
    m_x = botonImagen(this, Dibujo::X, QStringLiteral("Cancelar"), QStringLiteral("ImgX"));
    m_mas->setVisible(false);

    m_lst = new QListView(this);
    m_lst->setObjectName(QStringLiteral("LstBusqueda"));
    m_modelo = new QStringListModel(this);
    m_lst->setModel(m_modelo);
    m_delegado = new DelegadoFila(m_lst);
    m_lst->setItemDelegate(m_delegado);
    m_lst->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lst->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lst->setUniformItemSizes(true);

    auto *arriba = new QHBoxLayout;
    arriba->setContentsMargins(0, 0, 0, 0);
    arriba->setSpacing(2);
    arriba->addWidget(m_txt, 1);
    arriba->addWidget(m_ok);
    arriba->addWidget(m_mas);
    arriba->addWidget(m_x);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    v->addLayout(arriba);
    v->addWidget(m_lst, 1);

    connect(m_txt, &QLineEdit::textChanged, this, [this](const QString &t) {
        Buscar = t;
        CodigoNoConfirmado = Buscar;
        Busqueda();
    });
    connect(m_lst->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &actual) {
                if (actual.isValid())
                    clickLista();
            });
    connect(m_lst, &QListView::clicked, this, [this](const QModelIndex &) { clickLista(); });
    connect(m_lst, &QListView::doubleClicked, this,
            [this](const QModelIndex &) { ObtieneCodigo(false); });
    connect(m_ok, &QToolButton::clicked, this, [this] { clickOk(); });
    connect(m_x, &QToolButton::clicked, this, [this] {
        m_txt->clear();
        ObtieneCodigo(true);
    });
    connect(m_mas, &QToolButton::clicked, this, [this] { AltaDirecta(); });
    // The focus leaving for another widget of the program; the lists' pop-ups are windows of
    // their own but still belong to the control, and another program taking the focus is no
    // loss of it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *ahora) {
        const auto dentro = [this](QWidget *w) {
            for (; w; w = w->parentWidget())
                if (w == this)
                    return true;
            return false;
        };
        if (!antes || !ahora || !dentro(antes) || dentro(ahora))
            return;
        // A pick or Esc hands the focus back to the box itself, and a hidden control has
        // closed already; a date box keeps what its calendar wrote.
        if (isVisible() && !m_modoFecha && m_caja && ahora != m_caja
            && ahora->window() == m_caja->window())
            m_caja->setProperty("text", m_textoAlAbrir);
        emit PerdioFoco();
    });
    setFocusProxy(m_txt);
    instalaFiltros(this);
    resize(Twips(3930), Twips(3780));
}

BusquedaCodigo::~BusquedaCodigo() = default;

void BusquedaCodigo::AbiertaPara(QWidget &caja, const QString &texto)
{
    m_caja = &caja;
    m_textoAlAbrir = texto;
}

QAbstractButton *BusquedaCodigo::IMGOK() const
{
    return m_ok;
}

QAbstractButton *BusquedaCodigo::imgMas() const
{
    return m_mas;
}

QAbstractButton *BusquedaCodigo::ImgX() const
{
    return m_x;
}

int BusquedaCodigo::Twips(double twips) const
{
    return platform::TwipsToPixels(twips, *this);
}

void BusquedaCodigo::instalaFiltros(QWidget *raiz)
{
    for (QWidget *w : raiz->findChildren<QWidget *>())
        w->installEventFilter(this);
}

// The calendar's fifty controls are made the first time a date box needs them: most
// controls never show it, and a window opens faster without them. Once made, it stands where
// it always stood: under the list, hidden, its controls after the list in the focus chain.
void BusquedaCodigo::aseguraCalendario() const
{
    if (m_calendar)
        return;
    auto *yo = const_cast<BusquedaCodigo *>(this);
    yo->construyeCalendario();
    // Hidden before it joins the layout, which would otherwise show it in a shown control.
    m_calendar->setVisible(false);
    static_cast<QBoxLayout *>(layout())->addWidget(m_calendar, 0, Qt::AlignLeft | Qt::AlignTop);
    QWidget *anterior = m_lst;
    for (QWidget *w : m_calendar->findChildren<QWidget *>()) {
        // The lists' pop-ups are windows of their own.
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || w->window() != window())
            continue;
        QWidget::setTabOrder(anterior, w);
        anterior = w;
    }
    m_calendar->installEventFilter(yo);
    yo->instalaFiltros(m_calendar);
    // A style set on the control by hand (the skins that stand on one of Qt's styles set it
    // on every control of the window) reaches these as it reached the controls there then.
    if (testAttribute(Qt::WA_SetStyle)) {
        m_calendar->setStyle(style());
        for (QWidget *w : m_calendar->findChildren<QWidget *>())
            w->setStyle(style());
    }
}

// ---- connection and settings ---------------------------------------------------------

void BusquedaCodigo::AbrirConexion()
{
    if (platform::Trim(m_connString).isEmpty()) {
        m_conexionAbierta = false;
        return;
    }
    QString base;
    platform::RunSteps(
        {[&] {
             // The database entry's value, as the connection string names it.
             const int desde = platform::InStr(m_connString, QStringLiteral("database"));
             QString resto = m_connString.mid(desde - 1);
             const int fin = resto.indexOf(u';');
             // No database entry, or one that no ";" ends: the step fails and the error
             // dialog decides.
             if (desde == 0 || fin < 0)
                 platform::VbError::raise(platform::vbErrInvalidCall,
                                          QStringLiteral("BusquedaCodigo"));
             resto = resto.left(fin + 1);
             resto.remove(u';');
             const int igualdad = resto.indexOf(u'=');
             base = igualdad >= 0 ? resto.mid(igualdad + 1).trimmed() : QString();
         },
         [&] {
             m_conexion = std::make_unique<ado::Connection>();
             m_conexion->Open(m_connString);
         },
         // Its own step: an open that failed and was ignored still counts as done, so the
         // user is not asked again at every opening over a box; the searches on the closed
         // connection then find nothing.
         [&] { m_conexionAbierta = true; },
         [&] {
             if (m_conexion->State() != ado::adStateOpen)
                 return;
             if (!base.isEmpty())
                 m_conexion->setDefaultDatabase(base);
             m_conexion->setCommandTimeout(60);
         },
         [&] {
             // Settings are read only from a connection that opened.
             if (m_conexion->State() != ado::adStateOpen)
                 return;
             QString aux;
             DeshabilitarBCArticulos = platform::EqualsIgnoringCase(
                 platform::Trim(sp_Cfg(QStringLiteral("DeshabilitaBusquedaCodigoArt"), aux)),
                 "SI");
         },
         [&] {
             if (m_conexion->State() != ado::adStateOpen)
                 return;
             QString aux;
             DeshabilitarBCTodos = platform::EqualsIgnoringCase(
                 platform::Trim(sp_Cfg(QStringLiteral("DeshabilitaBusquedaCodigo"), aux)), "SI");
         }},
        [&](const platform::VbError &e) { return TratamientoErrores(e); });
    const bool abierta = m_conexion && m_conexion->State() == ado::adStateOpen;
    m_aperturaIgnorada = m_conexionAbierta && !abierta;
    if (abierta)
        m_sinConexionDicho = false;
}

bool BusquedaCodigo::conexionLista()
{
    if (m_conexionAbierta && m_conexion && m_conexion->State() == ado::adStateOpen)
        return true;
    // Only the catalogue opens the connection, when the control is next opened over a box:
    // a search or an add never does, so no box follows the user's keystrokes. An open whose
    // failure the user ignored is not tried again.
    if (!m_aperturaIgnorada)
        m_conexionAbierta = false;
    if (!m_sinConexionDicho)
        qCWarning(lcLookup) << "Look-up on" << m_tabla << "without an open connection";
    m_sinConexionDicho = true;
    return false;
}

QString BusquedaCodigo::sp_Cfg(const QString &Campo, QString &ValorAux)
{
    QString resultado;
    bool salir = false;
    data::DB_Dll::RecuperacionLectura recuperacion;
    platform::RunSteps(
        {[&] { platform::DoEvents(); },
         [&] {
             if (!m_conexion)
                 throw platform::VbError(ado::adErrObjectClosed,
                                         QStringLiteral("No hay conexión con la base de datos."),
                                         QStringLiteral("BusquedaCodigo"));
             // The procedure takes the key as char(50).
             ado::Recordset rs =
                 m_conexion->Execute(QStringLiteral("EXEC sp1_getCfg @Campo = %1")
                                         .arg(data::quotedLiteral(Campo.left(50))));
             if (rs.State() != ado::adStateOpen || rs.EOF_()) {
                 resultado = QStringLiteral(" ");
                 ValorAux.clear();
             } else {
                 resultado = FieldVal(rs.value(QStringLiteral("Valor")));
                 ValorAux = FieldVal(rs.value(QStringLiteral("ValorAux")));
             }
         },
         [&] {
             const QString c = platform::Trim(Campo);
             for (const char *k : {"Mensaje_Respuesta", "Mensaje_Recibido", "Mensaje_Bienvenida",
                                   "Mensaje_FueraHorario", "Mensaje_ContactosIgnorados"})
                 if (platform::EqualsIgnoringCase(c, k) && resultado.isEmpty()
                     && !ValorAux.isEmpty())
                     resultado = ValorAux;
         }},
        [&](const platform::VbError &e) {
            // A lost link waits in the data layer's recovery, with its question, as every
            // other read: the control's own dialog only for what is left.
            if (e.kind() == platform::VbError::Kind::LinkLost && m_conexion
                && data::DB_Dll::RecuperaConexionPropia(m_conexion, m_connString, recuperacion))
                return int(platform::ActionRetry);
            const int r = TratamientoErrores(e, std::nullopt, QStringLiteral("sp_Cfg"));
            if (r != platform::ActionNext)
                salir = true;
            return r == platform::ActionNext ? int(platform::ActionNext) : 0;
        });
    return salir ? QString() : resultado;
}

int BusquedaCodigo::TratamientoErrores(const platform::VbError &CodErr, std::optional<int> Botones,
                                       const QString &Rutina)
{
    if (CodErr.Number != 0)
        qCWarning(lcLookup) << "Look-up error" << CodErr.Number << CodErr.Description << Rutina;
    // The control's own dialog only shows the error; it writes no log file.
    suite::ErrorReportOptions opciones;
    opciones.tituloSufijo = QStringLiteral(" Aviso al operador!!! ");
    return suite::ReportaError(CodErr, Botones, Rutina, opciones);
}

QString BusquedaCodigo::FmtLeerCodigo(const QString &codigo, const QVariant &Largo) const
{
    return lookup::FmtLeerCodigo(codigo, Largo);
}

QString BusquedaCodigo::FieldVal(const QVariant &recFieldVal) const
{
    if (!recFieldVal.isValid() || recFieldVal.isNull())
        return QString();
    return recFieldVal.toString();
}

// ---- catalogue --------------------------------------------------------------------------

bool BusquedaCodigo::AltaDisponible()
{
    m_largoCodigoNuevo = 4;
    const auto derecho = DerechoAltaDe(m_tabla);
    if (!derecho)
        return false;
    m_largoCodigoNuevo = derecho->largoCodigo;
    const QString usuario = platform::Trim(suite::utilGeneral().ValorNoNulo(Usuario).toString());
    // Without a user name nobody can be checked, so nothing is granted: a program started
    // with an empty @UsuarioLogeado (the desktop shortcut's) would otherwise let anyone
    // write new codes to every table open to adding, the task right never looked at.
    if (usuario.isEmpty())
        return false;
    if (!m_conexion || m_conexion->State() != ado::adStateOpen)
        throw platform::VbError(ado::adErrObjectClosed,
                                QStringLiteral("No hay conexión con la base de datos."),
                                QStringLiteral("BusquedaCodigo"));
    ado::Recordset rs = m_conexion->Execute(
        QStringLiteral("SELECT tarea FROM ta_tareas WHERE tarea = %1 AND usuario = %2")
            .arg(data::quotedLiteral(derecho->tarea), data::quotedLiteral(usuario)));
    return rs.State() == ado::adStateOpen && !rs.EOF_();
}

bool BusquedaCodigo::nombresValidos() const
{
    if (!idLista.trimmed().isEmpty())
        return true;
    return EsNombreTabla(m_tabla) && EsListaColumnas(m_campoDescripcion)
        && EsNombreColumna(m_campoCodigo);
}

void BusquedaCodigo::restriccionVendedor()
{
    const QString usuario = platform::Trim(suite::utilGeneral().ValorNoNulo(Usuario).toString());
    if (usuario.isEmpty())
        return;
    if (!m_conexionAbierta)
        AbrirConexion();
    if (!m_conexion || m_conexion->State() != ado::adStateOpen)
        throw platform::VbError(ado::adErrObjectClosed,
                                QStringLiteral("No hay conexión con la base de datos."),
                                QStringLiteral("BusquedaCodigo"));
    ado::Recordset rs = m_conexion->Execute(
        QStringLiteral("SELECT IdVendedor FROM ta_USUARIOS WHERE LTRIM(RTRIM(NOMBRE)) = %1")
            .arg(data::quotedLiteral(usuario)));
    if (rs.State() != ado::adStateOpen || rs.EOF_())
        return;
    const QString vendedor = FieldVal(rs.value(QStringLiteral("IdVendedor")));
    if (!vendedor.isEmpty())
        m_filtroBusqueda += QStringLiteral(" and IDVENDEDOR = ") + data::quotedLiteral(vendedor);
}

bool BusquedaCodigo::BusquedaDisponible(QString &TB)
{
    bool respuesta = false;
    bool termina = false;
    EstadoCatalogo st;
    platform::SkipOnError(lcLookup(), "Catalogue tag", [&] { m_txt->setProperty(kTag, TB); });
    if (DeshabilitarBCTodos)
        return false;
    platform::SkipOnError(lcLookup(), "Catalogue table", [&] {
        muestraCalendario(false);
        m_tabla = platform::Trim(TB);
        respuesta = true;
    });
    platform::SkipOnError(lcLookup(), "Catalogue columns", [&] {
        st.tabla = m_tabla;
        st.campoDescripcion = m_campoDescripcion;
        st.campoCodigo = m_campoCodigo;
        PrimeraEtapa(TB, st);
        m_tabla = st.tabla;
        m_campoDescripcion = st.campoDescripcion;
        m_campoCodigo = st.campoCodigo;
        respuesta = st.respuesta;
        if (st.esArticulos && DeshabilitarBCArticulos) {
            respuesta = false;
            termina = true;
            return;
        }
        if (st.calendario)
            CargarCalendario();
    });
    if (termina)
        return false;
    // A salesman's restriction that cannot be read lists nothing: skipped as the other
    // failing steps are, it would list every salesman's customers to this user.
    bool sinRestriccion = false;
    platform::SkipOnError(lcLookup(), "Catalogue filter", [&] {
        m_filtroBusqueda.clear();
        st.filtroBusqueda.clear();
        st.respuesta = respuesta;
        SegundaEtapa(TB, st);
        m_tabla = st.tabla;
        m_campoDescripcion = st.campoDescripcion;
        m_campoCodigo = st.campoCodigo;
        m_filtroBusqueda = st.filtroBusqueda;
        respuesta = st.respuesta;
        if (st.restriccionVendedor) {
            sinRestriccion = true;
            restriccionVendedor();
            sinRestriccion = false;
        }
    });
    if (sinRestriccion)
        m_filtroBusqueda += QStringLiteral(" and 1 = 0");
    platform::SkipOnError(lcLookup(), "Catalogue connection", [&] {
        if (!m_conexionAbierta)
            AbrirConexion();
    });
    // A rights check that cannot run grants nothing.
    m_mas->setVisible(false);
    platform::SkipOnError(lcLookup(), "Catalogue add right",
                          [&] { m_mas->setVisible(AltaDisponible()); });
    platform::SkipOnError(lcLookup(), "Catalogue length",
                          [&] { platform::LimitaTecleo(m_txt, 50); });
    if (respuesta && !st.calendario && !nombresValidos()) {
        qCWarning(lcLookup) << "Look-up refused for a table or column that is no plain name:"
                            << m_tabla << m_campoDescripcion << m_campoCodigo;
        respuesta = false;
    }
    if (!m_tabla.isEmpty() && !Buscar.isEmpty())
        m_txt->setText(platform::Trim(Buscar));
    return respuesta;
}

// ---- search ---------------------------------------------------------------------------

int BusquedaCodigo::CantidadFilas() const
{
    return m_modelo->rowCount();
}

QString BusquedaCodigo::Fila(int indice) const
{
    return m_modelo->data(m_modelo->index(indice), Qt::DisplayRole).toString();
}

void BusquedaCodigo::vaciaLista()
{
    if (m_modelo->rowCount() > 0)
        m_modelo->setStringList({});
}

void BusquedaCodigo::Busqueda()
{
    // The text changed while a search runs (its events let run inside; the user's keys wait
    // for it) only marks it as changed: the running search then searches again.
    if (m_enBusqueda) {
        m_busquedaPendiente = true;
        return;
    }
    QPointer<BusquedaCodigo> vivo(this);
    m_enBusqueda = true;
    busquedaUnaVez();
    while (vivo && m_busquedaPendiente) {
        m_busquedaPendiente = false;
        Buscar = m_txt->text();
        CodigoNoConfirmado = Buscar;
        busquedaUnaVez();
    }
    if (vivo)
        m_enBusqueda = false;
}

void BusquedaCodigo::busquedaUnaVez()
{
    if (m_modoFecha) {
        if (!platform::Trim(m_txt->text()).isEmpty()) {
            TextoIngresado = m_txt->text();
            Buscar = TextoIngresado;
        } else {
            TextoIngresado = Buscar;
        }
        CargarCalendario();
        m_txt->setFocus();
        return;
    }
    if (m_saltarBusqueda) {
        m_saltarBusqueda = false;
        return;
    }
    vaciaLista();
    TextoIngresado = m_txt->text();
    if (platform::EqualsIgnoringCase(m_tabla, "FECHA"))
        return;
    if (!Buscar.isEmpty() && !m_tabla.isEmpty()) {
        if (!nombresValidos()) {
            qCWarning(lcLookup) << "Search refused on a table or column that is no plain name:"
                                << m_tabla;
        } else if (conexionLista()) {
            ParametrosBusqueda p;
            p.idLista = idLista;
            p.tabla = m_tabla;
            p.campoDescripcion = m_campoDescripcion;
            p.campoCodigo = m_campoCodigo;
            p.filtroBusqueda = m_filtroBusqueda;
            p.texto = Buscar;
            llenaLista(*m_conexion, SentenciaBusqueda(p));
        }
    }
    Buscar.clear();
}

void BusquedaCodigo::llenaLista(ado::Connection &cn, const QString &sentencia)
{
    QPointer<BusquedaCodigo> vivo(this);
    try {
        ado::Recordset rs = cn.Execute(sentencia);
        // Keys typed meanwhile wait for this search to end (platform::DoEvents); rows for a
        // text changed meanwhile all the same are dropped.
        platform::DoEvents();
        if (!vivo || m_busquedaPendiente || rs.State() != ado::adStateOpen)
            return;
        const QString colDesc = ColumnaDescripcion(m_campoDescripcion);
        const int iDesc = rs.hasField(colDesc) ? -1 : 0;
        const int iCod = rs.hasField(m_campoCodigo) ? -1 : std::min(1, rs.fieldCount() - 1);
        QStringList filas;
        while (!rs.EOF_()) {
            const QVariant d = iDesc < 0 ? rs.value(colDesc) : rs.Fields(iDesc).Value();
            const QVariant c = iCod < 0 ? rs.value(m_campoCodigo) : rs.Fields(iCod).Value();
            filas << FilaLista(FieldVal(d), FieldVal(c));
            rs.MoveNext();
        }
        rs.Close();
        if (!filas.isEmpty()) {
            m_lst->setVisible(true);
            m_delegado->anchoCodigos(filas, m_lst->fontMetrics());
            m_modelo->setStringList(filas);
        }
    } catch (const platform::VbError &e) {
        qCWarning(lcLookup) << "Search on" << m_tabla << "failed:" << e.Number << e.Description;
        // A link that dropped is opened again when the control is next opened over a box
        // (the catalogue opens a connection it finds closed), never on a keystroke.
        if (vivo && m_conexion && m_conexion->State() != ado::adStateOpen)
            m_conexionAbierta = false;
    }
}

QString BusquedaCodigo::filaSeleccionada() const
{
    // The list's current row is its selected one; refilling the list leaves none.
    const QModelIndex i = m_lst->currentIndex();
    if (!i.isValid())
        return QString();
    return i.data(Qt::DisplayRole).toString();
}

void BusquedaCodigo::ObtieneCodigo(bool DesdeTxt)
{
    if (DesdeTxt) {
        Codigo = platform::Trim(m_txt->text());
    } else if (m_modoFecha) {
        Codigo = platform::Trim(m_txt->text());
        muestraCalendario(false);
    } else {
        Codigo = CodigoDeFila(filaSeleccionada());
    }
    emit CodigoSeleccionado();
}

// ---- keys and mouse -------------------------------------------------------------------

void BusquedaCodigo::escape()
{
    m_txt->clear();
    Buscar.clear();
    ObtieneCodigo(true);
}

void BusquedaCodigo::enterEnCaja()
{
    const QString texto = platform::Trim(m_txt->text());
    if (!m_mas->isVisibleTo(this) || m_modelo->rowCount() > 0 || texto.size() <= 4) {
        ObtieneCodigo(true);
        return;
    }
    const int r = platform::MsgBox(PalabraTabla(m_tabla) + QStringLiteral("\r\n")
                                       + QStringLiteral("Desea dar de alta un registro nuevo?"),
                                   platform::vbYesNo, QStringLiteral("Aviso al operador"));
    if (r == platform::vbYes)
        AltaDirecta();
    else
        ObtieneCodigo(true);
}

void BusquedaCodigo::clickLista()
{
    const QString fila = filaSeleccionada();
    if (fila.isEmpty())
        return;
    const QString descripcion = DescripcionDeFila(fila);
    // Showing the chosen description must not search again; when the box already holds
    // it no search would come to clear the flag, so it is not set.
    if (descripcion == m_txt->text())
        return;
    m_saltarBusqueda = true;
    m_txt->setText(descripcion);
}

void BusquedaCodigo::retrocesoLista()
{
    const QString t = platform::Trim(m_txt->text());
    if (!t.isEmpty())
        m_txt->setText(t.left(t.size() - 1));
}

void BusquedaCodigo::clickOk()
{
    if (!platform::Trim(filaSeleccionada()).isEmpty())
        ObtieneCodigo(false);
    else
        enterEnCaja();
}

bool BusquedaCodigo::eventFilter(QObject *objeto, QEvent *evento)
{
    const auto tipo = evento->type();
    if (tipo == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        // The control sees Esc before its children; typed in the search box it is then the
        // box's character too, and each raises the event with an empty code.
        if (k->key() == Qt::Key_Escape) {
            QPointer<BusquedaCodigo> vivo = this;
            escape();
            if (vivo && objeto == m_txt) {
                m_txt->clear();
                ObtieneCodigo(true);
            }
            return true;
        }
        if (objeto == m_txt)
            return teclaCaja(k->key(), k->text());
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return QWidget::eventFilter(objeto, evento);
        // Enter in the month or year list's edit part lays out nothing.
        if (esEdicionDeLista(objeto))
            return true;
        if (objeto == m_lst || indiceDia(objeto) >= 0) {
            ObtieneCodigo(false);
            return true;
        }
    } else if (tipo == QEvent::MouseButtonDblClick) {
        if (const int i = indiceDia(objeto); i >= 0) {
            dobleClickDia(i);
            return true;
        }
    } else if (tipo == QEvent::KeyRelease && objeto == m_lst) {
        if (static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Backspace)
            retrocesoLista();
    } else if (tipo == QEvent::FocusIn && objeto == m_txt) {
        const int largo = int(m_txt->text().size());
        if (m_modoFecha && m_selStartInicial <= largo)
            m_txt->setCursorPosition(int(m_selStartInicial));
        else
            m_txt->setCursorPosition(largo);
    }
    return QWidget::eventFilter(objeto, evento);
}

int BusquedaCodigo::indiceDia(const QObject *objeto) const
{
    for (int i = 0; i < int(m_optDia.size()); ++i)
        if (objeto == m_optDia[size_t(i)])
            return i;
    return -1;
}

bool BusquedaCodigo::teclaCaja(int tecla, const QString &texto)
{
    if (tecla == Qt::Key_Down) {
        if (!m_modoFecha) {
            m_lst->setFocus();
            if (m_modelo->rowCount() > 0)
                m_lst->setCurrentIndex(m_modelo->index(0));
        }
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        enterEnCaja();
        return true;
    }
    int keyAscii = 0;
    if (tecla == Qt::Key_Backspace)
        keyAscii = 8;
    else if (texto.size() == 1 && texto[0].unicode() >= 32)
        keyAscii = texto[0].unicode();
    if (keyAscii == 0)
        return false;
    ClsDatosOk(m_txt, keyAscii);
    return keyAscii == 0;
}

// ---- layout ---------------------------------------------------------------------------

void BusquedaCodigo::aplicaTamaño()
{
    if (platform::EqualsIgnoringCase(m_txt->property(kTag).toString(), "Fecha") && m_modoFecha) {
        const QSize deseado = layout()->sizeHint();
        if (size() != deseado) {
            resize(deseado);
            // Resized from inside a resize: place the children for the final size now.
            layout()->setGeometry(rect());
        }
    }
}

void BusquedaCodigo::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    aplicaTamaño();
}

void BusquedaCodigo::paintEvent(QPaintEvent *evento)
{
    QWidget::paintEvent(evento);
    QPainter p(this);
    p.setPen(QColor(150, 150, 150));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- direct add -------------------------------------------------------------------------

void BusquedaCodigo::AltaDirecta()
{
    const QString texto = platform::Trim(m_txt->text());
    if (texto.isEmpty() || platform::Trim(m_tabla).isEmpty())
        return;
    const QString aviso =
        QStringLiteral("ERROR EN EL ALTA DIRECTA, UTILICE LA OPCION DEL MENÚ CORRESPONDIENTE.");
    if (!nombresValidos() || !conexionLista()) {
        platform::MsgBox(aviso + QStringLiteral("\r\n") + m_tabla, platform::vbOKOnly);
        return;
    }
    DatosAlta d;
    d.texto = texto;
    d.tabla = m_tabla;
    d.campoCodigo = m_campoCodigo;
    d.campoDescripcion = ColumnaDescripcion(m_campoDescripcion);
    d.cuenta = Cuenta;
    d.largoCodigo = m_largoCodigoNuevo;
    const ResultadoAlta r = EjecutaAltaDirecta(*m_conexion, d);
    switch (r.estado) {
    case ResultadoAlta::Duplicado:
        platform::MsgBox(
            QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"),
            platform::vbOKOnly);
        return;
    case ResultadoAlta::SinFilas:
        platform::MsgBox(aviso + QStringLiteral("\r\n") + m_tabla + QStringLiteral("\r\n")
                             + r.sentencia,
                         platform::vbOKOnly);
        return;
    case ResultadoAlta::Error:
        platform::MsgBox(aviso + QStringLiteral("\r\n") + m_tabla + r.sentencia,
                         platform::vbOKOnly);
        return;
    case ResultadoAlta::Hecho:
        break;
    }
    m_txt->setText(r.codigo);
    ObtieneCodigo(true);
}

} // namespace lookup
