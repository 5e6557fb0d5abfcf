#pragma once

// The key preview of a window that sees its controls' keys first: a key a control leaves
// unhandled travels up to its parents as the same event, and must count only once.

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class VistaPreviaTeclas {
public:
    VistaPreviaTeclas() = default;
    VistaPreviaTeclas(const VistaPreviaTeclas &) = delete;
    VistaPreviaTeclas &operator=(const VistaPreviaTeclas &) = delete;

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
        terminaAlVolver();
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
        ~Atencion()
        {
            if (--m_teclas.m_atendiendo == 0 && m_teclas.m_terminoPendiente) {
                m_teclas.m_terminoPendiente = false;
                m_teclas.terminaAlVolver();
            }
        }
        Atencion(const Atencion &) = delete;
        Atencion &operator=(const Atencion &) = delete;

    private:
        VistaPreviaTeclas &m_teclas;
    };

private:
    // A press travels up to the parents within its own delivery: once the program is back
    // in its event loop, the next press is new whatever its event's address. A press whose
    // release went to another window (a box or a browse the key opened) leaves no release
    // here to say so, and the stack often gives the next key the same address. A loop run
    // while the press is handled (its command's box) is not that return: the press may
    // still travel up after it.
    void terminaAlVolver()
    {
        QMetaObject::invokeMethod(
            &m_contexto,
            [this] {
                if (m_atendiendo > 0)
                    m_terminoPendiente = true;
                else
                    m_ultima = nullptr;
            },
            Qt::QueuedConnection);
    }

    const QEvent *m_ultima = nullptr;
    QPointer<QObject> m_receptor;
    int m_atendiendo = 0;
    bool m_terminoPendiente = false;
    // Owns the pending end of a press: it goes with the window.
    QObject m_contexto;
};

} // namespace platform
