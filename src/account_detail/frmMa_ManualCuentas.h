#pragma once

// "Manual de Cuentas": the chart as a tree on the left; on the right what the chosen account
// is debited and credited for (PLANOR's Manual and Manual_Haber), written back each time a
// text box loses the focus.

#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QModelIndex;
class QToolButton;
class QTreeView;

namespace rules {
class AccountTreeModel;
class KXDLL;
} // namespace rules

namespace account_detail {

class frmMa_ManualCuentas : public QWidget {
    Q_OBJECT
public:
    // The program's instance, created on first use; closing the window releases it.
    static frmMa_ManualCuentas &instancia();
    static bool existe();

    explicit frmMa_ManualCuentas(QWidget *parent = nullptr);
    ~frmMa_ManualCuentas() override;

    QToolButton *ChkRama = nullptr;
    QToolButton *CmdActualizar = nullptr;
    QToolButton *cmdClose = nullptr;
    QLabel *LblCuenta = nullptr;
    QTreeView *TreeV = nullptr;
    // The chart behind TreeV.
    rules::AccountTreeModel *Modelo = nullptr;
    QLabel *lblTitulo[2] = {};
    QPlainTextEdit *txtFields[2] = {};

    // Builds the tree; with `Desde` given only the accounts from the sub-chapter (or rubro)
    // level on, by the level lengths the program has read.
    void ArmarTreeVAutomatico(const std::optional<QVariant> &Desde = std::nullopt);

    // The code of the account shown, empty when none.
    QString CuentaMostrada() const { return m_cuenta; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CargarManual();
    // The size the window opens at when it is not maximised.
    void tamanoInicial(QSplitter &division);
    void muestra(const QString &codigo);
    void TreeV_NodeClick(const QModelIndex &nodo);
    void guardaTextos();
    // True while a text typed in a box is not in the account's row.
    bool textosSinGuardar() const;

    // Keeps what was read for the account shown: the stored texts and the boxes' texts
    // as shown, which tell the texts changed since.
    void recuerdaTextos(const QVariant &debe, const QVariant &haber);

    QString m_cuenta;
    // The code as the account's row stores it, which its texts are written under.
    QString m_codigoFila;
    bool m_hayFila = false;
    QVariant m_leido[2];
    QString m_mostrado[2];
    // Set while the texts are being written, so the focus a message takes writes nothing.
    bool m_guardando = false;
    std::unique_ptr<rules::KXDLL> m_kx;
};

} // namespace account_detail
