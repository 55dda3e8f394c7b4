/*
 * Builds the HTML placed below a message's text for its converted attachments, choosing a renderer
 * from each path's extension. InlineAttachments walks the paths in order, resolves each inside the
 * attachment folder through AttachmentFile, and hands the file to the card, image, text or page
 * writer; a file it cannot find gets a notice instead. Card, text and page contents are read
 * through FileText, so the folder and the byte limit in InlineInput bound every read. Links back
 * to a file carry the page token and the file's position in the path list.
 */
#include "view/inline_attachments.h"

#include "mime/charset.h"
#include "mime/message.h"
#include "mime/text_to_html.h"
#include "view/html_sanitizer.h"
#include "view/local_files.h"
#include "view/page_links.h"

#include <QFileInfo>
#include <QUrl>

namespace kiv {

namespace {

const QString kNoteFont = QStringLiteral("<b><font size=\"-1\" face=\"Arial\">");
const QString kNoteEnd = QStringLiteral("</font></b><br>");

enum class Kind { Card, Image, Text, Page, Other };

// The extension comes from the file name part and is lowered, so "Photo.JPG" counts as an image;
// any extension not listed is Other.
Kind KindOf(const QString& path)
{
    const QString ext = QFileInfo(FileNamePart(path)).suffix().toLower();
    if (ext == u"vcf")
        return Kind::Card;
    if (ext == u"gif" || ext == u"jpg" || ext == u"jpeg" || ext == u"bmp")
        return Kind::Image;
    if (ext == u"txt" || ext == u"text")
        return Kind::Text;
    if (ext == u"htm" || ext == u"html")
        return Kind::Page;
    return Kind::Other;
}

QString MissingNotice(const QString& what, const QString& path)
{
    return QStringLiteral("<br>") + kNoteFont + QStringLiteral("KivMail: ") + what
           + QStringLiteral(" has been moved or deleted (") + path.toHtmlEscaped() + u')' + kNoteEnd;
}

// The index is the path's position in input.paths, skipped paths included, so the link names the
// same entry as the page's attachment list.
QString FileLink(const InlineInput& input, int index)
{
    return QStringLiteral("<a href=\"") + AttachmentHref(input.token, index) + QStringLiteral("\">")
           + FileNamePart(input.paths.at(index)).toHtmlEscaped() + QStringLiteral("</a>");
}

QString FileText(const QString& file, const InlineInput& input)
{
    // Empty when the file lies outside the attachment folder, is missing or exceeds fileLimit, so
    // such a card or text shows with no content.
    const auto bytes = ReadContainedFile(file, {input.attachFolder}, input.fileLimit);
    return bytes ? DecodeCharset(*bytes, QString()) : QString();
}

QString Card(const QString& file, const InlineInput& input)
{
    QString name;
    QString address;
    for (const QString& line : BodyLines::FromText(FileText(file, input))) {
        if (line.startsWith(u"fn:", Qt::CaseInsensitive))
            name = line.sliced(3);
        else if (line.startsWith(u"email;", Qt::CaseInsensitive))
            address = line.section(u':', 1);
    }
    // The command holds the raw name and address, but CommandHref percent-encodes it, so neither
    // can end the attribute; the shown copies are escaped separately.
    const QString add = CommandHref(input.token, QStringLiteral("address/add/") + name + QStringLiteral(" <") + address + u'>');
    return QStringLiteral("<br><table border=\"1\"><tr><td bgcolor=\"#ffffff\"><b><font size=\"-1\" face=\"Arial\" "
                          "color=\"#000000\">Attached card:</b> ")
           + name.toHtmlEscaped() + QStringLiteral(" &lt;<a href=\"kivmaddress:") + address.toHtmlEscaped()
           + QStringLiteral("\">") + address.toHtmlEscaped() + QStringLiteral("</a>&gt; - <a href=\"") + add
           + QStringLiteral("\"><font color=\"#ff0000\"><b>Add</b></font></a></font></b></td></tr></table><br>");
}

QString Image(const QString& file, const InlineInput& input, int index)
{
    return QStringLiteral("<br><img src=\"") + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toHtmlEscaped()
           + QStringLiteral("\"><br>") + kNoteFont + QStringLiteral("Image filename: ") + FileLink(input, index) + kNoteEnd;
}

QString Text(const QString& file, const InlineInput& input, int index)
{
    QString html = QStringLiteral("<br>") + kNoteFont + QStringLiteral("Attached text follows, filename: ")
                   + FileLink(input, index) + kNoteEnd + QStringLiteral("<pre>");
    for (const QString& line : BodyLines::FromText(FileText(file, input)))
        html += TextToHTML(line) + u'\n';
    return html + QStringLiteral("<br></pre>");
}

QString Page(const QString& file, const InlineInput& input, int index)
{
    // No text filter is passed, so addresses in an attached page stay unlinked.
    return QStringLiteral("<br>") + kNoteFont + QStringLiteral("Attached HTML document follows, filename: ")
           + FileLink(input, index) + kNoteEnd + SanitizeHtml(FileText(file, input)) + QStringLiteral("<br>");
}

QString MissingWhat(Kind kind)
{
    switch (kind) {
    case Kind::Card:
        return QStringLiteral("Attached card");
    case Kind::Image:
        return QStringLiteral("Attached image");
    case Kind::Text:
        return QStringLiteral("Attached text document");
    // Other never reaches here because InlineAttachments skips it, so the default serves pages
    // only.
    default:
        return QStringLiteral("Attached HTML document");
    }
}

}  // namespace

QString InlineAttachments(const InlineInput& input)
{
    QString cards;
    QString rest;
    for (int i = 0; i < input.paths.size(); ++i) {
        const Kind kind = KindOf(input.paths.at(i));
        // Other attachments are skipped without a notice, even when their file is missing.
        if (kind == Kind::Other)
            continue;
        const QString file = AttachmentFile(input.paths.at(i), input.attachFolder);
        if (file.isEmpty()) {
            rest += MissingNotice(MissingWhat(kind), input.paths.at(i));
            continue;
        }
        switch (kind) {
        case Kind::Card:
            cards += Card(file, input);
            break;
        case Kind::Image:
            rest += Image(file, input, i);
            break;
        case Kind::Text:
            rest += Text(file, input, i);
            break;
        default:
            rest += Page(file, input, i);
            break;
        }
    }
    // Cards are collected apart and placed before every other attachment, whatever their order in
    // the list.
    return cards + rest;
}

}  // namespace kiv
