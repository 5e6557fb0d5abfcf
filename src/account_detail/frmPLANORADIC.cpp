// The additional-data window's controls and layout, its load, the switch between an account
// loaded and none, and its closing.

#include "frmPLANORADIC.h"

#include "Log.h"

#include "commandbar/UtilVex.h"
#include "data/DB_Dll.h"
#include "lookup/BusquedaCodigo.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "rules/Lbc_Asiento.h"
#include "startup/KXStuffContable.h"
#include "startup/UtilVentanas.h"
#include "startup/VentanasDetalle.h"
#include "suite/Abandono.h"
#include "suite/UtilGeneral.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace account_detail {

namespace {

// Guarded pointer to the one window: it turns null by itself once the window is deleted, which
// with WA_DeleteOnClose happens after a close, so instancia() and existe() treat a closed window
// as gone.
QPointer<frmPLANORADIC> g_instancia;

// A bold caption label; the object name given (such as "lblLabels3" or "Label14") lets the
// window's other code find it by name.
QLabel *nuevaEtiqueta(QWidget *padre, const QString &texto, const QString &nombre)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Error handler for Form_Load's steps: each error goes to TrataError tagged "Form_Load", and its
// result is what RunSteps receives.
int manejaCarga(const platform::VbError &e)
{
    return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Form_Load"));
}

// The description beside a code box: at least as wide as the design made it, and as wide
// as its text, so that a long description ("Ciudad Autónoma de Buenos Aires") shows whole
// rather than cut where the design's width ends.
class EtiquetaDetalle final : public QLabel {
public:
    // Starts showing "..." until a description is written into it.
    EtiquetaDetalle(int minimo, QWidget *parent)
        : QLabel(QStringLiteral("..."), parent), m_minimo(minimo)
    {
    }
    // Both hints are widened, so a layout never squeezes the label below `m_minimo` and still
    // grows it for a longer text.
    QSize minimumSizeHint() const override { return conMinimo(QLabel::minimumSizeHint()); }
    QSize sizeHint() const override { return conMinimo(QLabel::sizeHint()); }

private:
    // Only the width is raised; the height stays the label's own. Example: a text hint 80 px wide
    // with a minimum of 160 gives 160, and a 300 px text gives 300.
    QSize conMinimo(QSize s) const
    {
        s.setWidth(qMax(s.width(), m_minimo));
        return s;
    }
    // The least width in pixels, already converted from twips by the caller (2400 twips on tab 0,
    // 3600 on tab 1).
    int m_minimo;
};

} // namespace

// ---- The program's instance --------------------------------------------------------------

frmPLANORADIC &frmPLANORADIC::instancia()
{
    // Built only when none exists or the last one was closed; WA_DeleteOnClose makes closing
    // delete it, so the next call builds a fresh window.
    if (!g_instancia) {
        g_instancia = new frmPLANORADIC;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_instancia;
}

bool frmPLANORADIC::existe()
{
    return !g_instancia.isNull();
}

frmPLANORADIC *frmPLANORADIC::MuestraParaCuentaActual()
{
    // A window not yet shown has loaded nothing and is simply reused below; only a loaded one is
    // checked against the current account.
    if (g_instancia && g_instancia->m_cargada) {
        // A window started alone keeps running the program with its own accounts.
        const bool mismaCuenta = g_instancia->FormaIndependiente
            || g_instancia->txt(0)->text().trimmed() == startup::gCuentaActual.trimmed();
        // Asked for another account, the window gives way, built afresh for it; typed work
        // is only dropped when the user says so.
        if (mismaCuenta || !suite::DejaTrabajo(g_instancia->HayCambios(), *g_instancia)) {
            g_instancia->raise();
            g_instancia->activateWindow();
            return g_instancia;
        }
        // The user has already agreed to drop the typed work, so the closeEvent that follows must
        // not ask again.
        g_instancia->m_sinPreguntar = true;
        g_instancia->close();
    }
    // Form_Unload has cleared g_instancia by now, so this builds a new window that loads for the
    // new account when shown.
    frmPLANORADIC &w = instancia();
    // This door is the main window's, so the window is never the one started alone.
    w.FormaIndependiente = false;
    w.show();
    w.raise();
    w.activateWindow();
    return &w;
}

// The box texts first, in index order, then the grid's values; comparing the whole list with the
// one taken at load detects a change anywhere.
QStringList frmPLANORADIC::textosCargados() const
{
    QStringList textos;
    for (int i = 0; i < txtFields.size(); ++i)
        textos << txt(i)->text();
    for (const CeldaPersonalizada &c : LeePersonalizados(MSFlexGrid1))
        textos << c.valor;
    return textos;
}

bool frmPLANORADIC::HayCambios() const
{
    // A value still open in the grid's editor is typed work too, on whatever tab is shown:
    // open is not hidden (the editor on a tab left behind is not visible, and was missed).
    if (!TxtEdit->isHidden()) {
        // With no current cell the open editor counts as a change, as it does when its text
        // differs from the cell under it.
        const QTableWidgetItem *celda = MSFlexGrid1->currentItem();
        if (!celda || celda->text() != TxtEdit->text())
            return true;
    }
    // Only a window holding an account to add or change can have unsaved work; the comparison is
    // against the snapshot taken at the end of Form_Load.
    return (m_estado.isNew() || m_estado.isEditing()) && textosCargados() != m_textosCargados;
}

void frmPLANORADIC::Registra()
{
    // The returned window pointer is dropped; the main window only needs the window shown.
    startup::ventanasDetalle().DatosAdicionales = [] { MuestraParaCuentaActual(); };
}

// ---- Controls and layout -------------------------------------------------------------------

frmPLANORADIC::frmPLANORADIC(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPLANORADIC"));
    setWindowTitle(QStringLiteral("Plan General de Cuentas - Datos Adicionales -"));
    // A fixed dialog border: no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The controls exist before the event filter is installed, so eventFilter never sees the
    // window half-built.
    construyeControles();
    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

frmPLANORADIC::~frmPLANORADIC()
{
    // qApp can already be gone when the window is destroyed at shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Design sizes are in twips; the conversion uses this window's screen.
int frmPLANORADIC::twips(double t) const
{
    return platform::TwipsToPixels(t, *this);
}

QLineEdit *frmPLANORADIC::txt(int Index) const
{
    // Null for an index outside the list or for a box that is not a QLineEdit; callers such as
    // txt(0) rely on box 0 existing.
    return Index >= 0 && Index < txtFields.size() ? qobject_cast<QLineEdit *>(txtFields[Index])
                                                  : nullptr;
}

// Example: the "Más Datos" boxes have accessible names from their captions, the Calle box has the
// tooltip "Calle", and the Contacto box has neither, giving its column, "CONTACTO".
QString frmPLANORADIC::RotuloDe(const QWidget &caja)
{
    if (!caja.accessibleName().isEmpty())
        return caja.accessibleName();
    if (!caja.toolTip().isEmpty())
        return caja.toolTip();
    return platform::Trim(caja.property(suite::UtilForm::PropDataField).toString());
}

int frmPLANORADIC::IndiceDe(const QString &Campo) const
{
    return suite::utilForm().IndiceCampo(Campo, txtFields);
}

// Creates a box bound to PLANORADIC column `campo` and stores it at its index in txtFields; a
// `largo` of 0 leaves the length unlimited.
QLineEdit *frmPLANORADIC::nuevaCaja(QWidget *padre, int Index, const char *campo,
                                    const QString &tooltip, int largo, const char *tag)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QStringLiteral("txtFields%1").arg(Index));
    e->setProperty(suite::UtilForm::PropDataField, QLatin1String(campo));
    e->setProperty(suite::UtilForm::PropTag, QLatin1String(tag));
    if (!tooltip.isEmpty())
        e->setToolTip(tooltip);
    if (largo > 0)
        e->setMaxLength(largo);
    // Pads with nulls so boxes can be created in any order; creating box 17 in a list of 17
    // appends one slot, then fills it.
    while (txtFields.size() <= Index)
        txtFields << nullptr;
    txtFields[Index] = e;
    return e;
}

void frmPLANORADIC::construyeControles()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(twips(60), twips(60), twips(60), twips(60));
    v->setSpacing(twips(60));

    UtilVex1 = new commandbar::UtilVex(this);
    UtilVex1->setObjectName(QStringLiteral("UtilVex1"));
    // The design data stored with the window: NUEVO, BORRAR, REPORTE, CONSULTAR, CANCELAR,
    // GRABAR and CERRAR shown, every other item (PLANILLA among them) hidden.
    UtilVex1->ReadProperties(commandbar::UtilVex::DatosDisenoHost());
    UtilVex1->setFixedHeight(twips(855));
    // The bar hands the text by reference, so UtilVex1_Click may change it.
    connect(UtilVex1, &commandbar::UtilVex::click, this,
            [this](QString &t) { UtilVex1_Click(t); });
    // The bar's keys reach it through the window's key preview (eventFilter), which hands
    // every key on to the focused control as well.
    v->addWidget(UtilVex1);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(construyeCargaDatos(), QStringLiteral("&Carga de Datos"));
    SSTab1->addTab(construyeMasDatos(), QStringLiteral("&Más Datos"));
    SSTab1->addTab(construyePersonalizados(), QStringLiteral("Campos &Personalizados"));
    // Another tab leaves the grid's editor: its text goes into its cell.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { confirmaEdicion(); });
    v->addWidget(SSTab1, 1);

    // The look-up control floats over the boxes, hidden until a code box asks for it.
    BusquedaCodigo1 = new lookup::BusquedaCodigo(this);
    BusquedaCodigo1->setObjectName(QStringLiteral("BusquedaCodigo1"));
    BusquedaCodigo1->hide();
    // The look-up list hides itself as soon as it loses the focus.
    connect(BusquedaCodigo1, &lookup::BusquedaCodigo::PerdioFoco, BusquedaCodigo1, &QWidget::hide);
    connect(BusquedaCodigo1, &lookup::BusquedaCodigo::CodigoSeleccionado, this,
            [this] { BusquedaCodigo1_CodigoSeleccionado(); });

    // At least 9600 by 6600 twips, larger when the controls ask for more.
    resize(sizeHint().expandedTo(QSize(twips(9600), twips(6600))));
}

QWidget *frmPLANORADIC::construyeCargaDatos()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);

    auto *filaCuenta = new QHBoxLayout;
    // Box 0 is the account code (up to 30 characters), tagged with the chart table.
    QLineEdit *cuenta = nuevaCaja(pagina, 0, "CODIGO", QString(), 30, "PLANOR");
    cuenta->setMinimumWidth(twips(2100));
    LblTitulo = new QLabel(QStringLiteral("Cuenta"), pagina);
    LblTitulo->setObjectName(QStringLiteral("LblTitulo"));
    LblTitulo->setAlignment(Qt::AlignCenter);
    LblTitulo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QFont negrita = LblTitulo->font();
    negrita.setBold(true);
    LblTitulo->setFont(negrita);
    // The title matches the code box's height, so the two read as one row.
    LblTitulo->setMinimumHeight(cuenta->sizeHint().height());
    filaCuenta->addWidget(cuenta);
    filaCuenta->addWidget(LblTitulo, 1);
    v->addLayout(filaCuenta);

    auto *marco = new QFrame(pagina);
    marco->setObjectName(QStringLiteral("Frame1"));
    marco->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    v->addWidget(marco);
    // The stretch below keeps the frame at the top of the page instead of spreading its rows.
    v->addStretch(1);

    auto *g = new QGridLayout(marco);
    g->setHorizontalSpacing(twips(120));
    g->setVerticalSpacing(twips(75));
    // Counts the captions as they are created, so their names run lblLabels0, lblLabels1… in
    // creation order.
    int etiqueta = 0;
    const auto rotulo = [&](const QString &texto) {
        return nuevaEtiqueta(marco, texto, QStringLiteral("lblLabels%1").arg(etiqueta++));
    };
    const auto detalle = [&](int i, const char *tag) {
        auto *l = new EtiquetaDetalle(twips(2400), marco);
        l->setObjectName(QStringLiteral("lblDetalle%1").arg(i));
        l->setProperty(suite::UtilForm::PropTag, QLatin1String(tag));
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // Detail labels 0 to 3 live on this tab; 4 to 9 are created on "Más Datos".
        lblDetalle[size_t(i)] = l;
        return l;
    };
    const auto conDetalle = [&](QLineEdit *caja, QLabel *desc) {
        auto *h = new QHBoxLayout;
        h->setSpacing(twips(60));
        h->addWidget(caja);
        h->addWidget(desc, 1);
        return h;
    };
    // Width of the short code boxes: four-character codes, and the two-character Piso and
    // Departamento.
    const int ancho4 = twips(720);

    int r = 0;
    g->addWidget(rotulo(QStringLiteral("Contacto:")), r, 0);
    g->addWidget(nuevaCaja(marco, 1, "CONTACTO", QString(), 30), r++, 1, 1, 5);

    g->addWidget(rotulo(QStringLiteral("Calle")), r, 0);
    g->addWidget(nuevaCaja(marco, 2, "CALLE", QStringLiteral("Calle"), 30), r, 1);
    g->addWidget(rotulo(QStringLiteral("Número")), r, 2);
    g->addWidget(nuevaCaja(marco, 3, "NUMERO", QStringLiteral("Número"), 6), r, 3);
    g->addWidget(rotulo(QStringLiteral("Piso")), r, 4);
    QLineEdit *piso = nuevaCaja(marco, 4, "PISO", QString(), 2);
    piso->setMaximumWidth(ancho4);
    // Left-aligned so the narrow box stays at its width instead of filling the column.
    g->addWidget(piso, r++, 5, Qt::AlignLeft);

    g->addWidget(rotulo(QStringLiteral("Departamento")), r, 0);
    QLineEdit *depto = nuevaCaja(marco, 5, "DEPARTAMENTO", QString(), 2);
    depto->setMaximumWidth(ancho4);
    g->addWidget(depto, r, 1, Qt::AlignLeft);
    g->addWidget(rotulo(QStringLiteral("Cod.Postal")), r, 2);
    g->addWidget(nuevaCaja(marco, 6, "CPOSTAL", QStringLiteral("Código Postal"), 10), r, 3);
    g->addWidget(rotulo(QStringLiteral("Localidad")), r, 4);
    g->addWidget(nuevaCaja(marco, 7, "LOCALIDAD", QStringLiteral("Localidad"), 30), r++, 5);

    // Created before being placed because each goes into a box-plus-description row built by
    // conDetalle.
    QLineEdit *provincia =
        nuevaCaja(marco, 8, "PROVINCIA", QStringLiteral("Provincia"), 4, "TA_ESTADOS");
    QLineEdit *pais = nuevaCaja(marco, 9, "PAIS", QStringLiteral("Pais"), 4, "TA_PAISES");
    provincia->setFixedWidth(ancho4);
    pais->setFixedWidth(ancho4);
    g->addWidget(rotulo(QStringLiteral("Provincia")), r, 0);
    g->addLayout(conDetalle(provincia, detalle(0, "TA_ESTADOS")), r, 1);
    g->addWidget(rotulo(QStringLiteral("Pais:")), r, 2);
    g->addLayout(conDetalle(pais, detalle(1, "TA_PAISES")), r++, 3, 1, 3);

    g->addWidget(rotulo(QStringLiteral("Teléfono")), r, 0);
    g->addWidget(nuevaCaja(marco, 10, "TELEFONO", QString(), 20), r++, 1);

    // Box 11 (the document type) sits on the row after fax and mail, as the design has it.
    QLineEdit *tipoDoc = nuevaCaja(marco, 11, "DOCUMENTO_TIPO",
                                   QStringLiteral("Tipo de Documento"), 50, "TA_TIPODOCUMENTO");
    tipoDoc->setFixedWidth(ancho4);
    QLineEdit *nroDoc =
        nuevaCaja(marco, 12, "NUMERO_DOCUMENTO", QStringLiteral("Número de Documento"), 13);
    QLineEdit *iva =
        nuevaCaja(marco, 13, "IVA", QStringLiteral("Condición de I.V.A."), 4, "TA_CONDIVA");
    iva->setFixedWidth(ancho4);
    QLineEdit *observaciones = nuevaCaja(marco, 14, "OBSERVACIONES", QString(), 50);

    g->addWidget(rotulo(QStringLiteral("Fax")), r, 0);
    g->addWidget(nuevaCaja(marco, 15, "FAX", QString(), 20), r, 1);
    g->addWidget(rotulo(QStringLiteral("E-Mail")), r, 2);
    g->addWidget(nuevaCaja(marco, 16, "MAIL", QString(), 20), r++, 3, 1, 3);

    g->addWidget(rotulo(QStringLiteral("Tipo de Documento:")), r, 0);
    g->addLayout(conDetalle(tipoDoc, detalle(2, "TA_TIPODOCUMENTO")), r, 1);
    g->addWidget(rotulo(QStringLiteral("Número:")), r, 2);
    g->addWidget(nroDoc, r++, 3);

    g->addWidget(rotulo(QStringLiteral("Cond. de IVA:")), r, 0);
    g->addLayout(conDetalle(iva, detalle(3, "TA_CONDIVA")), r++, 1, 1, 5);

    g->addWidget(rotulo(QStringLiteral("Observaciones")), r, 0);
    g->addWidget(observaciones, r++, 1, 1, 5);

    // Only the box columns stretch, in the ratio 3:2:2; the caption columns 0, 2 and 4 keep their
    // width.
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 2);

    // The focus follows the rows as laid out, not the box numbers.
    const int orden[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 11, 12, 13, 14};
    for (size_t i = 1; i < std::size(orden); ++i)
        QWidget::setTabOrder(txtFields[orden[i - 1]], txtFields[orden[i]]);
    return pagina;
}

QWidget *frmPLANORADIC::construyeMasDatos()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    FrmMasDatos = new QFrame(pagina);
    FrmMasDatos->setObjectName(QStringLiteral("FrmMasDatos"));
    FrmMasDatos->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    v->addWidget(FrmMasDatos);
    v->addStretch(1);

    auto *g = new QGridLayout(FrmMasDatos);
    g->setHorizontalSpacing(twips(120));
    g->setVerticalSpacing(twips(75));
    // The rows of "Más Datos": row i creates box 17 + i, so Límite de Crédito is box 18. Caption
    // index 2 is skipped, and a `detalle` of -1 means the box gets no description label.
    const struct {
        int label;
        const char *caption;
        const char *campo;
        int largo;
        const char *tag;
        int detalle;
    } filas[7] = {
        {0, "Condición de Compra/Venta:", "IDCOND_Cpra_Vta", 4, "V_TA_Cpra_Vta", 4},
        {3, "Límite de Crédito", "LIMITE_CREDITO", 0, "", -1},
        {1, "Categoría", "idcategoria", 0, "V_TA_CATEGORIA", 5},
        {4, "Motivo de Venta", "IdMotivoVta", 0, "V_TA_MotivoVta", 6},
        {5, "Motivo de Compra", "IdMotivoCpra", 0, "V_TA_MotivoCpra", 7},
        {6, "Vendedor habitual", "IdVendedor", 0, "V_TA_Vendedores", 8},
        {7, "Lista de precios habitual", "IdLista", 0, "V_MA_PreciosCab", 9},
    };
    for (int i = 0; i < 7; ++i) {
        const auto &f = filas[i];
        Label1[size_t(f.label)] = nuevaEtiqueta(FrmMasDatos, QString::fromUtf8(f.caption),
                                                QStringLiteral("Label1%1").arg(f.label));
        // A `largo` of 0, as on every row but the first, sets no length limit.
        QLineEdit *caja = nuevaCaja(FrmMasDatos, 17 + i, f.campo, QString(), f.largo, f.tag);
        // The caption names the box in its notices.
        caja->setAccessibleName(QString::fromUtf8(f.caption).remove(u':'));
        // A free value such as the credit limit gets the wide box; a code with a description gets
        // the short one.
        caja->setFixedWidth(twips(f.detalle < 0 ? 1800 : 720));
        g->addWidget(Label1[size_t(f.label)], i, 0);
        g->addWidget(caja, i, 1);
        if (f.detalle >= 0) {
            auto *l = new EtiquetaDetalle(twips(3600), FrmMasDatos);
            l->setObjectName(QStringLiteral("lblDetalle%1").arg(f.detalle));
            l->setProperty(suite::UtilForm::PropTag, QLatin1String(f.tag));
            l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            lblDetalle[size_t(f.detalle)] = l;
            g->addWidget(l, i, 2);
        }
    }
    // The description column takes the spare width, so long descriptions have room.
    g->setColumnStretch(2, 1);
    return pagina;
}

QWidget *frmPLANORADIC::construyePersonalizados()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    // Two columns, field name and value; the rows are added when the custom fields are loaded.
    MSFlexGrid1 = new QTableWidget(0, 2, pagina);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor")});
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
    // The grid never edits in place itself; values are typed only through the TxtEdit overlay.
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid instead of moving between its cells.
    MSFlexGrid1->setTabKeyNavigation(false);
    v->addWidget(MSFlexGrid1, 1);
    // The editor is a child of the grid's viewport, so it sits over the cells and scrolls with
    // them; it stays hidden until opened.
    TxtEdit = new QLineEdit(MSFlexGrid1->viewport());
    TxtEdit->setObjectName(QStringLiteral("TxtEdit"));
    TxtEdit->setFrame(false);
    TxtEdit->hide();
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { MsflexGridEdt(MSFlexGrid1, TxtEdit, 32); });
    // Leaving a cell commits the edit into the cell being left.
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this,
            [this](int, int, int filaAnterior, int columnaAnterior) {
                // The previous row is -1 when no cell was current before, so there is no edit to
                // commit.
                if (filaAnterior >= 0)
                    confirmaEdicion(false, filaAnterior, columnaAnterior);
            });
    return pagina;
}

// ---- Load ------------------------------------------------------------------------------------

rules::Lbc_Asiento &frmPLANORADIC::Asiento()
{
    // Created on first use and released by Form_Unload.
    if (!m_asiento)
        m_asiento = std::make_unique<rules::Lbc_Asiento>();
    return *m_asiento;
}

void frmPLANORADIC::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The load runs only on the first show; a later show keeps what the window holds.
    if (m_cargada)
        return;
    m_cargada = true;
    Form_Load();
}

void frmPLANORADIC::Form_Load()
{
    // The account is read once here; later changes of the main window's account go through
    // MuestraParaCuentaActual, not this window.
    const QString cuenta = startup::gCuentaActual.trimmed();
    bool solo = false;
    platform::RunSteps({
                           [&] { suite::utilGeneral().PreparaFormulario(this); },
                           [&] { startup::PersonalizaForm(this); },
                           [&] { NombreTabla = QStringLiteral("PLANORADIC"); },
                           [&] { AbrirTabla(); },
                           [&] { BusquedaCodigo1->hide(); },
                           [&] { LimpiarFormulario(); },
                           [&] {
                               // A window started alone skips every account step below; the user
                               // types the account into box 0, which gets the focus.
                               solo = FormaIndependiente;
                               if (solo)
                                   txt(0)->setFocus();
                           },
                           [&] {
                               if (solo)
                                   return;
                               // A recordset of its own: the window's record keeps the cursor it
                               // needs for a later save.
                               ado::Recordset existe;
                               // An existing row puts the window in editing; otherwise boxes are
                               // cleared through BorraCampos and the window adds a new row.
                               if (Asiento().ExisteDatosAdicionales(cuenta, existe)) {
                                   m_estado.startEditing();
                               } else {
                                   suite::utilForm().BorraCampos(this, 1);
                                   m_estado.startNew();
                               }
                           },
                           [&] {
                               if (solo)
                                   return;
                               QVariant nombre;
                               // The title shows the account's name, or stays blank when the chart
                               // does not hold the account.
                               if (Asiento().ExisteCuentas(cuenta, nullptr, &nombre))
                                   LblTitulo->setText(platform::Trim(nombre.toString()));
                               else
                                   LblTitulo->clear();
                           },
                           [&] {
                               // Opens rsDatos on the account's PLANORADIC row by CODIGO, the
                               // record the save later writes.
                               if (!solo)
                                   data::gDB().ExisteEnTabla(NombreTabla, cuenta,
                                                             QStringLiteral("CODIGO"), &rsDatos, 8,
                                                             QString(), false);
                           },
                           [&] {
                               if (solo)
                                   return;
                               // Enables the boxes and tabs before loading, so the loaded values
                               // land in usable controls.
                               DetalleOn(true);
                               CargarDatos();
                               txt(0)->setText(cuenta);
                               // The account box is locked: this window edits only the account it
                               // was opened for, which m_filaAbierta records for every writing
                               // command.
                               txt(0)->setEnabled(false);
                               m_filaAbierta = cuenta;
                               // The fields of the account's range are shown from the start, so no
                               // value is typed into a box that the save would drop.
                               DeterminaVista(cuenta);
                               txt(1)->setFocus();
                               // Taken last, after the view has been applied and everything shown,
                               // so HayCambios compares against exactly what the user saw.
                               m_textosCargados = textosCargados();
                           },
                       },
                       manejaCarga);
}

// ---- Modes -------------------------------------------------------------------------------------

void frmPLANORADIC::DetalleOn(bool Off)
{
    // With `Off` true every box and tabs 1 and 2 are enabled. In the window started alone, box 0
    // is the reverse: open when no account is loaded, locked once one is. There Nuevo is offered
    // only while none is loaded, and Cancelar and Grabar only while one is; in the main window's
    // mode Nuevo stays off, and Cancelar and Grabar stay on.
    for (QWidget *caja : std::as_const(txtFields))
        caja->setEnabled(Off);
    SSTab1->setTabEnabled(1, Off);
    SSTab1->setTabEnabled(2, Off);
    if (FormaIndependiente)
        txt(0)->setEnabled(!Off);
    UtilVex1->NuevoEnabled(FormaIndependiente ? !Off : false);
    UtilVex1->BorrarEnabled(true);
    UtilVex1->ReporteEnabled(!FormaIndependiente);
    UtilVex1->ConsultaEnabled(false);
    UtilVex1->CancelarEnabled(FormaIndependiente ? Off : true);
    UtilVex1->GrabarEnabled(FormaIndependiente ? Off : true);
}

// ---- Closing -----------------------------------------------------------------------------------

void frmPLANORADIC::closeEvent(QCloseEvent *event)
{
    // Typed work is asked about first (suite/Abandono.h), unless the user has just given it
    // up or saved it.
    if (!m_descargada && !suite::CierreAceptado(event, !m_sinPreguntar && HayCambios(), *this))
        return;
    // Reached on a second close, or after the user agreed; the first runs the unload only once
    // thanks to m_descargada.
    event->accept();
    Form_Unload();
}

void frmPLANORADIC::Form_Unload()
{
    // A second call, from another close, does nothing.
    if (m_descargada)
        return;
    m_descargada = true;
    // Read before the steps run, while the window is still whole.
    const bool terminaPrograma = FormaIndependiente;
    platform::RunSteps({
                           [&] {
                               // A pending edit is cancelled so nothing half-written remains when
                               // the record is released.
                               if (rsDatos.EditMode() != ado::adEditNone)
                                   rsDatos.CancelUpdate();
                           },
                           [&] { rsDatos = ado::Recordset(); },
                           [&] { m_asiento.reset(); },
                           [&] { hide(); },
                           [&] {
                               // Cleared only if it still names this window, so instancia() builds
                               // a new one even before this one is deleted.
                               if (g_instancia == this)
                                   g_instancia = nullptr;
                           },
                           [&] {
                               // The program ends last, after the record and the rules object have
                               // been released.
                               if (terminaPrograma)
                                   platform::EndProgram();
                           },
                       },
                       [](const platform::VbError &e) {
                           return suite::utilGeneral().TrataError(e, std::nullopt,
                                                                  QStringLiteral("Form_Unload"));
                       });
}

} // namespace account_detail
