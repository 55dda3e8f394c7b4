#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// Quote texts are cut to this many characters.
constexpr qsizetype kMaxQuoteTextLength = 10;

// Puts the quote text (at most 10 characters) in front of every line. With wrap, a line
// longer than the width is cut at the last blank, "!", "*" or "-" that fits (at the width
// when there is none) and continues on lines that begin with the prefix: for a quote text
// of one character the run of those characters the line begins with (at most five), else
// the whole quote text. A width shorter than the prefix + 1 counts as the prefix + 1, so
// every line is wrapped in a finite number of steps.
QStringList QuoteLines(const QStringList& lines, const QString& quoteText, bool wrap, int width);

}  // namespace kiv
