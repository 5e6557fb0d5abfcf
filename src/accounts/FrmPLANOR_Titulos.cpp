// The parent-title list "Cuenta Madre": Enter goes on to the code box, and leaving the list
// on a title proposes the next free code under it.

#include "FrmPLANOR.h"

#include "CodigoLibre.h"
#include "Log.h"

#include "platform/Dialogs.h"
#include "platform/KeyCodes.h"
#include "platform/VbError.h"
#include "startup/LBM_Common.h"
#include "suite/UtilForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace accounts {

void FrmPLANOR::Combo1_KeyPress(int KeyAscii)
{
    if (KeyAscii != platform::vbKeyReturn)
        return;
    const auto &uf = suite::utilForm();
    if (QLineEdit *codigo = txt(uf.IndiceCampo(QStringLiteral("Codigo"), txtfields))) {
        codigo->setEnabled(true);
        codigo->setFocus();
    }
}

void FrmPLANOR::Combo1_LostFocus()
{
    if (!lModifica())
        IdentificaCuenta();
}

void FrmPLANOR::IdentificaCuenta()
{
    // The code stands after the description and 300 blanks: the entry's last 50 characters.
    QString titulo = Combo1->currentText().right(50).trimmed();
    if (titulo.isEmpty())
        return;
    PropuestaCodigo p;
    try {
        for (;;) {
            p = SiguienteCodigoLibre(titulo, startup::EstructuraActual());
            if (p.estado != PropuestaCodigo::NivelLleno)
                break;
            // The next title is the next existing active title of the same length, not the
            // title's number plus one: that one may not exist (its accounts would have no
            // parent and the save would refuse them) or may lose a leading zero and be of
            // another level (01 full would go on under 2).
            const QString siguiente = SiguienteTitulo(titulo);
            if (siguiente.isEmpty()) {
                // No such title: there is nowhere else to search, and asking would offer one.
                platform::MsgBox(QStringLiteral("No hay espacio en la cuenta titulo actual."),
                                 platform::vbInformation, QStringLiteral("Aviso al Operador"));
                return;
            }
            if (platform::MsgBox(QStringLiteral("No hay espacio en la cuenta titulo actual. "
                                                "¿Buscar en la siguiente?\r\n"
                                                "Siguiente cuenta a buscar : ")
                                     + siguiente,
                                 platform::vbYesNo | platform::vbInformation,
                                 QStringLiteral("Aviso al Operador"))
                != platform::vbYes)
                // No proposes nothing: the only codes left under the full title are one
                // digit longer than its level (T10, T99), which the code check refuses or,
                // where that length is a deeper level, takes for an account of the wrong
                // level. The user types a code instead.
                return;
            titulo = siguiente;
            // The list shows the title the code now goes under.
            for (int i = 1; i < Combo1->count(); ++i) {
                if (Combo1->itemText(i).right(50).trimmed() == siguiente) {
                    ++m_fijandoPorCodigo;
                    Combo1->setCurrentIndex(i);
                    --m_fijandoPorCodigo;
                    break;
                }
            }
        }
    } catch (const platform::VbError &e) {
        // The look-ups report their own database errors; the proposal is only a help.
        qCWarning(lcAccounts) << "next free code:" << e.Number << e.Description;
        return;
    }
    if (p.estado != PropuestaCodigo::Propuesto)
        return;
    const auto &uf = suite::utilForm();
    const int iCodigo = uf.IndiceCampo(QStringLiteral("Codigo"), txtfields);
    QLineEdit *codigo = txt(iCodigo);
    if (!codigo)
        return;
    codigo->setText(p.codigo);
    // The top code box shows it too: left on another text, leaving that box would put its
    // text back over the proposed code.
    TxtCodigo->setText(p.codigo);
    {
        // The user asked for a code under this title: the new account in the panel takes it.
        const QScopedValueRollback<bool> proponiendo(m_proponiendoCodigo, true);
        Campo_Valida(iCodigo);
    }
    if (lHayError())
        return;
    if (QLineEdit *opcional = txt(uf.IndiceCampo(QStringLiteral("CodigoOpcional"), txtfields)))
        opcional->setFocus();
}

} // namespace accounts
