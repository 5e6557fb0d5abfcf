#include "BasesRegistradas.h"

#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"

#include <QFileInfo>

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
    const platform::FileContent actual = platform::readRegularFile(ruta);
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
    QStringList campos;
    const qsizetype n = texto.size();
    qsizetype i = 0;
    bool finTexto = false;

    const auto finDeLinea = [&](qsizetype p) { return texto[p] == '\r' || texto[p] == '\n'; };
    // Ends a field at a comma or a line end (CR LF counts as one).
    const auto saltaSeparador = [&] {
        if (i >= n) {
            finTexto = true;
            return;
        }
        if (texto[i] == '\r' && i + 1 < n && texto[i + 1] == '\n')
            i += 2;
        else
            ++i;
    };

    while (!finTexto && i < n) {
        while (i < n && (texto[i] == ' ' || texto[i] == '\t'))
            ++i;
        QByteArray campo;
        if (i < n && texto[i] == '"') {
            ++i;
            while (i < n && texto[i] != '"')
                campo += texto[i++];
            if (i < n)
                ++i;
            // What follows the closing quote up to the separator is not part of the field.
            while (i < n && texto[i] != ',' && !finDeLinea(i))
                ++i;
        } else {
            while (i < n && texto[i] != ',' && !finDeLinea(i))
                campo += texto[i++];
        }
        saltaSeparador();
        campos << QString::fromLatin1(campo);
        if (campos.size() == 5) {
            registros.push_back({campos[0], campos[1], campos[2], campos[3], campos[4]});
            campos.clear();
        }
    }
    bool algo = false;
    for (const QString &c : campos)
        algo = algo || !platform::Trim(c).isEmpty();
    if (algo) {
        while (campos.size() < 5)
            campos << QString();
        registros.push_back({campos[0], campos[1], campos[2], campos[3], campos[4]});
    }
    return registros;
}

std::vector<BaseRegistrada> LeeBasesRegistradas()
{
    const QString ruta = RutaBases();
    // Anything but a readable regular file reads as no file: no registered connection.
    const platform::FileContent archivo = platform::readRegularFile(ruta);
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
