/*
 * Turns the composer's fields into a TmsMessage and reports either the finished message or a
 * notice. PrepareMessage works in a fixed order: it checks To, sets the body, then adds the
 * program's header lines, recipients, the custom header, CC, BCC, the account header, the sender
 * and the SMTP server. The custom-header check and the server check return early with ok false and
 * a partly built message. SetBody decides which of the plain and styled versions the message
 * carries.
 */
#include "compose/prepare_message.h"

#include "compose/header_guards.h"
#include "compose/message_versions.h"
#include "common/text_file.h"
#include "store/bcc_headers.h"

namespace kiv {
namespace {

const QString kEmptyTo = QStringLiteral("\"To\" field is empty.\rPlease enter an e-mail address.");
const QString kNoServer = QStringLiteral("SMTP server is not entered neither in\nAccounts Setup nor Program Options!");

// The entries of an address field, resolved twice (a nickname may name another one).
QStringList Entries(const QString& field, const PrepareContext& context)
{
    // A second pass resolves entries that the first pass turned into other nicknames. A chain
    // longer than two steps ends where the second pass leaves it.
    return ParseAddresses(ParseAddresses(field, context.nicknames).join(u','), context.nicknames);
}

// Each entry as name and address, so that a display name never reaches the envelope.
void AddEntries(TmsAddressList& list, const QStringList& entries)
{
    for (const QString& entry : entries) {
        const TmsMailAddress address = ParseAddress(entry);
        // When an entry yields no address, the whole entry is used as the address.
        list.AddAddress(address.Address.isEmpty() ? entry : address.Address, address.Name);
    }
}

// The styled version as the message's first attachment, built in memory.
TmsAttItem AlternativeHtml(const QString& html)
{
    TmsAttItem item;
    item.FileName = QStringLiteral("_alt.htm");
    item.ContentType = QStringLiteral("text/html");
    // The HTML travels as UTF-8 bytes in quoted-printable, and the content type and charset
    // describe that part.
    item.Encoding = TmsAttEncoding::aeQuotedPrintable;
    item.CharSet = QStringLiteral("utf-8");
    item.Data = html.toUtf8();
    return item;
}

void SetBody(const ComposeFields& fields, PreparedCompose& prepared)
{
    TmsMessage& message = prepared.message;
    // There are three cases. Unstyled: a plain body only. Styled with the plain version: a plain
    // body plus the HTML as the first attachment. Styled only: an HTML body with a text/html
    // content type, and the signature counters stay 0.
    const bool plain = !fields.styled || fields.includePlainVersion;
    if (plain) {
        message.Body = PlainVersion(fields);
        // The count matches what PlainVersion appended after the editor's lines.
        prepared.signatureLines = static_cast<int>(SignatureLines(fields).size());
        prepared.signatureAdded = prepared.signatureLines > 0;
    }
    if (!fields.styled)
        return;
    const QString html = StyledVersion(fields);
    if (plain) {
        message.Attachments.Add(AlternativeHtml(html));
        return;
    }
    message.Body = SplitLines(html);
    message.SetContentType(QStringLiteral("text/html"));
}

// The custom header line, or the notice that refuses its name.
QString AddCustomHeader(const ComposeFields& fields, TmsMessage& message)
{
    const QString name = fields.customName.trimmed();
    // A blank or whitespace-only name adds no header and no notice.
    if (name.isEmpty())
        return {};
    if (!IsUsableCustomHeaderName(name))
        return u'"' + SingleLine(name) + QStringLiteral("\" cannot be used as a header name.");
    // SingleLine keeps the value on one header line.
    message.Headers.append(name + QStringLiteral(": ") + SingleLine(fields.customValue));
    return {};
}

void AddBccLines(const QStringList& entries, TmsMessage& message)
{
    // The addresses are added without names. SaveBccHeaders runs while the list is filled, and
    // only then is the list emptied.
    for (const QString& entry : entries)
        message.BCC.AddAddress(entry, QString());
    SaveBccHeaders(message);
    message.BCC.Clear();
}

void SetSender(const ComposeFields& fields, const std::optional<Account>& account, TmsMessage& message)
{
    // A fixed sender wins over the account. It gets an empty display name.
    if (!fields.fixedSender.isEmpty())
        message.Sender = {QString(), SingleLine(fields.fixedSender.trimmed())};
    else if (account)
        message.Sender = {QString(account->fullName).remove(u'"'), account->email};
}

}  // namespace

PreparedCompose PrepareMessage(const ComposeFields& fields, const PrepareContext& context, bool draft)
{
    PreparedCompose prepared{false, {}, TmsMessage(*context.mime), 0, false, {}};
    // Drafts skip this check. A To field made only of whitespace counts as empty.
    if (!draft && fields.to.trimmed().isEmpty()) {
        prepared.notice = kEmptyTo;
        return prepared;
    }
    TmsMessage& message = prepared.message;
    message.Clear();
    message.Headers.append(QStringLiteral("Status: R"));
    SetBody(fields, prepared);

    const QDateTime now = context.now ? context.now() : QDateTime::currentDateTime();
    message.Headers << QStringLiteral("X-Mailer: ") + context.mailer
                    << QStringLiteral("Date: ") + FormatDate(GetTimeZone(now), now)
                    << QStringLiteral("X-URL: ") + SingleLine(context.homePage);
    AddEntries(message.Recipients, Entries(fields.to, context));
    message.Subject = SingleLine(fields.subject);
    if (const QString replyTo = SingleLine(fields.replyTo.trimmed()); !replyTo.isEmpty())
        message.Headers.append(QStringLiteral("Reply-To: ") + replyTo);
    // A refused header name returns here, before CC, BCC, X-Account and the sender are set.
    if (prepared.notice = AddCustomHeader(fields, message); !prepared.notice.isEmpty())
        return prepared;
    message.ReturnReceipt = fields.returnReceipt;
    message.Priority = fields.priority;
    AddEntries(message.CC, Entries(fields.cc, context));
    AddBccLines(Entries(fields.bcc, context), message);
    message.Headers.append(QStringLiteral("X-Account: ") + SingleLine(fields.account));
    if (!fields.inReplyTo.isEmpty())
        message.Headers.append(QStringLiteral("In-Reply-To: ") + SingleLine(fields.inReplyTo));

    // With no lookup set, account is nullopt, and only the program's SMTP and the fixed sender can
    // apply.
    const std::optional<Account> account = context.accounts ? context.accounts(fields.account) : std::nullopt;
    SetSender(fields, account, message);
    // The account's SMTP server is preferred, and the program's server is the fallback. The X-SMTP
    // line is written even when both are empty.
    const QString smtp = account && !account->smtp.isEmpty() ? account->smtp : context.programSmtp;
    message.Headers.append(QStringLiteral("X-SMTP: ") + SingleLine(smtp));
    // With no SMTP server at all, the account's POP server becomes the server, but X-SMTP stays
    // empty. Example: SMTP "" in both places and POP "pop.x" gives server "pop.x" and ok.
    prepared.server = !smtp.isEmpty() ? smtp : account ? account->popServer : QString();
    if (prepared.server.isEmpty()) {
        prepared.notice = kNoServer;
        return prepared;
    }
    prepared.ok = true;
    return prepared;
}

}  // namespace kiv
