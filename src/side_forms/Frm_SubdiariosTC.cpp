#include "Frm_SubdiariosTC.h"

#include "Log.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "suite/UtilGeneral.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace side_forms {

namespace {

const QString kTitulo = QStringLiteral("Asignación de Comprobantes a Subdiarios");

// The voucher-type code of a row: up to its first "--", every "-" removed, trimmed.
QString codigoDe(const QString &fila)
{
    const int corte = fila.indexOf(QStringLiteral("--"));
    return QString(corte < 0 ? fila : fila.left(corte + 2)).remove(QLatin1Char('-')).trimmed();
}

} // namespace

Frm_SubdiariosTC::Frm_SubdiariosTC(QWidget *parent) : VentanaMarcable(true, parent)
{
    setObjectName(QStringLiteral("Frm_SubdiariosTC"));
    setWindowTitle(kTitulo);
    lst->setObjectName(QStringLiteral("lstTc"));
    lblDescSubdiario = new QLabel(QStringLiteral("..."));
    lblDescSubdiario->setObjectName(QStringLiteral("lblDescSubdiario"));
    lblDescSubdiario->setAlignment(Qt::AlignCenter);
    QFont f = lblDescSubdiario->font();
    f.setBold(true);
    lblDescSubdiario->setFont(f);
    m_cuerpo->insertWidget(0, lblDescSubdiario);
}

void Frm_SubdiariosTC::showEvent(QShowEvent *event)
{
    if (!m_cargada) {
        m_cargada = true;
        Form_Load();
    }
    VentanaMarcable::showEvent(event);
}

void Frm_SubdiariosTC::Form_Load()
{
    Centra(this);
    Cargar_TC();
    const QString descripcion =
        data::gDB()
            .DatosTabla(QStringLiteral("ma_subdiarios"), Subdiario, QStringLiteral("descripcion"),
                        QStringLiteral("codigo"), 8, QString(), true, false)
            .toString();
    lblDescSubdiario->setText(descripcion);
    setWindowTitle(kTitulo + QLatin1Char(' ') + descripcion);
}

void Frm_SubdiariosTC::Cargar_TC()
{
    data::DB_Dll &db = data::gDB();
    suite::UtilGeneral &util = suite::utilGeneral();
    ado::Recordset rs;
    QStringList textos;
    std::vector<char> marcas;
    platform::RunSteps(
        {
            [&] {
                db.AbrirRecordset(QStringLiteral("SELECT * FROM TA_COMPROBANTES WHERE CODIGO NOT "
                                                 "LIKE '")
                                      + QChar(0xFF) + QStringLiteral("*' ORDER BY CODIGO"),
                                  rs);
            },
            [&] {
                for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
                    textos << util.AlineaDerecha(
                                  rs.Fields(QStringLiteral("Codigo")).Value().toString().trimmed(),
                                  4)
                            + QStringLiteral("--")
                            + util.ValorNoNulo(rs.Fields(QStringLiteral("Descripcion")).Value())
                                  .toString()
                                  .trimmed();
                marcas.assign(size_t(textos.size()), 0);
            },
            [&] {
                db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_SUBDIARIOSCOMPROBANTES WHERE "
                                                 "RTRIM(LTRIM(SUBDIARIO)) = ")
                                      + data::quotedLiteral(Subdiario.trimmed()),
                                  rs);
            },
            [&] {
                for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
                    const QString tc =
                        rs.Fields(QStringLiteral("TC")).Value().toString().trimmed();
                    for (int i = 0; i < textos.size(); ++i)
                        if (codigoDe(textos[i].trimmed()).compare(tc, Qt::CaseInsensitive) == 0) {
                            marcas[size_t(i)] = 1;
                            break;
                        }
                }
            },
            [&] { db.CierraRecordset(rs); },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Cargar_TC"));
        });
    Lista.Carga(std::move(textos), std::move(marcas));
}

void Frm_SubdiariosTC::Aceptar()
{
    ado::Connection &cn = data::gDB().gCnn();
    suite::UtilGeneral &util = suite::utilGeneral();
    try {
        cn.BeginTrans();
        try {
            cn.Execute(QStringLiteral("DELETE MA_SUBDIARIOSCOMPROBANTES WHERE "
                                      "LTRIM(RTRIM(SUBDIARIO)) = ")
                       + data::quotedLiteral(Subdiario.trimmed()));
            const QString subdiario = data::quotedLiteral(util.AlineaDerecha(Subdiario.trimmed()));
            for (int i = 0; i < Lista.Cantidad(); ++i)
                if (Lista.Marcada(i))
                    cn.Execute(QStringLiteral("INSERT INTO MA_SUBDIARIOSCOMPROBANTES (SUBDIARIO, "
                                              "TC) VALUES (")
                               + subdiario + QLatin1Char(',')
                               + data::quotedLiteral(codigoDe(Lista.Texto(i))) + QLatin1Char(')'));
            cn.CommitTrans();
        } catch (const platform::VbError &) {
            cn.RollbackTrans();
            throw;
        }
    } catch (const platform::VbError &e) {
        qCWarning(lcSideForms) << "sub-journal voucher types not saved:" << e.Description;
        platform::MsgBox(e.Description, platform::vbOKOnly);
        return;
    }
    close();
}

} // namespace side_forms
