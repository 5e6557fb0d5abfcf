#pragma once

// Runs a script written as a JSON array: its texts are copied to the output and its objects
// are commands (alert, input, switch, set, get, if, return; any other word gives a template
// tag "<%WORD(...)%>"). Variables live as long as the object, across calls to Eval.

#include "JSON.h"

#include <QString>

namespace json {

class cJSONScript {
public:
    // The output of the whole script; a script that does not read shows "Parser Error" and
    // gives the empty text. Faults of the script's commands raise platform::VbError.
    QString Eval(const QString &sJSON);
    // The output of one value, one nesting level deeper.
    QString ExecCommand(const Value &obj);

    // Deepest nesting of ExecCommand that still runs.
    static constexpr int kMaxDepth = 40;

private:
    QString runCommands(Dictionary &command);
    QString runCommand(const QString &word, const Value &argument);
    Dictionary &variables();

    std::shared_ptr<Dictionary> m_variables;
    int m_depth = 0;
};

} // namespace json
