#pragma once

#include "store/mailbox_location.h"
#include "store/mailbox_lock.h"

#include <QString>
#include <memory>
#include <vector>

namespace kiv {

// Moving and deleting the files of mailboxes and folders. A mailbox is its ".mbx" with the
// ".idx", ".dat" and ".d" beside it and its lock file; they move and go together, under the
// mailbox's lock, so that no other program appends to a mailbox that is half moved.

// The locks of several mailboxes, all held or none.
class MailboxLocks {
public:
    // Takes each lock in turn; on the first that cannot be taken, lets go of those taken.
    explicit MailboxLocks(const std::vector<MailboxLocation>& boxes);

    bool held() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

private:
    std::vector<std::unique_ptr<MailboxLock>> locks_;
    QString error_;
};

// Gives a mailbox's files the names of `to` (the caller holds both locks). No file of `to`
// may exist yet; when one rename fails, those done are undone. The lock file of `from` is
// removed once its files are gone, so nothing of the mailbox stays behind at the old name.
bool MoveMailboxFiles(const MailboxLocation& from, const MailboxLocation& to, QString* error);

// Deletes a mailbox's files (the caller holds its lock): index and state first, the mailbox
// file last, so a deletion cut short never leaves an index that would be trusted for a new
// mailbox of the same name.
bool DeleteMailboxFiles(const MailboxLocation& box, QString* error);

// Renames a file or folder, never over an existing one.
bool RenameNoReplace(const QString& from, const QString& to, QString* error);

// Removes the files left in a folder whose mailboxes and sub-folders are gone, then the folder.
bool RemoveEmptiedFolder(const QString& folder, QString* error);

}  // namespace kiv
