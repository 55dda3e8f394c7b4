#pragma once

#include <QString>

namespace kiv {

class ScriptRun;
class TmsMessage;

// The file a script names as a mailbox: relative to the mail folder, with ".mbx" added
// when the name has no extension.
QString MailboxFilePath(const ScriptRun& run, const QString& name);

// Stores a message into the mailbox file at `path` as the run asks: appended in append
// mode, else as the file's only message. Replacing stores the message first and then
// compresses the messages that were there before away, so the file is never without them
// until the new one is in, and the mailbox's index and counts stay in step. Only mailboxes
// in the mail folder can be written; false for any other path and on failure.
bool StoreScriptMessage(ScriptRun& run, TmsMessage& message, const QString& path);

}  // namespace kiv
