#pragma once

// The print library's file-open dialog: set a title and a filter, show it, then read the
// chosen file or whether the user cancelled. Shown through the dialog service.

#include <QString>
#include <QStringList>

namespace suite {

class DialogoArchivo {
public:
    // Shows the modal file-open dialog (object name "DialogoArchivo"); afterwards
    // ArchivoElegido and FueCancelado tell the outcome.
    void MuestraAbrir();
    // The full path of the chosen file; empty after a cancel.
    QString ArchivoElegido() const { return m_archivo; }
    // The filter in the platform's form: description and patterns separated by "|",
    // several patterns of one entry separated by ";" ("Bases|*.mdb;*.accdb|Todos|*.*").
    void FiltroDialogo(const QString &texto) { m_filtro = texto; }
    void TituloDialogo(const QString &texto) { m_titulo = texto; }
    bool FueCancelado() const { return m_cancelado; }

    // The platform's filter text as the entries of a Qt file dialog: "Desc|*.mdb|Todos|*.*"
    // gives "Desc (*.mdb)" and "Todos (*)". An empty text gives no entries (every file).
    static QStringList ConvierteFiltro(const QString &filtro);

private:
    QString m_filtro;
    QString m_titulo;
    QString m_archivo;
    bool m_cancelado = false;
};

} // namespace suite
