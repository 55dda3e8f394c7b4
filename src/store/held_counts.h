#pragma once

#include "store/mailbox_counts.h"
#include "store/mailbox_location.h"
#include "store/mailbox_state.h"

#include <optional>
#include <vector>

namespace kiv {

// The counts of messages stored one after another into the same mailboxes (a mail check),
// kept in memory and written once at the end, where each message would otherwise rewrite
// the ".dat" and "mail.ini" and wait for the disk twice. While a mailbox's counts are
// held, its ".dat" says that the counter and the appended index lines are not to be
// trusted, so a crash in between is recovered as an interrupted append is: the counter is
// counted again from the mailbox file and the index is rebuilt.
class HeldCounts {
public:
    // Counts one message appended to the mailbox, its lock held. The first one of a
    // mailbox writes the untrusted state; nothing when that could not be written.
    std::optional<MailboxCounts> Add(const MailboxLocation& box, const QString& mailFolder, bool unread,
                                     QString* error);
    // The held state of a mailbox (its Global is the number of the last message), or null.
    MailboxState* Find(const MailboxLocation& box);
    // Writes the counts of every held mailbox and lets them go.
    void Release(const QString& mailFolder);

private:
    struct Held {
        MailboxLocation box;
        MailboxState written;  // what the ".dat" was given when the hold began
        MailboxState state;
    };
    void WriteBack(const Held& held, MailboxList& list);

    std::vector<Held> held_;
};

}  // namespace kiv
