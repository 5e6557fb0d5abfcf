#pragma once

// The assignment windows' common body: a check-box list with "Seleccionar Todo",
// "Deseleccionar Todo", "&Aceptar" (also Enter) and "&Cancelar".

#include "ListaMarcable.h"

#include <QWidget>

class QListView;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace side_forms {

class VentanaMarcable : public QWidget {
    Q_OBJECT
public:
    // `deseleccionarPrimero` puts "Deseleccionar Todo" before "Seleccionar Todo".
    explicit VentanaMarcable(bool deseleccionarPrimero, QWidget *parent = nullptr);

    ListaMarcable Lista;
    QListView *lst = nullptr;
    QPushButton *CmdseleccionarTodo = nullptr;
    QPushButton *CmdDeSeleccionar = nullptr;
    QPushButton *CmdAceptar = nullptr;
    QPushButton *CmdCancelar = nullptr;

protected:
    // Writes the ticks; the window decides whether it closes.
    virtual void Aceptar() = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QVBoxLayout *m_cuerpo = nullptr;
    QHBoxLayout *m_botones = nullptr;
};

} // namespace side_forms
