// The save and the delete of the split: the old rows out and the lines on screen in, in one
// transaction, after the stored lines are found as they were loaded.

#include "Frmta_asigccosto.h"
#include "Frmta_asigccosto_Comun.h"
#include "GrabacionAdicional.h"
#include "Log.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/ErrorSteps.h"
#include "platform/Log.h"
#include "replication/Pendientes.h"
#include "suite/UtilForm.h"
#include "suite/UtilGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

#include <algorithm>

namespace account_detail {

using namespace ccosto;

namespace {

// The statements that write the split's lines (the first is the grid's heading; a line
// without a code is skipped) to `tabla`, each with the columns every row of that table
// carries, the values bound: one step a line, so the error dialog's answer retries the line
// that failed or goes on with the next. `escritas` is set by each line written.
void agregaLineas(std::vector<platform::Step> &pasos, ado::Connection &cn,
                  const std::vector<LineaCCosto> &lineas, const QString &tabla,
                  const QString &cuenta, const QStringList &columnasFijas,
                  const QVariantList &valoresFijos, bool &escritas)
{
    const QStringList columnas = QStringList{QStringLiteral("CCOSTO"), QStringLiteral("CODIGO"),
                                             QStringLiteral("PORCENTAJE")}
        + columnasFijas;
    const QString sentencia = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(tabla, columnas.join(QLatin1Char(',')),
                                       QStringLiteral(",?").repeated(columnas.size()).mid(1));
    for (size_t i = 1; i < lineas.size(); ++i) {
        const LineaCCosto &l = lineas[i];
        if (l.CCosto.trimmed().isEmpty())
            continue;
        const QVariantList valores =
            QVariantList{l.CCosto, cuenta, valorPorcentaje(l.Porcentaje)} + valoresFijos;
        pasos.push_back([&cn, &escritas, sentencia, valores] {
            cn.Execute(sentencia, valores);
            escritas = true;
        });
    }
}

bool mismaLinea(const std::pair<QString, QVariant> &a, const std::pair<QString, QVariant> &b)
{
    return a.first == b.first && a.second.isNull() == b.second.isNull()
        && a.second.toString() == b.second.toString();
}

} // namespace

bool Frmta_asigccosto::TieneMov(const QString &cuenta)
{
    ado::Recordset rs;
    data::gDB().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO WHERE "
                                              "LTRIM(RTRIM(CUENTA))=%1 AND Importe IS NOT NULL")
                                   .arg(data::quotedLiteral(cuenta.trimmed())),
                               rs);
    return rs.State() == ado::adStateOpen && !rs.EOF_() && rs.Fields(0).Value().toInt() > 0;
}

bool Frmta_asigccosto::Actualizar_Datos(const DivisionAceptada &division)
{
    // Replication waits for the commit: a save that fails reaches no other database.
    replication::ChangeSet cambios;
    m_divisionCambiada = false;
    bool avisado = false;
    QString descripcion;
    const auto trataFalla = [&](const platform::VbError &e) {
        suite::utilGeneral().MuestraEspera(false);
        TablaActual = QStringLiteral("PLANORCCOSTO");
        if (EsErrorConversion(e)) {
            AvisaErrorConversion(BrwTxt0->property(suite::UtilForm::PropTag).toString(),
                                 BrwTxt0->property(suite::UtilForm::PropDataField).toString());
            platform::SkipOnError(lcAccountDetail(), "Actualizar_Datos: focus",
                                  [&] { BrwTxt0->setFocus(); });
            return 0;
        }
        return suite::utilGeneral().TrataError(e, std::nullopt,
                                               QStringLiteral("Actualizar_Datos"));
    };
    try {
        // The record of what the other databases must get commits with the lines; a save
        // the user leaves at the error dialog is rolled back.
        cambios.writeWith([&] {
            if (!platform::RunSteps(pasosDivision(data::gDB().gCnn(), division, cambios),
                                    [&](const platform::VbError &e) {
                                        descripcion = e.Description;
                                        int r = trataFalla(e);
                                        // The split changed meanwhile: only a retry goes
                                        // on, as going past it would overwrite that split.
                                        m_divisionCambiada = e.Number == ado::adErrRowNotFound
                                            && r != platform::ActionRetry;
                                        if (m_divisionCambiada)
                                            r = 0;
                                        avisado = r != platform::ActionRetry
                                            && r != platform::ActionNext;
                                        return r;
                                    }))
                throw platform::VbError(0, descripcion, QStringLiteral("Actualizar_Datos"));
        });
    } catch (const platform::VbError &e) {
        // The commit or the record of the changes failed: no step is left to retry.
        if (!avisado)
            trataFalla(e);
        TablaActual = QStringLiteral("PLANORCCOSTO");
        qCWarning(lcAccountDetail) << "cost-centre split not saved:" << e.Description;
        return false;
    }
    TablaActual = QStringLiteral("PLANORCCOSTO");
    cambios.replicate();
    return true;
}

std::vector<platform::Step> Frmta_asigccosto::pasosDivision(ado::Connection &cn,
                                                            const DivisionAceptada &division,
                                                            replication::ChangeSet &cambios)
{
    // The general rows go first whatever the list shows: BORRAR ends there, and a save
    // rewrites them with the lines on screen; with a business unit chosen, that unit's
    // rows are then replaced by the same lines. Before any stored line is removed, the
    // lines are found unchanged by another user, as a recordset's update or delete finds
    // its row: the general lines as kept for the account, the unit's as loaded.
    const QString cuenta = division.cuenta;
    std::vector<platform::Step> pasos;
    const bool general = CmbUnegocio->currentIndex() <= 0;
    pasos.push_back([this, &cn, &cambios, cuenta, generales = division.generales] {
        TablaActual = QStringLiteral("PLANORCCOSTO");
        exigeLineasLeidas(cn, TablaActual, cuenta, QString(), generales);
        cn.Execute(QStringLiteral("DELETE PLANORCCOSTO where CODIGO = ?"), {cuenta});
        cambios.add(TablaActual, replication::ReplicaBorra, {cuenta});
    });
    if (Borrando)
        return pasos;
    const QDateTime ahora = platform::NowCutTo(1); // to the second, as it was always kept
    agregaLineas(pasos, cn, Lineas, QStringLiteral("PLANORCCOSTO"), cuenta,
                 {QStringLiteral("FECHAHORA_MODIFICACION"), QStringLiteral("PideConfirmacion"),
                  QStringLiteral("VariablePorUD")},
                 {ahora, int(ChkPideConf->isChecked()), int(ChkVariable->isChecked())},
                 m_generalesEscritas);
    m_generalesEscritas = false;
    pasos.push_back([this, &cambios, cuenta] {
        if (m_generalesEscritas)
            cambios.add(QStringLiteral("PLANORCCOSTO"), replication::ReplicaGraba, {cuenta});
    });
    if (general)
        return pasos;
    const QString unidad = unidadElegida();
    pasos.push_back([this, &cn, &cambios, cuenta, unidad, leidas = division.mostradas] {
        TablaActual = QStringLiteral("PLANORCCOSTO_UNEG");
        exigeLineasLeidas(cn, TablaActual, cuenta, unidad, leidas);
        cn.Execute(QStringLiteral("DELETE PLANORCCOSTO_UNEG where CODIGO = ? AND UNEGOCIO = ?"),
                   {cuenta, unidad});
        cambios.add(TablaActual, replication::ReplicaBorra, {cuenta, unidad});
    });
    m_unidadEscrita = false;
    agregaLineas(pasos, cn, Lineas, QStringLiteral("PLANORCCOSTO_UNEG"), cuenta,
                 {QStringLiteral("UNEGOCIO")}, {unidad}, m_unidadEscrita);
    pasos.push_back([this, &cambios, cuenta, unidad] {
        if (m_unidadEscrita)
            cambios.add(QStringLiteral("PLANORCCOSTO_UNEG"), replication::ReplicaGraba,
                        {cuenta, unidad});
        TablaActual = QStringLiteral("PLANORCCOSTO");
    });
    return pasos;
}

Frmta_asigccosto::LineasLeidas Frmta_asigccosto::leeLineas(ado::Connection &cn,
                                                           const QString &tabla,
                                                           const QString &cuenta,
                                                           const QString &unidad, bool bloquea)
{
    QString sql =
        QStringLiteral("SELECT CCOSTO, PORCENTAJE FROM %1%2 WHERE CODIGO = ?")
            .arg(tabla, bloquea ? QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)") : QString());
    QVariantList valores{cuenta};
    if (!unidad.isNull()) {
        sql += QStringLiteral(" AND UNEGOCIO = ?");
        valores << unidad;
    }
    ado::Recordset rs;
    rs.Open(sql + QStringLiteral(" ORDER BY CCOSTO"), valores, cn);
    LineasLeidas lineas;
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
        lineas.push_back(lineaLeida(rs));
    return lineas;
}

void Frmta_asigccosto::exigeLineasLeidas(ado::Connection &cn, const QString &tabla,
                                         const QString &cuenta, const QString &unidad,
                                         const LineasLeidas &leidas)
{
    // The save replaces the lines whole: lines another user saved since the load would be
    // overwritten unseen. Read in the save's transaction, they must be the lines loaded, and
    // stay locked until it ends: a server's plain read lets go of them once read, and another
    // user's split could come in between this check and the delete.
    const LineasLeidas ahora = leeLineas(cn, tabla, cuenta, unidad, true);
    if (ahora.size() != leidas.size()
        || !std::equal(ahora.begin(), ahora.end(), leidas.begin(), mismaLinea))
        platform::VbError::raise(ado::adErrRowNotFound, QStringLiteral("ADODB"));
}

} // namespace account_detail
