#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace kiv {

// One line of a script as the run sees it.
struct ScriptStatement {
    QString command;     // the first word, lower-cased; empty for a line without words
    QStringList params;  // the words after it
    QString text;        // every word followed by one blank, the command word as written
};

// A script ready to run: its raw lines, each line split into words once before the run, and
// its labels. Labels are looked up in a table made once, so no jump reads the script again.
class ScriptProgram {
public:
    explicit ScriptProgram(QStringList lines);

    qsizetype lineCount() const { return lines_.size(); }
    const QString& line(qsizetype index) const { return lines_[index]; }
    const ScriptStatement& statement(qsizetype index) const { return statements_[size_t(index)]; }

    // The index of the last line that reads ":" + label, trimmed and lower-cased; -1 when
    // there is none.
    qsizetype LabelLine(const QString& label) const;

private:
    QStringList lines_;
    std::vector<ScriptStatement> statements_;
    QHash<QString, qsizetype> labels_;  // ":name", lower-cased → index of its last line
};

}  // namespace kiv
