/*
 * Turns the composer's fields into a stored or sendable message. StoreComposed prepares the
 * message, records the attachment paths and lists them as body lines, sets the status letter and
 * private headers, and stores it in the Draft or Out mailbox. PrepareSendNow prepares the same
 * message for sending at once, keeps a copy before the files are added, and attaches each file as
 * base64. Both report through ComposeOutcome and stop at the first failure, leaving ok false.
 */
#include "compose/compose_actions.h"

#include "compose/queued_attachments.h"
#include "store/bcc_headers.h"
#include "store/private_headers.h"
#include "store/store_message_object.h"

namespace kiv {
namespace {

const QString kStatus = QStringLiteral("Status");
const QString kSigLocal = QStringLiteral("X-Sig-Local");

// The attachment paths that may go out; the others are listed in the outcome. A path with a
// line break could not stand in one attachment line.
QStringList AllowedAttachments(const ComposeFields& fields, ComposeOutcome& outcome)
{
    QStringList allowed;
    for (const QString& path : fields.attachments) {
        // Paths holding CR or LF go to leftOut and are reported; the others are kept in order.
        const bool oneLine = !path.contains(u'\r') && !path.contains(u'\n');
        (oneLine ? allowed : outcome.leftOut).append(path);
    }
    return allowed;
}

// Sets a header in the place of its first line; further lines of that name go.
void SetHeaderInPlace(TmsMessage& message, const QString& name, const QString& value)
{
    const QString prefix = name + u':';
    // With no such header, at stays at the end, so the header is appended.
    qsizetype at = message.Headers.size();
    for (qsizetype i = 0; i < message.Headers.size(); ++i) {
        if (message.Headers[i].startsWith(prefix, Qt::CaseInsensitive)) {
            at = i;
            break;
        }
    }
    // The first matching line was at `at`, so once the lines of that name are deleted, inserting
    // at `at` puts the new line in its place.
    DeleteAllHeaders(message.Headers, name);
    message.Headers.insert(at, name + QStringLiteral(": ") + value);
}

QString FileNotAttached(const QString& path)
{
    return path + QStringLiteral("\r\nFile could not be attached,") + QStringLiteral("\r\nmake sure it is not in use and try again.");
}

}  // namespace

void SetStoredStatus(TmsMessage& message, StoreKind kind)
{
    const char letter = kind == StoreKind::Draft ? status::kDraft : status::kQueued;
    // Existing letters are kept and only the one for this kind is added, e.g. "R" becomes "RQ" for
    // the queue.
    QString letters = GetRawHeader(message.Headers, kStatus).trimmed();
    if (!HasStatusLetter(letters, letter))
        letters += QLatin1Char(letter);
    SetHeaderInPlace(message, kStatus, letters);
}

ComposeOutcome StoreComposed(const ComposeFields& fields, const PrepareContext& context, MailStore& store,
                             StoreKind kind, const AttachmentRule& rule)
{
    const bool draft = kind == StoreKind::Draft;
    PreparedCompose prepared = PrepareMessage(fields, context, draft);
    ComposeOutcome outcome;
    outcome.notice = prepared.notice;
    // A failed preparation returns ok false with the preparation's notice.
    if (!prepared.ok)
        return outcome;
    TmsMessage& message = prepared.message;
    const QStringList attachments = AllowedAttachments(fields, outcome);
    // Recording comes before the message is changed or stored; when it fails nothing is stored and
    // the notice is whatever Record left in it.
    if (!rule.recordFile.isEmpty() && !QueuedAttachments(rule.recordFile).Record(attachments, &outcome.notice))
        return outcome;
    for (const QString& path : attachments)
        message.Body.append(ToQString(kAttachmentLinePrefix) + path + u'"');
    SetStoredStatus(message, kind);
    SaveBccHeaders(message);
    // X-Sig-Local holds the number of signature lines, or -1 when no signature was added.
    SetHeaderInPlace(message, kSigLocal, prepared.signatureAdded ? QString::number(prepared.signatureLines) : QStringLiteral("-1"));
    StoreOptions options;
    options.hasAttachments = !attachments.isEmpty();
    const StoreResult stored = StoreMessage(store, message, draft ? QStringLiteral("Draft") : QStringLiteral("Out"), options);
    outcome.ok = stored.ok;
    // A store failure replaces the preparation's notice with the store's error.
    if (!stored.ok)
        outcome.notice = stored.error;
    return outcome;
}

SendNow PrepareSendNow(const ComposeFields& fields, const PrepareContext& context)
{
    PreparedCompose prepared = PrepareMessage(fields, context, false);
    // copy starts as a message built on the context's mime and is overwritten below only when
    // preparation succeeds.
    SendNow ready{{}, std::move(prepared.message), TmsMessage(*context.mime)};
    ready.outcome.notice = prepared.notice;
    if (!prepared.ok)
        return ready;
    TmsMessage& message = ready.message;
    LoadBccHeaders(message);
    // copy is taken after the blind copies are loaded and before any file is attached.
    ready.copy = message;
    const QStringList attachments = AllowedAttachments(fields, ready.outcome);
    for (const QString& path : attachments) {
        // The first file that cannot be added stops here with ok false and messageBox naming it;
        // files added before it stay on message.
        if (!message.Attachments.AddFile(path, message.Context())) {
            ready.outcome.messageBox = FileNotAttached(path);
            return ready;
        }
        // Count() - 1 is the item just added.
        message.Attachments.Items(message.Attachments.Count() - 1).Encoding = TmsAttEncoding::aeBase64;
    }
    if (!attachments.isEmpty())
        message.Headers.append(QStringLiteral("X-Attachments: ") + QString::number(attachments.size()));
    ready.outcome.ok = true;
    return ready;
}

}  // namespace kiv
