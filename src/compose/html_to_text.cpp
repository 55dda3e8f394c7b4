/*
 * Converts HTML lines to plain lines in three steps: the source lines are joined into one text,
 * WithoutTags walks it once, removing tags and inserting the line breaks kLineTags names, and the
 * result is split at those breaks, stripped of leading blank lines and entity-decoded.
 */
#include "compose/html_to_text.h"

#include "view/decode_entities.h"

#include <algorithm>
#include <array>

namespace kiv {

namespace {

// Tags that start a new line, and what goes in before them; "<p>" itself is replaced.
struct LineTag {
    QLatin1StringView start;
    QLatin1StringView before;
    bool replaced;
};

// startsWith is case-sensitive, so each tag is listed in lower and upper case; only "<p>" is
// consumed by its entry, the others are removed with their attributes up to ">".
constexpr std::array<LineTag, 12> kLineTags{{
    {QLatin1StringView("<p>"), QLatin1StringView(" \n\n"), true},
    {QLatin1StringView("<P>"), QLatin1StringView(" \n\n"), true},
    {QLatin1StringView("<p "), QLatin1StringView("\n\n"), false},
    {QLatin1StringView("<P "), QLatin1StringView("\n\n"), false},
    {QLatin1StringView("<br"), QLatin1StringView("\n"), false},
    {QLatin1StringView("<BR"), QLatin1StringView("\n"), false},
    {QLatin1StringView("</div>"), QLatin1StringView("\n"), false},
    {QLatin1StringView("</DIV>"), QLatin1StringView("\n"), false},
    {QLatin1StringView("<td"), QLatin1StringView("\n"), false},
    {QLatin1StringView("<TD"), QLatin1StringView("\n"), false},
    {QLatin1StringView("<li"), QLatin1StringView("\n"), false},
    {QLatin1StringView("<LI"), QLatin1StringView("\n"), false},
}};

// The lines as one text: line ends become blanks.
QString JoinedText(const QStringList& lines, qsizetype from)
{
    QString text;
    for (qsizetype i = from; i < lines.size(); ++i) {
        text += lines.at(i);
        text += u' ';
    }
    // Source line breaks are dropped, so only tags start lines: ["a<br>b", "c"] becomes "a<br>b c
    // ".
    text.remove(u'\n');
    text.replace(u'\r', u' ');
    return text;
}

// Removes the tags in one pass; the tags that start lines leave their line breaks.
QString WithoutTags(QStringView html)
{
    QString text;
    text.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype open = html.indexOf(u'<', i);
        if (open < 0) {
            text += html.sliced(i);
            break;
        }
        text += html.sliced(i, open - i);
        const QStringView rest = html.sliced(open);
        const auto tag = std::find_if(kLineTags.cbegin(), kLineTags.cend(),
                                      [rest](const LineTag& t) { return rest.startsWith(t.start); });
        if (tag != kLineTags.cend()) {
            text += tag->before;
            if (tag->replaced) {
                i = open + tag->start.size();
                continue;
            }
        }
        // Everything up to the next ">" is the tag and is dropped.
        const qsizetype close = html.indexOf(u'>', open);
        if (close < 0) {
            text += rest;  // no tag is closed any more: the rest is text
            break;
        }
        i = close + 1;
    }
    return text;
}

}  // namespace

QStringList HTMLToText(const QStringList& lines, bool keepHeaders)
{
    QStringList out;
    qsizetype first = 0;
    if (keepHeaders) {
        while (first < lines.size() && !lines.at(first).isEmpty())
            out.append(lines.at(first++));
        // The empty separator line is added only when a header block was found.
        if (first > 0)
            out.append(QString());
    }
    const QStringList textLines = WithoutTags(JoinedText(lines, first)).split(u'\n');
    qsizetype start = 0;
    // Lines holding only blanks at the start are dropped; later blank lines stay.
    while (start < textLines.size() && textLines.at(start).trimmed().isEmpty())
        ++start;
    for (qsizetype i = start; i < textLines.size(); ++i)
        out.append(DecodeEntities(textLines.at(i)));
    return out;
}

}  // namespace kiv
