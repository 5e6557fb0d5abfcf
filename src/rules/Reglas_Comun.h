#pragma once

// Small helpers shared by the voucher, sub-journal, fiscal-year and journal-entry rules of
// both rule classes: how values reach the statements, how fields are read as text or dates,
// and the accepted voucher letters.

#include "ado/Ado.h"
#include "rules/Log.h"
#include "data/DB_Dll.h"
#include "data/SqlText.h"
#include "data/ValueText.h"
#include "platform/ErrorSteps.h"
#include "platform/Vb.h"
#include "platform/VbError.h"
#include "suite/UtilGeneral.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <cmath>
#include <functional>
#include <optional>

namespace rules::reglas {

// The voucher letters each class accepts; a letter names its numbering columns, so nothing
// else may reach a column name.
inline const QString kLetrasKXDLL = QStringLiteral("ABCXE");
inline const QString kLetrasAsiento = QStringLiteral("ABCXEMR");

// The U+00FF marker of the entries numbered outside the sub-journals.
inline QString marcadorResumen()
{
    return QString(QChar(0x00FF)) + QStringLiteral("RS");
}

// A text value as a statement literal: single quotes, quotes inside doubled.
inline QString literal(const QString &valor)
{
    return data::quotedLiteral(valor);
}

// A value the statement takes without quotes: only a whole number gets there, written in
// plain decimal; anything else is refused before the statement is built.
inline QString wholeNumberLiteral(const QString &valor, const QString &que)
{
    static const QRegularExpression forma(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = platform::Trim(valor);
    if (!forma.match(t).hasMatch())
        throw platform::VbError(
            platform::vbErrTypeMismatch,
            QStringLiteral("%1 debe ser un número entero (\"%2\")").arg(que, valor));
    return QString::number(t.toLongLong());
}

inline QString wholeNumberLiteral(const QVariant &valor, const QString &que)
{
    return wholeNumberLiteral(valor.isNull() ? QString() : data::standardText(valor), que);
}

// A letter the voucher members work on: a text found within the accepted list, without
// regard to case ("AB" too; its numbering columns do not exist, which the member's guard
// reports when it reads them).
inline bool letraAceptada(const QString &letra, const QString &aceptadas)
{
    return aceptadas.contains(letra, Qt::CaseInsensitive);
}

// A field as text, Null as the empty text (dates day-first, numbers with a point).
inline QString texto(const QVariant &valor)
{
    return data::standardText(suite::utilGeneral().ValorNoNulo(valor));
}

inline QString textoTrim(const QVariant &valor)
{
    return platform::Trim(texto(valor));
}

// A field read as text without the Null conversion: Null is an error, as in the platform.
inline QString textoEstricto(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        platform::VbError::raise(platform::vbErrInvalidUseOfNull);
    return data::standardText(valor);
}

// A flag column: Null counts as false.
inline bool verdadero(const QVariant &valor)
{
    return valor.isValid() && !valor.isNull() && valor.toBool();
}

// A date column or a day-first date text as a date and time; Null and non-dates give none.
inline std::optional<QDateTime> fechaDe(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    if (valor.typeId() == QMetaType::QDateTime)
        return valor.toDateTime();
    if (valor.typeId() == QMetaType::QDate)
        return QDateTime(valor.toDate(), QTime(0, 0));
    return platform::DateTimeFromText(valor.toString());
}

// A text that must be a date, as the platform's conversion: not a date is a type mismatch.
inline QDateTime fechaObligatoria(const QString &valor)
{
    const auto f = platform::DateTimeFromText(valor);
    if (!f)
        throw platform::VbError(platform::vbErrTypeMismatch,
                                QStringLiteral("\"%1\" no es una fecha").arg(valor));
    return *f;
}

// A date column as "dd/mm/yyyy"; Null gives the empty text.
inline QString textoFecha(const QVariant &valor)
{
    const auto f = fechaDe(valor);
    return f ? f->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Texts compared as the rules do: without regard to case.
inline int compara(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// The range test of the copy-book and additional-data ranges: trimmed, ends included,
// compared as text.
inline bool enRango(const QString &codigo, const QString &desde, const QString &hasta)
{
    const QString c = platform::Trim(codigo);
    return compara(c, platform::Trim(desde)) >= 0 && compara(c, platform::Trim(hasta)) <= 0;
}

// A number rounded to a whole number with leading zeros to `ancho` digits, the minus sign
// before the zeros; a wider number is written whole.
inline QString conCeros(double valor, int ancho)
{
    const double r = std::round(valor);
    QString digitos = QString::number(std::abs(r), 'f', 0);
    if (digitos.size() < ancho)
        digitos = QString(ancho - digitos.size(), u'0') + digitos;
    return r < 0 ? QStringLiteral("-") + digitos : digitos;
}

// Opens a query on the main connection with the given cursor and lock types.
inline void openQuery(const QString &sql, ado::Recordset &rs, int cursor = ado::adOpenForwardOnly,
                      int bloqueo = ado::adLockReadOnly)
{
    data::DB_Dll &db = data::gDB();
    db.AbrirRecordset(sql, rs, &db.gCnn(), cursor, bloqueo, -1, true);
}

inline void closeQuery(ado::Recordset &rs)
{
    data::gDB().CierraRecordset(rs);
}

// The data layer reports a query that cannot be opened and leaves the recordset closed;
// a rule then answers as for no row instead of reporting the same failure again.
inline bool isOpen(const ado::Recordset &rs)
{
    return rs.State() == ado::adStateOpen;
}

// Closes a recordset on a path that is already leaving; a failure to close changes nothing.
inline void closeQuietly(ado::Recordset &rs)
{
    try {
        if (rs.State() != ado::adStateClosed)
            rs.Close();
    } catch (const platform::VbError &) {
        platform::logCaught(lcRules(), "closing a recordset");
    }
}

// What a look-up leaves of its recordset once it has its answer.
enum class AfterRead { Close, KeepWhenFound, Keep };

// Whether a query returns a row, in the steps of the member's error guard: open, read,
// close (or leave the recordset open, as `after` says).
inline bool hasRow(const QString &sql, ado::Recordset &rs, const platform::ErrorHandler &handler,
                   AfterRead after = AfterRead::Close, int cursor = ado::adOpenForwardOnly,
                   int bloqueo = ado::adLockReadOnly)
{
    bool found = false;
    platform::RunSteps({
                           [&] { openQuery(sql, rs, cursor, bloqueo); },
                           [&] { found = isOpen(rs) && !rs.EOF_(); },
                           [&] {
                               if (after == AfterRead::Close
                                   || (after == AfterRead::KeepWhenFound && !found))
                                   closeQuery(rs);
                           },
                       },
                       handler);
    return found;
}

// Walks the rows from the current one until `matches` holds for one: true then, with the
// recordset on that row; false at the end.
inline bool findRow(ado::Recordset &rs, const std::function<bool()> &matches)
{
    for (; !rs.EOF_(); rs.MoveNext())
        if (matches())
            return true;
    return false;
}

} // namespace rules::reglas
