#pragma once

// Text literals taken out of statements, so that statements differing only in their
// values are translated and prepared once and run with the values bound.
//
// A statement's shape is its text with each text literal replaced by a mark of the
// literal's class: the properties of a value the translation looks at (blank, letters,
// trailing blanks, date form, TRUE/FALSE, number form, length). Two texts of one shape
// translate alike but for their literals. The first text of a shape is translated whole;
// its literals are then found again, in order, in the SQLite statements (as written, or as
// a stored date) and replaced by parameters. Where that correspondence is not exact the
// shape is not parameterised and its texts are translated one by one, as before.

#include "ado/SqliteTranslator.h"
#include "ado/TsqlDates.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace ado {

struct LiftedText {
    QString shape;               // the text with each literal's class in its place
    std::vector<QString> values; // the literals' contents, quotes undone, in order
    bool ok = false;             // false for a text the scanner cannot follow
};

// Text literals of a SQL Server text ('…' and N'…'); comments, bracketed and quoted names
// are passed over. A literal's class reads dates in the session's options.
LiftedText liftLiterals(const QString &tsql, const tsql::SessionOptions &session);

// The class of one text value (what the translation may look at in it), as liftLiterals
// writes it into a shape after the literal's mark.
using LiteralClass = std::array<QChar, 2>;
LiteralClass literalClass(const QString &value, const tsql::SessionOptions &session);

namespace detail {
// What one pass over a value's characters tells.
struct CharacterScan {
    bool letter = false, digit = false;
    bool blankOnly = true;
    bool numberChars = true; // only digits, blanks, '.', signs and exponent marks
    bool digitsOnly = true;
};
// The ASCII characters read from a table, the others one by one.
CharacterScan scanCharacters(QStringView v);
// Every character read one by one (what the table stands for).
CharacterScan scanCharactersEach(QStringView v);
// The class of a value read in full, every property looked for (literalClass passes over
// those a value of digits alone cannot have).
std::array<QChar, 2> literalClassRead(const QString &value, const tsql::SessionOptions &session,
                                      const CharacterScan &chars);
} // namespace detail

// The class of a whole number from 1 to 2147483647 bound in place of a number literal: its
// count of digits and where it stands against the bounds the translation tests (1, 100, a
// tinyint's 255, a text's 8000, a smallint's 32767).
QChar numberClass(qint64 n);
// Numbers of `n`'s class other than `n`, nearest first (the last digit changed, then the one
// before); none for 1, the only number of its class.
std::vector<qint64> sameClassNumbers(qint64 n);

// How a literal of the text reaches its parameter.
struct LiftedParameter {
    // AsInteger: an integer bound in place of a number (statements with bound values).
    enum Form : quint8 { AsWritten, AsStoredDate, AsInteger };
    int literal = 0; // index into LiftedText::values; for AsInteger into the integers
    Form form = AsWritten;
    tsql::DateKind kind = tsql::DateKind::DateTime; // the date type an AsStoredDate is kept as
};

// One translated statement with its parameters ?1, ?2, … in order.
struct ParameterizedStatement {
    QString sql;
    QByteArray utf8; // sql as SQLite reads it
    std::vector<LiftedParameter> parameters;
    QList<ColumnType> resultTypes; // as the translation gave them
};

// The translation `t` of `lifted`'s text turned into parameterised statements; empty when
// the literals cannot be matched one to one (the shape is then run unparameterised).
std::vector<ParameterizedStatement> parameterize(const Translation &t, const LiftedText &lifted,
                                                 const tsql::SessionOptions &session);

// Turns the numbers `standIns` written into the statements (integers put there in place of
// bound values) into parameters of the form AsInteger, the n-th stand-in the n-th integer.
// False unless each stand-in stands exactly once, as a number of its own outside literals,
// names and comments.
bool parameterizeIntegers(std::vector<ParameterizedStatement> &statements,
                          const std::vector<QString> &standIns);

// A text of the same shape as `text` (lifted as `lifted`) whose literals all differ: each
// literal that repeats an earlier one has one letter or digit changed, its class kept. A
// repeated literal leaves its places ambiguous in a translation; this text's translation
// shows which parameter goes where for every text of the shape. Nothing when a repeated
// literal has no such change (an empty or blank one).
std::optional<QString> withDistinctLiterals(const QString &text, const LiftedText &lifted,
                                            const tsql::SessionOptions &session);

// The value bound for a parameter.
QString parameterValue(const LiftedParameter &p, std::span<const QString> values,
                       const tsql::SessionOptions &session);

} // namespace ado
