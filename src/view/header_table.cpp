/*
 * Builds the HTML header table shown above a message, where each row is a gray, right-aligned
 * label cell followed by a content cell in the small arial font, assembled by Label and Row. Text
 * taken from the message is HTML-escaped before it goes in. The add-to-address-book and attachment
 * links are built with the page token through CommandHref and AttachmentHref. FullHeaderTable
 * instead lists the raw header lines, turned into HTML with the links found in them.
 */
#include "view/header_table.h"

#include "mime/text_to_html.h"
#include "view/html_sanitizer.h"
#include "view/link_finder.h"
#include "view/page_links.h"

#include <QRegularExpression>

namespace kiv {

namespace {

// kFont opens the font of every content cell, and kRowEnd closes that font, the cell and the row.
const QString kFont = QStringLiteral("<font size=\"-1\" face=\"arial, helvetica\">");
const QString kRowEnd = QStringLiteral("</font></td></tr>");

QString Label(const QString& label)
{
    return QStringLiteral("<tr><td align=\"right\" valign=\"top\" bgcolor=\"#aaaaaa\">") + kFont
           + QStringLiteral("<b>") + label + QStringLiteral("</b></font></td>");
}

// `cell` is the opening td with its own attributes, so a row can span the last two columns or not.
QString Row(const QString& label, const QString& cell, const QString& content)
{
    return Label(label) + cell + kFont + content + kRowEnd;
}

QString AddressRow(const QString& label, const TmsAddressList& list, const HeaderTableInput& input)
{
    QStringList shown;
    for (const TmsMailAddress& address : list)
        shown.append(AddressToHTML(address, input.token));
    // Addresses are joined with the configured divider, e.g. ", " gives "a, b".
    return Row(label, QStringLiteral("<td>"), shown.join(input.headerDivider));
}

// The "X-URL:" row: a web link only for web addresses; anything else is text.
QString UrlRow(const TmsHeaders& headers)
{
    QString value = GetHeader(headers, QStringLiteral("X-URL")).trimmed();
    // Only the part between the first "<" and the next ">" is kept, e.g. "text <X> more" gives
    // "X"; a "<" with no ">" keeps the rest.
    const qsizetype open = value.indexOf(u'<');
    if (open >= 0) {
        const qsizetype close = value.indexOf(u'>', open);
        value = value.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
    }
    QString href;
    const QString scheme = LinkScheme(value);
    if (value.startsWith(u"www.", Qt::CaseInsensitive))
        href = QStringLiteral("http://") + value;
    else if (scheme == u"http" || scheme == u"https")
        href = value;
    const QString text = value.toHtmlEscaped();
    const QString shown = href.isEmpty() ? text
                                         : QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">")
                                               + text + QStringLiteral("</a>");
    return Row(QStringLiteral("URL:"), QStringLiteral("<td colspan=\"2\">"), shown + QStringLiteral("<br>"));
}

QString AttachmentRow(const HeaderTableInput& input)
{
    QStringList links;
    for (int i = 0; i < input.attachments.size(); ++i) {
        const AttachmentCaption& caption = input.attachments.at(i);
        const QString name = caption.name.toHtmlEscaped();
        // A missing file shows its name with no link; link numbers are positions in
        // input.attachments, missing ones included, so they follow the list's order.
        links.append(caption.missing ? name + QStringLiteral(" (missing: moved or deleted)")
                                     : QStringLiteral("<a href=\"") + AttachmentHref(input.token, i)
                                           + QStringLiteral("\">") + name + QStringLiteral("</a>"));
    }
    return Row(QStringLiteral("Attachments:"), QStringLiteral("<td colspan=\"2\">"), links.join(QStringLiteral("<br>")));
}

// The blind-copy addresses the program kept in "X-Bcc:" lines, each item split again at
// commas and blanks.
TmsAddressList WithKeptBcc(const TmsMessage& message)
{
    TmsAddressList bcc = message.BCC;
    for (const QString& item : GetHeaderList(message.Headers, QStringLiteral("X-Bcc"))) {
        // Each X-Bcc item is split at commas and blanks and added with an empty name, e.g. "x, y"
        // adds two addresses.
        for (const QString& part : item.split(QRegularExpression(QStringLiteral("[, ]")), Qt::SkipEmptyParts))
            bcc.AddAddress(part, QString());
    }
    return bcc;
}

}  // namespace

QString AddressToHTML(const TmsMailAddress& address, const QString& token)
{
    const QString name = address.Name.toHtmlEscaped();
    const QString mail = address.Address.toHtmlEscaped();
    // The add command is "address/add/" followed by "Name <address>", passed to CommandHref to
    // make the href.
    const QString add = CommandHref(token, QStringLiteral("address/add/") + address.Name + QStringLiteral(" <")
                                               + address.Address + u'>');
    return name + QStringLiteral(" &lt;<a href=\"mailto:") + mail + QStringLiteral("\">") + mail
           + QStringLiteral("</a>&gt; <a href=\"") + add + QStringLiteral("\" title=\"Add to address book\">[+]</a>");
}

QString HeaderTable(const HeaderTableInput& input)
{
    const TmsMessage& message = *input.message;
    QString table = QStringLiteral("<table width=\"100%\">");
    // The From row ends with an empty right cell, so the table has three columns and the
    // colspan="2" rows span the last two.
    table += Label(QStringLiteral("From:")) + QStringLiteral("<td valign=\"top\">") + kFont
             + AddressToHTML(message.Sender, input.token) + QStringLiteral("<br></td><td align=\"right\">")
             + kFont + kRowEnd;
    table += Row(QStringLiteral("Subject:"), QStringLiteral("<td colspan=\"2\">"),
                 message.Subject.toHtmlEscaped() + QStringLiteral("<br>"));
    table += Row(QStringLiteral("Date:"), QStringLiteral("<td>"),
                 GetHeader(message.Headers, QStringLiteral("Date")).toHtmlEscaped() + QStringLiteral("<br>"));
    // BCC includes the addresses kept in X-Bcc; each list gets a row only when it holds at least
    // one address.
    const TmsAddressList bcc = WithKeptBcc(message);
    const std::pair<QString, const TmsAddressList*> lists[] = {
        {QStringLiteral("To:"), &message.Recipients}, {QStringLiteral("CC:"), &message.CC}, {QStringLiteral("BCC:"), &bcc}};
    for (const auto& [label, list] : lists) {
        if (list->Count() > 0)
            table += AddressRow(label, *list, input);
    }
    // The URL row appears only when X-URL holds more than blanks.
    if (!GetHeader(message.Headers, QStringLiteral("X-URL")).trimmed().isEmpty())
        table += UrlRow(message.Headers);
    if (!input.attachments.isEmpty())
        table += AttachmentRow(input);
    return table + QStringLiteral("</table><br><hr><br>");
}

QString FullHeaderTable(const QStringList& headerLines)
{
    QString table = QStringLiteral("<table width=\"100%\"><tr><td>") + kFont;
    for (const QString& line : headerLines)
        table += LinkifyText(TextToHTML(line)) + QStringLiteral("<br>");
    return table + QStringLiteral("</font></td></tr></table><br><hr><br>");
}

}  // namespace kiv
