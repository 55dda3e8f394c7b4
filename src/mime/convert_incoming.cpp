#include "mime/convert_incoming.h"

#include "mime/charset.h"
#include "mime/text_to_html.h"

#include "app/paths.h"
#include "app/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {

namespace {

const QStringList kPrivateHeaders{"Status", "X-Mark", "X-Account", "X-Bcc", "X-SMTP",
                                  "X-Attachments", "X-Sig-Local", "X-Encrypted-By"};

// Text gathered during one conversion, kept with its kind so that plain text can be
// escaped when the result turns out to be HTML.
struct TextPiece {
    QStringList lines;
    bool html = false;
};

class Conversion {
public:
    Conversion(const MimeContext& context, const AttachmentSettings& settings)
        : context_(context), settings_(settings)
    {
    }

    void Handle(const TmsAttItem& item);
    void SaveFile(const TmsAttItem& item);

    QStringList htmlText;
    bool htmlFound = false;
    QList<TextPiece> appended;
    QStringList converted;
    QStringList notes;

private:
    void ConvertEmbedded(const QByteArray& data);

    const MimeContext& context_;
    const AttachmentSettings& settings_;
};

QStringList TextLines(const TmsAttItem& item)
{
    return SplitLines(DecodeCharset(item.Data, item.CharSet));
}

bool IsGeneratedName(const QString& name)
{
    return name.startsWith(u"att.") || name.startsWith(u"_alt.");
}

void Conversion::SaveFile(const TmsAttItem& item)
{
    converted.append(AttachmentConvertedLine(SaveAttachmentFile(item.FileName, item.Data, settings_)));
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
        appended.append({TextLines(item), type.contains(u"text/html")});
    } else if (type.contains(u"text/html")) {
        htmlText += TextLines(item);
        htmlFound = true;
    }
}

// Keeps an embedded document from closing the outer one: "<html" becomes "<thtml" and
// "<body" becomes "<tbody" in its first lines.
void DefuseEmbeddedHtml(QStringList& lines)
{
    for (qsizetype i = 0; i < qMin<qsizetype>(6, lines.size()); ++i) {
        for (const QString& tag : {QStringLiteral("<html"), QStringLiteral("<body")}) {
            const qsizetype at = lines[i].indexOf(tag, 0, Qt::CaseInsensitive);
            if (at >= 0)
                lines[i].insert(at + 1, u't');
        }
    }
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
        QStringList lines = TextLines(inner.Attachments.Items(0));
        DefuseEmbeddedHtml(lines);
        lines.prepend(QStringLiteral("<hr><br>"));
        appended.append({lines, true});
        htmlFound = true;
        firstFile = 1;
    } else {
        appended.append({inner.Body.toStringList(), innerHtml});
        htmlFound = htmlFound || innerHtml;
    }
    for (qsizetype i = firstFile; i < inner.Attachments.Count(); ++i)
        SaveFile(inner.Attachments.Items(i));
}

// Lines that could be taken for a separator or for one of our own attachment lines.
void QuoteSpecialLines(BodyLines& body)
{
    BodyLines quoted;
    quoted.reserve(body.utf8().size());
    for (auto it = body.begin(); it != body.end(); ++it) {
        const QByteArrayView line = it.view();
        if (line.startsWith("From ") || line.startsWith("=46rom ") || line.startsWith("Attachment Converted:"))
            quoted.appendLineUtf8(">" + line.toByteArray());
        else
            quoted.appendLineUtf8(line);
    }
    body = std::move(quoted);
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

// Plain text joining an HTML result is escaped, one "<br>" per line.
BodyLines AppendText(BodyLines body, const QStringList& lines, bool escape)
{
    for (const QString& line : lines)
        body.append(escape ? TextToHTML(line) + QStringLiteral("<br>") : line);
    return body;
}

void SetPrivateHeaders(TmsMessage& message, const QString& account)
{
    for (const QString& name : kPrivateHeaders)
        DeleteAllHeaders(message.Headers, name);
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
    const QString risky = riskyList.toLower();
    for (const TmsAttItem& item : message.Attachments) {
        const QString name = FileNamePart(item.FileName);
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
        if (risky.trimmed().isEmpty() || risky.contains(ext))
            outcome.risky = true;
    }
    Conversion conversion(message.Context(), settings);
    for (const TmsAttItem& item : message.Attachments)
        conversion.Handle(item);
    message.Attachments.Clear();
    const bool html = bodyHtml || conversion.htmlFound;
    if (!conversion.htmlText.isEmpty())
        message.Body = conversion.htmlText;
    else if (html && !bodyHtml)
        message.Body = AppendText({}, message.Body.toStringList(), true);
    for (const TextPiece& piece : conversion.appended)
        message.Body = AppendText(message.Body, piece.lines, html && !piece.html);
    message.Body = AppendText(message.Body, message.DecodeNotes + conversion.notes, html);
    QuoteSpecialLines(message.Body);
    message.Body += conversion.converted;
    outcome.converted = !conversion.converted.isEmpty();
    message.SetContentType(html ? QStringLiteral("text/html") : QStringLiteral("text/plain"));
    if (message.ContentType().contains(u"text/plain") && LooksLikeHtml(message.Body))
        message.SetContentType(QStringLiteral("text/html"));
    SetPrivateHeaders(message, account);
    if (!ParseDate(GetHeader(message.Headers, QStringLiteral("Date"))).valid())
        AddDateHeader(message);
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
