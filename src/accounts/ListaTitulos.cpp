#include "ListaTitulos.h"

#include <QAbstractItemView>
#include <QAnyStringView>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace accounts {

QString EntradaTitulo(const chart::ListedAccount &f)
{
    const int sangria = qMin(int(f.code.trimmed().size()) - 1, 9) * 5;
    return QString(sangria, QLatin1Char(' ')) + f.description + QString(300, QLatin1Char(' '))
        + f.code;
}

namespace {

bool blancoAscii(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A code as stored without its ASCII blanks at either end.
QUtf8StringView sinBlancosAscii(QUtf8StringView codigo)
{
    const char *p = codigo.data();
    qsizetype desde = 0;
    qsizetype hasta = codigo.size();
    while (desde < hasta && blancoAscii(p[desde]))
        ++desde;
    while (hasta > desde && blancoAscii(p[hasta - 1]))
        --hasta;
    return QUtf8StringView(p + desde, hasta - desde);
}

// Whether a code so cut may still have a blank at an end that only its text shows (a
// character beyond ASCII, such as a no-break space, that QString::trimmed() drops too).
bool bordeNoAscii(QUtf8StringView codigo)
{
    return !codigo.isEmpty()
        && (uchar(codigo.data()[0]) >= 0x80 || uchar(codigo.data()[codigo.size() - 1]) >= 0x80);
}

bool codigoEnBlanco(QUtf8StringView codigo)
{
    const QUtf8StringView cortado = sinBlancosAscii(codigo);
    return bordeNoAscii(cortado) ? codigo.toString().trimmed().isEmpty() : cortado.isEmpty();
}

// Whether a code as stored is the code looked for (trimmed), compared trimmed and
// case-blind without a text made for it: the list is searched whenever an account is loaded.
bool mismoCodigo(QUtf8StringView codigo, const QString &buscado)
{
    const QUtf8StringView cortado = sinBlancosAscii(codigo);
    if (bordeNoAscii(cortado))
        return codigo.toString().trimmed().compare(buscado, Qt::CaseInsensitive) == 0;
    return QAnyStringView::compare(cortado, buscado, Qt::CaseInsensitive) == 0;
}

bool esEntrada(const chart::ListedAccounts &filas, qsizetype i)
{
    return filas.title(i) && !codigoEnBlanco(filas.codeText(i));
}

} // namespace

int ModeloTitulos::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titulos.size()) + 1;
}

QVariant ModeloTitulos::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int fila = index.row();
    if (fila <= 0 || fila > int(m_titulos.size()))
        return QString();
    return EntradaTitulo(m_titulos.at(fila - 1));
}

void ModeloTitulos::fija(const chart::ListedAccounts &filas)
{
    beginResetModel();
    qsizetype i = 0;
    while (i < filas.size() && esEntrada(filas, i))
        ++i;
    if (i == filas.size()) {
        // As read (the titles' read gives titles with codes): shared, not copied.
        m_titulos = filas;
    } else {
        chart::ListedAccounts titulos;
        titulos.appendFirst(filas, i);
        for (; i < filas.size(); ++i)
            if (esEntrada(filas, i))
                titulos.append(filas, i);
        m_titulos = std::move(titulos);
    }
    endResetModel();
}

int ModeloTitulos::filaDeCodigo(const QString &codigo) const
{
    const QString buscado = codigo.trimmed();
    for (qsizetype i = 0; i < m_titulos.size(); ++i)
        if (mismoCodigo(m_titulos.codeText(i), buscado))
            return int(i) + 1;
    return -1;
}

PartesTitulo PartesEntradaTitulo(const QString &entrada)
{
    PartesTitulo p;
    qsizetype blancos = 0;
    while (blancos < entrada.size() && entrada.at(blancos) == QLatin1Char(' '))
        ++blancos;
    p.nivel = int(blancos / 5);
    p.codigo = entrada.right(50).trimmed();
    QString resto = entrada.mid(blancos);
    if (resto.endsWith(p.codigo))
        resto.chop(p.codigo.size());
    p.nombre = resto.trimmed();
    return p;
}

namespace {

// The columns of the entries in one font: where each level's description starts, where the
// codes start and how wide the whole entry is.
struct Columnas {
    int margen = 0;
    int sangria = 0;
    int codigo = 0;
    int total = 0;
};

} // namespace

// Paints the entries in two columns measured once over the whole list; a change to the
// list's rows measures them again.
class DelegadoTitulos : public QStyledItemDelegate {
public:
    explicit DelegadoTitulos(QComboBox *lista) : QStyledItemDelegate(lista), m_lista(lista)
    {
        QAbstractItemModel *modelo = lista->model();
        const auto olvida = [this] { m_medido = false; };
        connect(modelo, &QAbstractItemModel::rowsInserted, this, olvida);
        connect(modelo, &QAbstractItemModel::rowsRemoved, this, olvida);
        connect(modelo, &QAbstractItemModel::modelReset, this, olvida);
        connect(modelo, &QAbstractItemModel::dataChanged, this, olvida);
    }

    const Columnas &columnas(const QFont &fuente) const
    {
        if (m_medido && fuente == m_fuente)
            return m_columnas;
        const QFontMetrics fm(fuente);
        Columnas c;
        c.margen = fm.averageCharWidth();
        c.sangria = fm.averageCharWidth() * 2;
        int nombres = 0;
        int codigos = 0;
        for (int i = 0; i < m_lista->count(); ++i) {
            const PartesTitulo p = PartesEntradaTitulo(m_lista->itemText(i));
            nombres = qMax(nombres, p.nivel * c.sangria + fm.horizontalAdvance(p.nombre));
            codigos = qMax(codigos, fm.horizontalAdvance(p.codigo));
        }
        c.codigo = c.margen + nombres + fm.averageCharWidth() * 3;
        c.total = c.codigo + codigos + c.margen;
        m_columnas = c;
        m_fuente = fuente;
        m_medido = true;
        return m_columnas;
    }

    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override
    {
        QStyleOptionViewItem o = opcion;
        initStyleOption(&o, indice);
        const PartesTitulo p = PartesEntradaTitulo(o.text);
        o.text.clear();
        const QWidget *vista = o.widget;
        QStyle *estilo = vista ? vista->style() : QApplication::style();
        // Background, selection and focus as the style draws an item; the text is ours.
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, pintor, vista);
        const Columnas &c = columnas(o.font);
        const QRect r = o.rect;
        const int xNombre = r.left() + c.margen + p.nivel * c.sangria;
        const int xCodigo = r.left() + c.codigo;
        const QFontMetrics fm(o.font);
        const QPalette::ColorGroup grupo =
            o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        pintor->save();
        pintor->setFont(o.font);
        pintor->setPen(o.palette.color(
            grupo, o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const int anchoNombre = qMax(0, xCodigo - xNombre - fm.averageCharWidth());
        pintor->drawText(QRect(xNombre, r.top(), anchoNombre, r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         fm.elidedText(p.nombre, Qt::ElideRight, anchoNombre));
        pintor->drawText(QRect(xCodigo, r.top(), qMax(0, r.right() - xCodigo), r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, p.codigo);
        pintor->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override
    {
        QStyleOptionViewItem o = opcion;
        initStyleOption(&o, indice);
        o.text = QStringLiteral("Mg");
        const QSize base = QStyledItemDelegate::sizeHint(o, indice);
        return {columnas(o.font).total, base.height()};
    }

private:
    QComboBox *m_lista;
    mutable Columnas m_columnas;
    mutable QFont m_fuente;
    mutable bool m_medido = false;
};

ListaTitulos::ListaTitulos(QWidget *parent) : QComboBox(parent)
{
    // The entries' own text carries 300 blanks: the box is sized by the panel, not by it.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(30);
    // A screenful of titles at most: the list scrolls, it never covers the window.
    setMaxVisibleItems(20);
    m_modelo = new ModeloTitulos(this);
    setModel(m_modelo);
    m_delegado = new DelegadoTitulos(this);
    setItemDelegate(m_delegado);
}

void ListaTitulos::fijaTitulos(const chart::ListedAccounts &filas)
{
    m_modelo->fija(filas);
    setCurrentIndex(0);
}

int ListaTitulos::anchoContenido() const
{
    return m_delegado->columnas(view()->font()).total;
}

void ListaTitulos::showPopup()
{
    QComboBox::showPopup();
    QWidget *marco = view()->window();
    if (!marco || marco == window())
        return;
    // The popup as wide as the entries (never narrower than the box), as tall as its rows
    // (a screenful at most), under the box or, with more room there, above it, and on its
    // screen.
    // What the frame, margins and scroll bar take beside the entries.
    const int extra = marco->width() - view()->viewport()->width();
    const int extraAlto = marco->height() - view()->viewport()->height();
    const int ancho = qMax(width(), anchoContenido() + extra);
    const int filas = qMin(count(), maxVisibleItems());
    const int alto = filas * qMax(1, view()->sizeHintForRow(0)) + extraAlto;
    const QRect caja(mapToGlobal(QPoint(0, 0)), size());
    QRect g(caja.left(), caja.bottom() + 1, ancho, alto);
    if (const QScreen *pantalla = screen()) {
        const QRect disponible = pantalla->availableGeometry();
        const int abajo = disponible.bottom() - caja.bottom();
        const int arriba = caja.top() - disponible.top();
        if (alto > abajo && arriba > abajo) {
            g.setHeight(qMin(alto, arriba));
            g.moveBottom(caja.top() - 1);
        } else {
            g.setHeight(qMin(alto, abajo));
        }
        g.setWidth(qMin(g.width(), disponible.width()));
        if (g.right() > disponible.right())
            g.moveRight(disponible.right());
        if (g.left() < disponible.left())
            g.moveLeft(disponible.left());
    }
    marco->setGeometry(g);
    view()->scrollTo(view()->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void ListaTitulos::paintEvent(QPaintEvent *)
{
    QStylePainter pintor(this);
    pintor.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox o;
    initStyleOption(&o);
    const PartesTitulo p = PartesEntradaTitulo(o.currentText);
    pintor.drawComplexControl(QStyle::CC_ComboBox, o);
    // The description at the left of the field, the code at its right.
    const QRect campo =
        style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this);
    // With the focus the chosen entry is marked, as the text boxes are painted: the style
    // marks a list only after the focus came by the keyboard, and then faintly.
    const bool marca = hasFocus();
    if (marca) {
        pintor.fillRect(campo, o.palette.brush(QPalette::Highlight));
        pintor.setPen(o.palette.color(QPalette::HighlightedText));
    }
    const QFontMetrics fm = fontMetrics();
    const int anchoCodigo = p.codigo.isEmpty() ? 0 : fm.horizontalAdvance(p.codigo);
    const int separacion = fm.averageCharWidth() * 2;
    o.currentText =
        fm.elidedText(p.nombre, Qt::ElideRight, qMax(0, campo.width() - anchoCodigo - separacion));
    pintor.drawControl(QStyle::CE_ComboBoxLabel, o);
    if (!p.codigo.isEmpty()) {
        const QRect r = campo.adjusted(0, 0, -fm.averageCharWidth() / 2, 0);
        pintor.drawItemText(r, Qt::AlignRight | Qt::AlignVCenter, o.palette, isEnabled(), p.codigo,
                            marca ? QPalette::HighlightedText : QPalette::ButtonText);
    }
}

} // namespace accounts
