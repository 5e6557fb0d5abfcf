#pragma once

// The query-mask file "consultas.qvr": fixed records prepared outside the program, one per
// table, telling the browse which columns to show and which condition to apply.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace query {

// One record as the program uses it, its texts cleaned (NUL and byte 255 removed,
// trimmed; Campos only trimmed of blanks).
struct MascaraConsulta {
    QString Tabla;
    QString Campos;
    QString Condicion;
};

// The suite writes its files in the Windows code page 1252 (Latin-1 with "€", "…", the
// curly quotes and a few more in 0x80-0x9F). Bytes it leaves undefined keep their value;
// characters it cannot hold are written as "?".
QString DesdeAnsi(QByteArrayView bytes);
QByteArray HaciaAnsi(const QString &texto);

// Record layout: reserved, table, columns, condition, reserved.
constexpr int kLargoRegistroMascara = 1202;
constexpr int kPosTabla = 100, kLargoTabla = 100;
constexpr int kPosCampos = 200, kLargoCampos = 500;
constexpr int kPosCondicion = 700, kLargoCondicion = 500;

// The first record whose table matches `tabla` (trimmed, any case). A missing file, one
// another user owns or may write (or its folder), or a file without such a record gives
// nothing; a record cut short at the end of the file is not read.
std::optional<MascaraConsulta> BuscaMascaraConsulta(const QString &ruta, const QString &tabla);

// A table or column name that may enter a statement as it stands: one or more plain
// names joined by ".", each letters, digits, "_", "@", "#" or "$" (not starting with a
// digit or "$"), or a bracketed name without "]" inside.
bool EsIdentificadorSimple(const QString &nombre);
// A column-list entry: "*", a plain name, or a plain name with an alias ("X AS Y", "X Y").
bool EsColumnaSimple(const QString &columna);

// The entries of a column list, split at the commas that stand outside parentheses,
// quotes and brackets ("ISNULL(A,''), B+' '+C" gives two), each trimmed. Nothing when the
// list would not stay one list inside a statement: unbalanced parentheses or quotes, or a
// ";" or a comment outside quotes.
std::optional<QStringList> EntradasDeLista(const QString &lista);
// What a query-mask record puts into the browse's statement. The file is the program's to
// read, not to run: SQL Server needs no ";" between two statements, so a second one would
// run with the first.
enum class MaskPart { Columns, Condition };
// Why `text` cannot stand as that part of the statement, read with the translator's own
// lexer; empty when it can. The columns are expressions with optional aliases, the
// condition one boolean expression: neither holds a word that starts another statement
// (outside brackets, quotes and literals), a SELECT other than a subquery's, a clause of
// the statement around it, a ";", a comment or a control character.
QString maskPartFault(const QString &text, MaskPart part);
// Why `statement` is not exactly one SELECT statement under the same reading; empty when
// it is.
QString singleSelectFault(const QString &statement);
// The entries of the column list of a SELECT statement (after SELECT, DISTINCT and TOP n,
// up to the FROM outside parentheses and quotes); empty when the text has none.
QStringList ListaDeSeleccion(const QString &sentencia);
// An entry without its alias ("X AS Y" gives "X").
QString SinAlias(const QString &entrada);

// A statement of the browse of `tabla` that may not run: the operator is told in the
// "no es válida" box and the log says what `que` was refused and why.
void AvisaConsultaInvalida(const QString &tabla, const char *que, const QString &motivo);

// The name as it may enter a statement: plain names unchanged, any other bracketed with
// its "]" doubled.
QString NombreEnSentencia(const QString &nombre);

} // namespace query
