#include "report_tables/CondicionCuentas.h"

#include "report_tables/Comun.h"

#include "platform/Vb.h"
#include "platform/VbError.h"

#include <QStringList>

namespace report_tables {

namespace {

struct Pieza {
    enum Tipo { Palabra, Texto, Numero, Simbolo } tipo;
    QString valor;
};

[[noreturn]] void rechaza(const QString &resto, const QString &motivo)
{
    throw platform::VbError(platform::vbErrInvalidCall,
                            QStringLiteral("La condición de cuentas \"%1\" no es válida: %2")
                                .arg(resto.left(100), motivo));
}

// The readers of the pieces: each takes the piece that starts at `i` and answers where the
// next one starts.

// A quoted text, with a doubled quote inside standing for one quote.
int leeTexto(const QString &resto, int i, std::vector<Pieza> &r)
{
    const int n = int(resto.size());
    QString v;
    for (++i; i < n; ++i) {
        if (resto.at(i) != u'\'') {
            v += resto.at(i);
        } else if (i + 1 < n && resto.at(i + 1) == u'\'') {
            v += u'\'';
            ++i;
        } else {
            r.push_back({Pieza::Texto, v});
            return i + 1;
        }
    }
    rechaza(resto, QStringLiteral("falta una comilla de cierre"));
}

// Where a run of the characters `sigue` accepts, starting at `i`, ends.
int finDeSeguidos(const QString &resto, int i, bool (*sigue)(QChar))
{
    while (i < int(resto.size()) && sigue(resto.at(i)))
        ++i;
    return i;
}

bool esLetra(QChar c)
{
    return c.isLetter();
}

bool esDeNumero(QChar c)
{
    return c.isDigit() || c == u'.';
}

bool esComparador(QChar c)
{
    return c == u'<' || c == u'>' || c == u'=' || c == u'!';
}

// A comparison: its sign, with a following "=" (or "<>") as one piece.
int leeComparador(const QString &resto, int i, std::vector<Pieza> &r)
{
    const QChar c = resto.at(i);
    int j = i + 1;
    if (j < int(resto.size()) && (resto.at(j) == u'=' || (c == u'<' && resto.at(j) == u'>')))
        ++j;
    r.push_back({Pieza::Simbolo, resto.mid(i, j - i)});
    return j;
}

std::vector<Pieza> piezas(const QString &resto)
{
    std::vector<Pieza> r;
    const int n = int(resto.size());
    for (int i = 0; i < n;) {
        const QChar c = resto.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            i = leeTexto(resto, i, r);
        } else if (c.isLetter()) {
            const int j = finDeSeguidos(resto, i, esLetra);
            r.push_back({Pieza::Palabra, resto.mid(i, j - i).toUpper()});
            i = j;
        } else if (c.isDigit()) {
            const int j = finDeSeguidos(resto, i, esDeNumero);
            r.push_back({Pieza::Numero, resto.mid(i, j - i)});
            i = j;
        } else if (esComparador(c)) {
            i = leeComparador(resto, i, r);
        } else if (c == u'(' || c == u')' || c == u',') {
            r.push_back({Pieza::Simbolo, QString(c)});
            ++i;
        } else {
            rechaza(resto, QStringLiteral("el carácter '%1' no se admite").arg(c));
        }
    }
    return r;
}

} // namespace

QString condicionLista(const QString &resto, const QString &columna)
{
    const std::vector<Pieza> p = piezas(resto);
    size_t i = 0;
    const auto hay = [&](Pieza::Tipo t, const QString &v = QString()) {
        return i < p.size() && p[i].tipo == t && (v.isEmpty() || p[i].valor == v);
    };
    // A value: a quoted text or a number, kept as a text literal (codes are texts).
    const auto valor = [&]() {
        if (hay(Pieza::Texto) || hay(Pieza::Numero))
            return literal(p[i++].valor);
        rechaza(resto, QStringLiteral("se esperaba un valor"));
    };
    QString salida = QStringLiteral(" AND ") + columna + u' ';
    if (hay(Pieza::Palabra, QStringLiteral("NOT"))) {
        ++i;
        salida += QStringLiteral("NOT ");
    }
    if (hay(Pieza::Palabra, QStringLiteral("IN"))) {
        ++i;
        if (!hay(Pieza::Simbolo, QStringLiteral("(")))
            rechaza(resto, QStringLiteral("falta '(' después de IN"));
        ++i;
        QStringList valores{valor()};
        while (hay(Pieza::Simbolo, QStringLiteral(","))) {
            ++i;
            valores << valor();
        }
        if (!hay(Pieza::Simbolo, QStringLiteral(")")))
            rechaza(resto, QStringLiteral("falta ')'"));
        ++i;
        salida += QStringLiteral("IN (") + valores.join(u',') + u')';
    } else if (hay(Pieza::Palabra, QStringLiteral("LIKE"))) {
        ++i;
        salida += QStringLiteral("LIKE ") + valor();
    } else if (hay(Pieza::Palabra, QStringLiteral("BETWEEN"))) {
        ++i;
        const QString a = valor();
        if (!hay(Pieza::Palabra, QStringLiteral("AND")))
            rechaza(resto, QStringLiteral("falta AND en BETWEEN"));
        ++i;
        salida += QStringLiteral("BETWEEN ") + a + QStringLiteral(" AND ") + valor();
    } else if (hay(Pieza::Simbolo) && salida.endsWith(QLatin1String(" "))
               && !salida.endsWith(QLatin1String("NOT "))) {
        const QString op = p[i].valor == u"!=" ? QStringLiteral("<>") : p[i].valor;
        static const QStringList ops = {"=", "<>", "<", ">", "<=", ">="};
        if (!ops.contains(op))
            rechaza(resto, QStringLiteral("operador '%1'").arg(op));
        ++i;
        salida += op + u' ' + valor();
    } else {
        rechaza(resto, QStringLiteral("se esperaba IN, LIKE, BETWEEN o una comparación"));
    }
    if (i != p.size())
        rechaza(resto, QStringLiteral("sobra texto al final"));
    return salida;
}

} // namespace report_tables
