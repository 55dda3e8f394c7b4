/*
 * Colours quoted lines by their quote level for the composer. QuoteLevel counts how many times the
 * quote text repeats at the start of a line. QuoteHtml uses that count to pick from a list whose
 * index 0 is the text colour and whose indexes 1 to 5 are the level colours. Capping the level at
 * five keeps every index within that list.
 */
#include "compose/quote_html.h"

#include "mime/text_to_html.h"

namespace kiv {

namespace {

constexpr int kMaxQuoteLevel = 5;

QString WithoutTrailingBlanks(const QString& line)
{
    qsizetype end = line.size();
    // isSpace also removes tabs and other Unicode blanks, not only spaces.
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.left(end);
}

QString FontTag(const QString& colour)
{
    return QStringLiteral("<font color=\"#") + colour + QStringLiteral("\">");
}

}  // namespace

int QuoteLevel(const QString& line, const QString& quoteText)
{
    if (quoteText.isEmpty())
        return 0;
    int level = 0;
    qsizetype at = 0;
    // Example with quote text "> ": "> > > hi" gives 3. ">>" gives 0, because each repeat must
    // include the blank. Six repeats still give 5.
    while (level < kMaxQuoteLevel && QStringView(line).sliced(at).startsWith(quoteText)) {
        ++level;
        at += quoteText.size();
    }
    return level;
}

QString QuoteHtml(const QStringList& lines, const QString& quoteText, const QuoteLook& look)
{
    const QString textColour = HtmlColourFromRgb(look.textRgb);
    // The list has six entries. A system colour missing from the palette falls back to the text
    // colour.
    QStringList levelColours{textColour};
    for (const int colour : look.levelColours)
        levelColours.append(HtmlColour(colour, look.palette, look.textRgb));

    QStringList document{QStringLiteral("<html><body><font size=\"+0\" color=\"#") + textColour +
                         QStringLiteral("\">")};
    // The outer font tag sets the text colour for the whole document. Each line below opens its
    // own font tag and closes it before its "<br>".
    if (!look.cursorBelow)
        document.append(QStringLiteral("<br><br>"));
    if (look.italic)
        document.append(QStringLiteral("<i>"));
    for (const QString& line : lines) {
        const QString colour = levelColours.at(QuoteLevel(line, quoteText));
        document.append(FontTag(colour) + TextToHTML(WithoutTrailingBlanks(line)) + QStringLiteral("</font><br>"));
    }
    if (look.italic)
        document.append(QStringLiteral("</i>"));
    document.append(QStringLiteral("<br></font></body></html>"));
    return document.join(u'\n');
}

}  // namespace kiv
