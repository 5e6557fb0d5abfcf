#include "Lib_FrmCons3.h"

#include "Log.h"
#include "MascaraConsulta.h"

#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "data/SqlText.h"
#include "data/ValueText.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "startup/KXStuffContable.h"
#include "startup/Lanzador.h"
#include "suite/UtilGeneral.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

#include <array>
#include <optional>
#include <vector>

namespace query {

namespace {

using platform::InStr;
using platform::Trim;

const QString kCantidad = QStringLiteral("**Cantidad**");

int errorCarga(const platform::VbError &e)
{
    return data::TratamientoErrores(e, std::nullopt, QStringLiteral("FORM_LOAD"));
}

// A colour number of the settings (the platform's BGR form); blank or no number gives none.
QColor colorDeNivel(const QVariant &nivel)
{
    const QString t = Trim(nivel.toString());
    if (t.isEmpty() || !platform::IsNumeric(t))
        return QColor();
    const auto v = static_cast<quint32>(platform::Val(t));
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// One line of the width file: the table and the width list, each possibly in quotes.
// A line cut short (an open quote, no second field) gives nothing.
bool leeLineaAnchos(const QString &linea, QString &tabla, QString &lista)
{
    QStringList campos;
    QString actual;
    bool comillas = false, entreComillas = false;
    for (const QChar c : linea) {
        if (comillas) {
            if (c == u'"')
                comillas = false;
            else
                actual += c;
        } else if (c == u'"' && Trim(actual).isEmpty()) {
            comillas = entreComillas = true;
            actual.clear();
        } else if (c == u',') {
            campos << (entreComillas ? actual : Trim(actual));
            actual.clear();
            entreComillas = false;
        } else {
            actual += c;
        }
    }
    if (comillas)
        return false;
    campos << (entreComillas ? actual : Trim(actual));
    if (campos.size() < 2)
        return false;
    tabla = campos[0];
    lista = campos[1];
    return true;
}

// The list's view: moving to a row (type-ahead, arrow keys, a click) brings the row into
// sight but leaves the sideways position where the user put it.
class VistaFilas : public QTableView {
public:
    using QTableView::QTableView;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override
    {
        const int x = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(x);
    }
};

// A value as the list shows it: its text as ValorNoNulo gives it, but a yes/no in Spanish,
// "Verdadero" or "Falso", as a Spanish platform writes such a value: the program speaks
// Spanish, and "True" and "False" came from the platform's text of the value alone.
QString textoDeCelda(const QVariant &valor, const suite::UtilGeneral &util)
{
    const QVariant v = util.ValorNoNulo(valor);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    return data::standardText(v);
}

// Which of the four stock colours an article takes: nothing to order with stock left,
// stock above the reorder point, below it, and any other case.
size_t indiceColorStock(const platform::Currency &pedido, const platform::Currency &stock)
{
    if (pedido.units == 0 && stock.units > 0)
        return 0;
    if (pedido.units > 0 && stock > pedido)
        return 1;
    if (pedido.units > 0 && stock < pedido)
        return 2;
    return 3;
}

// A reorder point or stock as a currency amount; the blank that a Null gives, or any text
// that is no number, is a type mismatch.
platform::Currency importeDeStock(const QVariant &valor, const suite::UtilGeneral &util)
{
    const QVariant v = util.ValorNoNulo(valor);
    if (!platform::IsNumeric(data::standardText(v)))
        platform::VbError::raise(13);
    return util.ConvierteImporte(v);
}

// The colours of one article load: a row without a reorder point or a stock column has
// none; every other row is worked out, whether the list shows its colours or not.
class ColoresStock {
public:
    ColoresStock(ado::Recordset &rs, const std::array<QVariant, 4> &niveles)
        : m_columnas(rs.hasField(QStringLiteral("PUNTOPEDIDO"))
                     && rs.hasField(QStringLiteral("Stock")))
    {
        for (size_t i = 0; i < niveles.size(); ++i)
            m_niveles[i] = colorDeNivel(niveles[i]);
    }

    QColor de(ado::Recordset &rs, const suite::UtilGeneral &util) const
    {
        if (!m_columnas)
            return QColor();
        const platform::Currency pedido =
            importeDeStock(rs.value(QStringLiteral("PUNTOPEDIDO")), util);
        const platform::Currency stock = importeDeStock(rs.value(QStringLiteral("Stock")), util);
        return m_niveles[indiceColorStock(pedido, stock)];
    }

private:
    bool m_columnas;
    std::array<QColor, 4> m_niveles;
};

// The cells of the current row: the first trimmed, the others aligned as the list shows
// them.
QStringList celdasDeFila(ado::Recordset &rs, const suite::UtilGeneral &util)
{
    const int n = rs.fieldCount();
    QStringList celdas;
    celdas.reserve(n);
    celdas << Trim(textoDeCelda(rs.Fields(0).Value(), util));
    for (int i = 1; i < n; ++i)
        celdas << util.AlineaDerecha(textoDeCelda(rs.Fields(i).Value(), util));
    return celdas;
}

// Insert adds one to the row's quantity and Shift+Insert asks for it, both ticking the
// row; Delete takes one off, and a quantity that comes to nothing unticks the row.
void cambiaCantidad(ModeloConsulta &modelo, int f, int c, int tecla, Qt::KeyboardModifiers mods)
{
    const bool shift = mods & Qt::ShiftModifier;
    const double actual = platform::Val(modelo.celda(f, c));
    const bool soloShift = (mods & ~Qt::KeypadModifier) == Qt::ShiftModifier;
    if (tecla == Qt::Key_Insert && soloShift) {
        const auto r = platform::InputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                          QStringLiteral("Carga de Datos"), modelo.celda(f, c));
        // An answer whose leading number is 0 counts as 0; a number is written with two
        // decimals, and any other answer ("3abc") stays as typed.
        const QString respuesta = r && platform::Val(*r) != 0 ? *r : QStringLiteral("0");
        modelo.fijaCelda(f, c,
                         platform::IsNumeric(respuesta)
                             ? platform::NumberText(platform::Val(respuesta), 2)
                             : respuesta);
        modelo.fijaMarcada(f, true);
    } else if (tecla == Qt::Key_Insert && !shift) {
        modelo.fijaCelda(f, c, platform::NumberText(actual + 1, 1));
        modelo.fijaMarcada(f, true);
    } else if (tecla == Qt::Key_Delete && !shift) {
        const double n = actual - 1;
        if (n > 0) {
            modelo.fijaCelda(f, c, platform::NumberText(n, 1));
        } else {
            modelo.fijaMarcada(f, false);
            modelo.fijaCelda(f, c, QStringLiteral("0.00"));
        }
    }
}

// What a key pressed in the list types into the current search box: letters as capitals,
// digits from either keyboard part, the keypad's signs as themselves; other keys nothing.
// The key code is not taken for the character: then the keypad's 1 would type "a", F1 a "p"
// and the keypad's signs letters, text the user never typed, and the search would look for
// rows no one asked for. The character the key stands for is typed instead.
std::optional<QString> textoTecleado(int tecla, bool teclado, const QString &texto)
{
    if (tecla == Qt::Key_Space)
        return QStringLiteral(" ");
    if (tecla >= Qt::Key_A && tecla <= Qt::Key_Z)
        return QString(QChar(tecla));
    if ((tecla >= Qt::Key_0 && tecla <= Qt::Key_9)
        || (teclado && QStringLiteral("*+-./").contains(texto) && !texto.isEmpty()))
        return teclado ? texto : QString(QChar(tecla));
    return std::nullopt;
}

// A row starts ticked when its key is one of the default values.
bool marcadaPorDefecto(const QVariant &clave, const QString &valoresDefault)
{
    return !clave.isNull() && InStr(valoresDefault, Trim(data::standardText(clave))) > 0
        && !valoresDefault.isEmpty();
}

} // namespace

Lib_FrmCons3::Lib_FrmCons3(QWidget *parent) : BrowseDialog(QStringLiteral("Lib_FrmCons3"), parent)
{
    QFont chica(QStringLiteral("Calibri"));
    chica.setPointSizeF(8.25);
    CmdNuevo = new QPushButton(QStringLiteral("N&uevo"), this);
    CmdNuevo->setFont(chica);
    CmdNuevo->setAutoDefault(false);
    CmdTodos = new QPushButton(QStringLiteral("&Marcar"), this);
    CmdTodos->setFont(chica);
    CmdTodos->setAutoDefault(false);
    Label1 = new QLabel(QStringLiteral("CONSULTA"), this);
    Label1->setFont(chica);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(true);
    QPalette banda = Label1->palette();
    banda.setColor(QPalette::Window, QColor(255, 192, 128));
    banda.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(banda);

    picFields = new QWidget(this);
    m_tira = new QWidget(picFields);
    ListView1 = new VistaFilas(picFields);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(&m_modelo);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers); // no label editing
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
    ListView1->setWordWrap(false);
    ListView1->setTabKeyNavigation(false);
    ListView1->horizontalHeader()->setSectionsClickable(true);
    ListView1->horizontalHeader()->setHighlightSections(false);
    ListView1->horizontalHeader()->setStretchLastSection(false);
    ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListView1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListView1->horizontalScrollBar()->setSingleStep(32);
    ListView1->installEventFilter(this);
    // Stock shortage: F12 anywhere in the window, before the focused control sees it.
    auto *faltante = new QAction(this);
    faltante->setShortcut(QKeySequence(Qt::Key_F12));
    faltante->setShortcutContext(Qt::WindowShortcut);
    connect(faltante, &QAction::triggered, this, [this] {
        if (!m_cerrando)
            InformaFaltante();
    });
    addAction(faltante);
    QFont lista = ListView1->font();
    lista.setBold(true);
    lista.setPointSize(10);
    ListView1->setFont(lista);
    ListView1->verticalHeader()->setDefaultSectionSize(QFontMetrics(lista).height() + 6);

    auto *panel = new QVBoxLayout(picFields);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(2);
    panel->addWidget(m_tira);
    panel->addWidget(ListView1, 1);

    createButtons();

    auto *arriba = new QHBoxLayout;
    arriba->setSpacing(0);
    arriba->addWidget(CmdNuevo);
    arriba->addWidget(CmdTodos);
    arriba->addWidget(Label1, 1);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(CmdAceptar);
    abajo->addStretch(1);
    abajo->addWidget(CmdCancelar);
    abajo->addStretch(1);
    abajo->addWidget(CmdNueva);
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(4, 4, 4, 4);
    todo->addLayout(arriba);
    todo->addWidget(picFields, 1);
    todo->addLayout(abajo);

    combo(0);
    const QFontMetrics fm(font());
    resize(fm.horizontalAdvance(QString(60, u'X')), fm.height() * 24);

    QHeaderView *encabezado = ListView1->horizontalHeader();
    connect(encabezado, &QHeaderView::sectionClicked, this, [this](int c) { OrdenaColumna(c); });
    // A column the user sizes is not written back: the width file of the program folder
    // serves every user of it, and only its keeper changes it.
    connect(encabezado, &QHeaderView::sectionResized, this, [this] { ubicaCombos(); });
    connect(encabezado, &QHeaderView::geometriesChanged, this, [this] { ubicaCombos(); });
    connect(encabezado, &QHeaderView::sectionMoved, this, [this] { ubicaCombos(); });
    connect(ListView1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ubicaCombos(); });
    connect(ListView1, &QTableView::doubleClicked, this, [this] { Aceptar(); });
    connect(CmdNuevo, &QPushButton::clicked, this, [this] { AbreMantenimiento(); });
    connect(CmdTodos, &QPushButton::clicked, this, [this] { m_modelo.invierteMarcas(); });
}

Lib_FrmCons3::~Lib_FrmCons3()
{
    // The list, its header and the search boxes go while the model and the box list
    // they use still stand.
    m_cerrando = true;
    delete picFields;
}

QScrollBar *Lib_FrmCons3::HScroll1() const
{
    return ListView1->horizontalScrollBar();
}

QComboBox *Lib_FrmCons3::combo(int i)
{
    while (CmbSearch.size() <= i) {
        auto *c = new QComboBox(m_tira);
        const int indice = int(CmbSearch.size());
        c->setObjectName(QStringLiteral("CmbSearch%1").arg(indice));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
        c->setProperty("DataField", QStringLiteral("IdArticulo"));
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        connect(c, &QComboBox::editTextChanged, this,
                [this, indice] { busquedaAnticipada(indice); });
        connect(c, &QComboBox::activated, this, [this, indice] { busquedaAnticipada(indice); });
        if (!CmbSearch.isEmpty())
            setTabOrder(CmbSearch.last(), c);
        CmbSearch.append(c);
        m_tira->setFixedHeight(c->sizeHint().height());
    }
    return CmbSearch[i];
}

double Lib_FrmCons3::twipsPorPixel() const
{
    return platform::TwipsPerPixel(*this);
}

int Lib_FrmCons3::AnchoTwips(int columna) const
{
    return int(std::lround(ListView1->horizontalHeader()->sectionSize(columna) * twipsPorPixel()));
}

QString Lib_FrmCons3::RutaAnchos()
{
    return suite::utilGeneral().AgregaBarra(platform::ProgramFolder())
        + QStringLiteral("CONSULTASLEN.QVR");
}

// ---------------------------------------------------------------- loading

void Lib_FrmCons3::Form_Load()
{
    m_cargada = true;
    m_esArticulos = InStr(sql, QStringLiteral("articulos")) > 0;
    Valores = QStringList();
    Cantidades = QStringList();
    m_modelo.Limpia();
    if (Trim(sql).isEmpty()) {
        suite::utilGeneral().PreparaFormulario(this, 0);
        return;
    }
    ado::Recordset rs;
    data::DB_Dll &db = data::gDB();
    platform::RunSteps(
        {
            [&] { sql += u' '; },
            [&] {
                const int p = InStr(sql, QStringLiteral("from"));
                if (p == 0) {
                    m_tablaConsulta.clear();
                    return;
                }
                const int fin = InStr(sql, QStringLiteral(" "), p + 5);
                m_tablaConsulta = Trim(fin > 0 ? sql.mid(p + 3, fin - (p + 4)) : sql.mid(p + 3));
            },
            [&] {
                if (m_consultaInicial.isEmpty())
                    m_consultaInicial = sql;
            },
            [&] { m_consultaBase = sql; },
            [&] {
                db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
            },
            [&] { m_modelo.fijaCasillas(CheckBoxes); },
            [&] { Encolumnar(rs); },
            [&] { Leer(rs, 1, 0); },
            [&] {
                if (OrdenarPorLwv)
                    m_modelo.sort(m_claveOrden, m_orden);
                ListView1->horizontalHeader()->setSortIndicatorShown(OrdenarPorLwv);
                if (OrdenarPorLwv)
                    ListView1->horizontalHeader()->setSortIndicator(m_claveOrden, m_orden);
            },
            [&] {
                if (!Trim(FiltroInicial).isEmpty())
                    combo(0)->setEditText(FiltroInicial);
            },
            [&] { db.CierraRecordset(rs); },
            [&] { AnchosSegunTexto(); },
            [&] { CargarAnchos(); },
            [&] { CalcularAncho(); },
            [&] { suite::utilGeneral().PreparaFormulario(this, 0); },
        },
        errorCarga);
}

void Lib_FrmCons3::Encolumnar(ado::Recordset &rs)
{
    const bool articulos = InStr(sql, QStringLiteral("V_MA_ARTICULOS")) > 0
        || InStr(sql, QStringLiteral("STK_MA_ARTICULOS")) > 0;
    const bool mas10 = ValoresDefault.compare(QLatin1String("@10"), Qt::CaseInsensitive) == 0;
    QStringList encabezados;
    QVector<int> anchos;
    // The letters are measured in the list's bold font, the one its values are shown in:
    // measured in the window's lighter font, as the design measures them, a column of n
    // letters did not hold n letters of the list.
    const QFontMetrics fm(ListView1->font());
    const int tope = fm.horizontalAdvance(QString(60 + (mas10 && !articulos ? 10 : 0), u'X'));
    m_topes.clear();
    int n = 0;
    try {
        // A statement that did not open has no fields to count.
        if (rs.State() != ado::adStateOpen)
            rs.BOF();
        n = rs.fieldCount();
        for (int b = 0; b < n; ++b) {
            ado::Field &f = rs.Fields(b);
            double letras = double(f.DefinedSize());
            if (f.Type() == ado::adCurrency || f.Type() == ado::adNumeric)
                letras = 12;
            QComboBox *c = combo(b);
            c->setProperty("DataField", f.Name());
            c->setVisible(true);
            if (letras >= 60)
                letras = 60;
            QString texto = f.Name();
            if (articulos) {
                for (int k = 1; k <= 8; ++k)
                    if (f.Name().compare(QStringLiteral("PRECIO%1").arg(k), Qt::CaseInsensitive)
                        == 0)
                        texto = startup::Cfg(QStringLiteral("NOM_PCLASE%1").arg(k));
            } else if (mas10) {
                letras += 10;
            }
            const int largo = std::max(0, int(platform::RoundHalfEven(letras)));
            encabezados << texto;
            anchos << fm.horizontalAdvance(QString(largo, u'X'));
            m_topes << std::max(tope, anchos.constLast());
        }
    } catch (const platform::VbError &e) {
        // The columns built so far stay; the later ones get no header.
        platform::logCaught(lcQuery(), "Encolumnar");
        platform::MsgBox(e.Description, platform::vbOKOnly);
        n = int(encabezados.size());
    }
    for (int i = n; i < CmbSearch.size(); ++i)
        CmbSearch[i]->setVisible(false);
    m_columnasActivas = n;
    m_modelo.Comienza(encabezados);
    m_modelo.Termina();
    for (int i = 0; i < n; ++i)
        ListView1->horizontalHeader()->resizeSection(i, anchos[i]);
}

void Lib_FrmCons3::Leer(ado::Recordset &rs, long, long)
{
    // A statement that did not open fails here, and the load's handler tells it.
    if (rs.BOF() && rs.EOF_())
        return;
    const suite::UtilGeneral &util = suite::utilGeneral();
    const ColoresStock colores(rs, StkNivel);
    const bool muestra = MuestraStock.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    const bool colClave = CheckBoxes && rs.hasField(CampoDevuelto);
    m_modelo.Comienza(m_modelo.encabezados());
    bool sigue = true;
    while (sigue && !rs.EOF_()) {
        QColor color;
        // The row's colour is its own step: Ignore adds the row without one.
        if (m_esArticulos) {
            sigue = platform::RunSteps({[&] { color = colores.de(rs, util); }}, errorCarga);
            if (!sigue)
                break;
        }
        try {
            QStringList celdas = celdasDeFila(rs, util);
            const bool marcada =
                colClave && marcadaPorDefecto(rs.value(CampoDevuelto), ValoresDefault);
            m_modelo.AgregaFila(std::move(celdas), marcada, muestra ? color : QColor());
            rs.MoveNext();
        } catch (const platform::VbError &e) {
            const int r = errorCarga(e);
            // Only the move to the next row can fail here (every value has a text): Ignore
            // passes over the row: going on to the loop's test would read it once more
            // and could fail again without end.
            if (r == platform::ActionNext)
                rs.MoveNext();
            else if (r != platform::ActionRetry)
                sigue = false;
        }
    }
    m_modelo.Termina();
}

void Lib_FrmCons3::AnchosSegunTexto()
{
    // The letters of a column's defined size leave out its heading and any value longer
    // than that size: a yes/no column of one letter showed "V..." and "F...", a short
    // column a piece of its name. Each column takes at least its heading and its longest
    // value, as wide as the list draws them, up to the widest column the letters give.
    QHeaderView *h = ListView1->horizontalHeader();
    for (int i = 0; i < m_columnasActivas && i < m_topes.size(); ++i) {
        int ancho = std::max(h->sectionSize(i), h->sectionSizeHint(i));
        const QModelIndex larga = m_modelo.celdaMasLarga(i);
        if (larga.isValid())
            ancho = std::max(ancho,
                             ListView1->sizeHintForIndex(larga).width()
                                 + (ListView1->showGrid() ? 1 : 0)); // the grid line
        h->resizeSection(i, std::min(ancho, m_topes[i]));
    }
}

void Lib_FrmCons3::CargarAnchos()
{
    const QString ruta = RutaAnchos();
    // Read as the other settings files are: a pipe in the file's place is not waited on,
    // and a file another user could have written is not read (the reader tells why).
    const platform::FileContent archivo = platform::readOwnFile(ruta);
    if (archivo.status == platform::FileStatus::Missing)
        return;
    if (m_tablaConsulta.compare(QLatin1String("Stk_ma_articulos"), Qt::CaseInsensitive) == 0)
        m_tablaConsulta = QStringLiteral("VT_MA_ARTICULOS");
    if (!archivo.refusal.isEmpty())
        return;
    if (!archivo.ok()) {
        qCWarning(lcQuery) << "cannot read the width file" << ruta;
        return;
    }
    // Read whole lines only: a last line cut short is left out.
    const QStringList lineas = DesdeAnsi(archivo.data).split(QStringLiteral("\r\n"));
    const int columnas = m_columnasActivas;
    for (const QString &linea : lineas) {
        QString tabla, lista;
        if (!leeLineaAnchos(linea, tabla, lista))
            continue;
        if (tabla.compare(m_tablaConsulta, Qt::CaseInsensitive) != 0)
            continue;
        const QStringList entradas = lista.split(u'|');
        bool completa = true;
        for (int i = 0; i < columnas; ++i) {
            // The i-th entry is the text before the i-th "|".
            if (i >= entradas.size() - 1) {
                completa = false;
                break;
            }
            const double twips = suite::utilGeneral().ConvierteImporte(entradas[i]).toDouble();
            const int px = int(std::lround(twips / twipsPorPixel()));
            if (px >= 0)
                ListView1->horizontalHeader()->resizeSection(i, px);
        }
        if (!completa)
            break;
    }
}

void Lib_FrmCons3::CalcularAncho()
{
    const double tpp = twipsPorPixel();
    ubicaCombos();
    int suma = 0;
    for (int i = 0; i < m_columnasActivas; ++i) {
        const int ancho = ListView1->horizontalHeader()->sectionSize(i);
        // A column narrower than its search box's margin (a 0 in the width file) gives the
        // box no width: the load's handler tells it.
        if (ancho * tpp - 50 < 0)
            throw platform::VbError(380, QStringLiteral("Valor de propiedad no válido"),
                                    QStringLiteral("Lib_FrmCons3"));
        suma += ancho;
    }
    const int lista = suma + int(360 / tpp);
    const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    const int anchoPantalla = pantalla ? pantalla->availableGeometry().width() : 1024;
    // The window's own margins take no part: before it is first shown its list has no
    // width yet, and the window would come out wider than the screen.
    const int ancho = lista + int(360 / tpp) < anchoPantalla ? lista + int(280 / tpp)
                                                             : anchoPantalla - int(480 / tpp);
    resize(std::max(ancho, minimumSizeHint().width()), height());
}

void Lib_FrmCons3::ubicaCombos()
{
    if (m_cerrando)
        return;
    QHeaderView *h = ListView1->horizontalHeader();
    const int x0 = ListView1->frameWidth();
    for (int i = 0; i < CmbSearch.size(); ++i) {
        QComboBox *c = CmbSearch[i];
        if (i >= m_columnasActivas) {
            c->setVisible(m_columnasActivas == 0 && i == 0);
            if (m_columnasActivas == 0 && i == 0)
                c->setGeometry(x0, 0, ListView1->width() - 2 * x0, m_tira->height());
            continue;
        }
        const int x = x0 + h->sectionViewportPosition(i);
        const int ancho = std::max(0, h->sectionSize(i) - 3);
        c->setGeometry(x, 0, ancho, m_tira->height());
    }
}

void Lib_FrmCons3::Form_Unload()
{
    UsarUDBC = false;
    try {
        GrabarAnchos();
    } catch (const platform::VbError &e) {
        // The user is told; the rest of the unloading is skipped and the window closes.
        platform::logCaught(lcQuery(), "Form_Unload: width file");
        platform::MsgBox(e.Description, platform::vbCritical, QStringLiteral("Aviso al Operador"));
        return;
    }
    m_modelo.Limpia();
}

void Lib_FrmCons3::GrabarAnchos()
{
    if (!GrabarCfg || m_tablaConsulta.isEmpty())
        return;
    const QString ruta = RutaAnchos();
    // A width file that cannot be read (a pipe, a folder) is not replaced: its lines for
    // the other tables would be lost; nor is one another user could have written.
    const platform::FileContent anterior = platform::readOwnFile(ruta);
    if (!anterior.refusal.isEmpty())
        throw platform::VbError(75, anterior.refusal);
    if (!anterior.ok() && anterior.status != platform::FileStatus::Missing)
        throw platform::VbError(75,
                                QStringLiteral("No se pudo leer el archivo ") + ruta
                                    + QStringLiteral(" para grabar los anchos de columna"));
    QStringList conservadas;
    for (const QString &linea : DesdeAnsi(anterior.data).split(QStringLiteral("\r\n"))) {
        QString tabla, lista;
        if (leeLineaAnchos(linea, tabla, lista)
            && tabla.compare(m_tablaConsulta, Qt::CaseInsensitive) != 0)
            conservadas << linea;
    }
    QString lista;
    for (int i = 0; i < m_columnasActivas; ++i)
        lista += QString::number(AnchoTwips(i)) + u'|';
    conservadas << QStringLiteral("\"%1\",\"%2\"").arg(m_tablaConsulta, lista);
    QByteArray texto;
    for (const QString &l : conservadas)
        texto += HaciaAnsi(l) + "\r\n";
    // Written whole beside the old file and renamed over it: a failed write costs no more
    // than the widths of this window.
    const platform::FileWrite escrito = platform::writeWholeFile(ruta, texto);
    if (!escrito.ok)
        throw platform::VbError(75, escrito.error);
}

// ---------------------------------------------------------------- searching

int Lib_FrmCons3::IndiceColumna(const QString &Columna) const
{
    const QString buscada = Trim(Columna);
    const QStringList &h = m_modelo.encabezados();
    for (int i = 0; i < h.size(); ++i)
        if (Trim(h[i]).compare(buscada, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

long Lib_FrmCons3::Busqueda(long Clave, const QString &QueValor) const
{
    const int columna = Clave <= 0 ? 0 : int(Clave);
    const QString valor = Trim(QueValor);
    const int n = m_modelo.filas();
    for (int f = 0; f < n; ++f) {
        if (Trim(m_modelo.celda(f, columna)).startsWith(valor, Qt::CaseInsensitive))
            return f + 1;
    }
    return 0;
}

int Lib_FrmCons3::FilaSeleccionada() const
{
    const QModelIndex i = ListView1->currentIndex();
    if (!i.isValid() || !ListView1->selectionModel()->isRowSelected(i.row(), QModelIndex()))
        return -1;
    return i.row();
}

void Lib_FrmCons3::SeleccionaFila(int fila)
{
    const QModelIndex i = m_modelo.index(fila, 0);
    if (!i.isValid())
        return;
    ListView1->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView1->scrollTo(i);
}

void Lib_FrmCons3::busquedaAnticipada(int indice)
{
    const QComboBox *c = CmbSearch.value(indice);
    if (!c)
        return;
    const long clave = suite::utilGeneral().ConvierteEntero(QString::number(indice));
    const long r = Busqueda(clave, Trim(c->currentText()));
    if (r != 0)
        SeleccionaFila(int(r - 1));
}

void Lib_FrmCons3::parteSentencia()
{
    // The statement the engine set (or a new search put back) is split once; one this
    // window built is never read again, so a typed value cannot say where the next goes.
    if (!m_partes)
        m_partes = SentenciaBusqueda::Parte(sql);
}

void Lib_FrmCons3::Refina(int k)
{
    QComboBox *c = CmbSearch.value(k);
    if (!c)
        return;
    parteSentencia();
    const QString base = m_partes->Base();
    QString prefijo;
    if (InStr(base, QStringLiteral("stk_ma_articulos")) > 0)
        prefijo = QStringLiteral("stk_ma_articulos.");
    if (InStr(base, QStringLiteral("v_ma_articulos")) > 0)
        prefijo = QStringLiteral("v_ma_articulos.");
    QString patron;
    // The typed %, _ and [ are found as typed; the blanks (words in order) or the "*" (any
    // run) are the only wildcards the user writes.
    if (CfgUsaConsultaLIKE) {
        patron = u'%' + data::likeText(c->currentText()).replace(u' ', u'%') + u'%';
    } else {
        const QString texto = suite::utilGeneral().Reemplaza(c->currentText(), QStringLiteral("*"),
                                                             QStringLiteral("%"));
        patron = data::likeText(c->currentText()).replace(u'*', u'%') + u'%';
        c->setEditText(texto);
    }
    QString columna = prefijo + NombreEnSentencia(c->property("DataField").toString());
    // A column the statement computes (a query mask may list expressions) is compared as
    // the expression itself: it has no name of its own to compare. A column under an alias
    // is compared by its own name, since the WHERE does not see the alias.
    const QStringList lista = ListaDeSeleccion(base);
    if (lista.size() == m_columnasActivas && k < lista.size()) {
        const QString entrada = lista[k].trimmed();
        const QString nombre = entrada.section(u' ', 0, 0, QString::SectionSkipEmpty);
        if (!EsColumnaSimple(entrada))
            columna = SinAlias(entrada);
        else if (nombre != entrada && nombre != QLatin1String("*"))
            columna = (nombre.contains(u'.') ? QString() : prefijo) + nombre;
    }
    m_partes->AgregaCondicion(columna, patron);
    // What runs is exactly one SELECT, each typed value one literal; a statement that is
    // not is told and runs nothing, and the conditions stay as they were.
    if (const QString falla = m_partes->Falla(); !falla.isEmpty()) {
        m_partes->QuitaUltimaCondicion();
        AvisaConsultaInvalida(m_tablaConsulta, "refined statement", falla);
        return;
    }
    sql = m_partes->Texto();
    c->setEditText(QString());
    m_consultaBase = sql;
    Form_Load();
}

void Lib_FrmCons3::NuevaBusqueda()
{
    if (!Trim(m_consultaInicial).isEmpty()) {
        if (const QString falla = singleSelectFault(m_consultaInicial); !falla.isEmpty()) {
            AvisaConsultaInvalida(m_tablaConsulta, "statement of the new search", falla);
            return;
        }
    }
    sql = m_consultaInicial;
    m_partes.reset();
    Form_Load();
    combo(0)->setFocus();
}

void Lib_FrmCons3::OrdenaColumna(int columna)
{
    if (columna < 0 || columna >= m_modelo.columnas())
        return;
    m_claveOrden = columna;
    m_orden = m_orden == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_modelo.sort(columna, m_orden);
    ListView1->horizontalHeader()->setSortIndicatorShown(true);
    ListView1->horizontalHeader()->setSortIndicator(columna, m_orden);
    const QString texto = m_modelo.encabezados().value(columna);
    if (InStr(texto, QStringLiteral("fecha")) > 0
        || InStr(texto, QStringLiteral("VENCIMIENTO")) > 0)
        OrdenarPorFecha(texto);
}

void Lib_FrmCons3::OrdenarPorFecha(const QString &Cual)
{
    const QString antes = sql;
    // The ORDER BY of an earlier date sort is replaced; one the statement brought is kept.
    parteSentencia();
    if (!m_partes->OrdenFinal().isEmpty())
        m_partes->FijaOrdenFinal(QString());
    if (!m_partes->TieneOrden()) {
        m_claveOrden = 0;
        OrdenarPorLwv = false;
        QString orden = QStringLiteral(" order by ") + NombreEnSentencia(Trim(Cual));
        if (Trim(Cual).compare(QLatin1String("fechahorafinromaneo"), Qt::CaseInsensitive) == 0)
            orden += QStringLiteral(" desc ");
        // The sort is kept with the parts, so a later F5 puts its condition before it and
        // the rows stay in date order.
        m_partes->FijaOrdenFinal(orden);
        if (const QString falla = m_partes->Falla(); !falla.isEmpty()) {
            m_partes->FijaOrdenFinal(QString());
            AvisaConsultaInvalida(m_tablaConsulta, "date-sorted statement", falla);
            return;
        }
        sql = m_partes->Texto();
    }
    Form_Load();
    // The statement is the one before the click again; the rows keep the date order.
    sql = antes;
}

// ---------------------------------------------------------------- choice

QString Lib_FrmCons3::valorDeColumna(int fila, int indice) const
{
    return m_modelo.celda(fila, indice - 1);
}

void Lib_FrmCons3::Aceptar()
{
    // Each step under the handler: Retry takes it again, Ignore goes on with the next, any
    // other answer leaves the window open.
    const auto manejador = [](const platform::VbError &e) {
        return data::TratamientoErrores(e, std::nullopt, QStringLiteral("HScroll1_Change"));
    };
    if (CheckBoxes) {
        int indice = 0;
        platform::RunSteps({
                               [&] {
                                   if (CampoDevuelto.isEmpty())
                                       CampoDevuelto = m_modelo.encabezados().value(0);
                               },
                               [&] { indice = IndiceColumna(CampoDevuelto); },
                               [&] {
                                   if (!Valores)
                                       Valores = QStringList();
                                   for (int f = 0; f < m_modelo.filas(); ++f)
                                       if (m_modelo.marcada(f))
                                           Valores->append(indice > 0 ? valorDeColumna(f, indice)
                                                                      : QString());
                               },
                               [&] { accept(); },
                           },
                           manejador);
        return;
    }
    const int fila = FilaSeleccionada();
    QString valor;
    bool tomado = false;
    platform::RunSteps({
                           [&] {
                               if (fila < 0 || !CmpsDevueltos)
                                   return;
                               if (!Valores)
                                   Valores = QStringList();
                               for (const QString &nombre : *CmpsDevueltos) {
                                   if (const int i = IndiceColumna(nombre); i > 0) {
                                       valor = valorDeColumna(fila, i);
                                       tomado = true;
                                   }
                                   Valores->append(valor);
                               }
                           },
                           [&] {
                               if (fila < 0 || Trim(CampoDevuelto).isEmpty())
                                   return;
                               if (const int i = IndiceColumna(CampoDevuelto); i > 0) {
                                   valor = valorDeColumna(fila, i);
                                   tomado = true;
                               }
                           },
                           [&] {
                               // No row chosen: nothing is returned.
                               if (fila >= 0)
                                   ValorDevuelto = tomado ? valor : QString();
                           },
                           [&] { accept(); },
                       },
                       manejador);
}

void Lib_FrmCons3::InformaFaltante()
{
    if (!m_esArticulos)
        return;
    const int fila = FilaSeleccionada();
    if (fila < 0)
        return;
    const int iCodigo = IndiceColumna(QStringLiteral("idarticulo"));
    const int iDescripcion = IndiceColumna(QStringLiteral("Descripcion"));
    const QString codigo = iCodigo > 0 ? valorDeColumna(fila, iCodigo) : QString();
    const QString descripcion = iDescripcion > 0 ? valorDeColumna(fila, iDescripcion) : QString();
    const int r = platform::MsgBox(
        QStringLiteral("Desea informar el articulo ") + Trim(codigo) + u' ' + Trim(descripcion)
            + QStringLiteral("\r\ncomo un faltante de stock?"),
        platform::vbYesNo | platform::vbQuestion, QStringLiteral("Atención!"));
    if (r != platform::vbYes)
        return;
    data::DB_Dll &db = data::gDB();
    const QString usuario =
        startup::gUsuarioActivo.isEmpty() ? db.gUsuario : startup::gUsuarioActivo;
    const suite::UtilGeneral &util = suite::utilGeneral();
    db.EjecutaConsultaSQL(
        QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora, IdArticulo, Descripcion, Usuario) "
                       "VALUES (%1, %2, %3, %4)")
            // Now as yyyy-mm-ddThh:mm:ss, which every server reads alike: the day-first
            // text was read month first by a login whose date order is (us_english).
            .arg(util.FechaSQL(platform::NowCutTo(1)),
                 data::quotedLiteral(util.AlineaDerecha(codigo, 25)),
                 data::quotedLiteral(Trim(descripcion)), data::quotedLiteral(usuario)));
}

void Lib_FrmCons3::AbreMantenimiento()
{
    const QString tabla = Trim(m_tablaConsulta);
    auto es = [&](const char *nombre) {
        return tabla.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
    };
    // The table's own maintenance program; the generic table program for the rest.
    QString programa = QStringLiteral("V_TA_TABLAS"), parametro = tabla;
    if (es("VT_CLIENTES") || es("VT_PROVEEDORES")) {
        programa = QStringLiteral("V_MA_CLIENTES");
        parametro = es("VT_CLIENTES") ? QStringLiteral("1") : QStringLiteral("0");
    } else if (es("V_TA_Tecnicos")) {
        programa = QStringLiteral("V_TA_Tecnicos");
        parametro.clear();
    } else if (es("V_TA_VENDEDORES")) {
        programa = QStringLiteral("V_TA_VENDEDORES");
        parametro.clear();
    } else if (es("V_MA_ARTICULOS") || es("VT_MA_ARTICULOS")) {
        programa = QStringLiteral("V_MA_ARTICULOS");
        parametro.clear();
    }
    try {
        qint64 tarea = 0;
        startup::LlamarPrograma(QStringLiteral("SHELL:") + programa, parametro, tarea);
    } catch (const platform::VbError &) {
        platform::logCaught(lcQuery(), "CmdNuevo_Click");
    }
}

// ---------------------------------------------------------------- option lists

void Lib_FrmCons3::PreparaLista(const QString &titulo, bool casillas)
{
    setWindowTitle(titulo);
    CmdNueva->setVisible(false);
    OrdenarPorLwv = true;
    sql.clear();
    gConnString.clear();
    CampoDevuelto = titulo;
    CheckBoxes = casillas;
    m_modelo.fijaCasillas(casillas);
    m_columnasActivas = 1;
    m_modelo.Comienza({titulo});
    m_modelo.Termina();
    combo(0)->setProperty("DataField", titulo);
    combo(0)->setVisible(true);
}

void Lib_FrmCons3::AgregaOpcion(const QString &texto, bool marcada)
{
    m_modelo.AgregaFila({texto}, marcada);
}

void Lib_FrmCons3::AjustaAnchoLista(int caracteres)
{
    const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    const int anchoPantalla = pantalla ? pantalla->availableGeometry().width() : 1024;
    const int ancho = int(caracteres * 120 / twipsPorPixel());
    resize(std::max(std::min(ancho, anchoPantalla), minimumSizeHint().width()), height());
    ListView1->horizontalHeader()->setStretchLastSection(true);
    ubicaCombos();
}

// ---------------------------------------------------------------- keys

void Lib_FrmCons3::resizeEvent(QResizeEvent *ev)
{
    QDialog::resizeEvent(ev);
    ubicaCombos();
}

void Lib_FrmCons3::showEvent(QShowEvent *ev)
{
    // Shown without a load first (the engine loads before it shows): the statement loads now.
    if (!m_cargada && !sql.isEmpty())
        Form_Load();
    QDialog::showEvent(ev);
    ubicaCombos();
    // The user types at once in the current search box: the first until another is chosen.
    if (m_columnasActivas > 0)
        combo(std::clamp(m_comboActual, 0, m_columnasActivas - 1))->setFocus();
}

bool Lib_FrmCons3::eventFilter(QObject *obj, QEvent *ev)
{
    if (m_cerrando)
        return false;
    if (ev->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        if (obj == ListView1) {
            teclaLista(k);
            return k->isAccepted();
        }
        for (int i = 0; i < CmbSearch.size(); ++i)
            if (obj == CmbSearch[i] || obj == CmbSearch[i]->lineEdit())
                return searchBoxKey(*k, *ListView1, [this, i] { Refina(i); });
    } else if (ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut) {
        for (int i = 0; i < CmbSearch.size(); ++i) {
            if (obj != CmbSearch[i] && obj != CmbSearch[i]->lineEdit())
                continue;
            const bool entra = ev->type() == QEvent::FocusIn;
            if (entra)
                m_comboActual = i;
            platform::PaintFocus(CmbSearch[i]->lineEdit(), entra);
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void Lib_FrmCons3::tecleaEnCombo(const QString &texto, bool borra)
{
    QComboBox *c = combo(std::clamp(m_comboActual, 0, int(CmbSearch.size()) - 1));
    QString actual = c->currentText();
    if (borra)
        actual.chop(1);
    else
        actual += texto;
    c->setFocus();
    c->setEditText(actual);
}

int Lib_FrmCons3::cantidadColumna() const
{
    return IndiceColumna(kCantidad) - 1;
}

void Lib_FrmCons3::teclaLista(QKeyEvent *k)
{
    const int tecla = k->key();
    k->accept();
    try {
        if (tecla == Qt::Key_Space && CheckBoxes) {
            const int f = FilaSeleccionada();
            if (f >= 0)
                m_modelo.fijaMarcada(f, !m_modelo.marcada(f));
            return;
        }
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Aceptar();
            return;
        }
        if (UsaCantidades && (tecla == Qt::Key_Insert || tecla == Qt::Key_Delete)) {
            const int f = FilaSeleccionada();
            const int c = cantidadColumna();
            // Without a row or a quantity column there is nothing to change.
            if (f >= 0 && c >= 0)
                cambiaCantidad(m_modelo, f, c, tecla, k->modifiers());
            return;
        }
        // Backspace takes the last character off: appending the control character of code 8
        // would leave a text that no row ever matches.
        if (tecla == Qt::Key_Backspace) {
            tecleaEnCombo(QString(), true);
            return;
        }
        const bool teclado = k->modifiers() & Qt::KeypadModifier;
        if (const auto texto = textoTecleado(tecla, teclado, k->text())) {
            tecleaEnCombo(*texto, false);
            return;
        }
    } catch (const platform::VbError &e) {
        data::TratamientoErrores(e, std::nullopt, QStringLiteral("ListView1_KeyDown"));
        return;
    }
    k->ignore();
}

} // namespace query
