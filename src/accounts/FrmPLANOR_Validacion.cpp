// The code box and the code check: leaving the code box decides whether the code names an
// existing account (loaded), a retired one (offered for reuse) or a new one (started),
// and switches the window to its editing mode.

#include "FrmPLANOR.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "rules/KXDLL.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace accounts {

namespace {

const QString kTituloAviso = QStringLiteral("Aviso al operador...");

bool esSi(const QString &valor)
{
    return valor.trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

} // namespace

void FrmPLANOR::conectaCodigo()
{
    // The panel's code box follows the top code box.
    connect(TxtCodigo, &QLineEdit::textChanged, this, [this](const QString &texto) {
        const int i = suite::utilForm().IndiceCampo(QStringLiteral("Codigo"), txtfields);
        if (QLineEdit *caja = txt(i))
            caja->setText(texto.trimmed());
    });
}

void FrmPLANOR::rechaza(int Index, const QString &mensaje)
{
    lHayError = true;
    platform::MsgBox(mensaje, platform::vbInformation | platform::vbOKOnly, kTituloAviso);
    if (QLineEdit *caja = txt(Index))
        caja->setFocus();
}

void FrmPLANOR::Campo_Valida(int Index)
{
    lHayError = false;
    QLineEdit *caja = txt(Index);
    if (!caja)
        return;
    auto &ug = suite::utilGeneral();
    data::DB_Dll &db = data::gDB();
    for (;;) {
        try {
            QString Valor = caja->text().trimmed();
            const QString Campo = caja->property(suite::UtilForm::PropDataField).toString();
            if (Campo.compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0) {
                Valor = ug.QuitaCaracteres(Valor, QStringLiteral("-"));
                CodigoCuenta = Valor;
                if (!esSi(startup::Cfg(QStringLiteral("CUENTASALFANUMERICAS")))
                    && !ug.EsNumerico(Valor)) {
                    rechaza(Index,
                            QStringLiteral(" No esta permitido ingresar cuentas \r"
                                           "Alfanuméricas en esta configuración"));
                    return;
                }
                if (!oReglas().CuentaValida(Valor)) {
                    InicializaCombos();
                    HabilitaCampos(false);
                    rechaza(Index,
                            QStringLiteral("La cuenta Ingresada no es correcta verifique "
                                           "la cantidad de Digitos"));
                    return;
                }
                if (db.ExisteEnTabla(QStringLiteral("PLANOR"), CodigoCuenta,
                                     QStringLiteral("Codigo"), &rsCuenta, 8, QString(), true)) {
                    lModifica = true;
                    lNuevo = false;
                    if (!lGrabando) {
                        if (EsVerdadero(rsCuenta.value(QStringLiteral("DADA_DE_BAJA")))
                            && platform::MsgBox(QStringLiteral("La cuenta Solicitada se encuentra "
                                                               "Actualmente dada de Baja "
                                                               "¿Desea reutilizarla?"),
                                                platform::vbYesNo | platform::vbQuestion,
                                                QStringLiteral("Confirmación!!!"))
                                != platform::vbYes) {
                            // Declined: the retired row is not left half-loaded behind a
                            // panel that a save could write over it.
                            LimpiaPantalla();
                            AbrirTabla(NombreTabla);
                            lEnCarga = false;
                            return;
                        }
                        if (Combo1->count() > 0)
                            Combo1->setCurrentIndex(0);
                        AsignarDatos();
                        QString nombre;
                        if (ExisteNivelSuperior(Valor, nombre)) {
                            for (int i = 1; i < Combo1->count(); ++i)
                                if (Combo1->itemText(i).left(80).trimmed().compare(
                                        nombre.trimmed(), Qt::CaseInsensitive)
                                    == 0)
                                    Combo1->setCurrentIndex(i);
                        }
                    }
                } else {
                    if (!lGrabando) {
                        InicializaCombos();
                        SeleccionaTipoCuenta(0);
                    }
                    lNuevo = true;
                    lModifica = false;
                }
                startup::gCuentaActual = Valor;
                HabilitaCampos(true);
                ChkBloqueo->setEnabled(lModifica);
                lEnCarga = true;
            }
            colaComun(Index);
            return;
        } catch (const platform::VbError &e) {
            const int accion = ug.TrataError(e, std::nullopt, QStringLiteral("Campo_Valida"));
            if (accion != platform::ActionRetry)
                return;
        }
    }
}

void FrmPLANOR::colaComun(int Index)
{
    const auto &uf = suite::utilForm();
    const auto &ug = suite::utilGeneral();
    QLineEdit *codigo = txt(uf.IndiceCampo(QStringLiteral("CODIGO"), txtfields));
    const QString textoCodigo = codigo ? codigo->text() : QString();
    if (OptTipoCuenta[0]->isChecked()) {
        LblDV->setText(QString::number(oReglas().CalculoDV(CodigoCuenta)));
        QString cuenta = textoCodigo.trimmed();
        QString respuesta;
        if (!oReglas().ValidaImputable(cuenta, respuesta) && lGrabando) {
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
        if (lGrabando) {
            QString cuenta = ug.QuitaCaracteres(textoCodigo, QStringLiteral("-"));
            QString respuesta;
            if (!oReglas().ValidaTitulo(cuenta, respuesta)) {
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

bool FrmPLANOR::ExisteNivelSuperior(const QString &Codigo, QString &nombre)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT codigo, descripcion, titulo FROM PLANOR "
                                     "WHERE dada_de_baja = 0 AND codigo >= ")
                          + data::quotedLiteral(Codigo.left(1)) + QStringLiteral(" AND codigo <= ")
                          + data::quotedLiteral(Codigo) + QStringLiteral(" ORDER BY codigo"),
                      rs);
    QString encontrado;
    while (rs.State() == ado::adStateOpen && !rs.EOF_()) {
        const QString fila = NuloComoVacio(rs.value(QStringLiteral("codigo")));
        const QVariant titulo = rs.value(QStringLiteral("titulo"));
        if (Codigo.size() > fila.size() && fila.trimmed() != Codigo.trimmed()
            && (EsVerdadero(titulo) || ABooleano(titulo)))
            encontrado = NuloComoVacio(rs.value(QStringLiteral("descripcion")));
        if (fila.trimmed().compare(Codigo.trimmed(), Qt::CaseInsensitive) == 0) {
            nombre = encontrado;
            db.CierraRecordset(rs);
            return true;
        }
        rs.MoveNext();
    }
    db.CierraRecordset(rs);
    return false;
}

// ---- Focus of the code boxes ---------------------------------------------------------------

void FrmPLANOR::focoSale(QWidget *control)
{
    if (control == TxtCodigo) {
        const int i = suite::utilForm().IndiceCampo(QStringLiteral("Codigo"), txtfields);
        if (QLineEdit *caja = txt(i))
            caja->setText(TxtCodigo->text().trimmed());
        IndiceCampoActual = qint16(i);
        if (!TxtCodigo->text().trimmed().isEmpty())
            Campo_Valida(i);
    }
}

} // namespace accounts
