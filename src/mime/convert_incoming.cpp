#include "mime/convert_incoming.h"

#include "mime/charset.h"
#include "mime/text_to_html.h"

#include "common/paths.h"
#include "common/text_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kiv {

namespace {

// Header lines a sender must not bring in: the program's private headers, which the store
// reads as its own, and imitations of its attachment lines.
const QStringList kDroppedHeaders{"Status:",      "X-Mark:",         "X-Account:", "X-Bcc:",
                                  "X-SMTP:",      "X-Attachments:",  "X-Sig-Local:", "X-Encrypted-By:",
                                  "X-Real-To:",   "X-Found:",        "X-UIDL:",    "Attachment Converted:"};

// One conversion writes at most this many attachment files one by one; the parts beyond go
// together into one more file.
constexpr qsizetype kMaxFilesPerConversion = 1000;

// Text gathered during one conversion, kept with its kind so that plain text can be
// escaped when the result turns out to be HTML.
struct TextPiece {
    BodyLines lines;
    bool html = false;
};

class Conversion {
public:
    Conversion(const MimeContext& context, const AttachmentSettings& settings, const QString& riskyList)
        : context_(context), writer_(settings), riskyList_(riskyList.toLower())
    {
    }

    void Handle(const TmsAttItem& item);
    // Writes the parts held back by the file limit into one file.
    void SaveHeldBack();
    void Keep() { writer_.Keep(); }

    BodyLines htmlText;
    bool htmlFound = false;
    QList<TextPiece> appended;
    QStringList converted;
    QStringList notes;
    QStringList riskyFiles;
    QStringList files;

private:
    void ConvertEmbedded(const QByteArray& data);
    void AddText(BodyLines lines, bool html);
    void SaveFile(const TmsAttItem& item);
    void Write(const QString& fileName, const QByteArray& data, bool riskyInside = false);

    const MimeContext& context_;
    AttachmentWriter writer_;
    const QString riskyList_;
    TmsAttList heldBack_;
};

BodyLines TextLines(const TmsAttItem& item)
{
    return BodyLines::FromText(DecodeCharset(item.Data, item.CharSet));
}

bool IsGeneratedName(const QString& name)
{
    return name.startsWith(u"att.") || name.startsWith(u"_alt.");
}

// Whether a file of this name counts as risky: its extension, lower case, occurs in the
// risky list, or the list is blank.
bool IsRiskyName(const QString& name, const QString& riskyList)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    return riskyList.trimmed().isEmpty() || riskyList.contains(ext);
}

void Conversion::Write(const QString& fileName, const QByteArray& data, bool riskyInside)
{
    const QString path = writer_.Save(fileName, data);
    files.append(path);
    converted.append(AttachmentConvertedLine(path));
    if (riskyInside || IsRiskyName(QFileInfo(path).fileName(), riskyList_))
        riskyFiles.append(path);
}

void Conversion::SaveFile(const TmsAttItem& item)
{
    if (writer_.Count() < kMaxFilesPerConversion)
        Write(item.FileName, item.Data);
    else
        heldBack_.Add(item);
}

void Conversion::SaveHeldBack()
{
    if (heldBack_.Count() == 0)
        return;
    notes.append(QStringLiteral("Attachments beyond the first %1 (%2 of them) are kept as sent in the last attached file.")
                     .arg(kMaxFilesPerConversion)
                     .arg(heldBack_.Count()));
    if (heldBack_.Count() == 1) {
        Write(heldBack_.Items(0).FileName, heldBack_.Items(0).Data);
        return;
    }
    // The file counts as risky when a part inside it would have.
    const bool riskyInside = std::any_of(heldBack_.begin(), heldBack_.end(), [&](const TmsAttItem& item) {
        return IsRiskyName(CleanAttachmentName(item.FileName), riskyList_);
    });
    TmsMessage rest(context_);
    rest.Attachments = heldBack_;
    rest.SetContentType(QStringLiteral("multipart/mixed"));
    Write(QStringLiteral("rest.eml"), rest.SaveToBytes(), riskyInside);
}

// Text of one kind in a row is kept as one piece, so many small parts cost no object each.
void Conversion::AddText(BodyLines lines, bool html)
{
    if (!appended.isEmpty() && appended.last().html == html)
        appended.last().lines.append(lines);
    else
        appended.append({std::move(lines), html});
}

void Conversion::Handle(const TmsAttItem& item)
{
    const QString name = FileNamePart(item.FileName);
    const QString type = item.ContentType.toLower();
    if (item.KeepRaw) {
        SaveFile(item);
    } else if (type.startsWith(u"message/rfc822")) {
        ConvertEmbedded(item.Data);
    } else if (!IsGeneratedName(name)) {
        SaveFile(item);
    } else if (type.startsWith(u"multipart/related")) {
        ConvertEmbedded(item.Data);
    } else if (!type.startsWith(u"text")) {
        SaveFile(item);
    } else if (name.startsWith(u"att.")) {
        AddText(TextLines(item), type.contains(u"text/html"));
    } else if (type.contains(u"text/html")) {
        htmlText.append(TextLines(item));
        htmlFound = true;
    }
}

// An embedded document under a rule, kept from closing the outer one: "<html" becomes
// "<thtml" and "<body" becomes "<tbody" in its first six lines.
BodyLines DefusedEmbeddedHtml(const BodyLines& lines)
{
    BodyLines defused{QStringLiteral("<hr><br>")};
    qsizetype index = 0;
    for (QString line : lines) {
        for (const QString& tag : {QStringLiteral("<html"), QStringLiteral("<body")}) {
            const qsizetype at = index < 6 ? line.indexOf(tag, 0, Qt::CaseInsensitive) : -1;
            if (at >= 0)
                line.insert(at + 1, u't');
        }
        defused.append(line);
        ++index;
    }
    return defused;
}

void Conversion::ConvertEmbedded(const QByteArray& data)
{
    TmsMessage inner(context_);
    inner.LoadFromBytes(data);
    notes += inner.DecodeNotes;
    const bool innerHtml = inner.BodyType == u"text/html" || inner.ContentType().contains(u"text/html");
    qsizetype firstFile = 0;
    if (inner.Attachments.Count() > 0 && FileNamePart(inner.Attachments.Items(0).FileName).startsWith(u"_alt.")
        && inner.Attachments.Items(0).ContentType.contains(u"text/html", Qt::CaseInsensitive)) {
        AddText(DefusedEmbeddedHtml(TextLines(inner.Attachments.Items(0))), true);
        htmlFound = true;
        firstFile = 1;
    } else {
        AddText(std::move(inner.Body), innerHtml);
        htmlFound = htmlFound || innerHtml;
    }
    for (qsizetype i = firstFile; i < inner.Attachments.Count(); ++i)
        SaveFile(inner.Attachments.Items(i));
}

bool IsBlankOrInvisible(char32_t c)
{
    return QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format;
}

// The length of the UTF-8 sequence that a lead byte starts; 1 for a stray byte.
qsizetype Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xf0 && lead < 0xf8)
        return 4;
    if (lead >= 0xe0)
        return lead < 0xf0 ? 3 : 1;
    return lead >= 0xc0 ? 2 : 1;
}

// The line after its leading blanks, control characters and invisible characters (no-break
// and zero-width spaces), read in place.
QByteArrayView SkipInvisibleStart(QByteArrayView line)
{
    while (!line.isEmpty()) {
        const qsizetype length = qMin(Utf8SequenceLength(static_cast<unsigned char>(line.front())), line.size());
        const QString character = QString::fromUtf8(line.first(length));
        const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                    : character.front().unicode();
        if (!IsBlankOrInvisible(code))
            break;
        line = line.sliced(length);
    }
    return line;
}

// Whether a sender's line could be taken for a separator or for one of the program's own
// attachment lines, also by a reader that skips leading blanks.
bool NeedsQuoting(QByteArrayView line)
{
    if (line.startsWith("From ") || line.startsWith("=46rom "))
        return true;
    static constexpr QLatin1StringView kAttachmentLine("Attachment Converted:");
    const QByteArrayView rest = SkipInvisibleStart(line);
    return rest.size() >= kAttachmentLine.size()
           && QLatin1StringView(rest.first(kAttachmentLine.size())).compare(kAttachmentLine, Qt::CaseInsensitive) == 0;
}

// Appends text from the sender: plain text joining an HTML result is escaped, one "<br>"
// per line, and lines that imitate the program's own get ">" in front. Lines are read in
// place: a long line is never copied as UTF-16.
void AppendSenderText(BodyLines& body, const BodyLines& lines, bool escape)
{
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const QByteArray escaped = escape ? (TextToHTML(*it) + QStringLiteral("<br>")).toUtf8() : QByteArray();
        const QByteArrayView line = escape ? QByteArrayView(escaped) : it.view();
        if (NeedsQuoting(line))
            body.appendLineUtf8(">" + line.toByteArray());
        else
            body.appendLineUtf8(line);
    }
}

bool LooksLikeHtml(const BodyLines& body)
{
    for (qsizetype i = 0; i < qMin<qsizetype>(2, body.size()); ++i) {
        // The UTF-8 bytes read as Latin-1: only ASCII is looked for, and no line is copied.
        const QLatin1StringView line(body.lineView(i));
        if (line.contains(u"<html>", Qt::CaseInsensitive) || line.contains(u"<!--"))
            return true;
    }
    return false;
}

bool IsContinuation(const QString& line)
{
    return line.startsWith(u' ') || line.startsWith(u'\t');
}

// Drops the header lines named in kDroppedHeaders, with their continuation lines, in one pass.
void DropSendersPrivateHeaders(TmsHeaders& headers)
{
    TmsHeaders kept;
    bool dropping = false;
    for (const QString& line : std::as_const(headers)) {
        if (!IsContinuation(line))
            dropping = std::any_of(kDroppedHeaders.cbegin(), kDroppedHeaders.cend(),
                                   [&](const QString& name) { return line.startsWith(name, Qt::CaseInsensitive); });
        if (!dropping)
            kept.append(line);
    }
    headers = std::move(kept);
}

void SetPrivateHeaders(TmsMessage& message, const QString& account)
{
    DropSendersPrivateHeaders(message.Headers);
    message.Headers.append(QStringLiteral("X-Account: ") + BlankControlChars(account));
    message.Headers.append(QStringLiteral("Status: U"));
}

}  // namespace

QString AttachFolderFor(const QString& attachPath, const QString& programFolder)
{
    const QString folder = ExpandDir(attachPath, programFolder);
    return QFileInfo(folder).isDir() ? folder : ExpandDir(programFolder, programFolder);
}

QString AttachmentConvertedLine(const QString& path)
{
    return QStringLiteral("Attachment Converted: \"") + path + u'"';
}

ConvertOutcome ConvertIncoming(TmsMessage& message, const QString& account, const QString& riskyList,
                               const AttachmentSettings& settings)
{
    ConvertOutcome outcome;
    const bool declaredHtml = GetRawHeader(message.Headers, QStringLiteral("content-type")).contains(u"text/html", Qt::CaseInsensitive);
    const bool bodyHtml = message.BodyType == u"text/html" || (declaredHtml && message.ContentType() == u"text/plain");
    Conversion conversion(message.Context(), settings, riskyList);
    for (const TmsAttItem& item : message.Attachments)
        conversion.Handle(item);
    conversion.SaveHeldBack();
    outcome.riskyFiles = conversion.riskyFiles;
    outcome.files = conversion.files;
    outcome.risky = !outcome.riskyFiles.isEmpty() || (riskyList.trimmed().isEmpty() && message.Attachments.Count() > 0);
    message.Attachments.Clear();
    const bool html = bodyHtml || conversion.htmlFound;
    BodyLines body;
    if (!conversion.htmlText.isEmpty())
        AppendSenderText(body, conversion.htmlText, false);
    else
        AppendSenderText(body, message.Body, html && !bodyHtml);
    for (const TextPiece& piece : std::as_const(conversion.appended))
        AppendSenderText(body, piece.lines, html && !piece.html);
    AppendSenderText(body, message.DecodeNotes + conversion.notes, html);
    body.append(conversion.converted);
    message.Body = std::move(body);
    outcome.converted = !conversion.converted.isEmpty();
    message.SetContentType(html ? QStringLiteral("text/html") : QStringLiteral("text/plain"));
    if (message.ContentType().contains(u"text/plain") && LooksLikeHtml(message.Body))
        message.SetContentType(QStringLiteral("text/html"));
    SetPrivateHeaders(message, account);
    if (!ParseDate(GetHeader(message.Headers, QStringLiteral("Date"))).valid())
        AddDateHeader(message);
    conversion.Keep();
    return outcome;
}

void AddDateHeader(TmsMessage& message)
{
    const QDateTime now = message.Context().now();
    QString value = FormatDate(GetTimeZone(now), now);
    const QString received = GetRawHeader(message.Headers, QStringLiteral("Received"));
    const qsizetype semicolon = received.lastIndexOf(u';');
    if (semicolon >= 0) {
        const ParsedDate parsed = ParseDate(received.mid(semicolon + 1));
        if (parsed.valid())
            value = FormatDate(parsed.zone.isEmpty() ? QStringLiteral("-0000") : parsed.zone, parsed.dateTime);
    }
    message.Headers.append(QStringLiteral("Date: ") + value);
}

}  // namespace kiv
