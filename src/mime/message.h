#pragma once

#include "mime/body_lines.h"
#include "mime/header_routines.h"
#include "mime/mail_address.h"
#include "mime/mime_context.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

namespace kiv {

enum class TmsMsgEncoding { meMIME, meUU };
enum class TmsCharSet { csUSASCII, csISO8859, csISO2022jp, csUTF8 };
enum class TmsPriority { ptLow, ptNormal, ptHigh };
enum class TmsAttEncoding { aeNone, aeBase64, aeQuotedPrintable };

// The MIME type for a file name's extension, "application/octet-stream" when none is known.
QString GetContentTypeByExt(const QString& fileName, const MimeContext& context = SystemMimeContext());

// The file-name part of a path written with "/" or "\".
QString FileNamePart(const QString& path);

// A file name cut to the model's 255 characters without losing what names the file: a
// path that is too long gives way to its last element, and a name that is still too long
// loses characters before its extension, never the extension itself.
QString LimitFileName(const QString& name);

// One attachment or non-main body part.
struct TmsAttItem {
    QByteArray Data;  // decoded content
    // A file added from disk stays there: its content is read in blocks while the message is
    // encoded, never held whole (Data stays empty).
    QString SourcePath;
    QString FileName;
    QString ContentType;
    TmsAttEncoding Encoding = TmsAttEncoding::aeBase64;
    QString CharSet;       // the charset the part named, for text parts
    bool KeepRaw = false;  // raw bytes kept because they could not be decoded

    // Stores the name; a non-empty name also sets ContentType from its extension and
    // Encoding from that type.
    void SetFileName(const QString& name, const MimeContext& context = SystemMimeContext());
};

// An ordered list of attachments.
class TmsAttList : public ItemList<TmsAttItem> {
public:
    // Adds a file from disk, to be read while the message is encoded; false when it cannot
    // be opened for reading.
    bool AddFile(const QString& path, const MimeContext& context = SystemMimeContext());
};

// The fields and rules common to every kind of message.
class TmsCustomMessage {
public:
    explicit TmsCustomMessage(const MimeContext& context = SystemMimeContext());
    virtual ~TmsCustomMessage();

    TmsAttList Attachments;
    TmsMsgEncoding Encoding = TmsMsgEncoding::meMIME;
    TmsMailAddress Sender;
    QString Subject;
    TmsCharSet CharSet = TmsCharSet::csISO8859;
    TmsHeaders Headers;
    BodyLines Body;  // the lines of the main text
    int Tag = 0;
    // Set by the decoder: the media type of the part that became Body ("text/html"), and
    // the charset it named.
    QString BodyType;
    QString BodyCharset;
    // Set by the decoder: what it could not decode as sent (shown with the stored message).
    QStringList DecodeNotes;

    // Applies the content type rule, stores the result and returns it.
    QString ContentType();
    void SetContentType(const QString& type) { contentType_ = type.toLower(); }
    static QString Version() { return QStringLiteral("2.02"); }

    virtual void Validate() const;
    virtual void Clear();
    virtual void ParseHeaders(const TmsHeaders& lines) = 0;
    virtual void LoadFromStream(QIODevice& stream) = 0;
    virtual void SaveToStream(QIODevice& stream) = 0;

    const MimeContext& Context() const { return *context_; }
    // A file deleted when the message goes away.
    void AddTempFile(const QString& path) { tempFiles_.paths.append(path); }

private:
    const MimeContext* context_;
    QString contentType_ = QStringLiteral("text/plain");
    // Files owned by this object alone: a copy starts without any.
    struct TempFiles {
        TempFiles() = default;
        TempFiles(const TempFiles&) {}
        TempFiles& operator=(const TempFiles&) { return *this; }
        ~TempFiles();
        QStringList paths;
    };
    TempFiles tempFiles_;
};

// An Internet mail message.
class TmsMessage : public TmsCustomMessage {
public:
    using TmsCustomMessage::TmsCustomMessage;

    TmsAddressList Recipients;
    bool ReturnReceipt = false;
    TmsPriority Priority = TmsPriority::ptNormal;
    TmsAddressList CC;
    TmsAddressList BCC;

    void Validate() const override;
    void Clear() override;
    void ParseHeaders(const TmsHeaders& lines) override;
    // Decodes raw mail (the message is expected to be empty: call Clear first).
    void LoadFromStream(QIODevice& stream) override;
    // Pass the bytes as an rvalue to have them freed as soon as they are decoded.
    void LoadFromBytes(QByteArray raw);
    // Encodes the whole message for sending (the text quoted-printable).
    void SaveToStream(QIODevice& stream) override;
    QByteArray SaveToBytes();
    // Encodes the whole message for a mailbox: the main text as UTF-8 ("8bit"), one
    // physical line per Body line, never wrapped, so every line reads back as it stands.
    QByteArray SaveToMailboxBytes();
};

}  // namespace kiv
