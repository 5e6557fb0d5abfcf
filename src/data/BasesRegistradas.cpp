#include "BasesRegistradas.h"

#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"

#include <QFileInfo>

#include <algorithm>

namespace data {

namespace {

// The file is in the system's single-byte code page, which Latin-1 stands for here.
QByteArray aTexto(const QString &s)
{
    return s.toLatin1();
}

// A value the file cannot hold as one field: it would shift every later field of the file.
bool rompeCampo(const QString &valor)
{
    if (valor.contains(QLatin1Char(',')) || valor.contains(QLatin1Char('\r'))
        || valor.contains(QLatin1Char('\n')) || valor.startsWith(QLatin1Char('"')))
        return true;
    for (const QChar c : valor)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// The fields of the file as the platform's comma-separated input reads them: blanks before
// a field are skipped; a field in double quotes is read up to the next quote, commas
// included, and what follows that quote up to the separator is dropped; a comma or a line
// end (CR LF counting as one) ends a field.
class LectorCampos {
public:
    explicit LectorCampos(const QByteArray &texto) : m_texto(texto) {}

    bool quedan() const { return m_i < m_texto.size(); }

    QString siguiente()
    {
        while (quedan() && (m_texto[m_i] == ' ' || m_texto[m_i] == '\t'))
            ++m_i;
        const QByteArray campo = quedan() && m_texto[m_i] == '"' ? citado() : llano();
        saltaSeparador();
        return QString::fromLatin1(campo);
    }

private:
    bool finDeCampo() const
    {
        const char c = m_texto[m_i];
        return c == ',' || c == '\r' || c == '\n';
    }

    QByteArray llano()
    {
        QByteArray campo;
        while (quedan() && !finDeCampo())
            campo += m_texto[m_i++];
        return campo;
    }

    QByteArray citado()
    {
        QByteArray campo;
        ++m_i;
        while (quedan() && m_texto[m_i] != '"')
            campo += m_texto[m_i++];
        if (quedan())
            ++m_i;
        while (quedan() && !finDeCampo())
            ++m_i;
        return campo;
    }

    void saltaSeparador()
    {
        if (!quedan())
            return;
        const bool crlf =
            m_texto[m_i] == '\r' && m_i + 1 < m_texto.size() && m_texto[m_i + 1] == '\n';
        m_i += crlf ? 2 : 1;
    }

    const QByteArray &m_texto;
    qsizetype m_i = 0;
};

// A record from its fields; a last line cut short lacks some, which read as empty.
BaseRegistrada registroDe(QStringList campos)
{
    while (campos.size() < 5)
        campos << QString();
    return {campos[0], campos[1], campos[2], campos[3], campos[4]};
}

} // namespace

QString RutaBases()
{
    return suite::utilGeneral().AgregaBarra(platform::ProgramFolder())
        + QStringLiteral("BASES.TXT");
}

bool ExisteArchivo(const QString &ruta)
{
    // Only a regular file counts: opening a named pipe to test it would wait for a writer.
    return platform::regularFileStamp(ruta) && QFileInfo(ruta).isReadable();
}

QString NombreBaseRegistrada(const QString &dbName, const QString &servidor)
{
    QString srv = platform::Trim(servidor).toUpper();
    const int dosPuntos = srv.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0)
        srv = srv.left(dosPuntos);
    return platform::Trim(dbName).toUpper() + QStringLiteral(" / ") + srv;
}

void AgregaBaseRegistrada(const QString &Nombre, const QString &DBName, const QString &Usuario,
                          const QString &Password, const QString &Servidor,
                          const QString &Instancia, bool &EsOracle)
{
    const QString sufijo =
        Instancia.isEmpty() ? QString() : QStringLiteral("/") + Instancia + QStringLiteral(":");
    QString servidor = Servidor;
    if (EsOracle)
        servidor = QLatin1Char('#') + servidor;

    const QString guardada = platform::Trim(suite::utilGeneral().CodificaClave(Password));
    const QStringList campos{platform::Trim(Nombre), platform::Trim(DBName),
                             platform::Trim(Usuario), guardada, platform::Trim(servidor) + sufijo};
    for (const QString &campo : campos) {
        if (rompeCampo(campo))
            throw platform::VbError(
                5,
                QStringLiteral("Los datos de la conexion no pueden contener comas, comillas "
                               "al comienzo ni saltos de linea"),
                QStringLiteral("AgregaBaseRegistrada"));
    }

    const QString ruta = RutaBases();
    // A file another user could have written is not added to: the new line, its password
    // included, would go where that user reads it.
    const platform::FileContent actual = platform::readOwnFile(ruta);
    if (!actual.refusal.isEmpty())
        throw platform::VbError(75, actual.refusal, QStringLiteral("AgregaBaseRegistrada"));
    if (actual.status != platform::FileStatus::Ok
        && actual.status != platform::FileStatus::Missing)
        throw platform::VbError(75,
                                QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta);
    const QByteArray &previo = actual.data;
    // A last line without its line end gets one first, so the new record is a line of its
    // own; a last line of blanks only may take the record (blanks before a field are read
    // past).
    const int ultimo = previo.lastIndexOf("\r\n");
    const QByteArray cola = ultimo < 0 ? previo : previo.mid(ultimo + 2);
    const bool abreLinea = !platform::Trim(QString::fromLatin1(cola)).isEmpty();

    QByteArray linea;
    if (abreLinea)
        linea += '\r';
    linea += aTexto(campos.join(QLatin1Char(','))) + "\r\n";
    // A record that fails half-way (a full disk) is taken back whole.
    const platform::FileWrite appended = platform::appendToFile(ruta, linea);
    if (!appended.ok)
        throw platform::VbError(75, appended.error, QStringLiteral("AgregaBaseRegistrada"));
}

std::vector<BaseRegistrada> LeeRegistros(const QByteArray &texto)
{
    std::vector<BaseRegistrada> registros;
    LectorCampos lector(texto);
    QStringList campos;
    while (lector.quedan()) {
        campos << lector.siguiente();
        if (campos.size() == 5) {
            registros.push_back(registroDe(campos));
            campos.clear();
        }
    }
    const bool algo = std::any_of(campos.cbegin(), campos.cend(),
                                  [](const QString &c) { return !platform::Trim(c).isEmpty(); });
    if (algo)
        registros.push_back(registroDe(campos));
    return registros;
}

std::vector<BaseRegistrada> LeeBasesRegistradas()
{
    const QString ruta = RutaBases();
    // Anything but a readable regular file of the user's own reads as no file: no
    // registered connection (a refused file is told by the reader).
    const platform::FileContent archivo = platform::readOwnFile(ruta);
    if (!archivo.ok())
        return {};
    return LeeRegistros(archivo.data);
}

QStringList NombresBasesRegistradas()
{
    QStringList nombres;
    for (const BaseRegistrada &r : LeeBasesRegistradas())
        if (!platform::Trim(r.nombre).isEmpty())
            nombres << r.nombre;
    return nombres;
}

std::optional<BaseRegistrada> BuscaBaseRegistrada(const QString &nombre)
{
    const QString buscado = platform::Trim(nombre);
    for (BaseRegistrada r : LeeBasesRegistradas()) {
        if (platform::Trim(r.nombre) == buscado) {
            r.password = suite::utilGeneral().DecodificaClave(r.password);
            return r;
        }
    }
    return std::nullopt;
}

} // namespace data
