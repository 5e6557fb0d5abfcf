#pragma once

// Tokens of a SQL Server statement text, for the translation to SQLite.

#include <QString>

#include <vector>

namespace ado::tsql {

enum class TokKind { Word, Name, String, Number, Op, LParen, RParen, Comma, Dot, Semi };

struct Token {
    TokKind kind = TokKind::Word;
    QString text;         // as written; for a Name the text with its brackets
    QString value;        // String: content with quotes undone; Name: name without brackets
    QString up;           // Word: the text in upper case, read again and again
    bool space = false;   // blanks or a comment stood before it
    bool newline = false; // a line break stood before it
    qsizetype at = 0;     // where it starts in the text
    qsizetype end = 0;    // where it ends (past its last character) in the text
};

// Splits the text into tokens, dropping blanks and comments. Returns false with a message
// for a literal, a bracketed name or a comment left open, or a character that has no
// meaning in SQL Server's syntax; `errorAt`, when given, receives where the fault starts.
bool lex(const QString &text, std::vector<Token> &out, QString &error,
         qsizetype *errorAt = nullptr);

} // namespace ado::tsql

namespace ado::tsql {

// The session's count of open transactions after a text ran whole, read from the text's
// own statements: BEGIN TRAN[SACTION] adds one, COMMIT takes one, ROLLBACK ends them all. A
// word inside a literal, a name or a comment is no statement. `holds` tells whether the
// text has any such statement; a text that does not lex has none.
struct TransactionStatements {
    bool holds = false;
    int countAfter = 0;
};
TransactionStatements readTransactionStatements(const QString &text, int countBefore);

} // namespace ado::tsql
