#pragma once

// "Depuraciones": the purge of the movements up to the end of a closed fiscal year or, when
// the company has none, up to a typed date. Closing it ends the program.

#include "Ventana.h"

#include <QDate>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace side_forms {

// The outcome of the window's last field check, kept apart from its controls: each check
// starts afresh and a refusal marks it.
class FieldCheck {
public:
    void start() { m_refused = false; }
    void refuse() { m_refused = true; }
    bool refused() const { return m_refused; }

private:
    bool m_refused = false;
};

// The program's one window, created (and loaded) on first use.
class FrmDep : public QWidget, public UnaInstancia<FrmDep> {
    Q_OBJECT
public:
    explicit FrmDep(QWidget *parent = nullptr);

    // True when the cut-off comes from a closed fiscal year.
    bool PorEjercicio = false;
    // Outcome of the last field check: True when it refused the value.
    bool HayError() const { return m_chequeo.refused(); }

    QLabel *Label1 = nullptr;
    QLabel *lbln = nullptr;
    QComboBox *txtFields = nullptr;
    QLabel *lblDesc = nullptr;
    QLabel *lblHasta = nullptr;
    QLineEdit *txtFecha = nullptr;
    QLabel *ImgBasura = nullptr;
    QLabel *ImgTachito = nullptr;
    QProgressBar *PBDepurar = nullptr;
    QPushButton *CmdAceptar = nullptr;
    QPushButton *CmdCAncelar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void ValidaCampo(QWidget *control);
    // The cut-off day once checked and confirmed; nothing when the run must not start.
    std::optional<QDate> ValidaDatos();
    // The cut-off day: the chosen year's end, or the typed date read once.
    std::optional<QDate> ObtieneFechaHasta(const QString &ejercicio);
    void CmdAceptar_Click();

    // A run is under way: the buttons and the close box wait for it.
    bool m_corriendo = false;
    FieldCheck m_chequeo;
};

} // namespace side_forms
