#include "CodigoLibre.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "chart/AccountStore.h"

#include <QSet>

namespace accounts {

namespace {

// A number of `ancho` digits, zero-filled; false when it needs more, or when it is 99 of a
// two-digit level: a title whose two-digit suffixes reach 99 is full, 98 is the last one.
bool conAncho(qint64 n, int ancho, QString &texto)
{
    texto = QString::number(n).rightJustified(ancho, QLatin1Char('0'));
    return texto.size() == ancho && !(ancho == 2 && n >= 99);
}

} // namespace

PropuestaCodigo SiguienteCodigoLibre(const QString &titulo,
                                     const startup::EstructuraNiveles &niveles)
{
    PropuestaCodigo p;
    const QString t = titulo.trimmed();
    int nivel = -1;
    for (int k = 0; k < 6; ++k)
        if (niveles.largos[size_t(k)] == t.size() && niveles.digitos[size_t(k)] > 0)
            nivel = k;
    if (t.isEmpty() || nivel < 0)
        return p;
    // The next level that has digits (a level configured with none adds nothing).
    int ancho = 0;
    for (int k = nivel + 1; k < 6 && ancho == 0; ++k)
        ancho = niveles.digitos[size_t(k)];
    if (ancho <= 0 || ancho > 15 - t.size())
        return p;
    p.ancho = ancho;
    // The codes of the level under T lie between T0..01 and T9..9, among the deeper codes of
    // the same prefixes; the length keeps the level's own.
    const QString desde = t + QString(ancho - 1, QLatin1Char('0')) + QLatin1Char('1');
    const QString hasta = t + QString(ancho, QLatin1Char('9'));
    const int largo = int(t.size()) + ancho;
    QString sufijo;
    // Codes 1 to the highest all in use (as many as the highest number): the next one is
    // the first free, with no need to read the codes themselves.
    const auto [cuantos, mayor] = chart::AccountStore::codesSummary(desde, hasta, largo);
    bool numerico = false;
    const qint64 alto = mayor.mid(t.size()).toLongLong(&numerico);
    if (cuantos == 0 || (numerico && cuantos == alto)) {
        if (conAncho(alto + 1, ancho, sufijo)) {
            p.estado = PropuestaCodigo::Propuesto;
            p.codigo = t + sufijo;
        } else {
            p.estado = PropuestaCodigo::NivelLleno;
        }
        return p;
    }
    // A gap among them: the lowest one.
    QSet<qint64> usados;
    for (const QString &codigo : chart::AccountStore::codesBetween(desde, hasta, largo)) {
        bool ok = false;
        const qint64 n = codigo.mid(t.size()).toLongLong(&ok);
        if (ok)
            usados.insert(n);
    }
    for (qint64 n = 1; conAncho(n, ancho, sufijo); ++n) {
        if (!usados.contains(n)) {
            p.estado = PropuestaCodigo::Propuesto;
            p.codigo = t + sufijo;
            return p;
        }
    }
    p.estado = PropuestaCodigo::NivelLleno;
    return p;
}

QString SiguienteTitulo(const QString &titulo)
{
    const QString t = titulo.trimmed();
    if (t.isEmpty())
        return QString();
    return chart::AccountStore::nextTitle(t);
}

} // namespace accounts
