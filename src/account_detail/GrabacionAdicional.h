#pragma once

// The save and the deletion of an account's additional data (a PLANORADIC row), apart from
// the window: the window reads its boxes and grid into a request, the save writes it into
// the record, commits it with its record for the other databases and says what the window
// must do next.

#include "ado/Ado.h"

#include <QString>

#include <vector>

namespace account_detail {

// A box of the window as the save reads it.
struct CajaAdicional {
    QString campo; // the bound column; a box without one is not written
    QString tag;   // names the box in the conversion message
    QString texto;
    bool oculta = false; // hidden by the account's view
};

// A custom-field row of the grid: its "P_" column and the value typed.
struct CeldaPersonalizada {
    QString columna;
    QString valor;
};

struct PedidoGrabacion {
    bool nuevo = false;       // a row is added
    bool modificando = false; // the loaded row is changed
    QString codigo;           // the account's code as typed, trimmed
    std::vector<CajaAdicional> cajas;
    std::vector<CeldaPersonalizada> personalizados;
};

struct ResultadoGrabacion {
    bool escrito = false;  // the row is committed and repeated in the other databases
    bool hayError = false; // a failure was reported; the window keeps what was typed
    bool limpiar = false;  // the window clears its boxes
    // Another user changed or deleted the row since it was loaded: the save error was
    // shown and the window loads the row as it is now.
    bool recargar = false;
};

class GrabacionAdicional {
public:
    GrabacionAdicional(ado::Recordset &rs, const QString &tabla);

    // Writes the request into the record's row (a new one for `nuevo`) and commits it. A
    // request that neither adds nor changes writes nothing and clears the window.
    ResultadoGrabacion Graba(const PedidoGrabacion &pedido);
    // Deletes the row the record stands on when one was loaded before the command, with the
    // record for the other databases. The row is found as an update finds it: changed or
    // deleted by another user since the load, it is told as the save error, left as it is,
    // and `recargar` asks the window to show it as it is now.
    ResultadoGrabacion Borra(bool habiaFila);
    // Writes the custom fields; a value its column cannot take is reported and skipped.
    // With `soloCambiadas` a cell left as the row was shown is not written.
    static void EscribePersonalizados(const std::vector<CeldaPersonalizada> &celdas,
                                      ado::Recordset &rs, bool soloCambiadas = false);

private:
    void marcaHora(bool nuevo);
    // The time stamp of a change, in the row's own transaction after the row's Update.
    void escribeHoraModificacion(const QVariant &codigo);
    // False when a box holds a value its column cannot take (reported to the user).
    bool escribeCajas(const std::vector<CajaAdicional> &cajas, bool nuevo);
    void escribeClase(const QString &codigo);

    ado::Recordset &m_rs;
    QString m_tabla;
};

// A value of the wrong type for its column (the provider's conversion error).
bool EsErrorConversion(const platform::VbError &e);
// The critical box "Error en conversion de datos" that names the box's tag and column.
void AvisaErrorConversion(const QString &tag, const QString &campo);

} // namespace account_detail
