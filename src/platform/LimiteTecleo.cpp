#include "LimiteTecleo.h"

#include <QLineEdit>
#include <QValidator>

namespace platform {

namespace {

// The box calls validate() with its text as a user's change would leave it, before its
// textChanged; a text the program sets is never validated, only followed.
class Limite final : public QValidator {
public:
    Limite(QLineEdit *caja, int largo) : QValidator(caja), m_largo(largo), m_antes(caja->text())
    {
        connect(caja, &QLineEdit::textChanged, this, [this](const QString &t) { m_antes = t; });
    }
    State validate(QString &texto, int &) const override
    {
        return texto.size() > m_largo && texto.size() > m_antes.size() ? Invalid : Acceptable;
    }
    int largo() const { return m_largo; }
    void fija(int largo) { m_largo = largo; }

private:
    int m_largo;
    QString m_antes;
};

} // namespace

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
    return l ? l->largo() : caja->maxLength();
}

} // namespace platform
