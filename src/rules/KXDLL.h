#pragma once

// The suite's accounting-rule class: account-code checks, configuration keys, fiscal years
// and periods, vouchers, sub-journals, fixed assets, the adjustment index, the account-tree
// builder, the launchers of the side windows and the generators of the report work tables.
// Each window holds its own instance.

#include "ado/Ado.h"
#include "platform/Amounts.h"
#include "platform/ErrorSteps.h"
#include "startup/LBM_Common.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace rules {

class AccountTreeModel;
class GeneradoresReportes;

// Module values shared by every instance and by the windows.
// The stop flag of the tree builds: set by the tree window's "Actualizar" button, tested
// between rows and nodes, cleared by whichever loop finds it set.
extern bool gCancelaArbol;
// The product version the splash and About windows show.
extern QString gProductVersion;
// The error-log path handed to the utility object's handler.
extern QString gArchivoError;

// The display form of a voucher number: branch as four digits, "-", number as eight
// digits, then the letter.
QString FormatoNroComprobante(QString Sucursal, QString Numero, QString Letra);

class KXDLL {
public:
    KXDLL();
    ~KXDLL();
    KXDLL(const KXDLL &) = delete;
    KXDLL &operator=(const KXDLL &) = delete;

    // ---- Public variables, in their order ----
    // Widths of the six levels (this instance's copy of the structure) and their sum.
    qint16 D_Capitulo = 0;
    qint16 D_SubCapitulo = 0;
    qint16 D_Rubro = 0;
    qint16 D_SubRubro = 0;
    qint16 D_Cuenta = 0;
    qint16 D_SubCuenta = 0;
    qint16 D_Total = 0;
    // The user whose rows the report work-table generators replace.
    QString gUsuarioLogeado;
    // Cumulative length of each level; TD_Total equals TD_SubCuenta.
    qint16 TD_Capitulo = 0;
    qint16 TD_SubCapitulo = 0;
    qint16 TD_Rubro = 0;
    qint16 TD_SubRubro = 0;
    qint16 TD_Cuenta = 0;
    qint16 TD_SubCuenta = 0;
    qint16 TD_Total = 0;
    // Connection values that OpenADOServer hands to the main data-access object.
    QString gDBName;
    QString gServidor;
    QString gUsuario;
    QString gUserPassWord;
    QString gConnString;
    // A connection reference kept for callers; not owned and not read by the members.
    ado::Connection *gCnn = nullptr;

    // ---- Public members, in their order ----
    // 1. Opens the main connection with this instance's login values.
    void OpenADOServer();
    // 2-7. Properties.
    void setPeriodoActivo(const QVariant &vNewValue);
    void setDBName(const QString &vNewValue);
    void setUsuario(const QString &vNewValue);
    void setSconect(const QString &vNewValue);
    QVariant ProductVersion() const;
    void setProductVersion(const QVariant &vNewValue);
    // 8. Draws the chart in the tree: a root "A" over the accounts in use, each node read
    // when it is first opened. Given `Desde` (its value is not read), starts at the rubro or
    // sub-chapter level. With no account in use the tree is left as it was.
    void ArmarTreeVAutomatico(AccountTreeModel &TreeV1,
                              const std::optional<QVariant> &Desde = std::nullopt);
    // 9-10. The class's own configuration reader (" " for a missing key) and writer.
    QString Cfg(const QString &Campo);
    void GrabaCfg(const QString &Campo, const QVariant &Valor);
    // 11.
    double PorcentajeIndice(const QString &QueCuenta, const QString &Anio, const QString &Mes,
                            QVariant *Existe = nullptr);
    // 12-13. Account look-ups.
    bool LeePlanDeCuentas(const QString &Valor_Buscado, ado::Recordset &lRecordset,
                          const QString &QueCampo = QStringLiteral("CODIGO"));
    bool ExisteCuentas(const QString &Valor_Buscado, QVariant *Tipo = nullptr,
                       QVariant *NombreLeido = nullptr, QVariant *BiendeUso = nullptr,
                       QVariant *Ajustable = nullptr);
    // 14-16.
    bool ExisteDatosAdicionales(const QString &Valor_Buscado, ado::Recordset &LRsTmp);
    bool ExisteTituloCopiador(const QString &Valor_Buscado, ado::Recordset &LRsTmp);
    bool ValidaRango(const QVariant &Codigo, const QVariant &CodigoTitulo);
    // 17. Check digit of a code, 0 to 99.
    qint16 CalculoDV(const QVariant &Cuenta);
    // 18-19.
    void GrabaUltimoCpte(const QString &TC, const QString &Sistema, const QString &suc,
                         const QString &Nro, const QString &Letra);
    bool ValidaRangosDatosAdicionales(const QString &Cuenta);
    // 20-21.
    bool TieneMovimientosEnMVAsientos(const QString &Cuenta,
                                      const QVariant &Ejercicio = QVariant());
    bool CuentaImputable(const QString &Cuenta);
    // 22-25.
    bool ValidaCuentaRangoSubdiario(const QString &QueSubdiario, QString QueCuenta, QString &DH);
    QString DatosMvAsientos(const QVariant &NroAsiento, const QString &Tipo_Reg,
                            const QString &Periodo, const QString &MesOperativo,
                            const QString &Cuenta, const QString &CampoDevuelto);
    bool ValidaCuentaRangoTC(const QString &QueComprobante, QString QueCuenta, QString &DH);
    qint16 UltimoDiaMes(const QString &Mes, const QString &Anio);
    // 26-28. Code rules; Codigo comes back without "-" separators.
    bool ValidaImputable(QString &Codigo, QString &Respuesta);
    bool ValidaTitulo(QString &Codigo, QString &Respuesta);
    bool CuentaValida(const QString &Cuenta);
    // 29-30.
    QString UltimoIDNovedadBienDeUso(const QString &CodigoBien);
    QString UltimoIDBienDeUso();
    // 31. Deeper accounts under the code (withdrawn ones count).
    bool ExisteNivelinferior(QVariant &Codigo, QString *Respuesta = nullptr,
                             QString *MensajeError = nullptr);
    bool ExisteNivelinferior(QString &Codigo, QString *Respuesta = nullptr,
                             QString *MensajeError = nullptr);
    // 32-42.
    bool ValidaFechaOperativa(const QString &fecha);
    void UltimoAjuste(QString &fecha, QString &Periodo, QVariant &NroAsiento);
    void EjercicioRango(QString &FhDesde, QString &FhHasta,
                        const std::optional<QVariant> &Periodo = std::nullopt);
    QVariant EliminaCarNroAsiento(const QString &QueAsiento,
                                  const std::optional<QVariant> &Tipo = std::nullopt,
                                  const std::optional<QVariant> &Char = std::nullopt);
    bool ValidaFechaSubdiario(const QString &fecha, const QString &Subdiario);
    bool ValidaSubdiarioTC(const QString &Subdiario, const QString &TC);
    void DatosComprobante(QString TC, QString &suc, QString &Nro, QString &L);
    QString DeterminaLetra(const QString &COND_IVA_CLIEN);
    bool ComprobanteEntrada(const QString &TC);
    bool AsientoResumenAnulado(const QString &Subdiario, const QString &NroAsiento_ConFomato);
    bool ValidaTCRegistraciones(const QString &Tipo);
    // 43-46. Splash and About windows.
    void CargaSplash();
    void RefrescaSplash();
    void DesCargaSplash();
    void CargaAbout();
    // 47-49. Report work tables of the logged user.
    void GeneraAuxiliarSubdiarios(QString &Fecha_Desde, const QString &Fecha_Hasta,
                                  const QString &TipoSub,
                                  const std::optional<QVariant> &EsArchivoLegal = std::nullopt);
    void GeneraAuxiliarMayor(const QString &Ejercicio, const QString &Fecha_Desde,
                             const QString &Fecha_Hasta, bool EsMayor, bool AgrupaCcostos,
                             QStringList &gCcostos,
                             const std::optional<QVariant> &CuentaDesde = std::nullopt,
                             const std::optional<QVariant> &CuentaHasta = std::nullopt,
                             const std::optional<QVariant> &TodosLosCopiadores = std::nullopt,
                             const std::optional<QVariant> &EsArchivoLegal = std::nullopt,
                             const QString &Moneda = QString(), bool CtaPorVto = false,
                             bool CtaPorAplicacion = false, const QString &lIn = QString());
    void GeneraAuxiliarSaldosMensuales(const QString &PeriodoDesde, const QString &PeriodoHasta,
                                       bool Ajustado);
    // 50-55. Side windows.
    void TreeCuentas();
    void LibrosIva(bool Escompras);
    void SubdiariosTC(const QString &Subdiario);
    void CashFCta(const QString &Cuenta);
    void Depuraciones();
    void CalculoAux(QVariant &Importe, QVariant &Calculo);
    // 56-57. The error-log path; an empty text means the program folder's "QVErr.Log".
    QVariant ArchivoError() const;
    void setArchivoError(const QVariant &vNewValue);

private:
    // The report generators reach the private look-ups below.
    friend class GeneradoresReportes;

    void LeeDigitosNiveles(const startup::EstructuraNiveles &niveles);
    void LeeLargosNiveles(const startup::EstructuraNiveles &niveles);
    double ObtieneCotizacion(const QVariant &Id, const QString &Moneda);
    platform::Currency ObtieneSaldos(QString CCosto, QString Periodo, QString FechaDesde,
                                     QString FechaHasta, QString Cuenta,
                                     const std::optional<QVariant> &Tipo = std::nullopt);
    QString Obtiene_Copiador(const QString &Cuenta);

    // Helpers of the members' bodies.
    // The recordset the rule members share, created on first use; each opening of it
    // closes the previous one.
    ado::Recordset &RecordsetReglas();
    // The class's error handler (the utility object's TrataError) with a routine label,
    // in the form the step runner takes.
    static platform::ErrorHandler Manejador(const QString &rutina);
    // The level widths read again, as the rules do before they work.
    void LeeNiveles();

    std::unique_ptr<ado::Recordset> m_rsGrabaCfg;
    std::unique_ptr<ado::Recordset> m_rsReglas;
};

} // namespace rules
