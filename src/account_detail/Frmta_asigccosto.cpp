#include "Frmta_asigccosto.h"

#include "DatosAdicionales.h"
#include "EditorCelda.h"
#include "GrabacionAdicional.h"
#include "Log.h"

#include "chart/AccountStore.h"
#include "commandbar/UtilVex.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "data/ValueText.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "query/Def_QConsulta.h"
#include "query/Lib_ClsCons3.h"
#include "replication/Pendientes.h"
#include "startup/KXStuffContable.h"
#include "startup/Lanzador.h"
#include "startup/UtilVentanas.h"
#include "suite/Abandono.h"
#include "suite/ExportadorPlanilla.h"
#include "suite/UtilForm.h"
#include "suite/UtilGeneral.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace account_detail {

namespace {

QPointer<Frmta_asigccosto> g_instancia;

const QString kAviso = QStringLiteral("Aviso al Operador");
const QString kSumaFueraDeRango =
    QStringLiteral("La suma de los porcentajes debe estar en un rango de 0 a 100");

// A text cut or padded to a fixed width, as the line record keeps it.
QString ancho(const QString &texto, int n)
{
    return texto.left(n).leftJustified(n, QLatin1Char(' '));
}

QString celda(QTableWidget *g, int fila, int columna)
{
    const QTableWidgetItem *i = g->item(fila, columna);
    return i ? i->text() : QString();
}

void fijaCelda(QTableWidget *g, int fila, int columna, const QString &texto)
{
    QTableWidgetItem *i = g->item(fila, columna);
    if (!i) {
        i = new QTableWidgetItem;
        g->setItem(fila, columna, i);
    }
    i->setText(texto);
}

// The value of a line's percentage, its decimal comma read as the point: every sum and the
// save read it so.
double valorPorcentaje(const QString &texto)
{
    return platform::Val(TextoNumerico(texto));
}

// The statements that write the split's lines (the first is the grid's heading; a line
// without a code is skipped) to `tabla`, each with the columns every row of that table
// carries, the values bound: one step a line, so the error dialog's answer retries the line
// that failed or goes on with the next. `escritas` is set by each line written.
void agregaLineas(std::vector<platform::Step> &pasos, ado::Connection &cn,
                  const std::vector<LineaCCosto> &lineas, const QString &tabla,
                  const QString &cuenta, const QStringList &columnasFijas,
                  const QVariantList &valoresFijos, bool &escritas)
{
    const QStringList columnas = QStringList{QStringLiteral("CCOSTO"), QStringLiteral("CODIGO"),
                                             QStringLiteral("PORCENTAJE")}
        + columnasFijas;
    const QString sentencia = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(tabla, columnas.join(QLatin1Char(',')),
                                       QStringLiteral(",?").repeated(columnas.size()).mid(1));
    for (size_t i = 1; i < lineas.size(); ++i) {
        const LineaCCosto &l = lineas[i];
        if (l.CCosto.trimmed().isEmpty())
            continue;
        const QVariantList valores =
            QVariantList{l.CCosto, cuenta, valorPorcentaje(l.Porcentaje)} + valoresFijos;
        pasos.push_back([&cn, &escritas, sentencia, valores] {
            cn.Execute(sentencia, valores);
            escritas = true;
        });
    }
}

// A line's cost centre and percentage as the row holds them.
std::pair<QString, QVariant> lineaLeida(ado::Recordset &rs)
{
    return {rs.Fields(QStringLiteral("CCosto")).Value().toString(),
            rs.Fields(QStringLiteral("Porcentaje")).Value()};
}

bool mismaLinea(const std::pair<QString, QVariant> &a, const std::pair<QString, QVariant> &b)
{
    return a.first == b.first && a.second.isNull() == b.second.isNull()
        && a.second.toString() == b.second.toString();
}

} // namespace

Frmta_asigccosto &Frmta_asigccosto::instancia()
{
    if (!g_instancia) {
        g_instancia = new Frmta_asigccosto;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_instancia;
}

bool Frmta_asigccosto::existe()
{
    return !g_instancia.isNull();
}

Frmta_asigccosto::Frmta_asigccosto(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frmta_asigccosto"));
    setWindowTitle(QStringLiteral("Actualización de Centros de Costos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    construyeControles();
    disponeControles();
    conectaControles();
    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

Frmta_asigccosto::~Frmta_asigccosto()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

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
    FGCCosto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGCCosto->setSelectionMode(QAbstractItemView::SingleSelection);
    FGCCosto->horizontalHeader()->setVisible(false);
    FGCCosto->verticalHeader()->setVisible(false);
    BrwTxt0 = new QLineEdit(FGCCosto->viewport());
    BrwTxt0->setObjectName(QStringLiteral("BrwTxt0"));
    BrwTxt0->setFrame(false);
    BrwTxt0->hide();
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
    for (QTableWidget *g : {FGCCosto, MSHFlexGrid1}) {
        g->setWordWrap(false);
        g->verticalHeader()->setDefaultSectionSize(alto + alto / 2);
    }
    resize(car * 120, alto * 30);
}

void Frmta_asigccosto::conectaControles()
{
    connect(UtilVex1, &commandbar::UtilVex::click, this,
            [this](QString &tag) { UtilVex1_click(tag); });
    connect(ChkVariable, &QCheckBox::toggled, CmbUnegocio, &QComboBox::setEnabled);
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
    connect(FGCCosto, &QTableWidget::currentCellChanged, this,
            [this](int fila, int columna, int filaAnterior, int columnaAnterior) {
                if (m_moviendo)
                    return;
                // Leaving a cell: the open editor's text goes to the cell and is checked
                // quietly.
                if (filaAnterior >= 0)
                    escribeEditor(false, filaAnterior, columnaAnterior);
                IndiceCuenta = -2;
                IndiceCelda = 0;
                if (columna >= 0 && columna < int(Columnas.size()))
                    UtilVex1->ConsultaEnabled(
                        !Columnas[size_t(columna)].Tabla.trimmed().isEmpty());
                if (fila != FilaActual)
                    MostrarLinea(FilaActual);
                FilaActual = fila;
                Brw_Propiedades(columna);
                MostrarLinea(FilaActual);
            });
    connect(FGCCosto, &QTableWidget::cellDoubleClicked, this,
            [this] { EditarCelda(platform::vbKeySpace); });
    connect(MSHFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this](int fila) {
        txtCuenta0->setText(celda(MSHFlexGrid1, fila, 0));
        ValidarCampo(txtCuenta0, true);
    });
    connect(MSHFlexGrid1, &QTableWidget::currentCellChanged, this,
            [this](int fila) { MSHFlexGrid1->setToolTip(celda(MSHFlexGrid1, fila, 1)); });
}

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
    CargarUnidadesNegocio();
    CargarCuentasConCCosto();
    UtilVex1->GrabarEnabled(true);
}

QString Frmta_asigccosto::unidadElegida() const
{
    return suite::utilGeneral().AlineaDerecha(CmbUnegocio->currentText().left(4).trimmed(), 4);
}

void Frmta_asigccosto::CargarCentrosCosto()
{
    if (Grabando)
        return;
    startup::gCuentaActual = txtCuenta0->text();
    data::DB_Dll &db = data::gDB();
    suite::UtilGeneral &util = suite::utilGeneral();
    ado::Recordset rs;
    platform::RunSteps(
        {
            [&] {
                const QString cuenta = data::quotedLiteral(startup::gCuentaActual);
                const QString sql = CmbUnegocio->currentIndex() <= 0
                    ? QStringLiteral("SELECT * FROM %1 WHERE CODIGO = %2  ORDER BY CCOSTO")
                          .arg(TablaActual, cuenta)
                    : QStringLiteral("SELECT * FROM PLANORCCOSTO_UNEG WHERE CODIGO = %1 AND "
                                     "UNEGOCIO=%2 ORDER BY CCOSTO")
                          .arg(cuenta, data::quotedLiteral(unidadElegida()));
                db.AbrirRecordset(sql, rs, nullptr, 2, 3);
                if (rs.State() == ado::adStateOpen && rs.hasField(QStringLiteral("PORCENTAJE"))) {
                    const ado::Field &f = rs.Fields(QStringLiteral("PORCENTAJE"));
                    m_columnaPorcentaje = {f.Type(), f.Precision(), f.NumericScale()};
                }
            },
            [&] {
                FGCCosto->clearContents();
                Lineas.assign(1, LineaCCosto{});
                MsFlex_Inicializa();
                m_lineasCargadas = Lineas;
                m_lineasLeidas.clear();
                if (rs.State() != ado::adStateOpen || rs.EOF_()) {
                    EsNuevo = true;
                    Borrando = false;
                    return;
                }
                EsNuevo = false;
                if (CmbUnegocio->currentIndex() <= 0) {
                    auto marca = [&](const char *columna) {
                        return startup::EsVerdadero(
                            util.ValorNoNulo(rs.Fields(QLatin1String(columna)).Value())
                                .toString());
                    };
                    ChkPideConf->setChecked(marca("pideconfirmacion"));
                    ChkVariable->setChecked(marca("variableporud"));
                    m_marcasCargadas = {ChkPideConf->isChecked(), ChkVariable->isChecked()};
                }
                for (int n = 1; !rs.EOF_(); ++n, rs.MoveNext()) {
                    m_lineasLeidas.push_back(lineaLeida(rs));
                    LineaCCosto l;
                    l.CCosto = ancho(rs.Fields(QStringLiteral("CCosto")).Value().toString(), 4);
                    l.Descripcion = ancho(db.DatosTabla(QStringLiteral("TA_CCOSTO"), l.CCosto,
                                                        QStringLiteral("DESCRIPCION"),
                                                        QStringLiteral("CODIGO"))
                                              .toString(),
                                          50);
                    const QVariant p = rs.Fields(QStringLiteral("Porcentaje")).Value();
                    l.Porcentaje =
                        ancho(p.isNull() ? QString() : platform::NumberText(p.toDouble()), 6);
                    Lineas.push_back(l);
                    MostrarLinea(n);
                }
                m_lineasCargadas = Lineas;
                m_moviendo = true;
                FGCCosto->setCurrentCell(1, 1);
                m_moviendo = false;
                FilaActual = 1;
            },
            [&] {
                // The general lines a save or a delete will find unchanged: those shown,
                // else, for an account whose lines were loaded with a unit chosen, read
                // beside them.
                const QString cuenta = startup::gCuentaActual.trimmed();
                if (CmbUnegocio->currentIndex() <= 0) {
                    m_generalesLeidas = m_lineasLeidas;
                    m_cuentaGenerales = cuenta;
                } else if (m_cuentaGenerales.isNull() || m_cuentaGenerales != cuenta) {
                    m_generalesLeidas =
                        leeLineas(data::gDB().gCnn(), QStringLiteral("PLANORCCOSTO"), cuenta,
                                  QString(), false);
                    m_cuentaGenerales = cuenta;
                }
            },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Generar"));
        });
}

void Frmta_asigccosto::CargarUnidadesNegocio()
{
    data::DB_Dll &db = data::gDB();
    suite::UtilGeneral &util = suite::utilGeneral();
    QSignalBlocker quieto(CmbUnegocio);
    CmbUnegocio->clear();
    CmbUnegocio->addItem(QStringLiteral("General"));
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO ORDER BY CODIGO"), rs);
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
        CmbUnegocio->addItem(
            util.CompletaLargo(rs.Fields(QStringLiteral("Codigo")).Value().toString(), 4)
            + QLatin1Char(' ')
            + util.ValorNoNulo(rs.Fields(QStringLiteral("Descripcion")).Value()).toString());
    db.CierraRecordset(rs);
    CmbUnegocio->setCurrentIndex(0);
    m_unidadMostrada = 0;
    quieto.unblock();
    // Choosing "General" loads the account's general lines.
    CargarCentrosCosto();
}

void Frmta_asigccosto::CargarCuentasConCCosto()
{
    const std::vector<chart::ListedAccount> cuentas =
        chart::AccountStore::accountsWithCostCentres();
    MSHFlexGrid1->setRowCount(0);
    for (int f = 0; f < int(cuentas.size()); ++f) {
        MSHFlexGrid1->insertRow(f);
        fijaCelda(MSHFlexGrid1, f, 0, cuentas[size_t(f)].code);
        fijaCelda(MSHFlexGrid1, f, 1, cuentas[size_t(f)].description);
    }
    MSHFlexGrid1->setColumnWidth(0,
                                 MSHFlexGrid1->width() / 2 - fontMetrics().averageCharWidth() * 4);
    MSHFlexGrid1->horizontalHeader()->setStretchLastSection(true);
}

void Frmta_asigccosto::rehusa(const QString &texto, bool mostrar)
{
    HayError = true;
    if (mostrar)
        platform::MsgBox(texto, platform::vbExclamation, kAviso);
}

void Frmta_asigccosto::ValidarCampo(QWidget *control, bool MostrarMensaje)
{
    HayError = false;
    if (control == txtCuenta0)
        return validaCuenta(MostrarMensaje);
    if (control != BrwTxt0)
        return;
    const QString v = BrwTxt0->text().trimmed();
    if (int(Lineas.size()) <= FilaActual)
        Lineas.resize(size_t(FilaActual) + 1);
    LineaCCosto &linea = Lineas[size_t(FilaActual)];
    const QString campo = BrwTxt0->property(suite::UtilForm::PropDataField).toString();
    if (campo.compare(QLatin1String("CCosto"), Qt::CaseInsensitive) == 0) {
        if (!validaCentroCosto(linea, v, MostrarMensaje))
            return;
    } else if (campo.compare(QLatin1String("Porcentaje"), Qt::CaseInsensitive) == 0) {
        if (!validaPorcentaje(linea, v, MostrarMensaje))
            return;
    }
    if (Grabando && !sumaEnRango())
        return rehusa(kSumaFueraDeRango, MostrarMensaje);
    MostrarLinea(FilaActual);
}

void Frmta_asigccosto::validaCuenta(bool MostrarMensaje)
{
    const QString v = txtCuenta0->text().trimmed();
    if (v.isEmpty())
        return rehusa(QStringLiteral("Debe Ingresar una Cuenta"), MostrarMensaje);
    const QString anterior = startup::gCuentaActual;
    startup::gCuentaActual = v;
    const chart::AccountRow fila = chart::AccountStore::find(v);
    if (!fila.found())
        return rehusa(QStringLiteral("La cuenta es inexistente"), MostrarMensaje);
    if (startup::EsVerdadero(data::standardText(fila.value(QStringLiteral("tITULO")))))
        return rehusa(QStringLiteral("La Cuenta debe ser imputable"), MostrarMensaje);
    // The account accepted loads its lines over the ones on screen: typed lines are asked
    // about first (suite/Abandono.h); kept, the box shows their account again.
    if (!Grabando && !suite::DejaTrabajo(trabajoTecleado(true))) {
        startup::gCuentaActual = anterior;
        txtCuenta0->setText(anterior);
        // The label may already name an account the browse picked (F5): it names the
        // account whose lines stay.
        lblDescripcion->setText(
            chart::AccountStore::text(anterior, QStringLiteral("DESCRIPCION")));
        HayError = true;
        return;
    }
    lblDescripcion->setText(data::standardText(fila.value(QStringLiteral("DESCRIPCION"))));
    if (!Grabando) {
        Lineas.assign(1, LineaCCosto{});
        // Accepted again: its general lines are kept as they stand now.
        m_cuentaGenerales = QString();
        CargarCentrosCosto();
    }
    HabilitarEdicion(true);
    DatosModificados = true;
}

QString Frmta_asigccosto::rechazoCentroCosto(const QString &codigo, int linea) const
{
    ado::Recordset fila;
    if (!data::gDB().ExisteEnTabla(QStringLiteral("ta_ccosto"), codigo, QStringLiteral("codigo"),
                                   &fila))
        return QStringLiteral("Codigo_Inexistente");
    const QString titulo =
        suite::utilGeneral().ValorNoNulo(fila.Fields(QStringLiteral("Titulo")).Value()).toString();
    if (!titulo.isEmpty() && startup::EsVerdadero(titulo))
        return QStringLiteral("El centro de Costos es Titulo, seleccione otro!");
    for (size_t i = 0; i < Lineas.size(); ++i)
        if (int(i) != linea
            && Lineas[i].CCosto.trimmed().compare(codigo, Qt::CaseInsensitive) == 0)
            return QStringLiteral("El centro de Costo ingresado ya fue informado anteriormente");
    return QString();
}

bool Frmta_asigccosto::validaCentroCosto(LineaCCosto &linea, const QString &v, bool MostrarMensaje)
{
    data::DB_Dll &db = data::gDB();
    linea.CCosto = ancho(v, 4);
    if (!v.isEmpty()) {
        // A refused code stays in the line as typed.
        if (const QString rechazo = rechazoCentroCosto(v, FilaActual); !rechazo.isEmpty()) {
            rehusa(rechazo, MostrarMensaje);
            return false;
        }
        linea.Descripcion =
            ancho(db.DatosTabla(QStringLiteral("ta_ccosto"), linea.CCosto,
                                QStringLiteral("descripcion"), QStringLiteral("codigo"))
                      .toString(),
                  50);
    }
    // The code as the table holds it; no code empties the whole line.
    linea.CCosto =
        ancho(v.isEmpty() ? QString()
                          : db.DatosTabla(QStringLiteral("TA_CCOSTO"), v, QStringLiteral("Codigo"),
                                          QStringLiteral("CODIGO"))
                                .toString(),
              4);
    if (linea.CCosto.trimmed().isEmpty())
        linea = LineaCCosto{};
    return true;
}

bool Frmta_asigccosto::sumaEnRango() const
{
    double suma = 0;
    for (size_t i = 1; i < Lineas.size(); ++i)
        suma += valorPorcentaje(Lineas[i].Porcentaje);
    return suma >= 0 && suma <= 100;
}

QString Frmta_asigccosto::rechazoPorcentaje(const QString &v) const
{
    // A number its column keeps, as the other number boxes are checked: a text that is none
    // would be read as 0 (or as its leading digits) and stored so.
    if (const NumeroTecleado n = LeeNumero(v, QStringLiteral("Porcentaje"), m_columnaPorcentaje);
        !n.rechazo.isEmpty())
        return n.rechazo;
    const double p = valorPorcentaje(v);
    if (!v.isEmpty() && (p < 0 || p > 100))
        return QStringLiteral("El porcentaje debe estar en un rango de 0 a 100");
    return QString();
}

bool Frmta_asigccosto::validaLineas()
{
    for (size_t i = 1; i < Lineas.size(); ++i) {
        const LineaCCosto &l = Lineas[i];
        const QString codigo = l.CCosto.trimmed();
        if (codigo.isEmpty())
            continue;
        QString rechazo = rechazoCentroCosto(codigo, int(i));
        int columna = 1;
        if (rechazo.isEmpty()) {
            rechazo = rechazoPorcentaje(l.Porcentaje.trimmed());
            columna = 3;
        }
        if (!rechazo.isEmpty()) {
            FGCCosto->setCurrentCell(int(i), columna);
            rehusa(rechazo, true);
            return false;
        }
    }
    if (sumaEnRango())
        return true;
    rehusa(kSumaFueraDeRango, true);
    return false;
}

bool Frmta_asigccosto::validaPorcentaje(LineaCCosto &linea, const QString &v, bool MostrarMensaje)
{
    linea.Porcentaje = ancho(v, 6);
    if (const QString rechazo = rechazoPorcentaje(v); !rechazo.isEmpty()) {
        rehusa(rechazo, MostrarMensaje);
        return false;
    }
    QString mensaje;
    if (!ValidarSumaPorcentajes(mensaje)) {
        rehusa(mensaje, MostrarMensaje);
        return false;
    }
    return true;
}

bool Frmta_asigccosto::ValidarCuentas()
{
    ValidarCampo(txtCuenta0, true);
    return !HayError;
}

void Frmta_asigccosto::HabilitarEdicion(bool edita)
{
    txtCuenta0->setEnabled(!edita);
    UtilVex1->NuevoEnabled(!edita);
    UtilVex1->GrabarEnabled(edita);
    UtilVex1->CancelarEnabled(edita);
    UtilVex1->CerrarEnabled(!edita);
    UtilVex1->BorrarEnabled(edita && !EsNuevo);
    if (!edita)
        return;
    FGCCosto->setCurrentCell(1, 1);
    MostrarLinea(1);
    EditarCelda(platform::vbKeySpace);
}

bool Frmta_asigccosto::ValidarSumaPorcentajes(QString &mensaje) const
{
    qint32 suma = 0;
    for (const LineaCCosto &l : Lineas)
        if (!suite::utilGeneral().EstaVacio(l.Porcentaje))
            suma += qint32(platform::RoundHalfEven(valorPorcentaje(l.Porcentaje)));
    if (suma >= 0 && suma <= 100)
        return true;
    mensaje = QStringLiteral("La suma de los porcentajes debe estar entre 0 y 100");
    return false;
}

void Frmta_asigccosto::MsFlex_Inicializa()
{
    BrwTxt0->hide();
    BrwTxt0->clear();
    IndiceCelda = 0;
    Columnas = {
        ColumnaGrilla{QStringLiteral("Linea"), {}, {}, 5, false, false},
        ColumnaGrilla{QStringLiteral("C. Costo"), QStringLiteral("TA_CCOSTO"),
                      QStringLiteral("CCOSTO"), 4, false, false},
        ColumnaGrilla{
            QStringLiteral("Descripción"), {}, QStringLiteral("DESCRIPCION"), 52, false, false},
        ColumnaGrilla{
            QStringLiteral("Porcentaje"), {}, QStringLiteral("PORCENTAJE"), 10, false, false}};
    m_moviendo = true;
    FGCCosto->clear();
    FGCCosto->setColumnCount(int(Columnas.size()));
    FGCCosto->setRowCount(20);
    const int car = fontMetrics().averageCharWidth();
    for (int a = 0; a < int(Columnas.size()); ++a) {
        // Wide enough for its characters and its title.
        const int caracteres =
            std::max<int>(Columnas[size_t(a)].Ancho, int(Columnas[size_t(a)].Titulo.size()));
        FGCCosto->setColumnWidth(a, caracteres * car + car * 3);
        fijaCelda(FGCCosto, 0, a, Columnas[size_t(a)].Titulo);
        FGCCosto->item(0, a)->setBackground(palette().button());
    }
    // The description takes what the other columns leave, so the percentage stays in sight.
    FGCCosto->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int b = 1; b < FGCCosto->rowCount(); ++b)
        fijaCelda(FGCCosto, b, 0, QString::number(b));
    FGCCosto->setCurrentCell(0, 0);
    m_moviendo = false;
    FilaActual = 0;
}

void Frmta_asigccosto::MostrarLinea(int fila)
{
    Columnas[1].Editable = true;
    if (fila <= 0 || fila >= int(Lineas.size()))
        return;
    if (fila >= FGCCosto->rowCount())
        FGCCosto->setRowCount(fila + 1);
    const LineaCCosto &l = Lineas[size_t(fila)];
    fijaCelda(FGCCosto, fila, 0, QString::number(fila));
    fijaCelda(FGCCosto, fila, 1, l.CCosto.trimmed());
    fijaCelda(FGCCosto, fila, 2, l.Descripcion.trimmed());
    fijaCelda(FGCCosto, fila, 3, l.Porcentaje.trimmed());
    FGCCosto->item(fila, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignBottom);
    Columnas[3].Editable = !l.CCosto.trimmed().isEmpty();
    Columnas[2].Editable = false;
}

void Frmta_asigccosto::Brw_Propiedades(int columna)
{
    if (columna < 0 || columna >= int(Columnas.size()))
        return;
    const ColumnaGrilla &c = Columnas[size_t(columna)];
    BrwTxt0->setProperty(suite::UtilForm::PropDataField, c.Campo);
    BrwTxt0->setEnabled(c.Editable);
    BrwTxt0->setMaxLength(c.Ancho);
    BrwTxt0->setProperty(suite::UtilForm::PropTag, c.Tabla);
}

void Frmta_asigccosto::EditarCelda(int k)
{
    if (k == platform::vbKeyReturn) {
        MSFlex_EditKeyCode(platform::vbKeyReturn);
        return;
    }
    const int fila = FGCCosto->currentRow();
    const int columna = FGCCosto->currentColumn();
    if (fila < 0 || columna < 0 || !Columnas[size_t(columna)].Editable)
        return;
    if (k < 0 || k > 32) {
        BrwTxt0->setText(QString(QChar(k)));
        BrwTxt0->setCursorPosition(1);
    } else {
        BrwTxt0->setText(celda(FGCCosto, fila, columna));
        BrwTxt0->setCursorPosition(BrwTxt0->text().size());
    }
    BrwTxt0->setGeometry(FGCCosto->visualRect(FGCCosto->model()->index(fila, columna)));
    Brw_Propiedades(columna);
    BrwTxt0->show();
    if (BrwTxt0->isEnabled())
        BrwTxt0->setFocus();
}

void Frmta_asigccosto::filaSiguiente()
{
    FGCCosto->setFocus();
    const int fila = FGCCosto->currentRow();
    if (fila <= FGCCosto->rowCount() - 2) {
        FGCCosto->setCurrentCell(fila + 1, FGCCosto->currentColumn());
    } else {
        FGCCosto->setRowCount(FGCCosto->rowCount() + 1);
        FGCCosto->setCurrentCell(FGCCosto->rowCount() - 1, 1);
    }
}

void Frmta_asigccosto::MSFlex_EditKeyCode(int keyCode)
{
    switch (keyCode) {
    case platform::vbKeyEscape:
        BrwTxt0->clearFocus();
        BrwTxt0->hide();
        FGCCosto->setFocus();
        break;
    case platform::vbKeyReturn: {
        FGCCosto->setFocus();
        const int ultima = FGCCosto->columnCount() - 1;
        if (FGCCosto->currentColumn() == ultima) {
            filaSiguiente();
            FGCCosto->setCurrentCell(FGCCosto->currentRow(), 0);
        }
        int i = FGCCosto->currentColumn();
        do {
            ++i;
        } while (!Columnas[size_t(std::min(i, ultima))].Editable && i < ultima);
        i = std::min(i, ultima);
        FGCCosto->setCurrentCell(FGCCosto->currentRow(), i);
        if (i == ultima && !Columnas[size_t(ultima)].Editable) {
            filaSiguiente();
            FGCCosto->setCurrentCell(FGCCosto->currentRow(), 1);
        }
        break;
    }
    case platform::vbKeyUp:
        FGCCosto->setFocus();
        if (FGCCosto->currentRow() > 1)
            FGCCosto->setCurrentCell(FGCCosto->currentRow() - 1, FGCCosto->currentColumn());
        break;
    case platform::vbKeyDown:
        filaSiguiente();
        break;
    default:
        break;
    }
}

bool Frmta_asigccosto::escribeEditor(bool aviso, int fila, int columna)
{
    if (BrwTxt0->isHidden())
        return false;
    if (aviso) {
        ValidarCampo(BrwTxt0, true);
        if (HayError)
            return false;
        // The text is the line's now; the cell takes it without a second check.
        EscribeEditorAbierto(*FGCCosto, *BrwTxt0, fila, columna);
    } else {
        EscribeEditorAbierto(*FGCCosto, *BrwTxt0, fila, columna);
        ValidarCampo(BrwTxt0, false);
    }
    BrwTxt0->clear();
    return true;
}

bool Frmta_asigccosto::eventFilter(QObject *watched, QEvent *event)
{
    auto *tecla = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
    // The pressed key is over: the next press is a new key even when it reuses the event.
    // Only a key of this window: a key released in a browse the key opened (F5) leaves the
    // key still travelling up from the control, which must not count again.
    if (event->type() == QEvent::KeyRelease)
        if (auto *control = qobject_cast<QWidget *>(watched); control && control->window() == this)
            m_teclas.soltada();
    std::optional<platform::VistaPreviaTeclas::Atencion> enCurso;
    if (tecla)
        enCurso.emplace(m_teclas);
    if (auto *control = qobject_cast<QWidget *>(watched);
        tecla && control && teclaDeLaBarra(control, *tecla))
        return true;
    // The editor left for another control (Tab, a click): its text reaches its line.
    if (watched == BrwTxt0 && event->type() == QEvent::FocusOut
        && DejaElEditor(static_cast<QFocusEvent *>(event)->reason()))
        escribeEditor(false);
    bool atendido = false;
    if (watched == txtCuenta0)
        atendido = eventoCuenta(event->type(), tecla);
    else if (watched == BrwTxt0)
        atendido = eventoEditor(event->type(), tecla);
    else if (watched == FGCCosto)
        atendido = eventoGrilla(event->type(), tecla);
    else if (tecla && watched == CmbUnegocio)
        atendido = teclaUnidadNegocio(*tecla);
    else if (tecla && watched == MSHFlexGrid1)
        atendido = teclaListaCuentas(*tecla);
    return atendido || QWidget::eventFilter(watched, event);
}

bool Frmta_asigccosto::teclaDeLaBarra(QWidget *control, QKeyEvent &tecla)
{
    if (control->window() != this || !m_teclas.esNueva(control, &tecla))
        return false;
    const int codigo = platform::KeyCodeOf(tecla);
    // Esc in the open line editor is the bar's alone (CANCELAR, else CERRAR; both ask before
    // typed lines are dropped): a No leaves the editor open on the typing.
    const QAction *accion = UtilVex1->KeyAction(qint16(codigo));
    const bool soloBarra =
        codigo == platform::vbKeyEscape && control == BrwTxt0 && accion && accion->isEnabled();
    return commandbar::VistaPreviaTecla(*UtilVex1, control, codigo) || soloBarra;
}

bool Frmta_asigccosto::eventoCuenta(QEvent::Type tipo, QKeyEvent *tecla)
{
    if (tipo == QEvent::FocusIn) {
        IndiceCelda = -2;
        IndiceCuenta = 0;
        UtilVex1->ConsultaEnabled(true);
        platform::PaintFocus(txtCuenta0, true);
    } else if (tipo == QEvent::FocusOut) {
        platform::PaintFocus(txtCuenta0, false);
    } else if (tecla) {
        if (suite::utilForm().EsTeclaAvance(platform::KeyCodeOf(*tecla))) {
            ValidarCampo(txtCuenta0, true);
            return true;
        }
    } else if (tipo == QEvent::ContextMenu) {
        ConsultarCampo();
        return true;
    }
    return false;
}

bool Frmta_asigccosto::eventoEditor(QEvent::Type tipo, QKeyEvent *tecla)
{
    if (tipo == QEvent::FocusIn) {
        IndiceCuenta = -2;
        IndiceCelda = 0;
    } else if (tecla) {
        return teclaEditor(*tecla);
    } else if (tipo == QEvent::ContextMenu) {
        ConsultarCampo();
        return true;
    }
    return false;
}

bool Frmta_asigccosto::teclaEditor(QKeyEvent &tecla)
{
    const int k = tecla.key();
    if (k == Qt::Key_Escape) {
        MSFlex_EditKeyCode(platform::vbKeyEscape);
        return true;
    }
    if (k == Qt::Key_Up) {
        // Up leaves the editor for the row above: its text reaches its line, checked
        // quietly, as a click on another cell does. The grid taking the focus back used to
        // put it into the cell alone, and the line kept, and saved, its old value.
        escribeEditor(false);
        MSFlex_EditKeyCode(platform::vbKeyUp);
        return true;
    }
    if (const int codigo = platform::KeyCodeOf(tecla); suite::utilForm().EsTeclaAvance(codigo)) {
        // A refused value keeps the editor open with its text.
        if (escribeEditor(true))
            MSFlex_EditKeyCode(codigo);
        return true;
    }
    const QString texto = tecla.text();
    if (texto.size() != 1 || !texto.at(0).isPrint())
        return false;
    int ascii = texto.at(0).unicode();
    suite::utilForm().FiltraTecla(BrwTxt0, ascii);
    ascii = startup::MayusculaSiCorresponde(ascii);
    if (ascii == 0)
        return true;
    if (ascii != texto.at(0).unicode()) {
        BrwTxt0->insert(QString(QChar(ascii)));
        return true;
    }
    return false;
}

bool Frmta_asigccosto::eventoGrilla(QEvent::Type tipo, QKeyEvent *tecla)
{
    if (tipo == QEvent::FocusIn) {
        IndiceCuenta = -2;
        IndiceCelda = 0;
        // The grid taking the focus back (a click on another cell) closes the editor: its
        // text is checked into its line here too, not only written into the cell, or the
        // line would keep and save its old value while the cell showed the new one.
        escribeEditor(false);
        return false;
    }
    if (!tecla)
        return false;
    const int k = tecla->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        EditarCelda(platform::vbKeyReturn);
        return true;
    }
    const QString texto = tecla->text();
    if (texto.size() == 1 && texto.at(0).isPrint()) {
        EditarCelda(texto.at(0).unicode());
        return true;
    }
    return false;
}

bool Frmta_asigccosto::teclaUnidadNegocio(const QKeyEvent &tecla)
{
    if (tecla.key() != Qt::Key_Return && tecla.key() != Qt::Key_Enter)
        return false;
    FGCCosto->setCurrentCell(1, 1);
    FGCCosto->setFocus();
    return true;
}

bool Frmta_asigccosto::teclaListaCuentas(const QKeyEvent &tecla)
{
    const int k = tecla.key();
    if ((k != Qt::Key_Return && k != Qt::Key_Enter) || MSHFlexGrid1->currentRow() < 0)
        return false;
    txtCuenta0->setText(celda(MSHFlexGrid1, MSHFlexGrid1->currentRow(), 0));
    ValidarCampo(txtCuenta0, true);
    return true;
}

void Frmta_asigccosto::ConsultarCampo()
{
    if (IndiceCelda >= 0
        && BrwTxt0->property(suite::UtilForm::PropTag)
                .toString()
                .trimmed()
                .compare(QLatin1String("ta_ccosto"), Qt::CaseInsensitive)
            == 0) {
        query::Lib_ClsCons3 &consulta = query::gConsulta();
        consulta.CampoDevuelto = QStringLiteral("CODIGO");
        QStringList devueltos;
        consulta.ConsultaSearch(QStringLiteral("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER "
                                               "BY Codigo"),
                                &devueltos, QString(), nullptr, nullptr, QString(), true);
        BrwTxt0->setText(consulta.ValorDevuelto.trimmed());
        BrwTxt0->show();
        if (escribeEditor(true))
            MSFlex_EditKeyCode(platform::vbKeyReturn);
        return;
    }
    if (IndiceCuenta < 0)
        return;
    QString tabla = chart::kTable, descripcion, codigo, extra, donde;
    query::QConsulta(tabla, descripcion, codigo, extra, true, donde);
    txtCuenta0->setText(codigo);
    const QString d =
        chart::AccountStore::text(txtCuenta0->text(), QStringLiteral("descripcion")).trimmed();
    lblDescripcion->setText(d);
    if (!d.isEmpty())
        ValidarCampo(txtCuenta0, true);
}

bool Frmta_asigccosto::TieneMov(const QString &cuenta)
{
    ado::Recordset rs;
    data::gDB().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO WHERE "
                                              "LTRIM(RTRIM(CUENTA))=%1 AND Importe IS NOT NULL")
                                   .arg(data::quotedLiteral(cuenta.trimmed())),
                               rs);
    return rs.State() == ado::adStateOpen && !rs.EOF_() && rs.Fields(0).Value().toInt() > 0;
}

bool Frmta_asigccosto::Actualizar_Datos()
{
    // The account the window shows, as every statement of the save names it.
    const QString cuenta = startup::gCuentaActual;
    // Replication waits for the commit: a save that fails reaches no other database.
    replication::ChangeSet cambios;
    m_divisionCambiada = false;
    bool avisado = false;
    QString descripcion;
    const auto trataFalla = [&](const platform::VbError &e) {
        suite::utilGeneral().MuestraEspera(false);
        TablaActual = QStringLiteral("PLANORCCOSTO");
        if (EsErrorConversion(e)) {
            AvisaErrorConversion(BrwTxt0->property(suite::UtilForm::PropTag).toString(),
                                 BrwTxt0->property(suite::UtilForm::PropDataField).toString());
            platform::SkipOnError(lcAccountDetail(), "Actualizar_Datos: focus",
                                  [&] { BrwTxt0->setFocus(); });
            return 0;
        }
        return suite::utilGeneral().TrataError(e, std::nullopt,
                                               QStringLiteral("Actualizar_Datos"));
    };
    try {
        // The record of what the other databases must get commits with the lines; a save
        // the user leaves at the error dialog is rolled back.
        cambios.writeWith([&] {
            if (!platform::RunSteps(pasosDivision(data::gDB().gCnn(), cuenta, cambios),
                                    [&](const platform::VbError &e) {
                                        descripcion = e.Description;
                                        int r = trataFalla(e);
                                        // The split changed meanwhile: only a retry goes
                                        // on, as going past it would overwrite that split.
                                        m_divisionCambiada = e.Number == ado::adErrRowNotFound
                                            && r != platform::ActionRetry;
                                        if (m_divisionCambiada)
                                            r = 0;
                                        avisado = r != platform::ActionRetry
                                            && r != platform::ActionNext;
                                        return r;
                                    }))
                throw platform::VbError(0, descripcion, QStringLiteral("Actualizar_Datos"));
        });
    } catch (const platform::VbError &e) {
        // The commit or the record of the changes failed: no step is left to retry.
        if (!avisado)
            trataFalla(e);
        TablaActual = QStringLiteral("PLANORCCOSTO");
        qCWarning(lcAccountDetail) << "cost-centre split not saved:" << e.Description;
        return false;
    }
    TablaActual = QStringLiteral("PLANORCCOSTO");
    cambios.replicate();
    return true;
}

std::vector<platform::Step> Frmta_asigccosto::pasosDivision(ado::Connection &cn,
                                                            const QString &cuenta,
                                                            replication::ChangeSet &cambios)
{
    // The general rows go first whatever the list shows: BORRAR ends there, and a save
    // rewrites them with the lines on screen; with a business unit chosen, that unit's
    // rows are then replaced by the same lines. Before any stored line is removed, the
    // lines are found unchanged by another user, as a recordset's update or delete finds
    // its row: the general lines as kept for the account, the unit's as loaded.
    std::vector<platform::Step> pasos;
    const bool general = CmbUnegocio->currentIndex() <= 0;
    pasos.push_back([this, &cn, &cambios, cuenta] {
        TablaActual = QStringLiteral("PLANORCCOSTO");
        exigeLineasLeidas(cn, TablaActual, cuenta, QString(), m_generalesLeidas);
        cn.Execute(QStringLiteral("DELETE PLANORCCOSTO where CODIGO = ?"), {cuenta});
        cambios.add(TablaActual, replication::ReplicaBorra, {cuenta});
    });
    if (Borrando)
        return pasos;
    const QDateTime ahora = platform::NowCutTo(1); // to the second, as it was always kept
    agregaLineas(pasos, cn, Lineas, QStringLiteral("PLANORCCOSTO"), cuenta,
                 {QStringLiteral("FECHAHORA_MODIFICACION"), QStringLiteral("PideConfirmacion"),
                  QStringLiteral("VariablePorUD")},
                 {ahora, int(ChkPideConf->isChecked()), int(ChkVariable->isChecked())},
                 m_generalesEscritas);
    m_generalesEscritas = false;
    pasos.push_back([this, &cambios, cuenta] {
        if (m_generalesEscritas)
            cambios.add(QStringLiteral("PLANORCCOSTO"), replication::ReplicaGraba, {cuenta});
    });
    if (general)
        return pasos;
    const QString unidad = unidadElegida();
    pasos.push_back([this, &cn, &cambios, cuenta, unidad] {
        TablaActual = QStringLiteral("PLANORCCOSTO_UNEG");
        exigeLineasLeidas(cn, TablaActual, cuenta, unidad, m_lineasLeidas);
        cn.Execute(QStringLiteral("DELETE PLANORCCOSTO_UNEG where CODIGO = ? AND UNEGOCIO = ?"),
                   {cuenta, unidad});
        cambios.add(TablaActual, replication::ReplicaBorra, {cuenta, unidad});
    });
    m_unidadEscrita = false;
    agregaLineas(pasos, cn, Lineas, QStringLiteral("PLANORCCOSTO_UNEG"), cuenta,
                 {QStringLiteral("UNEGOCIO")}, {unidad}, m_unidadEscrita);
    pasos.push_back([this, &cambios, cuenta, unidad] {
        if (m_unidadEscrita)
            cambios.add(QStringLiteral("PLANORCCOSTO_UNEG"), replication::ReplicaGraba,
                        {cuenta, unidad});
        TablaActual = QStringLiteral("PLANORCCOSTO");
    });
    return pasos;
}

Frmta_asigccosto::LineasLeidas Frmta_asigccosto::leeLineas(ado::Connection &cn,
                                                           const QString &tabla,
                                                           const QString &cuenta,
                                                           const QString &unidad, bool bloquea)
{
    QString sql =
        QStringLiteral("SELECT CCOSTO, PORCENTAJE FROM %1%2 WHERE CODIGO = ?")
            .arg(tabla, bloquea ? QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)") : QString());
    QVariantList valores{cuenta};
    if (!unidad.isNull()) {
        sql += QStringLiteral(" AND UNEGOCIO = ?");
        valores << unidad;
    }
    ado::Recordset rs;
    rs.Open(sql + QStringLiteral(" ORDER BY CCOSTO"), valores, cn);
    LineasLeidas lineas;
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
        lineas.push_back(lineaLeida(rs));
    return lineas;
}

void Frmta_asigccosto::exigeLineasLeidas(ado::Connection &cn, const QString &tabla,
                                         const QString &cuenta, const QString &unidad,
                                         const LineasLeidas &leidas)
{
    // The save replaces the lines whole: lines another user saved since the load would be
    // overwritten unseen. Read in the save's transaction, they must be the lines loaded, and
    // stay locked until it ends: a server's plain read lets go of them once read, and another
    // user's split could come in between this check and the delete.
    const LineasLeidas ahora = leeLineas(cn, tabla, cuenta, unidad, true);
    if (ahora.size() != leidas.size()
        || !std::equal(ahora.begin(), ahora.end(), leidas.begin(), mismaLinea))
        platform::VbError::raise(ado::adErrRowNotFound, QStringLiteral("ADODB"));
}

void Frmta_asigccosto::muestraDivisionActual()
{
    Borrando = false;
    m_cuentaGenerales = QString();
    CargarCentrosCosto();
    DatosModificados = true;
}

// The command handler's and the clearing's failures: an invalid call (5, such as the focus
// given to a hidden control) ends them quietly; any other is shown with its description.
static void avisaFalla(const platform::VbError &e, const QString &titulo, const char *donde)
{
    if (e.Number == 5) {
        platform::logCaught(lcAccountDetail(), donde);
        return;
    }
    platform::MsgBox(e.Description, platform::vbCritical, titulo);
}

void Frmta_asigccosto::LimpiarFormulario()
{
    try {
        EsNuevo = Borrando = Grabando = false;
        suite::utilForm().BorraCampos(this);
        m_marcasCargadas = {ChkPideConf->isChecked(), ChkVariable->isChecked()};
        Lineas.assign(1, LineaCCosto{});
        MsFlex_Inicializa();
        HabilitarEdicion(false);
        txtCuenta0->clear();
        // The emptied box has no account to describe: left alone, the label would go on
        // naming the account just saved or deleted.
        lblDescripcion->clear();
        txtCuenta0->setFocus();
        CargarUnidadesNegocio();
    } catch (const platform::VbError &e) {
        avisaFalla(e, QStringLiteral("AVISO AL OPERADOR"), "LimpiarFormulario");
    }
}

void Frmta_asigccosto::UtilVex1_click(QString &BTag)
{
    try {
        ejecutaComando(BTag.toUpper());
    } catch (const platform::VbError &e) {
        // A GRABAR that failed half-way must not leave the loads switched off.
        Grabando = false;
        avisaFalla(e, QStringLiteral("Aviso al operador"), "UtilVex1_click");
    }
}

void Frmta_asigccosto::ejecutaComando(const QString &palabra)
{
    if (palabra == QLatin1String("NUEVO")) {
        LimpiarFormulario();
        EsNuevo = true;
        Borrando = false;
    } else if (palabra == QLatin1String("BORRAR")) {
        const QString cuenta = txtCuenta0->text();
        if (TieneMov(cuenta)) {
            platform::MsgBox(QStringLiteral("La cuenta ") + cuenta
                                 + QStringLiteral(" tiene movimientos"),
                             platform::vbOKOnly);
        } else {
            Borrando = true;
            Actualizar_Datos();
            if (m_divisionCambiada) {
                // Told as the save error: nothing was deleted, and the account stays with
                // its lines as they are now.
                muestraDivisionActual();
                return;
            }
        }
        LimpiarFormulario();
    } else if (palabra == QLatin1String("GRABAR")) {
        Grabando = true;
        // The cell still open in the editor is written into its line first: saved without
        // it, the value just typed would be lost. Then every line is checked, and the sum:
        // a value refused in its cell stays in its line, and the cell's check alone let a
        // second GRABAR store a split over 100 %.
        escribeEditor(false);
        if (ValidarCuentas() && validaLineas()) {
            DatosModificados = false;
            Actualizar_Datos();
            Grabando = false;
            if (m_divisionCambiada) {
                // Told as the save error: the account stays, with its lines as they are now.
                muestraDivisionActual();
            } else {
                LimpiarFormulario();
            }
        }
        Grabando = false;
    } else if (palabra == QLatin1String("PLANILLA")) {
        suite::exportadorPlanilla().MuestraPlanilla(
            chart::AccountStore::costCentreSheet(), data::gDB().gConnString,
            QStringLiteral("Plan General de Cuentas, Centros de Costos"));
    } else if (palabra == QLatin1String("CONSULTAR")) {
        ConsultarCampo();
    } else if (palabra == QLatin1String("REPORTE")) {
        startup::LlamarReporteExterno(QStringLiteral("Rp_PlanCtas"));
    } else if (palabra == QLatin1String("CERRAR")) {
        // Typed lines are asked about by the close itself, as for the close box.
        close();
    } else if (palabra == QLatin1String("CANCELAR")) {
        if (DatosModificados && suite::ConfirmaAbandono()) {
            DatosModificados = false;
            LimpiarFormulario();
        }
    }
}

bool Frmta_asigccosto::trabajoTecleado(bool marcas) const
{
    if (marcas
        && std::pair(ChkPideConf->isChecked(), ChkVariable->isChecked()) != m_marcasCargadas)
        return true;
    // What the grid shows: the lines, the open editor's text in the cell it stands over.
    std::vector<LineaCCosto> mostradas = Lineas;
    const int columna = FGCCosto->currentColumn();
    if (!BrwTxt0->isHidden() && FilaActual > 0 && (columna == 1 || columna == 3)) {
        if (int(mostradas.size()) <= FilaActual)
            mostradas.resize(size_t(FilaActual) + 1);
        LineaCCosto &l = mostradas[size_t(FilaActual)];
        (columna == 1 ? l.CCosto : l.Porcentaje) = BrwTxt0->text();
    }
    const auto lineas = [](const std::vector<LineaCCosto> &ls) {
        QStringList l;
        for (size_t i = 1; i < ls.size(); ++i)
            l << ls[i].CCosto.trimmed() + u'|' + ls[i].Porcentaje.trimmed();
        while (!l.isEmpty() && l.last() == QLatin1String("|"))
            l.removeLast();
        return l;
    };
    return lineas(mostradas) != lineas(m_lineasCargadas);
}

void Frmta_asigccosto::closeEvent(QCloseEvent *event)
{
    // Typed lines are asked about first (suite/Abandono.h), by every way of closing.
    if (!suite::CierreAceptado(event, trabajoTecleado(true)))
        return;
    hide();
    startup::gCuentaActual.clear();
    event->accept();
    // Started alone it is the program's only window: the program ends with it, as with any
    // last window closed.
}

} // namespace account_detail
