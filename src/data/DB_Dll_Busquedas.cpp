/*
 * Builds and runs the table look-ups and aggregates of DB_Dll: whether a row exists, one column of
 * the first matching row, and the largest or smallest value of a column. The helpers in the
 * anonymous namespace turn a type code into a class that decides how the searched value is written
 * into the statement. The look-ups run as step lists through platform::RunSteps, and each error
 * goes to recuperaLookUp. That function reopens a lost link or asks the operator, and returns
 * retry, next or 0. The aggregates open their recordset directly, so an error reaches the caller.
 */
#include "DB_Dll.h"
#include "SqlText.h"
#include "ValueText.h"

#include "platform/Dialogs.h"
#include "platform/ErrorSteps.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"

namespace data {

namespace {

using platform::Trim;

enum class Clase { Texto, Fecha, Numero, Otro };

// The code is read as text, trimmed and parsed as a number: " 8 " gives Texto, 7 gives Fecha, and
// 3, 4 or 5 give Numero; an unparsable or empty code, or any other number, gives Otro.
Clase claseDe(const QVariant &tipodato)
{
    bool ok = false;
    const double n = tipodato.toString().trimmed().toDouble(&ok);
    if (!ok)
        return Clase::Otro;
    if (n == 8)
        return Clase::Texto;
    if (n == 7)
        return Clase::Fecha;
    if (n == 3 || n == 5 || n == 4)
        return Clase::Numero;
    return Clase::Otro;
}

// A date value as a literal: one already quoted (quotes inside doubled) stands as it is,
// a date text becomes the suite's date literal; anything else is refused, so no text of
// the value can become part of the statement.
QString literalFecha(const QString &valor)
{
    const QString v = Trim(valor);
    // Quote check: for 'a''b' the inner a''b loses its doubled quotes and has no quote left, so it
    // is returned as is; 'a'b' keeps a lone quote and must parse as a date instead.
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\'')
        && !v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QString()).contains(u'\''))
        return v;
    if (platform::DateTimeFromText(v))
        return suite::UtilGeneral().FechaSQL(v);
    throw platform::VbError(platform::vbErrTypeMismatch,
                            QStringLiteral("El valor buscado no es una fecha: ") + v,
                            QStringLiteral("DB_Dll"));
}

// The value compared with the key column, for the date, number and other codes.
QString valorClave(Clase clase, const QString &valor)
{
    switch (clase) {
    case Clase::Fecha:
        // A trailing space follows the date literal.
        return literalFecha(valor) + u' ';
    case Clase::Numero:
        return leadingNumberText(valor);
    default:
        // A value of any other kind would enter the statement unchanged; it goes in as a
        // quoted literal instead, as every value from outside the statement does: written
        // bare, a typed value (a code, a name) would become part of the statement's text.
        return quotedLiteral(valor);
    }
}

// A condition that already holds " WHERE " (any case, spaces on both sides) gets only a space
// before it; any other condition gets " WHERE ".
QString union_(const QString &condicion)
{
    return condicion.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive)
        ? QStringLiteral(" ")
        : QStringLiteral(" WHERE ");
}

QString sentenciaExiste(bool st, const QString &tabla, const QString &valor, const QString &campo,
                        const QVariant &tipodato, const QString &condicion)
{
    const QString inicio =
        st ? QStringLiteral("SELECT * FROM ") : QStringLiteral("SELECT TOP 1 * FROM ");
    // With a condition given, the statement is the table plus that condition alone; campo, valor
    // and the type code are not used at all.
    if (!condicion.isEmpty())
        return inicio + tabla
            + (st ? QStringLiteral(" with(nolock)  ") : QStringLiteral(" with(nolock) "))
            + union_(condicion) + condicion;
    const Clase clase = claseDe(tipodato);
    // Text keys are quoted. The variant without the st flag also trims both the column and the
    // value, so 'ab ' matches a stored ' ab'.
    if (clase == Clase::Texto) {
        if (st)
            return inicio + tabla + QStringLiteral(" with(nolock)   WHERE ") + campo
                + QStringLiteral(" =") + quotedLiteral(valor);
        return QStringLiteral("SELECT TOP 1  * FROM ") + tabla
            + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + campo + QStringLiteral(")) =")
            + quotedLiteral(Trim(valor));
    }
    return inicio + tabla
        + (st ? QStringLiteral(" with(nolock)   WHERE ") : QStringLiteral(" with(nolock)  WHERE "))
        + campo + QStringLiteral(" = ") + valorClave(clase, valor);
}

QString sentenciaDatos(const QString &tabla, const QString &valor, const QString &campo,
                       const QVariant &tipodato, const QString &condicion, bool usaTrim)
{
    QString s = QStringLiteral("SELECT TOP 1 * FROM ") + tabla;
    const Clase clase = claseDe(tipodato);
    // Always TOP 1. UsaTrim only matters for text keys, where it trims both the column and the
    // value before comparing.
    if (clase == Clase::Texto && usaTrim)
        s += QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + campo + QStringLiteral(")) =")
            + quotedLiteral(Trim(valor)) + u' ';
    else if (clase == Clase::Texto)
        s += QStringLiteral(" with(nolock)  WHERE ") + campo + QStringLiteral(" =")
            + quotedLiteral(valor) + u' ';
    else
        // A date key goes in as the other look-ups write it, not between #...# marks: those
        // are the desktop-file engine's date delimiters, a syntax error on SQL Server and on
        // the embedded engine, so every date look-up would fail.
        s += QStringLiteral(" with(nolock)  WHERE ") + campo + QStringLiteral(" = ")
            + valorClave(clase, valor);
    // A condition that trims to empty is appended unchanged; any other condition is joined with
    // AND after the key comparison.
    return s + (Trim(condicion).isEmpty() ? condicion : QStringLiteral(" AND ") + condicion);
}

} // namespace

// The guard of the three look-ups: a lost link is reopened and the step run again (a
// bounded number of times); anything else asks Abort, Retry or Ignore. A read that fails
// because the open before it gave up is judged by the open's failure.
int DB_Dll::recuperaLookUp(const platform::VbError &error, DB_Dll &duena, qint16 &contador,
                           int &reejecuciones, bool datosTabla,
                           const std::optional<platform::VbError> &aperturaFallida)
{
    // An error that carries no provider text, while an earlier open failed, is judged by that
    // open's failure.
    const platform::VbError &causa =
        error.Provider.empty() && aperturaFallida ? *aperturaFallida : error;
    const bool perdida = causa.kind() == platform::VbError::Kind::LinkLost;
    // Reopening is tried only for a lost link, and only until reejecuciones passes
    // kMaxReaperturas; the counter lives in the caller for the whole look-up. Any other case ends
    // in the message box.
    if (perdida && ++reejecuciones <= kMaxReaperturas) {
        duena.ReintentaConectar();
        if (duena.gOpenFlag) {
            // Each path retries the step only while contador, kept by the caller, stays under 3;
            // past that it falls through to the message box.
            if (++contador < 3)
                return platform::ActionRetry;
        } else if (!datosTabla) {
            // Existence checks loop until the link is back; an answer other than Yes ends the
            // program.
            for (;;) {
                duena.ReintentaConectar();
                if (duena.gOpenFlag)
                    break;
                if (preguntaConexionPerdida() != platform::vbYes)
                    platform::EndProgram();
            }
            if (++contador < 3)
                return platform::ActionRetry;
        } else {
            // DatosTabla keeps reopening with no question until contador reaches 3, then asks on
            // every failed attempt.
            for (;;) {
                duena.ReintentaConectar();
                if (duena.gOpenFlag)
                    return platform::ActionRetry;
                if (++contador >= 3 && preguntaConexionPerdida() != platform::vbYes)
                    platform::EndProgram();
            }
        }
    }
    // Abort returns 0, Retry reruns the step, and Ignore moves on to the next step.
    const int r =
        platform::MsgBox(error.Description, platform::vbAbortRetryIgnore | platform::vbCritical,
                         QStringLiteral("Aviso al Operador"));
    if (r == platform::vbRetry)
        return platform::ActionRetry;
    if (r == platform::vbIgnore)
        return platform::ActionNext;
    return 0;
}

bool DB_Dll::existeEnTablaComun(bool st, const QString &Tabla, const QString &ValorBuscado,
                                const QString &Campo, ado::Recordset *LRCS,
                                const QVariant &Tipodato, const QString &Condicion,
                                bool SoloLectura)
{
    // The variant without synonyms reads on the main connection; a lost link reopens this
    // instance's, as the other look-ups do.
    DB_Dll &duena = st ? gDB() : *this;
    bool resultado = false;
    qint16 contador = 0;
    int reejecuciones = 0;
    QString sentencia;
    ado::Recordset propio;
    // Build, then apply synonyms, then open and read; the open steps are appended below according
    // to whether the caller gave a recordset.
    std::vector<platform::Step> pasos = {
        [&] { sentencia = sentenciaExiste(st, Tabla, ValorBuscado, Campo, Tipodato, Condicion); },
        [&] {
            if (!st)
                sentencia = SS_TSinonimos(sentencia);
        },
    };
    // The caller's recordset is closed if open, then reopened. SoloLectura makes it forward-only
    // and read-only; otherwise it keeps its own cursor and lock types. It is left open for the
    // caller.
    if (LRCS) {
        pasos.push_back([&] {
            if (LRCS->State() != ado::adStateClosed)
                LRCS->Close();
        });
        pasos.push_back([&] {
            if (SoloLectura)
                LRCS->Open(sentencia, duena.gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly);
            else
                LRCS->Open(sentencia, duena.gCnn(), LRCS->CursorType(), LRCS->LockType());
        });
        pasos.push_back([&] { resultado = !LRCS->EOF_(); });
    } else {
        // A private recordset: the statement without the st flag also passes through ORACLE_Dicc,
        // and the recordset is closed after the read.
        pasos.push_back([&] {
            propio.Open(st ? sentencia : ORACLE_Dicc(sentencia), duena.gCnn(),
                        ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
        });
        pasos.push_back([&] { resultado = !propio.EOF_(); });
        pasos.push_back([&] { propio.Close(); });
    }
    // Recovery reopens this instance and passes no stored open failure.
    platform::RunSteps(pasos, [&](const platform::VbError &e) {
        return recuperaLookUp(e, *this, contador, reejecuciones, false);
    });
    return resultado;
}

bool DB_Dll::ExisteEnTabla(const QString &Tabla, const QString &ValorBuscado, const QString &Campo,
                           ado::Recordset *LRCS, const QVariant &Tipodato,
                           const QString &Condicion, bool SoloLectura)
{
    return existeEnTablaComun(false, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion,
                              SoloLectura);
}

bool DB_Dll::ExisteEnTablaST(const QString &Tabla, const QString &ValorBuscado,
                             const QString &Campo, ado::Recordset *LRCS, const QVariant &Tipodato,
                             const QString &Condicion, bool SoloLectura)
{
    return existeEnTablaComun(true, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion,
                              SoloLectura);
}

QVariant DB_Dll::DatosTabla(const QString &Tabla, const QString &ValorBuscado,
                            const QString &CampoDevuelto, const QString &Campo, QVariant &Tipodato,
                            const QString &Condicion, bool UsaTrim, bool IgnoraError)
{
    // This overload rewrites the caller's Tipodato in place: a single quote becomes 8, so the
    // caller sees the text code afterwards.
    if (Tipodato.toString() == QLatin1String("'"))
        Tipodato = 8;
    return DatosTabla(Tabla, ValorBuscado, CampoDevuelto, Campo, std::as_const(Tipodato),
                      Condicion, UsaTrim, IgnoraError);
}

QVariant DB_Dll::DatosTabla(const QString &Tabla, const QString &ValorBuscado,
                            const QString &CampoDevuelto, const QString &Campo,
                            const QVariant &Tipodato, const QString &Condicion, bool UsaTrim,
                            bool IgnoraError)
{
    // A single quote as the type code also means text here, but only in a local copy.
    const QVariant tipo = Tipodato.toString() == QLatin1String("'") ? QVariant(8) : Tipodato;
    QVariant resultado;
    bool salir = false;
    qint16 contador = 0;
    int reejecuciones = 0;
    QString sentencia;
    ado::Recordset rs;
    std::optional<platform::VbError> aperturaFallida;
    platform::RunSteps(
        {
            [&] {
                sentencia = sentenciaDatos(Tabla, ValorBuscado, Campo, tipo, Condicion, UsaTrim);
            },
            [&] {
                // The open's failure, if any, is kept, so an error from a later step can be judged
                // by it.
                aperturaFallida =
                    abrirRecordset(sentencia, nullptr, rs, &gCnn(), ado::adOpenForwardOnly,
                                   ado::adLockReadOnly, -1, true);
            },
            [&] {
                // The connection is gone and the user went on: no value.
                if (!gOpenFlag)
                    salir = true;
            },
            [&] {
                if (salir)
                    return;
                // No row gives an empty string; otherwise the field passes through ValorNoNulo and
                // standardText.
                resultado = rs.EOF_()
                    ? QVariant(QStringLiteral(""))
                    : QVariant(standardText(util().ValorNoNulo(rs.Fields(CampoDevuelto).Value())));
            },
            [&] {
                if (!salir)
                    rs.Close();
            },
        },
        [&](const platform::VbError &e) -> int {
            // With IgnoraError, any error sets the result to an empty string and returns 0 without
            // asking.
            if (IgnoraError) {
                resultado = QStringLiteral("");
                return 0;
            }
            return recuperaLookUp(e, *this, contador, reejecuciones, true, aperturaFallida);
        });
    return resultado;
}

// ---- Aggregates (no guard: an error reaches the caller) ----

QVariant DB_Dll::BuscaMaximo(const QString &QueTabla, const QString &QueCampo,
                             const QVariant &Tipo, const QVariant &Condicion)
{
    // The condition is copied, so the article filter added below never reaches this overload's
    // caller.
    QVariant condicion = Condicion;
    return buscaMaximo(QueTabla, QueCampo, Tipo, condicion);
}

QVariant DB_Dll::BuscaMaximo(const QString &QueTabla, const QString &QueCampo,
                             const QVariant &Tipo, QVariant &Condicion)
{
    // This overload hands the caller's own variant on, so the widened article condition is written
    // back into it.
    return buscaMaximo(QueTabla, QueCampo, Tipo, Condicion);
}

QVariant DB_Dll::buscaMaximo(const QString &QueTabla, const QString &QueCampo,
                             const QVariant &Tipo, QVariant &Condicion)
{
    // Re-evaluated on each call, because Condicion may be widened between the two statements.
    const auto dada = [&] {
        return Condicion.isValid() && !Condicion.isNull() && !Condicion.toString().isEmpty();
    };
    const auto sentencia = [&] {
        QString s = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ")
            + QueTabla;
        if (dada())
            s += QStringLiteral(" WHERE ") + Trim(Condicion.toString());
        return s;
    };
    ado::Recordset rs;
    rs.Open(sentencia(), gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    if (rs.EOF_())
        return QVariant();
    rs.MoveFirst();
    QVariant mayor = util().ValorNoNulo(rs.value(QStringLiteral("MAYOR")));
    // Identifiers that begin with 0 are not article codes proper: look again without them.
    if (QueTabla.compare(QLatin1String("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0
        && Trim(standardText(mayor)).startsWith(u'0')) {
        // The filter is appended to any given condition: "x=1" becomes "x=1 and
        // substring(...)<>'0'"; with no condition the filter stands alone.
        const QString filtro = QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'");
        Condicion = dada() ? QVariant(Condicion.toString() + QStringLiteral(" and") + filtro)
                           : QVariant(filtro);
        rs.Close();
        rs.Open(sentencia(), gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
        if (rs.EOF_())
            return QVariant();
        rs.MoveFirst();
        mayor = util().ValorNoNulo(rs.value(QStringLiteral("MAYOR")));
    }
    bool ok = false;
    // Type code 7 returns the raw maximum; any other code, or none, returns Val of its text.
    if (Tipo.isValid() && Tipo.toString().trimmed().toDouble(&ok) == 7 && ok)
        return mayor;
    return platform::Val(standardText(mayor));
}

// The type argument is not used; the result is always Val of the minimum's text.
QVariant DB_Dll::BuscaMinimo(const QString &QueTabla, const QString &QueCampo, const QVariant &,
                             const QVariant &Condicion)
{
    QString s = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ")
        + QueTabla + QStringLiteral("  with(nolock) ");
    // A condition is trimmed before being appended, and is used only if it is valid, not null and
    // not empty.
    if (Condicion.isValid() && !Condicion.isNull() && !Condicion.toString().isEmpty())
        s += QStringLiteral(" WHERE ") + Trim(Condicion.toString());
    ado::Recordset rs;
    rs.Open(s, gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    if (rs.EOF_())
        return QVariant();
    rs.MoveFirst();
    const QVariant menor = util().ValorNoNulo(rs.value(QStringLiteral("MENOR")));
    rs.Close();
    return platform::Val(standardText(menor));
}

// Like BuscaMaximo, but with no article rescan and no type choice; the condition is appended
// untrimmed when it is not blank.
QVariant DB_Dll::BuscaUltimoCodigo(const QString &QueTabla, const QString &QueCampo,
                                   const QVariant &, const QString &Condicion)
{
    QString s =
        QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (!Trim(Condicion).isEmpty())
        s += QStringLiteral(" WHERE ") + Condicion;
    ado::Recordset rs;
    rs.Open(s, gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    if (rs.EOF_())
        return QVariant();
    rs.MoveFirst();
    const QVariant mayor = util().ValorNoNulo(rs.value(QStringLiteral("MAYOR")));
    rs.Close();
    return platform::Val(standardText(mayor));
}

} // namespace data
