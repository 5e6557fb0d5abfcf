#include "frmMa_ManualCuentas.h"

#include "Log.h"

#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Controls.h"
#include "platform/ErrorSteps.h"
#include "platform/VbError.h"
#include "rules/ArbolCuentas.h"
#include "rules/VistaArbolCuentas.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "startup/UtilVentanas.h"
#include "suite/Abandono.h"
#include "suite/UtilGeneral.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace account_detail {

namespace {
QPointer<frmMa_ManualCuentas> g_instancia;
} // namespace

frmMa_ManualCuentas &frmMa_ManualCuentas::instancia()
{
    if (!g_instancia) {
        g_instancia = new frmMa_ManualCuentas;
        g_instancia->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_instancia;
}

bool frmMa_ManualCuentas::existe()
{
    return !g_instancia.isNull();
}

frmMa_ManualCuentas::~frmMa_ManualCuentas() = default;

frmMa_ManualCuentas::frmMa_ManualCuentas(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmMa_ManualCuentas"));
    setWindowTitle(QStringLiteral("Manual de Cuentas"));
    auto boton = [this](const char *nombre, const QString &ayuda, QStyle::StandardPixmap icono) {
        auto *b = new QToolButton;
        b->setObjectName(QLatin1String(nombre));
        b->setToolTip(ayuda);
        b->setIcon(style()->standardIcon(icono));
        const int lado = fontMetrics().height() * 3 / 2;
        b->setIconSize(QSize(lado, lado));
        b->setAutoRaise(true);
        return b;
    };
    ChkRama = boton("ChkRama", QStringLiteral("Contraer/Expander"), QStyle::SP_ArrowDown);
    ChkRama->setCheckable(true);
    // Pressed from the start, over a tree with its root alone open: the first click
    // collapses every node, the second expands every node.
    ChkRama->setChecked(true);
    CmdActualizar = boton("CmdActualizar", QStringLiteral("Actualizar"), QStyle::SP_BrowserReload);
    cmdClose = boton("cmdClose", QStringLiteral("Cerrar"), QStyle::SP_DialogCloseButton);
    LblCuenta = new QLabel(QStringLiteral("..."));
    LblCuenta->setObjectName(QStringLiteral("LblCuenta"));
    LblCuenta->setFrameShape(QFrame::Box);
    LblCuenta->setStyleSheet(QStringLiteral("color: rgb(255, 255, 192); background: rgb(0, 0, "
                                            "128); font-weight: bold; padding: 2px;"));
    auto *arbol = new rules::VistaArbolCuentas;
    TreeV = arbol;
    TreeV->setObjectName(QStringLiteral("TreeV"));
    Modelo = new rules::AccountTreeModel(this);
    TreeV->setModel(Modelo);
    connect(Modelo, &rules::AccountTreeModel::expandRequested, TreeV, &QTreeView::expand);
    TreeV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeV->setHeaderHidden(true);
    TreeV->setUniformRowHeights(true);
    const char *titulos[2] = {"Se debita por: ", "Se Acredita por:"};
    auto *derecha = new QWidget;
    auto *textos = new QVBoxLayout(derecha);
    textos->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        lblTitulo[i] = new QLabel(QString::fromUtf8(titulos[i]));
        QFont f = lblTitulo[i]->font();
        f.setBold(true);
        lblTitulo[i]->setFont(f);
        txtFields[i] = new QPlainTextEdit;
        txtFields[i]->setObjectName(QStringLiteral("txtFields%1").arg(i));
        txtFields[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A text box of the platform, multi-line too, leaves for the next control on Tab:
        // the key is no character of the text.
        txtFields[i]->setTabChangesFocus(true);
        txtFields[i]->installEventFilter(this);
        textos->addWidget(lblTitulo[i]);
        textos->addWidget(txtFields[i], 1);
    }
    // The tree takes a third of the width and the texts the rest, as the window is resized.
    auto *division = new QSplitter;
    division->addWidget(TreeV);
    division->addWidget(derecha);
    division->setStretchFactor(0, 1);
    division->setStretchFactor(1, 2);

    auto *barra = new QHBoxLayout;
    barra->addWidget(ChkRama);
    barra->addWidget(CmdActualizar);
    barra->addWidget(cmdClose);
    barra->addSpacing(fontMetrics().averageCharWidth() * 2);
    barra->addWidget(LblCuenta, 1);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(barra);
    todo->addWidget(division, 1);
    // Tab goes from the tree to the debit text and on to the credit text.
    QWidget::setTabOrder(TreeV, txtFields[0]);
    QWidget::setTabOrder(txtFields[0], txtFields[1]);

    // The button's state after the click decides: pressed expands, released collapses.
    connect(ChkRama, &QToolButton::clicked, this, [this] {
        if (ChkRama->isChecked()) {
            Modelo->LoadAll();
            TreeV->expandAll();
        } else {
            TreeV->collapseAll();
        }
    });
    connect(CmdActualizar, &QToolButton::clicked, this, [this] {
        Modelo->Clear();
        if (!m_kx)
            m_kx = std::make_unique<rules::KXDLL>();
        m_kx->ArmarTreeVAutomatico(*Modelo);
    });
    connect(cmdClose, &QToolButton::clicked, this, [this] { close(); });
    connect(arbol, &rules::VistaArbolCuentas::NodeClick, this,
            [this](const QModelIndex &nodo) { TreeV_NodeClick(nodo); });

    // Load.
    suite::utilGeneral().PreparaFormulario(this);
    startup::PersonalizaForm(this);
    ArmarTreeVAutomatico(QVariant::fromValue(static_cast<QObject *>(TreeV)));
    for (QPlainTextEdit *t : txtFields) {
        t->clear();
        t->setEnabled(false);
    }
    CargarManual();
    tamanoInicial(*division);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmMa_ManualCuentas::tamanoInicial(QSplitter &division)
{
    // The window opens maximised; where nothing maximises it (no window manager) it keeps
    // this size. The design's 9315 x 3870 twips, in the font in use, cut the chapters'
    // names in the tree's third ("4 - RESULTADOS POSITIV..."): the width grows until the
    // third holds the names shown at the start (the root and its branches), and the
    // height is 30 lines of text, room for the two texts; never more than the screen.
    const int anchoDiseno = platform::TwipsToPixels(9315, *this);
    const int altoDiseno = platform::TwipsToPixels(3870, *this);
    const QModelIndex raiz = Modelo->Root();
    int arbol = 0;
    const int sangria = TreeV->indentation();
    const auto ancho = [&](const QModelIndex &nodo, int nivel) {
        if (nodo.isValid())
            arbol = std::max(arbol, sangria * nivel + TreeV->sizeHintForIndex(nodo).width());
    };
    ancho(raiz, TreeV->rootIsDecorated() ? 1 : 0);
    for (int f = 0; f < Modelo->rowCount(raiz); ++f)
        ancho(Modelo->index(f, 0, raiz), TreeV->rootIsDecorated() ? 2 : 1);
    arbol += 2 * TreeV->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TreeV->verticalScrollBar());
    const int margenes = layout()->contentsMargins().left() + layout()->contentsMargins().right()
        + division.handleWidth();
    const QScreen *pantalla = screen();
    const QRect disponible = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
    const int anchoVentana =
        std::min(disponible.width(), std::max(anchoDiseno, 3 * arbol + margenes));
    resize(anchoVentana,
           std::min(disponible.height(), std::max(altoDiseno, fontMetrics().height() * 30)));
    // The tree takes a third, or what its names need on a screen too narrow for that.
    const int parteArbol = std::max((anchoVentana - margenes) / 3, arbol);
    division.setSizes({parteArbol, std::max(0, anchoVentana - margenes - parteArbol)});
}

void frmMa_ManualCuentas::ArmarTreeVAutomatico(const std::optional<QVariant> &Desde)
{
    // The rule class's builder, given the level lengths the program itself has read (none
    // until the main window has loaded, when the filter admits every account).
    rules::KXDLL kx;
    kx.TD_SubCapitulo = startup::gLargoSubCapitulo;
    kx.TD_Rubro = startup::gLargoRubro;
    kx.ArmarTreeVAutomatico(*Modelo, Desde);
}

void frmMa_ManualCuentas::CargarManual()
{
    chart::AccountRow fila;
    platform::RunSteps(
        {
            [&] { fila = chart::AccountStore::find(startup::gCuentaActual); },
            [&] {
                if (!fila.found())
                    return;
                suite::UtilGeneral &util = suite::utilGeneral();
                m_cuenta = fila.code();
                m_codigoFila = fila.storedCode();
                m_hayFila = true;
                LblCuenta->setText(
                    QStringLiteral("Cuenta: ") + startup::gCuentaActual + QLatin1Char(' ')
                    + util.ValorNoNulo(fila.value(QStringLiteral("DESCRIPCION"))).toString());
                txtFields[0]->setPlainText(
                    util.ValorNoNulo(fila.value(QStringLiteral("Manual"))).toString());
                txtFields[1]->setPlainText(
                    util.ValorNoNulo(fila.value(QStringLiteral("Manual_Haber"))).toString());
                recuerdaTextos(fila.value(QStringLiteral("Manual")),
                               fila.value(QStringLiteral("Manual_Haber")));
                for (QPlainTextEdit *t : txtFields)
                    t->setEnabled(true);
            },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Generar"));
        });
}

void frmMa_ManualCuentas::TreeV_NodeClick(const QModelIndex &nodo)
{
    // What was typed for the account shown is kept before another is shown, also when the
    // box's loss of focus has not come yet; what cannot be kept is asked about first
    // (suite/Abandono.h), and kept, the tree points at the account shown again.
    if (textosSinGuardar())
        guardaTextos();
    if (!suite::DejaTrabajo(textosSinGuardar())) {
        const QModelIndex propio = Modelo->Find(m_cuenta);
        const QSignalBlocker quieto(TreeV);
        TreeV->setCurrentIndex(propio);
        return;
    }
    const QString clave = rules::AccountTreeModel::Key(nodo);
    muestra(clave.mid(1));
}

void frmMa_ManualCuentas::muestra(const QString &codigo)
{
    for (QPlainTextEdit *t : txtFields) {
        t->clear();
        t->document()->setModified(false);
        t->setEnabled(true);
    }
    const chart::AccountRow fila =
        codigo.isEmpty() ? chart::AccountRow() : chart::AccountStore::find(codigo);
    m_hayFila = fila.found();
    if (!m_hayFila) {
        m_cuenta.clear();
        m_codigoFila.clear();
        LblCuenta->clear();
        return;
    }
    suite::UtilGeneral &util = suite::utilGeneral();
    m_cuenta = codigo;
    m_codigoFila = fila.storedCode();
    LblCuenta->setText(QStringLiteral("Cuenta: ") + codigo + QLatin1Char(' ')
                       + util.ValorNoNulo(fila.value(QStringLiteral("DESCRIPCION"))).toString());
    txtFields[0]->setPlainText(util.ValorNoNulo(fila.value(QStringLiteral("Manual"))).toString());
    txtFields[1]->setPlainText(
        util.ValorNoNulo(fila.value(QStringLiteral("Manual_Haber"))).toString());
    recuerdaTextos(fila.value(QStringLiteral("Manual")),
                   fila.value(QStringLiteral("Manual_Haber")));
}

void frmMa_ManualCuentas::recuerdaTextos(const QVariant &debe, const QVariant &haber)
{
    m_leido[0] = debe;
    m_leido[1] = haber;
    for (int i = 0; i < 2; ++i)
        m_mostrado[i] = txtFields[i]->toPlainText();
}

void frmMa_ManualCuentas::guardaTextos()
{
    if (!m_hayFila || m_guardando)
        return;
    const QScopedValueRollback<bool> guardando(m_guardando, true);
    // The texts changed since they were read, on the row that still holds what was read;
    // nothing else of the row changes. A text left as it was is not written: it would undo
    // another user's change of it.
    static const char *const kColumnas[] = {"Manual", "Manual_Haber"};
    std::vector<chart::AccountStore::ManualChange> cambios;
    for (int i = 0; i < 2; ++i)
        if (txtFields[i]->toPlainText() != m_mostrado[i])
            cambios.push_back(
                {QLatin1String(kColumnas[i]), txtFields[i]->toPlainText(), m_leido[i]});
    try {
        if (chart::AccountStore::saveManual(m_codigoFila, cambios)) {
            for (const chart::AccountStore::ManualChange &c : cambios) {
                const int i = c.column == QLatin1String(kColumnas[0]) ? 0 : 1;
                m_leido[i] = c.text;
                m_mostrado[i] = c.text;
            }
            for (QPlainTextEdit *t : txtFields)
                t->document()->setModified(false);
            return;
        }
        // Another user changed these texts, or deleted the account, since they were read:
        // told as the row an update cannot find, then shown as the row is now.
        platform::VbError::raise(ado::adErrRowNotFound, QStringLiteral("ADODB"));
    } catch (const platform::VbError &e) {
        qCWarning(lcAccountDetail) << "manual texts not saved:" << e.Description;
        suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("txtFields_LostFocus"));
        if (e.Number == ado::adErrRowNotFound)
            muestra(m_cuenta);
    }
}

bool frmMa_ManualCuentas::eventFilter(QObject *watched, QEvent *event)
{
    for (QPlainTextEdit *t : txtFields) {
        if (watched != t)
            continue;
        if (event->type() == QEvent::FocusIn) {
            platform::PaintFocus(t, true);
        } else if (event->type() == QEvent::FocusOut) {
            guardaTextos();
            platform::PaintFocus(t, false);
        } else if (event->type() == QEvent::KeyPress) {
            auto *tecla = static_cast<QKeyEvent *>(event);
            const QString texto = tecla->text();
            if (texto.size() == 1 && texto.at(0).isPrint()) {
                const int codigo = startup::MayusculaSiCorresponde(texto.at(0).unicode());
                if (codigo != texto.at(0).unicode()) {
                    t->insertPlainText(QString(QChar(codigo)));
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmMa_ManualCuentas::textosSinGuardar() const
{
    return txtFields[0]->document()->isModified() || txtFields[1]->document()->isModified();
}

void frmMa_ManualCuentas::closeEvent(QCloseEvent *event)
{
    // Whatever is being typed is kept, as leaving the box would keep it; what cannot be kept
    // (no account shown, or its write failed) is asked about first (suite/Abandono.h).
    if (txtFields[0]->hasFocus() || txtFields[1]->hasFocus() || textosSinGuardar())
        guardaTextos();
    if (!suite::CierreAceptado(event, textosSinGuardar(), *this))
        return;
    hide();
    event->accept();
}

} // namespace account_detail
