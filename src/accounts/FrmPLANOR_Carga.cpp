// The account recordset behind the panel and the loading of an account row into every
// control of the panel.

#include "FrmPLANOR.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "data/DB_Dll.h"
#include "platform/ErrorSteps.h"
#include "rules/ArbolCuentas.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "startup/UtilVentanas.h"
#include "suite/UtilGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>

namespace accounts {

namespace {

// The load stops quietly at a recordset without a current row; anything else goes to the
// error handler under the routine's label.
int manejaCarga(const platform::VbError &e, bool &sinFila)
{
    if (e.Number == ado::adErrNoCurrentRecord) {
        sinFila = true;
        return 0;
    }
    return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("AsignarDatos"));
}

} // namespace

void FrmPLANOR::AbrirTabla(const QString &Tabla)
{
    platform::RunSteps({
                           [&] { releeNiveles(); },
                           [&] {
                               data::DB_Dll &db = data::gDB();
                               // Keeps the recordset open on the master with all its columns until
                               // the next code check replaces it; no routine reads this row.
                               db.AbrirRecordset(QStringLiteral("SELECT  top 1 * FROM ") + Tabla
                                                     + QStringLiteral(" WHERE TITULO = 0"),
                                                 rsCuenta, &db.gCnn(), ado::adOpenDynamic,
                                                 ado::adLockOptimistic, -1, true);
                           },
                       },
                       [](const platform::VbError &e) {
                           return suite::utilGeneral().TrataError(e, std::nullopt,
                                                                  QStringLiteral("Generar"));
                       });
}

void FrmPLANOR::AsignarDatos()
{
    ado::Recordset &rs = rsCuenta;
    const auto campo = [&](const char *nombre) { return rs.value(QLatin1String(nombre)); };
    const auto fijaLista = [this](QComboBox *lista, int posicion) {
        ++m_fijandoPorCodigo;
        lista->setCurrentIndex(posicion < lista->count() ? posicion : -1);
        --m_fijandoPorCodigo;
    };
    // What the account's own row does not set is cleared first: a control never keeps a
    // value of the account shown before.
    m_conservados = {};
    bool sinFila = false;
    platform::RunSteps(
        {
            [&] { lModifica = true; },
            [&] {
                for (int i = 0; i < txtfields.size(); ++i) {
                    const QString columna = camposCajas().value(i);
                    QVariant v = rs.value(columna);
                    if (columna.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0)
                        txt(i)->setText(startup::FormateaCuentaCon(NuloComoVacio(v).trimmed(),
                                                                   startup::EstructuraActual()));
                    else
                        txt(i)->setText(NuloComoVacio(v));
                }
            },
            [&] { TxtCodigo->setText(txt(1)->text()); },
            [&] {
                if (EsVerdadero(campo("TITULO"))) {
                    SeleccionaTipoCuenta(1);
                    OptTipoCuenta[0]->setChecked(false);
                    LblDV->clear();
                } else {
                    SeleccionaTipoCuenta(0);
                    OptTipoCuenta[1]->setChecked(false);
                    LblDV->setText(NuloComoVacio(campo("dv")));
                    const QVariant cc = campo("usaccostoS");
                    chkCCostos->setChecked(!NuloComoVacio(cc).isEmpty() && ABooleano(cc));
                }
            },
            [&] {
                if (EsVerdadero(campo("AJUSTE"))) {
                    CHKAjustable->setChecked(true);
                    CmbIndices->setVisible(true);
                    const QVariant indice = campo("INDICE");
                    const int posicion = PosicionPorNumero(indice, CmbIndices->count());
                    fijaLista(CmbIndices, posicion);
                    if (posicion < 0)
                        m_conservados.indice = indice;
                } else {
                    CHKAjustable->setChecked(false);
                    CmbIndices->setVisible(false);
                    fijaLista(CmbIndices, 0);
                }
            },
            [&] {
                CmbMP->setEnabled(true);
                const QVariant medio = campo("MedioDePago");
                const QString codigoFila = NuloComoVacio(campo("codigo"));
                const QString codigoCaja =
                    suite::utilGeneral()
                        .QuitaCaracteres(
                            txt(indiceCodigo())->text(),
                            QStringLiteral("-"))
                        .trimmed();
                // Only the card and the other-withholding codes depend on a setting.
                const auto es = [&](const char *c) {
                    return NuloComoVacio(medio).compare(QLatin1String(c), Qt::CaseInsensitive)
                        == 0;
                };
                const int posicion = PosicionTipoPago(
                    medio, codigoFila,
                    es("TJ") ? startup::CfgCacheado(QStringLiteral("CtaSolicitudCredito"))
                             : QString(),
                    es("RO") ? startup::CfgCacheado(QStringLiteral("CTA_RET_OTRA_") + codigoCaja)
                             : QString());
                // The card box belongs to card accounts only; others never keep a tick.
                chkTarjeta->setChecked(false);
                if (posicion == tpTarjetas || posicion == tpSolicitudCredito) {
                    const QVariant np = campo("nopidedatostarjeta");
                    chkTarjeta->setChecked(!NuloComoVacio(np).trimmed().isEmpty()
                                           && ABooleano(np));
                }
                if (posicion < 0)
                    m_conservados.medioDePago = medio;
                FijaTipoPago(posicion);
            },
            [&] {
                if (CmbMP->currentIndex() == tpNinguno)
                    CmbMoneda->setVisible(false);
            },
            [&] { ChkBloqueo->setChecked(EsVerdadero(campo("BLOQUEO"))); },
            [&] { ChkCyB->setChecked(ABooleano(campo("CajayBanco"))); },
            [&] {
                const int opcion =
                    OpcionLibroIva(campo("libro_iva_compras"), campo("libro_iva_ventas"));
                for (QRadioButton *o : optLibros)
                    o->setAutoExclusive(false);
                for (int i = 0; i < 3; ++i)
                    optLibros[i]->setChecked(i == opcion);
                for (QRadioButton *o : optLibros)
                    o->setAutoExclusive(true);
            },
            [&] { ChkBdu->setChecked(ABooleano(campo("BIENES"))); },
            [&] {
                if (!startup::gMultiMoneda)
                    CmbMoneda->setVisible(false);
            },
            [&] {
                // Set whether the list shows or not: a hidden list keeping the previous
                // account's currency would be saved with this one.
                const QVariant moneda = campo("Moneda");
                if (NuloComoVacio(moneda).trimmed().isEmpty()) {
                    fijaLista(CmbMoneda, CmbMoneda->count() > 0 ? 0 : -1);
                } else {
                    const int posicion = PosicionPorNumero(moneda, CmbMoneda->count());
                    fijaLista(CmbMoneda, posicion);
                    if (posicion < 0)
                        m_conservados.moneda = moneda;
                }
            },
            [&] {
                const QString relacionada = NuloComoVacio(campo("CuentaPrincipal"));
                if (relacionada.trimmed().isEmpty()) {
                    LblDescRelacionado->clear();
                    return;
                }
                // Codes are stored trimmed: the key's index finds the row.
                LblDescRelacionado->setText(
                    data::gDB()
                        .DatosTabla(QStringLiteral("PLANOR"), relacionada.trimmed(),
                                    QStringLiteral("Descripcion"), QStringLiteral("Codigo"), 8,
                                    QString(), false, false)
                        .toString());
            },
            [&] {
                // The account's node, its branches read on the way; showing it opens them.
                const QModelIndex nodo = ModeloArbol->Find(NuloComoVacio(campo("Codigo")));
                if (nodo.isValid()) {
                    TreeV->setCurrentIndex(nodo);
                    TreeV->scrollTo(nodo);
                }
            },
            [&] {
                ChkVto->setChecked(false);
                const QVariant vto = campo("PideVencimiento");
                if (!NuloComoVacio(vto).isEmpty())
                    ChkVto->setChecked(ABooleano(vto));
            },
            [&] { AsignarPersonalizados(MSFlexGrid1, rsCuenta); },
        },
        [&](const platform::VbError &e) { return manejaCarga(e, sinFila); });
    if (sinFila)
        qCDebug(lcAccounts) << "AsignarDatos: the recordset has no current row";
}

} // namespace accounts
