#pragma once

#include "store/mailbox_location.h"

#include <QString>
#include <chrono>

namespace kiv {

// An advisory lock on one mailbox, so that the program and kivmail-tool never write it at
// the same moment: flock(2) on the file N + ".lock" beside it. The kernel lets the lock go
// when its holder dies, so a crash never leaves a stale lock behind and no process number
// has to be trusted. The lock belongs to this process as a whole: taking it again while it
// is held here only counts, so store routines that call each other may each take it.
class MailboxLock {
public:
    static constexpr std::chrono::milliseconds kWait{5000};

    // Takes the lock, waiting up to `wait` while another process holds it.
    explicit MailboxLock(const MailboxLocation& box, std::chrono::milliseconds wait = kWait);
    ~MailboxLock();
    MailboxLock(const MailboxLock&) = delete;
    MailboxLock& operator=(const MailboxLock&) = delete;

    bool held() const { return held_; }
    // This process did not hold the lock before: what a writer left half done is undone now.
    bool first() const { return first_; }
    // The lock file cannot be made (a read-only folder): no one can write the mailbox there.
    bool unavailable() const { return unavailable_; }
    // Why the lock was not taken, naming the mailbox.
    const QString& error() const { return error_; }

private:
    QString path_;
    bool held_ = false;
    bool first_ = false;
    bool unavailable_ = false;
    QString error_;
};

}  // namespace kiv
