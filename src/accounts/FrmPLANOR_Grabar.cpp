// The save of the panel's account: the window reads its controls into an AccountPanel,
// AccountSave checks and writes it, and the window shows the answer. The tree node, the
// parent-title entry, the panel's reset and the additional-data question follow only a
// committed save.

#include "FrmPLANOR.h"

#include "AccountSave.h"
#include "Log.h"
#include "RegistroCuenta.h"
#include "startup/VentanasDetalle.h"

#include "ado/Ado.h"
#include "lookup/BusquedaCodigo.h"
#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableWidget>

namespace accounts {

namespace {

// The data layer's conversion error (letters where a number goes, a malformed date).
constexpr long kErrConversion = 3421;

// A check box's value as the stored flags take it: 0 off, 1 on, 2 undecided.
QString valorCaja(const QCheckBox *caja)
{
    switch (caja->checkState()) {
    case Qt::Checked:
        return QStringLiteral("1");
    case Qt::PartiallyChecked:
        return QStringLiteral("2");
    default:
        return QStringLiteral("0");
    }
}

} // namespace

void FrmPLANOR::ActualizarDatos()
{
    const auto &uf = suite::utilForm();
    auto &ug = suite::utilGeneral();
    QString codigo;
    const bool completo = platform::RunSteps(
        {[&] {
            QLineEdit *caja = txt(uf.IndiceCampo(QStringLiteral("CODIGO"), txtfields));
            codigo =
                ug.QuitaCaracteres(caja ? caja->text() : QString(), QStringLiteral("-")).trimmed();
        }},
        [&](const platform::VbError &e) {
            m_editor.setError(true);
            return ug.TrataError(e, std::nullopt, QStringLiteral("ActualizarDatos"));
        });
    if (!completo)
        return;
    if (codigo.size() > 15) {
        m_editor.setError(true);
        platform::MsgBox(QStringLiteral("La longitud de la cuenta no puede superar los 15 "
                                        "caracteres!!!"),
                         platform::vbInformation, QStringLiteral("Atención"));
        return;
    }
    if (!m_editor.isDeleting()) {
        GrabaCuenta(codigo);
        return;
    }
    // The account loaded, never the box's text (otraCuentaEnLasCajas has checked the boxes);
    // with none loaded there is nothing to delete.
    if (cuentaCargada().isEmpty()) {
        m_editor.setError(true);
        return;
    }
    BorraCuenta(cuentaCargada());
}

QLineEdit *FrmPLANOR::cajaConListaAbierta()
{
    if (BusquedaCodigo2->isVisible())
        return TxtCodigo;
    const int i = indiceCodigo();
    if (BusquedaCodigo1->isVisible() && IndiceCampoActual() == i)
        return txt(i);
    return nullptr;
}

void FrmPLANOR::devuelveCajaDeLista(QLineEdit *caja)
{
    // The focus back in the box first: hidden with the focus, the list would hand it to the
    // next control, which is no leaving of the box by the user.
    caja->setFocus();
    BusquedaCodigo2->hide();
    if (caja != TxtCodigo)
        BusquedaCodigo1->hide();
    if (m_editor.heldCode().isEmpty()) {
        TxtCodigo->clear();
        if (QLineEdit *codigo = txt(indiceCodigo()))
            codigo->clear();
    } else {
        devuelveCodigoEnCarga();
    }
    caja->selectAll();
}

bool FrmPLANOR::otraCuentaEnLista() const
{
    const lookup::BusquedaCodigo *lista =
        BusquedaCodigo2->isVisible() ? BusquedaCodigo2 : BusquedaCodigo1;
    return !m_editor.holds(suite::utilGeneral()
                               .QuitaCaracteres(lista->CodigoNoConfirmado, QStringLiteral("-"))
                               .trimmed());
}

bool FrmPLANOR::otraCuentaEnLasCajas()
{
    if (!m_editor.editsHeldAccount())
        return false;
    // A list showing another code being typed, which its box does not hold yet (the box shows
    // the first key alone): taken as the list left, and the command ends. A list a function
    // key's release opened over the account's own code leaves the command to go on.
    if (QLineEdit *conLista = cajaConListaAbierta(); conLista && otraCuentaEnLista()) {
        devuelveCajaDeLista(conLista);
        return true;
    }
    const int i = indiceCodigo();
    QLineEdit *caja = txt(i);
    if (!caja)
        return false;
    const QString codigo =
        suite::utilGeneral().QuitaCaracteres(caja->text(), QStringLiteral("-")).trimmed();
    // The top code box hands what is typed in it to this one at once.
    if (m_editor.holds(codigo))
        return false;
    // The boxes name another account than the one loaded: taken as if the box were left
    // (the typed work asked about before another account is loaded, or the code refused),
    // and nothing is written or deleted. The save's own check would take the other code's
    // row as the one to change and write the panel over it; a delete would remove it.
    if (TxtCodigo->hasFocus())
        caja->setText(TxtCodigo->text().trimmed());
    else
        TxtCodigo->setText(caja->text());
    m_validaAlSalir[size_t(i)] = false;
    Campo_Valida(i);
    return true;
}

void FrmPLANOR::recargaCambiada(const QString &Codigo, Rechazo rechazo)
{
    const bool baja = rechazo == Rechazo::Baja;
    if (chart::AccountStore::exists(Codigo)) {
        platform::MsgBox(
            QStringLiteral("La cuenta ") + Codigo
                + (rechazo == Rechazo::Alta ? QStringLiteral(" fue dada de alta por otro usuario "
                                                             "mientras la cargaba y no se grabó.")
                                            : QStringLiteral(" fue modificada por otro usuario "
                                                             "mientras la editaba y no se ")
                           + (baja ? QStringLiteral("dio de baja.") : QStringLiteral("grabó.")))
                + (baja ? QStringLiteral("\r\nSe muestran sus datos actuales: "
                                         "revíselos antes de darla de baja.")
                        : QStringLiteral("\r\nSe muestran sus datos actuales: "
                                         "revise los cambios y vuelva a grabar.")),
            platform::vbExclamation, QStringLiteral("Atención"));
        // Loaded as the user loads it, not checked as a save checks it; the panel's edits
        // were made on the old row and give way (the user has been told).
        const AccountEditor::SavingScope sinGrabar(m_editor, false);
        const QScopedValueRollback<bool> cede(m_trabajoCede, true);
        m_editor.releaseAccount();
        Campo_Valida(indiceCodigo());
    } else if (baja) {
        // What the delete was for is done already: nothing is left to show.
        platform::MsgBox(QStringLiteral("La cuenta ") + Codigo
                             + QStringLiteral(" fue eliminada por otro usuario mientras la "
                                              "editaba."),
                         platform::vbExclamation, QStringLiteral("Atención"));
        QuitaNodoArbol(Codigo);
        LimpiaPantalla();
    } else {
        platform::MsgBox(QStringLiteral("La cuenta ") + Codigo
                             + QStringLiteral(" fue eliminada por otro usuario mientras la "
                                              "editaba y no se grabó.\r\nSi la graba nuevamente "
                                              "se dará de alta."),
                         platform::vbExclamation, QStringLiteral("Atención"));
        m_editor.startNew();
        m_editor.forgetRowValues();
    }
    m_editor.setError(true);
}

AccountPanel FrmPLANOR::leePanel() const
{
    AccountPanel p;
    for (int i = 0; i < txtfields.size(); ++i)
        p.boxes.append(
            {txtfields[i]->property(suite::UtilForm::PropDataField).toString(), txt(i)->text()});
    p.codeBox = txt(1)->text();
    p.isNew = lNuevo();
    p.isChange = lModifica();
    p.title = OptTipoCuenta[1]->isChecked();
    p.adjustable = valorCaja(CHKAjustable);
    p.blocked = valorCaja(ChkBloqueo);
    p.fixedAsset = valorCaja(ChkBdu);
    p.asksDueDate = valorCaja(ChkVto);
    p.cashAndBank = valorCaja(ChkCyB);
    p.noCardData = valorCaja(chkTarjeta);
    p.indexPosition = CmbIndices->currentIndex();
    p.keepsIndex = m_conservados.indice.has_value();
    p.paymentPosition = CmbMP->currentIndex();
    p.keepsPayment = m_conservados.medioDePago.has_value();
    p.usesCostCentres = chkCCostos->checkState() != Qt::Unchecked;
    p.costCentresEnabled = chkCCostos->isEnabled();
    p.currencyPosition = CmbMoneda->currentIndex();
    p.keepsCurrency = m_conservados.moneda.has_value();
    p.customFields = CamposPersonalizados();
    p.loaded = m_editor.row();
    return p;
}

void FrmPLANOR::GrabaCuenta(const QString &Codigo)
{
    auto &ug = suite::utilGeneral();
    AccountSave guardado(oReglas(), m_editor.row(), CCostoDefault, [this](const QString &codigo) {
        QVariant tipo;
        ObtieneVistaRangoVto(codigo, nullptr, nullptr, &tipo);
        return NuloComoVacio(tipo);
    });
    QLineEdit *cajaCodigo = txt(1);
    bool recogido = false;
    bool grabado = false;

    const auto recoge = [&] {
        recogido = false;
        // The row the panel was loaded from, when it is this code's. A row loaded before
        // stays the editor's after a reset (NUEVO), so a row found alone says nothing.
        const bool filaDelCodigo = m_editor.row().found()
            && m_editor.row().code().compare(Codigo, Qt::CaseInsensitive) == 0;
        // The account was loaded from its row and the save's check no longer finds it:
        // someone else deleted it meanwhile, which a save must not undo unasked.
        if (lNuevo() && filaDelCodigo) {
            recargaCambiada(Codigo);
            return;
        }
        // The code was free when the panel took it as new (or was typed and not yet
        // checked), and the save's check now finds it: another workstation gave it first.
        // Writing the panel as a change would replace that account unseen, so it is refused
        // like the two races above, and nothing of the save is written or repeated.
        if (lModifica() && !filaDelCodigo) {
            recargaCambiada(Codigo, Rechazo::Alta);
            return;
        }
        if (!personalizadosCaben())
            return;
        if (const std::optional<SaveRefusal> rechazo = guardado.collect(Codigo, leePanel())) {
            m_editor.setError(true);
            if (!rechazo->message.isEmpty())
                platform::MsgBox(rechazo->message, rechazo->style, rechazo->title);
            return;
        }
        recogido = true;
    };
    const auto ejecuta = [&] {
        if (!recogido)
            return;
        const AccountSave::Written escrito = guardado.write();
        grabado = escrito == AccountSave::Written::Committed;
        m_editor.setError(!grabado);
        if (escrito == AccountSave::Written::ChangedMeanwhile)
            recargaCambiada(Codigo);
        // The insert met the row another workstation saved after the code check: told as
        // the check tells it, with that row loaded.
        if (escrito == AccountSave::Written::GivenElsewhere)
            recargaCambiada(Codigo, Rechazo::Alta);
    };
    // What a step after the commit leaves undone when it fails.
    QString pendiente;
    const auto manejador = [&](const platform::VbError &e) -> int {
        ug.MuestraEspera(false);
        if (grabado) {
            // The account is saved: a failure now is told as what is still pending, never
            // through the save's own dialog, whose words say that nothing was saved.
            platform::logCaught(lcAccounts(), "GrabaCuenta: after the commit");
            platform::MsgBox(QStringLiteral("La cuenta ") + Codigo
                                 + QStringLiteral(" se grabó, pero ") + pendiente
                                 + QStringLiteral("\r\n\r\nDetalle: ") + e.Description,
                             platform::vbExclamation, QStringLiteral("Atención"));
            return platform::ActionNext;
        }
        m_editor.setError(true);
        const int caja = guardado.boxBeingValued();
        if (e.Number == kErrConversion && caja >= 0) {
            QWidget *control = txtfields[caja];
            platform::MsgBox(
                QStringLiteral("Verifique las siguientes opciones: \r\n\r\n"
                               "1) Ha ingresado letras donde debe ingresar numeros\r\n\r\n"
                               "2) Debe ingresar una fecha y el formato es incorrecto\r\n\r\n"
                               "En el campo: ")
                    + control->property(suite::UtilForm::PropTag).toString() + u'/'
                    + control->property(suite::UtilForm::PropDataField).toString(),
                platform::vbCritical, QStringLiteral("Error en conversion de datos"));
            control->setFocus();
            return 0;
        }
        return ug.TrataError(e, std::nullopt, QStringLiteral("ActualizarDatos"));
    };
    // After a committed save only; `queda` says what stays undone should the step fail.
    const auto siGrabado = [&](const QString &queda, std::function<void()> paso) {
        return [&grabado, &pendiente, queda, paso = std::move(paso)] {
            if (!grabado)
                return;
            pendiente = queda;
            paso();
        };
    };
    const QString kPantalla = QStringLiteral("la pantalla no se limpió.");
    QString descripcion;
    platform::RunSteps(
        {
            recoge,
            ejecuta,
            siGrabado(
                kPantalla,
                [&] { descripcion = txt(indiceCampo(QLatin1String("Descripcion")))->text(); }),
            siGrabado(QStringLiteral("su copia en los puntos de venta y el grupo quedó pendiente: "
                                     "se enviará en la próxima grabación o al volver a ingresar."),
                      [&] { guardado.replicate(); }),
            siGrabado(QStringLiteral("el árbol de cuentas no se actualizó: se verá al volver a "
                                     "abrirlo."),
                      [&] {
                          if (m_arbolAdjunto)
                              ActualizaTreeV(Codigo, descripcion);
                      }),
            siGrabado(
                kPantalla,
                [&] {
                    startup::gCuentaActual =
                        ug.QuitaCaracteres(cajaCodigo->text(), QStringLiteral("-")).trimmed();
                }),
            siGrabado(kPantalla,
                      [&] {
                          LimpiaPantalla();
                          HabilitaCampos(false);
                      }),
            siGrabado(kPantalla,
                      [&] { cajaCodigo->setText(ParentPrefixAfterSave(startup::gCuentaActual)); }),
            siGrabado(QStringLiteral("no se pudieron abrir sus datos adicionales."),
                      [&] { preguntaDatosAdicionales(guardado.viewType()); }),
        },
        manejador);
}

bool FrmPLANOR::personalizadosCaben()
{
    // The table's columns as the panel knows them (a new account's too).
    for (int fila = 0; fila < MSFlexGrid1->rowCount(); ++fila) {
        const QTableWidgetItem *valor = MSFlexGrid1->item(fila, 1);
        const QString rechazo = valor ? rechazoPersonalizado(fila, valor->text()) : QString();
        if (rechazo.isEmpty())
            continue;
        // Told before the save, by field, as the panel's own checks tell theirs: the
        // database would refuse the whole row naming no field.
        m_editor.setError(true);
        platform::MsgBox(rechazo, platform::vbInformation, QStringLiteral("Aviso al operador..."));
        SSTab1->setCurrentIndex(1);
        MSFlexGrid1->setCurrentCell(fila, 1);
        MSFlexGrid1->setFocus();
        return false;
    }
    return true;
}

void FrmPLANOR::preguntaDatosAdicionales(const QString &tipoVista)
{
    // The setting as the panel's clearing, a step earlier in the save, has just read it.
    if (platform::IsYes(startup::CfgVigente(QStringLiteral("USADATOSADIC")))
        && !tipoVista.trimmed().isEmpty()
        && platform::MsgBox(QStringLiteral("Esta cuenta esta informada en el rango de cuentas "
                                           "de datos adicionales,\r                ¿Desea "
                                           "Actualizar los datos adicionales?"),
                            platform::vbYesNo | platform::vbExclamation,
                            QStringLiteral("Atención!"))
            == platform::vbYes) {
        if (startup::ventanasDetalle().DatosAdicionales)
            startup::ventanasDetalle().DatosAdicionales();
        return;
    }
    startup::gCuentaActual.clear();
}

} // namespace accounts
