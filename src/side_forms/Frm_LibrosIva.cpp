#include "Frm_LibrosIva.h"

#include "Log.h"

#include "commandbar/UtilVex.h"
#include "data/DB_Dll.h"
#include "chart/AccountStore.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "suite/ExportadorPlanilla.h"
#include "suite/UtilGeneral.h"

#include <QListView>
#include <QSet>
#include <QVBoxLayout>

namespace side_forms {

namespace {

// The code of a list row: its text up to the first "-", trimmed.
QString codigoDe(const QString &fila)
{
    return fila.left(fila.indexOf(QLatin1Char('-'))).trimmed();
}

} // namespace

Frm_LibrosIva::Frm_LibrosIva(QWidget *parent) : VentanaMarcable(false, parent)
{
    setObjectName(QStringLiteral("Frm_LibrosIva"));
    lst->setObjectName(QStringLiteral("lstCuentas"));
    UtilVex1 = new commandbar::UtilVex;
    UtilVex1->setObjectName(QStringLiteral("UtilVex1"));
    UtilVex1->LoadDefaultItems();
    UtilVex1->ReadProperties(commandbar::UtilVex::DatosDisenoHost());
    // The bar draws its items in the room it is given: the height of its design.
    UtilVex1->setFixedHeight(fontMetrics().height() * 4);
    m_cuerpo->insertWidget(0, UtilVex1);
    connect(UtilVex1, &commandbar::UtilVex::click, this,
            [this](QString &tag) { UtilVex1_click(tag); });
}

void Frm_LibrosIva::showEvent(QShowEvent *event)
{
    // The launcher sets the book first; the window loads when it is first shown.
    if (!m_cargada) {
        m_cargada = true;
        Form_Load();
    }
    VentanaMarcable::showEvent(event);
}

void Frm_LibrosIva::Form_Load()
{
    Lista.Limpia();
    m_libro = Escompras ? chart::VatBook::Purchases : chart::VatBook::Sales;
    setWindowTitle(Escompras ? QStringLiteral("Asignación de Cuentas al Libro de I.V.A. Compras")
                             : QStringLiteral("Asignación de Cuentas al Libro de I.V.A. Ventas"));
    Cargar_LibroIVA();
    HabilitaBotones(false);
    Centra(this);
}

void Frm_LibrosIva::Cargar_LibroIVA()
{
    // Rows are counted in full-width integers: a chart with more than 32,767 postable
    // accounts loads whole, where 16-bit list indexes made the load fail at that row.
    QStringList textos;
    std::vector<char> marcas;
    platform::RunSteps(
        {
            [&] {
                textos.clear();
                marcas.clear();
                m_codigos.clear();
                for (const auto &[cuenta, marcada] :
                     chart::AccountStore::vatBookAccounts(libro())) {
                    textos << cuenta.code.trimmed() + QStringLiteral("--")
                            + cuenta.description.trimmed();
                    marcas.push_back(marcada);
                    m_codigos << cuenta.code;
                }
            },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt,
                                                   QStringLiteral("Cargar_LibroIVA"));
        });
    Lista.Carga(std::move(textos), std::move(marcas));
    if (Lista.Cantidad() > 0)
        lst->setCurrentIndex(Lista.index(0));
}

void Frm_LibrosIva::HabilitaBotones(bool habilitado)
{
    UtilVex1->BorrarEnabled(habilitado);
    UtilVex1->CancelarEnabled(habilitado);
    UtilVex1->ConsultaEnabled(habilitado);
    UtilVex1->GrabarEnabled(habilitado);
    UtilVex1->NuevoEnabled(habilitado);
    UtilVex1->ReporteEnabled(habilitado);
}

void Frm_LibrosIva::Aceptar()
{
    data::DB_Dll &db = data::gDB();
    ado::Connection &cn = db.gCnn();
    const bool compras = libro() == chart::VatBook::Purchases;
    const chart::VatBook otro = compras ? chart::VatBook::Sales : chart::VatBook::Purchases;
    QString conflicto;
    try {
        cn.BeginTrans();
        chart::AccountStore::clearVatBook(cn, libro());
        // The accounts the other book holds, read once inside the transaction.
        const QStringList otras = chart::AccountStore::codesInVatBook(cn, otro);
        const QSet<QString> enLaOtra(otras.begin(), otras.end());
        for (int i = 0; i < Lista.Cantidad() && conflicto.isEmpty(); ++i) {
            if (!Lista.Marcada(i))
                continue;
            const QString codigo = codigoDe(Lista.Texto(i));
            if (enLaOtra.contains(codigo)) {
                conflicto = QStringLiteral("La Cuenta ") + codigo
                    + (compras ? QStringLiteral(" fue asignada al Libro I.V.A. Ventas")
                               : QStringLiteral(" fue asignada al Libro I.V.A. Compras"));
                break;
            }
            // By key, so every ticked account is marked whatever order the table keeps; by
            // the code as stored, blanks included, which the row's text has lost. An account
            // that is no longer there is marked on no row: the book would be saved without
            // it as if it had been.
            if (chart::AccountStore::putInVatBook(cn, libro(), m_codigos.value(i)) < 1)
                conflicto = QStringLiteral("La Cuenta ") + codigo
                    + QStringLiteral(" no se encontró en el Plan de Cuentas: no se grabó el "
                                     "libro.");
        }
        if (conflicto.isEmpty()) {
            cn.CommitTrans();
            close();
            return;
        }
    } catch (const platform::VbError &e) {
        // Told, not silent: the window stays open with its ticks and the user must know the
        // book was not saved, or the unchanged window reads as a save that went through.
        qCWarning(lcSideForms) << "VAT book not saved:" << e.Description;
        conflicto = e.Description;
    }
    try {
        cn.RollbackTrans();
    } catch (const platform::VbError &e) {
        qCWarning(lcSideForms) << "VAT book rollback refused:" << e.Description;
    }
    platform::MsgBox(conflicto, platform::vbOKOnly, QStringLiteral("Aviso al Operador.."));
}

void Frm_LibrosIva::UtilVex1_click(QString &BTag)
{
    const QString palabra = BTag.toUpper();
    if (palabra == QLatin1String("PLANILLA")) {
        suite::exportadorPlanilla().MuestraPlanilla(
            chart::AccountStore::vatBookSheet(libro()), data::gDB().gConnString,
            libro() == chart::VatBook::Purchases
                ? QStringLiteral("Asignación de Cuentas en Libro de I.V.A. Compras")
                : QStringLiteral("Asignación de Cuentas en Libro de I.V.A. Ventas"));
    } else if (palabra == QLatin1String("CERRAR")) {
        close();
    }
}

} // namespace side_forms
