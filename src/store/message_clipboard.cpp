/*
 * Turns selected messages of the open mailbox into clipboard bytes and back. MessagesText joins
 * each row's stored text, carrying its index state, with nothing added between them. SplitMessages
 * cuts such a text at each line that begins with the separator. PasteMessages stores each piece in
 * the open mailbox and counts how many pieces it found and how many it stored.
 */
#include "store/message_clipboard.h"

#include "store/mailbox_text.h"
#include "store/private_headers.h"

namespace kiv {
namespace {

const QByteArray kSeparator = QByteArrayLiteral("From ");

// A converted-attachment line is the last line of a message that brought attachments.
bool EndsWithAttachmentLine(QByteArrayView message)
{
    // Trimming drops trailing line ends, so the last line with text is tested; for a single line
    // lastIndexOf gives -1 and the line starts at 0.
    const QByteArrayView text = message.trimmed();
    const qsizetype lineStart = text.lastIndexOf('\n') + 1;
    return text.sliced(lineStart).startsWith(ToBytes(kAttachmentLinePrefix));
}

}  // namespace

QByteArray MessagesText(MailStore& store, const QList<int>& rows)
{
    QByteArray text;
    for (int row : rows) {
        if (const std::optional<QByteArray> message = store.ReadMessageWithState(row))
            text += *message;
    }
    return text;
}

QList<QByteArrayView> SplitMessages(QByteArrayView text)
{
    QList<qsizetype> starts;
    for (qsizetype at = 0; at < text.size();) {
        // Only line starts are tested, so "From " inside a line never splits; e.g. "x\nFrom
        // a\nFrom b\n" gives two messages and drops "x\n".
        if (text.sliced(at).startsWith(kSeparator))
            starts.append(at);
        const qsizetype lineEnd = text.indexOf('\n', at);
        at = lineEnd < 0 ? text.size() : lineEnd + 1;
    }
    QList<QByteArrayView> messages;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        messages.append(text.sliced(starts[i], end - starts[i]));
    }
    return messages;
}

PasteResult PasteMessages(MailStore& store, const QByteArray& text)
{
    PasteResult result;
    const QString mailbox = store.openName();
    // The views point into text, which outlives the loop, and each is copied before storing; a
    // text without any separator line gives found 0.
    for (QByteArrayView message : SplitMessages(text)) {
        ++result.found;
        StoreOptions options;
        options.hasAttachments = EndsWithAttachmentLine(message);
        options.fallbackToIn = false;
        if (store.StoreMessage(message.toByteArray(), mailbox, options).ok)
            ++result.stored;
    }
    return result;
}

}  // namespace kiv
