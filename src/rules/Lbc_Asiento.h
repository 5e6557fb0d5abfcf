#pragma once

// The second rule class: journal-entry numbering and voucher validation, with its own
// copies of part of KXDLL's rules. The additional-data window holds one instance.

#include "ado/Ado.h"
#include "platform/ErrorSteps.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace rules {

class Lbc_Asiento {
public:
    // Reads the active period from the setting "PERIODO"; raises a type mismatch when it
    // holds no number and an overflow when the number exceeds a whole number's range.
    Lbc_Asiento();
    ~Lbc_Asiento();
    Lbc_Asiento(const Lbc_Asiento &) = delete;
    Lbc_Asiento &operator=(const Lbc_Asiento &) = delete;

    // ---- Public members, in their order ----
    void UltimoAjuste(QString &fecha, QString &Periodo, QVariant &NroAsiento);
    void EjercicioRango(QString &FhDesde, QString &FhHasta,
                        const std::optional<QVariant> &Periodo = std::nullopt);
    QVariant EliminaCarNroAsiento(const QString &QueAsiento,
                                  const std::optional<QVariant> &Tipo = std::nullopt,
                                  const std::optional<QVariant> &Char = std::nullopt);
    bool ValidaFechaSubdiario(const QString &fecha, const QString &Subdiario);
    bool ValidaSubdiarioTC(const QString &Subdiario, const QString &TC);
    void DatosComprobante(QString TC, QString &suc, QString &Nro, QString &L,
                          const QString &Uneg = QString());
    QString DeterminaLetra(const QString &COND_IVA_CLIEN);
    bool ValidaComprobante(QString TC, QString Sucursal, QString &Numero, QString Letra,
                           QString &Mensaje, QString *MesOP = nullptr,
                           QString *NroAsiento = nullptr, QString *FechaAsto = nullptr,
                           const std::optional<QString> &Cuenta = std::nullopt,
                           QString *PeriodoModif = nullptr);
    bool ComprobanteEntrada(const QString &TC);
    bool AsientoResumenAnulado(const QString &Subdiario, const QString &NroAsiento_ConFomato);
    bool ValidaTCRegistraciones(const QString &Tipo);
    bool ExisteEnMVAsientos2(const QString &TC, const QString &suc, const QString &Nro,
                             const QString &L, const QVariant &TipoReg, const QString &NroAsiento,
                             const QString &MesOP, const QString &Periodo,
                             const std::optional<QVariant> &Proveedor = std::nullopt,
                             ado::Recordset *lrcsaux = nullptr);
    bool ExisteEnMVAsientos(const QString &TC, const QString &suc, const QString &Nro,
                            const QString &L,
                            const std::optional<QVariant> &Proveedor = std::nullopt,
                            ado::Recordset *lrcsaux = nullptr);
    QVariant FechaValidada(const QString &Campo, QString &Mensaje, bool &lhayError);
    qint32 UltimoNumeroAsiento(const QVariant &Mes,
                               const std::optional<QVariant> &Tipo_Reg = std::nullopt,
                               const std::optional<QVariant> &Periodo = std::nullopt);
    QString FormatDisplayNroAsiento(const QVariant &NroAsiento, const QDateTime &fecha);
    QString FormatNroAsiento(const QString &Nro_Con_Formato);
    QString FMTNroAsiento(const QString &NroAsiento);
    bool ValidaEstadoPeriodoActual(QString &Mensaje, QVariant *lCierre = nullptr,
                                   QVariant *lCancelacion = nullptr, QVariant *lNoCreado = nullptr,
                                   const QString &Periodo = QString());
    QDateTime FechaHastaUltimoPeriodo();
    bool ValidaRangoFechaEjercicio(QString Fecha_Desde, QString Fecha_Hasta,
                                   const std::optional<QVariant> &lPeriodo = std::nullopt);
    // QueEjercicio: in/out, "-1" when left out (nullptr).
    bool EjercicioAnteriorCerrado(QString *QueEjercicio = nullptr);
    bool ExistenMovFueraPeriodo(const QString &Periodo, QString NFecha_Desde,
                                QString NFecha_Hasta);
    // Exists, in use, not blocked and not a title.
    bool CuentaImputable(const QString &Cuenta);
    void GeneraAuxiliarSubdiarios(QString &Fecha_Desde, const QString &Fecha_Hasta,
                                  const QString &TipoSub,
                                  const std::optional<QVariant> &EsArchivoLegal = std::nullopt);
    qint16 UltimoDiaMes(const QString &Mes, const QString &Anio);
    qint16 CalculoDV(const QVariant &Cuenta);
    QString UltimoIDBienDeUso();
    bool ExisteDatosAdicionales(const QString &Valor_Buscado, ado::Recordset &LRsTmp);
    QString UltimoIDNovedadBienDeUso(const QString &CodigoBien);
    // Exists, in use and not blocked; the given out-parameters receive Titulo,
    // Descripcion, BIENES and Ajuste.
    bool ExisteCuentas(const QString &Valor_Buscado, QVariant *Tipo = nullptr,
                       QVariant *NombreLeido = nullptr, QVariant *BiendeUso = nullptr,
                       QVariant *Ajustable = nullptr);

    // The instance's active period number.
    qint16 PeriodoActual() const { return m_periodo; }

private:
    void Class_Initialize();

    // Helpers of the members' bodies.
    // The recordset the rule members share, created on first use.
    ado::Recordset &RecordsetReglas();
    // The class's error handler (the module's TratamientoErrores, which also logs) with a
    // routine label, in the form the step runner takes.
    static platform::ErrorHandler Manejador(const QString &rutina);

    // The active period number, set at creation and by ValidaEstadoPeriodoActual.
    qint16 m_periodo = 0;
    std::unique_ptr<ado::Recordset> m_rsReglas;
};

} // namespace rules
