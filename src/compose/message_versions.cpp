/*
 * Builds the two bodies of an outgoing message from the composer's fields: a plain list of lines
 * and one HTML string. Both put the lines from SignatureLines after the editor's text. Both then
 * change every line that starts with "From ": the plain version puts ">" in front and the styled
 * version puts a blank in front. The styled version removes the editor's last closing body and
 * html tags, wraps the signature in a font tag built from its look, closes the document again, and
 * passes the whole text through LinkifyOutgoingHtml.
 */
#include "compose/message_versions.h"

#include "common/text_file.h"
#include "mime/text_to_html.h"
#include "view/link_finder.h"

namespace kiv {
namespace {

const QString kFrom = QStringLiteral("From ");

// Removes the last occurrence of a closing tag as text: the editor writes the closing tags
// on the line of its last paragraph, and that paragraph stays.
void RemoveLastTag(QString& html, QStringView tag)
{
    // A start position of -1 searches from the end, and the match ignores case, so "</BODY>" is
    // found too. Only the final occurrence is removed, and a missing tag leaves html unchanged.
    const qsizetype at = html.lastIndexOf(tag, -1, Qt::CaseInsensitive);
    if (at >= 0)
        html.remove(at, tag.size());
}

QString FontTag(const SignatureLook& look)
{
    // Example: with fontDiffers and bold set and the family "Serif", the result is `<font
    // face="Serif" ><b>`. With no flag set, the result is `<font >`.
    QString tag = QStringLiteral("<font ");
    if (look.fontDiffers)
        tag += QStringLiteral("face=\"") + look.fontFamily.toHtmlEscaped() + QStringLiteral("\" ");
    if (look.sizeDiffers)
        tag += QStringLiteral("size=\"") + QString::number(look.htmlSize) + QStringLiteral("\" ");
    if (look.colourDiffers)
        tag += QStringLiteral("color=\"#") + look.colourHex + u'"';
    tag += u'>';
    if (look.bold)
        tag += QStringLiteral("<b>");
    if (look.italic)
        tag += QStringLiteral("<i>");
    if (look.underline)
        tag += QStringLiteral("<u>");
    return tag;
}

}  // namespace

QStringList SignatureLines(const ComposeFields& fields)
{
    if (!fields.signatureOn || fields.signature.isEmpty())
        return {};
    return SplitLines(fields.signature);
}

QStringList PlainVersion(const ComposeFields& fields)
{
    // The signature comes after the editor's lines, so the ">" loop below also covers signature
    // lines.
    QStringList lines = SplitLines(fields.plainText) + SignatureLines(fields);
    for (QString& line : lines) {
        // The match is case-sensitive and needs the trailing blank, so "from x" and "From:" are
        // left as they are.
        if (line.startsWith(kFrom))
            line.prepend(u'>');
    }
    return lines;
}

QString StyledVersion(const ComposeFields& fields)
{
    QString html = fields.html;
    // "</html>" is removed before "</body>", both from the end. The signature appended later
    // therefore lands inside the body, and the one "</body></html>" added at the end closes the
    // document.
    RemoveLastTag(html, u"</html>");
    RemoveLastTag(html, u"</body>");
    QStringList lines = SplitLines(html);
    const QStringList signature = SignatureLines(fields);
    // The font tag is added only when there is a signature, so an off or empty signature adds no
    // markup.
    if (!signature.isEmpty())
        lines.append(FontTag(fields.signatureLook));
    for (const QString& line : signature)
        lines.append(TextToHTML(line) + QStringLiteral("<br>"));
    for (QString& line : lines) {
        // This loop runs after the signature and font tag are appended, so it checks those lines
        // too.
        if (line.startsWith(kFrom))
            line.prepend(u' ');
    }
    lines.append(QStringLiteral("</body></html>"));
    // The lines are joined with CRLF before link detection, so LinkifyOutgoingHtml sees the whole
    // document at once.
    return LinkifyOutgoingHtml(lines.join(QStringLiteral("\r\n")));
}

}  // namespace kiv
