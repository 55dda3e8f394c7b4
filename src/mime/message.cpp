/*
 * Implements the message model: how attachments are named and typed, the rule that picks a
 * message's top-level content type from its body and attachments, validation, header parsing, and
 * the hand-off to the decoder and encoder. A file added from disk becomes an item that holds its
 * path, with its type and transfer encoding taken from the extension through the MimeContext.
 * Loading hands the raw bytes to a TmsMessageDecoder built on this message, and saving wraps the
 * message in a TmsMessageEncoder. ContentType both computes and stores the type, so calling it
 * overwrites what SetContentType set.
 */
#include "mime/message.h"

#include "mime/decoder.h"
#include "mime/encoder.h"
#include "mime/mime_errors.h"

#include <QFile>

namespace kiv {

QString GetContentTypeByExt(const QString& fileName, const MimeContext& context)
{
    // An unset contentTypeByExt callback counts as no answer, so the octet-stream fallback
    // applies.
    const QString type = context.contentTypeByExt ? context.contentTypeByExt(fileName) : QString();
    return type.isEmpty() ? QStringLiteral("application/octet-stream") : type;
}

QString FileNamePart(const QString& path)
{
    // lastIndexOf gives -1 when neither separator occurs, so cut + 1 is 0 and the whole path comes
    // back; for "a/b\c.txt" the backslash at 3 wins and "c.txt" is returned.
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

namespace {

// The first `size` characters, one fewer where the cut would split a surrogate pair.
QString LeftWhole(const QString& text, qsizetype size)
{
    // Dropping the high surrogate keeps half a pair from ending the result; a size of 0, or one at
    // or past the end, is used as given.
    if (size > 0 && size < text.size() && text.at(size - 1).isHighSurrogate())
        --size;
    return text.left(size);
}

}  // namespace

QString LimitFileName(const QString& name)
{
    // A short name keeps any directory part; only an over-long one is reduced to its last element.
    if (name.size() <= kMaxHeaderText)
        return name;
    const QString last = FileNamePart(name);
    const qsizetype dot = last.lastIndexOf(u'.');
    // extension counts the dot: "report.pdf" has dot 6 and size 10, so extension is 4.
    const qsizetype extension = dot < 0 ? 0 : last.size() - dot;
    // With no dot, or with an extension that alone fills the limit, the name is simply cut from
    // its start.
    if (extension == 0 || extension >= kMaxHeaderText)
        return LeftWhole(last, kMaxHeaderText);
    // Worked: a 300-character base plus ".pdf" keeps 251 base characters and the 4-character
    // extension, 255 in all.
    return LeftWhole(last.left(dot), kMaxHeaderText - extension) + last.mid(dot);
}

void TmsAttItem::SetFileName(const QString& name, const MimeContext& context)
{
    FileName = LimitFileName(name);
    // An empty name clears FileName but leaves ContentType and Encoding as they were.
    if (name.isEmpty())
        return;
    ContentType = GetContentTypeByExt(name, context);
    const QString upper = ContentType.toUpper();
    // Comparison goes through toUpper, so case does not matter: text types go quoted-printable, an
    // embedded message is left unencoded, and anything else is base64.
    if (upper == QStringLiteral("TEXT/PLAIN") || upper == QStringLiteral("TEXT/RTF") || upper == QStringLiteral("TEXT/HTML"))
        Encoding = TmsAttEncoding::aeQuotedPrintable;
    else if (upper == QStringLiteral("MESSAGE/RFC822"))
        Encoding = TmsAttEncoding::aeNone;
    else
        Encoding = TmsAttEncoding::aeBase64;
}

bool TmsAttList::AddFile(const QString& path, const MimeContext& context)
{
    QFile file(path);
    // The file is opened only to check that it is readable; it closes at return and the item's
    // Data stays empty.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TmsAttItem item;
    item.SetFileName(path, context);
    item.SourcePath = path;
    items_.append(item);
    return true;
}

TmsCustomMessage::TmsCustomMessage(const MimeContext& context) : context_(&context) {}

TmsCustomMessage::~TmsCustomMessage() = default;

TmsCustomMessage::TempFiles::~TempFiles()
{
    // Each path is removed when its owner is destroyed; because a copy starts with an empty list,
    // no path is removed twice by copies.
    for (const QString& path : paths)
        QFile::remove(path);
}

QString TmsCustomMessage::ContentType()
{
    const qsizetype n = Attachments.Count();
    const auto nameOf = [this](qsizetype i) { return FileNamePart(Attachments.Items(i).FileName).toLower(); };
    const auto allAlternative = [&] {
        for (qsizetype i = 0; i < n; ++i) {
            if (!nameOf(i).startsWith(QStringLiteral("_alt.")))
                return false;
        }
        return true;
    };
    QString type;
    // The order of the tests matters: UU encoding gives an empty type first, then the all-"_alt."
    // rule, then the single body files, then the counts. Worked: no body and one "photo.jpg"
    // attachment gives its own type; a body with any attachment gives multipart/mixed.
    if (Encoding == TmsMsgEncoding::meUU)
        type = QString();
    else if (n > 0 && allAlternative())
        type = QStringLiteral("multipart/alternative");
    else if (n == 1 && Body.isEmpty() && nameOf(0) == QStringLiteral("_rtfbody.rtf"))
        type = QStringLiteral("text/rtf");
    else if (n == 1 && Body.isEmpty() && nameOf(0) == QStringLiteral("_htmbody.htm"))
        type = QStringLiteral("text/html");
    else if (Body.isEmpty())
        type = n == 1 ? Attachments.Items(0).ContentType : n == 0 ? QStringLiteral("text/plain") : QStringLiteral("multipart/mixed");
    else if (n >= 1)
        type = QStringLiteral("multipart/mixed");
    else  // a body alone is always one text part, whatever type was stored before
        type = contentType_.startsWith(QStringLiteral("text/")) ? contentType_ : QStringLiteral("text/plain");
    // Stored lowercased, so the next call's "text/" test sees the same form; an empty UU result
    // clears it, and a later body-alone call then gives text/plain.
    contentType_ = type.toLower();
    return contentType_;
}

void TmsCustomMessage::Validate() const
{
    if (Sender.Address.isEmpty())
        throw EMessageError(QStringLiteral("The address of sender is required"));
}

void TmsCustomMessage::Clear()
{
    Body.clear();
    Attachments.Clear();
    Sender.Clear();
    Headers.clear();
    Subject.clear();
    Encoding = TmsMsgEncoding::meMIME;
    CharSet = TmsCharSet::csISO8859;
    BodyType.clear();
    BodyCharset.clear();
    DecodeNotes.clear();
    // contentType_ becomes empty rather than "text/plain"; a lone body still yields text/plain
    // because an empty string does not start with "text/".
    contentType_.clear();
}

void TmsMessage::Validate() const
{
    TmsCustomMessage::Validate();
    // One non-empty address in any of the three lists is enough; the early return skips the throw.
    for (const TmsAddressList* list : {&Recipients, &CC, &BCC}) {
        for (const TmsMailAddress& address : *list) {
            if (!address.Address.isEmpty())
                return;
        }
    }
    throw EMessageError(QStringLiteral("At least one recipient address is required"));
}

void TmsMessage::Clear()
{
    TmsCustomMessage::Clear();
    Recipients.Clear();
    CC.Clear();
    BCC.Clear();
}

void TmsMessage::ParseHeaders(const TmsHeaders& lines)
{
    // From takes only the first header, while To, CC and BCC gather items from each header whose
    // name begins with that name; items are appended, so lists already filled keep their entries.
    Sender = ParseAddress(GetHeader(lines, QStringLiteral("FROM")));
    const std::pair<const char*, TmsAddressList*> lists[] = {{"TO", &Recipients}, {"CC", &CC}, {"BCC", &BCC}};
    for (const auto& [name, list] : lists) {
        for (const QString& item : GetHeaderList(lines, QLatin1String(name)))
            list->Add(ParseAddress(item));
    }
    const QString subject = GetHeader(lines, QStringLiteral("Subject"));
    // A missing or empty Subject leaves the current Subject in place.
    if (!subject.isEmpty())
        Subject = subject;
    const QString priority = GetHeader(lines, QStringLiteral("X-Priority")).trimmed();
    // Only the first character counts: "1 (Highest)" and "2" give high, "4" and "5" low, anything
    // else, a missing header included, normal.
    const QChar first = priority.isEmpty() ? QChar() : priority.at(0);
    if (first == u'1' || first == u'2')
        Priority = TmsPriority::ptHigh;
    else if (first == u'4' || first == u'5')
        Priority = TmsPriority::ptLow;
    else
        Priority = TmsPriority::ptNormal;
    // A present header sets ReturnReceipt; a missing one never clears it.
    if (!GetHeader(lines, QStringLiteral("Return-receipt-to")).isEmpty())
        ReturnReceipt = true;
    // All raw lines are kept, including those already turned into fields.
    Headers = lines;
}

void TmsMessage::LoadFromStream(QIODevice& stream)
{
    // The whole stream is read into memory before decoding starts.
    LoadFromBytes(stream.readAll());
}

void TmsMessage::LoadFromBytes(QByteArray raw)
{
    TmsMessageDecoder(std::move(raw), *this).Execute();
}

void TmsMessage::SaveToStream(QIODevice& stream)
{
    TmsMessageEncoder(*this).Execute(stream);
}

QByteArray TmsMessage::SaveToBytes()
{
    return TmsMessageEncoder(*this).Encode();
}

QByteArray TmsMessage::SaveToMailboxBytes()
{
    // The same encoder as SaveToBytes, told to write the body in its mailbox-line form.
    return TmsMessageEncoder(*this, BodyTextForm::MailboxLines).Encode();
}

}  // namespace kiv
