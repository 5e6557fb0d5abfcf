#pragma once

// The purge of old movements: applications and journal lines, stock movements replaced by
// opening balances, and the sales-side and purchase-side vouchers, up to a cut-off date.
// The whole run is one transaction: a step that fails rolls every step back, so the company
// is never left half purged and its operative dates are never left widened.

#include <QString>

#include <functional>
#include <optional>

namespace data {
class DB_Dll;
}

namespace side_forms {

class Depuracion {
public:
    explicit Depuracion(data::DB_Dll &db);

    // The step that failed and why; the run rolled everything back.
    struct Fallo {
        QString paso;
        QString descripcion;
    };
    // Runs every step in their fixed order inside one transaction. `corte` is a day-first
    // date text. Nothing when every step went through and the transaction committed.
    std::optional<Fallo> Ejecuta(const QString &corte);

    // The journal passes report 0 to 10 here.
    std::function<void(int)> progresoAsientos;
    // Called between batches so that the window stays responsive.
    std::function<void()> entreLotes;

    // The next opening-balance voucher number after the greatest one ("" when none).
    static QString SiguienteComprobanteSI(const QString &mayor);

private:
    bool DepuraAplicaciones(const QString &corte);
    bool DepuraAsientos(const QString &corte);
    bool DepuraStock(const QString &corte);
    bool DepuraVoucher(const char *tabla, const char *cabecera, const QStringList &atadura,
                       const QString &corte);

    // Runs one statement; false, with the error kept, when the database refused it.
    bool ejecuta(const QString &sql);
    // Deletes in passes of 5 percent of what still qualifies, then the rest.
    bool porLotes(const QString &pasada, const QString &final);
    bool valorConfiguracion(const QString &clave, QString &valor);
    bool fijaConfiguracion(const QString &clave, const QString &valor);
    void pausa();

    data::DB_Dll &m_db;
    QString m_error;
};

} // namespace side_forms
