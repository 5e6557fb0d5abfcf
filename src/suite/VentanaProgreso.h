#pragma once

// The suite's progress window: one at a time, modeless, with an optional Cancel button.
// Long routines run in their own event handler, so a press of Cancel is only recorded
// here; the routine learns of it at its next ActualizaProgreso.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace suite {

// The window itself; the shared VentanaProgreso drives it.
class ProgresoWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProgresoWidget(QWidget *parent = nullptr);

    void setTitulo(const QString &titulo);
    void setConCancelar(bool conCancelar);
    // Texto and detail; a number from 0 to 100 fills the bar, a larger one is shown as a
    // count, anything else shows a busy bar, and a text that is no number is shown under
    // the detail.
    void setPaso(const QString &texto, const QString &detalle, const QVariant &valor);

    bool cancelado() const { return m_cancelado; }
    void limpiaCancelado();

    QPushButton *botonCancelar() const { return m_cancelar; }
    QLabel *etiquetaTexto() const { return m_texto; }
    QLabel *etiquetaDetalle() const { return m_detalle; }
    QProgressBar *barra() const { return m_barra; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void pulsaCancelar();

    QLabel *m_titulo = nullptr;
    QLabel *m_texto = nullptr;
    QLabel *m_detalle = nullptr;
    QProgressBar *m_barra = nullptr;
    QPushButton *m_cancelar = nullptr;
    bool m_cancelado = false;
};

class VentanaProgreso {
public:
    VentanaProgreso() = default;
    ~VentanaProgreso();
    VentanaProgreso(const VentanaProgreso &) = delete;
    VentanaProgreso &operator=(const VentanaProgreso &) = delete;

    // Shows the window with the title (the one already open is reused), with a Cancel
    // button when asked; a new start forgets an earlier press of Cancel.
    void IniciaProgreso(const QString &titulo, bool conCancelar);
    // Shows the step. Cancelado is set True when the user has pressed Cancel since the
    // last report (each press is reported once; the flag is never set back to False
    // here). Does nothing when no window is open.
    void ActualizaProgreso(bool &cancelado, const QString &texto,
                           const QString &detalle = QString(), const QVariant &valor = {});
    // Closes the window; harmless when none is open.
    void CierraProgreso();
    // Hides the window while a question is asked, and shows it again.
    void MuestraProgreso(bool visible);

    // The open window, or null.
    ProgresoWidget *Ventana() const { return m_ventana; }

private:
    QPointer<ProgresoWidget> m_ventana;
};

// The program's shared instance, created at first use.
VentanaProgreso &ventanaProgreso();

} // namespace suite
