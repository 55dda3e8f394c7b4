#pragma once

#include <QString>

namespace kiv {

// Messages on the clipboard and in drags between the program's windows.
// The stored bytes of the messages, each beginning with its "From " separator line, one after
// the other: what a paste appends to the open mailbox.
inline const QString kMessagesMimeType = QStringLiteral("application/x-kivmail-messages");
// Which messages of the open mailbox are dragged: UTF-8 text, the mailbox name on the first
// line, then one row number (0-based, into the store's entries) per line.
inline const QString kMessageRowsMimeType = QStringLiteral("application/x-kivmail-rows");

}  // namespace kiv
