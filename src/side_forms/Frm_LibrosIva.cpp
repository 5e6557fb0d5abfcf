#include "Frm_LibrosIva.h"

#include "Log.h"

#include "commandbar/UtilVex.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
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

bool verdadero(const QVariant &v)
{
    return !v.isNull() && v.toInt() != 0;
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
    if (Escompras) {
        m_columna = QStringLiteral("Libro_IVA_Compras");
        setWindowTitle(QStringLiteral("Asignación de Cuentas al Libro de I.V.A. Compras"));
    } else {
        setWindowTitle(QStringLiteral("Asignación de Cuentas al Libro de I.V.A. Ventas"));
        m_columna = QStringLiteral("Libro_IVA_Ventas");
    }
    Cargar_LibroIVA(m_columna);
    HabilitaBotones(false);
    Centra(this);
}

void Frm_LibrosIva::Cargar_LibroIVA(const QString &columna)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    QStringList textos;
    std::vector<char> marcas;
    platform::RunSteps(
        {
            [&] {
                db.AbrirRecordset(QStringLiteral("SELECT CODIGO, DESCRIPCION, %1 FROM PLANOR "
                                                 "WHERE (TITULO = 0) ORDER BY CODIGO")
                                      .arg(columna),
                                  rs);
            },
            [&] {
                if (rs.State() != ado::adStateOpen)
                    return;
                suite::UtilGeneral &util = suite::utilGeneral();
                for (; !rs.EOF_(); rs.MoveNext()) {
                    textos << rs.Fields(0).Value().toString().trimmed() + QStringLiteral("--")
                            + util.ValorNoNulo(rs.Fields(1).Value()).toString().trimmed();
                    // A NULL book column counts as not in the book.
                    marcas.push_back(verdadero(rs.Fields(2).Value()));
                }
            },
            [&] { db.CierraRecordset(rs); },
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
    const QString otra =
        Escompras ? QStringLiteral("Libro_IVA_Ventas") : QStringLiteral("Libro_IVA_Compras");
    QString conflicto;
    try {
        cn.BeginTrans();
        cn.Execute(QStringLiteral("UPDATE PLANOR SET %1 = 0").arg(m_columna));
        // The accounts the other book holds, read once inside the transaction.
        QSet<QString> enLaOtra;
        ado::Recordset rs =
            cn.Execute(QStringLiteral("SELECT CODIGO FROM PLANOR WHERE %1 = 1").arg(otra));
        for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
            enLaOtra.insert(rs.Fields(0).Value().toString().trimmed());
        for (int i = 0; i < Lista.Cantidad() && conflicto.isEmpty(); ++i) {
            if (!Lista.Marcada(i))
                continue;
            const QString codigo = codigoDe(Lista.Texto(i));
            if (enLaOtra.contains(codigo)) {
                conflicto = QStringLiteral("La Cuenta ") + codigo
                    + (Escompras ? QStringLiteral(" fue asignada al Libro I.V.A. Ventas")
                                 : QStringLiteral(" fue asignada al Libro I.V.A. Compras"));
                break;
            }
            // By key, so every ticked account is marked whatever order the table keeps.
            cn.Execute(QStringLiteral("UPDATE PLANOR SET %1 = 1 WHERE CODIGO = %2")
                           .arg(m_columna, data::quotedLiteral(codigo)));
        }
        if (conflicto.isEmpty()) {
            cn.CommitTrans();
            close();
            return;
        }
    } catch (const platform::VbError &e) {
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
        const QString sql = Escompras
            ? QStringLiteral("SELECT codigo as Código,descripcion as Descripción FROM PLANOR "
                             "WHERE (TITULO = 0) AND (LIBRO_IVA_COMPRAS = 1) ORDER BY CODIGO")
            : QStringLiteral("SELECT codigo as Código,descripcion as Descripción  FROM PLANOR "
                             "WHERE (TITULO = 0) AND (LIBRO_IVA_VENTAS = 1) ORDER BY CODIGO");
        suite::exportadorPlanilla().MuestraPlanilla(
            sql, data::gDB().gConnString,
            Escompras ? QStringLiteral("Asignación de Cuentas en Libro de I.V.A. Compras")
                      : QStringLiteral("Asignación de Cuentas en Libro de I.V.A. Ventas"));
    } else if (palabra == QLatin1String("CERRAR")) {
        close();
    }
}

} // namespace side_forms
