/*
 * Turns an answered message and the user's settings into a ResendPlan for the composer. PlanResend
 * reads the headers once into MessageValues and sets the subject, list mark and reply link.
 * FillRecipients then picks To, Cc, the bounce sender and the attachments by mode. Unless a reply
 * is set not to quote, TakeText picks the body or the view selection and quotes it.
 * ExpandSurrounding adds the mode's header and footer lines around it, and FillEditor chooses the
 * HTML or plain editor and its text.
 */
#include "compose/resend.h"

#include "common/text_file.h"
#include "compose/html_to_text.h"
#include "compose/quote_lines.h"
#include "compose/reply_subject.h"
#include "mime/message.h"
#include "mime/text_to_html.h"

namespace kiv {

namespace {

// The values of the answered message that the composer keeps and placeholders use.
struct MessageValues {
    QString replyAddress;  // Reply-To, else From
    QString sender;        // the From name
    QString from;          // the From address
    QString subject;
    QString sent;  // the Date value
    QString account;
    QString messageId;
};

MessageValues ReadValues(const TmsHeaders& headers)
{
    const TmsMailAddress from = ParseAddress(GetHeader(headers, QStringLiteral("From")));
    const QString replyTo = ParseAddress(GetHeader(headers, QStringLiteral("Reply-To"))).Address;
    // The reply address falls back to the From address only when Reply-To yields no address.
    return {replyTo.isEmpty() ? from.Address : replyTo,
            from.Name,
            from.Address,
            GetHeader(headers, QStringLiteral("Subject")),
            GetHeader(headers, QStringLiteral("Date")),
            GetHeader(headers, QStringLiteral("X-Account")).trimmed(),
            GetHeader(headers, QStringLiteral("Message-ID")).trimmed()};
}

QChar ListMark(ResendMode mode)
{
    switch (mode) {
    case ResendMode::Forward: return u'F';
    case ResendMode::Bounce: return u'B';
    case ResendMode::Reply:
    case ResendMode::ReplyAll: break;
    }
    // Reply and ReplyAll both reach this return and share the mark.
    return u'W';
}

bool IsReply(ResendMode mode)
{
    return mode == ResendMode::Reply || mode == ResendMode::ReplyAll;
}

QString NewSubject(ResendMode mode, const QString& subject)
{
    if (IsReply(mode))
        return ReplySubject(subject);
    // A bounce keeps the subject unchanged.
    return mode == ResendMode::Forward ? ForwardSubject(subject) : subject;
}

// The mode's header and footer lines, when they are switched on.
std::pair<QStringList, QStringList> Surroundings(ResendMode mode, const ResendSettings& s)
{
    const bool reply = IsReply(mode);
    const bool forward = mode == ResendMode::Forward;
    // Bounce takes the last branch of each choice. All modes share footerL; only whether it is
    // used depends on the mode.
    const bool useHeader = reply ? s.useReplyHeader : forward ? s.useForwardHeader : s.useBounceHeader;
    const bool useFooter = reply ? s.useFooterR : forward ? s.useFooterF : s.useFooterB;
    const QStringList& header = reply ? s.replyHeader : forward ? s.forwardHeader : s.bounceHeader;
    return {useHeader ? header : QStringList(), useFooter ? s.footerL : QStringList()};
}

// Header or footer lines with the message's values filled in. In an HTML text each line ends
// with "<br>" and the message's values are escaped, so a sender's name cannot add markup.
QStringList ExpandSurrounding(const QStringList& lines, bool html, const MessageValues& values,
                              const PlaceholderContext& placeholders)
{
    // Only the substituted message values are escaped; the header or footer line itself is taken
    // as markup in HTML mode.
    const auto inText = [html](const QString& value) { return html ? TextToHTML(value) : value; };
    QStringList out;
    for (const QString& line : lines) {
        // The "<br>" is added before expansion, so each configured line stays its own line in the
        // HTML text.
        out.append(ExpandPlaceholders(placeholders, values.account, html ? line + QStringLiteral("<br>") : line,
                                      inText(values.sender), {}, inText(values.subject), inText(values.sent),
                                      inText(values.from)));
    }
    return out;
}

// The lines taken from the message, quoted when the mode and settings say so.
struct QuotedText {
    QStringList lines;
    bool html = false;
    QString quoteMarker;
};

QuotedText TakeText(const ResendSource& source, ResendMode mode, const ResendSettings& s)
{
    QuotedText text;
    // The view's selection is text as shown, never markup.
    if (s.quoteSel && !source.viewSelection.isEmpty()) {
        text.lines = SplitLines(source.viewSelection);
    } else {
        text.lines = source.body;
        text.html = source.isHtml;
    }
    // A bounce, or quoting switched off, keeps the text and its HTML flag as taken and leaves the
    // quote marker empty.
    if (mode == ResendMode::Bounce || !s.useQuoteChar)
        return text;
    // HTML is turned into text before the markers are added, and the quoted result counts as plain
    // from here on.
    if (text.html)
        text.lines = HTMLToText(text.lines, false);
    text.html = false;
    // The marker is cut to the same length QuoteLines uses, so it matches the text the quoted
    // lines begin with.
    text.quoteMarker = s.quoteChar.left(kMaxQuoteTextLength);
    text.lines = QuoteLines(text.lines, text.quoteMarker, s.quoteWrap, s.wrapAt);
    return text;
}

void FillEditor(ResendPlan& plan, const QuotedText& text, const ResendContext& context)
{
    const ResendSettings& s = context.settings;
    // Unquoted HTML goes to the HTML editor as it is. Plain text becomes HTML through QuoteHtml
    // when colourQuoted is on, and otherwise stays plain.
    if (text.html) {
        plan.editor = ResendPlan::Editor::Html;
        plan.text = text.lines.join(u'\n');
    } else if (s.colourQuoted) {
        const QuoteLook look{context.textRgb, s.colQuote, context.palette, s.italicizeQuoted, s.cursorBelow};
        plan.editor = ResendPlan::Editor::Html;
        plan.text = QuoteHtml(text.lines, s.quoteChar.left(kMaxQuoteTextLength), look);
    } else {
        plan.editor = ResendPlan::Editor::Plain;
        plan.text = text.lines.join(u'\n');
        plan.italic = s.italicizeQuoted;
    }
}

QString OwnAddress(const QString& messageAccount, const ResendContext& context)
{
    // Without an account lookup no own address is known, so Reply All leaves out only the reply
    // address.
    if (!context.accounts)
        return {};
    // The message's account is tried before the default one. A name whose account is missing or
    // has a blank email falls through to the next.
    for (const QString& name : {messageAccount, context.defaultAccount}) {
        if (name.isEmpty())
            continue;
        const std::optional<Account> account = context.accounts(name);
        if (account && !account->email.trimmed().isEmpty())
            return account->email.trimmed().toLower();
    }
    return {};
}

// Every address of a list, bare, trimmed and in lower case, except the two left out.
QStringList OtherAddresses(const TmsAddressList& list, const QString& first, const QString& own)
{
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i) {
        // The address is lowered before comparing. The match against `first` ignores case, and
        // `own` is already lower case and compared exactly.
        const QString address = list.Items(i).Address.trimmed().toLower();
        // Duplicates within the list are kept.
        if (!address.isEmpty() && address.compare(first, Qt::CaseInsensitive) != 0 && address != own)
            out.append(address);
    }
    return out;
}

void FillRecipients(ResendPlan& plan, const ResendSource& source, ResendMode mode, const MessageValues& values,
                    const ResendContext& context)
{
    // Replies go to the reply address; an empty one adds no entry.
    if (IsReply(mode) && !values.replyAddress.isEmpty())
        plan.to.append(values.replyAddress);
    if (mode == ResendMode::ReplyAll) {
        // The headers are parsed into a TmsMessage only to read its Recipients and CC lists.
        TmsMessage message;
        message.ParseHeaders(source.headers);
        const QString own = OwnAddress(values.account, context);
        // The other recipients follow the reply address. The reply address and the user's own
        // address are left out of To and Cc.
        plan.to.append(OtherAddresses(message.Recipients, values.replyAddress, own));
        plan.cc = OtherAddresses(message.CC, values.replyAddress, own);
    }
    // A bounce goes out from the answered message's reply address.
    if (mode == ResendMode::Bounce)
        plan.fixedSender = values.replyAddress;
    if (mode == ResendMode::Forward || mode == ResendMode::Bounce) {
        // Each attachment path lands in exactly one of attach or droppedAttachments, as the
        // attachment policy decides.
        for (const QString& path : source.attachments)
            (context.attachments.Allows(path) ? plan.attach : plan.droppedAttachments).append(path);
    }
}

}  // namespace

ResendPlan PlanResend(const ResendSource& source, ResendMode mode, const ResendContext& context)
{
    const ResendSettings& s = context.settings;
    const MessageValues values = ReadValues(source.headers);
    ResendPlan plan;
    plan.listMark = ListMark(mode);
    plan.subject = NewSubject(mode, values.subject);
    if (IsReply(mode))
        plan.inReplyTo = values.messageId;
    plan.sender = values.sender;
    plan.from = values.from;
    plan.sent = values.sent;
    plan.account = values.account;
    FillRecipients(plan, source, mode, values, context);

    // Forward and bounce always carry text; a reply carries text only with quoteReplies on.
    // Without it the plan keeps an Empty editor and an Unchanged cursor.
    const bool quoting = !IsReply(mode) || s.quoteReplies;
    if (!quoting)
        return plan;
    QuotedText text = TakeText(source, mode, s);
    const auto [header, footer] = Surroundings(mode, s);
    // Header and footer are expanded as HTML exactly when the text is still HTML, so their line
    // ends match the body's.
    text.lines = ExpandSurrounding(header, text.html, values, context.placeholders) + text.lines +
                 ExpandSurrounding(footer, text.html, values, context.placeholders);
    FillEditor(plan, text, context);
    plan.quoteMarker = text.quoteMarker;
    // With cursorBelow the cursor goes to the end of the text, otherwise to its start.
    plan.cursor = s.cursorBelow ? CursorPlace::End : CursorPlace::Start;
    return plan;
}

}  // namespace kiv
