#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// The editor's plain text as the lines the user sees when the editor wraps at `width`
// columns: each paragraph is broken after the last blank that fits (at the width when a word
// is longer), and non-breaking blanks become blanks. A width below 1 keeps every paragraph
// as one line. Linear in the text's length.
QStringList WrappedLines(const QString& text, int width);

}  // namespace kiv
