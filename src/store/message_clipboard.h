#pragma once

#include "store/mail_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace kiv {

// Messages on the clipboard (kMessagesMimeType): their stored bytes one after the other,
// each beginning with its "From " separator line.

// The messages of the open mailbox's rows, in the order given, each with the status and
// marking of its entry. A message that cannot be read is left out.
QByteArray MessagesText(MailStore& store, const QList<int>& rows);

// The messages of a clipboard text: each begins at a line that begins with "From " and runs up
// to the next such line. What comes before the first one belongs to none.
QList<QByteArrayView> SplitMessages(QByteArrayView text);

struct PasteResult {
    int found = 0;
    int stored = 0;
};

// Appends the messages of a clipboard text, separator lines and all, to the open mailbox.
PasteResult PasteMessages(MailStore& store, const QByteArray& text);

}  // namespace kiv
