#pragma once

// The account master row (PLANOR) as the main window reads it: how its flag columns read,
// the payment-type table between the list position and the stored code, and the list
// positions of the index and currency columns. Plain functions, so the encodings can be
// checked without a window.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace accounts {

// Positions of the payment-type list CmbMP.
enum TipoPago : int {
    tpNinguno = 0,
    tpEfectivo = 1,
    tpCheque = 2,
    tpTarjetas = 3,
    tpDebitosBancarios = 4,
    tpDocumentos = 5,
    tpRetencionIva = 6,
    tpRetencionIIBB = 7,
    tpRetencionGanancias = 8,
    tpRetencionVarias = 9,
    tpRetencionSuss = 10,
    tpSolicitudCredito = 11,
};
inline constexpr int kCantidadTiposPago = 12;

// The twelve captions of the list, in position order.
const QStringList &CaptionsTiposPago();
// The stored MedioDePago of a position: empty for "Ninguno" (stored as NULL).
QString CodigoTipoPago(int posicion);
// The positions that show the card check box and the reconciliation code: 3, 4 and 11.
bool MuestraDatosTarjeta(int posicion);
// The caption of the reconciliation label for a position; `actual` for the positions
// that leave it as it is.
QString CaptionConciliacion(int posicion, const QString &actual);

// The list position of a stored payment code. `codigoFila` is the row's code (Null as
// empty, untrimmed) compared with the setting "CtaSolicitudCredito"; `retencionOtra` is
// the setting "CTA_RET_OTRA_" + code. Null or a blank gives "Ninguno"; a code that is no
// entry of the table gives -1 (nothing chosen), so the stored value is not taken for
// "Ninguno".
int PosicionTipoPago(const QVariant &medioDePago, const QString &codigoFila,
                     const QString &ctaSolicitudCredito, const QString &retencionOtra);

// A flag column "is true": only a Boolean true (a bit column that is set).
bool EsVerdadero(const QVariant &valor);
// A column converted to Boolean: non-zero numbers and true are true; Null, zero, false and
// texts that are no number or truth word are false.
bool ABooleano(const QVariant &valor);
// Null (and a missing value) as the empty text.
QString NuloComoVacio(const QVariant &valor);

// The position a stored number takes in a list of `cantidad` entries: the number minus
// one. A value that is no whole number of 1 to `cantidad` gives -1 (nothing chosen).
int PosicionPorNumero(const QVariant &valor, int cantidad);

// The VAT-book option of a row: 1 purchases, 2 sales, 0 neither; -1 when a Null leaves
// the row's book unknown (no option chosen).
int OpcionLibroIva(const QVariant &libroIvaCompras, const QVariant &libroIvaVentas);

// What the code box shows after a save, so the next account is typed under the same
// parent: the code cut to the level above for codes of levels 3 to 6, nothing for levels
// 1 and 2. Reads the current level structure.
QString ParentPrefixAfterSave(const QString &Cuenta);

// The user groups a new account is opened to: the distinct groups of every shorter prefix
// of its code; for a first-level code without any, every group of the user table.
QStringList GruposDeAcceso(const QString &Cuenta);

} // namespace accounts
