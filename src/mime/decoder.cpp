/*
 * Decodes raw mail into a TmsMessage: the top header block is split off and parsed, then
 * MIME-Version and Content-Type choose between multipart, single-attachment, text and plain
 * (uuencode) decoding. A multipart body is read in one forward pass in which DecodeMultipartBody,
 * MatchBoundary, OnBoundaryLine, BeginPart, EndHeaders, EndPart and PopLevel share two pieces of
 * state: the stack levels_ and the part being read, reading_. Part bodies are views sliced from
 * multipartBody_, which is itself a view into raw_, so raw_ must stay alive until decoding ends.
 * The first text part that is not marked as an attachment and comes before any attachment becomes
 * the body; other parts go to Attachments, and a part that cannot be decoded is kept raw with a
 * note. An EMessageParserError raised anywhere during body decoding ends in StoreError, which
 * keeps the whole input.
 */
#include "mime/decoder.h"

#include "mime/charset.h"
#include "mime/codecs.h"
#include "mime/line_reader.h"
#include "mime/mime_errors.h"

#include "common/text_file.h"

#include <cstring>

namespace kiv {

namespace {

const QString kContentType = QStringLiteral("Content-Type");

// Takes the first token of the header value in lower case; a missing or empty Content-Type counts
// as "text/plain".
QString MediaTypeOf(const QString& contentType)
{
    const QString type = GetFirstToken(contentType).toLower();
    return type.isEmpty() ? QStringLiteral("text/plain") : type;
}

// Only these two names change the character set; any other name returns `current`, so an earlier
// setting survives.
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
    // Strips at most one "\n" and then one "\r". For "x\r\n--b" with begin 0 and end 3 this gives
    // end 2, then end 1, so the part is "x". The end > begin guards keep an empty part empty.
    if (end > begin && body[end - 1] == '\n')
        --end;
    if (end > begin && body[end - 1] == '\r')
        --end;
    return body.sliced(begin, end - begin);
}

enum class BoundaryKind { None, Separator, Close };

// A line matches only if it starts with the delimiter. "--" right after the delimiter makes it a
// close line, whatever follows. Otherwise only whitespace may follow, so "--abc" is not a
// separator for the delimiter "--ab".
BoundaryKind BoundaryKindOf(QByteArrayView line, QByteArrayView delimiter)
{
    if (!line.startsWith(delimiter))
        return BoundaryKind::None;
    const QByteArrayView rest = line.sliced(delimiter.size());
    if (rest.startsWith("--"))
        return BoundaryKind::Close;
    return rest.trimmed().isEmpty() ? BoundaryKind::Separator : BoundaryKind::None;
}

// Two blocks in one allocation: the second may be most of the message.
QByteArray Concat(QByteArrayView head, QByteArrayView rest)
{
    QByteArray data;
    // The reserve lets both appends share one allocation.
    data.reserve(head.size() + rest.size());
    return data.append(head).append(rest);
}

TmsAttEncoding AttEncodingFor(TransferEncoding encoding)
{
    // Uuencoded data is recorded as aeBase64, the same as base64. None and any unlisted value give
    // aeNone.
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

void HeaderCollector::Add(TmsHeaders& headers, QByteArrayView line)
{
    // Once one line does not fit, `dropped` stays set and no later line is kept. The check leaves
    // out the two line-end bytes, but each kept line adds them to `bytes`.
    if (dropped || bytes + line.size() > kMaxHeaderBlockBytes) {
        dropped = true;
        return;
    }
    bytes += line.size() + 2;
    headers.append(HeaderLineText(line));
}

// Reads lines until the line that ends the header block or the end of the data. `rest` starts at
// the reader position after that line, so it is empty when no such line exists.
bool SplitHeaderBlock(QByteArrayView data, TmsHeaders& headers, QByteArrayView& rest)
{
    LineReader reader(data);
    HeaderCollector collector;
    QByteArrayView line;
    while (reader.Next(line) && !IsHeaderEndLine(line))
        collector.Add(headers, line);
    rest = data.sliced(reader.Position());
    return !collector.dropped;
}

// The raw bytes are moved in and owned here; `message` is held by reference and must outlive the
// decoder.
TmsMessageDecoder::TmsMessageDecoder(QByteArray raw, TmsMessage& message)
    : raw_(std::move(raw)), message_(message)
{
}

void TmsMessageDecoder::Execute()
{
    QByteArrayView body;
    if (!SplitHeaderBlock(raw_, headers_, body))
        NoteDroppedHeaders();
    // The headers reach the message before body decoding starts, so StoreError adds its text to a
    // message that already has them.
    message_.ParseHeaders(headers_);
    try {
        // Full MIME decoding runs only when MIME-VERSION contains "1.0"; any other mail is decoded
        // as plain text with possible uuencoded blocks.
        if (GetHeader(headers_, QStringLiteral("MIME-VERSION")).contains(QStringLiteral("1.0")))
            DecodeMime(body);
        else
            DecodePlain(body);
    } catch (const EMessageParserError& error) {
        StoreError(error.text());
    }
}

void TmsMessageDecoder::NoteDroppedHeaders()
{
    // The same note is added at most once, even when several header blocks overflow. With the 128
    // KiB limit, %1 is 128.
    const QString note = QStringLiteral("Header lines beyond %1 KiB in one header block were dropped.")
                             .arg(kMaxHeaderBlockBytes / 1024);
    if (!message_.DecodeNotes.contains(note))
        message_.DecodeNotes.append(note);
}

void TmsMessageDecoder::DecodeMime(QByteArrayView body)
{
    // For this X-Mailer value Content-Type is deleted from both header lists. `contentType` is
    // then empty, and the message is decoded as text.
    if (GetHeader(headers_, QStringLiteral("X-Mailer")) == QStringLiteral("V Mailsystem R #0001")) {
        DeleteHeader(headers_, kContentType);
        DeleteHeader(message_.Headers, kContentType);
    }
    const QString contentType = GetRawHeader(headers_, kContentType);
    const QString lower = contentType.toLower();
    // "multipart" anywhere in the value selects multipart decoding. A non-empty type without
    // "text/" makes one attachment. A text type with a "name" parameter other than "cc:Mail" is
    // also treated as an attachment.
    if (lower.contains(QStringLiteral("multipart"))) {
        DecodeMultipartBody(body, contentType);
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

namespace {

QByteArray DelimiterOf(const QString& contentType)
{
    const QByteArray boundary = GetParameter(QStringLiteral("boundary"), contentType).toUtf8();
    // An empty result means there is no boundary parameter. Callers treat that as an error or keep
    // the part raw.
    return boundary.isEmpty() ? QByteArray() : "--" + boundary;
}

// The start of the first line at or after `from` (a line start) that begins with "--"; the
// end of the body when there is none.
qsizetype NextDashLine(QByteArrayView body, qsizetype from)
{
    const char* p = body.data();
    const qsizetype size = body.size();
    for (qsizetype i = from; i + 1 < size;) {
        // The search stops one byte before the end, so p[at + 1] is always in range.
        const void* dash = std::memchr(p + i, '-', static_cast<size_t>(size - 1 - i));
        if (!dash)
            break;
        const qsizetype at = static_cast<const char*>(dash) - p;
        // A dash counts only at a line start. For "a-\n--b" from 0, the dash at 1 is skipped, and
        // the one at 3 follows '\n' and is followed by '-', so 3 is returned.
        if (p[at + 1] == '-' && (at == from || p[at - 1] == '\n' || p[at - 1] == '\r'))
            return at;
        i = at + 1;
    }
    return size;
}

}  // namespace

// One pass over the lines of the message body. Each line that begins with "--" is matched
// against the open multiparts from the innermost out; every other line is part text.
void TmsMessageDecoder::DecodeMultipartBody(QByteArrayView body, const QString& contentType)
{
    const QByteArray delimiter = DelimiterOf(contentType);
    if (delimiter.isEmpty())
        throw EMessageParserError(QStringLiteral("The message has no boundary line for its parts"));
    multipartBody_ = body;
    const QString lower = contentType.toLower();
    // The stack starts with the message's own multipart at depth 0. Its opening part is the
    // top-level headers with the whole body.
    levels_ = {{delimiter, {headers_, body}, 0, lower.contains(QStringLiteral("multipart/alternative")),
                lower.contains(QStringLiteral("multipart/digest"))}};
    reading_ = {};
    LineReader reader(body);
    QByteArrayView line;
    while (!levels_.isEmpty()) {
        // Outside a header block, part bodies are not scanned line by line: the reader jumps to
        // the next "--" line, and EndPart later slices the body by position.
        if (!(reading_.active && reading_.inHeaders))  // only a boundary line matters here
            reader.Seek(NextDashLine(body, reader.Position()));
        const qsizetype lineStart = reader.Position();
        // The body ended with no closing line. The open part ends at the body end, and every open
        // level is popped as unclosed.
        if (!reader.Next(line)) {
            EndPart(body.size(), false);
            while (!levels_.isEmpty())
                PopLevel(body.size(), false);
            break;
        }
        auto [level, close] = MatchBoundary(line);
        // A boundary line arrived while the part's headers were still being read, so the part has
        // no body. EndHeaders may push a new level, which is why the line is matched again against
        // the grown stack.
        if (level >= 0 && reading_.active && reading_.inHeaders) {
            EndHeaders(lineStart);  // a part without a body; it may have opened a multipart
            std::tie(level, close) = MatchBoundary(line);
        }
        if (level >= 0) {
            if (!OnBoundaryLine(level, close, lineStart, reader.Position()))
                break;
        } else if (reading_.active && reading_.inHeaders) {
            // Header lines feed the part's collector until the blank line. The position after that
            // line becomes the body start.
            if (IsHeaderEndLine(line))
                EndHeaders(reader.Position());
            else
                reading_.collector.Add(reading_.part.headers, line);
        }
    }
    // Set only when the body came from the first part of the outermost multipart and that
    // multipart had exactly one part; PopLevel and the part limit clear it otherwise.
    if (!onlyPartType_.isEmpty())
        message_.SetContentType(onlyPartType_);
}

std::pair<qsizetype, bool> TmsMessageDecoder::MatchBoundary(QByteArrayView line) const
{
    if (!line.startsWith("--"))
        return {-1, false};
    // The search runs from the innermost level outwards, so a line that matches several open
    // delimiters belongs to the deepest one. The result is the level index and whether the line
    // closes it; the index is -1 when nothing matches.
    for (qsizetype i = levels_.size() - 1; i >= 0; --i) {
        const BoundaryKind kind = BoundaryKindOf(line, levels_.at(i).delimiter);
        if (kind != BoundaryKind::None)
            return {i, kind == BoundaryKind::Close};
    }
    return {-1, false};
}

// Ends the part being read and every multipart inside the one the line belongs to; then
// closes that one or begins its next part. False when the rest of the body is kept raw.
bool TmsMessageDecoder::OnBoundaryLine(qsizetype level, bool close, qsizetype lineStart, qsizetype lineEnd)
{
    EndPart(lineStart, true);
    // Levels inside the matched one end unclosed. A line matching level 0 while levels 1 and 2 are
    // open pops 2 and then 1.
    while (levels_.size() > level + 1)
        PopLevel(lineStart, false);
    if (close) {
        PopLevel(lineStart, true);
        return true;
    }
    // The count includes raw and rest parts. Once it reaches the limit, the next separator stores
    // everything from that line to the end as "rest.eml" and stops. Clearing levels_ ends the
    // loop, and clearing onlyPartType_ leaves the message type alone.
    if (message_.Attachments.Count() >= kMaxDecodedParts) {
        // The rest as a message of its own, with the type (and boundary) of the whole.
        const QByteArray head = "MIME-Version: 1.0\r\nContent-Type: " + GetRawHeader(headers_, kContentType).toUtf8()
                                + "\r\n\r\n";
        KeepRest(QStringLiteral("rest.eml"), Concat(head, multipartBody_.sliced(lineStart)));
        levels_.clear();
        onlyPartType_.clear();
        return false;
    }
    BeginPart(levels_[level], lineEnd);
    return true;
}

void TmsMessageDecoder::BeginPart(OpenMultipart& level, qsizetype headerStart)
{
    // The part is counted at its boundary line. This is what PopLevel tests to tell an empty
    // multipart and what topLevel uses below.
    ++level.parts;
    reading_ = {};
    reading_.active = true;
    reading_.inHeaders = true;
    reading_.bodyStart = headerStart;
    reading_.depth = level.depth + 1;
    reading_.altNames = level.altNames;
    // True only for the first part of the outermost multipart while no inner one is open.
    reading_.topLevel = levels_.size() == 1 && level.parts == 1;
    reading_.inDigest = level.digest;
}

// The part's header block is complete: a multipart part opens a new level, any other part
// is read up to the next boundary line.
void TmsMessageDecoder::EndHeaders(qsizetype bodyStart)
{
    reading_.inHeaders = false;
    reading_.bodyStart = bodyStart;
    if (reading_.collector.dropped)
        NoteDroppedHeaders();
    const TmsHeaders& headers = reading_.part.headers;
    const QString contentType = GetRawHeader(headers, kContentType);
    const QString mediaType = MediaTypeOf(contentType);
    // A part that is not a multipart stays active; its body is sliced when the next boundary line
    // ends it.
    if (!mediaType.startsWith(QStringLiteral("multipart/")))
        return;
    const QByteArray delimiter = DelimiterOf(contentType);
    // In both raw cases the part stays active. Its nested boundary lines are never pushed as a
    // level, so the whole body up to an outer boundary is kept as one raw attachment.
    if (reading_.depth >= kMaxMultipartDepth) {
        reading_.rawWhy = QStringLiteral("it is nested too deeply");
    } else if (delimiter.isEmpty()) {
        reading_.rawWhy = QStringLiteral("it has no boundary line");
    } else {
        const OpenMultipart& parent = levels_.constLast();
        // A multipart/related that is the first part of its parent also gives its parts "_alt."
        // names, as does any level inside an alternative.
        const bool related = parent.parts == 1 && mediaType == QStringLiteral("multipart/related");
        levels_.append({delimiter, {headers, multipartBody_.sliced(bodyStart)}, reading_.depth,
                        reading_.altNames || related || mediaType == QStringLiteral("multipart/alternative"),
                        mediaType == QStringLiteral("multipart/digest")});
        // The part is no longer read itself; the pushed level's parts take over the following
        // lines.
        reading_.active = false;
    }
}

void TmsMessageDecoder::EndPart(qsizetype end, bool atBoundary)
{
    if (!reading_.active)
        return;
    // A part that ended during its headers takes the end as its body start. EndHeaders may then
    // open a multipart and clear `active`, hence the second check.
    if (reading_.inHeaders)
        EndHeaders(end);
    if (!reading_.active)
        return;
    reading_.active = false;
    // qMin keeps the slice length from going negative when the recorded body start lies past the
    // end.
    const qsizetype begin = qMin(reading_.bodyStart, end);
    // At a boundary, the line end before the boundary line is left out. At the end of the body,
    // everything up to the end is kept.
    reading_.part.body = atBoundary ? PartBetween(multipartBody_, begin, end) : multipartBody_.sliced(begin, end - begin);
    if (!reading_.rawWhy.isEmpty())
        KeepRawPart(reading_.part, NextGeneratedName(reading_.altNames), reading_.rawWhy);
    else
        DecodePart(reading_.part, reading_.altNames, reading_.topLevel, reading_.inDigest);
}

// A multipart ends: at its closing line, or unclosed at an outer boundary or the end of the
// body. One that never had a part is kept raw.
void TmsMessageDecoder::PopLevel(qsizetype end, bool closed)
{
    const OpenMultipart level = levels_.takeLast();
    // A multipart that never reached a boundary line: for the message's own one, the whole message
    // fails and Execute stores it raw. A nested one is kept raw from its opening headers to `end`.
    if (level.parts == 0) {
        if (levels_.isEmpty())
            throw EMessageParserError(QStringLiteral("The message has no boundary line for its parts"));
        // The opening body is a slice of multipartBody_, so the pointer difference gives its
        // offset.
        const qsizetype begin = level.opening.body.data() - multipartBody_.data();
        KeepRawPart({level.opening.headers, PartBetween(multipartBody_, begin, end)}, NextGeneratedName(level.altNames),
                    QStringLiteral("it has no boundary line"));
        return;
    }
    if (!closed) {
        const QString note = QStringLiteral("The closing boundary of a multipart section is missing; "
                                            "its last part may be incomplete.");
        if (!message_.DecodeNotes.contains(note))
            message_.DecodeNotes.append(note);
    }
    // Once the outermost multipart is popped, onlyPartType_ survives only if it had exactly one
    // part.
    if (levels_.isEmpty() && level.parts != 1)
        onlyPartType_.clear();
}

void TmsMessageDecoder::DecodePart(const Part& part, bool altNames, bool topLevel, bool inDigest)
{
    const QString contentType = GetRawHeader(part.headers, kContentType);
    // In a digest a part without a type is a message (RFC 2046).
    const QString mediaType = inDigest && contentType.trimmed().isEmpty() ? QStringLiteral("message/rfc822")
                                                                          : MediaTypeOf(contentType);
    const QString disposition = GetRawHeader(part.headers, QStringLiteral("Content-Disposition")).toLower();
    // A text part becomes the body only while no body is set and no attachment exists. In a
    // multipart with an image followed by text/plain, the text is therefore an attachment.
    if (!bodyTaken_ && message_.Attachments.Count() == 0 && mediaType.startsWith(QStringLiteral("text/"))
        && !disposition.startsWith(QStringLiteral("attachment"))) {
        TakeBody(part, mediaType);
        if (topLevel)
            onlyPartType_ = mediaType;
        return;
    }
    AddAttachment(part, mediaType, altNames);
}

void TmsMessageDecoder::SetBodyText(QByteArrayView bytes, const QString& charset)
{
    // Text that is UTF-8 (or ASCII) already is split as it stands, with no copy in UTF-16.
    const QString name = charset.trimmed().toLower();
    const bool utf8Family = name.isEmpty() || name == QStringLiteral("us-ascii") || name == QStringLiteral("utf-8")
                            || name == QStringLiteral("unknown-8bit");
    // A UTF-8 byte order mark or invalid UTF-8 sends the bytes through DecodeCharset instead.
    if (utf8Family && !bytes.startsWith("\xef\xbb\xbf") && bytes.isValidUtf8())
        message_.Body = BodyLines::FromUtf8(bytes);
    else
        message_.Body = BodyLines::FromText(DecodeCharset(bytes, charset));
    // An empty body still gets one empty line.
    if (message_.Body.isEmpty())
        message_.Body.append(QString());
    message_.BodyCharset = charset;
    message_.CharSet = CharSetNamed(charset, message_.CharSet);
    // From now on, DecodePart turns every further text part into an attachment.
    bodyTaken_ = true;
}

void TmsMessageDecoder::TakeBody(const Part& part, const QString& mediaType)
{
    const QString charset = GetParameter(QStringLiteral("charset"), GetRawHeader(part.headers, kContentType));
    const TransferEncoding encoding = TransferEncodingOf(part.headers);
    try {
        if (encoding == TransferEncoding::None)
            SetBodyText(part.body, charset);
        else
            SetBodyText(DecodeTransfer(part.body, encoding), charset);
    } catch (const ECodecError& error) {
        // If the transfer encoding cannot be decoded, the encoded bytes become the body, with a
        // note.
        SetBodyText(part.body, charset);
        message_.DecodeNotes.append(QStringLiteral("The message text could not be decoded (%1); "
                                                   "it is shown as it was sent.").arg(error.text()));
    }
    message_.BodyType = mediaType;
}

QString TmsMessageDecoder::NextGeneratedName(bool altNames) const
{
    // The name is built from the current attachment count: with 3 attachments it is "att.3", or
    // "_alt.3" for parts of an alternative.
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
    // The Content-Disposition filename is used only when no "name" parameter gave a file name. In
    // both branches Encoding ends as the transfer encoding's value, because it is set after naming
    // or put back afterwards.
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
    // The stored bytes are the part as sent: its header lines joined with CRLF, then "\r\n", then
    // the body.
    item.Data = Concat(JoinLinesCrLf(part.headers) + "\r\n", part.body);
    message_.Attachments.Add(item);
    message_.DecodeNotes.append(QStringLiteral("The part \"%1\" could not be decoded (%2); "
                                               "it is kept as it was sent.").arg(name, why));
}

// The whole message body is one attachment. Unlike AddAttachment, a decoding error here fails the
// message and leads to StoreError.
void TmsMessageDecoder::DecodeSingleAttachment(QByteArrayView body, const QString& contentType)
{
    TmsAttItem item;
    item.ContentType = MediaTypeOf(contentType);
    item.FileName = LimitFileName(GetParameter(QStringLiteral("name"), contentType));
    if (item.FileName.isEmpty())
        item.FileName = LimitFileName(
            GetParameter(QStringLiteral("filename"), GetRawHeader(headers_, QStringLiteral("Content-Disposition"))));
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

// True when any line of the body is a uuencode begin line.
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
    // Only HTML and RTF change the message's content type here.
    if (mediaType == QStringLiteral("text/html") || mediaType == QStringLiteral("text/rtf"))
        message_.SetContentType(mediaType);
    const TransferEncoding encoding = TransferEncodingOf(headers_);
    // Unless the body is base64, a uuencoded block drops the MIME headers and the body is read as
    // plain text, so each block becomes an attachment.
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
    message_.BodyType = QStringLiteral("text/plain");
    if (!HasUUBlock(body)) {
        SetBodyText(body, QString());
        return;
    }
    QByteArray text;
    LineReader reader(body);
    QByteArrayView line;
    // lineStart keeps the start of the current line, so the part limit can keep the rest from the
    // begin line on.
    for (qsizetype lineStart = 0; reader.Next(line); lineStart = reader.Position()) {
        if (!IsUUBeginLine(line)) {
            text += line;
            text += "\r\n";
        } else if (message_.Attachments.Count() >= kMaxDecodedParts) {
            KeepRest(QStringLiteral("rest.txt"), body.sliced(lineStart).toByteArray());
            break;
        } else {
            message_.Encoding = TmsMsgEncoding::meUU;
            DecodeUUBlock(reader, line);
        }
    }
    SetBodyText(text, QString());
}

void TmsMessageDecoder::DecodeUUBlock(LineReader& reader, QByteArrayView beginLine)
{
    TmsAttItem item;
    // The name comes from the begin line; an empty name falls back to a generated one, and the
    // content type follows the extension.
    item.FileName = LimitFileName(DecodeLegacyText(UUFileName(beginLine)));
    if (item.FileName.isEmpty())
        item.FileName = NextGeneratedName(false);
    item.ContentType = GetContentTypeByExt(item.FileName, message_.Context());
    item.Encoding = TmsAttEncoding::aeBase64;
    QByteArrayView line;
    try {
        // Reads up to the end line or the end of the data; empty lines add nothing.
        while (reader.Next(line) && !IsUUEndLine(line)) {
            if (!line.isEmpty())
                item.Data += UUDecodeLine(line);
        }
    } catch (const ECodecError& error) {
        throw EMessageParserError(QStringLiteral("The uuencoded file \"%1\" cannot be read: %2").arg(item.FileName, error.text()));
    }
    // A backquote line is followed by "end"; both close the block.
    const qsizetype after = reader.Position();
    // When the block stopped at a "`" line, the next line is used up only if it is "end" in any
    // case. Otherwise the reader goes back, and that line is read as text.
    if (line == "`" && reader.Next(line) && line.compare("end", Qt::CaseInsensitive) != 0)
        reader.Seek(after);
    message_.Attachments.Add(item);
}

void TmsMessageDecoder::KeepRest(const QString& name, QByteArray data)
{
    TmsAttItem item;
    item.FileName = name;
    item.ContentType = QStringLiteral("application/octet-stream");
    item.Encoding = TmsAttEncoding::aeNone;
    item.KeepRaw = true;
    item.Data = std::move(data);
    message_.Attachments.Add(item);
    // The note gives the part limit and the name of the attachment that holds the rest.
    message_.DecodeNotes.append(QStringLiteral("The message has more than %1 parts; the rest is kept as it was sent "
                                               "in \"%2\".").arg(kMaxDecodedParts).arg(name));
}

void TmsMessageDecoder::StoreError(const QString& text)
{
    // The explanation is appended after any body text already decoded, and attachments added
    // before the error stay.
    message_.Body.append(QStringLiteral("The following error has been occured while processing the message:"));
    message_.Body.append(text);
    message_.Body.append(QStringLiteral("The original message will be stored as an attachment"));
    TmsAttItem original;
    original.FileName = QStringLiteral("original.eml");
    original.ContentType = QStringLiteral("message/rfc822");
    original.Encoding = TmsAttEncoding::aeNone;
    original.KeepRaw = true;
    // The whole input, headers included, is kept as "original.eml".
    original.Data = raw_;
    message_.Attachments.Add(original);
}

}  // namespace kiv
