#include "mime/decoder.h"

#include "mime/charset.h"
#include "mime/codecs.h"
#include "mime/line_reader.h"
#include "mime/mime_errors.h"

#include "app/text_file.h"

namespace kiv {

namespace {

const QString kContentType = QStringLiteral("Content-Type");

QString MediaTypeOf(const QString& contentType)
{
    const QString type = GetFirstToken(contentType).toLower();
    return type.isEmpty() ? QStringLiteral("text/plain") : type;
}

TmsCharSet CharSetNamed(const QString& charset, TmsCharSet current)
{
    const QString name = charset.toLower();
    if (name == QStringLiteral("iso-2022-jp"))
        return TmsCharSet::csISO2022jp;
    if (name == QStringLiteral("utf-8"))
        return TmsCharSet::csUTF8;
    return current;
}

// The part lies between two boundary lines; the line end before the next one belongs to
// that boundary.
QByteArrayView PartBetween(QByteArrayView body, qsizetype begin, qsizetype end)
{
    if (end > begin && body[end - 1] == '\n')
        --end;
    if (end > begin && body[end - 1] == '\r')
        --end;
    return body.sliced(begin, end - begin);
}

enum class BoundaryKind { None, Separator, Close };

BoundaryKind BoundaryKindOf(QByteArrayView line, QByteArrayView delimiter)
{
    if (!line.startsWith(delimiter))
        return BoundaryKind::None;
    const QByteArrayView rest = line.sliced(delimiter.size());
    if (rest.startsWith("--"))
        return BoundaryKind::Close;
    return rest.trimmed().isEmpty() ? BoundaryKind::Separator : BoundaryKind::None;
}

TmsAttEncoding AttEncodingFor(TransferEncoding encoding)
{
    switch (encoding) {
    case TransferEncoding::Base64:
    case TransferEncoding::UUencode:
        return TmsAttEncoding::aeBase64;
    case TransferEncoding::QuotedPrintable:
        return TmsAttEncoding::aeQuotedPrintable;
    case TransferEncoding::None:
        break;
    }
    return TmsAttEncoding::aeNone;
}

}  // namespace

void SplitHeaderBlock(QByteArrayView data, TmsHeaders& headers, QByteArrayView& rest)
{
    LineReader reader(data);
    QByteArrayView line;
    while (reader.Next(line) && !line.isEmpty())
        headers.append(HeaderLineText(line));
    rest = data.sliced(reader.Position());
}

TmsMessageDecoder::TmsMessageDecoder(QByteArray raw, TmsMessage& message)
    : raw_(std::move(raw)), message_(message)
{
}

void TmsMessageDecoder::Execute()
{
    QByteArrayView body;
    SplitHeaderBlock(raw_, headers_, body);
    message_.ParseHeaders(headers_);
    try {
        if (GetHeader(headers_, QStringLiteral("MIME-VERSION")).contains(QStringLiteral("1.0")))
            DecodeMime(body);
        else
            DecodePlain(body);
    } catch (const EMessageParserError& error) {
        StoreError(error.text());
    }
}

void TmsMessageDecoder::DecodeMime(QByteArrayView body)
{
    if (GetHeader(headers_, QStringLiteral("X-Mailer")) == QStringLiteral("V Mailsystem R #0001")) {
        DeleteHeader(headers_, kContentType);
        DeleteHeader(message_.Headers, kContentType);
    }
    const QString contentType = GetRawHeader(headers_, kContentType);
    const QString lower = contentType.toLower();
    if (lower.contains(QStringLiteral("multipart"))) {
        QList<QByteArrayView> parts;
        if (!SplitMultipart(body, contentType, parts))
            throw EMessageParserError(QStringLiteral("The message has no boundary line for its parts"));
        DecodeParts(parts, 0, lower.contains(QStringLiteral("multipart/alternative")), parts.size() == 1);
    } else if (!lower.isEmpty() && !lower.contains(QStringLiteral("text/"))) {
        DecodeSingleAttachment(body, contentType);
    } else {
        const QString name = GetParameter(QStringLiteral("name"), contentType);
        if (!name.isEmpty() && name != QStringLiteral("cc:Mail"))
            DecodeSingleAttachment(body, contentType);
        else
            DecodeText(body, contentType);
    }
}

bool TmsMessageDecoder::SplitMultipart(QByteArrayView body, const QString& contentType,
                                       QList<QByteArrayView>& parts)
{
    const QByteArray boundary = GetParameter(QStringLiteral("boundary"), contentType).toUtf8();
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    qsizetype partStart = -1;
    for (qsizetype at = body.indexOf(delimiter); at >= 0; at = body.indexOf(delimiter, at + 1)) {
        if (at > 0 && body[at - 1] != '\n' && body[at - 1] != '\r')
            continue;  // not at the start of a line
        LineReader reader(body, at);
        QByteArrayView line;
        reader.Next(line);
        const BoundaryKind kind = BoundaryKindOf(line, delimiter);
        if (kind == BoundaryKind::None)
            continue;
        if (partStart >= 0)
            parts.append(PartBetween(body, partStart, at));
        if (kind == BoundaryKind::Close)
            return true;
        partStart = reader.Position();
    }
    if (partStart < 0)
        return false;
    parts.append(body.sliced(partStart));
    message_.DecodeNotes.append(QStringLiteral("The closing boundary of a multipart section is missing; "
                                               "its last part may be incomplete."));
    return true;
}

void TmsMessageDecoder::DecodeMultipart(QByteArrayView body, const QString& contentType, int depth, bool altNames)
{
    QList<QByteArrayView> parts;
    if (!SplitMultipart(body, contentType, parts)) {
        KeepRawPart({{kContentType + QStringLiteral(": ") + contentType}, body}, NextGeneratedName(altNames),
                    QStringLiteral("it has no boundary line"));
        return;
    }
    DecodeParts(parts, depth, altNames, false);
}

void TmsMessageDecoder::DecodeParts(const QList<QByteArrayView>& parts, int depth, bool altNames, bool onlyPart)
{
    // Parts of a multipart/related (or alternative) that comes first belong to the main text.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        Part part;
        SplitHeaderBlock(parts.at(i), part.headers, part.body);
        const bool related = MediaTypeOf(GetRawHeader(part.headers, kContentType)) == QStringLiteral("multipart/related");
        DecodePart(part, depth + 1, altNames || (i == 0 && related), onlyPart);
    }
}

void TmsMessageDecoder::DecodePart(const Part& part, int depth, bool altNames, bool onlyPart)
{
    const QString contentType = GetRawHeader(part.headers, kContentType);
    const QString mediaType = MediaTypeOf(contentType);
    if (mediaType.startsWith(QStringLiteral("multipart/"))) {
        if (depth >= kMaxMultipartDepth) {
            KeepRawPart(part, NextGeneratedName(altNames), QStringLiteral("it is nested too deeply"));
            return;
        }
        DecodeMultipart(part.body, contentType, depth,
                        altNames || mediaType == QStringLiteral("multipart/alternative"));
        return;
    }
    const QString disposition = GetRawHeader(part.headers, QStringLiteral("Content-Disposition")).toLower();
    if (!bodyTaken_ && message_.Attachments.Count() == 0 && mediaType.startsWith(QStringLiteral("text/"))
        && !disposition.startsWith(QStringLiteral("attachment"))) {
        TakeBody(part, mediaType);
        if (onlyPart)
            message_.SetContentType(mediaType);
        return;
    }
    AddAttachment(part, mediaType, altNames);
}

void TmsMessageDecoder::SetBodyText(const QByteArray& bytes, const QString& charset)
{
    message_.Body = BodyLines::FromText(DecodeCharset(bytes, charset));
    if (message_.Body.isEmpty())
        message_.Body.append(QString());
    message_.BodyCharset = charset;
    message_.CharSet = CharSetNamed(charset, message_.CharSet);
    bodyTaken_ = true;
}

void TmsMessageDecoder::TakeBody(const Part& part, const QString& mediaType)
{
    const QString charset = GetParameter(QStringLiteral("charset"), GetRawHeader(part.headers, kContentType));
    const TransferEncoding encoding = TransferEncodingOf(part.headers);
    try {
        SetBodyText(DecodeTransfer(part.body, encoding), charset);
    } catch (const ECodecError& error) {
        SetBodyText(NormalizeLineEnds(part.body), charset);
        message_.DecodeNotes.append(QStringLiteral("The message text could not be decoded (%1); "
                                                   "it is shown as it was sent.").arg(error.text()));
    }
    message_.BodyType = mediaType;
}

QString TmsMessageDecoder::NextGeneratedName(bool altNames) const
{
    return (altNames ? QStringLiteral("_alt.") : QStringLiteral("att.")) + QString::number(message_.Attachments.Count());
}

void TmsMessageDecoder::AddAttachment(const Part& part, const QString& mediaType, bool altNames)
{
    const MimeContext& context = message_.Context();
    const QString contentType = GetRawHeader(part.headers, kContentType);
    TmsAttItem item;
    const auto nameItem = [&](const QString& name) {
        item.SetFileName(name, context);
        if (item.ContentType == QStringLiteral("application/octet-stream"))
            item.ContentType = mediaType;  // an unknown extension keeps the declared type
    };
    item.ContentType = mediaType;
    const QString name = GetParameter(QStringLiteral("name"), contentType);
    if (!name.isEmpty())
        nameItem(name);
    const TransferEncoding encoding = TransferEncodingOf(part.headers);
    item.Encoding = AttEncodingFor(encoding);
    if (item.FileName.isEmpty()) {
        const QString fileName = GetParameter(QStringLiteral("filename"),
                                              GetRawHeader(part.headers, QStringLiteral("Content-Disposition")));
        const TmsAttEncoding kept = item.Encoding;
        if (!fileName.isEmpty())
            nameItem(fileName);
        else
            item.FileName = NextGeneratedName(altNames);
        item.Encoding = kept;
    }
    item.CharSet = GetParameter(QStringLiteral("charset"), contentType);
    try {
        item.Data = DecodeTransfer(part.body, encoding);
    } catch (const ECodecError& error) {
        KeepRawPart(part, item.FileName, error.text());
        return;
    }
    message_.Attachments.Add(item);
}

void TmsMessageDecoder::KeepRawPart(const Part& part, const QString& name, const QString& why)
{
    TmsAttItem item;
    item.FileName = name;
    item.ContentType = QStringLiteral("application/octet-stream");
    item.Encoding = TmsAttEncoding::aeNone;
    item.KeepRaw = true;
    item.Data = JoinLinesCrLf(part.headers) + "\r\n" + part.body.toByteArray();
    message_.Attachments.Add(item);
    message_.DecodeNotes.append(QStringLiteral("The part \"%1\" could not be decoded (%2); "
                                               "it is kept as it was sent.").arg(name, why));
}

void TmsMessageDecoder::DecodeSingleAttachment(QByteArrayView body, const QString& contentType)
{
    TmsAttItem item;
    item.ContentType = MediaTypeOf(contentType);
    item.FileName = GetParameter(QStringLiteral("name"), contentType).left(kMaxHeaderText);
    if (item.FileName.isEmpty())
        item.FileName = GetParameter(QStringLiteral("filename"),
                                     GetRawHeader(headers_, QStringLiteral("Content-Disposition"))).left(kMaxHeaderText);
    if (item.FileName.isEmpty())
        item.FileName = NextGeneratedName(false);
    const TransferEncoding encoding = TransferEncodingOf(headers_);
    item.Encoding = AttEncodingFor(encoding);
    item.CharSet = GetParameter(QStringLiteral("charset"), contentType);
    try {
        item.Data = DecodeTransfer(body, encoding);
    } catch (const ECodecError& error) {
        throw EMessageParserError(QStringLiteral("The attached file \"%1\" cannot be read: %2").arg(item.FileName, error.text()));
    }
    message_.Attachments.Add(item);
}

namespace {

bool HasUUBlock(QByteArrayView body)
{
    LineReader reader(body);
    QByteArrayView line;
    while (reader.Next(line)) {
        if (IsUUBeginLine(line))
            return true;
    }
    return false;
}

}  // namespace

void TmsMessageDecoder::DecodeText(QByteArrayView body, const QString& contentType)
{
    const QString mediaType = MediaTypeOf(contentType);
    if (mediaType == QStringLiteral("text/html") || mediaType == QStringLiteral("text/rtf"))
        message_.SetContentType(mediaType);
    const TransferEncoding encoding = TransferEncodingOf(headers_);
    if (encoding != TransferEncoding::Base64 && HasUUBlock(body)) {
        for (const char* name : {"MIME-VERSION", "CONTENT-TYPE", "CONTENT-TRANSFER-ENCODING"})
            DeleteHeader(message_.Headers, QLatin1String(name));
        message_.SetContentType(QStringLiteral("text/plain"));
        DecodePlain(body);
        return;
    }
    TakeBody({headers_, body}, mediaType);
}

void TmsMessageDecoder::DecodePlain(QByteArrayView body)
{
    QByteArray text;
    LineReader reader(body);
    QByteArrayView line;
    while (reader.Next(line)) {
        if (IsUUBeginLine(line)) {
            message_.Encoding = TmsMsgEncoding::meUU;
            DecodeUUBlock(reader, line);
            continue;
        }
        text += line;
        text += "\r\n";
    }
    SetBodyText(text, QString());
    message_.BodyType = QStringLiteral("text/plain");
}

void TmsMessageDecoder::DecodeUUBlock(LineReader& reader, QByteArrayView beginLine)
{
    TmsAttItem item;
    item.FileName = DecodeLegacyText(UUFileName(beginLine)).left(kMaxHeaderText);
    if (item.FileName.isEmpty())
        item.FileName = NextGeneratedName(false);
    item.ContentType = GetContentTypeByExt(item.FileName, message_.Context());
    item.Encoding = TmsAttEncoding::aeBase64;
    QByteArrayView line;
    try {
        while (reader.Next(line) && !IsUUEndLine(line)) {
            if (!line.isEmpty())
                item.Data += UUDecodeLine(line);
        }
    } catch (const ECodecError& error) {
        throw EMessageParserError(QStringLiteral("The uuencoded file \"%1\" cannot be read: %2").arg(item.FileName, error.text()));
    }
    // A backquote line is followed by "end"; both close the block.
    const qsizetype after = reader.Position();
    if (line == "`" && reader.Next(line) && line.compare("end", Qt::CaseInsensitive) != 0)
        reader.Seek(after);
    message_.Attachments.Add(item);
}

void TmsMessageDecoder::StoreError(const QString& text)
{
    message_.Body.append(QStringLiteral("The following error has been occured while processing the message:"));
    message_.Body.append(text);
    message_.Body.append(QStringLiteral("The original message will be stored as an attachment"));
    TmsAttItem original;
    original.FileName = QStringLiteral("original.eml");
    original.ContentType = QStringLiteral("message/rfc822");
    original.Encoding = TmsAttEncoding::aeNone;
    original.KeepRaw = true;
    original.Data = raw_;
    message_.Attachments.Add(original);
}

}  // namespace kiv
