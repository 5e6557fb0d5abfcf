#include "Lib_FrmCons3Tree.h"

#include "Log.h"
#include "MascaraConsulta.h"

#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "data/SqlText.h"
#include "data/ValueText.h"
#include "platform/Controls.h"
#include "platform/ErrorSteps.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <cmath>
#include <unordered_map>

namespace query {

namespace {

using platform::InStr;
using platform::Trim;

// The table the statement reads, for the operator's box: the name after its first FROM.
QString tablaDe(const QString &sql)
{
    const int p = InStr(sql, QStringLiteral("from"));
    if (p == 0)
        return QString();
    return sql.mid(p + 3).trimmed().section(u' ', 0, 0);
}

int errorArbol(const platform::VbError &e)
{
    return data::TratamientoErrores(e, std::nullopt, QStringLiteral("ArmarTreeVAutomatico"));
}

// A row as the layer gives it: its node keeps these strings.
struct FilaArbol {
    QString codigo;
    QString descripcion;
    QString relativo;
    bool relativoNulo = true;
};

// The rows of a query, every one read before the first node is added. A row whose code is
// null, or whose code or parent gives no text, keeps its failure for its own turn.
struct FilasArbol {
    std::vector<FilaArbol> filas;
    std::unordered_map<size_t, platform::VbError> fallas;

    // Raises the row's failure, if it has one.
    void compruebaFila(size_t i) const
    {
        if (const auto f = fallas.find(i); f != fallas.end())
            throw f->second;
    }
};

FilasArbol leeFilas(QString &sql, bool conRelativo)
{
    FilasArbol leidas;
    ado::Recordset rs;
    data::DB_Dll &db = data::gDB();
    db.AbrirRecordset(sql, rs, &db.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly);
    if (rs.State() != ado::adStateOpen || (rs.BOF() && rs.EOF_()))
        return leidas;
    const bool conDescripcion = rs.fieldCount() > 1;
    const int relativo = conRelativo && rs.fieldCount() > 2 ? 2 : -1;
    while (!rs.EOF_()) {
        const size_t i = leidas.filas.size();
        FilaArbol &f = leidas.filas.emplace_back();
        const QVariant codigo = rs.Fields(0).Value();
        if (conDescripcion)
            f.descripcion = data::standardText(rs.Fields(1).Value());
        try {
            // A family's null code is an empty one (its key is the root's).
            if (codigo.isNull() && !conRelativo)
                throw platform::VbError(94, QStringLiteral("Uso no válido de Null"));
            f.codigo = data::standardText(codigo);
            if (relativo > 0) {
                const QVariant r = rs.Fields(relativo).Value();
                f.relativoNulo = r.isNull();
                if (!f.relativoNulo)
                    f.relativo = data::standardText(r);
            }
        } catch (const platform::VbError &e) {
            leidas.fallas.emplace(i, e);
        }
        rs.MoveNext();
    }
    db.CierraRecordset(rs);
    return leidas;
}

// Reads the query's rows and hands each to `add`; a row that fails, in the reading or in
// `add`, goes to the tree's handler, which may take it again or pass over it.
template <class Add>
void addRows(QString &sql, bool withParent, ModeloArbol &model, Add add)
{
    FilasArbol leidas;
    platform::RunSteps({[&] { leidas = leeFilas(sql, withParent); }}, errorArbol);
    const std::vector<FilaArbol> &filas = leidas.filas;
    model.Reserva(qsizetype(filas.size()) + 1);
    size_t i = 0;
    while (i < filas.size()) {
        try {
            leidas.compruebaFila(i);
            add(filas[i]);
            ++i;
        } catch (const platform::VbError &e) {
            const int r = errorArbol(e);
            if (r == platform::ActionNext)
                ++i;
            else if (r != platform::ActionRetry)
                break;
        }
    }
}

} // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget *parent)
    : BrowseDialog(QStringLiteral("Lib_FrmCons3Tree"), parent)
{
    picFields = new QWidget(this);
    CmbSearch = new QComboBox(picFields);
    CmbSearch->setObjectName(QStringLiteral("CmbSearch0"));
    CmbSearch->setEditable(true);
    CmbSearch->setInsertPolicy(QComboBox::NoInsert);
    CmbSearch->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    CmbSearch->lineEdit()->installEventFilter(this);
    TreeV = new QTreeView(picFields);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setModel(&m_modelo);
    TreeV->setHeaderHidden(true);
    TreeV->setUniformRowHeights(true);
    TreeV->setRootIsDecorated(true);
    TreeV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeV->setSelectionMode(QAbstractItemView::SingleSelection);
    // The controls stand where the design puts them and keep their sizes: sizing the
    // window moves and stretches nothing.
    const double tpp = platform::TwipsPerPixel(*this);
    const auto px = [tpp](double twips) { return int(std::lround(twips / tpp)); };
    picFields->setGeometry(0, 0, px(5955), px(4185));
    CmbSearch->setGeometry(0, 0, px(5895), px(315));
    TreeV->setGeometry(0, px(330), px(5895), px(3705));
    createButtons();
    Frame1 = new QWidget(this);
    Frame1->setGeometry(0, px(4095), px(6180), px(615));
    const int izquierdas[] = {120, 2040, 3915};
    int k = 0;
    for (QPushButton *b : {CmdAceptar, CmdCancelar, CmdNueva}) {
        b->setParent(Frame1);
        b->setMinimumWidth(0);
        b->setGeometry(px(izquierdas[k++]), 0, px(1695), px(495));
    }
    resize(px(5910), px(4095 + 615));

    connect(CmbSearch, &QComboBox::editTextChanged, this,
            [this](const QString &t) { BuscaNodo(t); });
    connect(CmbSearch, &QComboBox::activated, this,
            [this] { BuscaNodo(CmbSearch->currentText()); });
    connect(TreeV, &QTreeView::doubleClicked, this, [this] { Aceptar(); });
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree()
{
    // The tree goes while its model still stands.
    CmbSearch->lineEdit()->removeEventFilter(this);
    delete picFields;
}

QString Lib_FrmCons3Tree::CodigoDe(int nodo) const
{
    return nodo < 0 ? QString() : m_modelo.nodo(nodo).codigo;
}

int Lib_FrmCons3Tree::NodoSeleccionado() const
{
    const QModelIndex i = TreeV->currentIndex();
    if (!i.isValid() || !TreeV->selectionModel()->isSelected(i))
        return -1;
    return m_modelo.nodoDe(i);
}

void Lib_FrmCons3Tree::Form_Load()
{
    platform::RunSteps({
                           [&] { Valores = QStringList(); },
                           [&] { m_modelo.Comienza(), m_modelo.Termina(); },
                           [&] { m_modelo.fijaCasillas(CheckBoxes); },
                           [&] {
                               m_familias = InStr(sql, QStringLiteral("v_ta_familias")) > 0;
                               if (m_familias)
                                   ArmarTreeVFamilias();
                               else
                                   armarTreeVGenerico();
                           },
                       },
                       [](const platform::VbError &e) {
                           return data::TratamientoErrores(e, std::nullopt,
                                                           QStringLiteral("FORM_LOAD"));
                       });
}

void Lib_FrmCons3Tree::comienzaArbol()
{
    m_modelo.Comienza();
    m_raiz = m_modelo.AgregaRaiz(QStringLiteral("Consulta..."));
}

void Lib_FrmCons3Tree::terminaArbol()
{
    m_modelo.Termina();
    TreeV->expand(m_modelo.indiceDe(m_raiz));
}

void Lib_FrmCons3Tree::armarTreeVGenerico()
{
    comienzaArbol();
    addRows(sql, false, m_modelo, [this](const FilaArbol &f) {
        // The root "A" begins every key, so every node hangs below it.
        m_modelo.AgregaBajoPrefijo(f.codigo, f.descripcion);
    });
    terminaArbol();
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias()
{
    comienzaArbol();
    sql = QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ")
        + QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ")
        + QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) "
                         "< Len(LTrim(RTrim(b.IdFamilia)))) ")
        + QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b "
                         "Where IdFamilia<>'' ORDER BY IdFamilia");
    addRows(sql, true, m_modelo, [this](const FilaArbol &f) {
        int padre = m_raiz;
        if (!f.relativoNulo) {
            padre = m_modelo.BuscaCodigo(f.relativo);
            if (padre < 0)
                throw platform::VbError(platform::kErrElementoNoEncontrado,
                                        QStringLiteral("No se encontró el elemento"));
        }
        m_modelo.Agrega(padre, f.codigo, f.descripcion);
    });
    terminaArbol();
}

void Lib_FrmCons3Tree::NuevaBusqueda()
{
    // The narrowing stays, as the statement's parts: the text built from them is never
    // split again, so a typed "order by" cannot decide where the next condition goes.
    // A statement set from outside since (the caller's) is the one to rebuild from.
    if (m_partes && sql == m_sqlPartes)
        sql = m_partes->Texto();
    else
        m_partes.reset();
    if (const QString falla = singleSelectFault(sql); !falla.isEmpty()) {
        AvisaConsultaInvalida(tablaDe(sql), "statement of the new search", falla);
        return;
    }
    if (m_familias)
        ArmarTreeVFamilias();
    else
        armarTreeVGenerico();
    m_sqlPartes = sql;
}

void Lib_FrmCons3Tree::Refina()
{
    CmbSearch->setProperty("DataField", QStringLiteral("Descripcion"));
    // The statement given is split once; one built here is never read again.
    if (!m_partes || sql != m_sqlPartes)
        m_partes = SentenciaBusqueda::Parte(sql);
    // The typed text is found as typed, its %, _ and [ included.
    m_partes->AgregaCondicion(QStringLiteral("Descripcion"),
                              u'%' + data::likeText(CmbSearch->currentText()) + u'%');
    // What runs is exactly one SELECT, the typed text one literal; a statement that is not
    // is told and runs nothing.
    if (const QString falla = m_partes->Falla(); !falla.isEmpty()) {
        m_partes->QuitaUltimaCondicion();
        AvisaConsultaInvalida(tablaDe(sql), "refined statement", falla);
        return;
    }
    sql = m_partes->Texto();
    CmbSearch->setEditText(QString());
    Form_Load();
    m_sqlPartes = sql;
}

void Lib_FrmCons3Tree::BuscaNodo(const QString &texto)
{
    const int n = m_modelo.BuscaComienzo(texto);
    if (n < 0)
        return;
    const QModelIndex i = m_modelo.indiceDe(n);
    TreeV->setCurrentIndex(i);
    TreeV->scrollTo(i);
}

QString Lib_FrmCons3Tree::buscaValor(const QString &tabla, const QString &campo,
                                     const QString &codigo)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    if (!db.ExisteEnTabla(tabla, codigo, campo, &rs, 8, QString(), true))
        return QString();
    const QString valor = data::standardText(rs.value(CampoDevuelto));
    db.CierraRecordset(rs);
    return valor;
}

void Lib_FrmCons3Tree::agregaValorMarcado(int nodo, const QString &campo)
{
    const QString codigo = Trim(CodigoDe(nodo));
    if (campo == QLatin1String("IDFAMILIA") || campo == QLatin1String("CODIGO")) {
        Valores->append(codigo);
    } else if (campo == QLatin1String("IDPOSICION")) {
        data::DB_Dll &db = data::gDB();
        ado::Recordset rs;
        if (db.ExisteEnTabla(QStringLiteral("MA_POSICIONES"), codigo, QStringLiteral("IDPOSICION"),
                             &rs, 8, QString(), true))
            Valores->append(data::standardText(rs.value(CampoDevuelto)));
    }
}

void Lib_FrmCons3Tree::Aceptar()
{
    const QString campo = CampoDevuelto.toUpper();
    const auto manejador = [](const platform::VbError &e) {
        return data::TratamientoErrores(e, std::nullopt, QStringLiteral("HScroll1_Change"));
    };
    if (CheckBoxes) {
        // One step for each ticked node, under the same handler as a single choice.
        std::vector<platform::Step> pasos{[&] {
            if (!Valores)
                Valores = QStringList();
        }};
        for (int n = 0; n < m_modelo.cuenta(); ++n)
            if (m_modelo.nodo(n).marcado)
                pasos.push_back([this, n, &campo] { agregaValorMarcado(n, campo); });
        pasos.push_back([this] { accept(); });
        platform::RunSteps(pasos, manejador);
        return;
    }
    QString codigo;
    // The handler decides each step: Retry takes it again, Ignore goes on with the next,
    // any other answer leaves the window open.
    platform::RunSteps(
        {
            [&] {
                const int n = NodoSeleccionado();
                // Nothing chosen: the chosen node is missing, as the handler tells.
                if (n < 0)
                    platform::VbError::raise(91);
                codigo = CodigoDe(n);
            },
            [&] {
                if (campo == QLatin1String("IDFAMILIA")) {
                    ValorDevuelto = buscaValor(QStringLiteral("@admin_V_TA_FAMILIAS"),
                                               QStringLiteral("IDFAMILIA"), codigo);
                } else if (campo == QLatin1String("IDPOSICION")) {
                    ValorDevuelto = buscaValor(QStringLiteral("MA_POSICIONES"),
                                               QStringLiteral("IDPOSICION"), codigo);
                } else if (campo == QLatin1String("CODIGO")) {
                    data::DB_Dll &db = data::gDB();
                    ado::Recordset rs;
                    if (db.ExisteEnTabla(QStringLiteral("TA_CCOSTO"), codigo,
                                         QStringLiteral("CODIGO"), &rs, 8, QString(), true))
                        ValorDevuelto = data::standardText(rs.value(CampoDevuelto));
                    else
                        ValorDevuelto = chart::AccountStore::text(codigo, CampoDevuelto);
                }
            },
            [&] { accept(); },
        },
        manejador);
}

void Lib_FrmCons3Tree::Form_Unload()
{
    m_modelo.Comienza();
    m_modelo.Termina();
}

bool Lib_FrmCons3Tree::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == CmbSearch->lineEdit() && ev->type() == QEvent::KeyPress
        && searchBoxKey(*static_cast<QKeyEvent *>(ev), *TreeV, [this] { Refina(); }))
        return true;
    return QDialog::eventFilter(obj, ev);
}

} // namespace query
