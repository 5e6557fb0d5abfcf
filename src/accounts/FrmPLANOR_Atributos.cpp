// The attribute controls of the panel: account type, adjustment index, payment type with
// its currency and card data, and the yes/no check boxes, with their reactions to each
// other. Each reaction runs for the user's change and for a value set from code, as the
// panel's reset and loading rely on.

#include "FrmPLANOR.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "platform/ErrorSteps.h"
#include "rules/KXDLL.h"
#include "suite/UtilGeneral.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace accounts {

void FrmPLANOR::conectaAtributos()
{
    for (int i = 0; i < 2; ++i)
        connect(OptTipoCuenta[i], &QRadioButton::clicked, this,
                [this, i] { OptTipoCuenta_Click(i); });
    // A list changed by the user drops the stored value that loaded into no entry.
    connect(CmbMP, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fijandoPorCodigo)
            m_conservados.medioDePago.reset();
        CmbMP_Click();
    });
    connect(CmbIndices, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fijandoPorCodigo)
            m_conservados.indice.reset();
    });
    connect(CmbMoneda, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fijandoPorCodigo)
            m_conservados.moneda.reset();
    });
    // Check boxes react when their value changes, by the user or by code.
    connect(CHKAjustable, &QCheckBox::toggled, this, [this] { CHKAjustable_Click(); });
    connect(ChkCyB, &QCheckBox::toggled, this, [this] { ChkCyB_Click(); });
    connect(ChkVto, &QCheckBox::toggled, this, [this] { ChkVto_Click(); });
    connect(ChkBdu, &QCheckBox::toggled, this, [this] { ChkBdu_Click(); });
    connect(ChkBloqueo, &QCheckBox::toggled, this, [this] { ChkBloqueo_Click(); });
}

void FrmPLANOR::SeleccionaTipoCuenta(int Index)
{
    // As the platform does, selecting the button that is already selected raises nothing.
    if (Index < 0 || Index > 1 || OptTipoCuenta[Index]->isChecked())
        return;
    OptTipoCuenta[Index]->setChecked(true);
    OptTipoCuenta_Click(Index);
}

void FrmPLANOR::FijaTipoPago(int posicion)
{
    const bool cambia = CmbMP->currentIndex() != posicion;
    ++m_fijandoPorCodigo;
    CmbMP->setCurrentIndex(posicion);
    --m_fijandoPorCodigo;
    if (!cambia)
        CmbMP_Click();
}

void FrmPLANOR::OptTipoCuenta_Click(int Index)
{
    std::vector<platform::Step> pasos;
    if (Index == 0) {
        pasos = {
            [&] {
                CHKAjustable->setEnabled(true);
                ChkBloqueo->setEnabled(true);
                ChkBdu->setEnabled(true);
            },
            [&] { CmbIndices->setVisible(CHKAjustable->isChecked()); },
            [&] { LblDV->setText(QString::number(oReglas().CalculoDV(codigoEnCaja()))); },
            [&] { Boton[4]->setEnabled(true); },
            [&] {
                for (QRadioButton *o : optLibros)
                    o->setEnabled(true);
            },
            [&] {
                if (chkCCostos->property(suite::UtilForm::PropTag).toString().isEmpty())
                    chkCCostos->setEnabled(true);
            },
        };
    } else if (Index == 1) {
        pasos = {
            [&] {
                CHKAjustable->setChecked(false);
                CHKAjustable->setEnabled(false);
                ChkBloqueo->setEnabled(false);
                ChkBdu->setEnabled(false);
            },
            [&] {
                ++m_fijandoPorCodigo;
                CmbIndices->setCurrentIndex(CmbIndices->count() > 0 ? 0 : -1);
                --m_fijandoPorCodigo;
                CmbIndices->setVisible(false);
            },
            [&] { LblDV->setText(QStringLiteral("0")); },
            [&] { Boton[4]->setEnabled(false); },
            [&] {
                for (QRadioButton *o : optLibros)
                    o->setEnabled(false);
            },
            [&] {
                chkCCostos->setEnabled(false);
                chkCCostos->setChecked(false);
            },
        };
    }
    platform::RunSteps(pasos, [](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("OptTipoCuenta"));
    });
}

void FrmPLANOR::CmbMP_Click()
{
    const int posicion = CmbMP->currentIndex();
    CmbMoneda->setVisible(posicion != tpNinguno);
    lblCodTarjetaConcAuto->setText(CaptionConciliacion(posicion, lblCodTarjetaConcAuto->text()));
    const bool tarjeta = MuestraDatosTarjeta(posicion);
    chkTarjeta->setVisible(tarjeta);
    lblCodTarjetaConcAuto->setVisible(tarjeta);
    if (QLineEdit *caja = txt(indiceCampo(QLatin1String("CodTarjeta_ConcAuto"))))
        caja->setVisible(tarjeta);
}

void FrmPLANOR::marcaSiNo(QCheckBox *caja)
{
    caja->setText(caja->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO"));
}

void FrmPLANOR::CHKAjustable_Click()
{
    marcaSiNo(CHKAjustable);
    CmbIndices->setVisible(CHKAjustable->isChecked());
}

void FrmPLANOR::ChkCyB_Click()
{
    marcaSiNo(ChkCyB);
    CmbMoneda->setEnabled(ChkCyB->isChecked());
    CmbMP->setEnabled(true);
}

void FrmPLANOR::ChkVto_Click()
{
    marcaSiNo(ChkVto);
}

void FrmPLANOR::ChkBdu_Click()
{
    marcaSiNo(ChkBdu);
}

void FrmPLANOR::ChkBloqueo_Click()
{
    marcaSiNo(ChkBloqueo);
}

bool FrmPLANOR::filtraTeclaLista(QComboBox *lista, QKeyEvent *tecla)
{
    const bool caracter = !tecla->text().isEmpty() && tecla->text().at(0).isPrint();
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (lista == CmbMP) {
        // The currency list follows the position the key leaves, as the key moves it.
        CmbMoneda->setVisible(CmbMP->currentIndex() != tpNinguno);
        // No typed character chooses a payment type: arrows and mouse only.
        return caracter;
    }
    if (lista == CmbIndices) {
        if (enter) {
            focusNextChild();
            return true;
        }
        return caracter;
    }
    return false;
}

} // namespace accounts
