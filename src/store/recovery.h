#pragma once

#include "store/mailbox_location.h"

namespace kiv {

// Undoes what an append or a compression left half done when the process died: a partly
// written message is cut off (and the counter and appended index lines are then no longer
// trusted), and a compression that had not yet put its new file in place is rolled back.
// Runs before a mailbox is opened, appended to or compressed.
void RecoverInterruptedWrites(const MailboxLocation& box);

}  // namespace kiv
