#pragma once

#include "mime/message.h"

#include <QString>
#include <QStringList>

namespace kiv {

// How the signature pane looks, and whether each part differs from the composer's defaults
// (only what differs is written into the styled version).
struct SignatureLook {
    QString fontFamily;
    int htmlSize = 2;  // 1 to 7
    // The colour as six hex digits red-green-blue (the window text colour gives "000000"),
    // as the styled version writes it.
    QString colourHex;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool fontDiffers = false;
    bool sizeDiffers = false;
    bool colourDiffers = false;
};

// Everything the composer window holds that turns into a message. The window fills it; the
// core prepares, queues, drafts and sends from it without touching a widget.
struct ComposeFields {
    QString account;  // the selected account name
    QString to;       // multi-line texts of addresses and nicknames
    QString cc;
    QString bcc;
    QString subject;
    QString replyTo;
    QString customName;  // the custom header line: name and value
    QString customValue;
    bool returnReceipt = false;
    TmsPriority priority = TmsPriority::ptNormal;

    // The editor: its plain text (each wrapped line a line when the editor wraps) and, when
    // styled, its HTML export.
    QString plainText;
    QString html;
    bool styled = false;
    bool includePlainVersion = false;  // "Include Plain Version when Sending Styled"

    QString signature;  // the signature pane's text, placeholders already expanded
    bool signatureOn = false;
    SignatureLook signatureLook;

    QStringList attachments;  // full file paths
    QString mode = QStringLiteral("new");  // "new", "reply", "forward", "bounce" or "script"
    QString inReplyTo;     // the reply reference
    QString fixedSender;   // the first sender of a bounced message
};

}  // namespace kiv
