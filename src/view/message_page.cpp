/*
 * Assembles a viewer page from a stored message. WriteMessage parses the bytes after the mailbox
 * separator and returns a fixed notice for messages the program encrypted; otherwise it takes the
 * attachment lines out of the body, picks the text to show, and joins the header table, the text
 * rendered as sanitized HTML and the inline attachments. Each page gets a fresh token, which the
 * action links written by the program's own parts carry; GeneratedPage instead gives that token to
 * the command links of the HTML it is handed.
 */
#include "view/message_page.h"

#include "mime/charset.h"
#include "mime/text_to_html.h"
#include "store/mailbox_text.h"
#include "view/header_table.h"
#include "view/html_sanitizer.h"
#include "view/inline_attachments.h"
#include "view/link_finder.h"
#include "view/local_files.h"
#include "view/page_links.h"

namespace kiv {

namespace {

// The text to show and how to read it.
struct ShownText {
    QStringList lines;
    bool html = false;
};

QByteArray WithoutSeparator(const QByteArray& stored)
{
    if (!stored.startsWith("From "))
        return stored;
    const qsizetype end = stored.indexOf('\n');
    // A stored text holding only the separator line, with no newline after it, yields nothing.
    return end < 0 ? QByteArray() : stored.sliced(end + 1);
}

// Takes the "Attachment Converted:" lines out of the body, keeping their paths.
QStringList TakeAttachmentLines(const BodyLines& body, QStringList& kept)
{
    QStringList paths;
    for (auto it = body.begin(); it != body.end(); ++it) {
        // The path bytes are read as UTF-8 and trimmed; every other line is kept, in order, as the
        // body.
        if (const auto path = AttachmentLinePath(it.view()))
            paths.append(QString::fromUtf8(*path).trimmed());
        else
            kept.append(*it);
    }
    return paths;
}

// The text of a multipart/alternative message is its first text alternative.
ShownText ChooseText(const TmsMessage& message, QStringList body)
{
    const QString contentType = GetRawHeader(message.Headers, QStringLiteral("Content-Type")).toLower();
    ShownText shown{std::move(body), contentType.contains(u"text/html")};
    // Only the first part is looked at; when it is not text, the message's own body stays.
    if (contentType.contains(u"multipart/alternative") && message.Attachments.Count() > 0) {
        const TmsAttItem& first = message.Attachments.Items(0);
        const QString type = first.ContentType.toLower();
        if (type.startsWith(u"text")) {
            shown.lines = BodyLines::FromText(DecodeCharset(first.Data, first.CharSet)).toStringList();
            shown.html = type.startsWith(u"text/html");
        }
    }
    return shown;
}

QString TextToPage(const ShownText& shown)
{
    // HTML lines are joined back with newlines and sanitized, with LinkifyText linking addresses
    // in its text only; plain text is escaped line by line before linking, and each line ends in
    // "<br>".
    if (shown.html)
        return SanitizeHtml(shown.lines.join(u'\n'), LinkifyText);
    QString page;
    for (const QString& line : shown.lines)
        page += LinkifyText(TextToHTML(line)) + QStringLiteral("<br>");
    return page;
}

MessagePage EncryptedNotice()
{
    MessagePage page;
    // The token is made before the HTML because the decrypt link must carry it.
    page.token = NewPageToken();
    page.special = true;
    page.encrypted = true;
    page.html = QStringLiteral(
                    "<html><head></head><body>"
                    "<p align=\"center\"><font size=\"+5\" face=\"Arial\" color=\"#ff0000\"><b>ACCESS DENIED</b></font><br><br>"
                    "<font size=\"+1\">This message has been encrypted.<br> To read it please "
                    "<a href=\"")
                + DecryptHref(page.token) + QStringLiteral("\">enter the password</a>.</p></font></body></html>");
    return page;
}

QList<AttachmentCaption> Captions(const QStringList& paths, const QString& attachFolder)
{
    QList<AttachmentCaption> captions;
    for (const QString& path : paths)
        captions.append({FileNamePart(path), AttachmentFile(path, attachFolder).isEmpty()});
    return captions;
}

}  // namespace

MessagePage WriteMessage(const QByteArray& stored, const PageOptions& options)
{
    TmsMessage message;
    message.LoadFromBytes(WithoutSeparator(stored));
    if (GetHeader(message.Headers, QStringLiteral("X-Encrypted-By")).contains(u"kivmail", Qt::CaseInsensitive))
        return EncryptedNotice();

    MessagePage page;
    page.token = NewPageToken();
    QStringList body;
    page.attachments = TakeAttachmentLines(message.Body, body);
    ShownText shown = ChooseText(message, std::move(body));
    // The raw view always renders the text as plain, even for an HTML message.
    shown.html = shown.html && !options.raw;

    QString top;
    // Full headers replace the table, but only when headers are shown at all.
    if (options.showHeaders && options.fullHeaders)
        top = FullHeaderTable(message.Headers);
    else if (options.showHeaders)
        top = HeaderTable({&message, page.token, options.headerDivider, Captions(page.attachments, options.attachFolder)});
    page.html = top + TextToPage(shown);
    if (options.showInline && !page.attachments.isEmpty())
        page.html += InlineAttachments({page.attachments, options.attachFolder, page.token, options.inlineFileLimit});
    return page;
}

MessagePage GeneratedPage(const QString& html)
{
    MessagePage page;
    page.token = NewPageToken();
    page.special = true;
    // Every command link in the given HTML gets this page's token, so it is live only on this
    // page.
    page.html = MarkCommandLinks(html, page.token);
    return page;
}

}  // namespace kiv
