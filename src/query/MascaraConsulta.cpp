#include "MascaraConsulta.h"

#include "Log.h"

#include "ado/TsqlLexer.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Vb.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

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
    // Read as the other settings files are: a pipe in the file's place is not waited on,
    // and a file another user could have written is not read (the reader tells why).
    const platform::FileContent archivo = platform::readOwnFile(ruta);
    if (!archivo.ok()) {
        if (archivo.status != platform::FileStatus::Missing && archivo.refusal.isEmpty())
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

namespace {

// Words that start a statement of their own, or belong only to one (INTO makes a table of
// the rows, the OPEN... functions reach other servers): none is part of an expression.
const QSet<QString> &statementWords()
{
    static const QSet<QString> words{
        "ADD",        "ALTER",       "BACKUP",  "BEGIN",      "BREAK",        "BULK",
        "CHECKPOINT", "CLOSE",       "COMMIT",  "CONTINUE",   "CONVERSATION", "CREATE",
        "DBCC",       "DEALLOCATE",  "DECLARE", "DELETE",     "DENY",         "DISABLE",
        "DROP",       "DUMP",        "ENABLE",  "EXEC",       "EXECUTE",      "FETCH",
        "GO",         "GOTO",        "GRANT",   "IF",         "INSERT",       "INTO",
        "KILL",       "LOAD",        "MERGE",   "MOVE",       "OPEN",         "OPENDATASOURCE",
        "OPENQUERY",  "OPENROWSET",  "OPENXML", "PRINT",      "RAISERROR",    "READTEXT",
        "RECEIVE",    "RECONFIGURE", "RESTORE", "RETURN",     "REVERT",       "REVOKE",
        "ROLLBACK",   "SAVE",        "SEND",    "SET",        "SETUSER",      "SHUTDOWN",
        "THROW",      "TRUNCATE",    "UPDATE",  "UPDATETEXT", "USE",          "WAITFOR",
        "WHILE",      "WRITETEXT"};
    return words;
}

// Clauses of the statement around a mask's part: at its own level a column list or a
// condition that holds one has left its place in the statement.
const QSet<QString> &clauseWords()
{
    static const QSet<QString> words{"SELECT", "FROM",   "WHERE",     "GROUP",  "HAVING", "ORDER",
                                     "UNION",  "EXCEPT", "INTERSECT", "OPTION", "FOR",    "WITH"};
    return words;
}

using ado::tsql::Token;
using ado::tsql::TokKind;

// The tokens of a text that holds no control character, no comment and no ";"; the
// reason in `fault` otherwise.
std::vector<Token> tokensOf(const QString &text, QString &fault)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') {
            fault = QStringLiteral("a control character");
            return {};
        }
    }
    std::vector<Token> tokens;
    QString error;
    if (!ado::tsql::lex(text, tokens, error)) {
        fault = QStringLiteral("unreadable text (%1)").arg(error);
        return {};
    }
    // What lies between two tokens is blank, or it was a comment.
    qsizetype from = 0;
    for (size_t i = 0; i <= tokens.size(); ++i) {
        const qsizetype to = i < tokens.size() ? tokens[i].at : text.size();
        for (qsizetype k = from; k < to; ++k) {
            if (!text[k].isSpace() && !text[k].isNull()) {
                fault = QStringLiteral("a comment");
                return {};
            }
        }
        if (i < tokens.size()) {
            if (tokens[i].kind == TokKind::Semi) {
                fault = QStringLiteral("a \";\"");
                return {};
            }
            from = tokens[i].end;
        }
    }
    return tokens;
}

bool isWord(const Token &t, const char *word)
{
    return t.kind == TokKind::Word && t.up == QLatin1String(word);
}

// A SELECT that opens a subquery, or the next query of a set operation inside one.
bool startsSubquery(const std::vector<Token> &tokens, size_t i)
{
    if (i == 0)
        return false;
    const Token &before = tokens[i - 1];
    return before.kind == TokKind::LParen || isWord(before, "UNION") || isWord(before, "EXCEPT")
        || isWord(before, "INTERSECT")
        || (isWord(before, "ALL") && i >= 2 && isWord(tokens[i - 2], "UNION"));
}

// Walks the tokens with their parenthesis level: a statement word anywhere, a SELECT that
// opens no subquery, and what `atTop` refuses at the outer level are faults.
template <class AtTop>
QString walk(const std::vector<Token> &tokens, size_t first, AtTop atTop)
{
    int depth = 0;
    for (size_t i = first; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind == TokKind::LParen) {
            ++depth;
            continue;
        }
        if (t.kind == TokKind::RParen) {
            if (--depth < 0)
                return QStringLiteral("a \")\" that closes nothing");
            continue;
        }
        if (t.kind == TokKind::Word && statementWords().contains(t.up))
            return QStringLiteral("the statement word %1").arg(t.up);
        if (isWord(t, "SELECT") && (depth == 0 || !startsSubquery(tokens, i)))
            return QStringLiteral("a second SELECT");
        if (depth == 0) {
            const QString fault = atTop(t);
            if (!fault.isEmpty())
                return fault;
        }
    }
    return depth == 0 ? QString() : QStringLiteral("a \"(\" left open");
}

} // namespace

QString maskPartFault(const QString &text, MaskPart part)
{
    QString fault;
    const std::vector<Token> tokens = tokensOf(text, fault);
    if (!fault.isEmpty())
        return fault;
    return walk(tokens, 0, [part](const Token &t) {
        if (t.kind == TokKind::Word && clauseWords().contains(t.up))
            return QStringLiteral("the clause word %1").arg(t.up);
        // Commas part the columns; a condition is one expression.
        if (part == MaskPart::Condition && t.kind == TokKind::Comma)
            return QStringLiteral("a \",\" in the condition");
        return QString();
    });
}

QString singleSelectFault(const QString &statement)
{
    QString fault;
    const std::vector<Token> tokens = tokensOf(statement, fault);
    if (!fault.isEmpty())
        return fault;
    if (tokens.empty() || !isWord(tokens.front(), "SELECT"))
        return QStringLiteral("no SELECT at the start");
    return walk(tokens, 1, [](const Token &) { return QString(); });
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

void AvisaConsultaInvalida(const QString &tabla, const char *que, const QString &motivo)
{
    qCWarning(lcQuery).noquote() << que << "of" << tabla << "refused:" << motivo;
    platform::MsgBox(QStringLiteral("La consulta configurada para la tabla ") + tabla
                         + QStringLiteral(" no es válida"),
                     platform::vbInformation, QStringLiteral("Aviso al operador"));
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
