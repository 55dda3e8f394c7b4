#pragma once

#include <QString>

namespace kiv {

// Words of a server reply line such as "+OK 2 320": skips `n` blank-separated words and
// gives the next word (firstOnly) or the rest of the line; empty when a word is missing.
QString GetReplyWord(const QString& line, int n, bool firstOnly);
// GetReplyWord(line, n, true) as a number, or -1 when it is not one.
qint64 GetReplyNumber(const QString& line, int n);

}  // namespace kiv
