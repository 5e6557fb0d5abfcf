#pragma once

// The purge of old movements: applications and journal lines, stock movements replaced by
// opening balances, and the sales-side and purchase-side vouchers, up to a cut-off date.
// The whole run is one transaction: a step that fails rolls every step back, so the company
// is never left half purged and its operative dates are never left widened. Nothing inside
// it waits for the user: every question is asked before it begins.

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace ado {
class Recordset;
}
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
    // Runs every step in their fixed order inside one transaction, every one of them with
    // the same cut-off day. Nothing when every step went through and the transaction
    // committed.
    std::optional<Fallo> Ejecuta(const QDate &corte);

    // The journal passes report 0 to 10 here.
    std::function<void(int)> progresoAsientos;
    // Called between batches so that the window stays responsive.
    std::function<void()> entreLotes;
    // Called once the journal step has ended, whether it went through or not.
    std::function<void()> trasAsientos;

    // The next opening-balance voucher number after the greatest one ("" when none).
    static QString SiguienteComprobanteSI(const QString &mayor);

private:
    bool DepuraAplicaciones();
    bool DepuraAsientos();
    bool DepuraStock(const QString &comprobante);
    bool DepuraVoucher(const char *tabla, const char *cabecera, const QStringList &atadura);

    // The next opening-balance voucher number, or "" when the voucher type is missing (the
    // user has been told before the run began).
    QString comprobanteSI();
    // Runs one statement straight on the connection, rows (if any) into `filas`; false, with
    // the error kept, when the database refused it. Never retried on a reopened link, which
    // would run it outside the transaction, and never answered by a box.
    bool ejecuta(const QString &sql, ado::Recordset *filas = nullptr);
    // A transaction statement, through the data-access object.
    bool transaccion(const QString &sql);
    // Deletes the rows of `tabla` that `origen` (FROM … WHERE …) chooses, in passes of 5
    // percent of what is left, then the rest.
    bool porLotes(const QString &tabla, const QString &origen);
    // False when the read failed; `valor` empty when the key is missing.
    bool valorConfiguracion(const QString &clave, std::optional<QString> &valor);
    bool fijaConfiguracion(const QString &clave, const QString &valor);
    void pausa();

    data::DB_Dll &m_db;
    QString m_error;
    // The cut-off as every statement writes it, and as the settings keep it (dd/mm/yyyy).
    QString m_fecha;
    QString m_fechaTexto;
    // The opening-balance voucher type exists; read before the transaction.
    bool m_haySI = false;
};

} // namespace side_forms
