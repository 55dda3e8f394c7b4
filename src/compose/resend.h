#pragma once

#include "compose/placeholders.h"
#include "compose/quote_html.h"
#include "mime/header_routines.h"
#include "transfer/prepare_queued.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace kiv {

enum class ResendMode { Reply, ReplyAll, Forward, Bounce };

// The settings that shape a reply, forward or bounce ("Message" and "Program" sections).
// Header and footer settings are comma text in the settings file: pass them split.
struct ResendSettings {
    bool quoteReplies = true;
    bool quoteSel = true;
    bool quoteWrap = true;
    int wrapAt = 70;
    bool useQuoteChar = true;
    QString quoteChar = QStringLiteral(">");
    bool useReplyHeader = true;
    bool useForwardHeader = true;
    bool useBounceHeader = false;
    QStringList replyHeader;
    QStringList forwardHeader;
    QStringList bounceHeader;
    bool useFooterR = false;
    bool useFooterF = false;
    bool useFooterB = false;
    QStringList footerL;
    bool cursorBelow = true;
    bool colourQuoted = true;
    bool italicizeQuoted = false;
    std::array<int, 5> colQuote{0x800000, 0x000080, 0x800080, 0xff0000, 0x0000ff};  // 0x00BBGGRR
};

// The message answered, as the mail store gives it.
struct ResendSource {
    TmsHeaders headers;
    QStringList body;  // leading empty lines removed
    bool isHtml = false;  // its "content-type:" holds "text/html"
    QStringList attachments;  // the paths of its "Attachment Converted:" lines
    QString viewSelection;    // the view's selected text when it shows this message
};

// Where the program stands: accounts, the composer's look, and what expansion needs.
struct ResendContext {
    ResendSettings settings;
    AccountLookup accounts;        // for the user's own address
    QString defaultAccount;        // whose Email counts when the message's account has none
    quint32 textRgb = 0x000000;    // the composer's text colour, 0xRRGGBB
    SystemPalette palette;         // resolves system colours among the quote colours
    AttachmentPolicy attachments;  // which attachment files may go out again
    PlaceholderContext placeholders;
};

enum class CursorPlace { Unchanged, Start, End };

// The composer's content for a reply, forward or bounce.
struct ResendPlan {
    QChar listMark;       // "W", "F" or "B" for the message's list entry
    QStringList to;       // entries for the To field (bare addresses, or the reply address)
    QStringList cc;
    QString subject;
    QString inReplyTo;    // reply: the message's Message-ID
    QString sender;       // the From name
    QString from;         // the From address
    QString sent;         // the Date value
    QString fixedSender;  // bounce: the address the message goes out from
    QString account;      // the message's "X-Account:" value: select it when the list holds it
    enum class Editor { Empty, Html, Plain } editor = Editor::Empty;
    QString text;         // HTML document or plain text (lines joined with "\n")
    bool italic = false;  // plain text in italics
    QStringList attach;   // files to attach (forward and bounce)
    QStringList droppedAttachments;  // named by the message but outside the attachment folder
    CursorPlace cursor = CursorPlace::Unchanged;
    QString quoteMarker;  // the quote text the spell checker skips; empty when none
};

// Decides what a reply, reply to all, forward or bounce of a message puts in the composer.
ResendPlan PlanResend(const ResendSource& source, ResendMode mode, const ResendContext& context);

}  // namespace kiv
