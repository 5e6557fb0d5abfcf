// The checks of the account box and of a cell, as the user leaves them, and GRABAR's check
// of every line and of the sum.

#include "Frmta_asigccosto.h"
#include "Frmta_asigccosto_Comun.h"

#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "data/ValueText.h"
#include "platform/Dialogs.h"
#include "startup/KXStuffContable.h"
#include "suite/Abandono.h"
#include "suite/UtilForm.h"
#include "suite/UtilGeneral.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace account_detail {

using namespace ccosto;

namespace {

const QString kAviso = QStringLiteral("Aviso al Operador");
const QString kSumaFueraDeRango =
    QStringLiteral("La suma de los porcentajes debe estar en un rango de 0 a 100");

} // namespace

void Frmta_asigccosto::rehusa(const QString &texto, bool mostrar)
{
    HayError = true;
    if (mostrar)
        platform::MsgBox(texto, platform::vbExclamation, kAviso);
}

void Frmta_asigccosto::ValidarCampo(QWidget *control, bool MostrarMensaje)
{
    HayError = false;
    if (control == txtCuenta0)
        return validaCuenta(MostrarMensaje);
    if (control != BrwTxt0)
        return;
    const QString v = BrwTxt0->text().trimmed();
    if (int(Lineas.size()) <= FilaActual)
        Lineas.resize(size_t(FilaActual) + 1);
    LineaCCosto &linea = Lineas[size_t(FilaActual)];
    const QString campo = BrwTxt0->property(suite::UtilForm::PropDataField).toString();
    if (campo.compare(QLatin1String("CCosto"), Qt::CaseInsensitive) == 0) {
        if (!validaCentroCosto(linea, v, MostrarMensaje))
            return;
    } else if (campo.compare(QLatin1String("Porcentaje"), Qt::CaseInsensitive) == 0) {
        if (!validaPorcentaje(linea, v, MostrarMensaje))
            return;
    }
    if (Grabando && !sumaEnRango())
        return rehusa(kSumaFueraDeRango, MostrarMensaje);
    MostrarLinea(FilaActual);
}

void Frmta_asigccosto::validaCuenta(bool MostrarMensaje)
{
    const QString v = txtCuenta0->text().trimmed();
    if (v.isEmpty())
        return rehusa(QStringLiteral("Debe Ingresar una Cuenta"), MostrarMensaje);
    // The account whose lines are shown, whatever code an earlier refusal left in the global.
    const QString anterior = m_cuentaCargada;
    startup::gCuentaActual = v;
    const chart::AccountRow fila = chart::AccountStore::find(v);
    if (!fila.found())
        return rehusa(QStringLiteral("La cuenta es inexistente"), MostrarMensaje);
    if (startup::EsVerdadero(data::standardText(fila.value(QStringLiteral("tITULO")))))
        return rehusa(QStringLiteral("La Cuenta debe ser imputable"), MostrarMensaje);
    // The account accepted loads its lines over the ones on screen: typed lines are asked
    // about first (suite/Abandono.h); kept, the box shows their account again.
    if (!Grabando && !suite::DejaTrabajo(trabajoTecleado(true))) {
        startup::gCuentaActual = anterior;
        txtCuenta0->setText(anterior);
        // The label may already name an account the browse picked (F5): it names the
        // account whose lines stay.
        lblDescripcion->setText(
            chart::AccountStore::text(anterior, QStringLiteral("DESCRIPCION")));
        HayError = true;
        return;
    }
    lblDescripcion->setText(data::standardText(fila.value(QStringLiteral("DESCRIPCION"))));
    if (!Grabando) {
        Lineas.assign(1, LineaCCosto{});
        // Accepted again: its general lines are kept as they stand now.
        m_cuentaGenerales = QString();
        CargarCentrosCosto();
    }
    HabilitarEdicion(true);
    DatosModificados = true;
}

QString Frmta_asigccosto::rechazoCentroCosto(const QString &codigo, int linea) const
{
    ado::Recordset fila;
    if (!data::gDB().ExisteEnTabla(QStringLiteral("ta_ccosto"), codigo, QStringLiteral("codigo"),
                                   &fila))
        return QStringLiteral("Codigo_Inexistente");
    const QString titulo =
        suite::utilGeneral().ValorNoNulo(fila.Fields(QStringLiteral("Titulo")).Value()).toString();
    if (!titulo.isEmpty() && startup::EsVerdadero(titulo))
        return QStringLiteral("El centro de Costos es Titulo, seleccione otro!");
    for (size_t i = 0; i < Lineas.size(); ++i)
        if (int(i) != linea
            && Lineas[i].CCosto.trimmed().compare(codigo, Qt::CaseInsensitive) == 0)
            return QStringLiteral("El centro de Costo ingresado ya fue informado anteriormente");
    return QString();
}

bool Frmta_asigccosto::validaCentroCosto(LineaCCosto &linea, const QString &v, bool MostrarMensaje)
{
    data::DB_Dll &db = data::gDB();
    linea.CCosto = ancho(v, 4);
    if (!v.isEmpty()) {
        // A refused code stays in the line as typed.
        if (const QString rechazo = rechazoCentroCosto(v, FilaActual); !rechazo.isEmpty()) {
            rehusa(rechazo, MostrarMensaje);
            return false;
        }
        linea.Descripcion =
            ancho(db.DatosTabla(QStringLiteral("ta_ccosto"), linea.CCosto,
                                QStringLiteral("descripcion"), QStringLiteral("codigo"))
                      .toString(),
                  50);
    }
    // The code as the table holds it; no code empties the whole line.
    linea.CCosto =
        ancho(v.isEmpty() ? QString()
                          : db.DatosTabla(QStringLiteral("TA_CCOSTO"), v, QStringLiteral("Codigo"),
                                          QStringLiteral("CODIGO"))
                                .toString(),
              4);
    if (linea.CCosto.trimmed().isEmpty())
        linea = LineaCCosto{};
    return true;
}

bool Frmta_asigccosto::sumaEnRango() const
{
    double suma = 0;
    for (size_t i = 1; i < Lineas.size(); ++i)
        suma += valorPorcentaje(Lineas[i].Porcentaje);
    return suma >= 0 && suma <= 100;
}

QString Frmta_asigccosto::rechazoPorcentaje(const QString &v) const
{
    // A number its column keeps, as the other number boxes are checked: a text that is none
    // would be read as 0 (or as its leading digits) and stored so.
    if (const NumeroTecleado n = LeeNumero(v, QStringLiteral("Porcentaje"), m_columnaPorcentaje);
        !n.rechazo.isEmpty())
        return n.rechazo;
    const double p = valorPorcentaje(v);
    if (!v.isEmpty() && (p < 0 || p > 100))
        return QStringLiteral("El porcentaje debe estar en un rango de 0 a 100");
    return QString();
}

bool Frmta_asigccosto::validaLineas()
{
    for (size_t i = 1; i < Lineas.size(); ++i) {
        const LineaCCosto &l = Lineas[i];
        const QString codigo = l.CCosto.trimmed();
        if (codigo.isEmpty())
            continue;
        QString rechazo = rechazoCentroCosto(codigo, int(i));
        int columna = 1;
        if (rechazo.isEmpty()) {
            rechazo = rechazoPorcentaje(l.Porcentaje.trimmed());
            columna = 3;
        }
        if (!rechazo.isEmpty()) {
            FGCCosto->setCurrentCell(int(i), columna);
            rehusa(rechazo, true);
            return false;
        }
    }
    if (sumaEnRango())
        return true;
    rehusa(kSumaFueraDeRango, true);
    return false;
}

bool Frmta_asigccosto::validaPorcentaje(LineaCCosto &linea, const QString &v, bool MostrarMensaje)
{
    linea.Porcentaje = ancho(v, 6);
    if (const QString rechazo = rechazoPorcentaje(v); !rechazo.isEmpty()) {
        rehusa(rechazo, MostrarMensaje);
        return false;
    }
    QString mensaje;
    if (!ValidarSumaPorcentajes(mensaje)) {
        rehusa(mensaje, MostrarMensaje);
        return false;
    }
    return true;
}

std::optional<Frmta_asigccosto::DivisionAceptada> Frmta_asigccosto::divisionAceptada()
{
    // A code typed over the box and never checked is not the account whose lines are shown:
    // saved under it, one account's split would replace another's, checked against the copy
    // kept of the first one's stored lines.
    if (!m_cuentaCargada.isNull() && txtCuenta0->text().trimmed() == m_cuentaCargada
        && m_cuentaGenerales == m_cuentaCargada)
        return DivisionAceptada{m_cuentaCargada, m_generalesLeidas, m_lineasLeidas};
    ValidarCampo(txtCuenta0, true);
    return std::nullopt;
}

bool Frmta_asigccosto::ValidarCuentas()
{
    ValidarCampo(txtCuenta0, true);
    return !HayError;
}

bool Frmta_asigccosto::ValidarSumaPorcentajes(QString &mensaje) const
{
    qint32 suma = 0;
    for (const LineaCCosto &l : Lineas)
        if (!suite::utilGeneral().EstaVacio(l.Porcentaje))
            suma += qint32(platform::RoundHalfEven(valorPorcentaje(l.Porcentaje)));
    if (suma >= 0 && suma <= 100)
        return true;
    mensaje = QStringLiteral("La suma de los porcentajes debe estar entre 0 y 100");
    return false;
}

} // namespace account_detail
