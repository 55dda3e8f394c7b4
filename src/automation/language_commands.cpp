/*
 * Implements the words of the language itself and hands them out through LanguageCommands(), along
 * with EvalBool and JumpTo, which these commands use. Control flow works only by moving
 * run.position: Embed sets it to the marker line, Exit to the line count and JumpTo to a label's
 * line. Conditions are compared through EvalBool, whose "1" or "0" result is stored by Set or
 * tested by If. Parameter errors go to ScriptSyntax.
 */
#include "automation/language_commands.h"

#include "automation/script_program.h"

#include <array>

namespace kiv {

namespace {

bool IsOperatorStart(const QString& op)
{
    // Only the first character counts, so "<=" acts as "<", "==" as "=" and "!=" as "!".
    return !op.isEmpty() && QStringLiteral("!<=>^").contains(op.front());
}

bool Compare(QChar op, int order)
{
    // `order` is negative, zero or positive as from a three-way compare; "^" is handled before
    // this is called.
    switch (op.unicode()) {
    case u'=': return order == 0;
    case u'<': return order < 0;
    case u'>': return order > 0;
    default: return order != 0;  // "!"
    }
}

// The value a source word gives: the value of a variable, which must exist, or the word.
const QString& SourceText(const ScriptRun& run, const QString& word)
{
    // A word that is not a value variable is returned as written, without ProcessString.
    if (!IsValueVariable(word))
        return word;
    const int found = run.FindVar(word);
    if (found < 0)
        ScriptSyntax(QStringLiteral("Source variable not previously declared"));
    return run.VariableValue(found);
}

void SetString(ScriptRun& run, const QString& target, const QString& source)
{
    // A literal source goes through ScriptRun::ProcessString, while a variable's value is copied
    // as it is.
    run.DirectSet(target, IsValueVariable(source) ? SourceText(run, source) : ScriptRun::ProcessString(source));
}

void SetInteger(ScriptRun& run, const QString& target, const QString& source)
{
    // The source must parse as a 32-bit integer, and the stored text is the number re-formatted by
    // QString::number.
    const std::optional<qint32> value = ParseScriptInteger(SourceText(run, source));
    if (!value)
        ScriptSyntax(QStringLiteral("Non-integer assigned to integer variable"));
    run.DirectSet(target, QString::number(*value));
}

void Set(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() < 2)
        ScriptSyntax(QStringLiteral("Set needs at least 2 parameters"));
    const QString& target = params[0];
    // Only a boolean target may take more than two parameters; an integer or string target needs
    // exactly two.
    if (!IsKind(target, VarKind::Boolean) && params.size() != 2)
        ScriptSyntax(QStringLiteral("Set needs 2 parameters for non-boolean operations (set $var $a)"));
    if (!IsValueVariable(target))
        ScriptSyntax(QStringLiteral("First parameter for Set needs to be a variable ($var, #var or &var)"));
    // The target is created before any branch, so the later DirectSet calls find it.
    run.CreateVar(target);
    if (IsKind(target, VarKind::Integer))
        SetInteger(run, target, params[1]);
    else if (params.size() == 2)
        SetString(run, target, params[1]);
    else if (params.size() == 4)
        run.DirectSet(target, EvalBool(run, params[1], params[2], params[3]));
    else
        ScriptSyntax(QStringLiteral("Set needs 4 parameters for boolean operations (set $var #a < #b)"));
}

void External(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() != 2 && params.size() != 3)
        ScriptSyntax(QStringLiteral("External needs at least 2, and at most 3 parameters."));
    if (!IsKind(params[0], VarKind::String))
        ScriptSyntax(QStringLiteral("First parameter for External has to be a string variable ($var)"));
    // The second parameter is not read here; the target gets the third one's value, or empty with
    // two parameters.
    run.DirectSet(params[0], params.size() == 3 ? run.GetValue(params[2]) : QString());
}

void Embed(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() != 2)
        ScriptSyntax(QStringLiteral("Embed needs 2 parameters."));
    if (!IsKind(params[0], VarKind::String))
        ScriptSyntax(QStringLiteral("First parameter for Embed has to be a string variable ($var)"));
    run.CreateVar(params[0]);
    const QString marker = run.GetValue(params[1]).toLower();
    const ScriptProgram& program = *run.program;
    QString text;
    // Copying starts at the line after the Embed line, each copied line ending in CRLF; an empty
    // marker copies to the end of the program.
    qsizetype i = run.position + 1;
    for (; i < program.lineCount(); ++i) {
        if (!marker.isEmpty() && program.line(i).toLower().startsWith(marker))
            break;
        text += program.line(i) + QStringLiteral("\r\n");
    }
    run.DirectSet(params[0], text);
    run.position = i;  // the marker line, or past the end when there is none
}

void Goto(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() != 1)
        ScriptSyntax(QStringLiteral("GoTo needs 1 parameter"));
    JumpTo(run, run.GetValue(params[0]));
}

void If(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() < 3)
        ScriptSyntax(QStringLiteral("If needs at least 3 parameters (If &var then $label)"));
    bool condition = false;
    if (IsKind(params[0], VarKind::Boolean)) {
        if (params.size() != 3)
            ScriptSyntax(QStringLiteral("If only needs 3 parameters when using boolean variable (If &var then $label)"));
        // With a boolean variable the jump label is the third parameter and the middle one is not
        // read.
        condition = StrToBool(run.VarValue(params[0]));
    } else {
        if (params.size() != 5)
            ScriptSyntax(QStringLiteral("If needs 5 parameters when using boolean expression (If #a < #b then $label)"));
        if (params[3].toLower() != u"then")
            ScriptSyntax(QStringLiteral("Missing \"then\" or malformed If statement (If #a < #b then $label)"));
        // Five-parameter form: a op b then label, where the fourth word must be "then" in any
        // case.
        condition = EvalBool(run, params[0], params[1], params[2]) == u"1";
    }
    if (condition)
        JumpTo(run, run.GetValue(params.back()));
}

void Exit(ScriptRun& run, const ScriptParams& params)
{
    if (!params.isEmpty())
        ScriptSyntax(QStringLiteral("Exit needs no parameters"));
    // Setting the position to the line count leaves no line after it to run.
    run.position = run.program->lineCount();
}

constexpr std::array kLanguage{
    ScriptCommand{"set", &Set},   ScriptCommand{"external", &External}, ScriptCommand{"embed", &Embed},
    ScriptCommand{"goto", &Goto}, ScriptCommand{"if", &If},             ScriptCommand{"exit", &Exit},
};

}  // namespace

std::span<const ScriptCommand> LanguageCommands() { return kLanguage; }

// For "^" an empty or blank left value is always false, and containment is case-sensitive.
// Otherwise both values are compared as integers when both parse: "10" < "9" is false as numbers,
// but with a "$$" left word it compares as text and is true, since '1' sorts before '9'.
QString EvalBool(const ScriptRun& run, const QString& a, const QString& op, const QString& b)
{
    if (!IsOperatorStart(op))
        ScriptSyntax(QStringLiteral("Malformed boolean expression, ") + a + op + b);
    const QString left = run.GetValue(a);
    const QString right = run.GetValue(b);
    if (op.front() == u'^')
        return BoolToStr(!left.trimmed().isEmpty() && right.contains(left));
    const std::optional<qint32> x = ParseScriptInteger(left);
    const std::optional<qint32> y = ParseScriptInteger(right);
    const bool numeric = x && y && !a.startsWith(QStringLiteral("$$"));
    const int order = numeric ? (*x < *y ? -1 : *x > *y ? 1 : 0) : left.compare(right, Qt::CaseSensitive);
    return BoolToStr(Compare(op.front(), order));
}

void JumpTo(ScriptRun& run, const QString& label)
{
    // A negative line means the label is missing, and the position then stays where it was.
    const qsizetype line = run.program->LabelLine(label);
    if (line >= 0)
        run.position = line;
}

}  // namespace kiv
