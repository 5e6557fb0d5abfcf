#include "UtilForm.h"

#include "ado/Ado.h"
#include "platform/Amounts.h"
#include "platform/Vb.h"
#include "platform/KeyCodes.h"

#include <QAbstractSpinBox>
#include <QAbstractSlider>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>

#include <map>
#include <vector>

namespace suite {

namespace {

QString dataFieldOf(const QWidget *w)
{
    return w->property(UtilForm::PropDataField).toString().trimmed();
}

// What clearing a form's fields makes of a control.
enum class Clase { Otra, LineaTexto, Texto, TextoPlano, Casilla, Lista, ListaElementos, Etiqueta };

struct Control {
    QWidget *widget;
    Clase clase;
};

// The control's kind, found in one walk up its classes rather than a cast for each kind.
// `cerrado`: the widgets inside it are parts of its own (a list's editor and pop-up list, a
// spin box's editor, a text box's view and scroll bars, a calendar's cells), never fields
// of the form; a list or a spin box is handled whole.
Clase claseDe(const QWidget *w, bool &cerrado)
{
    struct Conocida {
        const QMetaObject *meta;
        Clase clase;
        bool cerrado;
    };
    static const Conocida conocidas[] = {
        {&QLineEdit::staticMetaObject, Clase::LineaTexto, false},
        {&QLabel::staticMetaObject, Clase::Etiqueta, false},
        {&QCheckBox::staticMetaObject, Clase::Casilla, false},
        {&QListWidget::staticMetaObject, Clase::ListaElementos, false},
        {&QComboBox::staticMetaObject, Clase::Lista, true},
        {&QTextEdit::staticMetaObject, Clase::Texto, true},
        {&QPlainTextEdit::staticMetaObject, Clase::TextoPlano, true},
        {&QAbstractSpinBox::staticMetaObject, Clase::Otra, true},
        {&QAbstractSlider::staticMetaObject, Clase::Otra, true},
        {&QCalendarWidget::staticMetaObject, Clase::Otra, true},
    };
    for (const QMetaObject *m = w->metaObject(); m && m != &QWidget::staticMetaObject;
         m = m->superClass()) {
        for (const Conocida &c : conocidas) {
            if (c.meta == m) {
                cerrado = c.cerrado;
                return c.clase;
            }
        }
    }
    cerrado = false;
    return Clase::Otra;
}

// Every control under `padre`, each before the ones inside it, as findChildren() lists them,
// but for the parts of a control. A widget's parent is always a widget, so only widgets are
// walked into: cheaper than findChildren's cast of every object (actions, layouts, models)
// of a large window.
void controlesDe(const QObject *padre, std::vector<Control> &out)
{
    for (QObject *o : padre->children()) {
        if (!o->isWidgetType())
            continue;
        auto *w = static_cast<QWidget *>(o);
        bool cerrado = false;
        out.push_back({w, claseDe(w, cerrado)});
        if (!cerrado)
            controlesDe(o, out);
    }
}

QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

QVariant dateFromTextValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    if (const auto dt = platform::DateTimeFromText(value.toString()))
        return *dt;
    return value;
}

QString textOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString("dd/MM/yyyy");
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString("dd/MM/yyyy");
        return dt.toString("dd/MM/yyyy HH:mm:ss");
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    // money and decimals: every digit, with the locale's decimal point as numbers have.
    if (value.metaType() == QMetaType::fromType<platform::Currency>()
        || value.metaType() == QMetaType::fromType<platform::Decimal>())
        return value.toString().replace(u'.', QLocale().decimalPoint());
    return value.toString();
}

bool truthOf(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        return t.compare("true", Qt::CaseInsensitive) == 0
            || t.compare("si", Qt::CaseInsensitive) == 0 || platform::Val(t) != 0;
    }
    return value.toDouble() != 0 || value.toBool();
}

// The kind a column's type gives a box; text columns give none, so a tagged box stays a
// code box.
QString kindOfColumn(int adoType)
{
    switch (adoType) {
    case ado::adDate:
    case ado::adDBDate:
    case ado::adDBTimeStamp:
        return UtilForm::TipoFecha;
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adTinyInt:
    case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt:
    case ado::adUnsignedInt:
    case ado::adBigInt:
    case ado::adUnsignedBigInt:
        return UtilForm::TipoEntero;
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
    case ado::adDecimal:
    case ado::adNumeric:
        return UtilForm::TipoNumero;
    default:
        return QString();
    }
}

void clearControl(const Control &c)
{
    switch (c.clase) {
    case Clase::LineaTexto: {
        auto *e = static_cast<QLineEdit *>(c.widget);
        if (!ComoLoDejaSetText(e, QString()))
            e->clear();
        break;
    }
    case Clase::Texto:
        static_cast<QTextEdit *>(c.widget)->clear();
        break;
    case Clase::TextoPlano:
        static_cast<QPlainTextEdit *>(c.widget)->clear();
        break;
    case Clase::Casilla:
        static_cast<QCheckBox *>(c.widget)->setChecked(false);
        break;
    case Clase::Lista: {
        auto *cb = static_cast<QComboBox *>(c.widget);
        cb->setCurrentIndex(-1);
        if (cb->isEditable())
            cb->clearEditText();
        break;
    }
    case Clase::Etiqueta:
        static_cast<QLabel *>(c.widget)->clear();
        break;
    case Clase::ListaElementos:
    case Clase::Otra:
        break;
    }
}

QString textOfControl(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    return w->property("text").toString();
}

// The key filters of FiltraTecla, one for each kind of field: each answers the key to pass
// on (itself, or the decimal separator for a comma or point typed in a number) or 0.

int teclaDeFecha(QChar ch, int key)
{
    return ch.isDigit() || ch == u'/' || ch == u'-' || ch == u'.' ? key : 0;
}

int teclaDeCodigo(QChar ch, int key)
{
    return ch.isLetterOrNumber() || ch == u'-' || ch == u'.' || ch == u'_' ? key : 0;
}

// The text of a box that a key does not replace (its selection does not count against the
// key), and whether the key lands at the box's start.
struct AlrededorDeTecla {
    QString kept;
    bool atStart;
};

AlrededorDeTecla alrededorDeTecla(const QWidget *control)
{
    const auto *edit = qobject_cast<const QLineEdit *>(control);
    QString kept = textOfControl(control);
    if (edit && edit->hasSelectedText())
        kept.remove(edit->selectionStart(), edit->selectedText().size());
    const bool atStart = edit
        ? (edit->hasSelectedText() ? edit->selectionStart() == 0 : edit->cursorPosition() == 0)
        : kept.isEmpty();
    return {kept, atStart};
}

// A number takes digits, one minus sign at its start and, unless it is whole, one decimal
// separator, typed as either a comma or a point.
int teclaDeNumero(const UtilForm &util, const QWidget *control, QChar ch, int key, bool entero)
{
    if (ch.isDigit())
        return key;
    const AlrededorDeTecla alrededor = alrededorDeTecla(control);
    if (ch == u'-')
        return !alrededor.atStart || alrededor.kept.contains(u'-') ? 0 : key;
    if (!entero && (ch == u',' || ch == u'.')) {
        const QString sep = util.SeparadorDecimal();
        return alrededor.kept.contains(sep) ? 0 : sep.at(0).unicode();
    }
    return 0;
}

} // namespace

void UtilForm::AsignaValor(QWidget *control, const QVariant &valor)
{
    if (!control)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->setText(textOf(valor));
    else if (auto *c = qobject_cast<QCheckBox *>(control))
        c->setChecked(truthOf(valor));
    else if (auto *d = qobject_cast<QDateEdit *>(control)) {
        const QVariant v = dateFromTextValue(valor);
        if (v.canConvert<QDate>() && v.toDate().isValid())
            d->setDate(v.toDate());
    } else if (auto *s = qobject_cast<QSpinBox *>(control))
        s->setValue(valor.isNull() ? 0 : int(platform::Val(textOf(valor).replace(',', '.'))));
    else if (auto *ds = qobject_cast<QDoubleSpinBox *>(control))
        ds->setValue(valor.isNull() ? 0.0 : valor.toDouble());
    else if (auto *cb = qobject_cast<QComboBox *>(control)) {
        const QString text = textOf(valor);
        int index = cb->findData(valor);
        if (index < 0)
            index = cb->findText(text.trimmed(), Qt::MatchFixedString);
        cb->setCurrentIndex(index);
        if (index < 0 && cb->isEditable())
            cb->setEditText(text);
    } else if (auto *t = qobject_cast<QTextEdit *>(control))
        t->setPlainText(textOf(valor));
    else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        p->setPlainText(textOf(valor));
    else if (auto *l = qobject_cast<QLabel *>(control))
        l->setText(textOf(valor));
}

void UtilForm::CargaCampos(const Controles &controles, ado::Recordset &registro) const
{
    for (QWidget *w : controles) {
        if (!w)
            continue;
        const QString campo = dataFieldOf(w);
        if (campo.isEmpty() || !registro.hasField(campo))
            continue;
        ado::Field &field = registro.Fields(campo);
        QVariant value = field.Value();
        if (kindOfColumn(field.Type()) == TipoFecha)
            value = dateFromTextValue(value);
        AsignaValor(w, value);
    }
}

void UtilForm::PreparaCampos(const Controles &controles, const QString &tabla,
                             const QString &conexion) const
{
    struct Column {
        int type = ado::adEmpty;
        long size = 0;
    };
    std::map<QString, Column> columns;
    {
        ado::Connection cn;
        cn.Open(conexion);
        // The schema is read by restriction, so the table name never becomes SQL text.
        ado::Recordset rs = cn.OpenSchema(ado::adSchemaColumns, {QString(), QString(), tabla});
        while (rs.State() == ado::adStateOpen && !rs.EOF_()) {
            Column c;
            c.type = rs.value("DATA_TYPE").toInt();
            c.size = rs.value("CHARACTER_MAXIMUM_LENGTH").toLongLong();
            columns[rs.value("COLUMN_NAME").toString().trimmed().toUpper()] = c;
            rs.MoveNext();
        }
        rs.Close();
        cn.Close();
    }
    for (QWidget *w : controles) {
        if (!w)
            continue;
        const auto it = columns.find(dataFieldOf(w).toUpper());
        if (it == columns.end())
            continue;
        const Column &c = it->second;
        const QString kind = kindOfColumn(c.type);
        if (!kind.isEmpty() && w->property(PropTipoCampo).toString().isEmpty())
            w->setProperty(PropTipoCampo, kind);
        if (auto *e = qobject_cast<QLineEdit *>(w);
            e && kind.isEmpty() && c.size > 0 && c.size < 32767)
            e->setMaxLength(int(c.size));
    }
}

bool ComoLoDejaSetText(const QLineEdit *caja, const QString &texto)
{
    return caja->text() == texto && caja->cursorPosition() == texto.size()
        && !caja->hasSelectedText() && !caja->isModified() && !caja->isUndoAvailable()
        && !caja->isRedoAvailable() && caja->inputMask().isEmpty() && !caja->hasFocus();
}

void UtilForm::BorraCampos(QWidget *ventana, int modo) const
{
    if (!ventana)
        return;
    std::vector<Control> controles;
    controlesDe(ventana, controles);
    for (const Control &c : controles) {
        switch (modo) {
        case 1:
            if (!dataFieldOf(c.widget).isEmpty())
                clearControl(c);
            break;
        case 2:
            if (c.clase == Clase::Lista) {
                static_cast<QComboBox *>(c.widget)->setCurrentIndex(-1);
            } else if (c.clase == Clase::ListaElementos) {
                auto *lw = static_cast<QListWidget *>(c.widget);
                lw->clearSelection(), lw->setCurrentRow(-1);
            }
            break;
        default:
            if (c.clase == Clase::LineaTexto || c.clase == Clase::Texto
                || c.clase == Clase::TextoPlano)
                clearControl(c);
            else if (c.clase == Clase::Lista && static_cast<QComboBox *>(c.widget)->isEditable())
                static_cast<QComboBox *>(c.widget)->clearEditText();
            break;
        }
    }
}

bool UtilForm::EsTeclaAvance(int keyCode) const
{
    // The platform's codes only: a Qt key is mapped first (platform::KeyCodeOf), since Qt's
    // code of "(" is the platform's Down (40).
    return keyCode == platform::vbKeyReturn || keyCode == platform::vbKeyDown;
}

void UtilForm::AvanzaCampo(int tecla) const
{
    AvanzaCampo(tecla, QApplication::focusWidget());
}

void UtilForm::AvanzaCampo(int tecla, QWidget *desde) const
{
    if (!desde || !EsTeclaAvance(tecla))
        return;
    QWidget *window = desde->window();
    for (QWidget *w = desde->nextInFocusChain(); w && w != desde; w = w->nextInFocusChain()) {
        if (w->window() != window || w->isWindow())
            continue;
        // A control with a focus proxy takes part through the proxy, which is in the chain.
        if (w->focusProxy() || !w->isVisible() || !w->isEnabled())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        // A tab header takes no typing: what is typed after Enter would be lost there.
        if (qobject_cast<QTabBar *>(w))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

void UtilForm::FiltraTecla(QWidget *control, int &keyAscii) const
{
    if (keyAscii < 32 || !control)
        return;
    const QString kind = TipoDe(control);
    const QChar ch(char32_t(keyAscii) <= 0xFFFF ? char16_t(keyAscii) : u'\0');
    if (kind == TipoFecha)
        keyAscii = teclaDeFecha(ch, keyAscii);
    else if (kind == TipoNumero || kind == TipoPorcentaje || kind == TipoEntero)
        keyAscii = teclaDeNumero(*this, control, ch, keyAscii, kind == TipoEntero);
    else if (kind == TipoCodigo)
        keyAscii = teclaDeCodigo(ch, keyAscii);
}

QString UtilForm::SeparadorDecimal() const
{
    return QLocale().decimalPoint();
}

int UtilForm::IndiceCampo(const QString &campo, const Controles &controles) const
{
    const QString wanted = campo.trimmed();
    for (int i = 0; i < controles.size(); ++i)
        if (controles.at(i)
            && dataFieldOf(controles.at(i)).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString UtilForm::TipoDe(const QWidget *control)
{
    if (!control)
        return TipoTexto;
    const QString kind = control->property(PropTipoCampo).toString().trimmed().toLower();
    if (!kind.isEmpty())
        return kind;
    if (!control->property(PropTag).toString().trimmed().isEmpty())
        return TipoCodigo;
    return TipoTexto;
}

UtilForm &utilForm()
{
    static UtilForm instance;
    return instance;
}

} // namespace suite
