#pragma once

// The suite's spreadsheet export: a query's rows shown in a sheet window, from which the
// user saves them as an Excel workbook. The sheet window and the workbook writer take
// plain rows, so only LeeConsultaPlanilla knows the database.

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAction;
class QLabel;
class QTableWidget;

namespace suite {

// Rows of a sheet: column headers and one list of values per row (Null for an empty cell;
// numbers, dates and date-times keep their types).
struct DatosPlanilla {
    QStringList encabezados;
    QList<QVariantList> filas;
};

// Runs the statement on a connection opened with the connection text and reads its rows.
// Database failures raise platform::VbError.
DatosPlanilla LeeConsultaPlanilla(const QString &sql, const QString &conexion);

// Writes the rows as an .xlsx workbook of one sheet named after the title: headers in
// bold, numbers as numbers, dates as dates, texts as texts (never as formulas). Returns
// false with the reason in `error` when it cannot.
bool EscribeXlsx(const QString &ruta, const DatosPlanilla &datos, const QString &titulo,
                 QString *error = nullptr);

// The text a value shows in the sheet window.
QString TextoCelda(const QVariant &valor);

class VentanaPlanilla : public QMainWindow {
    Q_OBJECT
public:
    VentanaPlanilla(const DatosPlanilla &datos, const QString &titulo, QWidget *parent = nullptr);

    const DatosPlanilla &datos() const { return m_datos; }
    QTableWidget *tabla() const { return m_tabla; }
    QAction *accionGuardar() const { return m_guardar; }

    // Asks where to save (a modal file dialog through the dialog service) and writes the
    // workbook there; a failure is shown in a message box. Returns true when saved.
    bool GuardarComoExcel();

private:
    DatosPlanilla m_datos;
    QString m_titulo;
    QTableWidget *m_tabla = nullptr;
    QAction *m_guardar = nullptr;
    QLabel *m_estado = nullptr;
};

class ExportadorPlanilla {
public:
    // Kept for later calls.
    void BaseDatosPlanilla(const QString &nombre) { m_baseDatos = nombre; }
    void ConexionPlanilla(const QString &conexion) { m_conexion = conexion; }
    QString BaseDatos() const { return m_baseDatos; }
    QString Conexion() const { return m_conexion; }

    // Runs the query on the connection (the kept one when none is given) and shows its
    // rows in a modeless sheet window under the title. Database failures raise
    // platform::VbError to the caller.
    void MuestraPlanilla(const QString &sql, const QString &conexion = QString(),
                         const QString &titulo = QString());
    // Shows rows already read.
    VentanaPlanilla *MuestraDatos(const DatosPlanilla &datos, const QString &titulo);

    // The sheet window shown last, while it is open.
    VentanaPlanilla *UltimaVentana() const { return m_ultima; }

private:
    QString m_baseDatos;
    QString m_conexion;
    QPointer<VentanaPlanilla> m_ultima;
};

// The program's shared instance, created at first use.
ExportadorPlanilla &exportadorPlanilla();

} // namespace suite
