// The commands that take text as its lines, and comma-separated lines.
#include "automation/value_command_groups.h"
#include "common/comma_text.h"

#include <array>

namespace kiv {

namespace {

// Blanks and control characters between values. NUL is taken among them so that a value can
// never stop in front of a character that nothing consumes.
bool IsCsvBlank(QChar c) { return c.unicode() <= 32; }

// Returns the first position at or after `pos` that is not a blank, or the text's size.
qsizetype SkipCsvBlanks(const QString& text, qsizetype pos)
{
    while (pos < text.size() && IsCsvBlank(text[pos]))
        ++pos;
    return pos;
}

// A value in double quotes starting at text[pos]; a doubled double quote stands for one.
QString QuotedCsvValue(const QString& text, qsizetype& pos)
{
    QString value;
    // An unclosed quote takes the rest of the text into the value.
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != u'"') {
            value += text[pos];
        } else if (pos + 1 < text.size() && text[pos + 1] == u'"') {
            value += u'"';
            ++pos;
        } else {
            // Steps past the closing quote so the caller resumes after it.
            ++pos;
            break;
        }
    }
    return value;
}

// Unquoted values keep their blanks and end at a comma or a control character.
QString PlainCsvValue(const QString& text, qsizetype& pos)
{
    const qsizetype start = pos;
    // Leading blanks were skipped by the caller, but blanks inside and at the end stay: " a b ,c"
    // gives "a b " and "c".
    while (pos < text.size() && text[pos] != u',' && text[pos].unicode() >= 32)
        ++pos;
    return text.mid(start, pos - start);
}

// Example: a, "b""c" ,d gives a, b"c and d. "a,,b" gives a, an empty value and b, because the
// plain reader returns empty at the second comma; a trailing comma adds no value. Text after a
// closing quote, as in "a"x, becomes a value of its own.
QStringList ReadCsvValues(const QString& text)
{
    QStringList values;
    qsizetype pos = SkipCsvBlanks(text, 0);
    while (pos < text.size()) {
        values.append(text[pos] == u'"' ? QuotedCsvValue(text, pos) : PlainCsvValue(text, pos));
        pos = SkipCsvBlanks(text, pos);
        if (pos < text.size() && text[pos] == u',')
            pos = SkipCsvBlanks(text, pos + 1);
    }
    return values;
}

void LineCount(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Integer, QStringLiteral("LineCount"));
    run.CreateVar(params[0]);
    run.DirectSet(params[0], QString::number(ScriptLines(run.GetValue(params[1])).size()));
}

void GetLine(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 3, VarKind::String, QStringLiteral("GetLine"));
    run.CreateVar(params[0]);
    // PositionValue is empty for a non-integer, which gives an empty line without an error set
    // here.
    const std::optional<qint32> number = PositionValue(run, params[1]);
    const QStringList lines = ScriptLines(run.GetValue(params[2]));
    const bool inside = number && *number >= 0 && *number < lines.size();
    // A number outside 0 to lines-1 sets error 1210 and gives an empty line.
    if (number && !inside)
        run.SetError(1210, QStringLiteral("Non-integer parameter in integer variable"));
    run.DirectSet(params[0], inside ? lines[*number] : QString());
}

void LinePos(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 3, VarKind::Integer, QStringLiteral("LinePos"));
    run.CreateVar(params[0]);
    const QString line = run.GetValue(params[1]);
    const QStringList lines = ScriptLines(run.GetValue(params[2]));
    qsizetype found = -1;
    // Finds the first line equal to the search text, ignoring case; an empty search text or no
    // match gives -1.
    for (qsizetype i = 0; !line.isEmpty() && found < 0 && i < lines.size(); ++i)
        if (lines[i].compare(line, Qt::CaseInsensitive) == 0)
            found = i;
    run.DirectSet(params[0], QString::number(found));
}

void InsertLine(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 3, VarKind::String, QStringLiteral("InsertLine"));
    QStringList lines = ScriptLines(TargetValue(run, params[0]));
    const qint32 number = PositionValue(run, params[1]).value_or(-1);
    const QString line = run.GetValue(params[2]);
    // A position outside the lines, or no number at all, appends: with three lines, 5 inserts as
    // the fourth.
    lines.insert(number >= 0 && number < lines.size() ? number : lines.size(), line);
    run.DirectSet(params[0], LineNormalised(JoinScriptLines(lines)));
}

void ReadCsv(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::String, QStringLiteral("ReadCSV"));
    run.CreateVar(params[0]);
    run.DirectSet(params[0], JoinScriptLines(ReadCsvValues(run.GetValue(params[1]))));
}

void WriteCsv(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::String, QStringLiteral("WriteCSV"));
    run.CreateVar(params[0]);
    const QStringList values = ScriptLines(run.GetValue(params[1]));
    // A single empty line is written as "" so that ReadCsv returns one empty value for it rather
    // than none.
    const bool oneEmptyLine = values.size() == 1 && values[0].isEmpty();
    run.DirectSet(params[0], oneEmptyLine ? QStringLiteral("\"\"") : ToCommaText(values));
}

constexpr std::array kCommands{
    ScriptCommand{"linecount", LineCount}, ScriptCommand{"getline", GetLine},
    ScriptCommand{"linepos", LinePos},     ScriptCommand{"insertline", InsertLine},
    ScriptCommand{"readcsv", ReadCsv},     ScriptCommand{"writecsv", WriteCsv},
};

}  // namespace

std::span<const ScriptCommand> LineCommands() { return kCommands; }

}  // namespace kiv
