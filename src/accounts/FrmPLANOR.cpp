// The main window's controls and layout, its set-up, the panel's reset and enabling, the
// two modes with the command bar following them, and the closing procedure.

#include "FrmPLANOR.h"

#include "platform/LimiteTecleo.h"
#include "ListaTitulos.h"
#include "Log.h"
#include "RegistroCuenta.h"

#include "commandbar/UtilVex.h"
#include "data/DB_Dll.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Runtime.h"
#include "platform/Text.h"
#include "platform/Vb.h"
#include "platform/WindowPlacement.h"
#include "rules/ArbolCuentas.h"
#include "rules/VistaArbolCuentas.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "startup/UtilVentanas.h"
#include "startup/VentanasDetalle.h"
#include "suite/Abandono.h"
#include "suite/ArchivoIni.h"
#include "suite/UtilGeneral.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace accounts {

namespace {

QPointer<FrmPLANOR> g_instancia;

// Tool-tip texts of the tool-bar buttons 1 to 7; the handler tells the buttons apart by
// them, so they are the system's own texts (button 6 ends in a blank).
const char *const kTextosBotones[8] = {
    nullptr,
    "Actualizar Jerarquías de Cuentas",
    "Datos Adicionales",
    "Manual de Cuentas",
    "Centros de Costos",
    "Jerarquías de Cuentas",
    "Adjuntar Jerarquías ",
    "Actualizar Cash Flow",
};

// A step of the panel's reset that fails is passed over; the log keeps what failed.
int skipResetStep(const platform::VbError &e)
{
    qCWarning(lcAccounts) << "LimpiaPantalla: step skipped:" << e.Number << e.Description;
    return platform::ActionNext;
}

QLabel *nuevaEtiqueta(QWidget *padre, const QString &texto, const char *nombre)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QLatin1String(nombre));
    return l;
}

// A code box holds digits and the level separator, which the fonts do not kern: its text
// is laid out without the shaper, which cost more than the rest of showing a new code.
void sinShaping(QWidget *caja)
{
    QFont f = caja->font();
    f.setStyleStrategy(QFont::PreferNoShaping);
    caja->setFont(f);
}

QCheckBox *nuevaCaja(QWidget *padre, const QString &texto, const char *nombre)
{
    auto *c = new QCheckBox(texto, padre);
    c->setObjectName(QLatin1String(nombre));
    return c;
}

} // namespace

// ---- The program's instance ----------------------------------------------------------

FrmPLANOR &FrmPLANOR::instancia()
{
    if (!g_instancia) {
        g_instancia = new FrmPLANOR;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
        g_instancia->Form_Load();
    }
    return *g_instancia;
}

bool FrmPLANOR::existe()
{
    return !g_instancia.isNull();
}

// ---- Controls and layout ---------------------------------------------------------------

FrmPLANOR::FrmPLANOR(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmPLANOR"));
    setWindowTitle(QStringLiteral("Actualización Plan General de Cuentas"));
    // A fixed dialog border: a close box and no minimise or maximise button. Window managers
    // draw those two on any plain window whatever its hints say, and then they do nothing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    construyeControles();
    conectaAtributos();
    conectaCodigo();
    conectaBusquedas();
    conectaGrilla();
    conectaCambios();
    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
    // The windows opened from this one open over it, on the screen.
    platform::InstallWindowPlacement();
}

FrmPLANOR::~FrmPLANOR()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

int FrmPLANOR::twips(double t) const
{
    return platform::TwipsToPixels(t, *this);
}

QLineEdit *FrmPLANOR::txt(int Index) const
{
    return Index >= 0 && Index < txtfields.size() ? qobject_cast<QLineEdit *>(txtfields[Index])
                                                  : nullptr;
}

void FrmPLANOR::construyeControles()
{
    auto *centro = new QWidget(this);
    auto *fila = new QHBoxLayout(centro);
    fila->setContentsMargins(twips(60), twips(60), twips(60), twips(30));
    fila->setSpacing(twips(90));

    auto *arbol = new rules::VistaArbolCuentas(centro);
    TreeV = arbol;
    TreeV->setObjectName(QStringLiteral("TreeV"));
    ModeloArbol = new rules::AccountTreeModel(this);
    TreeV->setModel(ModeloArbol);
    TreeV->setHeaderHidden(true);
    // A chart has tens of thousands of accounts: rows of one height, and a column wide
    // enough for a code and a long name that scrolls sideways, so no layout measures every
    // node.
    TreeV->setUniformRowHeights(true);
    TreeV->header()->setStretchLastSection(false);
    TreeV->header()->setSectionResizeMode(QHeaderView::Interactive);
    TreeV->header()->resizeSection(0, twips(9000));
    TreeV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeV->setMinimumWidth(twips(4335));
    connect(arbol, &rules::VistaArbolCuentas::NodeClick, this,
            [this](const QModelIndex &nodo) { TreeV_NodeClick(nodo); });
    connect(ModeloArbol, &rules::AccountTreeModel::expandRequested, TreeV, &QTreeView::expand);
    fila->addWidget(TreeV, 0);

    auto *derecha = new QVBoxLayout;
    derecha->setSpacing(twips(60));
    fila->addLayout(derecha, 1);

    UtilVex1 = new commandbar::UtilVex(centro);
    UtilVex1->setObjectName(QStringLiteral("UtilVex1"));
    // The design data stored with the window: item height, colours and item states.
    UtilVex1->ReadProperties(commandbar::UtilVex::DatosDisenoHost());
    UtilVex1->setFixedHeight(twips(855));
    UtilVex1->setMinimumWidth(twips(7455));
    // A click on the bar leaves the focus where it is: leaving the code box of a loaded
    // account reads the row again, which would drop the edits a click on GRABAR saves.
    UtilVex1->setFocusPolicy(Qt::NoFocus);
    connect(UtilVex1, &commandbar::UtilVex::click, this,
            [this](QString &t) { UtilVex1_Click(t); });
    // The bar's keys reach it through the window's key preview (teclaPulsada), which hands
    // every key on to the focused control as well.
    derecha->addWidget(UtilVex1);

    auto *filaCodigo = new QHBoxLayout;
    LblTitulo[14] = nuevaEtiqueta(centro, QStringLiteral("Código...........:"), "LblTitulo14");
    TxtCodigo = new QLineEdit(centro);
    TxtCodigo->setObjectName(QStringLiteral("TxtCodigo"));
    TxtCodigo->setProperty(suite::UtilForm::PropTag, QStringLiteral("PLANOR"));
    // The limit stops typing only: the dashed code of a long structure is longer.
    platform::LimitaTecleo(TxtCodigo, 15);
    sinShaping(TxtCodigo);
    TxtCodigo->setMinimumWidth(twips(2400));
    LblTitulo[14]->setBuddy(TxtCodigo);
    filaCodigo->addWidget(LblTitulo[14]);
    filaCodigo->addWidget(TxtCodigo);
    filaCodigo->addStretch(1);
    derecha->addLayout(filaCodigo);

    SSTab1 = new QTabWidget(centro);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(construyePanelGeneral(), QStringLiteral("Datos Generales"));
    SSTab1->addTab(construyePanelMasDatos(), QStringLiteral("Mas Datos"));
    // Another tab leaves the custom-field grid's edit box: its text goes into its cell.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (TxtEdit)
            confirmaEdicion();
    });
    derecha->addWidget(SSTab1, 1);

    construyeBarraHerramientas();
    derecha->addWidget(Tbar);

    // The look-up controls float over the panel, hidden until a code box asks for them.
    BusquedaCodigo1 = new lookup::BusquedaCodigo(centro);
    BusquedaCodigo1->setObjectName(QStringLiteral("BusquedaCodigo1"));
    BusquedaCodigo1->hide();
    BusquedaCodigo2 = new lookup::BusquedaCodigo(centro);
    BusquedaCodigo2->setObjectName(QStringLiteral("BusquedaCodigo2"));
    BusquedaCodigo2->hide();

    setCentralWidget(centro);
    construyeBarraEstado();

    auto *skin = new startup::SkinFramework(this);
    skin->setObjectName(QStringLiteral("SkinFramework1"));

    // The design's client area, 11580 x 6960 twips, or more when the text needs it; fixed
    // once the lists are filled (fijaTamano).
    resize(QSize(twips(11580), twips(6960)).expandedTo(sizeHint()));
}

void FrmPLANOR::fijaTamano()
{
    // A fixed dialog border: the window keeps one size. It is taken with every control the
    // panel may show in view and its lists filled, so that none shown later needs more room
    // (the window would otherwise grow, and never shrink back).
    std::vector<QWidget *> mostrados;
    for (QWidget *c : {static_cast<QWidget *>(CmbIndices), static_cast<QWidget *>(LblTitulo[4]),
                       static_cast<QWidget *>(CmbMoneda), static_cast<QWidget *>(LblTitulo[12]),
                       static_cast<QWidget *>(chkTarjeta),
                       static_cast<QWidget *>(lblCodTarjetaConcAuto), txtfields[4]}) {
        if (c->isHidden()) {
            c->setVisible(true);
            mostrados.push_back(c);
        }
    }
    centralWidget()->layout()->activate();
    setFixedSize(QSize(twips(11580), twips(6960)).expandedTo(sizeHint()));
    for (auto c = mostrados.rbegin(); c != mostrados.rend(); ++c)
        (*c)->setVisible(false);
}

// The panel's groups of controls, made in the order of the focus chain they form.

void FrmPLANOR::construyeCajas(QWidget *Frame1)
{
    // The text boxes form one control array; each names its column of the account table.
    const struct {
        const char *campo;
        const char *tag;
        int largo;
    } cajas[5] = {
        {"DESCRIPCION", "", 500},        {"Codigo", "PLANOR", 15},
        {"CodigoOpcional", "", 15},      {"CuentaPrincipal", "PLANOR", 15},
        {"CodTarjeta_ConcAuto", "", 15},
    };
    for (int i = 0; i < 5; ++i) {
        auto *e = new QLineEdit(Frame1);
        e->setObjectName(QStringLiteral("txtfields%1").arg(i));
        e->setProperty(suite::UtilForm::PropDataField, QLatin1String(cajas[i].campo));
        e->setProperty(suite::UtilForm::PropTag, QLatin1String(cajas[i].tag));
        platform::LimitaTecleo(e, cajas[i].largo);
        txtfields << e;
    }
    sinShaping(txtfields[1]);
}

void FrmPLANOR::construyeListaTitulos(QWidget *Frame1)
{
    auto *titulos = new ListaTitulos(Frame1);
    Combo1 = titulos;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Its empty entry alone until the load reads the titles.
    const auto cambiada = [this] {
        m_entradasTitulo.reset();
        m_titulosLeidos.reset();
    };
    for (auto senal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(Combo1->model(), senal, this, cambiada);
    connect(Combo1->model(), &QAbstractItemModel::modelReset, this, cambiada);
    connect(Combo1->model(), &QAbstractItemModel::dataChanged, this, cambiada);
}

// The account-type pair, laid out side by side, and the check digit with its caption.
QLayout *FrmPLANOR::construyeTipoCuenta(QWidget *Frame1)
{
    LblTitulo[3] = nuevaEtiqueta(Frame1, QStringLiteral("Tipo de Cuenta"), "LblTitulo3");
    OptTipoCuenta[0] = new QRadioButton(QStringLiteral("Imputable"), Frame1);
    OptTipoCuenta[0]->setObjectName(QStringLiteral("OptTipoCuenta0"));
    OptTipoCuenta[1] = new QRadioButton(QStringLiteral("Título"), Frame1);
    OptTipoCuenta[1]->setObjectName(QStringLiteral("OptTipoCuenta1"));
    auto *tipos = new QHBoxLayout;
    tipos->addWidget(OptTipoCuenta[0]);
    tipos->addWidget(OptTipoCuenta[1]);
    tipos->addStretch(1);
    LblTitulo[5] = nuevaEtiqueta(Frame1, QStringLiteral("Dígito Verificador"), "LblTitulo5");
    LblDV = nuevaEtiqueta(Frame1, QStringLiteral("0"), "LblDV");
    LblDV->setAutoFillBackground(true);
    LblDV->setBackgroundRole(QPalette::ToolTipBase);
    LblDV->setForegroundRole(QPalette::ToolTipText);
    LblDV->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LblDV->setAlignment(Qt::AlignCenter);
    LblDV->setMinimumWidth(twips(600));
    return tipos;
}

QWidget *FrmPLANOR::construyePanelGeneral()
{
    auto *pagina = new QWidget;
    auto *marco = new QVBoxLayout(pagina);
    auto *Frame1 = new QFrame(pagina);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    marco->addWidget(Frame1);
    marco->addStretch(1);
    auto *g = new QGridLayout(Frame1);
    g->setHorizontalSpacing(twips(120));
    g->setVerticalSpacing(twips(60));

    construyeCajas(Frame1);

    int r = 0;
    LblTitulo[1] = nuevaEtiqueta(Frame1, QStringLiteral("Nombre..........:"), "LblTitulo1");
    g->addWidget(LblTitulo[1], r, 0);
    g->addWidget(txtfields[0], r++, 1, 1, 4);

    LblTitulo[0] = nuevaEtiqueta(Frame1, QStringLiteral("Código...........:"), "LblTitulo0");
    LblTitulo[10] = nuevaEtiqueta(Frame1, QStringLiteral("Cod.Opcional"), "LblTitulo10");
    txtfields[1]->setMinimumWidth(twips(1800));
    g->addWidget(LblTitulo[0], r, 0);
    g->addWidget(txtfields[1], r, 1);
    g->addWidget(LblTitulo[10], r, 2, Qt::AlignRight);
    g->addWidget(txtfields[2], r++, 3, 1, 2);

    LblTitulo[13] = nuevaEtiqueta(Frame1, QStringLiteral("Cuenta Madre"), "LblTitulo13");
    construyeListaTitulos(Frame1);
    g->addWidget(LblTitulo[13], r, 0);
    g->addWidget(Combo1, r++, 1, 1, 4);

    QLayout *tipos = construyeTipoCuenta(Frame1);
    g->addWidget(LblTitulo[3], r, 0);
    g->addLayout(tipos, r, 1);
    g->addWidget(LblTitulo[5], r, 2, Qt::AlignRight);
    g->addWidget(LblDV, r++, 3, Qt::AlignLeft);

    LblTitulo[2] = nuevaEtiqueta(Frame1, QStringLiteral("Ajustable"), "LblTitulo2");
    CHKAjustable = nuevaCaja(Frame1, QStringLiteral("No"), "CHKAjustable");
    LblTitulo[4] = nuevaEtiqueta(Frame1, QStringLiteral("Indice Utilizado"), "LblTitulo4");
    CmbIndices = new QComboBox(Frame1);
    CmbIndices->setObjectName(QStringLiteral("CmbIndices"));
    // The lists take the room of their entries as filled, not as first shown: the window's
    // fixed size is taken with them filled.
    CmbIndices->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CmbIndices->setMinimumWidth(twips(2400));
    g->addWidget(LblTitulo[2], r, 0);
    g->addWidget(CHKAjustable, r, 1);
    g->addWidget(LblTitulo[4], r, 2, Qt::AlignRight);
    g->addWidget(CmbIndices, r++, 3, 1, 2);

    Label1 = nuevaEtiqueta(Frame1, QStringLiteral("Bienes de Uso"), "Label1");
    ChkBdu = nuevaCaja(Frame1, QStringLiteral("No"), "ChkBdu");
    ChkBdu->setEnabled(false);
    g->addWidget(Label1, r, 0);
    g->addWidget(ChkBdu, r++, 1);

    LblTitulo[8] = nuevaEtiqueta(Frame1, QStringLiteral("Tipo de Cuenta"), "LblTitulo8");
    CmbMP = new QComboBox(Frame1);
    CmbMP->setObjectName(QStringLiteral("CmbMP"));
    CmbMP->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chkTarjeta = nuevaCaja(Frame1, QStringLiteral("No pide datos de la tarjeta."), "chkTarjeta");
    g->addWidget(LblTitulo[8], r, 0);
    g->addWidget(CmbMP, r, 1);
    g->addWidget(chkTarjeta, r++, 2, 1, 3);

    LblTitulo[12] = nuevaEtiqueta(Frame1, QStringLiteral("Moneda"), "LblTitulo12");
    CmbMoneda = new QComboBox(Frame1);
    CmbMoneda->setObjectName(QStringLiteral("CmbMoneda"));
    CmbMoneda->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    g->addWidget(LblTitulo[12], r, 0);
    g->addWidget(CmbMoneda, r++, 1);

    lblCodTarjetaConcAuto = nuevaEtiqueta(
        Frame1, QStringLiteral("Código para conciliación automática: (Tarjeta o Datanet)"),
        "lblCodTarjetaConcAuto");
    auto *conciliacion = new QHBoxLayout;
    conciliacion->addWidget(lblCodTarjetaConcAuto);
    conciliacion->addWidget(txtfields[4]);
    conciliacion->addStretch(1);
    lblCodTarjetaConcAuto->hide();
    txtfields[4]->hide();
    chkTarjeta->hide();
    g->addLayout(conciliacion, r++, 0, 1, 5);

    LblTitulo[9] = nuevaEtiqueta(
        Frame1, QStringLiteral("Habilitado para el Módulo de Caja y Bancos?"), "LblTitulo9");
    ChkCyB = nuevaCaja(Frame1, QStringLiteral("No"), "ChkCyB");
    auto *cyb = new QHBoxLayout;
    cyb->addWidget(LblTitulo[9]);
    cyb->addWidget(ChkCyB);
    cyb->addStretch(1);
    g->addLayout(cyb, r++, 0, 1, 5);

    LblTitulo[11] = nuevaEtiqueta(Frame1, QStringLiteral("Cuenta Relacionada:"), "LblTitulo11");
    LblDescRelacionado = nuevaEtiqueta(Frame1, QStringLiteral("..."), "LblDescRelacionado");
    // A long name of the related account is cut at the window's edge, not given more room.
    LblDescRelacionado->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    g->addWidget(LblTitulo[11], r, 0);
    g->addWidget(txtfields[3], r, 1);
    g->addWidget(LblDescRelacionado, r++, 2, 1, 3);

    chkCCostos = nuevaCaja(Frame1, QStringLiteral("&Usa Centros de Costos"), "chkCCostos");
    g->addWidget(chkCCostos, r++, 0, 1, 2);

    LblTitulo[6] = nuevaEtiqueta(Frame1, QStringLiteral("Pide Vencimiento"), "LblTitulo6");
    ChkVto = nuevaCaja(Frame1, QStringLiteral("No"), "ChkVto");
    LblTitulo[7] = nuevaEtiqueta(Frame1, QStringLiteral("Bloqueada"), "LblTitulo7");
    ChkBloqueo = nuevaCaja(Frame1, QStringLiteral("No"), "ChkBloqueo");
    g->addWidget(LblTitulo[6], r, 0);
    g->addWidget(ChkVto, r, 1);
    g->addWidget(LblTitulo[7], r, 2, Qt::AlignRight);
    g->addWidget(ChkBloqueo, r++, 3);

    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    return pagina;
}

QWidget *FrmPLANOR::construyePanelMasDatos()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    MSFlexGrid1 = new QTableWidget(0, 2, pagina);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor")});
    // Both columns 2,000 twips wide, as the design has them: a custom field's name shows
    // whole ("P_Observaciones").
    for (int c = 0; c < 2; ++c)
        MSFlexGrid1->setColumnWidth(c, twips(2000));
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(MSFlexGrid1, 1);
    TxtEdit = new QLineEdit(MSFlexGrid1->viewport());
    TxtEdit->setObjectName(QStringLiteral("TxtEdit"));
    TxtEdit->hide();

    Picture1 = new QWidget(pagina);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto *libros = new QVBoxLayout(Picture1);
    const char *const captions[3] = {"Ningún Libro de I.V.A.", "Asignar a Libro de I.V.A. Compras",
                                     "Asignar a Libro de I.V.A. Ventas"};
    const char *const tags[3] = {"", "Libro_Iva_Compras", "Libro_Iva_Ventas"};
    for (int i = 0; i < 3; ++i) {
        optLibros[i] = new QRadioButton(QString::fromUtf8(captions[i]), Picture1);
        optLibros[i]->setObjectName(QStringLiteral("optLibros%1").arg(i));
        optLibros[i]->setProperty(suite::UtilForm::PropTag, QLatin1String(tags[i]));
        // Hidden and disabled at design; nothing shows them.
        optLibros[i]->setEnabled(false);
        optLibros[i]->hide();
        libros->addWidget(optLibros[i]);
    }
    optLibros[0]->setChecked(true);
    v->addWidget(Picture1);
    return pagina;
}

void FrmPLANOR::construyeBarraHerramientas()
{
    Tbar = new QToolBar(this);
    Tbar->setObjectName(QStringLiteral("Tbar"));
    Tbar->setMovable(false);
    Tbar->setFloatable(false);
    Tbar->setMinimumHeight(twips(420));
    Tbar->setIconSize(QSize(twips(300), twips(300)));
    const QStyle::StandardPixmap iconos[8] = {
        QStyle::SP_CustomBase,         QStyle::SP_BrowserReload, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogInfoView, QStyle::SP_DirIcon,       QStyle::SP_FileDialogListView,
        QStyle::SP_DialogApplyButton,  QStyle::SP_ArrowForward,
    };
    for (int i = 1; i <= 7; ++i) {
        const QString texto = QString::fromUtf8(kTextosBotones[i]);
        Boton[i] = Tbar->addAction(startup::IconoEstandar(style(), iconos[i]), texto);
        Boton[i]->setObjectName(QStringLiteral("Boton%1").arg(i));
        Boton[i]->setToolTip(texto);
    }
    // "Adjuntar Jerarquías " is a two-state button.
    Boton[6]->setCheckable(true);
    connect(Tbar, &QToolBar::actionTriggered, this, [this](QAction *a) { Tbar_ButtonClick(a); });
}

void FrmPLANOR::construyeBarraEstado()
{
    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    for (const char *clave : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "MENSAJE"}) {
        auto *p = new QLabel(sbStatusBar);
        p->setObjectName(QLatin1String(clave));
        p->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        const bool mensaje = QLatin1String(clave) == QLatin1String("MENSAJE");
        sbStatusBar->addPermanentWidget(p, mensaje ? 1 : 0);
    }
    setStatusBar(sbStatusBar);
}

QLabel *FrmPLANOR::Panel(const QString &clave) const
{
    return sbStatusBar->findChild<QLabel *>(clave);
}

rules::KXDLL &FrmPLANOR::oReglas()
{
    if (!m_reglas)
        m_reglas = std::make_unique<rules::KXDLL>();
    return *m_reglas;
}

void FrmPLANOR::releeNiveles()
{
    // The level widths are read again whenever the panel is cleared, so a change made at
    // another workstation is seen from the next account on.
    startup::refreshLevelStructure();
}

// ---- Set-up ------------------------------------------------------------------------------

void FrmPLANOR::Form_Load()
{
    // A skin that cannot be loaded leaves the window with the platform's look.
    try {
        startup::AplicaSkin(this);
    } catch (const platform::VbError &e) {
        qCInfo(lcAccounts) << "skin not applied:" << e.Description;
    }
    suite::utilGeneral().PreparaFormulario(this, 0);
    startup::PersonalizaForm(this);
    releeNiveles();
    BusquedaCodigo1->hide();
    BusquedaCodigo2->hide();
    {
        // The reset's read of the titles is left to the load's last step: the tree built in
        // between empties the list, so that read was thrown away. At 200,000 accounts it
        // was 4,123 titles read and listed: 2.4 ms of a 124 ms start (means of 60 starts).
        const QScopedValueRollback<bool> titulosAlFinal(m_titulosTrasCarga, true);
        LimpiaPantalla();
    }
    AbrirTabla();
    {
        // Pressed from code: no button click.
        const QSignalBlocker sinClick(Tbar);
        Boton[6]->setChecked(true);
    }
    // The window always opens with the tree attached, whatever the INI file says.
    Treev_Estado(true);

    Boton[7]->setVisible(kMuestraCashFlow);
    const bool bienes =
        kMuestraBienesDeUso && platform::IsYes(startup::Cfg(QStringLiteral("USA BIENES DE USO")));
    Label1->setVisible(bienes);
    ChkBdu->setVisible(bienes);

    const int iCodigo = suite::utilForm().IndiceCampo(QStringLiteral("CODIGO"), txtfields);
    if (QLineEdit *codigo = txt(iCodigo))
        codigo->clear();

    const bool digito = platform::IsYes(startup::Cfg(QStringLiteral("USADIGITOVERIFICADOR")));
    LblDV->setVisible(digito);
    LblTitulo[5]->setVisible(digito);

    Boton[4]->setVisible(platform::IsYes(startup::Cfg(QStringLiteral("USACCOSTO"))));

    ++m_fijandoPorCodigo;
    startup::CargaMonedas(CmbMoneda);
    --m_fijandoPorCodigo;
    monedaInicial();

    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM TA_CCOSTO"), rs);
    if (rs.State() == ado::adStateClosed || rs.EOF_()) {
        chkCCostos->setEnabled(false);
        chkCCostos->setChecked(false);
        chkCCostos->setProperty(suite::UtilForm::PropTag, QStringLiteral("VACIO"));
    } else {
        CCostoDefault = NuloComoVacio(rs.value(QStringLiteral("Codigo")));
        chkCCostos->setProperty(suite::UtilForm::PropTag, QString());
    }
    db.CierraRecordset(rs);

    TituloClientesBonos = startup::Cfg(QStringLiteral("TituloClientesBonos"));
    TituloClientesMutuales = startup::Cfg(QStringLiteral("TituloClientesMutuales"));
    startup::ActualizaBarraEstado(sbStatusBar, QString());
    CargaComboTitulo();
    fijaTamano();
}

// ---- Panel reset and modes ---------------------------------------------------------------

std::optional<platform::VbError> FrmPLANOR::LimpiaPantalla()
{
    // A box the reset empties and disables loses the focus: that is no leaving of the box
    // by the user, and an emptied code box is no code to check.
    const QScopedValueRollback<bool> sinSalidas(m_validandoCampos, true);
    const auto &uf = suite::utilForm();
    std::optional<platform::VbError> nivelesSinLeer;
    platform::RunSteps(
        {
            [&] {
                // No account is in the panel any more: no code, nothing unsaved.
                m_editor.clear();
            },
            [&] {
                try {
                    releeNiveles();
                } catch (const platform::VbError &e) {
                    nivelesSinLeer = e;
                    throw;
                }
            },
            [&] { uf.BorraCampos(this); },
            [&] { TxtCodigo->clear(); },
            [&] {
                platform::LimitaTecleo(txt(0), 150);
                platform::LimitaTecleo(txt(1), 20);
                platform::LimitaTecleo(txt(3), 15);
                platform::LimitaTecleo(txt(2), 15);
            },
            [&] { InicializaCombos(); },
            [&] { SeleccionaTipoCuenta(0); },
            [&] {
                LblDV->setText(QStringLiteral("0"));
                LblDescRelacionado->clear();
            },
            [&] {
                for (QCheckBox *c : {CHKAjustable, ChkBloqueo, ChkBdu, chkCCostos, ChkVto})
                    c->setChecked(false);
            },
            [&] {
                // Radio buttons of one group cannot all be off unless the group lets them.
                for (QRadioButton *o : optLibros)
                    o->setAutoExclusive(false);
                for (QRadioButton *o : optLibros)
                    o->setChecked(false);
                for (QRadioButton *o : optLibros)
                    o->setAutoExclusive(true);
            },
            [&] { HabilitaCampos(false); },
            [&] { SSTab1->setCurrentIndex(0); },
            [&] { VaciaGrilla(); },
            [&] {
                if (!Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0)
                    Combo1->setCurrentIndex(0);
            },
            [&] { SeleccionaTipoCuenta(0); },
            // Titles added or changed elsewhere are offered from the next account on.
            [&] {
                if (!m_titulosTrasCarga)
                    CargaComboTitulo();
            },
            [&] { TxtCodigo->setFocus(); },
        },
        skipResetStep);
    return nivelesSinLeer;
}

void FrmPLANOR::HabilitaCampos(bool Habilita)
{
    m_editor.setPanelEnabled(Habilita);
    // The name box is never disabled, not even for a moment: a disabled box with the focus
    // would pass it on, and the box it lands on would be checked as left by the user.
    for (int i = 0; i < txtfields.size(); ++i)
        txtfields[i]->setEnabled(Habilita || i == 0);

    // Nothing but this switch sets these items of the window's own bar, so they are set
    // again only when it turns: each setting looks its item up by name.
    if (m_barraHabilitada != Habilita) {
        m_barraHabilitada = Habilita;
        UtilVex1->NuevoEnabled(!Habilita);
        UtilVex1->BorrarEnabled(Habilita);
        UtilVex1->GrabarEnabled(Habilita);
        UtilVex1->CerrarEnabled(!Habilita);
        UtilVex1->CancelarEnabled(Habilita);
    }

    OptTipoCuenta[0]->setEnabled(Habilita);
    OptTipoCuenta[1]->setEnabled(Habilita);
    if (!Habilita) {
        CHKAjustable->setEnabled(false);
        ChkBloqueo->setEnabled(false);
        Boton[4]->setEnabled(false);
        ChkBdu->setEnabled(false);
        ChkBdu->setChecked(false);
        for (QRadioButton *o : optLibros) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setEnabled(false);
            o->setAutoExclusive(true);
        }
    }
    // Set again only when it turns: each setting repaints and re-lays the tab bar.
    if (SSTab1->isTabEnabled(1) != Habilita)
        SSTab1->setTabEnabled(1, Habilita);
}

namespace {

// A list refilled with the items it already holds is only put back on its first item: refilling
// it would measure every item again and lay the window out again, on every reset.
void poneElementos(QComboBox *lista, const QStringList &textos)
{
    bool iguales = lista->count() == textos.size();
    for (int i = 0; iguales && i < textos.size(); ++i)
        iguales = lista->itemText(i) == textos.at(i) && !lista->itemData(i).isValid();
    if (!iguales) {
        lista->clear();
        lista->addItems(textos);
    }
    lista->setCurrentIndex(textos.isEmpty() ? -1 : 0);
}

} // namespace

void FrmPLANOR::InicializaCombos()
{
    ++m_fijandoPorCodigo;
    suite::utilForm().BorraCampos(this, 2);
    --m_fijandoPorCodigo;
    LblDV->setText(QStringLiteral("0"));
    CHKAjustable->setChecked(false);
    CHKAjustable->setEnabled(OptTipoCuenta[0]->isChecked());

    ++m_fijandoPorCodigo;
    // The index names as they stand at this clearing: a name changed at another workstation
    // is shown from the next account on.
    QStringList indices;
    for (int i = 1; i <= 4; ++i)
        indices << startup::CfgVigente(QStringLiteral("Nombre_Indice%1").arg(i));
    poneElementos(CmbIndices, indices);
    poneElementos(CmbMP, CaptionsTiposPago());
    --m_fijandoPorCodigo;
    FijaTipoPago(tpNinguno);

    ChkCyB->setChecked(false);
    chkCCostos->setChecked(false);
    m_conservados = {};
}

void FrmPLANOR::monedaInicial()
{
    ++m_fijandoPorCodigo;
    CmbMoneda->setVisible(startup::gMultiMoneda);
    if (startup::gMultiMoneda) {
        const int posicion =
            int(platform::Val(platform::Trim(startup::CfgVigente(QStringLiteral("MonedaVentas")))))
            - 1;
        // "0" or blank selects no currency. A setting beyond the list selects none either:
        // selecting a position the list does not have is an error the load has no guard for.
        CmbMoneda->setCurrentIndex(posicion >= 0 && posicion < CmbMoneda->count() ? posicion : -1);
    }
    --m_fijandoPorCodigo;
}

// ---- Unsaved work --------------------------------------------------------------------

void FrmPLANOR::conectaCambios()
{
    const auto cambia = [this] { m_editor.markChanged(); };
    // The code box is not among them: another code is another account.
    for (int i : {0, 2, 3, 4})
        connect(txt(i), &QLineEdit::textEdited, this, cambia);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             OptTipoCuenta[0], OptTipoCuenta[1], CHKAjustable, ChkBdu, ChkCyB, chkTarjeta,
             chkCCostos, ChkVto, ChkBloqueo})
        connect(b, &QAbstractButton::clicked, this, cambia);
    for (QComboBox *l : {CmbIndices, CmbMP, CmbMoneda})
        connect(l, &QComboBox::activated, this, cambia);
}

bool FrmPLANOR::PanelConCambios() const
{
    return m_editor.hasUnsavedChanges() || edicionPendiente();
}

bool FrmPLANOR::TrabajoSinGuardar() const
{
    if (PanelConCambios())
        return true;
    // An account in the panel: only what was changed in it is work.
    if (!m_editor.heldCode().isEmpty())
        return false;
    return cajasConTexto();
}

bool FrmPLANOR::cajasConTexto() const
{
    // The code box is left out: after a save it shows a code the user did not type.
    for (int i = 0; i < txtfields.size(); ++i)
        if (QLineEdit *caja = txt(i); caja
            && caja->property(suite::UtilForm::PropDataField).toString() != u"Codigo"
            && !caja->text().trimmed().isEmpty())
            return true;
    return false;
}

bool FrmPLANOR::DejaTerminar()
{
    // The program's end would drop the detail windows' typed work unasked: they close first,
    // and one the user keeps open keeps the program running.
    if (!suite::DejaTrabajo(TrabajoSinGuardar()))
        return false;
    const std::function<bool()> &cierra = startup::ventanasDetalle().CierraAbiertas;
    return !cierra || cierra();
}

bool FrmPLANOR::DejaCuentaEnCarga()
{
    if (!suite::DejaTrabajo(PanelConCambios()))
        return false;
    m_editor.giveUpChanges();
    return true;
}

// ---- Closing -----------------------------------------------------------------------------

void FrmPLANOR::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // Without a window manager nothing activates a window when it is shown, and the keys
    // typed go nowhere: the window asks for them, and the code box takes them.
    activateWindow();
    TxtCodigo->setFocus(Qt::ActiveWindowFocusReason);
}

void FrmPLANOR::closeEvent(QCloseEvent *event)
{
    // Typed work here and in the detail windows is asked about first (suite/Abandono.h);
    // once past that, the closing never cancels: a procedure left halfway still closes.
    if (!DejaTerminar()) {
        event->ignore();
        return;
    }
    int cancel = 0;
    event->accept();
    Form_Unload(cancel);
}

void FrmPLANOR::Form_Unload(int &Cancel)
{
    Q_UNUSED(Cancel)
    // The window is hidden and the program ends right after: a repaint or a queued event
    // run by the settings read below would only work on a window on its way out.
    const platform::EventsHeld retenidos;
    platform::RunSteps(
        {
            [&] {
                suite::archivoIni().GrabaValorIni(
                    QStringLiteral("KX000p.INI"), startup::Cfg(QStringLiteral("NOMBRE")),
                    QStringLiteral("Mostrar Treeview"),
                    m_arbolAdjunto ? QStringLiteral("True") : QStringLiteral("False"));
            },
            [&] { startup::gCuentaActual.clear(); },
            [&] { m_editor.releaseRow(); },
            [&] { hide(); },
            [&] {
                if (g_instancia == this)
                    g_instancia = nullptr;
            },
            // Every other window closes with the program, without its own closing steps.
            [&] { platform::EndProgram(); },
        },
        [](const platform::VbError &e) {
            // The closing never cancels: any answer but Retry goes on with the next step, so
            // a settings file that cannot be written loses only its flag. Leaving the closing
            // there, as the design's guard reads, left the program running with the window
            // hidden or, from CERRAR, still shown.
            const int respuesta =
                suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Unload"));
            return respuesta == platform::ActionRetry ? respuesta : int(platform::ActionNext);
        });
}

} // namespace accounts
