#pragma once

// What the data layer has the user asked or told about the databases it opens: another
// program holding a database locked, a damaged database file, a server reached without
// encryption. The layer shows no box for these: the program installs who asks.

#include <QString>

#include <functional>

namespace data {

struct AvisosBase {
    // "Base de datos ocupada": true when the user wants to wait again for the database
    // another program holds.
    std::function<bool(const QString &base)> baseOcupada;
    // The file of the database is damaged.
    std::function<void(const QString &base, const QString &archivo)> baseDanada;
    // A server the settings let go without encryption was opened.
    std::function<void(const QString &servidor)> servidorSinCifrado;
    // The saves of a database stayed in its side log at its close: its disk is full.
    std::function<void(const QString &base, const QString &archivo)> registroSinVolcar;
};

// Makes the database layer ask and tell the user through `avisos`.
void InstalaAvisosBase(const AvisosBase &avisos);

// While it lives, a statement that meets a database another program holds gives up after
// the first short wait without asking: for the steps whose every error is passed over.
class SinPreguntaBaseOcupada {
public:
    SinPreguntaBaseOcupada();
    ~SinPreguntaBaseOcupada();
    SinPreguntaBaseOcupada(const SinPreguntaBaseOcupada &) = delete;
    SinPreguntaBaseOcupada &operator=(const SinPreguntaBaseOcupada &) = delete;

private:
    std::function<bool(const QString &base)> m_anterior;
};

// How many times the user has answered Cancelar to the busy question: a routine that sees
// the count change while it ran knows the user stopped it, and has been told why.
int CancelacionesBaseOcupada();

// Tells, once a session for each server, that one the settings let go without encryption
// was opened; nothing when no notice is installed.
void AvisaSinCifrado(const QString &servidor);

// The damaged file's text: which file, that nothing more is written to it in this session,
// and that it must be restored from its copy.
QString TextoBaseDanada(const QString &base, const QString &archivo);
inline QString TituloBaseDanada()
{
    return QStringLiteral("Base de datos dañada");
}

} // namespace data
