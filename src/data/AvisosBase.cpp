/*
 * Routes the database layer's questions and notices to the functions the program installs.
 * InstalaAvisosBase hands the busy, damaged and log-kept callbacks to ado::EmbeddedStore and keeps
 * the unencrypted-server one here for AvisaSinCifrado. The busy prompt is wrapped so that each
 * "give up" answer raises a counter, which CancelacionesBaseOcupada reads. SinPreguntaBaseOcupada
 * swaps in a prompt that always gives up, and puts the previous one back when it is destroyed.
 */
#include "AvisosBase.h"

#include "ConexionServidor.h"

#include "ado/EmbeddedStore.h"

#include <QStringList>

namespace data {

namespace {

int g_cancelaciones = 0;
std::function<void(const QString &)> g_sinCifrado;

} // namespace

int CancelacionesBaseOcupada()
{
    return g_cancelaciones;
}

QString TextoBaseDanada(const QString &base, const QString &archivo)
{
    return QStringLiteral("El archivo de la base de datos ") + base
        + QStringLiteral(" está dañado:\r\n\r\n") + archivo
        + QStringLiteral("\r\n\r\nPara no dañarlo más, en esta sesión no se "
                         "graba nada en esa base de datos. Cierre el programa, "
                         "restaure ese archivo desde la última copia de "
                         "seguridad y vuelva a ingresar; si no tiene una copia, "
                         "consulte a su soporte técnico antes de seguir.");
}

void AvisaSinCifrado(const QString &servidor)
{
    // Servers already told, kept for the whole process; names are trimmed and upper-cased, so "
    // srv" and "SRV" count as one.
    static QStringList avisados;
    const QString nombre = servidor.trimmed().toUpper();
    if (!g_sinCifrado || !ServidorSinCifrado(servidor) || avisados.contains(nombre))
        return;
    avisados << nombre;
    g_sinCifrado(servidor);
}

void InstalaAvisosBase(const AvisosBase &avisos)
{
    // Stays empty when no busy question is given, so the store gets an empty prompt.
    ado::EmbeddedStore::BusyPrompt ocupada;
    if (avisos.baseOcupada)
        ocupada = [pregunta = avisos.baseOcupada](const QString &base) {
            const bool reintenta = pregunta(base);
            if (!reintenta)
                ++g_cancelaciones;
            return reintenta;
        };
    ado::EmbeddedStore::setBusyPrompt(ocupada);
    ado::EmbeddedStore::setDamagedNotice(avisos.baseDanada);
    ado::EmbeddedStore::setLogKeptNotice(avisos.registroSinVolcar);
    g_sinCifrado = avisos.servidorSinCifrado;
}

SinPreguntaBaseOcupada::SinPreguntaBaseOcupada() : m_anterior(ado::EmbeddedStore::busyPrompt())
{
    // A prompt that answers "give up" at once: the wait stays short, and nobody is asked.
    ado::EmbeddedStore::setBusyPrompt([](const QString &) { return false; });
}

SinPreguntaBaseOcupada::~SinPreguntaBaseOcupada()
{
    ado::EmbeddedStore::setBusyPrompt(m_anterior);
}

} // namespace data
