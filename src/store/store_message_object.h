#pragma once

#include "store/mail_store.h"

namespace kiv {

class TmsMessage;

// Stores a message object: its blind copies are written into "X-Bcc:" lines, the message
// writes its full text, and that text is appended to the mailbox like any other.
StoreResult StoreMessage(MailStore& store, TmsMessage& message, const QString& mailbox,
                         const StoreOptions& options = {});

}  // namespace kiv
