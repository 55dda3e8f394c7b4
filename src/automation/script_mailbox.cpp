/*
 * Turns a script's mailbox name into a file path and stores a message there through the store.
 * Storing maps the path to a mailbox name inside the mail folder, notes the messages already
 * present when replacing, stores the new message, then compresses the old ones away.
 */
#include "automation/script_mailbox.h"

#include "automation/script_run.h"
#include "automation/script_store.h"
#include "store/mailbox_location.h"
#include "store/mailbox_scanner.h"
#include "store/store_message_object.h"

#include <QFileInfo>
#include <numeric>

namespace kiv {
namespace {

// Counts the file's messages and returns 1 to count; three messages give {1, 2, 3}.
std::vector<int> MessageNumbers(const QString& path)
{
    int count = 0;
    MailboxScanner::Scan(path, [&count](const ScannedMessage&) {
        ++count;
        return true;
    });
    std::vector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 1);
    return numbers;
}

}  // namespace

QString MailboxFilePath(const ScriptRun& run, const QString& name)
{
    QString path = run.ConvertPath(name);
    // A trailing dot counts as an empty extension written on purpose, so "box." stays as it is
    // while "box" becomes "box.mbx".
    if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(u'.'))
        path += QStringLiteral(".mbx");
    return path;
}

bool StoreScriptMessage(ScriptRun& run, TmsMessage& message, const QString& path)
{
    const std::optional<QString> name = MailboxNameFromPath(run.environment().mailFolder, path);
    ScriptStore store(run.environment());
    const std::optional<MailboxLocation> box = name ? store.get().Locate(*name) : std::nullopt;
    if (!box)
        return false;
    // In append mode the list stays empty, which makes the compress step below skip.
    const std::vector<int> before = run.appendMode ? std::vector<int>() : MessageNumbers(box->mbx());
    StoreOptions options;
    options.tag = run.incoming;
    options.useAccountPassword = run.onDelivery;
    options.hasAttachments = message.Attachments.Count() > 0;
    const StoreResult stored = StoreMessage(store.get(), message, *name, options);
    if (!stored.ok)
        return false;
    // Nothing to compress when replacing found an empty file, or when the store reports it fell
    // back to In.
    if (before.empty() || stored.fellBackToIn)
        return true;
    return store.get().CompressMailboxNamed(*name, before).ok;
}

}  // namespace kiv
