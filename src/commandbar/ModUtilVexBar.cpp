#include "ModUtilVexBar.h"
#include "commandbar/Log.h"

#include "platform/Files.h"
#include "platform/VbError.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"
#include "suite/ArchivoIni.h"
#include "suite/UtilSistema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace commandbar::ModUtilVexBar {

namespace {

QString g_lineaComando;
LectorSuite g_lectorSuite;

QString EntornoRecortado(const char *nombre)
{
    return qEnvironmentVariable(nombre).trimmed();
}

// The number a settings value begins with, as a 16-bit whole number (halves to even).
// Raises the platform's overflow error when it does not fit.
int NumeroEstilo(const QString &v)
{
    return platform::CInt(platform::Val(v));
}

} // namespace

QString AsegurarBarraFinal(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QString();
    if (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\')))
        return t;
    return t + QLatin1Char('/');
}

QString ObtieneUsuarioWindows()
{
    const QString u = EntornoRecortado("USERNAME");
    return u.isEmpty() ? QStringLiteral("DEFAULT") : u;
}

QString ObtieneNombreEquipo()
{
    return EntornoRecortado("COMPUTERNAME");
}

QString LineaComando()
{
    if (!g_lineaComando.isEmpty())
        return g_lineaComando;
    if (!QCoreApplication::instance())
        return QString();
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(QLatin1Char(' '));
}

void setLineaComando(const QString &linea)
{
    g_lineaComando = linea;
}

void setLectorSuite(LectorSuite lector)
{
    g_lectorSuite = std::move(lector);
}

QString LeeParametroLinea(const QString &clave)
{
    const QString linea = LineaComando().trimmed();
    if (linea.isEmpty())
        return QString();
    const QString key = clave.trimmed().toUpper();
    if (key.isEmpty())
        return QString();
    const int pos = linea.toUpper().indexOf(key);
    if (pos < 0)
        return QString();
    const QString resto = linea.mid(pos + key.size()).trimmed();
    if (!resto.startsWith(QLatin1Char('=')))
        return QString();
    QString valor = resto.mid(1).trimmed();
    const int pc = valor.indexOf(QLatin1Char(';'));
    if (pc >= 0)
        valor = valor.left(pc);
    valor = valor.trimmed();
    if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"'))
        && valor.endsWith(QLatin1Char('"')))
        valor = valor.mid(1, valor.size() - 2);
    return valor.trimmed();
}

QString ObtieneNombreBase()
{
    const QString v = LeeParametroLinea(QStringLiteral("@dbname"));
    if (!v.isEmpty())
        return v;
    for (const char *nombre : {"DRQ_DBNAME", "GDBNAME", "DBNAME"}) {
        const QString e = EntornoRecortado(nombre);
        if (!e.isEmpty())
            return e;
    }
    return QStringLiteral("DEFAULT");
}

QString RutaIni(const QString &archivo)
{
    const QString f = archivo.trimmed();
    if (f.isEmpty())
        return QString();
    if (f.contains(QLatin1Char('/')) || f.contains(QLatin1Char('\\')))
        return f;
    // The suite's INI object finds the name in the program folder whatever its case.
    return suite::ArchivoIni::RutaArchivo(f);
}

QString LeeIni(const QString &archivo, const QString &seccion, const QString &clave,
               const QString &defecto)
{
    const QString ruta = RutaIni(archivo);
    if (ruta.isEmpty())
        return defecto;
    QString v;
    try {
        v = suite::archivoIni().LeeValorIni(ruta, seccion, clave, QString());
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "LeeIni");
        return defecto;
    }
    // The profile reader hands back at most 1023 characters and the default for an
    // empty value.
    v = v.left(1023);
    return v.isEmpty() ? defecto : v;
}

int LeeEstiloSeccion(const QString &archivo, const QString &seccion)
{
    if (seccion.trimmed().isEmpty())
        return -1;
    const QString v = LeeIni(archivo, seccion, QStringLiteral("Styles"), QString()).trimmed();
    if (v.isEmpty())
        return -1;
    const int n = NumeroEstilo(v);
    return (n >= 0 && n <= 99) ? n : -1;
}

QString BuscaSeccionStyles(const QString &archivo)
{
    const QString ruta = RutaIni(archivo);
    if (ruta.isEmpty())
        return QString();
    // Only a regular file is read: a named pipe in its place is not waited on, nor one
    // another user could have written.
    const platform::FileContent archivoIni = platform::readOwnFile(ruta);
    if (!archivoIni.ok())
        return QString();
    QTextStream in(archivoIni.data);
    while (!in.atEnd()) {
        const QString linea = in.readLine().trimmed();
        if (linea.size() >= 3 && linea.startsWith(QLatin1Char('['))
            && linea.endsWith(QLatin1Char(']'))) {
            const QString nombre = linea.mid(1, linea.size() - 2);
            if (nombre.right(6).toUpper() == QLatin1String("STYLES"))
                return nombre;
        }
    }
    return QString();
}

QString ResuelveSeccionEstilo(const QString &archivo, const QString &usuario, const QString &base)
{
    const QString U = usuario.trimmed().toUpper();
    const QString D = base.trimmed().toUpper();
    const QString C = ObtieneNombreEquipo().toUpper();
    QStringList candidatos;
    if (!U.isEmpty()) {
        candidatos << U + QStringLiteral("Styles");
        if (!C.isEmpty())
            candidatos << C + QLatin1Char('|') + U + QStringLiteral("Styles");
    }
    if (!U.isEmpty() && !D.isEmpty()) {
        candidatos << U + QLatin1Char('_') + D + QStringLiteral("Styles");
        if (!C.isEmpty())
            candidatos << C + QLatin1Char('|') + U + QLatin1Char('_') + D
                    + QStringLiteral("Styles");
    }
    if (!D.isEmpty())
        candidatos << D + QLatin1Char('_') + D + QStringLiteral("Styles");
    for (const QString &c : candidatos) {
        if (LeeEstiloSeccion(archivo, c) >= 0)
            return c;
    }
    return BuscaSeccionStyles(archivo);
}

int MapeaEstiloSuite(int n)
{
    switch (n) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 2;
    }
}

int ObtieneEstiloBarra(const QString &usuario, const QString &base)
{
    const QString archivo = QStringLiteral("kx000pr.ini");
    QString U, D, seccion, v;
    // Each source is tried on its own: one that fails leaves the next to answer.
    try {
        U = usuario.trimmed().toUpper();
        if (U.isEmpty())
            U = ObtieneUsuarioWindows().toUpper();
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "ObtieneEstiloBarra: user");
    }
    try {
        D = base.trimmed().toUpper();
        if (D.isEmpty())
            D = ObtieneNombreBase().toUpper();
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "ObtieneEstiloBarra: database");
    }
    try {
        seccion = ResuelveSeccionEstilo(archivo, U, D);
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "ObtieneEstiloBarra: section");
    }
    try {
        if (!seccion.isEmpty())
            v = LeeIni(archivo, seccion, QStringLiteral("Styles"), QString()).trimmed();
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "ObtieneEstiloBarra: style");
    }
    if (v.isEmpty()) {
        try {
            const QString W = suite::utilSistema().NombreUsuarioWindows().trimmed().toUpper();
            const QString sec = W + QStringLiteral("Styles");
            if (g_lectorSuite)
                v = g_lectorSuite(archivo, sec, QStringLiteral("Styles"), QStringLiteral("0"));
            else
                v = suite::archivoIni().LeeValorIni(archivo, sec, QStringLiteral("Styles"),
                                                    QStringLiteral("0"));
        } catch (const platform::VbError &) {
            platform::logCaught(lcCommandbar(), "ObtieneEstiloBarra: suite style");
        }
    }
    if (v.isEmpty()) {
        try {
            v = LeeIni(archivo, QStringLiteral("UtilVexBar_") + D, QStringLiteral("Estilo"),
                       QString())
                    .trimmed();
        } catch (const platform::VbError &) {
            platform::logCaught(lcCommandbar(), "ObtieneEstiloBarra: bar style");
        }
    }
    if (v.isEmpty())
        v = QStringLiteral("4");
    int n = 0;
    try {
        n = NumeroEstilo(v);
    } catch (const platform::VbError &) {
        platform::logCaught(lcCommandbar(), "ObtieneEstiloBarra: number");
        n = 0;
    }
    return MapeaEstiloSuite(n);
}

} // namespace commandbar::ModUtilVexBar
