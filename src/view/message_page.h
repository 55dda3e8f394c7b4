#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kiv {

// How a message is shown: the view's settings and toggles.
struct PageOptions {
    bool showHeaders = true;   // "Headers": the header table on top
    bool fullHeaders = false;  // "View Full Headers": every header line instead of the table
    bool showInline = true;    // "ShowInLine": pictures, texts, pages and cards below the text
    bool raw = false;          // the raw view: HTML shown as text
    QString headerDivider = QStringLiteral("<br>");  // "HeaderDivider", between addresses
    QString attachFolder;      // the attachment folder; attachments are read from it only
    qint64 inlineFileLimit = 2 * 1024 * 1024;  // bytes of an attached text shown inline
};

// One page for the viewer.
struct MessagePage {
    QString html;
    QString token;            // the token its own action links carry
    QStringList attachments;  // the paths named by its "Attachment Converted:" lines
    bool special = false;     // not a stored message: the guide, the encrypted notice
    bool encrypted = false;
};

// Builds the page of a stored message (its bytes as the mailbox holds them, separator line
// included): header table or full headers, the text (plain text escaped, HTML made safe),
// links for web and mail addresses, and the attachments. Nothing in the message can produce
// a live action link: only the parts the program adds carry the page's token.
MessagePage WriteMessage(const QByteArray& stored, const PageOptions& options);

// A page the program wrote itself (the guide): its command links become live.
MessagePage GeneratedPage(const QString& html);

}  // namespace kiv
