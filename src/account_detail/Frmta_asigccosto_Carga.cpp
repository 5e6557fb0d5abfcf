// The loads: an account's lines for the list's entry, the business units, the accounts with
// lines; and whether the window shows typed work over what it loaded.

#include "Frmta_asigccosto.h"
#include "Frmta_asigccosto_Comun.h"
#include "Log.h"

#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "platform/ErrorSteps.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace account_detail {

using namespace ccosto;

// Takes the first four characters of the chosen entry, which CargarUnidadesNegocio builds as the
// code filled to four plus a space. The trimmed code then goes through AlineaDerecha at width 4.
QString Frmta_asigccosto::unidadElegida() const
{
    return suite::utilGeneral().AlineaDerecha(CmbUnegocio->currentText().left(4).trimmed(), 4);
}

void Frmta_asigccosto::CargarCentrosCosto()
{
    // No load runs while GRABAR is under way. UtilVex1_click clears Grabando when a command fails.
    if (Grabando)
        return;
    // The account always comes from the box's text and becomes the shared current account.
    startup::gCuentaActual = txtCuenta0->text();
    // Null until the last step ends, so a load that fails earlier leaves no account accepted for
    // GRABAR or BORRAR.
    m_cuentaCargada = QString();
    data::DB_Dll &db = data::gDB();
    suite::UtilGeneral &util = suite::utilGeneral();
    ado::Recordset rs;
    // The three steps run in order. Any VbError they raise goes to TrataError under "Generar".
    platform::RunSteps(
        {
            [&] {
                const QString cuenta = data::quotedLiteral(startup::gCuentaActual);
                // An index of 0 or less ("General", or -1 for an empty list) reads TablaActual. A
                // unit entry reads the unit table for that unit's code.
                const QString sql = CmbUnegocio->currentIndex() <= 0
                    ? QStringLiteral("SELECT * FROM %1 WHERE CODIGO = %2  ORDER BY CCOSTO")
                          .arg(TablaActual, cuenta)
                    : QStringLiteral("SELECT * FROM PLANORCCOSTO_UNEG WHERE CODIGO = %1 AND "
                                     "UNEGOCIO=%2 ORDER BY CCOSTO")
                          .arg(cuenta, data::quotedLiteral(unidadElegida()));
                db.AbrirRecordset(sql, rs, nullptr, 2, 3);
                // The percentage column's type, precision and scale are taken only when the field
                // was read. Otherwise the previous description stays for the percentage check.
                if (rs.State() == ado::adStateOpen && rs.hasField(QStringLiteral("PORCENTAJE"))) {
                    const ado::Field &f = rs.Fields(QStringLiteral("PORCENTAJE"));
                    m_columnaPorcentaje = {f.Type(), f.Precision(), f.NumericScale()};
                }
            },
            [&] {
                // The lines are emptied before reading. An account with no rows then counts as
                // loaded with no lines, and its copy of read rows is empty.
                FGCCosto->clearContents();
                Lineas.assign(1, LineaCCosto{});
                MsFlex_Inicializa();
                m_lineasCargadas = Lineas;
                m_lineasLeidas.clear();
                // No rows means a new split: GRABAR will insert it.
                if (rs.State() != ado::adStateOpen || rs.EOF_()) {
                    EsNuevo = true;
                    Borrando = false;
                    return;
                }
                EsNuevo = false;
                // The check boxes are read only from the general split's first row. A unit's load
                // leaves them, and their loaded copy, as they were.
                if (CmbUnegocio->currentIndex() <= 0) {
                    auto marca = [&](const char *columna) {
                        return startup::EsVerdadero(
                            util.ValorNoNulo(rs.Fields(QLatin1String(columna)).Value())
                                .toString());
                    };
                    ChkPideConf->setChecked(marca("pideconfirmacion"));
                    ChkVariable->setChecked(marca("variableporud"));
                    m_marcasCargadas = {ChkPideConf->isChecked(), ChkVariable->isChecked()};
                }
                // Line n goes to grid row n, with n starting at 1 after the placeholder.
                // lineaLeida keeps the exact values that exigeLineasLeidas compares later.
                for (int n = 1; !rs.EOF_(); ++n, rs.MoveNext()) {
                    m_lineasLeidas.push_back(lineaLeida(rs));
                    LineaCCosto l;
                    l.CCosto = ancho(rs.Fields(QStringLiteral("CCosto")).Value().toString(), 4);
                    // The description is looked up in TA_CCOSTO by the padded cost-centre code.
                    l.Descripcion = ancho(db.DatosTabla(QStringLiteral("TA_CCOSTO"), l.CCosto,
                                                        QStringLiteral("DESCRIPCION"),
                                                        QStringLiteral("CODIGO"))
                                              .toString(),
                                          50);
                    const QVariant p = rs.Fields(QStringLiteral("Porcentaje")).Value();
                    // A null percentage stays empty instead of showing as 0.
                    l.Porcentaje =
                        ancho(p.isNull() ? QString() : platform::NumberText(p.toDouble()), 6);
                    Lineas.push_back(l);
                    MostrarLinea(n);
                }
                m_lineasCargadas = Lineas;
                m_moviendo = true;
                FGCCosto->setCurrentCell(1, 1);
                m_moviendo = false;
                FilaActual = 1;
            },
            [&] {
                // The general lines a save or a delete will find unchanged: those shown,
                // else, for an account whose lines were loaded with a unit chosen, read
                // beside them.
                const QString cuenta = startup::gCuentaActual.trimmed();
                // For a unit, the general lines are read again only when no copy is kept or the
                // copy belongs to another account. For example, after "1101" is loaded under
                // General and a unit is chosen, the copy stays.
                if (CmbUnegocio->currentIndex() <= 0) {
                    m_generalesLeidas = m_lineasLeidas;
                    m_cuentaGenerales = cuenta;
                } else if (m_cuentaGenerales.isNull() || m_cuentaGenerales != cuenta) {
                    // Read without a lock: this is only the copy that a later save compares
                    // against.
                    m_generalesLeidas =
                        leeLineas(data::gDB().gCnn(), QStringLiteral("PLANORCCOSTO"), cuenta,
                                  QString(), false);
                    m_cuentaGenerales = cuenta;
                }
                m_cuentaCargada = cuenta;
            },
        },
        [](const platform::VbError &e) {
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("Generar"));
        });
}

void Frmta_asigccosto::CargarUnidadesNegocio()
{
    data::DB_Dll &db = data::gDB();
    suite::UtilGeneral &util = suite::utilGeneral();
    // While the list is refilled, the blocker keeps each clear and add from running the
    // unit-change handler, which would ask about typed work and load.
    QSignalBlocker quieto(CmbUnegocio);
    CmbUnegocio->clear();
    CmbUnegocio->addItem(QStringLiteral("General"));
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO ORDER BY CODIGO"), rs);
    // Units are added only while the view is open and has rows left. Otherwise the list holds just
    // "General".
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
        CmbUnegocio->addItem(
            util.CompletaLargo(rs.Fields(QStringLiteral("Codigo")).Value().toString(), 4)
            + QLatin1Char(' ')
            + util.ValorNoNulo(rs.Fields(QStringLiteral("Descripcion")).Value()).toString());
    db.CierraRecordset(rs);
    CmbUnegocio->setCurrentIndex(0);
    m_unidadMostrada = 0;
    quieto.unblock();
    // Choosing "General" loads the account's general lines.
    CargarCentrosCosto();
}

void Frmta_asigccosto::CargarCuentasConCCosto()
{
    const std::vector<chart::ListedAccount> cuentas =
        chart::AccountStore::accountsWithCostCentres();
    // The list is rebuilt from scratch. Column 0 gets half the width less four characters, and the
    // description column takes the rest.
    MSHFlexGrid1->setRowCount(0);
    for (int f = 0; f < int(cuentas.size()); ++f) {
        MSHFlexGrid1->insertRow(f);
        fijaCelda(MSHFlexGrid1, f, 0, cuentas[size_t(f)].code);
        fijaCelda(MSHFlexGrid1, f, 1, cuentas[size_t(f)].description);
    }
    MSHFlexGrid1->setColumnWidth(0,
                                 MSHFlexGrid1->width() / 2 - fontMetrics().averageCharWidth() * 4);
    MSHFlexGrid1->horizontalHeader()->setStretchLastSection(true);
}

void Frmta_asigccosto::muestraDivisionActual()
{
    Borrando = false;
    // A null account name forces CargarCentrosCosto to read the general lines again even while a
    // unit is chosen.
    m_cuentaGenerales = QString();
    CargarCentrosCosto();
    // Set afterwards, so CANCELAR still offers to clear the window.
    DatosModificados = true;
}

bool Frmta_asigccosto::trabajoTecleado(bool marcas) const
{
    // The check boxes count only when asked for, as they do on close.
    if (marcas
        && std::pair(ChkPideConf->isChecked(), ChkVariable->isChecked()) != m_marcasCargadas)
        return true;
    // What the grid shows: the lines, the open editor's text in the cell it stands over.
    std::vector<LineaCCosto> mostradas = Lineas;
    const int columna = FGCCosto->currentColumn();
    // The open editor's text counts only over row 1 or later and over column 1 (cost centre) or 3
    // (percentage). A row past the last line is added empty first.
    if (!BrwTxt0->isHidden() && FilaActual > 0 && (columna == 1 || columna == 3)) {
        if (int(mostradas.size()) <= FilaActual)
            mostradas.resize(size_t(FilaActual) + 1);
        LineaCCosto &l = mostradas[size_t(FilaActual)];
        (columna == 1 ? l.CCosto : l.Porcentaje) = BrwTxt0->text();
    }
    // Each line becomes its trimmed "code|percent", and empty lines at the end are dropped. So
    // loaded ["0001|50"] against shown ["0001|50", "|"] is no change, while "50" against "50.0" is
    // a change.
    const auto lineas = [](const std::vector<LineaCCosto> &ls) {
        QStringList l;
        for (size_t i = 1; i < ls.size(); ++i)
            l << ls[i].CCosto.trimmed() + u'|' + ls[i].Porcentaje.trimmed();
        while (!l.isEmpty() && l.last() == QLatin1String("|"))
            l.removeLast();
        return l;
    };
    return lineas(mostradas) != lineas(m_lineasCargadas);
}

} // namespace account_detail
