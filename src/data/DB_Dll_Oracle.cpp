#include "DB_Dll.h"
#include "OracleDicc.h"

#include "platform/Vb.h"

#include <QSet>

#include <array>

namespace data {

namespace {

using platform::InStr;
using platform::Replace;

const QString kFormato = QStringLiteral("'DD/MM/YYYY'");

[[noreturn]] void argumentoInvalido()
{
    platform::VbError::raise(platform::vbErrInvalidCall, QStringLiteral("DB_Dll"));
}

// 1-based Mid with the platform's rules for a start inside the text.
QString mid(const QString &text, int start, int length = -1)
{
    return length < 0 ? text.mid(start - 1) : text.mid(start - 1, length);
}

// Row limit: "TOP n" moves behind the conditions as ROWNUM, before GROUP BY or ORDER BY.
QString limiteFilas(const QString &valor)
{
    const int p = InStr(valor, QStringLiteral("top"));
    const QString antes = valor.left(p - 1);
    const QString resto = platform::Trim(mid(valor, p + 3));
    const int blanco = InStr(resto, QStringLiteral(" "));
    if (blanco == 0)
        argumentoInvalido();
    const QString n = resto.left(blanco - 1);
    QString cuerpo = mid(resto, blanco + 1);
    QString grupo;
    QString orden;
    if (const int g = InStr(valor, QStringLiteral(" GROUP BY ")); g > 0)
        grupo = mid(valor, g);
    else if (const int o = InStr(valor, QStringLiteral("ORDER BY ")); o > 0)
        orden = mid(valor, o);
    const QString limite = InStr(valor, QStringLiteral(" WHERE ")) == 0
        ? QStringLiteral(" WHERE ROWNUM <= ") + n
        : QStringLiteral(" AND ROWNUM <= ") + n;
    cuerpo = Replace(cuerpo, platform::Trim(grupo), QStringLiteral(" "));
    cuerpo = Replace(cuerpo, platform::Trim(orden), QStringLiteral(" "));
    return antes + u' ' + cuerpo + u' ' + limite + u' ' + grupo + u' ' + orden;
}

// Quoted dates become TO_DATE calls with the day-first format.
QString literalesFecha(const QString &texto)
{
    QString copia = texto;
    QSet<QString> vistos;
    int pos = 1;
    for (;;) {
        const int abre = InStr(texto, QStringLiteral("'"), pos);
        if (abre == 0)
            break;
        const int cierra = InStr(texto, QStringLiteral("'"), abre + 1);
        if (cierra == 0)
            argumentoInvalido();
        const QString literal = mid(texto, abre + 1, cierra - abre - 1);
        // The same literal replaced twice would only be unwrapped again below.
        if (!vistos.contains(literal)) {
            vistos.insert(literal);
            if (const auto fecha = platform::DateFromText(literal)) {
                copia = Replace(copia, u'\'' + literal + u'\'',
                                QStringLiteral("TO_DATE('")
                                    + fecha->toString(QStringLiteral("dd/MM/yyyy"))
                                    + QStringLiteral("',") + kFormato + u')');
            }
        }
        pos = cierra + 1;
    }
    while (copia.contains(QStringLiteral("TO_DATE(TO_DATE("), Qt::CaseInsensitive)) {
        copia = Replace(copia, QStringLiteral("TO_DATE(TO_DATE("), QStringLiteral("TO_DATE("));
        copia = Replace(copia, kFormato + QStringLiteral("),") + kFormato + u')', kFormato + u')');
    }
    return copia;
}

// Empty texts compared after WHERE become IS NULL.
QString textosVacios(QString texto)
{
    for (const char *igual : {"= ''", "=''"}) {
        const int p = InStr(texto, QStringLiteral("WHERE "));
        if (p == 0)
            return texto;
        texto = texto.left(p - 1)
            + Replace(mid(texto, p), QLatin1String(igual), QStringLiteral(" IS NULL "));
    }
    return texto;
}

// Style 103 of a conversion that became TO_CHAR turns into the DD/MM/YYYY format.
QString estiloFecha(QString texto)
{
    int pos = 1;
    for (;;) {
        const int q = InStr(texto, QStringLiteral("103"), pos);
        if (q == 0)
            break;
        const qsizetype k = texto.lastIndexOf(u'(', q - 1) + 1; // 1-based, 0 when none
        if (k >= 8
            && texto.mid(k - 8, 8).compare(QLatin1String("TO_CHAR("), Qt::CaseInsensitive) == 0)
            texto = texto.left(q - 1) + kFormato + mid(texto, q + 3);
        pos = q + 3;
    }
    return texto;
}

} // namespace

QString oracleTranslate(const QString &valor)
{
    if (suite::UtilGeneral().CuentaPalabras(valor) < 2)
        return valor.compare(QLatin1String("LEN"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("LENGTH")
            : valor;

    QString t = valor;
    if (InStr(t, QStringLiteral("top ")) > 0)
        t = limiteFilas(t);
    for (const char *len : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
        t = Replace(t, QLatin1String(len), QStringLiteral(" LENGTH("));
    t.replace(u'[', u'"');
    t.replace(u']', u'"');
    t = literalesFecha(t);
    t = Replace(t, QStringLiteral("Charindex"), QStringLiteral("InStr"));
    t = Replace(t, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    t = Replace(t, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    t = textosVacios(t);
    t = estiloFecha(t);
    t = Replace(t, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
    t = Replace(t, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
    return t;
}

QString DB_Dll::ORACLE_Dicc(const QString &Valor) const
{
    if (!gConnString.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive))
        return Valor;
    return oracleTranslate(Valor);
}

QString DB_Dll::QuitaSentenciasSQLServer(QString &sentencia) const
{
    if (sentencia.contains(QLatin1String("SET NOCOUNT"), Qt::CaseInsensitive)
        || sentencia.contains(QLatin1String("IF NOT EXIST"), Qt::CaseInsensitive))
        sentencia.clear();
    return sentencia;
}

void DB_Dll::EjecutaScriptOracle(QString &script, long &recordsAffected)
{
    static const std::array<const char *, 12> kPalabras = {
        "INSERT ",         "DELETE ", "UPDATE ",  "CREATE ",      "DROP ",    "ALTER ",
        "SET TRANSACTION", "COMMIT",  "ROLLBACK", "IF NOT EXIST", "IF EXIST", "GRANT ",
    };
    static const std::pair<const char *, const char *> kNormaliza[] = {
        {"SET NOCOUNT ON", ""},
        {"SET NOCOUNT OFF", ""},
        {" GO ", " "},
        {"\r\nGO ", " "},
        {"\r\nGO\r\n", " "},
        {"\r", " "},
        {"BEGIN TRANSACTION", "SET TRANSACTION"},
        {"BEGIN TRANS", "SET TRANSACTION"},
        {"COMMIT TRANSACTION", "COMMIT"},
        {"COMMIT TRANS", "COMMIT"},
        {"ROLLBACK TRANSACTION", "ROLLBACK"},
        {"ROLLBACK TRANS", "ROLLBACK"},
    };
    for (const auto &[buscado, reemplazo] : kNormaliza)
        script = Replace(script, QLatin1String(buscado), QLatin1String(reemplazo));

    const auto primera = [&](int desde) {
        int menor = 0;
        for (const char *palabra : kPalabras) {
            const int p = InStr(script, QLatin1String(palabra), desde);
            if (p > 0 && (menor == 0 || p < menor))
                menor = p;
        }
        return menor;
    };

    for (;;) {
        const int inicio = primera(1);
        if (inicio == 0)
            break;
        const int siguiente = primera(inicio + 1);
        const int fin = siguiente > 0 ? siguiente - 1 : int(script.size());
        const QString sentencia = platform::Trim(mid(script, inicio, fin - inicio + 1));
        if (sentencia.compare(QLatin1String("SET TRANSACTION"), Qt::CaseInsensitive) == 0) {
            gCnn().BeginTrans();
        } else if (sentencia.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) {
            gCnn().CommitTrans();
        } else if (sentencia.compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0) {
            gCnn().RollbackTrans();
        } else {
            QString traducida = ORACLE_Dicc(sentencia);
            QuitaSentenciasSQLServer(traducida);
            if (!platform::Trim(traducida).isEmpty()) {
                long afectados = 0;
                gCnn().Execute(traducida, &afectados, -1);
                recordsAffected += afectados;
            }
        }
        // Only now: on a failure the script still holds the failing statement and the rest.
        script = mid(script, fin + 1);
    }

    // The class's own bookkeeping of its connection: a script that ran leaves no lone
    // informational entry behind (no caller reads the collection to learn of a failure).
    ado::Errors &errores = gCnn().errors();
    if (errores.Count() == 1 && errores.Item(0).Number == 265929)
        errores.Clear();
}

} // namespace data
