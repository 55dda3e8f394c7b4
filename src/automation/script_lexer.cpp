#include "automation/script_lexer.h"

namespace kiv {

namespace {

bool IsBlank(QChar c) { return c.unicode() <= 32 || c.unicode() == 127; }

bool IsOperator(QChar c) { return c == u'!' || c == u'<' || c == u'=' || c == u'>' || c == u'^'; }

// The end of a quoted word that starts at `start`: the next double quote not preceded by a
// backslash, or the end of the line.
qsizetype QuotedEnd(QStringView line, qsizetype start)
{
    for (qsizetype i = start + 1; i < line.size(); ++i)
        if (line[i] == u'"' && line[i - 1] != u'\\')
            return i;
    return line.size();
}

}  // namespace

QStringList GetTokens(QStringView line)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size) {
        while (i < size && IsBlank(line[i]))
            ++i;
        if (i < size && line[i] == u'{') {  // a comment; the word goes on right after it
            const qsizetype close = line.indexOf(u'}', i);
            i = close < 0 ? size : close + 1;
        }
        if (i >= size)
            break;
        if (IsBlank(line[i]))  // an empty word, dropped
            continue;
        qsizetype end = i + 1;
        if (line[i] == u'"') {
            end = QuotedEnd(line, i);
            words.append(line.mid(i, end - i).toString());
            i = end + 1;
            continue;
        }
        if (!IsOperator(line[i]))
            while (end < size && !IsBlank(line[end]) && !IsOperator(line[end]))
                ++end;
        words.append(line.mid(i, end - i).toString());
        i = end;
    }
    return words;
}

QString TokensToStr(const QStringList& words)
{
    QString text;
    for (const QString& word : words)
        text += word + u' ';
    return text;
}

}  // namespace kiv
