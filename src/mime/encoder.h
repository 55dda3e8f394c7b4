#pragma once

#include "mime/message.h"

#include <QByteArray>
#include <QIODevice>

namespace kiv {

// How the main text goes out: quoted-printable for the wire, or as it stands (UTF-8, one
// physical line per Body line) for the mailbox, where lines must read back exactly.
enum class BodyTextForm { QuotedPrintable, MailboxLines };

// Writes a message as raw Internet mail: the header block, then one text part, a single
// attachment, a multipart structure, or a plain body with uuencoded files. Text goes out
// as UTF-8 (us-ascii when it is pure ASCII); header values never carry a line break.
// Attachments added from files are read in blocks while they are written.
class TmsMessageEncoder {
public:
    explicit TmsMessageEncoder(TmsMessage& message, BodyTextForm form = BodyTextForm::QuotedPrintable);
    // Writes to the stream as the message is encoded, so that memory does not grow with
    // the attachments. A file that cannot be read or a failed write raises MimeError.
    void Execute(QIODevice& stream);
    QByteArray Encode();

private:
    void WriteHeaderBlock();
    void WriteAddressHeader(const QString& label, const TmsAddressList& list);
    void WriteUUBody();
    void WritePlainText();
    void WriteFormattedText(const QString& type);
    void WriteSingleAttachment();
    void WriteMultipart(bool mixed);
    void WriteBodyPart(bool html);
    void WriteBodyText();
    QString BodyCharsetParameter() const;
    void WriteAttachmentData(const TmsAttItem& item);
    void WriteFileData(const TmsAttItem& item);
    QString EncodingName(const TmsAttItem& item) const;
    void Flush(bool always);
    void WriteLine(QByteArrayView line);
    void WriteLine(const QString& line);
    void WriteHeader(const QString& line);
    QByteArray NewBoundary();

    TmsMessage& message_;
    BodyTextForm form_;
    QByteArray out_;
    QIODevice* sink_ = nullptr;  // where Execute writes; out_ holds what is not yet written
};

}  // namespace kiv
