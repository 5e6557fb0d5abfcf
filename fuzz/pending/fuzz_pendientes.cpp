// libFuzzer target: the replay of a stored pending-change row. Whatever a row holds, it is
// refused or read as key values; a read row gives a statement whose shape does not depend
// on the values: each value is one literal (a text or a number) beside its key column.
#include "ado/TsqlLexer.h"
#include "replication/Pendientes.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

const char *const kTablas[] = {"PLANOR",          "@ADMIN_PLANOR",
                               "PLANOR_USUARIO",  "PLANORCCOSTO_UNEG",
                               "MA_CASH_CONTROL", "TA_TAREAS"};

// The DELETE the replay runs for a change, with its values or with harmless ones.
QString borrado(const replication::CambioGuardado &c, bool placeholder)
{
    QStringList condicion;
    for (const replication::ValorClave &v : c.claves) {
        if (v.tipo == replication::ValorClave::Ninguno)
            continue;
        replication::ValorClave x = v;
        if (placeholder)
            x.valor = v.tipo == replication::ValorClave::Texto ? QStringLiteral("x")
                : v.valor.startsWith(u'-')                     ? QStringLiteral("-1")
                                                               : QStringLiteral("1");
        condicion << v.columna + QStringLiteral(" = ") + replication::LiteralDe(x);
    }
    return QStringLiteral("DELETE FROM ") + c.tabla.mid(c.tabla.indexOf(u'_') + 1)
        + QStringLiteral(" WHERE ") + condicion.join(QStringLiteral(" AND "));
}

bool forma(const QString &sql, QStringList &out)
{
    std::vector<ado::tsql::Token> tokens;
    QString error;
    if (!ado::tsql::lex(sql, tokens, error))
        return false;
    for (const ado::tsql::Token &t : tokens) {
        if (t.kind == ado::tsql::TokKind::Semi)
            return false;
        const bool valor =
            t.kind == ado::tsql::TokKind::String || t.kind == ado::tsql::TokKind::Number;
        out << (valor ? QStringLiteral("V") : t.text);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    replication::FilaPendiente f;
    f.tabla = QString::fromLatin1(kTablas[data[0] % std::size(kTablas)]);
    f.operacion = long(data[1] % 5);
    // Fields separated by "\x01": VALOR1..6, CONDICION, CLAVES; "\x02" alone is NULL.
    const QStringList campos =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2))
            .split(u'\x01');
    const auto campo = [&](int i) -> std::optional<QString> {
        if (i >= campos.size() || campos[i] == QStringLiteral("\x02"))
            return std::nullopt;
        return campos[i];
    };
    for (int i = 0; i < 6; ++i)
        f.valores[size_t(i)] = campo(i);
    f.condicion = campo(6);
    f.claves = campo(7);
    QString motivo;
    const std::optional<replication::CambioGuardado> c = replication::LeeCambioGuardado(f, motivo);
    if (!c) {
        if (motivo.isEmpty())
            __builtin_trap();
        return 0;
    }
    QStringList real, esperada;
    if (!forma(borrado(*c, true), esperada) || !forma(borrado(*c, false), real)
        || real != esperada)
        __builtin_trap();
    // A value read back is the value written again.
    for (const replication::ValorClave &v : c->claves)
        if (v.tipo == replication::ValorClave::Numero && replication::LiteralDe(v) != v.valor)
            __builtin_trap();
    return 0;
}
