#include "CodigoLibre.h"

#include "Log.h"
#include "RegistroCuenta.h"

#include "data/DB_Dll.h"
#include "data/SqlText.h"

#include <QSet>

namespace accounts {

namespace {

// The first value of a one-column query, empty when there is no row.
QString primerValor(const QString &sql)
{
    data::DB_Dll &db = data::gDB();
    ado::Recordset rs;
    db.AbrirRecordset(sql, rs);
    QString valor;
    if (rs.State() == ado::adStateOpen && !rs.EOF_())
        valor = NuloComoVacio(rs.Fields(0).Value()).trimmed();
    db.CierraRecordset(rs);
    return valor;
}

// A number of `ancho` digits, zero-filled; false when it needs more.
bool conAncho(qint64 n, int ancho, QString &texto)
{
    texto = QString::number(n).rightJustified(ancho, QLatin1Char('0'));
    return texto.size() == ancho;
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
    const QString desde = t + QString(ancho, QLatin1Char('0'));
    const QString hasta = t + QString(ancho, QLatin1Char('9'));
    // Codes of the title's children and their descendants lie between T00.. and T99..;
    // the highest one's first digits after T name the last child in use.
    const QString alto = primerValor(QStringLiteral("SELECT MAX(CODIGO) FROM PLANOR WHERE CODIGO >= ")
                                     + data::quotedLiteral(desde) + QStringLiteral(" AND CODIGO <= ")
                                     + data::quotedLiteral(hasta));
    bool numerico = true;
    qint64 ultimo = 0;
    if (!alto.isEmpty())
        ultimo = alto.mid(t.size(), ancho).toLongLong(&numerico);
    QString sufijo;
    // Codes are stored trimmed, so one past the highest code of the range is in no row.
    if (numerico && conAncho(ultimo + 1, ancho, sufijo)) {
        p.estado = PropuestaCodigo::Propuesto;
        p.codigo = t + sufijo;
        return p;
    }
    // The last code of the level is in use: the lowest one left free, if any.
    QSet<qint64> usados;
    {
        data::DB_Dll &db = data::gDB();
        ado::Recordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT CODIGO FROM PLANOR WHERE CODIGO >= ")
                              + data::quotedLiteral(desde) + QStringLiteral(" AND CODIGO <= ")
                              + data::quotedLiteral(hasta),
                          rs);
        for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
            const QString c = NuloComoVacio(rs.Fields(0).Value()).trimmed();
            if (c.size() == t.size() + ancho) {
                bool ok = false;
                const qint64 n = c.mid(t.size()).toLongLong(&ok);
                if (ok)
                    usados.insert(n);
            }
        }
        db.CierraRecordset(rs);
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

} // namespace accounts
