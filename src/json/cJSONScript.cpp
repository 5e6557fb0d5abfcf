#include "cJSONScript.h"

#include "cStringBuilder.h"

#include "platform/Dialogs.h"
#include "platform/VbError.h"

#include <QLocale>

#include <optional>

namespace json {

namespace {

[[noreturn]] void objectRequired()
{
    platform::VbError::raise(platform::vbErrObjectRequired);
}

Dictionary &fieldsOf(const Value &argument)
{
    if (argument.kind() != Value::Kind::Dictionary)
        objectRequired();
    return *argument.dictionary();
}

// A value's text in the user's regional format, as the platform converts it.
QString regionalText(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Empty:
        return QString();
    case Value::Kind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Kind::Text:
        return v.toText();
    case Value::Kind::Number:
        return v.toDecimal().toString(QLocale().decimalPoint().at(0));
    case Value::Kind::Null:
        platform::VbError::raise(platform::vbErrInvalidUseOfNull);
    case Value::Kind::Dictionary:
    case Value::Kind::List:
        break;
    }
    platform::VbError::raise(13);
}

// A field taken as it was read, in lower case; a Null stays Null (no text), and compares
// with nothing.
std::optional<QString> lowerCaseOrNull(const Value &v)
{
    if (v.isNull())
        return std::nullopt;
    return regionalText(v).toLower();
}

// Variables are kept by the name's own value: a name given as a number is a different key
// from the same digits given as text.
QString variableKey(const Value &name)
{
    if (name.kind() == Value::Kind::Text)
        return name.toText();
    return QChar(u'\x1') + QString::number(int(name.kind())) + regionalText(name);
}

} // namespace

Dictionary &cJSONScript::variables()
{
    if (!m_variables)
        m_variables = std::make_shared<Dictionary>();
    return *m_variables;
}

QString cJSONScript::Eval(const QString &sJSON)
{
    const Value script = ParseJsonText(sJSON);
    const QString errors = ParserErrorText();
    if (!errors.isEmpty() || !script.isObject()) {
        platform::MsgBox(errors, platform::vbExclamation, QStringLiteral("Parser Error"));
        return QString();
    }
    // An object is looked up by the numbers 1, 2, ..., which none of its members has; the
    // empty value found in their place is no command.
    if (script.kind() == Value::Kind::Dictionary) {
        if (script.dictionary()->Count() > 0)
            objectRequired();
        return QString();
    }
    const List &items = *script.list();
    cStringBuilder out;
    const int count = items.Count();
    for (int i = 1; i <= count; ++i) {
        const Value &item = items.Item(i);
        if (item.isNull())
            out.Append(QStringView(u"null"));
        else if (item.kind() == Value::Kind::Text)
            out.Append(item.toText());
        else if (item.isObject())
            out.Append(ExecCommand(item));
        else
            objectRequired();
    }
    return out.toString();
}

QString cJSONScript::ExecCommand(const Value &obj)
{
    if (m_depth > kMaxDepth)
        return QStringLiteral("ERROR: Nesting level exceeded.");
    // Brought back also when a command fails, so that one failed script does not shorten
    // the limit for the next.
    struct Depth {
        int &depth;
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_depth);

    switch (obj.kind()) {
    case Value::Kind::Null:
        return QStringLiteral("null");
    case Value::Kind::Text:
        return obj.toText();
    case Value::Kind::Boolean:
        return obj.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Kind::Number:
        return obj.toDecimal().toString(QLatin1Char('.'));
    case Value::Kind::Empty:
        return QString();
    case Value::Kind::Dictionary:
        return runCommands(*obj.dictionary());
    case Value::Kind::List: {
        const List &list = *obj.list();
        cStringBuilder out;
        for (int i = 1; i <= list.Count(); ++i)
            out.Append(ExecCommand(list.Item(i)));
        return out.toString();
    }
    }
    return QString();
}

QString cJSONScript::runCommands(Dictionary &command)
{
    cStringBuilder out;
    for (int i = 0; i < command.Count(); ++i) {
        // Copies: looking fields up may add members to the dictionaries involved.
        const QString word = command.key(i).toLower();
        const Value argument = command.value(i);
        out.Append(runCommand(word, argument));
    }
    return out.toString();
}

QString cJSONScript::runCommand(const QString &word, const Value &argument)
{
    const bool isText = argument.kind() == Value::Kind::Text;
    if (!isText && !argument.isObject())
        objectRequired();
    auto field = [&](const char16_t *name) -> Value & {
        return fieldsOf(argument).Item(QString::fromUtf16(name));
    };
    auto eval = [&](const char16_t *name) { return ExecCommand(field(name)); };

    if (word == u"alert") {
        const QString message = eval(u"message");
        const QString title = eval(u"title");
        platform::MsgBox(message, platform::vbInformation, title);
        return QString();
    }
    if (word == u"input") {
        const QString prompt = eval(u"prompt");
        const QString title = eval(u"title");
        const QString byDefault = eval(u"default");
        return platform::InputBox(prompt, title, byDefault).value_or(QString());
    }
    if (word == u"switch") {
        QString result = eval(u"default");
        const QString selector = eval(u"case").toLower();
        const Value items = field(u"items");
        if (items.kind() != Value::Kind::List)
            objectRequired();
        const List &list = *items.list();
        for (int i = 1; i <= list.Count(); ++i) {
            Dictionary &element = fieldsOf(list.Item(i));
            if (lowerCaseOrNull(element.Item(QStringLiteral("case"))) == selector) {
                result = ExecCommand(element.Item(QStringLiteral("return")));
                break;
            }
        }
        return result;
    }
    if (word == u"set") {
        const Value name = field(u"name");
        const QString value = eval(u"value");
        variables().Item(variableKey(name)) = Value(value);
        return QString();
    }
    if (word == u"get") {
        const QString name = regionalText(field(u"name"));
        const QString value = ExecCommand(variables().Item(name));
        return value.isEmpty() ? eval(u"default") : value;
    }
    if (word == u"if") {
        const QString a = eval(u"value1");
        const QString b = eval(u"value2");
        const QString type = lowerCaseOrNull(field(u"type")).value_or(QString());
        bool holds = false;
        if (type == u"eq")
            holds = a.toLower() == b.toLower();
        else if (type == u"gt")
            holds = QString::compare(a, b) > 0;
        else if (type == u"lt")
            holds = QString::compare(a, b) < 0;
        else if (type == u"gte")
            holds = QString::compare(a, b) >= 0;
        else if (type == u"lte")
            holds = QString::compare(a, b) <= 0;
        return eval(holds ? u"true" : u"false");
    }
    if (word == u"return") {
        if (!isText)
            platform::VbError::raise(13);
        return argument.toText();
    }
    // Any other word is a template tag for the caller to fill.
    QString list;
    if (argument.kind() == Value::Kind::Dictionary) {
        const Dictionary &members = *argument.dictionary();
        for (int i = 0; i < members.Count(); ++i) {
            if (i > 0)
                list += QLatin1Char(',');
            list += regionalText(members.value(i));
        }
    } else if (isText) {
        list = argument.toText();
    }
    return QStringLiteral("<%") + word.toUpper() + QLatin1Char('(') + list + QStringLiteral(")%>");
}

} // namespace json
