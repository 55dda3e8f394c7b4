/*
 * Turns a TmsMessage into raw mail bytes. Encode writes the header block, then picks one layout
 * from the message's encoding, its content type and its attachment count. Every writer appends
 * CRLF-terminated lines to out_, and every header line goes through WriteHeader, which folds it
 * between encoded words. Execute sets sink_ so that Flush can hand out_ to a device in pieces
 * while file attachments are read block by block; Encode called on its own keeps the whole result
 * in out_. Writing the header block removes the headers it generates from message_.Headers, so
 * encoding changes the message it was given.
 */
#include "mime/encoder.h"

#include "mime/attachment_source.h"
#include "mime/charset.h"
#include "mime/codecs.h"
#include "mime/mime_errors.h"
#include "mime/transfer_encoding.h"

#include "common/text_file.h"

namespace kiv {

namespace {

// Bytes of input per uuencoded line; a length that is a multiple of this still gets one more line
// with no data.
constexpr qsizetype kUULineBytes = 45;
// Width past which WriteHeader looks for a fold point; a folded line is at most this long unless a
// single word is longer.
constexpr qsizetype kFoldWidth = 76;

// True when the bare file name begins with "_alt." in any case; WriteMultipart uses it to open and
// close a nested multipart/alternative part.
bool StartsAlt(const TmsAttItem& item)
{
    return FileNamePart(item.FileName).startsWith(QStringLiteral("_alt."), Qt::CaseInsensitive);
}

// Compares the bare file name with name, ignoring case; used to spot the _htmbody.htm and
// _rtfbody.rtf attachments that stand for the main text.
bool IsNamed(const TmsAttItem& item, QStringView name)
{
    return FileNamePart(item.FileName).compare(name, Qt::CaseInsensitive) == 0;
}

// A display name as written: encoded words when it is not ASCII, else quoted when it holds
// "." or "," and no quote.
QString DisplayName(const QString& name)
{
    const QString clean = BlankControlChars(name);
    if (!IsAsciiText(clean))
        return EncodeHeaderText(clean);
    if ((clean.contains(u'.') || clean.contains(u',')) && !clean.contains(u'"'))
        return u'"' + clean + u'"';
    return clean;
}

// With an empty name the result is a blank followed by the bracketed address.
QString AddressText(const TmsMailAddress& address)
{
    return DisplayName(address.Name) + QStringLiteral(" <") + BlankControlChars(address.Address) + u'>';
}

// Puts a backslash before each double quote and backslash, so the value can stand inside a quoted
// string.
QString EscapeQuoted(const QString& value)
{
    QString out;
    for (const QChar c : BlankControlChars(value)) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

// "; name=\"...\"": encoded words inside the quotes when the name is not ASCII.
QString NameParameter(const QString& name)
{
    const QString clean = BlankControlChars(name);
    return QStringLiteral("; name=\"") + EscapeQuoted(IsAsciiText(clean) ? clean : EncodeHeaderText(clean)) + u'"';
}

// "; filename=\"...\"", or the RFC 2231 form for a name that is not ASCII.
QString FileNameParameter(const QString& name)
{
    const QString clean = BlankControlChars(name);
    if (IsAsciiText(clean))
        return QStringLiteral("; filename=\"") + EscapeQuoted(clean) + u'"';
    // Example: a name "é" gives filename*=UTF-8''%C3%A9; toPercentEncoding leaves only letters,
    // digits and "-._~" unescaped.
    return QStringLiteral("; filename*=UTF-8''") + QString::fromLatin1(clean.toUtf8().toPercentEncoding());
}


// The charset a decoded text attachment came in, so that its bytes keep their meaning.
QString AttachmentCharset(const TmsAttItem& item)
{
    // No charset parameter for non-text types, or when the item carries none.
    if (item.CharSet.isEmpty() || !item.ContentType.startsWith(QStringLiteral("text/"), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("; charset=\"") + EscapeQuoted(item.CharSet) + u'"';
}

// Where a header line may first be folded: after the first word of its value, so that a
// header name never stands alone on its line.
qsizetype FirstFoldPoint(QStringView line)
{
    const auto blank = [&](qsizetype i) { return line[i] == u' ' || line[i] == u'\t'; };
    // A line starting with a blank is a continuation with no name, so its first word is counted
    // from position 0; without a colon indexOf gives -1 and the scan also starts at 0. Example:
    // "Subject: =?UTF-8?B?x?= =?UTF-8?B?y?=" returns the index just past the first encoded word.
    qsizetype i = line.startsWith(u' ') || line.startsWith(u'\t') ? 0 : line.indexOf(u':') + 1;
    while (i < line.size() && blank(i))
        ++i;
    while (i < line.size() && !blank(i))
        ++i;
    // For a non-empty line the result is at least 1, so the fold in WriteHeader never falls at 0
    // and each pass shortens the line.
    return i;
}

}  // namespace

// Keeps a reference: the message must outlive the encoder, and its Headers are changed during
// encoding.
TmsMessageEncoder::TmsMessageEncoder(TmsMessage& message, BodyTextForm form) : message_(message), form_(form) {}

void TmsMessageEncoder::Execute(QIODevice& stream)
{
    // Random-access devices are rewound so the message starts at offset 0; sequential ones are
    // written from where they stand.
    if (!stream.isSequential())
        stream.seek(0);
    // With sink_ set, Flush writes out_ whenever it passes 1 MiB, and the value Encode returns is
    // only the unwritten tail, which is not used here.
    sink_ = &stream;
    Encode();
    // The final flush writes what is left; clearing sink_ makes a later Encode call keep its whole
    // output in out_ again.
    Flush(true);
    sink_ = nullptr;
}

// Hands what has been encoded to the stream of Execute: at the end, and whenever a large
// piece has gathered.
void TmsMessageEncoder::Flush(bool always)
{
    constexpr qsizetype kFlushSize = 1 << 20;
    // Without a sink, as when Encode is called on its own, nothing is written; with one, a
    // non-final flush waits for 1 MiB.
    if (!sink_ || (!always && out_.size() < kFlushSize))
        return;
    // A short write throws MimeError with the device's error text, and out_ is then left
    // uncleared.
    if (sink_->write(out_) != out_.size())
        throw MimeError(QStringLiteral("The message could not be written: ") + sink_->errorString());
    out_.clear();
}

QByteArray TmsMessageEncoder::Encode()
{
    // out_ is reused across calls, so each encoding starts it empty.
    out_.clear();
    WriteHeaderBlock();
    // Uuencoded messages ignore the content type: the body goes out as plain lines and every
    // attachment as a uuencoded block after it.
    if (message_.Encoding == TmsMsgEncoding::meUU) {
        WriteUUBody();
        return out_;
    }
    const QString type = message_.ContentType();
    const qsizetype count = message_.Attachments.Count();
    // With attachments, a mixed or alternative type gives a multipart body and any other type
    // sends only the first attachment as the whole body; with none, any type but text/html and
    // text/rtf, multipart ones included, gives plain text.
    if (type == QStringLiteral("multipart/mixed") && count > 0)
        WriteMultipart(true);
    else if (type == QStringLiteral("multipart/alternative") && count > 0)
        WriteMultipart(false);
    else if (count == 0)
        type == QStringLiteral("text/html") || type == QStringLiteral("text/rtf") ? WriteFormattedText(type) : WritePlainText();
    else
        WriteSingleAttachment();
    // While Execute runs, this holds only what has not yet been flushed.
    return out_;
}

void TmsMessageEncoder::WriteLine(QByteArrayView line)
{
    out_ += line;
    out_ += "\r\n";
}

void TmsMessageEncoder::WriteLine(const QString& line)
{
    WriteLine(QByteArrayView(line.toUtf8()));
}

// Header lines never carry a line break of their own; long runs of encoded words are
// folded between words, never before the first word of the value. A line that a reader
// would take for the end of the header block is not written at all.
void TmsMessageEncoder::WriteHeader(const QString& line)
{
    QString rest = line;
    // Turning CR and LF into blanks first keeps a value from ending its header early or starting
    // another one.
    rest.replace(u'\r', u' ').replace(u'\n', u' ');
    if (IsHeaderEndLine(rest.toUtf8()))
        return;
    const QString wordStart = QStringLiteral(" =?UTF-8?B?");
    while (rest.size() > kFoldWidth) {
        const qsizetype first = FirstFoldPoint(rest);
        // lastIndexOf from kFoldWidth finds the last encoded word that begins at or before column
        // 76, so the written piece is at most 76 characters; the rest keeps its leading blank and
        // reads as a continuation line.
        qsizetype fold = rest.lastIndexOf(wordStart, kFoldWidth);
        if (fold < first)  // the first word alone is longer than the width
            fold = rest.indexOf(wordStart, first);
        // With no encoded word to fold at, the remaining text goes out as one line, however long.
        if (fold < 0)
            break;
        WriteLine(rest.left(fold));
        rest = rest.mid(fold);
    }
    WriteLine(rest);
}

void TmsMessageEncoder::WriteAddressHeader(const QString& label, const TmsAddressList& list)
{
    for (qsizetype i = 0; i < list.Count(); ++i) {
        // "To:" is padded to 10 columns, the width of "From:     ", and later addresses get 10
        // blanks, so each address sits aligned on its own continuation line, with a comma after
        // all but the last. An empty list writes no header.
        const QString lead = i == 0 ? (label + u':').leftJustified(10) : QString(10, u' ');
        WriteHeader(lead + AddressText(list.Items(i)) + (i + 1 < list.Count() ? QStringLiteral(",") : QString()));
    }
}

void TmsMessageEncoder::WriteHeaderBlock()
{
    WriteHeader(QStringLiteral("From:     ") + AddressText(message_.Sender));
    WriteAddressHeader(QStringLiteral("To"), message_.Recipients);
    WriteAddressHeader(QStringLiteral("CC"), message_.CC);
    if (message_.ReturnReceipt)
        WriteHeader(QStringLiteral("Return-Receipt-To: <") + BlankControlChars(message_.Sender.Address) + u'>');
    if (message_.Priority == TmsPriority::ptLow)
        WriteLine(QByteArrayView("X-Priority: 5"));
    else if (message_.Priority == TmsPriority::ptHigh)
        WriteLine(QByteArrayView("X-Priority: 1"));
    // Headers the encoder writes itself are first removed from the message's own list so they
    // never appear twice; BCC is removed and not written at all. This edits message_.Headers in
    // place.
    for (const char* name : {"From", "To", "CC", "BCC", "Return-Receipt-To", "X-Priority", "Subject",
                             "Mime-Version", "Content-Type", "X-Encoding", "Content-Transfer-Encoding"})
        DeleteAllHeaders(message_.Headers, QLatin1String(name));
    // The remaining custom headers go out after the generated address and priority lines and
    // before Subject.
    for (const QString& line : message_.Headers)
        WriteHeader(line);
    if (!message_.Subject.isEmpty())
        WriteHeader(QStringLiteral("Subject: ") + EncodeHeaderText(message_.Subject));
    // Only MIME messages declare Mime-Version; the body writers add their Content-Type lines after
    // it.
    if (message_.Encoding == TmsMsgEncoding::meMIME)
        WriteLine(QByteArrayView("Mime-Version: 1.0"));
}

void TmsMessageEncoder::WriteUUBody()
{
    // The empty line ends the header block.
    WriteLine(QByteArrayView());
    message_.Body.AppendCrLfTo(out_);
    for (const TmsAttItem& item : message_.Attachments) {
        WriteLine(QByteArrayView());
        WriteHeader(QStringLiteral("begin 600 ") + FileNamePart(item.FileName));
        // Data comes from the item itself or, when a source path is set, from the whole file read
        // at once.
        const QByteArray data = item.SourcePath.isEmpty() ? item.Data : AttachmentSource(item.SourcePath).ReadAll();
        qsizetype pos = 0;
        for (;;) {
            // One line per 45 bytes; the loop stops after the first short line. A length that is a
            // multiple of 45, zero included, also gets a last line with no data: 90 bytes give
            // lines of 45, 45 and 0 bytes, while 100 bytes give 45, 45 and 10.
            const qsizetype n = qMin(kUULineBytes, data.size() - pos);
            if (n > 0 || data.size() % kUULineBytes == 0)
                WriteLine(QByteArrayView(UUEncodeLine(QByteArrayView(data).sliced(pos, n))));
            pos += n;
            if (n < kUULineBytes)
                break;
        }
        WriteLine(QByteArrayView("`"));
        WriteLine(QByteArrayView("end"));
    }
}

QString TmsMessageEncoder::BodyCharsetParameter() const
{
    // us-ascii only for quoted-printable output of an all-ASCII body; MailboxLines output always
    // says utf-8.
    const bool ascii = form_ == BodyTextForm::QuotedPrintable && IsAscii(message_.Body.utf8());
    return ascii ? QStringLiteral("; charset=\"us-ascii\"") : QStringLiteral("; charset=\"utf-8\"");
}

// The transfer encoding header, the empty line and the main text. Each Body line is one
// quoted-printable paragraph; an empty Body still gives one empty line.
void TmsMessageEncoder::WriteBodyText()
{
    const BodyLines& body = message_.Body;
    // Mailbox form: lines are copied as UTF-8, each ended by CRLF, under an 8bit label.
    if (form_ == BodyTextForm::MailboxLines) {
        WriteLine(QByteArrayView("Content-Transfer-Encoding: 8bit"));
        WriteLine(QByteArrayView());
        body.AppendCrLfTo(out_);
        if (body.isEmpty())
            WriteLine(QByteArrayView());
        return;
    }
    WriteLine(QByteArrayView("Content-Transfer-Encoding: quoted-printable"));
    WriteLine(QByteArrayView());
    // Reserves about 10% more than the UTF-8 text, plus one byte per Body entry and 64, so the
    // encoding rarely has to grow out_.
    out_.reserve(out_.size() + body.utf8().size() * 11 / 10 + body.size() + 64);
    for (auto line = body.begin(); line != body.end(); ++line)
        AppendQuotedPrintableParagraph(line.view(), out_);
    if (body.isEmpty())
        AppendQuotedPrintableParagraph({}, out_);
}

void TmsMessageEncoder::WritePlainText()
{
    WriteHeader(QStringLiteral("Content-Type: text/plain") + BodyCharsetParameter());
    WriteBodyText();
}

void TmsMessageEncoder::WriteFormattedText(const QString& type)
{
    // Formatted text gets no charset in the ASCII quoted-printable case; otherwise
    // BodyCharsetParameter, which then always yields utf-8.
    const bool ascii = form_ == BodyTextForm::QuotedPrintable && IsAscii(message_.Body.utf8());
    WriteHeader(QStringLiteral("Content-Type: ") + type + (ascii ? QString() : BodyCharsetParameter()));
    WriteBodyText();
}

void TmsMessageEncoder::WriteSingleAttachment()
{
    // Only the first attachment is written; its headers become the message's own Content-Type and
    // transfer encoding.
    const TmsAttItem& item = message_.Attachments.Items(0);
    const QString name = FileNamePart(item.FileName);
    // An attachment named _htmbody.htm or _rtfbody.rtf stands for the main text: it gets a
    // text/html or text/rtf type with no name and no Content-Disposition.
    const bool htmlBody = IsNamed(item, QStringLiteral("_htmbody.htm"));
    const bool rtfBody = IsNamed(item, QStringLiteral("_rtfbody.rtf"));
    if (htmlBody || rtfBody)
        WriteHeader(QStringLiteral("Content-Type: text/") + (htmlBody ? QStringLiteral("html") : QStringLiteral("rtf")) + AttachmentCharset(item));
    else
        WriteHeader(QStringLiteral("Content-Type: ") + BlankControlChars(item.ContentType) + AttachmentCharset(item) + NameParameter(name));
    WriteHeader(QStringLiteral("Content-Transfer-Encoding: ") + EncodingName(item));
    if (!htmlBody && !rtfBody)
        WriteHeader(QStringLiteral("Content-Disposition: attachment") + FileNameParameter(name));
    WriteLine(QByteArrayView());
    WriteAttachmentData(item);
}

QString TmsMessageEncoder::EncodingName(const TmsAttItem& item) const
{
    switch (item.Encoding) {
    case TmsAttEncoding::aeBase64:
        return QStringLiteral("Base64");
    case TmsAttEncoding::aeQuotedPrintable:
        return QStringLiteral("Quoted-Printable");
    case TmsAttEncoding::aeNone:
        break;
    }
    // Unencoded items are labelled 7bit or 8bit by scanning their content; for a file this reads
    // it through AttachmentSource before its data is written.
    const bool ascii = item.SourcePath.isEmpty() ? IsAscii(item.Data) : AttachmentSource(item.SourcePath).IsAscii();
    return ascii ? QStringLiteral("7bit") : QStringLiteral("8bit");
}

// A file's content in blocks: base64 in whole lines (only the last block may end short and
// carry the empty line of a length that is a multiple of 57), the text encodings in whole
// lines of the file, so that each block encodes as it would within the whole.
void TmsMessageEncoder::WriteFileData(const TmsAttItem& item)
{
    AttachmentSource source(item.SourcePath);
    if (item.Encoding == TmsAttEncoding::aeBase64) {
        // Blocks that are not last hold whole lines, and chop(2) removes the two bytes that would
        // leave the closing empty line between blocks.
        source.ForEachBase64Block([this](QByteArrayView block, bool last) {
            out_ += EncodeBase64Lines(block);
            if (!last)
                out_.chop(2);
            // Flushing after each block keeps memory near one block plus 1 MiB while Execute runs.
            Flush(false);
        });
        return;
    }
    // Text encodings get whole lines of the file per block, so quoted-printable encoding and
    // line-end normalisation never see a line cut in two.
    source.ForEachLineBlock([&](QByteArrayView block) {
        if (item.Encoding == TmsAttEncoding::aeQuotedPrintable)
            AppendQuotedPrintable(block, out_);
        else
            out_ += NormalizeLineEnds(block);
        Flush(false);
    });
}

void TmsMessageEncoder::WriteAttachmentData(const TmsAttItem& item)
{
    // File attachments stream through WriteFileData; in-memory data is encoded in one piece and
    // goes out at the next flush.
    if (!item.SourcePath.isEmpty()) {
        WriteFileData(item);
        return;
    }
    switch (item.Encoding) {
    case TmsAttEncoding::aeBase64:
        out_ += EncodeBase64Lines(item.Data);
        return;
    case TmsAttEncoding::aeQuotedPrintable:
        AppendQuotedPrintable(item.Data, out_);
        return;
    case TmsAttEncoding::aeNone:
        break;
    }
    out_ += NormalizeLineEnds(item.Data);
}

QByteArray TmsMessageEncoder::NewBoundary()
{
    QByteArray boundary;
    for (int i = 0; i < 8; ++i)
        boundary += static_cast<char>('0' + message_.Context().random() % 9);
    return boundary;
}

void TmsMessageEncoder::WriteBodyPart(bool html)
{
    // The closing empty line separates the text from the boundary line that follows.
    WriteHeader(QStringLiteral("Content-Type: text/") + (html ? QStringLiteral("html") : QStringLiteral("plain"))
                + BodyCharsetParameter());
    WriteBodyText();
    WriteLine(QByteArrayView());
}

void TmsMessageEncoder::WriteMultipart(bool mixed)
{
    const TmsAttList& atts = message_.Attachments;
    // The text counts as HTML when the first Body line contains "<html>", or, with an empty Body,
    // when the first attachment is _htmbody.htm; it counts as RTF only in the second way. These
    // flags stay set for the first attachment only, where they hold back its Content-Disposition.
    bool htmlBody = (message_.Body.isEmpty() && IsNamed(atts.Items(0), QStringLiteral("_htmbody.htm")))
                    || (!message_.Body.isEmpty() && message_.Body.front().contains(QStringLiteral("<html>"), Qt::CaseInsensitive));
    bool rtfBody = message_.Body.isEmpty() && IsNamed(atts.Items(0), QStringLiteral("_rtfbody.rtf"));
    const QByteArray outer = NewBoundary();
    // current is the boundary that separates parts: outer, or the inner one while a nested
    // alternative part is open.
    QByteArray current = outer;
    WriteHeader(QStringLiteral("Content-Type: ") + message_.ContentType() + QStringLiteral("; boundary=\"") + QString::fromLatin1(outer) + u'"');
    WriteLine(QByteArrayView());
    // Preamble text, which MIME readers skip before the first boundary.
    WriteLine(QByteArrayView("This is a multi-part message in MIME format."));
    WriteLine(QByteArrayView());
    WriteLine(QByteArrayView("--" + outer));
    bool nested = false;
    // In a mixed message whose first attachment starts with "_alt.", a nested
    // multipart/alternative part opens, and attachments stay in it while their names start with
    // "_alt.".
    if (mixed && StartsAlt(atts.Items(0))) {
        nested = true;
        current = NewBoundary();
        WriteLine(QByteArrayView("Content-Type:  multipart/alternative; boundary=\"" + current + "\""));
        WriteLine(QByteArrayView("Content-Transfer-Encoding: 7bit"));
        WriteLine(QByteArrayView());
        WriteLine(QByteArrayView("--" + current));
    }
    // A non-empty Body is the first part, inside the nested part when one was opened.
    if (!message_.Body.isEmpty()) {
        WriteBodyPart(htmlBody);
        WriteLine(QByteArrayView("--" + current));
    }
    for (qsizetype i = 0; i < atts.Count(); ++i) {
        const TmsAttItem& item = atts.Items(i);
        const QString name = FileNamePart(item.FileName);
        if (i > 0) {
            WriteLine(QByteArrayView());
            WriteLine(QByteArrayView("--" + current));
            // From the second attachment on, no part is taken for the main text.
            htmlBody = rtfBody = false;
        }
        // Name and Content-Disposition are given only to parts of a mixed message that have a
        // non-empty name and lie outside a nested alternative part.
        const bool named = mixed && !nested && !name.isEmpty();
        WriteHeader(QStringLiteral("Content-Type: ") + BlankControlChars(item.ContentType) + AttachmentCharset(item)
                    + (named ? NameParameter(name) : QString()));
        WriteHeader(QStringLiteral("Content-Transfer-Encoding: ") + EncodingName(item));
        if (named && !htmlBody && !rtfBody)
            WriteHeader(QStringLiteral("Content-Disposition: attachment") + FileNameParameter(name));
        WriteLine(QByteArrayView());
        WriteAttachmentData(item);
        WriteLine(QByteArrayView());
        // The last attachment closes the boundary in use; when the next name no longer starts with
        // "_alt.", the nested part closes and parts return to the outer boundary. Example:
        // "_alt.txt", "_alt.htm", "a.pdf" give two inner parts and "--inner--", then "a.pdf" after
        // "--outer", and finally "--outer--".
        if (i + 1 == atts.Count()) {
            WriteLine(QByteArrayView("--" + current + "--"));
        } else if (nested && !StartsAlt(atts.Items(i + 1))) {
            WriteLine(QByteArrayView("--" + current + "--"));
            nested = false;
            current = outer;
        }
    }
}

}  // namespace kiv
