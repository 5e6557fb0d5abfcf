#include "MascaraConsulta.h"

#include "Log.h"

#include "platform/Files.h"
#include "platform/Vb.h"

#include <QRegularExpression>

namespace query {

namespace {

// The characters of 0x80 to 0x9F in the code page 1252; 0 where it defines none.
constexpr char16_t kAnsi80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A fixed field as text of the suite's code page.
QString campo(const QByteArray &registro, int pos, int largo)
{
    return DesdeAnsi(QByteArrayView(registro).sliced(pos, largo));
}

// Table and condition may be padded with NUL or byte 255; both go, then the blanks.
QString limpia(QString texto)
{
    texto.remove(QChar(0));
    texto.remove(QChar(0xFF));
    return platform::Trim(texto);
}

} // namespace

QString DesdeAnsi(QByteArrayView bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *c = texto.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *c++ = QChar(u >= 0x80 && u < 0xA0 && kAnsi80[u - 0x80] ? kAnsi80[u - 0x80] : u);
    }
    return texto;
}

QByteArray HaciaAnsi(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        char b = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)
            || (u >= 0x80 && u < 0xA0 && !kAnsi80[u - 0x80])) {
            b = char(u);
        } else {
            for (int i = 0; i < 32; ++i)
                if (kAnsi80[i] == u)
                    b = char(0x80 + i);
        }
        bytes.append(b);
    }
    return bytes;
}

std::optional<MascaraConsulta> BuscaMascaraConsulta(const QString &ruta, const QString &tabla)
{
    // Read as the other settings files are: a pipe in the file's place is not waited on.
    const platform::FileContent archivo = platform::readRegularFile(ruta);
    if (!archivo.ok()) {
        if (archivo.status != platform::FileStatus::Missing)
            qCWarning(lcQuery) << "query-mask file" << ruta << "is not a readable regular file";
        return std::nullopt;
    }
    const QString buscada = platform::Trim(tabla);
    const QByteArrayView todo(archivo.data);
    for (qsizetype desde = 0;; desde += kLargoRegistroMascara) {
        if (todo.size() - desde < kLargoRegistroMascara) {
            if (desde < todo.size())
                qCWarning(lcQuery) << "query-mask file" << ruta << "ends inside a record";
            return std::nullopt;
        }
        const QByteArray registro = todo.sliced(desde, kLargoRegistroMascara).toByteArray();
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

namespace {

// Walks a text outside quotes, brackets and parentheses: `alNivel` sees each character at
// the outer level with its position; false when the text does not close what it opens or
// holds a statement break or a comment outside quotes.
template <class F>
bool recorreNivel(const QString &texto, F alNivel)
{
    int parentesis = 0;
    QChar cierre; // the quote or bracket being inside, if any
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (!cierre.isNull()) {
            if (c == cierre) {
                // A doubled quote or bracket stays inside.
                if (i + 1 < texto.size() && texto[i + 1] == cierre)
                    ++i;
                else
                    cierre = QChar();
            }
            continue;
        }
        if (c == u'\'' || c == u'"') {
            cierre = c;
        } else if (c == u'[') {
            cierre = u']';
        } else if (c == u'(') {
            ++parentesis;
        } else if (c == u')') {
            if (--parentesis < 0)
                return false;
        } else if (c == u';' || (c == u'-' && texto.mid(i, 2) == QLatin1String("--"))
                   || (c == u'/' && texto.mid(i, 2) == QLatin1String("/*"))) {
            return false;
        } else if (parentesis == 0 && !alNivel(i)) {
            return true;
        }
    }
    return cierre.isNull() && parentesis == 0;
}

bool esLetra(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// The first whole word `palabra` at the outer level from `desde`, -1 when none.
qsizetype palabraAlNivel(const QString &texto, const QString &palabra, qsizetype desde)
{
    qsizetype hallada = -1;
    recorreNivel(texto, [&](qsizetype i) {
        if (i < desde || texto.mid(i, palabra.size()).compare(palabra, Qt::CaseInsensitive) != 0)
            return true;
        const bool antes = i == 0 || !esLetra(texto[i - 1]);
        const qsizetype fin = i + palabra.size();
        const bool despues = fin >= texto.size() || !esLetra(texto[fin]);
        if (!antes || !despues)
            return true;
        hallada = i;
        return false;
    });
    return hallada;
}

} // namespace

std::optional<QStringList> EntradasDeLista(const QString &lista)
{
    QStringList entradas;
    qsizetype inicio = 0;
    const bool entera = recorreNivel(lista, [&](qsizetype i) {
        if (lista[i] == u',') {
            entradas << lista.mid(inicio, i - inicio).trimmed();
            inicio = i + 1;
        }
        return true;
    });
    if (!entera)
        return std::nullopt;
    entradas << lista.mid(inicio).trimmed();
    return entradas;
}

bool EsParteDeUnaSentencia(const QString &texto)
{
    bool separador = false;
    const bool entera = recorreNivel(texto, [&](qsizetype i) {
        // A line that is only "GO" would end the batch there.
        if (texto.mid(i, 2).compare(QLatin1String("GO"), Qt::CaseInsensitive) != 0)
            return true;
        const QString antes = texto.left(i);
        const qsizetype linea = std::max(antes.lastIndexOf(u'\n'), antes.lastIndexOf(u'\r'));
        const QString despues = texto.mid(i + 2);
        const qsizetype fin = despues.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (antes.mid(linea + 1).trimmed().isEmpty()
            && (fin < 0 ? despues : despues.left(fin)).trimmed().isEmpty())
            separador = true;
        return !separador;
    });
    return entera && !separador;
}

QStringList ListaDeSeleccion(const QString &sentencia)
{
    qsizetype desde = palabraAlNivel(sentencia, QStringLiteral("SELECT"), 0);
    if (desde < 0)
        return {};
    desde += 6;
    const qsizetype hasta = palabraAlNivel(sentencia, QStringLiteral("FROM"), desde);
    if (hasta < 0)
        return {};
    QString lista = sentencia.mid(desde, hasta - desde).trimmed();
    static const QRegularExpression inicio(QStringLiteral(R"(^(?:DISTINCT\s+)?(?:TOP\s+\d+\s+)?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    lista.remove(inicio);
    return EntradasDeLista(lista).value_or(QStringList());
}

QString SinAlias(const QString &entrada)
{
    const qsizetype as = palabraAlNivel(entrada, QStringLiteral("AS"), 1);
    return as > 0 ? entrada.left(as).trimmed() : entrada.trimmed();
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
