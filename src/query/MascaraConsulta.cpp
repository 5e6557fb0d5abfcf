#include "MascaraConsulta.h"

#include "Log.h"

#include "platform/Vb.h"

#include <QFile>
#include <QRegularExpression>

namespace query {

namespace {

// A fixed field as text of the system's single-byte code page.
QString campo(const QByteArray &registro, int pos, int largo)
{
    return QString::fromLatin1(registro.constData() + pos, largo);
}

// Table and condition may be padded with NUL or byte 255; both go, then the blanks.
QString limpia(QString texto)
{
    texto.remove(QChar(0));
    texto.remove(QChar(0xFF));
    return platform::Trim(texto);
}

} // namespace

std::optional<MascaraConsulta> BuscaMascaraConsulta(const QString &ruta, const QString &tabla)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString buscada = platform::Trim(tabla);
    for (;;) {
        const QByteArray registro = archivo.read(kLargoRegistroMascara);
        if (registro.size() < kLargoRegistroMascara) {
            if (!registro.isEmpty())
                qCWarning(lcQuery) << "query-mask file" << ruta << "ends inside a record";
            return std::nullopt;
        }
        const QString clave = limpia(campo(registro, kPosTabla, kLargoTabla));
        if (clave.compare(buscada, Qt::CaseInsensitive) != 0)
            continue;
        return MascaraConsulta{clave, platform::Trim(campo(registro, kPosCampos, kLargoCampos)),
                               limpia(campo(registro, kPosCondicion, kLargoCondicion))};
    }
}

bool EsIdentificadorSimple(const QString &nombre)
{
    static const QRegularExpression parte(
        QStringLiteral(R"((?:[A-Za-z_@#][A-Za-z0-9_@#$]*|\[[^\]\x00]+\]))"));
    static const QRegularExpression completo(
        QStringLiteral(R"(^%1(?:\.%1)*$)").arg(parte.pattern()));
    return completo.match(nombre).hasMatch();
}

bool EsColumnaSimple(const QString &columna)
{
    const QString c = columna.trimmed();
    if (c == QLatin1String("*"))
        return true;
    const QStringList palabras = c.split(u' ', Qt::SkipEmptyParts);
    if (palabras.size() == 1)
        return EsIdentificadorSimple(palabras[0]);
    if (palabras.size() == 2)
        return EsIdentificadorSimple(palabras[0]) && EsIdentificadorSimple(palabras[1]);
    return palabras.size() == 3
        && palabras[1].compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0
        && EsIdentificadorSimple(palabras[0]) && EsIdentificadorSimple(palabras[2]);
}

QString NombreEnSentencia(const QString &nombre)
{
    if (EsIdentificadorSimple(nombre))
        return nombre;
    QString n = nombre;
    n.replace(u']', QLatin1String("]]"));
    return u'[' + n + u']';
}

} // namespace query
