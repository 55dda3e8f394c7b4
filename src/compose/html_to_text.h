#pragma once

#include <QStringList>

namespace kiv {

// Turns the lines of an HTML text into plain lines. With keepHeaders the leading non-empty
// lines (a header block) stay as they are, followed by an empty line. The rest is joined
// into one text (line ends become blanks); "<br", "</div>", "<td" and "<li" start a new
// line, "<p>" and "<p " start a paragraph (two line breaks), every tag is removed, leading
// lines holding nothing but blanks go, and character references are decoded. Linear in the
// text's length.
QStringList HTMLToText(const QStringList& lines, bool keepHeaders);

}  // namespace kiv
