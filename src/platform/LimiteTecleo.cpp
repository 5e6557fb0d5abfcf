#include "LimiteTecleo.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <climits>

namespace platform {

namespace {

bool esControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// The box calls validate() with its text as a change would leave it, before its
// textChanged. A user's change has marked the box modified; a text the program sets has
// not, and is only followed: never refused, never rewritten.
class Limite final : public QValidator {
public:
    Limite(QLineEdit *caja, int largo)
        : QValidator(caja), m_caja(caja), m_largo(largo), m_antes(caja->text())
    {
        connect(caja, &QLineEdit::textChanged, this, [this](const QString &t) { m_antes = t; });
    }
    State validate(QString &texto, int &posicion) const override
    {
        if (m_caja->isModified()) {
            const QString limpio = TextoDeUnaLinea(texto);
            if (limpio != texto) {
                posicion = int(TextoDeUnaLinea(texto.left(posicion)).size());
                texto = limpio;
            }
        }
        return texto.size() > m_largo && texto.size() > m_antes.size() ? Invalid : Acceptable;
    }
    int largo() const { return m_largo; }
    void fija(int largo) { m_largo = largo; }

private:
    const QLineEdit *m_caja;
    int m_largo;
    QString m_antes;
};

// Gives each one-line box the validator above as it is first shown.
class CajasUnaLinea final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Polish)
            if (auto *caja = qobject_cast<QLineEdit *>(objeto); caja && !caja->validator())
                caja->setValidator(new Limite(caja, INT_MAX));
        return false;
    }
};

QPointer<CajasUnaLinea> g_cajas;

} // namespace

QString TextoDeUnaLinea(const QString &texto)
{
    bool hay = false;
    for (QChar c : texto)
        hay = hay || esControl(c) || c.category() == QChar::Other_Format || c.isSurrogate();
    if (!hay)
        return texto;
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
            continue; // the pair is one line break: its LF gives the blank
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            const char32_t punto = QChar::surrogateToUcs4(c, texto.at(i + 1));
            ++i;
            if (QChar::category(punto) != QChar::Other_Format)
                r += texto.mid(i - 1, 2);
            continue;
        }
        // Marks that turn the text's direction and characters of no width are invisible
        // in the box but not in the stored name (a code shown reversed in the tree, a name
        // that no longer matches its look-up): the box takes none of them.
        if (c.category() == QChar::Other_Format)
            continue;
        r += esControl(c) ? QChar(u' ') : c;
    }
    return r;
}

void LimitaTecleo(QLineEdit *caja, int largo)
{
    if (!caja)
        return;
    if (auto *l = dynamic_cast<Limite *>(const_cast<QValidator *>(caja->validator()))) {
        l->fija(largo);
        return;
    }
    caja->setValidator(new Limite(caja, largo));
}

int LimiteTecleo(const QLineEdit *caja)
{
    if (!caja)
        return 0;
    const auto *l = dynamic_cast<const Limite *>(caja->validator());
    return l && l->largo() != INT_MAX ? l->largo() : caja->maxLength();
}

void InstallOneLineBoxes()
{
    if (g_cajas || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    g_cajas = new CajasUnaLinea(qApp);
    qApp->installEventFilter(g_cajas);
}

} // namespace platform
