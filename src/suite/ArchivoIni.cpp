#include "ArchivoIni.h"

#include "platform/Files.h"
#include "platform/Runtime.h"
#include "platform/VbError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <memory>
#include <optional>
#include <vector>

namespace suite {

namespace {

// The file is handled as lines of bytes, so that a write changes one line and leaves every
// other byte of the file (encoding, line ends, comments, odd lines) as it was.
struct Line {
    QByteArray text; // without its line end
    QByteArray end;  // "\r\n", "\n", "\r" or empty for a last line without one
};

struct IniFile {
    std::vector<Line> lines;
    bool utf8 = true;

    QString decode(int i) const
    {
        QByteArray raw = lines[size_t(i)].text;
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        return utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    }
    QByteArray encode(const QString &text) const
    {
        if (!utf8) {
            bool latin1 = true;
            for (QChar c : text)
                latin1 = latin1 && c.unicode() <= 0xFF;
            if (latin1)
                return text.toLatin1();
        }
        return text.toUtf8();
    }
    QByteArray lineEnd() const
    {
        for (const Line &l : lines)
            if (!l.end.isEmpty())
                return l.end;
        return QByteArrayLiteral("\r\n");
    }
};

IniFile parse(const QByteArray &content)
{
    IniFile f;
    QStringDecoder check(QStringDecoder::Utf8);
    (void)QString(check(content));
    f.utf8 = !check.hasError();
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && content[i] != '\n' && content[i] != '\r')
            ++i;
        Line line{content.mid(start, i - start), {}};
        if (i < n) {
            const qsizetype endLen =
                (content[i] == '\r' && i + 1 < n && content[i + 1] == '\n') ? 2 : 1;
            line.end = content.mid(i, endLen);
            i += endLen;
        }
        f.lines.push_back(line);
        start = i;
    }
    return f;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimBlanks(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && isBlank(s.at(a)))
        ++a;
    while (b > a && isBlank(s.at(b - 1)))
        --b;
    return s.mid(a, b - a);
}

// The section a line opens, or nothing.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
}

// The key a line holds, or nothing (comments and lines without "=" hold none).
std::optional<QString> keyOf(const QString &line)
{
    const QString t = trimBlanks(line);
    if (t.startsWith(u';') || t.startsWith(u'['))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return trimBlanks(t.left(eq));
}

struct Location {
    int section = -1;    // line of the section header
    int sectionEnd = -1; // first line after the section
    int key = -1;
};

Location locate(const IniFile &f, const QString &seccion, const QString &clave)
{
    Location loc;
    const int count = int(f.lines.size());
    for (int i = 0; i < count; ++i) {
        const auto s = sectionOf(f.decode(i));
        if (s && s->compare(trimBlanks(seccion), Qt::CaseInsensitive) == 0) {
            loc.section = i;
            break;
        }
    }
    if (loc.section < 0)
        return loc;
    int i = loc.section + 1;
    for (; i < count; ++i) {
        const QString text = f.decode(i);
        if (sectionOf(text))
            break;
        const auto k = keyOf(text);
        if (loc.key < 0 && k && k->compare(trimBlanks(clave), Qt::CaseInsensitive) == 0)
            loc.key = i;
    }
    loc.sectionEnd = i;
    return loc;
}

// A parsed file kept for reading, with the first occurrence of each section and, within it,
// of each key, so a value is found without scanning the file again.
struct ParsedIni {
    platform::FileStamp stamp;
    IniFile file;
    QHash<QString, QHash<QString, int>> sections; // folded section -> folded key -> line

    ParsedIni(IniFile f, const platform::FileStamp &s) : stamp(s), file(std::move(f))
    {
        QHash<QString, int> *current = nullptr;
        for (int i = 0; i < int(file.lines.size()); ++i) {
            const QString text = file.decode(i);
            if (const auto name = sectionOf(text)) {
                // A section repeated later is not read: a search stops at the first.
                const QString k = name->toCaseFolded();
                current = sections.contains(k) ? nullptr : &sections[k];
                continue;
            }
            if (!current)
                continue;
            if (const auto key = keyOf(text)) {
                const QString k = key->toCaseFolded();
                if (!current->contains(k))
                    current->insert(k, i);
            }
        }
    }

    std::optional<QString> value(const QString &seccion, const QString &clave) const
    {
        const auto s = sections.constFind(trimBlanks(seccion).toCaseFolded());
        if (s == sections.constEnd())
            return std::nullopt;
        const auto k = s->constFind(trimBlanks(clave).toCaseFolded());
        if (k == s->constEnd())
            return std::nullopt;
        const QString text = file.decode(*k);
        return trimBlanks(text.mid(text.indexOf(u'=') + 1));
    }
};

// Files read once per change: a value read again finds the parsed file as long as the file
// keeps its size, times and inode. A start-up reads the same few files many times.
std::shared_ptr<const ParsedIni> parsedFile(const QString &path)
{
    static QHash<QString, std::shared_ptr<const ParsedIni>> cache;
    const auto stamp = platform::regularFileStamp(path);
    if (!stamp) {
        cache.remove(path);
        return nullptr;
    }
    if (const auto it = cache.constFind(path); it != cache.constEnd() && (*it)->stamp == *stamp) {
        // The file is as it was; its folder may have been opened to others since.
        if (platform::ownershipRefusal(path, *stamp).isEmpty())
            return *it;
    }
    // Settings are obeyed: only the user's own file, that nobody else may write, is read.
    platform::FileContent content = platform::readOwnFile(path);
    if (!content.ok()) {
        cache.remove(path);
        return nullptr;
    }
    auto parsed = std::make_shared<const ParsedIni>(parse(content.data), content.stamp);
    if (cache.size() >= 16)
        cache.clear();
    cache.insert(path, parsed);
    return parsed;
}

[[noreturn]] void invalidArgument()
{
    platform::VbError::raise(5, QStringLiteral("ArchivoIni"));
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// A line break, or a key or section that would read back as something else, would change
// other entries of the file.
bool writableEntry(const QString &seccion, const QString &clave, const QString &valor)
{
    return !trimBlanks(seccion).isEmpty() && !trimBlanks(clave).isEmpty() && !hasLineBreak(seccion)
        && !hasLineBreak(clave) && !hasLineBreak(valor) && !seccion.contains(u']')
        && !clave.contains(u'=') && !trimBlanks(clave).startsWith(u';')
        && !trimBlanks(clave).startsWith(u'[');
}

} // namespace

QString ArchivoIni::RutaArchivo(const QString &archivo)
{
    if (archivo.contains(u'/'))
        return archivo;
    const QString folder = platform::ProgramFolder();
    if (QFile::exists(folder + archivo))
        return folder + archivo;
    // The suite names its files in varying case, as its own platform ignores it.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(archivo, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return folder + archivo;
}

QString ArchivoIni::LeeValorIni(const QString &archivo, const QString &seccion,
                                const QString &clave, const QString &defecto) const
{
    const auto parsed = parsedFile(RutaArchivo(archivo));
    if (!parsed)
        return defecto;
    return parsed->value(seccion, clave).value_or(defecto);
}

void ArchivoIni::GrabaValorIni(const QString &archivo, const QString &seccion,
                               const QString &clave, const QString &valor) const
{
    if (!writableEntry(seccion, clave, valor))
        invalidArgument();

    const QString path = RutaArchivo(archivo);
    // The other lines are kept: one another user could have written is not taken over.
    platform::FileContent actual = platform::readOwnFile(path);
    if (!actual.refusal.isEmpty())
        throw platform::VbError(75, actual.refusal, QStringLiteral("ArchivoIni"));
    // Something that is not a regular file in the file's place is left as it is.
    if (actual.status != platform::FileStatus::Ok
        && actual.status != platform::FileStatus::Missing)
        throw platform::VbError(75,
                                QStringLiteral("No se pudo grabar el archivo ") + path
                                    + QStringLiteral(": no es un archivo común o no se puede "
                                                     "leer. El archivo quedó como estaba."),
                                QStringLiteral("ArchivoIni"));
    IniFile f = parse(actual.data);
    const QByteArray eol = f.lineEnd();
    const Location loc = locate(f, seccion, clave);
    auto ensureLastEnds = [&] {
        if (!f.lines.empty() && f.lines.back().end.isEmpty())
            f.lines.back().end = eol;
    };

    if (loc.key >= 0) {
        // Keep the line's own bytes up to the "=" and the blanks after it.
        Line &line = f.lines[size_t(loc.key)];
        qsizetype eq = line.text.indexOf('=') + 1;
        while (eq < line.text.size() && (line.text[eq] == ' ' || line.text[eq] == '\t'))
            ++eq;
        line.text = line.text.left(eq) + f.encode(valor);
    } else if (loc.section >= 0) {
        int after = loc.section;
        for (int i = loc.section + 1; i < loc.sectionEnd; ++i)
            if (!trimBlanks(f.decode(i)).isEmpty())
                after = i;
        if (after == int(f.lines.size()) - 1)
            ensureLastEnds();
        f.lines.insert(f.lines.begin() + after + 1, Line{f.encode(clave + u'=' + valor), eol});
    } else {
        ensureLastEnds();
        f.lines.push_back(Line{f.encode(u'[' + seccion + u']'), eol});
        f.lines.push_back(Line{f.encode(clave + u'=' + valor), eol});
    }

    QByteArray content;
    for (const Line &l : f.lines)
        content += l.text + l.end;
    // A value the file already holds is not written again: the main window writes its
    // setting at every close, and rewriting the file (twice synced to the disk) was most of
    // the program's time to end.
    if (actual.status == platform::FileStatus::Ok && content == actual.data)
        return;
    // Written whole beside the file and renamed over it: a failed write (a full disk)
    // leaves the settings as they were.
    const platform::FileWrite written = platform::writeWholeFile(path, content);
    if (!written.ok)
        throw platform::VbError(75, written.error, QStringLiteral("ArchivoIni"));
}

ArchivoIni &archivoIni()
{
    static ArchivoIni instance;
    return instance;
}

} // namespace suite
