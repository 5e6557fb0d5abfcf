// The cost-centre window itself: its instance, its controls, their places and signals, its
// opening and its close.

#include "Frmta_asigccosto.h"
#include "Frmta_asigccosto_Comun.h"

#include "chart/AccountStore.h"
#include "commandbar/UtilVex.h"
#include "platform/KeyCodes.h"
#include "startup/KXStuffContable.h"
#include "startup/UtilVentanas.h"
#include "suite/Abandono.h"
#include "suite/UtilForm.h"
#include "suite/UtilGeneral.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace account_detail {

using namespace ccosto;

namespace {

// Becomes null by itself once the window is destroyed, which WA_DeleteOnClose makes happen on
// close, so the next instancia() builds a fresh window.
QPointer<Frmta_asigccosto> g_instancia;

} // namespace

// Returns the live window, creating it only when none exists or the last one was closed and
// deleted.
Frmta_asigccosto &Frmta_asigccosto::instancia()
{
    if (!g_instancia) {
        g_instancia = new Frmta_asigccosto;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_instancia;
}

// Asks whether a window lives without creating one.
bool Frmta_asigccosto::existe()
{
    return !g_instancia.isNull();
}

// Qt::Window makes it a top-level window even when given a parent. The three steps must run in
// this order: the layouts place widgets that construyeControles creates, and the connections need
// their pointers set.
Frmta_asigccosto::Frmta_asigccosto(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frmta_asigccosto"));
    setWindowTitle(QStringLiteral("Actualización de Centros de Costos"));
    // CustomizeWindowHint with only the title and close hints leaves the window without minimize
    // and maximize buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    construyeControles();
    disponeControles();
    conectaControles();
    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

// The application object may already be gone when the window is destroyed late, and then there is
// no filter left to remove.
Frmta_asigccosto::~Frmta_asigccosto()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// Sizes come from the font's line height and average character width, so the controls follow the
// font in use.
void Frmta_asigccosto::construyeControles()
{
    const int alto = fontMetrics().height();
    const int car = fontMetrics().averageCharWidth();

    UtilVex1 = new commandbar::UtilVex;
    UtilVex1->setObjectName(QStringLiteral("UtilVex1"));
    UtilVex1->LoadDefaultItems();
    UtilVex1->ReadProperties(commandbar::UtilVex::DatosDisenoHost());
    UtilVex1->setFixedHeight(alto * 4);
    txtCuenta0 = new QLineEdit;
    txtCuenta0->setObjectName(QStringLiteral("txtCuenta0"));
    txtCuenta0->setAlignment(Qt::AlignRight);
    // The chart table's name and the "codigo" field are stored as properties named by
    // suite::UtilForm, for the suite's form helpers to read.
    txtCuenta0->setProperty(suite::UtilForm::PropTag, chart::kTable.toLower());
    txtCuenta0->setProperty(suite::UtilForm::PropDataField, QStringLiteral("codigo"));
    txtCuenta0->setFixedWidth(car * 18);
    lblDescripcion = new QLabel(QStringLiteral("..."));
    lblDescripcion->setObjectName(QStringLiteral("lblDescripcion"));
    lblDescripcion->setAlignment(Qt::AlignCenter);
    lblDescripcion->setAutoFillBackground(true);
    lblDescripcion->setStyleSheet(QStringLiteral("background: rgb(255, 255, 192);"));
    ChkPideConf = new QCheckBox(QStringLiteral("&No pedir confirmacion de porcentajes al Usuario "
                                               "(Debe completarse el 100%)"));
    ChkPideConf->setObjectName(QStringLiteral("ChkPideConf"));
    ChkVariable = new QCheckBox(QStringLiteral("&Porcentaje Variable segun Unidad de Negocio:"));
    ChkVariable->setObjectName(QStringLiteral("ChkVariable"));
    CmbUnegocio = new QComboBox;
    CmbUnegocio->setObjectName(QStringLiteral("CmbUnegocio"));
    CmbUnegocio->setEnabled(false);
    FGCCosto = new QTableWidget;
    FGCCosto->setObjectName(QStringLiteral("FGCCosto"));
    // The grid never opens an editor of its own: cells change only through BrwTxt0, laid over
    // them.
    FGCCosto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGCCosto->setSelectionMode(QAbstractItemView::SingleSelection);
    FGCCosto->horizontalHeader()->setVisible(false);
    FGCCosto->verticalHeader()->setVisible(false);
    // As a child of the grid's viewport, the editor scrolls and clips with the cells. Hidden means
    // closed for EscribeEditorAbierto, trabajoTecleado and the cell-change handler.
    BrwTxt0 = new QLineEdit(FGCCosto->viewport());
    BrwTxt0->setObjectName(QStringLiteral("BrwTxt0"));
    BrwTxt0->setFrame(false);
    BrwTxt0->hide();
    // The account list has two columns: the code in column 0, which a double-click reads, and the
    // description in column 1, shown as the tooltip.
    MSHFlexGrid1 = new QTableWidget(0, 2);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    MSHFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSHFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSHFlexGrid1->verticalHeader()->setVisible(false);
    // Headed as the bound statement names its columns.
    MSHFlexGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION")});
    MSHFlexGrid1->setFixedWidth(car * 38);
}

void Frmta_asigccosto::disponeControles()
{
    const int alto = fontMetrics().height();
    const int car = fontMetrics().averageCharWidth();
    auto *label1 = new QLabel(QStringLiteral("Cuenta"));
    QFont negrita = label1->font();
    negrita.setBold(true);
    label1->setFont(negrita);
    auto *label2 = new QLabel(QStringLiteral("Cuentas con Centros de Costos"));
    label2->setFont(negrita);
    label2->setAlignment(Qt::AlignCenter);
    label2->setAutoFillBackground(true);
    label2->setStyleSheet(QStringLiteral("background: rgb(255, 255, 192);"));
    auto *cuenta = new QHBoxLayout;
    cuenta->addWidget(label1);
    cuenta->addWidget(txtCuenta0);
    cuenta->addWidget(lblDescripcion, 1);
    auto *unidad = new QHBoxLayout;
    unidad->addWidget(ChkVariable);
    unidad->addWidget(CmbUnegocio, 1);
    auto *izquierda = new QVBoxLayout;
    izquierda->addWidget(UtilVex1);
    izquierda->addLayout(cuenta);
    izquierda->addWidget(ChkPideConf);
    izquierda->addLayout(unidad);
    izquierda->addWidget(FGCCosto, 1);
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(label2);
    derecha->addWidget(MSHFlexGrid1, 1);
    auto *todo = new QHBoxLayout(this);
    todo->addLayout(izquierda, 1);
    todo->addLayout(derecha);
    // Both grids get one text line per row, each row one and a half font lines high.
    for (QTableWidget *g : {FGCCosto, MSHFlexGrid1}) {
        g->setWordWrap(false);
        g->verticalHeader()->setDefaultSectionSize(alto + alto / 2);
    }
    // The starting size is 120 average characters wide by 30 font lines high.
    resize(car * 120, alto * 30);
}

void Frmta_asigccosto::conectaControles()
{
    connect(UtilVex1, &commandbar::UtilVex::click, this,
            [this](QString &tag) { UtilVex1_click(tag); });
    // The unit list can only be used while the variable-percentage box is checked.
    connect(ChkVariable, &QCheckBox::toggled, CmbUnegocio, &QComboBox::setEnabled);
    // The signal blocker keeps the restore of the old entry from running this handler again.
    // trabajoTecleado(false) leaves the check boxes out, because a unit load does not change them.
    connect(CmbUnegocio, &QComboBox::currentIndexChanged, this, [this](int unidad) {
        // Another split replaces the lines on screen: typed ones are asked about first
        // (suite/Abandono.h); kept, the list shows the split they belong to again.
        if (!suite::DejaTrabajo(trabajoTecleado(false))) {
            const QSignalBlocker quieto(CmbUnegocio);
            CmbUnegocio->setCurrentIndex(m_unidadMostrada);
            return;
        }
        m_unidadMostrada = unidad;
        CargarCentrosCosto();
    });
    // m_moviendo is set while CargarCentrosCosto moves the current cell itself, and then the
    // handler does nothing. filaAnterior is -1 when no cell was current before, so there is
    // nothing to write.
    connect(FGCCosto, &QTableWidget::currentCellChanged, this,
            [this](int fila, int columna, int filaAnterior, int columnaAnterior) {
                if (m_moviendo)
                    return;
                // Leaving a cell: the open editor's text goes to the cell and is checked
                // quietly.
                if (filaAnterior >= 0)
                    escribeEditor(false, filaAnterior, columnaAnterior);
                // Resets both indexes to the values they start with.
                IndiceCuenta = -2;
                IndiceCelda = 0;
                // The column is -1 when no cell is current, which is why its bounds are tested.
                // Consulta is offered only for a column that names a lookup table.
                if (columna >= 0 && columna < int(Columnas.size()))
                    UtilVex1->ConsultaEnabled(
                        !Columnas[size_t(columna)].Tabla.trimmed().isEmpty());
                // The row being left is shown again from its line before FilaActual moves. The new
                // row is shown after Brw_Propiedades has set up its column.
                if (fila != FilaActual)
                    MostrarLinea(FilaActual);
                FilaActual = fila;
                Brw_Propiedades(columna);
                MostrarLinea(FilaActual);
            });
    // A double-click opens the editor as the Space key would.
    connect(FGCCosto, &QTableWidget::cellDoubleClicked, this,
            [this] { EditarCelda(platform::vbKeySpace); });
    // Picking an account in the list puts its code in the account box and checks it with messages,
    // as if it had been typed there.
    connect(MSHFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this](int fila) {
        txtCuenta0->setText(celda(MSHFlexGrid1, fila, 0));
        ValidarCampo(txtCuenta0, true);
    });
    connect(MSHFlexGrid1, &QTableWidget::currentCellChanged, this,
            [this](int fila) { MSHFlexGrid1->setToolTip(celda(MSHFlexGrid1, fila, 1)); });
}

// Form_Load runs on the first show, not in the constructor, so a Menu set after construction still
// takes effect.
void Frmta_asigccosto::showEvent(QShowEvent *event)
{
    if (!m_cargada) {
        m_cargada = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void Frmta_asigccosto::Form_Load()
{
    suite::utilGeneral().PreparaFormulario(this);
    startup::PersonalizaForm(this);
    TablaActual = QStringLiteral("PLANORCCOSTO");
    EsNuevo = Borrando = Grabando = HayError = DatosModificados = false;
    // Entry 0 of Lineas is a placeholder: line n of the split is grid row n, from 1 up.
    Lineas.assign(1, LineaCCosto{});
    MsFlex_Inicializa();
    HabilitarEdicion(false);
    txtCuenta0->setText(Menu ? QString() : startup::gCuentaActual);
    lblDescripcion->setText(
        chart::AccountStore::text(startup::gCuentaActual, QStringLiteral("DESCRIPCION")));
    UtilVex1->ReporteEnabled(false);
    UtilVex1->PlanillaEnabled(true);
    UtilVex1->NuevoEnabled(false);
    UtilVex1->BorrarEnabled(false);
    UtilVex1->CancelarEnabled(false);
    // CargarUnidadesNegocio ends by loading the lines of the account in the box, so the box must
    // be filled first.
    CargarUnidadesNegocio();
    CargarCuentasConCCosto();
    UtilVex1->GrabarEnabled(true);
}

// trabajoTecleado(true) also counts changed check boxes. When the user keeps the work, the handler
// returns before anything below runs.
void Frmta_asigccosto::closeEvent(QCloseEvent *event)
{
    // Typed lines are asked about first (suite/Abandono.h), by every way of closing, over this
    // window: closed by the main window's closing, the question would show over that one.
    if (!suite::CierreAceptado(event, trabajoTecleado(true), *this))
        return;
    hide();
    // The account is cleared from the shared current account once this window no longer shows it.
    startup::gCuentaActual.clear();
    // Accepted, the close deletes the window (WA_DeleteOnClose), and g_instancia turns null.
    event->accept();
    // Started alone it is the program's only window: the program ends with it, as with any
    // last window closed.
}

} // namespace account_detail
