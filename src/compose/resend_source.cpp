/*
 * Reads a stored message into a ResendSource. It strips a leading "From " separator line and loads
 * the rest into a TmsMessage. It then sorts the body lines into attachment paths and text lines.
 */
#include "compose/resend_source.h"

#include "mime/header_routines.h"
#include "mime/message.h"
#include "store/mailbox_text.h"

namespace kiv {

ResendSource ResendSourceOf(const QByteArray& stored)
{
    QByteArray bytes = stored;
    if (bytes.startsWith("From ")) {
        const qsizetype end = bytes.indexOf('\n');
        // A separator line with no line end leaves no message bytes at all.
        bytes = end < 0 ? QByteArray() : bytes.sliced(end + 1);
    }
    TmsMessage message;
    message.LoadFromBytes(std::move(bytes));
    ResendSource source;
    source.headers = message.Headers;
    source.isHtml = GetRawHeader(message.Headers, QStringLiteral("Content-Type")).contains(u"text/html", Qt::CaseInsensitive);
    for (auto it = message.Body.begin(); it != message.Body.end(); ++it) {
        if (const std::optional<QByteArrayView> path = AttachmentLinePath(it.view()))
            source.attachments.append(QString::fromUtf8(*path).trimmed());
        else if (!source.body.isEmpty() || !it.view().trimmed().isEmpty())
            source.body.append(*it);
    }
    return source;
}

}  // namespace kiv
