// The configuration reader and writer over TA_CONFIGURACION, on the company database and on
// the statistics database.

#include "KXStuffContable.h"
#include "startup/Log.h"

#include "data/DB_Dll.h"
#include "data/ErrorHandlers.h"
#include "data/SqlText.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Vb.h"
#include "suite/UtilGeneral.h"

#include <QHash>

namespace startup {

QString gTablaConfiguracion;

namespace {

const QString kTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");

QString textoNoNulo(const QVariant &v)
{
    return suite::utilGeneral().ValorNoNulo(v).toString();
}

// Whether the company database lacks its configuration table, found out once per opening of
// the connection: a statement that reads nothing, and when it fails the schema says whether
// the table is there. The user is told once; every setting then reads as a missing key
// instead of failing again and again. Only a table the schema shows missing counts: the
// statement goes through the data layer's reconnect like any other, and a link that stays
// lost, or a table list that cannot be read, tells nothing (the reading itself then meets
// the failure), so a lost link never reads as a company without its settings.
bool faltaTablaConfiguracion(data::DB_Dll &db, const QString &tabla)
{
    static struct {
        const ado::Connection *conexion = nullptr;
        quint64 apertura = 0;
        QString tabla;
        bool falta = false;
    } visto;
    if (!db.gOpenFlag)
        return false;
    if (visto.conexion == &db.gCnn() && visto.apertura == db.gCnn().openSerial()
        && visto.tabla == tabla)
        return visto.falta;
    const auto recuerda = [&](bool falta) {
        // The opening after the check: a reconnect during it opened the link anew.
        visto.conexion = &db.gCnn();
        visto.apertura = db.gCnn().openSerial();
        visto.tabla = tabla;
        visto.falta = falta;
        return falta;
    };
    const data::DB_Dll::StatementResult r = db.execute(QStringLiteral("SELECT COUNT(*) FROM ")
                                                       + tabla + QStringLiteral(" WHERE 1 = 0"));
    if (r.ok())
        return recuerda(false);
    qCWarning(lcStartup).noquote() << "configuration table check:" << r.failure->Description;
    if (r.failure->kind() == platform::VbError::Kind::LinkLost)
        return false;
    switch (db.TablaEnEsquema(tabla)) {
    case data::DB_Dll::EstadoTabla::Existe:
        return recuerda(false);
    case data::DB_Dll::EstadoTabla::Desconocida:
        return false;
    case data::DB_Dll::EstadoTabla::Falta:
        break;
    }
    qCWarning(lcStartup) << "the company database has no table" << tabla;
    platform::MsgBox(QStringLiteral("La base de datos ") + db.gDBName
                         + QStringLiteral(" no tiene la tabla de configuración ") + tabla
                         + QStringLiteral(".\rEl sistema sigue sin su configuración: "
                                          "comuníquese con su proveedor de software."),
                     platform::vbCritical, QStringLiteral("Aviso al operador"));
    return recuerda(true);
}

// The shared reading of Cfg and CfgQV; `hint` follows the table name. `leido` tells whether
// the value came from the database (a missing key included) rather than from a failure;
// with the module's handler, a reading not `leido` was given up and gives the empty text.
QString leeClave(data::DB_Dll &db, const QString &Campo, QString *ValorAux, const QString &hint,
                 const QString &rutina, bool moduleHandler, bool *leido = nullptr)
{
    if (leido)
        *leido = false;
    if (platform::Trim(gTablaConfiguracion).isEmpty())
        gTablaConfiguracion = kTablaConfiguracion;
    const QString tabla = gTablaConfiguracion;
    QString clave = platform::Trim(Campo);
    QString sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + tabla + hint
        + QStringLiteral(" WHERE CLAVE = ?");
    if (clave.compare(QLatin1String("[FECHA DESDE]"), Qt::CaseInsensitive) == 0
        || clave.compare(QLatin1String("[FECHA HASTA]"), Qt::CaseInsensitive) == 0) {
        sql = sql.toUpper();
        clave = clave.toUpper();
    }

    if (!moduleHandler && faltaTablaConfiguracion(db, tabla)) {
        if (ValorAux)
            ValorAux->clear();
        if (leido)
            *leido = true;
        return QStringLiteral(" ");
    }

    QString resultado;
    ado::Recordset rs;
    bool abierto = false;
    const bool completo = platform::RunSteps(
        {
            [&] {
                db.AbrirRecordset(sql, {clave}, rs, nullptr, ado::adOpenForwardOnly,
                                  ado::adLockReadOnly, true);
            },
            [&] {
                // A statement that failed leaves the recordset closed and
                // reads as a missing key, but is no answer to keep.
                abierto = rs.State() != ado::adStateClosed;
                if (rs.State() == ado::adStateClosed || rs.EOF_()) {
                    resultado = QStringLiteral(" ");
                    if (ValorAux)
                        ValorAux->clear();
                } else {
                    resultado = textoNoNulo(rs.value(QStringLiteral("VALOR")));
                    if (ValorAux)
                        *ValorAux = textoNoNulo(rs.value(QStringLiteral("valoraux")));
                }
            },
            [&] { db.CierraRecordset(rs); },
        },
        [&](const platform::VbError &e) {
            const int respuesta = moduleHandler
                ? data::TratamientoErrores(e, std::nullopt, rutina)
                : suite::utilGeneral().TrataError(e, std::nullopt, rutina);
            // Only "go on" is honoured; any other answer gives up the reading.
            return respuesta == platform::ActionNext ? respuesta : 0;
        });
    if (!completo) {
        if (moduleHandler)
            db.CierraRecordset(rs);
        return QString();
    }
    // The statistics reader's open that failed (told by AbrirRecordset's own box) leaves
    // nothing to read: reading the closed recordset fails, and the handler's reading ends
    // with the empty text, THEME's too.
    if (moduleHandler && !abierto) {
        qCWarning(lcStartup).noquote() << rutina << "read nothing of" << tabla << "for" << clave;
        if (ValorAux)
            ValorAux->clear();
        return QString();
    }
    if (leido)
        *leido = abierto;
    return resultado;
}

// The shared writing of GrabaCfg and GrabaCfgQV. The key is looked up in the form it is
// stored in (trimmed, upper case), so writing " clave" never adds a second "CLAVE" row.
void grabaClave(data::DB_Dll &db, const QString &tabla, const QString &hint, const QString &Clave,
                const QVariant &Valor, const QString &ValorAux, bool PoliticaNegocio,
                const QString &Grupo, bool recortaValor, bool esEstadistica)
{
    const QString clave = platform::Trim(Clave).toUpper();
    const QString sql = QStringLiteral("SELECT * FROM ") + tabla + hint
        + QStringLiteral(" WHERE CLAVE = ") + data::quotedLiteral(clave);
    const auto &util = suite::utilGeneral();
    ado::Recordset rs;
    const auto valor = [&]() -> QVariant {
        QVariant v = esEstadistica ? util.ValorNoNulo(Valor) : Valor;
        if (v.isNull() || !recortaValor)
            return v;
        return platform::Trim(v.toString());
    };
    platform::RunSteps(
        {
            [&] {
                db.AbrirRecordset(sql, rs, &db.gCnn(), ado::adOpenDynamic, ado::adLockOptimistic,
                                  -1, true);
            },
            [&] {
                if (rs.EOF_())
                    rs.AddNew();
            },
            [&] {
                rs.Fields(QStringLiteral("Grupo"))
                    .setValue(esEstadistica ? util.ValorNoNulo(Grupo) : QVariant(Grupo));
            },
            [&] { rs.Fields(QStringLiteral("Clave")).setValue(clave); },
            [&] { rs.Fields(QStringLiteral("Valor")).setValue(valor()); },
            [&] { rs.Fields(QStringLiteral("PoliticaNegocio")).setValue(PoliticaNegocio); },
            [&] {
                if (!ValorAux.isEmpty())
                    rs.Fields(QStringLiteral("ValorAux")).setValue(platform::Trim(ValorAux));
            },
            [&] { rs.Update(); },
            [&] { db.CierraRecordset(rs); },
        },
        [&](const platform::VbError &e) {
            if (esEstadistica)
                return int(platform::ActionNext);
            return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("GrabaDfg"));
        });
    if (rs.State() != ado::adStateClosed)
        db.CierraRecordset(rs);
}

} // namespace

QString Cfg(const QString &Campo, QString *ValorAux)
{
    return leeClave(data::gDB(), Campo, ValorAux, QString(), QStringLiteral("Cfg"), false);
}

QString CfgQV(const QString &Campo, QString *ValorAux)
{
    bool leido = false;
    QString resultado =
        leeClave(data::gDBEstadisticas(), Campo, ValorAux, QStringLiteral(" with(nolock) "),
                 QStringLiteral("CfgQV"), true, &leido);
    // A reading given up after an error gives the empty text, THEME's as any other's.
    if (leido && Campo.compare(QLatin1String("THEME"), Qt::CaseInsensitive) == 0
        && platform::Trim(resultado).isEmpty())
        resultado = QStringLiteral("1");
    return resultado;
}

void GrabaCfg(const QString &Clave, const QVariant &Valor, const QString &ValorAux,
              bool PoliticaNegocio, const QString &Grupo)
{
    if (platform::Trim(gTablaConfiguracion).isEmpty())
        gTablaConfiguracion = kTablaConfiguracion;
    grabaClave(data::gDB(), gTablaConfiguracion, QString(), Clave, Valor, ValorAux,
               PoliticaNegocio, Grupo, true, false);
}

std::vector<BoundStatement> SentenciasGrabaCfg(const QString &Clave, const QString &Valor,
                                               const QString &ValorAux, bool PoliticaNegocio,
                                               const QString &Grupo)
{
    if (platform::Trim(gTablaConfiguracion).isEmpty())
        gTablaConfiguracion = kTablaConfiguracion;
    const QString tabla = gTablaConfiguracion;
    const QString clave = platform::Trim(Clave).toUpper();
    const QString valor = platform::Trim(Valor);
    const int politica = PoliticaNegocio ? 1 : 0;
    const bool conAux = !ValorAux.isEmpty();
    const QString aux = platform::Trim(ValorAux);
    QVariantList cambio{Grupo, valor, politica};
    QVariantList alta{clave, valor, Grupo, politica};
    if (conAux) {
        cambio << aux;
        alta << aux;
    }
    cambio << clave;
    alta << clave;
    return {
        {QStringLiteral("UPDATE ") + tabla
             + QStringLiteral(" SET Grupo = ?, VALOR = ?, PoliticaNegocio = ?")
             + (conAux ? QStringLiteral(", ValorAux = ?") : QString())
             + QStringLiteral(" WHERE CLAVE = ?"),
         cambio},
        {QStringLiteral("INSERT INTO ") + tabla
             + QStringLiteral(" (CLAVE, VALOR, Grupo, PoliticaNegocio")
             + (conAux ? QStringLiteral(", ValorAux") : QString())
             + QStringLiteral(") SELECT ?,?,?,?") + (conAux ? QStringLiteral(",?") : QString())
             + QStringLiteral(" WHERE NOT EXISTS (SELECT CLAVE FROM ") + tabla
             + QStringLiteral(" WHERE CLAVE = ?)"),
         alta},
    };
}

void GrabaCfgQV(const QString &Clave, const QVariant &Valor, const QString &ValorAux,
                bool PoliticaNegocio, const QString &Grupo, bool RecortaValor)
{
    grabaClave(data::gDBEstadisticas(), kTablaConfiguracion, QStringLiteral(" with(nolock) "),
               Clave, Valor, ValorAux, PoliticaNegocio, Grupo, RecortaValor, true);
}

QString CfgVigente(const QString &Campo)
{
    // A key asked in another case and not found is read again in upper case, the form the
    // writers store keys in: a mend, since mixed-case keys ("MonedaVentas") find no row on a
    // database that compares text with regard to case.
    const QString clave = platform::Trim(Campo).toUpper();
    bool leido = false;
    QString valor =
        leeClave(data::gDB(), Campo, nullptr, QString(), QStringLiteral("Cfg"), false, &leido);
    if (leido && valor == QLatin1String(" ") && clave != platform::Trim(Campo))
        valor = leeClave(data::gDB(), clave, nullptr, QString(), QStringLiteral("Cfg"), false);
    return valor;
}

std::optional<QHash<QString, ValorCfg>> LeeClavesCfg(data::DB_Dll &db, const QString &tabla,
                                                     const QStringList &Claves)
{
    QStringList marcas;
    QVariantList valores;
    for (const QString &clave : Claves) {
        marcas << QStringLiteral("?");
        valores << clave;
    }
    ado::Recordset rs;
    db.AbrirRecordset(QStringLiteral("SELECT CLAVE, VALOR, ValorAux FROM ") + tabla
                          + QStringLiteral(" WHERE CLAVE IN (") + marcas.join(QLatin1Char(','))
                          + QLatin1Char(')'),
                      valores, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, true);
    if (rs.State() == ado::adStateClosed)
        return std::nullopt;
    QHash<QString, ValorCfg> leidos;
    for (; !rs.EOF_(); rs.MoveNext()) {
        const QString clave =
            platform::Trim(textoNoNulo(rs.value(QStringLiteral("CLAVE")))).toUpper();
        if (!leidos.contains(clave))
            leidos.insert(clave,
                          {textoNoNulo(rs.value(QStringLiteral("VALOR"))),
                           textoNoNulo(rs.value(QStringLiteral("ValorAux")))});
    }
    db.CierraRecordset(rs);
    return leidos;
}

bool FaltaTablaConfiguracion(data::DB_Dll &db, const QString &tabla)
{
    return faltaTablaConfiguracion(db, tabla);
}

} // namespace startup
