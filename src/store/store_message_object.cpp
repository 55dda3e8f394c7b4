/*
 * Saves the blind-copy headers first, so that the mailbox bytes taken next carry the X-Bcc: lines.
 */
#include "store/store_message_object.h"

#include "mime/message.h"
#include "store/bcc_headers.h"

namespace kiv {

StoreResult StoreMessage(MailStore& store, TmsMessage& message, const QString& mailbox, const StoreOptions& options)
{
    SaveBccHeaders(message);
    return store.StoreMessage(message.SaveToMailboxBytes(), mailbox, options);
}

}  // namespace kiv
