/*
 * Runs crash recovery for a mailbox and decides who may use it: LockMailbox recovers only when
 * this process first takes the lock, and MailboxReady lets writers on only with the lock held, and
 * readers also when it is unavailable.
 */
#include "store/recovery.h"

#include "common/atomic_file.h"
#include "store/compressor.h"
#include "store/mailbox_file.h"
#include "store/mailbox_state.h"

#include <QFileInfo>

namespace kiv {

void RecoverInterruptedWrites(const MailboxLocation& box)
{
    RecoverInterruptedCompression(box);
    // The counter in dat() is forgotten only when the mailbox file itself had to be cut back.
    if (RecoverInterruptedAppend(box.mbx()))
        ForgetCounter(box.dat());
    RecoverInterruptedAppend(box.idx());
    RecoverInterruptedAppend(box.deletions());
    QStringList names;
    for (const QString& path : {box.mbx(), box.idx(), box.dat(), box.deletions()})
        names.append(QFileInfo(path).fileName());
    RemoveAtomicWriteLeftovers(box.folder(), names);
}

std::unique_ptr<MailboxLock> LockMailbox(const MailboxLocation& box)
{
    auto lock = std::make_unique<MailboxLock>(box);
    if (lock->first())
        RecoverInterruptedWrites(box);
    return lock;
}

bool MailboxReady(const MailboxLock& lock, LockUse use)
{
    return lock.held() || (use == LockUse::Read && lock.unavailable());
}

}  // namespace kiv
