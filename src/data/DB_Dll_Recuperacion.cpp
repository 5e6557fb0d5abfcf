#include "DB_Dll.h"
#include "data/Log.h"
#include "frmReconectar.h"

#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace data {

namespace {

std::function<void(int)> g_wait;
// One reconnect window for the program, loaded for each recovery and unloaded after it.
std::unique_ptr<frmReconectar> g_frmReconectar;
// How many reconnect loops run on the window: an event handler that loses the link while
// it cycles joins the same window, and only the first loop unloads it.
int g_reconectando = 0;

void espera(int ms)
{
    if (g_wait) {
        g_wait(ms);
        return;
    }
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void descargaVentana()
{
    if (g_frmReconectar) {
        g_frmReconectar->hide();
        g_frmReconectar.reset();
    }
}

} // namespace

void DB_Dll::setReconnectWait(std::function<void(int)> wait)
{
    g_wait = std::move(wait);
}

bool DB_Dll::AsegurarConexion()
{
    const QString rutina = QStringLiteral("AsegurarConexion");
    int reaperturas = 0;
    for (;;) {
        try {
            // Asked before every read: an open link is answered with one look at it.
            ado::Connection &cnn = gCnn();
            if (cnn.State() == ado::adStateOpen) {
                gOpenFlag = true;
                return true;
            }
            cnn.Open(gConnString, QString(), QString(), -1);
            gOpenFlag = gCnn().State() == ado::adStateOpen;
            return gOpenFlag;
        } catch (const platform::VbError &e) {
            int r = ManejaErrorConexion(e.Number, m_reintentosAsegurar, rutina);
            // An open that fails again after each successful reopen is reported.
            if (r == 1 && ++reaperturas > kMaxReaperturas)
                r = 0;
            if (r == 1)
                continue;
            if (r == 2)
                platform::EndProgram();
            if (r == 0 && util().TrataError(e, std::nullopt, rutina) == platform::vbRetry)
                continue;
            return false;
        }
    }
}

bool DB_Dll::ReintentaConectar()
{
    gOpenFlag = false;
    QString copia = gConnString;
    try {
        if (gCnn().State() != ado::adStateClosed)
            gCnn().Close();
    } catch (const platform::VbError &) {
        // A link already broken cannot be closed cleanly; the reopen below is what counts.
        platform::logCaught(lcData(), "ReintentaConectar: close");
    }
    try {
        if (copia.isEmpty())
            copia = gCnn().ConnectionString();
        if (copia.isEmpty())
            return false;
        if (!copia.contains(QLatin1String("Connect Timeout="), Qt::CaseInsensitive))
            copia += QStringLiteral(";Connect Timeout=5");
        gCnn().setConnectionTimeout(5);
        // The short time-out holds for the reopen only; the link then waits for its
        // statements as long as it did before (the start's 360 s on the main one). Kept for
        // good, a save taking over 10 s failed only because the link had once been lost.
        const long propio = gCnn().CommandTimeout();
        gCnn().setCommandTimeout(kTiempoReconexion);
        const auto restaura = qScopeGuard([&] { gCnn().setCommandTimeout(propio); });
        gCnn().Open(copia, QString(), QString(), -1);
        gOpenFlag = gCnn().State() == ado::adStateOpen;
        return gOpenFlag;
    } catch (const platform::VbError &) {
        gOpenFlag = false;
        return false;
    }
}

bool DB_Dll::RecuperaConexionPropia(std::unique_ptr<ado::Connection> &conexion,
                                    const QString &cadena, RecuperacionLectura &r)
{
    // The connection is lent to a data object of the moment, which reopens it as its own.
    DB_Dll enlace;
    enlace.gConnString = cadena;
    enlace.setgCnn(std::move(conexion));
    const bool abierta = enlace.recoverLostLink(r.intentos, r.reejecuciones);
    conexion = std::move(enlace.m_cnn);
    return abierta;
}

bool DB_Dll::RecuperaEnlacePerdido()
{
    qint16 intentos = 0;
    int reejecuciones = 0;
    return recoverLostLink(intentos, reejecuciones);
}

int DB_Dll::ManejaErrorConexion(long numero, qint16 &contador, const QString &rutina)
{
    if (numero != ado::adErrObjectClosed && numero != ado::adErrInvalidConnection
        && numero != ado::adErrProviderFailed)
        return 0;
    if (contador < 2) {
        ++contador;
        if (ReintentaConectar()) {
            contador = 0;
            return 1;
        }
    }
    if (!askOnLostLink) {
        // Given up without a question; the next loss is again retried silently first.
        contador = 0;
        return 3;
    }
    // A loss met while the question is on screen goes to the caller's own error dialog.
    if (m_preguntaEnPantalla)
        return 0;
    int respuesta = 0;
    {
        // The flag guards only the time the question is on screen, however it ends.
        struct Pregunta {
            bool &enPantalla;
            explicit Pregunta(bool &f) : enPantalla(f) { enPantalla = true; }
            ~Pregunta() { enPantalla = false; }
        } pregunta(m_preguntaEnPantalla);
        respuesta = platform::MsgBox(
            QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (") + gDB().gServidor
                + QStringLiteral(") \r\n\r\n¿Querés que intentemos reconectar (Sí) \r\n"
                                 "o cerrar la aplicación (No)?"),
            platform::vbCritical | platform::vbYesNo,
            QStringLiteral("Conexión a la base de datos"));
    }
    if (respuesta != platform::vbYes)
        return 2;
    if (ReconectarConDialogo(10, rutina)) {
        contador = 0;
        return 1;
    }
    return 2;
}

bool DB_Dll::ReconectarConDialogo(int intentos, const QString &rutina)
{
    // Every error inside is ignored: the next step runs.
    const auto ignora = [](auto &&paso) {
        try {
            paso();
        } catch (const platform::VbError &) {
            platform::logCaught(lcData(), "ReconectarConDialogo");
        }
    };
    // A loop started while another cycles (from an event that loop let run) cycles on the
    // same window; the first one unloads it when it ends, however it ends.
    struct Marca {
        Marca() { ++g_reconectando; }
        ~Marca()
        {
            if (--g_reconectando == 0)
                descargaVentana();
        }
    } marca;
    if (!g_frmReconectar)
        g_frmReconectar = std::make_unique<frmReconectar>();
    frmReconectar &f = *g_frmReconectar;
    bool exito = false;
    for (;;) {
        f.Cancelar = false;
        f.Reintentar = false;
        f.lblMensaje->setText(QStringLiteral("Intentando reconectar con el servidor...\n")
                              + rutina);
        f.prgIntentos->setValue(0);
        f.repaint();
        f.show();
        f.repaint();
        ignora([] { platform::DoEvents(); });
        for (int i = 1; i <= intentos; ++i) {
            if (f.Cancelar || f.Reintentar)
                break;
            f.prgIntentos->setValue(int(platform::RoundHalfEven(i * 100.0 / intentos)));
            f.CmdReintentar->setEnabled(i == intentos);
            ignora([] { platform::DoEvents(); });
            if (ReintentaConectar()) {
                exito = true;
                break;
            }
            ignora([] { espera(500); });
            ignora([] { platform::DoEvents(); });
        }
        if (f.Cancelar)
            return exito;
        if (gOpenFlag)
            return true;
        intentos = 10;
        f.prgIntentos->setValue(0);
    }
}

} // namespace data
