/*
 * Turns one Out-mailbox message, as stored, into a version to send and a copy to file in Sent.
 * PrepareQueued strips the separator line, clears the deleted letter, runs the assistants and
 * scripts through RunOutgoingHooks, and makes sure a Date and Message-ID exist before the copy is
 * taken, so both versions share them. Only the send version then loses its attachment lines (their
 * files attached when AttachmentPolicy allows) and its private headers. Guarded catches each
 * hook's exceptions, so a throwing hook does not end the preparation.
 */
#include "transfer/prepare_queued.h"

#include "store/bcc_headers.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"
#include "transfer/message_identity.h"

#include <QFileInfo>

namespace kiv {
namespace {

const QString kStatus = QStringLiteral("Status");
const QString kAccount = QStringLiteral("X-Account");
const QString kSmtp = QStringLiteral("X-SMTP");

// DeleteAllHeaders is given bare names elsewhere (kStatus has no colon), so a trailing colon is
// chopped: "X-Account:" becomes "X-Account".
QString HeaderName(std::string_view name)
{
    QString text = ToQString(name);
    if (text.endsWith(u':'))
        text.chop(1);
    return text;
}

// The message text without leading empty lines and without its separator line.
QByteArray MessageText(const QByteArray& stored)
{
    qsizetype start = 0;
    // Skips every leading CR and LF byte; for "\r\n\r\nFrom ..." start ends at 4.
    while (start < stored.size() && (stored[start] == '\r' || stored[start] == '\n'))
        ++start;
    QByteArray text = stored.mid(start);
    // Only the first five bytes decide whether a separator line is there; a separator with no line
    // break leaves an empty text.
    if (IsSeparatorLine(text.left(5))) {
        const qsizetype end = text.indexOf('\n');
        text = end < 0 ? QByteArray() : text.mid(end + 1);
    }
    return text;
}

// The status letters without "d", written back as the only Status header.
void ClearDeletedLetter(TmsMessage& message)
{
    QString letters = StatusLetters(message);
    // Every "d" goes, in either case: "RD" becomes "R". With no letters left, the message keeps no
    // Status header at all, so the deleted state read after the hooks comes only from what the
    // hooks set.
    letters.remove(QLatin1Char(status::kDeleted), Qt::CaseInsensitive);
    DeleteAllHeaders(message.Headers, kStatus);
    if (!letters.isEmpty())
        message.Headers.append(kStatus + QStringLiteral(": ") + letters);
}

bool IsDeleted(const TmsMessage& message)
{
    return HasStatusLetter(StatusLetters(message), status::kDeleted);
}

// Takes the attachment lines out of the message's text and attaches the files they name
// where the policy allows it; the notes say which were left out.
void AttachListedFiles(PreparedMessage& prepared, const AttachmentPolicy& policy)
{
    // Every attachment line leaves the body and its path goes into attachments, even when the file
    // is then refused. The checks run in order: the file exists, the policy allows it, it can be
    // added; only the first failing one adds a note.
    BodyLines kept;
    for (auto line = prepared.send.Body.begin(); line != prepared.send.Body.end(); ++line) {
        const std::optional<QByteArrayView> named = AttachmentLinePath(line.view());
        if (!named) {
            kept.appendLineUtf8(line.view());
            continue;
        }
        const QString path = QString::fromUtf8(*named).trimmed();
        prepared.attachments.append(path);
        const QString shown = path.toHtmlEscaped();
        if (!QFileInfo(path).isFile())
            prepared.notes.append(QStringLiteral("<li>Attachment not found, sent without it: ") + shown);
        else if (!policy.Allows(path))
            prepared.notes.append(QStringLiteral("<li>Attachment outside the attachment folder, not sent: ") + shown);
        else if (!prepared.send.Attachments.AddFile(path, prepared.send.Context()))
            prepared.notes.append(QStringLiteral("<li>Attachment could not be read, sent without it: ") + shown);
    }
    prepared.send.Body = std::move(kept);
}

QString StatusBarText(const TmsMessage& message)
{
    // With no recipient the subject gets up to 90 characters; otherwise the first recipient's name
    // (or address when the name is empty) gets 30 and the subject 60.
    if (message.Recipients.Count() == 0)
        return message.Subject.left(90);
    const TmsMailAddress& first = message.Recipients.Items(0);
    const QString who = first.Name.isEmpty() ? first.Address : first.Name;
    return who.left(30) + QStringLiteral(", ") + message.Subject.left(60);
}

}  // namespace

bool AttachmentPolicy::Allows(const QString& path) const
{
    // A path the composer recorded is allowed without the folder check.
    if (recordedByComposer && recordedByComposer(path))
        return true;
    // canonicalFilePath is empty for a path that does not exist, and an empty folder setting gives
    // an empty root; either case refuses the file.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || root.isEmpty())
        return false;
    // The added "/" stops a sibling from matching: with root "/att", "/attic/a.txt" is refused
    // while "/att/a.txt" passes; the folder itself never counts as a file inside it.
    return real.startsWith(root + u'/') && QFileInfo(real).isFile();
}

QString StatusLetters(const TmsMessage& message)
{
    return GetRawHeader(message.Headers, kStatus).trimmed();
}

namespace {

// Runs one step; its failure's text goes to `errors` after `what`, and the result is `onFailure`.
template <typename Step>
bool Guarded(Step step, bool onFailure, const QString& what, QStringList* errors)
{
    // A normal return gives the step's own result. After an exception, two entries go to `errors`:
    // the step's name, then the message, empty for exceptions not derived from std::exception.
    try {
        return step();
    } catch (const std::exception& error) {
        if (errors)
            *errors << what << QString::fromUtf8(error.what());
    } catch (...) {
        if (errors)
            *errors << what << QString();
    }
    return onFailure;
}

}  // namespace

bool RunOutgoingHooks(TmsMessage& message, const QString& account, const OutgoingHooks& hooks, QStringList* errors)
{
    // A throwing assistant counts as true, so the scripts still run; only an assistant that
    // returns false stops them.
    const bool goOn = !hooks.filterMessage ||
                      Guarded([&] { return hooks.filterMessage(message, account); }, true,
                              QStringLiteral("filtering outgoing message"), errors);
    // Deletion is read again after the assistants, so a message they marked deleted runs no
    // script.
    if (goOn && !IsDeleted(message) && hooks.runOnMessage)
        Guarded([&] { hooks.runOnMessage(message); return true; }, true,
                QStringLiteral("running script on outgoing message"), errors);
    return IsDeleted(message);
}

void ReplaceHeader(TmsMessage& message, const QString& name, const QString& value)
{
    DeleteAllHeaders(message.Headers, name);
    message.Headers.append(name + QStringLiteral(": ") + value);
}

void RemovePrivateHeaders(TmsMessage& message)
{
    for (const PrivateHeader& header : kPrivateHeaders) {
        if (header.removedBeforeSending)
            DeleteAllHeaders(message.Headers, HeaderName(header.name));
    }
}

PreparedMessage PrepareQueued(const QByteArray& stored, const OutgoingHooks& hooks, const AttachmentPolicy& policy)
{
    // The order matters: the copy is taken after the hooks and the Date and Message-ID, but before
    // the attachment lines and private headers leave the send version.
    PreparedMessage prepared;
    TmsMessage& send = prepared.send;
    send.LoadFromBytes(MessageText(stored));
    ClearDeletedLetter(send);
    LoadBccHeaders(send);
    prepared.account = GetHeader(send.Headers, kAccount).trimmed();
    // No error list is passed, so hook failures leave no text here.
    prepared.deleted = RunOutgoingHooks(send, prepared.account, hooks);
    EnsureDateAndMessageId(send);
    // Copied here, so the copy keeps the Date and Message-ID just ensured.
    prepared.copy = send;
    SaveBccHeaders(prepared.copy);
    // The copy's BCC list is emptied after SaveBccHeaders runs on it.
    prepared.copy.BCC.Clear();
    // Read before RemovePrivateHeaders runs on the send version.
    prepared.smtpServer = GetHeader(send.Headers, kSmtp).trimmed();
    AttachListedFiles(prepared, policy);
    // The hooks may have changed "X-Account:"; a non-empty value read now wins over the one read
    // before them, an empty one keeps it.
    const QString account = GetHeader(send.Headers, kAccount).trimmed();
    if (!account.isEmpty())
        prepared.account = account;
    RemovePrivateHeaders(send);
    prepared.statusText = StatusBarText(send);
    return prepared;
}

}  // namespace kiv
