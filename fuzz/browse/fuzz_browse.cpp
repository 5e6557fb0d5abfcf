// libFuzzer target: the browse's statement built from typed search values. Whatever the
// user types, in whatever order of boxes and date sorts, the statement is one statement
// whose shape does not depend on the values: each value stays inside its literal.
#include "ado/TsqlLexer.h"
// The builder alone: the rest of the query library (its windows and look-ups) is not needed.
#include "query/SentenciaBusqueda.cpp"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

// Statements as the engine builds them (trusted text).
const char *const kBases[] = {
    "SELECT TOP 1000 CODIGO,DESCRIPCION FROM PLANOR  with(nolock)  ORDER BY CODIGO",
    "SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo",
    "SELECT TOP 1000 * FROM TA_CCOSTO with(nolock)  WHERE  (Dada_De_Baja = 0) ",
    "SELECT CODIGO, COUNT(*) AS N FROM PLANORCCOSTO GROUP BY CODIGO ORDER BY CODIGO",
    "SELECT PERIODO, Descripcion, [Fecha Desde] FROM MV_EJERCICIOS",
};
const char *const kColumnas[] = {"CODIGO", "DESCRIPCION", "stk_ma_articulos.[Fecha Desde]",
                                 "ISNULL(CODIGOOPCIONAL,'-')"};

struct Paso {
    int columna;
    bool ordena; // a date sort after the condition
    QString valor;
};

// What the windows do: split the statement given, add conditions, sort by a date.
QString arma(const QString &base, const std::vector<Paso> &pasos, bool placeholder)
{
    QString sql = base;
    // As the windows: split once, then the parts are the statement (the window's load adds
    // a blank to `sql`, which is never read again).
    query::SentenciaBusqueda partes = query::SentenciaBusqueda::Parte(sql + u' ');
    for (const Paso &p : pasos) {
        partes.AgregaCondicion(QString::fromLatin1(kColumnas[p.columna]),
                               placeholder ? QStringLiteral("x") : p.valor);
        if (p.ordena)
            partes.FijaOrdenFinal(QStringLiteral(" order by [Fecha Desde]"));
        sql = partes.Texto();
    }
    return sql;
}

// The tokens outside literals; literals as one mark.
bool forma(const QString &sql, QStringList &out)
{
    std::vector<ado::tsql::Token> tokens;
    QString error;
    if (!ado::tsql::lex(sql, tokens, error))
        return false;
    for (const ado::tsql::Token &t : tokens) {
        if (t.kind == ado::tsql::TokKind::Semi)
            return false;
        out << (t.kind == ado::tsql::TokKind::String ? QStringLiteral("'L'") : t.text);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString base = QString::fromLatin1(kBases[data[0] % std::size(kBases)]);
    std::vector<Paso> pasos;
    const QString resto =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Each box's text ends at a line feed; its first character picks the box and the sort.
    for (const QString &trozo : resto.split(u'\n')) {
        if (trozo.isEmpty() || pasos.size() >= 8)
            continue;
        const ushort c = trozo.at(0).unicode();
        pasos.push_back({int(c % std::size(kColumnas)), (c & 0x10) != 0, trozo.mid(1)});
    }
    if (pasos.empty())
        return 0;
    QStringList real, esperada;
    // The statement as typed must have the shape of the one with harmless values.
    if (!forma(arma(base, pasos, true), esperada))
        return 0; // a base the lexer cannot read says nothing of the values
    if (!forma(arma(base, pasos, false), real) || real != esperada)
        __builtin_trap();
    return 0;
}
