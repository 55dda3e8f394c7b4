#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// The words of one script line. A word beginning with a double quote keeps that quote and
// never holds its closing one; "{...}" where a word begins is a comment; each of "!<=>^" is a
// word of its own; blanks are the characters 0 to 32 and 127.
QStringList GetTokens(QStringView line);
// The line as the error variables show it: every word followed by one blank.
QString TokensToStr(const QStringList& words);

}  // namespace kiv
