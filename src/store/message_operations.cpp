// The operations on the selected messages of the open mailbox.
#include "store/mail_store.h"

#include "common/text_file.h"
#include "store/deletion_list.h"
#include "store/mailbox_counts.h"
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"
#include "store/recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kiv {
namespace {

// Callers depend on ascending, unique rows inside the index: RemoveRows walks them in one pass,
// and the model's OnRemoved relies on their order; e.g. 5,1,5,9 with count 6 gives 1,5.
QList<int> SortedRows(QList<int> rows, size_t count)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([count](int row) { return row < 0 || static_cast<size_t>(row) >= count; });
    return rows;
}

// The message text with its status and marking taken from the index entry: the first
// "X-Mark:" and "Status:" fields of its header block make way for the entry's, which go at
// the end of the block.
QByteArray WithIndexState(const QByteArray& bytes, const IndexItem& item)
{
    qsizetype headerSize = MailboxScanner::HeaderSize(bytes);
    if (headerSize > 0 && headerSize < bytes.size() && bytes[headerSize - 1] != '\n')
        ++headerSize;  // a block cut at its size limit: keep the line end of its last line
    const QByteArrayView header = QByteArrayView(bytes).first(headerSize);
    const QByteArray status = ToBytes(kStatusHeader);
    const QByteArray mark = ToBytes(kMarkHeader);
    // The old letters are read before the field is dropped and are handed to ImageToStatus with
    // the icon.
    const QString oldLetters = QString::fromLatin1(HeaderValue(status, header));
    QByteArray text;
    text.reserve(bytes.size() + 64);
    bool statusDropped = false;
    bool markDropped = false;
    HeaderFieldReader fields(header);
    QByteArrayView field;
    // Only the first Status field and the first mark field are dropped; later repeats are copied
    // as they are.
    while (fields.Next(&field)) {
        if (!statusDropped && HasPrefixNoCase(field, status))
            statusDropped = true;
        else if (!markDropped && HasPrefixNoCase(field, mark))
            markDropped = true;
        else
            text += fields.raw();
    }
    // Whatever of the header follows the last field read is kept, ahead of the new fields.
    text += header.sliced(fields.position());
    // Makes the new Status line start on a line of its own.
    if (!text.endsWith('\n'))
        text += "\r\n";
    text += status + ' ' + ImageToStatus(item.icon, oldLetters).toLatin1() + "\r\n";
    // Mark 0 writes no mark field.
    if (item.mark != 0)
        text += mark + ' ' + QByteArray::number(item.mark) + "\r\n";
    // The body starts at headerSize, after the line end kept above for a cut block.
    text += QByteArrayView(bytes).sliced(headerSize);
    return text;
}

bool LiesUnder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // canonicalFilePath is empty for a path that does not exist and resolves links and "..", so
    // the test is on the real location.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // The added '/' keeps folder "a/b" from matching "a/bc/x", and the folder itself does not lie
    // under itself.
    return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + u'/');
}

// The files named by the converted-attachment lines of a stored message's body; none for a
// queued message, a draft, or a message without status letters.
QStringList AttachmentPaths(const QByteArray& bytes)
{
    const qsizetype headerSize = MailboxScanner::HeaderSize(bytes);
    const QString letters =
        QString::fromLatin1(HeaderValue(ToBytes(kStatusHeader), QByteArrayView(bytes).first(headerSize)));
    if (letters.isEmpty() || HasStatusLetter(letters, status::kDraft) || HasStatusLetter(letters, status::kQueued))
        return {};
    QStringList paths;
    LineCursor lines(QByteArrayView(bytes).sliced(headerSize));
    QByteArrayView line;
    while (lines.Next(&line)) {
        if (const std::optional<QByteArrayView> path = AttachmentLinePath(line))
            paths.append(QString::fromUtf8(*path));
    }
    return paths;
}

}  // namespace

void MailStore::ToggleUnread(const QList<int>& rows, bool unread)
{
    // Entries already in the wanted state are skipped, yet every valid row goes out in
    // entriesChanged.
    const QList<int> valid = SortedRows(rows, index_.items.size());
    for (int row : valid) {
        IndexItem& item = index_.items[static_cast<size_t>(row)];
        if (item.unread == unread)
            continue;
        item.unread = unread;
        // Going unread lowers the icon by 2 and going read raises it by 2; the encrypted icon
        // stays as it is.
        if (item.icon != kEncryptedIcon)
            item.icon += unread ? -2 : 2;
        index_.changed = true;
    }
    Q_EMIT entriesChanged(valid);
    UpdateCounts();
}

void MailStore::MarkShownRead(int row)
{
    // Only an unread entry is toggled, so showing a read message emits nothing.
    if (row >= 0 && static_cast<size_t>(row) < index_.items.size() && index_.items[static_cast<size_t>(row)].unread)
        ToggleUnread({row}, false);
}

void MailStore::SetMark(const QList<int>& rows, int mark)
{
    // A mark out of range changes and emits nothing; 0 clears the mark.
    if (mark < 0 || mark > kMaxMark)
        return;
    const QList<int> valid = SortedRows(rows, index_.items.size());
    for (int row : valid)
        index_.items[static_cast<size_t>(row)].mark = mark;
    // When no row is valid, changed keeps its earlier value.
    index_.changed = index_.changed || !valid.isEmpty();
    Q_EMIT entriesChanged(valid);
}

bool MailStore::CopyOne(const IndexItem& item, const QString& target)
{
    bool rangeStale = false;
    const std::optional<QByteArray> bytes =
        ReadMessageBytes(item.number, item.offset, item.length, open_->mbx(), &rangeStale);
    // Any stale range seen by any read sets stale_; nothing here clears it.
    stale_ = stale_ || rangeStale;
    if (!bytes) {
        Report(QStringLiteral("Message %1 could not be read from the mailbox %2; it was not copied.")
                   .arg(item.number)
                   .arg(open_->name()));
        return false;
    }
    StoreOptions options;
    // An odd icon number is what stands for attachments here.
    options.hasAttachments = item.icon % 2 == 1;
    options.fallbackToIn = false;
    // The copy carries the entry's status and mark in its header, not those stored in the mailbox.
    if (!StoreMessage(WithIndexState(*bytes, item), target, options).ok) {
        Report(QStringLiteral("Could not add the message to the mailbox ") + target +
               QStringLiteral(",\rmost likely due to lack of free space!"));
        return false;
    }
    return true;
}

bool MailStore::CopyMessages(const QList<int>& rows, const QString& target)
{
    if (!open_)
        return false;
    std::vector<IndexItem> picked;
    for (int row : SortedRows(rows, index_.items.size()))
        picked.push_back(index_.items[static_cast<size_t>(row)]);
    if (picked.empty())
        return true;
    const bool toTrash = target.compare(kTrashName, Qt::CaseInsensitive) == 0;
    Q_EMIT statusText(toTrash ? QStringLiteral("Copying messages to Trash...") : QStringLiteral("Copying messages..."));
    // all_of stops at the first failed copy, so the messages after it are not copied and the
    // result is false; no valid rows gives true.
    const bool copied = std::all_of(picked.begin(), picked.end(),
                                    [&](const IndexItem& item) { return CopyOne(item, target); });
    Q_EMIT statusText(QString());
    return copied;
}

bool MailStore::MoveMessages(const QList<int>& rows, const QString& target)
{
    // A move into the open mailbox itself is refused.
    if (!open_ || open_->Is(target))
        return false;
    Q_EMIT statusText(QStringLiteral("Moving messages..."));
    // The originals are deleted only when every copy succeeded, with no Trash copy and no
    // attachment questions.
    return CopyMessages(rows, target) && DeleteMessages(rows, false, false);
}

bool MailStore::DeleteMessages(const QList<int>& rows, bool toTrash, bool offerAttachments)
{
    const QList<int> valid = SortedRows(rows, index_.items.size());
    // With nothing valid to delete, the result only says whether a mailbox is open.
    if (!open_ || valid.isEmpty())
        return open_.has_value();
    // Deleting from Trash, or without toTrash, copies nothing; a failed Trash copy stops before
    // anything is deleted.
    if (toTrash && !open_->Is(kTrashName) && !CopyMessages(valid, kTrashName))
        return false;
    Q_EMIT statusText(QStringLiteral("Deleting selected messages..."));
    // Messages in out, draft and sent never raise attachment questions.
    const bool system = open_->Is(QStringLiteral("out")) || open_->Is(QStringLiteral("draft")) ||
                        open_->Is(QStringLiteral("sent"));
    std::vector<int> numbers;
    numbers.reserve(static_cast<size_t>(valid.size()));
    for (int row : valid) {
        const IndexItem& item = index_.items[static_cast<size_t>(row)];
        numbers.push_back(item.number);
        if (offerAttachments && item.hasAttachments && settings_.queryDelAttach && !system)
            OfferAttachmentDeletion(item);
    }
    // Deletions are recorded by message number in the deletion list while the lock is held; only
    // then do the rows leave the index, so a failure leaves the index as it was.
    const std::unique_ptr<MailboxLock> lock = LockMailbox(*open_);
    QString error = lock->error();
    // When the lock is not held, its own error is the one reported; otherwise AppendDeletionList
    // may fill in the error.
    const bool recorded = lock->held() && AppendDeletionList(open_->deletions(), numbers, &error);
    if (recorded)
        RemoveRows(valid);
    else
        Report(error);
    Q_EMIT statusText(QString());
    return recorded;
}

void MailStore::OfferAttachmentDeletion(const IndexItem& item)
{
    bool rangeStale = false;
    const std::optional<QByteArray> bytes =
        ReadMessageBytes(item.number, item.offset, item.length, open_->mbx(), &rangeStale);
    if (!bytes || !ui_)
        return;
    for (const QString& path : AttachmentPaths(*bytes)) {
        // Only existing files inside the attachment folder are offered.
        if (!QFileInfo(path).isFile() || !LiesUnder(path, settings_.attachmentFolder))
            continue;
        const StoreUi::AttachmentAnswer answer = ui_->AskDeleteAttachment(QFileInfo(path).fileName());
        // Only Yes removes the file; any other answer keeps it and moves on to the next file.
        if (answer == StoreUi::AttachmentAnswer::Yes)
            QFile::remove(path);
        // AlwaysNo turns the question off in the settings, tells listeners, and skips the
        // message's remaining files.
        if (answer == StoreUi::AttachmentAnswer::AlwaysNo) {
            settings_.queryDelAttach = false;
            Q_EMIT queryDelAttachChanged(false);
            return;
        }
    }
}

// Removes the entries of sorted rows in one pass over the list.
void MailStore::RemoveRows(const QList<int>& rows)
{
    IndexEntries& items = index_.items;
    // rows must be non-empty, ascending and unique, as SortedRows gives them, and entries before
    // the first one stay in place; e.g. with 5 entries and rows 1,3, entries 2 and 4 move to 1 and
    // 2 and the list shrinks to 3.
    size_t write = static_cast<size_t>(rows.front());
    qsizetype next = 0;
    for (size_t read = write; read < items.size(); ++read) {
        if (next < rows.size() && static_cast<size_t>(rows[next]) == read) {
            ++next;
            continue;
        }
        items[write++] = std::move(items[read]);
    }
    items.resize(write);
    deletedSinceCompression_ += static_cast<int>(rows.size());
    index_.changed = true;
    Q_EMIT entriesRemoved(rows);
    UpdateCounts();
}

void MailStore::CloseWithoutSaving()
{
    // The index is dropped without SaveIndex, so entry changes not yet saved are lost.
    open_.reset();
    ResetIndex();
}

bool MailStore::CompressOpen()
{
    if (!open_)
        return false;
    // Saving first keeps the index changes, as the mailbox is closed below without saving.
    SaveIndex();
    Q_EMIT statusText(kCompressingText);
    const CompressResult result = CompressMailbox(*open_, Progress(kCompressingText));
    Q_EMIT statusText(QString());
    // A cancelled compression is not reported.
    if (!result.ok && !result.cancelled)
        Report(result.error);
    const QString name = open_->name();
    // The mailbox is reopened by name whatever the outcome; true needs both the compression and
    // the reopening to succeed.
    CloseWithoutSaving();
    return Open(name, false) && result.ok;
}

bool MailStore::EmptyTrash()
{
    const std::optional<MailboxLocation> trash = Locate(kTrashName);
    const std::unique_ptr<MailboxLock> lock = LockMailbox(*trash);
    QString error = lock->error();
    // Without the lock, or when either file cannot be written (the message file empty and
    // owner-only, the index "0\r\n"), the error is reported and nothing more is done.
    if (!lock->held() || !WriteFileAtomically(trash->mbx(), QByteArray(), &error, kOwnerOnly) ||
        !WriteFileAtomically(trash->idx(), QByteArrayLiteral("0\r\n"), &error)) {
        Report(error);
        return false;
    }
    // The deletion list goes with the messages, and the new counts of Trash are stored and sent
    // out.
    QFile::remove(trash->deletions());
    const MailboxCounts counts = SetMailboxCounts(*trash, settings_.mailFolder, 0, 0, -1);
    Q_EMIT countsChanged(trash->name(), counts.total, counts.unread);
    // When Trash is the open mailbox, its entries are dropped and the list is told to rebuild.
    if (open_ && open_->Is(kTrashName)) {
        ResetIndex();
        Q_EMIT entriesReset();
    }
    return true;
}

}  // namespace kiv

// The message list's own commands.
namespace kiv {

void MailStore::SetTagged(const QList<int>& rows, bool tagged)
{
    const QList<int> valid = SortedRows(rows, index_.items.size());
    for (int row : valid)
        index_.items[static_cast<size_t>(row)].tagged = tagged;
    index_.changed = index_.changed || !valid.isEmpty();
    Q_EMIT entriesChanged(valid);
}

void MailStore::ResetStatusIcons(const QList<int>& rows)
{
    const QList<int> valid = SortedRows(rows, index_.items.size());
    for (int row : valid) {
        IndexItem& item = index_.items[static_cast<size_t>(row)];
        // icon % 4 removes the kind that UpdateIndexIcons adds in steps of 4; e.g. 10 becomes 2.
        if (item.icon != kEncryptedIcon)
            item.icon %= 4;
    }
    index_.changed = index_.changed || !valid.isEmpty();
    Q_EMIT entriesChanged(valid);
}

void MailStore::UpdateIndexIcons(int row, char letter)
{
    const QList<int> valid = SortedRows({row}, index_.items.size());
    // Replied, forwarded and bounced give kinds 1 to 3; any other letter, or a row out of range,
    // changes nothing.
    const int kind = letter == status::kReplied ? 1 : letter == status::kForwarded ? 2 : letter == status::kBounced ? 3 : 0;
    if (valid.isEmpty() || kind == 0)
        return;
    IndexItem& item = index_.items[static_cast<size_t>(row)];
    // The new kind replaces any earlier one: icon 6 with a forwarded letter becomes 6 % 4 + 8 =
    // 10.
    if (item.icon != kEncryptedIcon)
        item.icon = item.icon % 4 + 4 * kind;
    index_.changed = true;
    Q_EMIT entriesChanged(valid);
}

bool MailStore::ReorderEntries(const std::vector<int>& order)
{
    IndexEntries& items = index_.items;
    if (order.size() != items.size())
        return false;
    // order must be a permutation of the entry rows, of the right size and with each row once,
    // where order[i] is the old row that becomes row i; anything else changes nothing and gives
    // false.
    std::vector<bool> taken(order.size(), false);
    for (int from : order) {
        if (from < 0 || static_cast<size_t>(from) >= order.size() || taken[static_cast<size_t>(from)])
            return false;
        taken[static_cast<size_t>(from)] = true;
    }
    IndexEntries reordered;
    for (int from : order)
        reordered.push_back(std::move(items[static_cast<size_t>(from)]));
    items.swap(reordered);
    index_.changed = true;
    // The signal goes out before the call returns, while the model's Sort still has sorting_ set.
    Q_EMIT entriesReordered();
    return true;
}

std::optional<QByteArray> MailStore::ReadMessageWithState(int row)
{
    if (!open_ || row < 0 || static_cast<size_t>(row) >= index_.items.size())
        return std::nullopt;
    const IndexItem& item = index_.items[static_cast<size_t>(row)];
    bool rangeStale = false;
    const std::optional<QByteArray> bytes =
        ReadMessageBytes(item.number, item.offset, item.length, open_->mbx(), &rangeStale);
    stale_ = stale_ || rangeStale;
    if (!bytes)
        return std::nullopt;
    // These are the same bytes that CopyOne stores, and the clipboard and drags take them through
    // MessagesText.
    return WithIndexState(*bytes, item);
}

}  // namespace kiv
