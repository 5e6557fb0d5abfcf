// The parent-title list "Cuenta Madre": Enter goes on to the code box, and leaving the list
// on a title proposes the next free code under it.

#include "FrmPLANOR.h"

#include "CodigoLibre.h"
#include "Log.h"

#include "platform/Dialogs.h"
#include "startup/LBM_Common.h"
#include "suite/UtilForm.h"

#include <QComboBox>
#include <QLineEdit>

namespace accounts {

void FrmPLANOR::Combo1_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13)
        return;
    const auto &uf = suite::utilForm();
    if (QLineEdit *codigo = txt(uf.IndiceCampo(QStringLiteral("Codigo"), txtfields))) {
        codigo->setEnabled(true);
        codigo->setFocus();
    }
}

void FrmPLANOR::Combo1_LostFocus()
{
    if (!lModifica)
        IdentificaCuenta();
}

void FrmPLANOR::IdentificaCuenta()
{
    // The code stands after the description and 300 blanks: the entry's last 50 characters.
    const QString titulo = Combo1->currentText().right(50).trimmed();
    if (titulo.isEmpty())
        return;
    const PropuestaCodigo p = SiguienteCodigoLibre(titulo, startup::EstructuraActual());
    if (p.estado != PropuestaCodigo::Propuesto) {
        const QString mensaje = p.estado == PropuestaCodigo::NivelLleno
            ? QStringLiteral("No hay espacio en la cuenta titulo actual.\r\n"
                             "Las %1 cuentas del nivel siguiente están en uso.")
                  .arg(QString(p.ancho, QLatin1Char('9')))
            : QStringLiteral("La cuenta titulo %1 no tiene un nivel inferior.").arg(titulo);
        platform::MsgBox(mensaje, platform::vbInformation | platform::vbOKOnly,
                         QStringLiteral("Aviso al Operador"));
        return;
    }
    const auto &uf = suite::utilForm();
    const int iCodigo = uf.IndiceCampo(QStringLiteral("Codigo"), txtfields);
    QLineEdit *codigo = txt(iCodigo);
    if (!codigo)
        return;
    codigo->setText(p.codigo);
    TxtCodigo->setText(p.codigo);
    Campo_Valida(iCodigo);
    if (lHayError)
        return;
    if (QLineEdit *opcional = txt(uf.IndiceCampo(QStringLiteral("CodigoOpcional"), txtfields)))
        opcional->setFocus();
}

} // namespace accounts
