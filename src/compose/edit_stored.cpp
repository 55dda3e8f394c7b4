/*
 * Rebuilds composer fields from a message stored in a mailbox, so a queued or drafted message can
 * be edited again. The stored bytes lose their mbox "From " line and are parsed as a message, and
 * each field is filled from its header. The body is split into attachment paths, signature lines
 * and editor text, and the status letters tell whether the message was queued or a draft.
 */
#include "compose/edit_stored.h"

#include "compose/message_versions.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"

namespace kiv {
namespace {

// An address as the user writes it in a field.
QString FieldEntry(const TmsMailAddress& address)
{
    if (address.Name.isEmpty())
        return address.Address;
    // Quotes are removed from the name so the entry stays one quoted string: name Jo "J" Doe with
    // jo@x gives "\"Jo J Doe\" <jo@x>".
    return u'"' + QString(address.Name).remove(u'"') + QStringLiteral("\" <") + address.Address + u'>';
}

QString FieldText(const TmsAddressList& list)
{
    QStringList entries;
    for (const TmsMailAddress& address : list)
        entries.append(FieldEntry(address));
    return entries.join(QStringLiteral(", "));
}

QString BccText(const TmsHeaders& headers)
{
    QStringList entries;
    // Blind copies come from the stored X-Bcc lines; each non-empty item is parsed and written
    // back as a field entry.
    for (const QString& item : GetHeaderList(headers, QStringLiteral("X-Bcc"))) {
        if (!item.isEmpty())
            entries.append(FieldEntry(ParseAddress(item)));
    }
    return entries.join(QStringLiteral(", "));
}

// The text lines without the attachment lines, whose paths go to the attachment list.
QStringList TakeAttachments(const BodyLines& body, QStringList& paths)
{
    QStringList lines;
    for (auto line = body.begin(); line != body.end(); ++line) {
        // Attachment lines are taken out wherever they stand in the body; every other line is kept
        // in order.
        if (const auto path = AttachmentLinePath(line.view()))
            paths.append(QString::fromUtf8(*path));
        else
            lines.append(*line);
    }
    return lines;
}

// The styled version kept beside the plain one, when the message has one.
QString AlternativeHtml(const TmsMessage& message)
{
    for (const TmsAttItem& item : message.Attachments) {
        // The first text/html part wins, and its bytes are read as UTF-8.
        if (item.ContentType.compare(QStringLiteral("text/html"), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(item.Data);
    }
    return {};
}

void SetText(const TmsMessage& message, QStringList lines, ComposeFields& fields)
{
    bool signatureKnown = false;
    const int signatureLines = GetHeader(message.Headers, ToQString(kSigLocalHeader)).toInt(&signatureKnown);
    // The signature is split off only when the header holds a whole number from 0 to the line
    // count; -1 or a missing or non-numeric value leaves every line as text, and 0 turns the
    // signature on with empty text. Example: 10 lines with value 3 give a 7-line text and a 3-line
    // signature.
    if (signatureKnown && signatureLines >= 0 && signatureLines <= lines.size()) {
        fields.signatureOn = true;
        fields.signature = lines.mid(lines.size() - signatureLines).join(u'\n');
        lines.resize(lines.size() - signatureLines);
    }
    const QString text = lines.join(u'\n');
    // An HTML body goes into html alone, and plainText stays empty.
    if (message.BodyType.compare(QStringLiteral("text/html"), Qt::CaseInsensitive) == 0) {
        fields.styled = true;
        fields.html = text;
        return;
    }
    fields.plainText = text;
    fields.html = AlternativeHtml(message);
    // A plain body beside an HTML part sets both styled and includePlainVersion; with no such part
    // both are false.
    fields.styled = fields.includePlainVersion = !fields.html.isEmpty();
}

}  // namespace

EditedMessage LoadForEditing(const QByteArray& stored)
{
    QByteArrayView text(stored);
    // The mbox separator line is dropped before parsing; a "From " line with no line end leaves
    // nothing to parse.
    if (text.startsWith("From ")) {
        const qsizetype end = text.indexOf('\n');
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    }
    TmsMessage message;
    message.LoadFromBytes(text.toByteArray());
    EditedMessage edited;
    ComposeFields& fields = edited.fields;
    fields.to = FieldText(message.Recipients);
    fields.cc = FieldText(message.CC);
    fields.bcc = BccText(message.Headers);
    fields.subject = message.Subject;
    fields.replyTo = GetHeader(message.Headers, QStringLiteral("Reply-To"));
    fields.inReplyTo = GetHeader(message.Headers, QStringLiteral("In-Reply-To"));
    fields.account = GetHeader(message.Headers, ToQString(kAccountHeader));
    fields.returnReceipt = message.ReturnReceipt;
    fields.priority = message.Priority;
    // TakeAttachments fills fields.attachments first, so SetText counts the signature lines from
    // the end of the text without the attachment lines.
    SetText(message, TakeAttachments(message.Body, fields.attachments), fields);
    const QString status = GetHeader(message.Headers, ToQString(kStatusHeader));
    // Both flags come from the same Status header, so a message can report both or neither.
    edited.wasQueued = HasStatusLetter(status, status::kQueued);
    edited.wasDraft = HasStatusLetter(status, status::kDraft);
    return edited;
}

}  // namespace kiv
