#pragma once

#include "store/mailbox_lock.h"
#include "store/mailbox_location.h"

#include <memory>

namespace kiv {

// Undoes what an append or a compression left half done when the process died: a partly
// written message is cut off (and the counter and appended index lines are then no longer
// trusted), a compression that had not yet put its new file in place is rolled back, and
// the temporary files of atomic writes of the mailbox's files are removed. Runs under the
// mailbox's lock, before the mailbox is read, opened, appended to or compressed.
void RecoverInterruptedWrites(const MailboxLocation& box);

// Whom a mailbox is locked for.
enum class LockUse { Read, Write };

// Takes the mailbox's lock and, when this process did not hold it yet, recovers
// interrupted writes under it. Every reader and writer of a mailbox's files starts here.
// Readers go on without the lock (and without recovery) in a folder where the lock file
// cannot be made, since no one can write there; MailboxReady says whether to go on.
std::unique_ptr<MailboxLock> LockMailbox(const MailboxLocation& box);
bool MailboxReady(const MailboxLock& lock, LockUse use);

}  // namespace kiv
