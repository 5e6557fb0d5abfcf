#pragma once

// What the list and the tree browses share: a tool window titled "Consulta..." that the user
// may size, the values it hands back to the query engine, its three buttons and its keys.
// Esc and "Cancelar" hand nothing back.

#include "platform/ErrorSteps.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QKeyEvent;
class QPushButton;

namespace query {

class BrowseDialog : public QDialog {
    Q_OBJECT
public:
    // ---- Public variables read by the engine once the window closes ----
    QString ValorDevuelto;
    std::optional<QStringList> Valores;
    std::optional<QStringList> CmpsDevueltos; // further columns wanted in Valores

    // ---- The buttons under the list or tree ----
    QPushButton *CmdAceptar = nullptr;
    QPushButton *CmdCancelar = nullptr;
    QPushButton *CmdNueva = nullptr;

    virtual void Aceptar() = 0;
    virtual void NuevaBusqueda() = 0;
    void Cancelar();

protected:
    BrowseDialog(const QString &name, QWidget *parent);

    // Creates and wires the three buttons, each as wide as "Nueva Busqueda" needs, and
    // returns that width; the window lays them out.
    int createButtons();
    // A key pressed in a search box: F5 narrows the statement through `refine` (a failure is
    // logged); the arrow and page keys move the focus to `list`, which then takes the key.
    // True when the key is used up.
    bool searchBoxKey(const QKeyEvent &key, QWidget &list, platform::StepRef refine);
    void keyPressEvent(QKeyEvent *ev) override;
};

} // namespace query
