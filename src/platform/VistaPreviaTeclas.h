#pragma once

// The key preview of a window that sees its controls' keys first: a key a control leaves
// unhandled travels up to its parents as the same event, and must count only once.

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

class VistaPreviaTeclas {
public:
    // False when the event is the one already seen, now reaching an ancestor of the control
    // that had it.
    bool esNueva(QObject *receptor, QEvent *evento)
    {
        if (evento == m_ultima && m_receptor && receptor != m_receptor && receptor->isWidgetType()
            && m_receptor->isWidgetType()
            && static_cast<QWidget *>(receptor)->isAncestorOf(
                static_cast<QWidget *>(m_receptor.data())))
            return false;
        m_ultima = evento;
        m_receptor = receptor;
        return true;
    }
    // After a release any press is new, even one whose event reuses the last address. Not
    // while a press is handled: its command may let pending events through (a look-up's
    // read, its window) and the key's own release with them, yet the press has still to
    // travel up to the parents, where it must not count again.
    void soltada()
    {
        if (m_atendiendo == 0)
            m_ultima = nullptr;
    }

    // Held while the window handles a press.
    class Atencion {
    public:
        explicit Atencion(VistaPreviaTeclas &teclas) : m_teclas(teclas)
        {
            ++m_teclas.m_atendiendo;
        }
        ~Atencion() { --m_teclas.m_atendiendo; }
        Atencion(const Atencion &) = delete;
        Atencion &operator=(const Atencion &) = delete;

    private:
        VistaPreviaTeclas &m_teclas;
    };

private:
    const QEvent *m_ultima = nullptr;
    QPointer<QObject> m_receptor;
    int m_atendiendo = 0;
};

} // namespace platform
