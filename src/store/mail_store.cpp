/*
 * Holds one open mailbox at a time, with its index and the store settings, and stores messages
 * into any mailbox. It reports through an optional StoreUi and through Qt signals. Open resolves
 * the name, asks for and checks a password, takes the mailbox lock, and loads the index or
 * rebuilds it; Close saves the index and compresses when due. Steps that touch a mailbox's files
 * take its lock, which is held until the unique_ptr from LockMailbox goes out of scope. Most
 * public calls first release the counts held in held_, which uses settings_.mailFolder.
 */
#include "store/mail_store.h"

#include "common/text_file.h"
#include "store/index_line.h"
#include "store/deletion_list.h"
#include "store/mailbox_counts.h"
#include "store/mailbox_file.h"
#include "store/mailbox_lock.h"
#include "store/mailbox_password.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_state.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"
#include "store/recovery.h"
#include "store/stored_form.h"

#include <QFile>
#include <QFileInfo>

namespace kiv {
namespace {

const QString kWrongPassword = QStringLiteral("Wrong password entered!");
const QString kLoadingText = QStringLiteral("Loading mailbox...");

}  // namespace

MailStore::MailStore(StoreSettings settings, StoreUi* ui, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), ui_(ui)
{
    RemoveAtomicWriteLeftovers(settings_.mailFolder, {kMailboxListName});
}

MailStore::~MailStore()
{
    ReleaseHeldCounts();
}

void MailStore::SetSettings(const StoreSettings& settings)
{
    // Release must run before settings_ changes, so that the held counts go to the old mail
    // folder.
    ReleaseHeldCounts();
    settings_ = settings;
}

void MailStore::ReleaseHeldCounts()
{
    held_.Release(settings_.mailFolder);
}

void MailStore::SetHeaderDecoder(HeaderDecoder decoder)
{
    decoder_ = std::move(decoder);
}

IndexFormat MailStore::Format() const
{
    IndexFormat format;
    // A new format is built on each call, so a changed date setting takes effect at the next load,
    // save or append.
    format.dates = DateTimeText(DateTimeText::OrderFromSetting(settings_.dateFormat));
    format.userColumns = settings_.userColumns;
    format.decoder = decoder_;
    return format;
}

void MailStore::Report(const QString& text)
{
    if (ui_)
        ui_->ShowError(text);
}

StoreProgress MailStore::Progress(const QString& text) const
{
    if (!ui_)
        return {};
    // The ui pointer and text are captured by value, so the callback can outlive this call;
    // without a ui the callback is empty.
    return [ui = ui_, text](qint64 done, qint64 total) { return ui->ShowProgress(text, done, total); };
}

std::optional<MailboxLocation> MailStore::Locate(const QString& name) const
{
    return MailboxLocation::Resolve(settings_.mailFolder, name);
}

bool MailStore::Open(const QString& name, bool checkProtection)
{
    // Closing first saves, and maybe compresses, the mailbox that was open before.
    Close();
    QString error;
    std::optional<MailboxLocation> box = MailboxLocation::Resolve(settings_.mailFolder, name, &error);
    if (!box) {
        Report(error);
        return false;
    }
    // The password is asked before the lock is taken, so that an open dialog keeps no other
    // program waiting, and checked under it, as the check may rewrite the ".dat".
    const bool isProtected = checkProtection && IsMailboxProtected(box->dat());
    // Without a ui nothing is asked, so a protected mailbox fails as a wrong password.
    const std::optional<QString> typed =
        isProtected && ui_ ? ui_->AskPassword(QStringLiteral("Password for ") + name) : std::nullopt;
    if (isProtected && !typed) {
        Report(kWrongPassword);
        return false;
    }
    // The lock lasts until Open returns, covering the password check, loading and the counts
    // update.
    const std::unique_ptr<MailboxLock> lock = LockMailbox(*box);
    if (!lock->held()) {
        Report(lock->error());
        return false;
    }
    if (isProtected && !CheckMailboxPassword(box->dat(), *typed)) {
        Report(kWrongPassword);
        return false;
    }
    if (!CreateEmptyMailboxFile(box->mbx())) {
        Report(QStringLiteral("Cannot create the mailbox file %1.").arg(box->mbx()));
        return false;
    }
    // Must be set before LoadOrRebuild, which reads *open_.
    open_ = box;
    if (!LoadOrRebuild()) {
        // The half-loaded index is dropped without being written.
        CloseWithoutSaving();
        return false;
    }
    Q_EMIT mailboxOpened(open_->name());
    UpdateCounts();
    return true;
}

// False when the user stopped a rebuild.
bool MailStore::LoadOrRebuild()
{
    std::optional<MailboxIndex> loaded = LoadIndex(*open_, Format(), settings_.addToTop);
    if (loaded)
        index_ = std::move(*loaded);
    else if (!Rebuild())
        return false;
    // The count of deletions since the last compression starts from the index's pending deletions.
    deletedSinceCompression_ = index_.pendingDeletions;
    stale_ = false;
    Q_EMIT entriesReset();
    return true;
}

// A rebuild first compresses a mailbox that still has an index, so that its pending
// deletions and the states kept in that index are not lost. False when the user stopped the
// compression or the rebuild: then nothing was written.
bool MailStore::Rebuild()
{
    Q_EMIT statusText(kLoadingText);
    const bool stopped =
        QFileInfo::exists(open_->idx()) && CompressMailbox(*open_, Progress(kCompressingText)).cancelled;
    std::optional<MailboxIndex> rebuilt =
        stopped ? std::nullopt : RebuildIndex(*open_, Format(), settings_.addToTop, Progress(kLoadingText));
    Q_EMIT statusText(QString());
    if (!rebuilt)
        return false;
    index_ = std::move(*rebuilt);
    return true;
}

void MailStore::ResetIndex()
{
    index_ = MailboxIndex();
    deletedSinceCompression_ = 0;
    stale_ = false;
}

bool MailStore::compressDue() const
{
    const int rows = static_cast<int>(index_.items.size());
    // For example, 500 rows with 51 deletions is due (51 > 50), and so is any mailbox with more
    // than 100 deletions.
    return index_.compressRecommended || deletedSinceCompression_ > 100 || deletedSinceCompression_ > rows / 10;
}

void MailStore::Close()
{
    ReleaseHeldCounts();
    if (!open_)
        return;
    // Another program holding the mailbox would make each step below wait for it in turn.
    const std::unique_ptr<MailboxLock> lock = LockMailbox(*open_);
    // Without the lock, nothing is saved or compressed, but the mailbox is still closed and its
    // index discarded.
    if (lock->held()) {
        SaveIndex();
        if (compressDue())
            CompressMailbox(*open_, Progress(kCompressingText));
    }
    open_.reset();
    ResetIndex();
    Q_EMIT entriesReset();
    Q_EMIT mailboxClosed();
}

bool MailStore::SaveIndex()
{
    ReleaseHeldCounts();
    if (!open_)
        return false;
    // changed is cleared only when the save succeeded, so a failed save is tried again at the next
    // save or close.
    const bool saved = kiv::SaveIndex(*open_, index_, Format(), settings_.addToTop, stale_);
    if (saved)
        index_.changed = false;
    return saved;
}

void MailStore::UpdateCounts()
{
    ReleaseHeldCounts();
    if (!open_)
        return;
    const std::unique_ptr<MailboxLock> lock = LockMailbox(*open_);
    if (!lock->held())
        return;
    // Unread counts come from the in-memory index, not from the mailbox file.
    const int unread = static_cast<int>(std::count_if(index_.items.begin(), index_.items.end(),
                                                      [](const IndexItem& item) { return item.unread; }));
    const MailboxCounts counts = SetMailboxCounts(*open_, settings_.mailFolder, static_cast<int>(index_.items.size()), -1, unread);
    Q_EMIT countsChanged(open_->name(), counts.total, counts.unread);
}

StoreResult MailStore::StoreMessage(const QByteArray& messageText, const QString& mailbox, const StoreOptions& options)
{
    // With holdCounts the counts already held are kept, so several stores can add to them.
    if (!options.holdCounts)
        ReleaseHeldCounts();
    StoreResult result;
    const StoredForm form = MakeStoredForm(messageText, settings_.mailerName, cipher_, options.useAccountPassword);
    if (!form.ok) {
        result.error = form.error;
        return result;
    }
    const std::optional<MailboxLocation> box = MailboxLocation::Resolve(settings_.mailFolder, mailbox, &result.error);
    if (box && StoreInto(*box, form, options, result))
        return result;
    if (!options.fallbackToIn)
        return result;
    // The first error is saved here, because the second StoreInto overwrites result.error. If In
    // fails too, the result carries In's error.
    const QString reason = result.error;
    if (!StoreInto(*MailboxLocation::Resolve(settings_.mailFolder, kInName), form, options, result))
        return result;
    result.fellBackToIn = true;
    result.error = QStringLiteral("The message could not be stored in %1 (%2); it was put into In.").arg(mailbox, reason);
    return result;
}

// Appends the stored form under the mailbox's lock and keeps its counts and index in step.
// When the counts cannot be written the append is undone, so that the message is either
// stored and counted or not there at all.
bool MailStore::StoreInto(const MailboxLocation& box, const StoredForm& form, const StoreOptions& options,
                          StoreResult& result)
{
    const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
    if (!lock->held()) {
        result.error = lock->error();
        return false;
    }
    const AppendResult appended = AppendToFile(box.mbx(), form.bytes, true);
    if (!appended.ok) {
        result.error = appended.error;
        return false;
    }
    const std::optional<MailboxCounts> counts =
        options.holdCounts ? held_.Add(box, settings_.mailFolder, form.unread, &result.error)
                           : CountAddedMessage(box, settings_.mailFolder, form.unread, &result.error);
    if (!counts) {
        // Undoes the append, so the message is not left stored but uncounted.
        RecoverInterruptedAppend(box.mbx());
        return false;
    }
    result.ok = true;
    result.mailbox = box.name();
    result.file = box.mbx();
    result.offset = appended.offset;
    result.length = appended.length;
    // The entry is added while the lock is still held, before the append is finished.
    AddStoredEntry(box, form.bytes, result, options.hasAttachments);
    FinishAppend(box.mbx());
    Q_EMIT countsChanged(box.name(), counts->total, counts->unread);
    if (options.tag)
        Q_EMIT mailboxTagged(box.name());
    return true;
}

void MailStore::AddStoredEntry(const MailboxLocation& box, const QByteArray& bytes, const StoreResult& stored,
                               bool hasAttachments)
{
    // Only the header part of the stored bytes is read for the entry.
    const QByteArrayView header = QByteArrayView(bytes).first(MailboxScanner::HeaderSize(bytes));
    std::optional<IndexItem> item = IndexItemFromHeader(header, stored.offset, stored.length,
                                                        hasAttachments, Format());
    if (!item)
        return;
    if (open_ && open_->Is(box.name())) {
        // For the open mailbox, the entry takes the next counter number and goes into memory, at
        // row 0 or the last row; it is written when the index is saved.
        item->number = ++index_.counter;
        const bool top = settings_.addToTop;
        index_.items.insert(top ? index_.items.begin() : index_.items.end(), std::move(*item));
        index_.changed = true;
        Q_EMIT entryAdded(top ? 0 : static_cast<int>(index_.items.size()) - 1);
        return;
    }
    // A closed mailbox without an index file gets no entry.
    if (!QFileInfo::exists(box.idx()))
        return;
    const MailboxState state = ReadMailboxState(box.dat());
    MailboxState* held = held_.Find(box);
    // A date order of -1 is accepted; a different one marks the index as not updated.
    if (state.dateOrder != -1 && state.dateOrder != Format().DateOrder()) {
        if (held)
            held->updated = false;
        else
            WriteUpdatedFlag(box.dat(), false);  // dates in two formats: rebuild on the next open
        return;
    }
    // The number is the held or stored global value, at least 1: a global of 0 gives 1.
    item->number = std::max(1, held ? held->global : state.global);
    if (!AppendToFile(box.idx(), IndexItemToString(*item).toUtf8() + "\r\n").ok)
        return;
    // The flag goes to the held state when counts are held, otherwise straight to the ".dat".
    if (held)
        held->updated = true;
    else
        WriteUpdatedFlag(box.dat(), true);
}

std::optional<QByteArray> MailStore::ReadMessage(int row)
{
    if (!open_ || row < 0 || row >= static_cast<int>(index_.items.size()))
        return std::nullopt;
    const IndexItem& item = index_.items[static_cast<size_t>(row)];
    // The read may set stale_, which SaveIndex passes on.
    return ReadMessageBytes(item.number, item.offset, item.length, open_->mbx(), &stale_);
}

// Added for the mailbox tree.

void MailStore::CloseForRemoval()
{
    ReleaseHeldCounts();
    if (!open_)
        return;
    // For removal, the mailbox is neither saved nor compressed.
    CloseWithoutSaving();
    Q_EMIT entriesReset();
    Q_EMIT mailboxClosed();
}

// Added for the send runs.

CompressResult MailStore::CompressMailboxNamed(const QString& name, const std::vector<int>& remove)
{
    ReleaseHeldCounts();
    CompressResult result;
    const std::optional<MailboxLocation> box = MailboxLocation::Resolve(settings_.mailFolder, name, &result.error);
    if (!box)
        return result;
    const bool isOpen = open_ && open_->Is(box->name());
    // Saving first lets the compression see the current index.
    if (isOpen)
        SaveIndex();
    if (!remove.empty()) {
        const std::unique_ptr<MailboxLock> lock = LockMailbox(*box);
        // The lock's error is kept, but AppendDeletionList may replace it; the lock is released at
        // the end of this block, before compressing.
        result.error = lock->error();
        if (!lock->held() || !AppendDeletionList(box->deletions(), remove, &result.error))
            return result;
    }
    // The compression result replaces everything set before, error included.
    result = CompressMailbox(*box, Progress(kCompressingText));
    if (isOpen) {
        const QString openName = open_->name();
        CloseWithoutSaving();
        // Reopened without a password prompt, so the list shows the compressed mailbox.
        Open(openName, false);
    } else if (result.ok) {
        RecountClosedMailbox(*box);
    }
    return result;
}

void MailStore::RecountClosedMailbox(const MailboxLocation& box)
{
    const std::unique_ptr<MailboxLock> lock = LockMailbox(box);
    if (!lock->held())
        return;
    int total = 0;
    int unread = 0;
    // Counts every message in the mailbox file; a message counts as unread when its "Status:"
    // letters include the unread letter.
    MailboxScanner::Scan(box.mbx(), [&](const ScannedMessage& message) {
        ++total;
        const QString letters = QString::fromLatin1(HeaderValue("Status:", message.header));
        unread += HasStatusLetter(letters, status::kUnread) ? 1 : 0;
        return true;
    });
    const MailboxCounts counts = SetMailboxCounts(box, settings_.mailFolder, total, -1, unread);
    Q_EMIT countsChanged(box.name(), counts.total, counts.unread);
}

}  // namespace kiv

#include "moc_mail_store.cpp"  // kept with the class, as for SingleInstance
