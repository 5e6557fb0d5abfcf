#include "GrabacionAdicional.h"

#include "DatosAdicionales.h"
#include "Log.h"

#include "chart/AccountStore.h"
#include "data/DB_Dll.h"
#include "data/ValueText.h"
#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Vb.h"
#include "replication/Pendientes.h"
#include "startup/KXStuffContable.h"
#include "suite/UtilGeneral.h"

#include <QDateTime>

#include <optional>

namespace account_detail {

namespace {

// The shared time-stamp format, as the database interface converts it.
QVariant ahora()
{
    return QVariant(*platform::DateTimeFromText(
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
}

// The price class a customer or supplier account starts with; nothing for other views.
std::optional<QString> claseDeVista(const QString &tipoVista)
{
    if (tipoVista.compare(QLatin1String("CL"), Qt::CaseInsensitive) == 0)
        return startup::Cfg(QStringLiteral("ClaseDePrecioDefault"));
    if (tipoVista.compare(QLatin1String("PR"), Qt::CaseInsensitive) == 0)
        return startup::Cfg(QStringLiteral("ClaseDePrecioDefaultCompras"));
    return std::nullopt;
}

// A field's value as the window showed it when it loaded the row (trimmed, as its boxes and
// grid cells show it).
QString comoSeMostro(const ado::Field &f)
{
    return platform::Trim(data::standardText(suite::utilGeneral().ValorNoNulo(f.Value())));
}

} // namespace

bool EsErrorConversion(const platform::VbError &e)
{
    constexpr long kErrConversion = 3421;
    return e.Number == kErrConversion || e.Number == ado::adErrConversion;
}

void AvisaErrorConversion(const QString &tag, const QString &campo)
{
    platform::MsgBox(QStringLiteral("Verifique las siguientes opciones: \n\n"
                                    "1) Ha ingresado letras donde debe ingresar numeros\n\n"
                                    "2) Debe ingresar una fecha y el formato es incorrecto\n\n"
                                    "En el campo: ")
                         + tag + u'/' + campo,
                     platform::vbCritical, QStringLiteral("Error en conversion de datos"));
}

GrabacionAdicional::GrabacionAdicional(ado::Recordset &rs, const QString &tabla)
    : m_rs(rs), m_tabla(tabla)
{
}

void GrabacionAdicional::marcaHora(bool nuevo)
{
    if (nuevo) {
        m_rs.AddNew();
        m_rs.Fields(QStringLiteral("fechahora_grabacion")).setValue(ahora());
    }
}

void GrabacionAdicional::escribeHoraModificacion(const QVariant &codigo)
{
    // Every save gives the stamp a new value: written through the record, it would be one
    // of the columns the row is found by, and any save by another user since the load
    // would refuse this one even when it changed other boxes.
    long filas = 0;
    data::gDB().gCnn().Execute(QStringLiteral("UPDATE ") + m_tabla
                                   + QStringLiteral(" SET fechahora_modificacion = ? WHERE "
                                                    "CODIGO = ?"),
                               {ahora(), codigo}, &filas);
    if (filas == 0)
        platform::VbError::raise(ado::adErrRowNotFound, QStringLiteral("ADODB"));
}

bool GrabacionAdicional::escribeCajas(const std::vector<CajaAdicional> &cajas, bool nuevo)
{
    for (const CajaAdicional &caja : cajas) {
        if (caja.campo.isEmpty() || !m_rs.hasField(caja.campo))
            continue;
        ado::Field &f = m_rs.Fields(caja.campo);
        // A box the user left as loaded keeps the stored value as it is: given again (a text
        // re-aligned to its width, an empty box over a Null) it would count as a change and
        // make the save fail over another user's change of that column.
        if (!nuevo && !caja.oculta && platform::Trim(caja.texto) == comoSeMostro(f))
            continue;
        const ColumnaDestino columna{caja.campo,  f.Type(),      f.DefinedSize(),
                                     caja.oculta, f.Precision(), f.NumericScale()};
        try {
            f.setValue(ValorDeCaja(columna, caja.texto));
        } catch (const platform::VbError &e) {
            if (!EsErrorConversion(e))
                throw;
            suite::utilGeneral().MuestraEspera(false);
            AvisaErrorConversion(caja.tag, caja.campo);
            return false;
        }
    }
    return true;
}

void GrabacionAdicional::escribeClase(const QString &codigo)
{
    const QString tipo =
        platform::Trim(chart::AccountStore::text(codigo, QStringLiteral("TIPOVISTA")));
    const std::optional<QString> clase = claseDeVista(tipo);
    if (!clase)
        return;
    // The setting as read: a missing one is the reader's single blank.
    m_rs.Fields(QStringLiteral("CLASE")).setValue(*clase);
}

void GrabacionAdicional::EscribePersonalizados(const std::vector<CeldaPersonalizada> &celdas,
                                               ado::Recordset &rs, bool soloCambiadas)
{
    // A value its column cannot take shows the dialog: 5 skips that value, any other answer
    // the remaining rows; the save goes on with what was written.
    std::vector<platform::Step> pasos;
    for (const CeldaPersonalizada &celda : celdas) {
        pasos.push_back([&rs, &celda, soloCambiadas] {
            ado::Field &f = rs.Fields(celda.columna);
            // As a box left as loaded (escribeCajas).
            if (soloCambiadas && celda.valor == comoSeMostro(f))
                return;
            f.setValue(ValorDeCelda({f.Type(), f.Precision(), f.NumericScale()}, celda.valor));
        });
    }
    platform::RunSteps(pasos, [](const platform::VbError &e) {
        return suite::utilGeneral().TrataError(e, std::nullopt, QStringLiteral("UltimoNumero$"));
    });
}

ResultadoGrabacion GrabacionAdicional::Graba(const PedidoGrabacion &pedido)
{
    ResultadoGrabacion r;
    if (!pedido.nuevo && !pedido.modificando) {
        r.limpiar = true;
        return r;
    }
    bool escribiendo = false;
    bool conversion = false;
    replication::ChangeSet cambios;
    platform::RunSteps(
        {
            [&] { marcaHora(pedido.nuevo); },
            [&] { conversion = !escribeCajas(pedido.cajas, pedido.nuevo); },
            [&] {
                if (!conversion)
                    escribeClase(pedido.codigo);
            },
            [&] {
                if (!conversion)
                    EscribePersonalizados(pedido.personalizados, m_rs, !pedido.nuevo);
            },
            [&] {
                if (conversion)
                    return;
                escribiendo = true;
                // The row and the record of what the other databases must get,
                // together.
                cambios = {};
                cambios.add(m_tabla, replication::ReplicaGraba, {pedido.codigo});
                cambios.writeWith([&] {
                    const QVariant codigo =
                        pedido.nuevo ? QVariant() : m_rs.value(QStringLiteral("CODIGO"));
                    m_rs.Update();
                    if (!pedido.nuevo)
                        escribeHoraModificacion(codigo);
                });
                r.escrito = true;
                escribiendo = false;
            },
            [&] {
                // Only a committed row reaches the other databases.
                if (r.escrito)
                    cambios.replicate();
            },
        },
        [&](const platform::VbError &e) {
            suite::utilGeneral().MuestraEspera(false);
            r.hayError = true;
            int respuesta = suite::utilGeneral().TrataError(e, std::nullopt,
                                                            QStringLiteral("ActualizarDatos"));
            // The row changed, deleted or added by another user meanwhile: once
            // told, the window shows it as it is.
            const bool otraFila =
                e.Number == ado::adErrRowNotFound || e.NativeError() == ado::nativeDuplicateKey;
            r.recargar = escribiendo && otraFila && respuesta != platform::ActionRetry;
            if (escribiendo && respuesta != platform::ActionRetry) {
                // A row that was not written is not skipped over: the save ends,
                // the window keeps the typed data and nothing is repeated
                // elsewhere.
                respuesta = 0;
                escribiendo = false;
            }
            return respuesta;
        });
    r.limpiar = r.escrito;
    if (conversion || !r.escrito) {
        r.hayError = true;
        try {
            if (m_rs.State() == ado::adStateOpen && m_rs.EditMode() != ado::adEditNone)
                m_rs.CancelUpdate();
        } catch (const platform::VbError &e) {
            qCWarning(lcAccountDetail) << "ActualizarDatos: cancel:" << e.Number << e.Description;
        }
    }
    return r;
}

ResultadoGrabacion GrabacionAdicional::Borra(bool habiaFila)
{
    ResultadoGrabacion r;
    bool borrando = false;
    replication::ChangeSet cambios;
    platform::RunSteps(
        {
            [&] {
                if (!habiaFila || m_rs.State() != ado::adStateOpen || m_rs.EOF_() || m_rs.BOF())
                    return;
                const QString codigo =
                    platform::Trim(suite::utilGeneral()
                                       .ValorNoNulo(m_rs.value(QStringLiteral("CODIGO")))
                                       .toString());
                cambios = {};
                cambios.add(m_tabla, replication::ReplicaBorra, {codigo});
                borrando = true;
                cambios.writeWith([&] { m_rs.Delete(); });
                borrando = false;
                r.escrito = true;
            },
            [&] {
                if (r.escrito)
                    cambios.replicate();
            },
        },
        [&](const platform::VbError &e) {
            suite::utilGeneral().MuestraEspera(false);
            r.hayError = true;
            const int respuesta = suite::utilGeneral().TrataError(
                e, std::nullopt, QStringLiteral("ActualizarDatos"));
            // The row changed or deleted by another user since the load: once told, the
            // window shows it as it is.
            r.recargar = borrando && e.Number == ado::adErrRowNotFound
                && respuesta != platform::ActionRetry;
            // A deletion that failed is never repeated in the other databases.
            return r.escrito || respuesta == platform::ActionRetry ? respuesta : 0;
        });
    r.limpiar = !r.recargar;
    return r;
}

} // namespace account_detail
