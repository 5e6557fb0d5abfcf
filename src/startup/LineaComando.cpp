// The command-line switches and the small conversions of the start-up module: no database.

#include "KXStuffContable.h"

#include "platform/Vb.h"

namespace startup {

namespace {
QString g_lineaComando;
} // namespace

void FijaLineaComando(const QString &lineaComando)
{
    g_lineaComando = lineaComando;
}

QString LineaComando()
{
    return g_lineaComando;
}

QString LeeParametro(const QString &lineaComando, const QString &nombre)
{
    const int p = platform::InStr(lineaComando, nombre);
    if (p == 0)
        return QString();
    const int fin = platform::InStr(lineaComando, QStringLiteral(";"), p);
    if (fin == 0)
        return QString();
    const int desde = p + int(nombre.size());
    // A value can hold neither "=" nor ";": the "=" go wherever they stand.
    QString valor = fin > desde ? lineaComando.mid(desde - 1, fin - desde) : QString();
    valor.remove(QLatin1Char('='));
    return platform::Trim(valor);
}

ParametrosLinea LeeParametros(const QString &lineaComando)
{
    ParametrosLinea p;
    p.parametroAdicional = LeeParametro(lineaComando, QStringLiteral("@ParametroAdicional"));
    p.menu = LeeParametro(lineaComando, QStringLiteral("@Menu"));
    p.servidor = LeeParametro(lineaComando, QStringLiteral("@Server"));
    p.dbName = LeeParametro(lineaComando, QStringLiteral("@DbName"));
    p.usuario = LeeParametro(lineaComando, QStringLiteral("@Usuario"));
    p.password = LeeParametro(lineaComando, QStringLiteral("@Password"));
    p.usuarioLogeado = LeeParametro(lineaComando, QStringLiteral("@UsuarioLogeado"));
    p.caja = LeeParametro(lineaComando, QStringLiteral("@Caja"));
    if (p.usuarioLogeado.isEmpty())
        p.usuarioLogeado = p.usuario;
    return p;
}

bool EsVerdadero(const QString &texto)
{
    const QString t = texto.toUpper();
    return !(t == QLatin1String("FALSE") || t == QLatin1String("FALSO")
             || t == QLatin1String("0"));
}

QString FormatoFecha()
{
    return QStringLiteral("dd/mm/yy");
}

QString FormatoHora()
{
    return QStringLiteral("hh:mm");
}

QString FormatoFechaHora()
{
    return QStringLiteral("dd/mm/yy hh:mm");
}

QString QuitaHastaBarra(const QString &texto)
{
    const int p = int(texto.indexOf(QLatin1Char('/')));
    return p < 0 ? texto : texto.mid(p + 1);
}

} // namespace startup
