#pragma once

#include <QString>

namespace kiv {

// Escapes one line of plain text for HTML: control characters, "&", "<", ">" and the
// characters 160 to 255 become character references (a tab becomes four non-breaking
// blanks), and runs of blanks keep their width.
QString TextToHTML(const QString& line);

}  // namespace kiv
