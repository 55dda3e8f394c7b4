/*
 * Builds the payload of a drag of message list rows. The rows text is set once, at construction.
 * The message bytes are made by retrieveData only when a drop target asks for them, from the store
 * and rows captured at construction. MessageRowsText and ParseMessageRows write and read the rows
 * format.
 */
#include "store/message_drag_data.h"

#include "store/mail_store.h"
#include "store/message_clipboard.h"
#include "store/message_mime_types.h"

namespace kiv {

MessageDragData::MessageDragData(MailStore& store, const QList<int>& entryRows)
    : store_(&store), mailbox_(store.openName()), rows_(entryRows)
{
    setData(kMessageRowsMimeType, MessageRowsText(mailbox_, rows_));
}

QStringList MessageDragData::formats() const
{
    return {kMessageRowsMimeType, kMessagesMimeType};
}

bool MessageDragData::hasFormat(const QString& mimeType) const
{
    // Overridden so that the messages format is reported even though setData never stored it.
    return formats().contains(mimeType);
}

QVariant MessageDragData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != kMessagesMimeType)
        return QMimeData::retrieveData(mimeType, type);
    // The QPointer is null once the store is destroyed, and another open mailbox would make the
    // row numbers name other messages, so both cases give empty bytes.
    if (!store_ || store_->openName() != mailbox_)
        return QByteArray();
    return MessagesText(*store_, rows_);
}

QByteArray MessageRowsText(const QString& mailbox, const QList<int>& entryRows)
{
    // e.g. mailbox "In" with rows 3 and 5 gives "In\n3\n5", with no line end after the last row.
    QByteArray text = mailbox.toUtf8();
    for (int row : entryRows)
        text += '\n' + QByteArray::number(row);
    return text;
}

std::optional<MessageRows> ParseMessageRows(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    QByteArray name = lines.front();
    // Only the first line needs its '\r' removed here; row lines lose theirs through trimmed(), so
    // "In\r\n3\r\n" parses to In with row 3.
    if (name.endsWith('\r'))
        name.chop(1);
    MessageRows parsed{QString::fromUtf8(name), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;  // a line end after the last row
        bool ok = false;
        const int row = lines[i].trimmed().toInt(&ok);
        // One bad row rejects the whole text rather than being skipped, as an empty mailbox name
        // does below.
        if (!ok || row < 0)
            return std::nullopt;
        parsed.rows.append(row);
    }
    if (parsed.mailbox.isEmpty())
        return std::nullopt;
    return parsed;
}

}  // namespace kiv
