// The commands on the text of string variables.
#include "automation/value_command_groups.h"
#include "store/mailbox_text.h"

#include <array>

namespace kiv {

namespace {

// Only code points above 32 are kept, so space, tab, CR, LF and the other control characters count
// as trimmable.
bool IsTrimmed(QChar c) { return c.unicode() > 32; }

QString TrimControl(const QString& text)
{
    // Both ends are trimmed and inner characters are kept: "\t ab c \r" gives "ab c".
    qsizetype begin = 0, end = text.size();
    while (begin < end && !IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && !IsTrimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Letters A to Z (or a to z) only; other letters keep their case.
QString AsciiCase(QString text, bool upper)
{
    // The range is the 26 letters that start at `from`; 'a' (97) shifted by −32 gives 'A' (65).
    const char16_t from = upper ? u'a' : u'A';
    const int shift = upper ? -32 : 32;
    for (QChar& c : text)
        if (c.unicode() >= from && c.unicode() <= from + 25)
            c = QChar(c.unicode() + shift);
    return text;
}

// Commands that replace a string variable with a function of its own value.
template <QString (*Change)(const QString&), const char* Name>
void ChangeString(ScriptRun& run, const ScriptParams& params)
{
    // Name is a template parameter, so it must be a char array with linkage, such as the constants
    // below; it names the command in error messages.
    CheckTarget(params, 1, VarKind::String, QLatin1String(Name));
    run.DirectSet(params[0], Change(TargetValue(run, params[0])));
}

QString Lowered(const QString& text) { return AsciiCase(text, false); }
QString Uppered(const QString& text) { return AsciiCase(text, true); }
QString TrimmedLines(const QString& text)
{
    // Each line is trimmed on its own, and empty lines stay, so the line count does not change.
    QStringList lines = ScriptLines(text);
    for (QString& line : lines)
        line = TrimControl(line);
    return JoinScriptLines(lines);
}

constexpr char kLowercase[] = "Lowercase";
constexpr char kUppercase[] = "Uppercase";
constexpr char kTrim[] = "Trim";
constexpr char kTrimLines[] = "TrimLines";
constexpr char kExtractName[] = "ExtractName";
constexpr char kExtractEmail[] = "ExtractEmail";

void AddStrings(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() < 2)
        ScriptSyntax(QStringLiteral("AddStrings needs at least 2 parameters"));
    CheckKind(params, 0, VarKind::String, QStringLiteral("AddStrings"));
    // The target is created before ValueRef is used on it.
    run.CreateVar(params[0]);
    QString added;
    // Parameters are joined from left to right before the append. A parameter that names the
    // target therefore reads its old value, so "AddStrings s, s" doubles s.
    for (qsizetype i = 1; i < params.size(); ++i)
        added += run.GetValue(params[i]);
    // In place, so that a loop that builds a long text grows it rather than copying it.
    run.ValueRef(params[0]) += added;
}

void SubStrings(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::String, QStringLiteral("SubStrings"));
    QString text = TargetValue(run, params[0]);
    const QString part = run.GetValue(params[1]);
    // An empty part is never looked for, because indexOf would find it at 0. Only the first
    // occurrence is removed.
    const qsizetype at = part.isEmpty() ? -1 : text.indexOf(part);
    if (at >= 0)
        run.DirectSet(params[0], text.remove(at, part.size()));
}

void InsertString(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 3, VarKind::String, QStringLiteral("InsertString"));
    QString text = TargetValue(run, params[0]);
    const qint64 position = PositionValue(run, params[1]).value_or(qint32(text.size()));
    const QString insert = run.GetValue(params[2]);
    // Positions count from 1 and are clamped into the text: "abc", 2, "X" gives "aXbc", 0 or less
    // inserts at the start, and a position past the end appends.
    const qint64 at = std::clamp<qint64>(position - 1, 0, text.size());
    run.DirectSet(params[0], text.insert(at, insert));
}

void ChopString(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 3, VarKind::String, QStringLiteral("ChopString"));
    QString text = TargetValue(run, params[0]);
    // Counting from position 1, count characters are removed: "abcdef", 2, 3 gives "aef". A
    // missing count gives 0, which changes nothing.
    const qint32 position = PositionValue(run, params[1]).value_or(qint32(text.size()));
    const qint32 count = PositionValue(run, params[2]).value_or(0);
    if (count <= 0 || position < 1 || position > text.size())
        return;
    run.DirectSet(params[0], text.remove(position - 1, count));
}

void Char(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 3, VarKind::String, QStringLiteral("Char"));
    run.CreateVar(params[0]);
    const std::optional<qint32> position = PositionValue(run, params[1]);
    const QString text = run.GetValue(params[2]);
    const bool inside = position && *position >= 1 && *position <= text.size();
    // A missing position or one outside 1 … size gives an empty string.
    run.DirectSet(params[0], inside ? QString(text[*position - 1]) : QString());
}

void StringPos(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 3, VarKind::Integer, QStringLiteral("StringPos"));
    run.CreateVar(params[0]);
    const QString part = run.GetValue(params[1]);
    const QString text = run.GetValue(params[2]);
    const qsizetype at = part.isEmpty() ? -1 : text.indexOf(part);
    // The result counts from 1, and both not found and an empty part give 0 (−1 + 1).
    run.DirectSet(params[0], QString::number(at + 1));
}

void CharCount(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Integer, QStringLiteral("CharCount"));
    run.CreateVar(params[0]);
    // The count is in UTF-16 code units.
    run.DirectSet(params[0], QString::number(run.GetValue(params[1]).size()));
}

// QuoteBody and UnquoteBody: a string variable and an optional prefix, ">" by default.
QString QuotePrefix(ScriptRun& run, const ScriptParams& params, const QString& name)
{
    CheckRange(params, 1, 2, name + QStringLiteral(" needs 1 or 2 parameters"));
    CheckFirstKind(params, VarKind::String, name);
    run.CreateVar(params[0]);
    // With one parameter the prefix is ">".
    return params.size() == 2 ? run.GetValue(params[1]) : QStringLiteral(">");
}

void QuoteBody(ScriptRun& run, const ScriptParams& params)
{
    const QString prefix = QuotePrefix(run, params, QStringLiteral("QuoteBody"));
    QStringList lines = ScriptLines(run.VarValue(params[0]));
    for (QString& line : lines)
        line.prepend(prefix);
    run.DirectSet(params[0], JoinScriptLines(lines));
}

void UnquoteBody(ScriptRun& run, const ScriptParams& params)
{
    const QString prefix = QuotePrefix(run, params, QStringLiteral("UnquoteBody"));
    QStringList lines = ScriptLines(run.VarValue(params[0]));
    // One prefix is removed from each line that begins with it; other lines are left as they are.
    for (QString& line : lines)
        if (!line.isEmpty() && line.startsWith(prefix))
            line.remove(0, prefix.size());
    run.DirectSet(params[0], JoinScriptLines(lines));
}

void AppendBody(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::String, QStringLiteral("AppendBody"));
    run.CreateVar(params[0]);
    const QString added = run.GetValue(params[1]);
    // An empty value adds one line break; any other value is normalised first.
    run.ValueRef(params[0]) += added.isEmpty() ? QStringLiteral("\r\n") : LineNormalised(added);
}

// Maps each lower-case command name to its handler. Five commands are built from ChangeString with
// a text function and its command name.
constexpr std::array kCommands{
    ScriptCommand{"addstrings", AddStrings},
    ScriptCommand{"substrings", SubStrings},
    ScriptCommand{"lowercase", ChangeString<Lowered, kLowercase>},
    ScriptCommand{"uppercase", ChangeString<Uppered, kUppercase>},
    ScriptCommand{"trim", ChangeString<TrimControl, kTrim>},
    ScriptCommand{"trimlines", ChangeString<TrimmedLines, kTrimLines>},
    ScriptCommand{"insertstring", InsertString},
    ScriptCommand{"chopstring", ChopString},
    ScriptCommand{"char", Char},
    ScriptCommand{"stringpos", StringPos},
    ScriptCommand{"charcount", CharCount},
    ScriptCommand{"extractname", ChangeString<ExtractName, kExtractName>},
    ScriptCommand{"extractemail", ChangeString<ExtractAddress, kExtractEmail>},
    ScriptCommand{"quotebody", QuoteBody},
    ScriptCommand{"unquotebody", UnquoteBody},
    ScriptCommand{"appendbody", AppendBody},
};

}  // namespace

std::span<const ScriptCommand> StringCommands() { return kCommands; }

}  // namespace kiv
