// The code box and the code check: leaving the code box decides whether the code names an
// existing account (loaded), a retired one (offered for reuse) or a new one (started),
// and switches the window to its editing mode.

#include "FrmPLANOR.h"
#include "AccountLoad.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "startup/LBM_Common.h"
#include "suite/Abandono.h"
#include "suite/UtilGeneral.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <type_traits>

namespace accounts {

namespace {

const QString kTituloAviso = QStringLiteral("Aviso al operador...");

// Raised to leave Campo_Valida when the error handler answers neither 4 nor 5.
struct SaleDeValidacion {};

// One statement of Campo_Valida under the routine's error guard: 4 runs the statement
// again, 5 goes on with the next one (the statement then gives its type's empty value),
// anything else leaves the routine.
template <class F>
auto guardada(F &&sentencia) -> decltype(sentencia())
{
    using Resultado = decltype(sentencia());
    for (;;) {
        try {
            return sentencia();
        } catch (const platform::VbError &e) {
            const int accion =
                suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Campo_Valida"));
            if (accion == platform::ActionRetry)
                continue;
            if (accion != platform::ActionNext)
                throw SaleDeValidacion{};
            if constexpr (std::is_void_v<Resultado>)
                return;
            else
                return Resultado{};
        }
    }
}

} // namespace

void FrmPLANOR::rechaza(int Index, const QString &mensaje)
{
    m_editor.setError(true);
    platform::MsgBox(mensaje, platform::vbInformation | platform::vbOKOnly, kTituloAviso);
    QLineEdit *caja = txt(Index);
    // A code refused on the idle panel goes back to the top code box: the panel's own is
    // disabled and does not take the focus, which would stay where Enter sent it (the name
    // box). Going back to the code box from there would check the empty name against the
    // refused code and refuse it too, "Debe ingresar el nombre de la cuenta".
    if (caja && !caja->isEnabled() && Index == indiceCodigo())
        caja = TxtCodigo;
    if (caja)
        caja->setFocus();
}

void FrmPLANOR::Campo_Valida(int Index)
{
    m_editor.setError(false);
    QLineEdit *caja = txt(Index);
    if (!caja)
        return;
    // The statements that can fail run under guardada(), which repeats or passes over the
    // one that failed as the user answers.
    try {
        if (validaCaja(Index, caja->text().trimmed()))
            colaComun(Index);
    } catch (const SaleDeValidacion &) {
        qCDebug(lcAccounts) << "Campo_Valida left on the error handler's answer";
    }
}

bool FrmPLANOR::validaCaja(int Index, const QString &Valor)
{
    const QString Campo = camposCajas().value(Index);
    if (Campo.compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0)
        return validaCodigo(Index, Valor);
    if (Campo.compare(QLatin1String("Descripcion"), Qt::CaseInsensitive) == 0) {
        QLineEdit *codigo = txt(indiceCodigo());
        if (Valor.isEmpty() && codigo && !codigo->text().trimmed().isEmpty()) {
            rechaza(Index, QStringLiteral("Debe ingresar el nombre de la cuenta"));
            return false;
        }
        return true;
    }
    if (Campo.compare(QLatin1String("CuentaPrincipal"), Qt::CaseInsensitive) == 0)
        return validaRelacionada(Index, Valor);
    if (Campo.compare(QLatin1String("CodigoOpcional"), Qt::CaseInsensitive) == 0)
        return Valor.isEmpty() || validaCodigoOpcional(Index);
    return true;
}

bool FrmPLANOR::validaCodigo(int Index, const QString &texto)
{
    auto &ug = suite::utilGeneral();
    const QString Valor = ug.QuitaCaracteres(texto, QStringLiteral("-"));
    if (!platform::IsYes(
            guardada([] { return startup::CfgVigente(QStringLiteral("CUENTASALFANUMERICAS")); }))
        && !ug.EsNumerico(Valor)) {
        rechaza(Index,
                QStringLiteral(" No esta permitido ingresar cuentas \r"
                               "Alfanuméricas en esta configuración"));
        return false;
    }
    if (!lGrabando() && m_editor.editsHeldAccount()) {
        // The account of the panel again (Enter on its code): nothing is read again, so what
        // the user changed in the panel stays. Picked in the browse, which lowered the mode,
        // it is read again as any account picked there, after the question on typed work.
        if (m_editor.holds(Valor) && m_editor.mode() != AccountEditor::Mode::Idle) {
            startup::gCuentaActual = Valor;
            return true;
        }
        if (!m_proponiendoCodigo && !DejaCuentaEnCarga()) {
            devuelveCodigoEnCarga();
            return false;
        }
    }
    // What the store makes of the code; a read passed over at the error box counts as no
    // account, a new one.
    using Kind = chart::CodeAnswer::Kind;
    std::optional<chart::CodeAnswer> leida;
    if (oReglas().CuentaValida(Valor))
        leida = guardada([&] {
            return std::optional<chart::CodeAnswer>(chart::AccountStore::answerCode(Valor, true));
        });
    else
        leida = chart::AccountStore::answerCode(Valor, false);
    const Kind kind = leida ? leida->kind : Kind::New;
    if (kind == Kind::Refused) {
        m_editor.releaseAccount();
        InicializaCombos();
        HabilitaCampos(false);
        rechaza(Index,
                QStringLiteral("La cuenta Ingresada no es correcta verifique la cantidad "
                               "de Digitos"));
        return false;
    }
    if (kind == Kind::Existing || kind == Kind::Retired) {
        const AccountEditor::Mode antes = m_editor.mode();
        m_editor.startEditing();
        if (!lGrabando() && !muestraCuentaLeida(Valor, *leida, antes)) {
            // Reuse declined: the panel stays as it was, in its mode, with the code of the
            // account it holds (none after NUEVO); a save then cannot reach the retired row.
            m_editor.restoreMode(antes);
            if (m_editor.heldCode().isEmpty()) {
                TxtCodigo->clear();
                if (QLineEdit *codigo = txt(indiceCodigo()))
                    codigo->clear();
            } else {
                devuelveCodigoEnCarga();
            }
            return false;
        }
    } else {
        if (!lGrabando()) {
            guardada([&] { InicializaCombos(); });
            SeleccionaTipoCuenta(0);
            // A new account gets the custom fields empty, never the values of the account
            // shown before.
            m_editor.setRow(leida ? std::move(leida->row) : m_editor.row().withoutValues());
            guardada([&] { AsignarPersonalizados(MSFlexGrid1, m_editor.row()); });
        }
        m_editor.startNew();
    }
    startup::gCuentaActual = Valor;
    HabilitaCampos(true);
    ChkBloqueo->setEnabled(lModifica());
    // A new account holds typed work when a name or another box was typed before its code.
    m_editor.acceptCode(Valor, lNuevo() && cajasConTexto());
    return true;
}

bool FrmPLANOR::muestraCuentaLeida(const QString &Valor, chart::CodeAnswer &leida,
                                   AccountEditor::Mode antes)
{
    const bool retirada = leida.kind == chart::CodeAnswer::Kind::Retired;
    if (retirada
        && platform::MsgBox(QStringLiteral("La cuenta Solicitada se encuentra Actualmente dada "
                                           "de Baja ¿Desea reutilizarla?"),
                            platform::vbYesNo | platform::vbQuestion,
                            QStringLiteral("Confirmación!!!"))
            != platform::vbYes)
        return false;
    // Work typed into the panel before any account was accepted (a name after NUEVO) is
    // asked about before the account read is shown over it, as for every other way of
    // loading an account; an account held was asked about before it was let go. (A name in
    // the idle panel is the browse's filter, and a code refused over an account read leaves
    // that account's values in the panel: neither is typed work.)
    const bool sinCuenta = m_editor.heldCode().isEmpty() && antes == AccountEditor::Mode::New;
    if (sinCuenta && !m_trabajoCede && !suite::DejaTrabajo(cajasConTexto()))
        return false;
    m_editor.setRow(std::move(leida.row));
    AsignarDatos();
    // The list shows the first entry unless the parent title is found; it is set once. The
    // parent search finds active codes only: the row just read tells whether this one is.
    int entrada = 0;
    if (!retirada) {
        // With several equal entries the last one is chosen.
        const int i =
            ultimaEntradaTitulo(guardada([&] { return chart::AccountStore::titleAbove(Valor); }));
        if (i > 0)
            entrada = i;
    }
    if (Combo1->count() > 0)
        Combo1->setCurrentIndex(entrada);
    return true;
}

void FrmPLANOR::devuelveCodigoEnCarga()
{
    const QString mostrado = startup::FormateaCuenta(m_editor.heldCode());
    TxtCodigo->setText(mostrado);
    if (QLineEdit *codigo = txt(indiceCodigo()))
        codigo->setText(mostrado);
    // F5 lowered the mode before the browse; the kept account is what it was.
    m_editor.restoreHeldMode();
    startup::gCuentaActual = m_editor.heldCode();
}

void FrmPLANOR::colaComun(int Index)
{
    // The tail belongs to an account in the panel: leaving the name box of the idle panel
    // wakes none of the attribute controls.
    if (!m_editor.panelEnabled())
        return;
    const auto &ug = suite::utilGeneral();
    QLineEdit *codigo = txt(indiceCodigo());
    const QString textoCodigo = codigo ? codigo->text() : QString();
    if (OptTipoCuenta[0]->isChecked()) {
        guardada([&] { LblDV->setText(QString::number(oReglas().CalculoDV(codigoEnCaja()))); });
        // Outside a save the parent-level answer is not used, so it is not asked.
        QString respuesta;
        if (lGrabando() && !guardada([&] {
                return nivelSuperiorValido(false, textoCodigo.trimmed(), respuesta);
            })) {
            rechaza(Index, respuesta);
            return;
        }
        CHKAjustable->setEnabled(true);
        for (QRadioButton *o : optLibros)
            o->setEnabled(true);
        ChkBdu->setEnabled(true);
        ChkBloqueo->setEnabled(true);
        Boton[4]->setEnabled(true);
    } else {
        LblDV->setText(QStringLiteral("0"));
        if (lGrabando()) {
            QString respuesta;
            if (!guardada([&] {
                    return nivelSuperiorValido(
                        true, ug.QuitaCaracteres(textoCodigo, QStringLiteral("-")), respuesta);
                })) {
                rechaza(Index,
                        QStringLiteral("La cantidad de digitos ingresados, no permite "
                                       "que sea cuenta Titulo!"));
                return;
            }
        }
        for (QRadioButton *o : optLibros)
            o->setEnabled(false);
        ChkBdu->setEnabled(false);
        CHKAjustable->setEnabled(false);
        ChkBloqueo->setEnabled(false);
        Boton[4]->setEnabled(false);
    }
}

bool FrmPLANOR::nivelSuperiorValido(bool titulo, const QString &codigo, QString &respuesta)
{
    std::optional<ReglaNivelSuperior> &visto = m_reglaNivelSuperior;
    if (m_validandoCampos && visto && visto->titulo == titulo && visto->codigo == codigo) {
        respuesta = visto->respuesta;
        return visto->valida;
    }
    QString cuenta = codigo;
    const bool valida = titulo ? oReglas().ValidaTitulo(cuenta, respuesta)
                               : oReglas().ValidaImputable(cuenta, respuesta);
    if (m_validandoCampos)
        visto = ReglaNivelSuperior{titulo, codigo, valida, respuesta};
    return valida;
}

bool FrmPLANOR::validaRelacionada(int Index, const QString &Valor)
{
    if (Valor.isEmpty()) {
        LblDescRelacionado->clear();
        return true;
    }
    const chart::AccountRow relacionada =
        guardada([&] { return chart::AccountStore::find(Valor); });
    if (!relacionada.found()) {
        LblDescRelacionado->clear();
        rechaza(Index, QStringLiteral("La cuenta ingresada no existe!"));
        return false;
    }
    const auto marca = [&](const char *columna) {
        return guardada([&] { return EsVerdadero(relacionada.value(QLatin1String(columna))); });
    };
    if (marca("DADA_DE_BAJA")) {
        rechaza(Index,
                QStringLiteral("La cuenta Solicitada se encuentra Actualmente dada de Baja "));
        return false;
    }
    if (marca("Titulo")) {
        rechaza(Index, QStringLiteral("Debe seleccionar una Cuenta Imputable"));
        return false;
    }
    LblDescRelacionado->setText(
        guardada([&] { return NuloComoVacio(relacionada.value(QStringLiteral("Descripcion"))); }));
    return true;
}

bool FrmPLANOR::validaCodigoOpcional(int Index)
{
    const auto &uf = suite::utilForm();
    QLineEdit *opcional = txt(uf.IndiceCampo(QStringLiteral("CodigoOpcional"), txtfields));
    QLineEdit *codigo = txt(uf.IndiceCampo(QStringLiteral("Codigo"), txtfields));
    const QString cuenta =
        suite::utilGeneral().QuitaCaracteres(codigo->text(), QStringLiteral("-")).trimmed();
    // The stored code compared trimmed, as the account was found: a code stored with
    // leading blanks is the account's own row, never another account using the code.
    const std::optional<chart::ListedAccount> otra = guardada(
        [&] { return chart::AccountStore::optionalCodeHolder(opcional->text(), cuenta); });
    if (otra) {
        rechaza(Index,
                QStringLiteral("El Código Opcional ingresado se repite para la cuenta: ")
                    + otra->code + QLatin1Char(' ') + otra->description
                    + QStringLiteral("\r\nModifique el mismo y vuelva a intentarlo."));
        return false;
    }
    if (opcional->text().trimmed().size() > 4)
        platform::MsgBox(
            QStringLiteral("Recuerde, si el codigo opcional tiene mas de 4 caracteres no podrá "
                           "utilizarlo en el modulo de caja y banco, se recomienda dejar codigos "
                           "opcionales de 4 caracteres maximo!"),
            platform::vbInformation, QStringLiteral("Aviso al operador"));
    return true;
}

bool FrmPLANOR::ValidaCampos()
{
    m_editor.setError(false);
    {
        // The focus a refusal moves is no leaving of a box: every box is checked here.
        const QScopedValueRollback<bool> sinSalidas(m_validandoCampos, true);
        m_reglaNivelSuperior.reset();
        for (int i = 0; i < txtfields.size(); ++i) {
            Campo_Valida(i);
            if (lHayError())
                break;
        }
        m_reglaNivelSuperior.reset();
    }
    const auto &uf = suite::utilForm();
    QLineEdit *codigo = txt(uf.IndiceCampo(QStringLiteral("CODIGO"), txtfields));
    const QString cuenta =
        suite::utilGeneral().QuitaCaracteres(codigo->text(), QStringLiteral("-")).trimmed();
    data::DB_Dll &db = data::gDB();
    // A company without the personnel system has no file of its own to own accounts.
    if (!db.ExisteTablaDB(QStringLiteral("P_MA_LEGAJOS")))
        return !lHayError();
    ado::Recordset rs;
    if (db.ExisteEnTabla(QStringLiteral("P_MA_LEGAJOS"), cuenta, QStringLiteral("CUENTA"), &rs, 8,
                         QString(), true)) {
        m_editor.setError(true);
        platform::MsgBox(
            QStringLiteral("La cuenta que intenta modificar está configurada para el legajo ")
                + NuloComoVacio(rs.value(QStringLiteral("Legajo"))).trimmed()
                + QStringLiteral(" del código de empresa ")
                + NuloComoVacio(rs.value(QStringLiteral("IdEmpresa"))).trimmed()
                + QStringLiteral("\r\nLos cambios deben realizarse desde el sistema de personal"),
            platform::vbInformation, QStringLiteral("Aviso al Usuario"));
    }
    db.CierraRecordset(rs);
    return !lHayError();
}

const QStringList &FrmPLANOR::camposCajas()
{
    if (m_camposCajas.size() != txtfields.size()) {
        m_camposCajas.clear();
        m_indiceCodigo.reset();
        for (const QWidget *caja : std::as_const(txtfields))
            m_camposCajas << (caja ? caja->property(suite::UtilForm::PropDataField).toString()
                                   : QString());
    }
    return m_camposCajas;
}

int FrmPLANOR::indiceCampo(QLatin1String campo)
{
    // Without reading every box's property each time. A name of another length is never
    // the same name in any case: only names of the same length are compared.
    const QStringList &campos = camposCajas();
    for (int i = 0; i < campos.size(); ++i) {
        const QStringView nombre = QStringView(campos.at(i)).trimmed();
        if (nombre.size() == campo.size() && txtfields.at(i)
            && nombre.compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int FrmPLANOR::indiceCodigo()
{
    camposCajas();
    if (!m_indiceCodigo)
        m_indiceCodigo = indiceCampo(QLatin1String("Codigo"));
    return *m_indiceCodigo;
}

int FrmPLANOR::ultimaEntradaTitulo(const QString &nombre)
{
    // The entries' first 80 characters, kept by their text until the list changes, so a
    // load does not read every title of a large chart.
    if (!m_entradasTitulo) {
        m_entradasTitulo.emplace();
        for (int i = 1; i < Combo1->count(); ++i)
            m_entradasTitulo->insert(Combo1->itemText(i).left(80).trimmed().toCaseFolded(), i);
    }
    return m_entradasTitulo->value(nombre.trimmed().toCaseFolded(), -1);
}

QString FrmPLANOR::codigoEnCaja()
{
    QLineEdit *codigo = txt(indiceCodigo());
    return suite::utilGeneral().QuitaCaracteres(codigo ? codigo->text().trimmed() : QString(),
                                                QStringLiteral("-"));
}

bool FrmPLANOR::ExisteNivelSuperior(const QString &Codigo, QString &nombre)
{
    const bool existe = chart::AccountStore::activeCodeExists(Codigo);
    if (existe)
        nombre = chart::AccountStore::titleAbove(Codigo);
    return existe;
}

} // namespace accounts
