/*
 * Splits a script's lines into statements once and builds a table of label lines, so a run reads
 * words and jumps without parsing a line again.
 */
#include "automation/script_program.h"

#include "automation/script_lexer.h"

namespace kiv {

namespace {

// Labels match after trimming and lower-casing, so "  :Loop " and ":loop" give the same key.
QString LabelKey(QString text) { return std::move(text).trimmed().toLower(); }

ScriptStatement Statement(const QString& line)
{
    QStringList words = GetTokens(line);
    if (words.isEmpty())
        return {};
    ScriptStatement statement;
    statement.text = TokensToStr(words);
    statement.command = words.takeFirst().toLower();
    statement.params = std::move(words);
    return statement;
}

}  // namespace

ScriptProgram::ScriptProgram(QStringList lines) : lines_(std::move(lines))
{
    statements_.reserve(size_t(lines_.size()));
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        statements_.push_back(Statement(lines_[i]));
        const QString key = LabelKey(lines_[i]);
        if (key.startsWith(u':'))
            labels_.insert(key, i);  // a later line of the same name wins
    }
}

qsizetype ScriptProgram::LabelLine(const QString& label) const
{
    // The colon is added before normalising, so LabelLine("Loop") finds ":loop", while " loop"
    // becomes ": loop" and finds nothing.
    return labels_.value(LabelKey(u':' + label), -1);
}

}  // namespace kiv
