#pragma once

#include "compose/quote_colours.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kiv {

// How quoted text is coloured in the composer.
struct QuoteLook {
    quint32 textRgb = 0x000000;  // the composer's text colour, 0xRRGGBB, already resolved
    std::array<int, 5> levelColours{0x800000, 0x000080, 0x800080, 0xff0000, 0x0000ff};  // ColQuote1..5
    SystemPalette palette;       // resolves system colours among the level colours
    bool italic = false;         // ItalicizeQuoted
    bool cursorBelow = true;     // CursorBelow: when off, two empty lines come first
};

// The quote level of a line: the highest k (at most 5) such that the line begins with the
// quote text repeated k times; 0 for an empty quote text.
int QuoteLevel(const QString& line, const QString& quoteText);

// The HTML document for quoted lines: each line, trailing blanks removed and escaped, in
// the colour of its level (level 0 in the text colour, never a system default), one
// "<br>" per line; the document ends with "</body></html>". Lines of the document are
// joined with "\n".
QString QuoteHtml(const QStringList& lines, const QString& quoteText, const QuoteLook& look);

}  // namespace kiv
