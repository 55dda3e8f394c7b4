/*
 * Indexes the outgoing mailbox so that queued messages can be found again after the file shifts.
 * Scan records each message's number, offset and length, a SHA-256 of its header block, and its
 * X-Account and X-SMTP values. It then rebuilds latest_ and byKey_; byKey_ maps digest plus length
 * to the indexes of matching entries. Read and NumbersNow use that index to find entries taken
 * from an earlier scan, and Read re-checks the bytes before trusting a position.
 */
#include "transfer/out_queue.h"

#include "mime/header_routines.h"
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_text.h"

#include <QCryptographicHash>

#include <algorithm>

namespace kiv {
namespace {

QByteArray Digest(QByteArrayView header)
{
    return QCryptographicHash::hash(header, QCryptographicHash::Sha256);
}

QString Value(QByteArrayView name, QByteArrayView header)
{
    return DecodeHeaderWords(QString::fromUtf8(HeaderValue(name, header))).trimmed();
}

}  // namespace

QByteArray QueuedEntry::Key() const
{
    // Digest and length together form the key; identical copies share it, so byKey_ keeps a list
    // of indexes per key.
    return headerDigest + QByteArray::number(length);
}

std::optional<std::vector<QueuedEntry>> OutQueue::Scan(QString* error)
{
    std::vector<QueuedEntry> entries;
    const bool read = MailboxScanner::Scan(
        path_,
        [&](const ScannedMessage& message) {
            entries.push_back({message.number, message.offset, message.length, Digest(message.header),
                               Value("X-Account:", message.header), Value("X-SMTP:", message.header)});
            return true;
        },
        error);
    // The old index is cleared even when the scan fails, so Lookup finds nothing until a scan
    // succeeds.
    latest_.clear();
    byKey_.clear();
    if (!read)
        return std::nullopt;
    latest_ = entries;
    for (size_t i = 0; i < latest_.size(); ++i)
        byKey_[latest_[i].Key()].push_back(i);
    return entries;
}

std::optional<QByteArray> OutQueue::ReadIfThere(const QueuedEntry& where, const QueuedEntry& wanted) const
{
    const std::optional<QByteArray> bytes = ReadFileRange(path_, where.offset, where.length);
    // A range counts only if it has the wanted length, starts with a separator line and has a
    // header block that hashes to the wanted digest. `where` gives the position and `wanted` the
    // identity.
    if (!bytes || bytes->size() != wanted.length || !IsSeparatorLine(*bytes) ||
        Digest(QByteArrayView(*bytes).first(MailboxScanner::HeaderSize(*bytes))) != wanted.headerDigest)
        return std::nullopt;
    return bytes;
}

// Where the last scan saw the message: at the same offset when a copy lies there, else the first.
const QueuedEntry* OutQueue::Lookup(const QueuedEntry& wanted) const
{
    const auto found = byKey_.constFind(wanted.Key());
    if (found == byKey_.constEnd())
        return nullptr;
    for (const size_t i : *found) {
        if (latest_[i].offset == wanted.offset)
            return &latest_[i];
    }
    return &latest_[found->front()];
}

std::optional<QByteArray> OutQueue::Read(const QueuedEntry& entry)
{
    // Tries, in order, the entry's own offset, the position from the last scan, then a fresh scan;
    // each try checks the bytes again.
    if (std::optional<QByteArray> bytes = ReadIfThere(entry, entry))
        return bytes;
    if (const QueuedEntry* seen = Lookup(entry)) {
        if (std::optional<QByteArray> bytes = ReadIfThere(*seen, entry))
            return bytes;
    }
    if (!Scan())
        return std::nullopt;
    const QueuedEntry* now = Lookup(entry);
    return now ? ReadIfThere(*now, entry) : std::nullopt;
}

std::vector<int> OutQueue::NumbersNow(const std::vector<QueuedEntry>& entries)
{
    std::vector<int> numbers;
    if (!Scan())
        return numbers;
    // Each scanned message can answer only one entry, so two identical queued copies map to two
    // different numbers.
    std::vector<bool> taken(latest_.size(), false);
    for (const QueuedEntry& entry : entries) {
        const auto found = byKey_.constFind(entry.Key());
        if (found == byKey_.constEnd())
            continue;
        std::optional<size_t> pick;
        for (const size_t i : *found) {
            if (taken[i])
                continue;
            // Example: the key holds indexes {2, 5} and the entry's offset matches index 5. Pick
            // starts at 2, then 5 replaces it and the loop stops. With no offset match, the first
            // untaken index stays.
            if (!pick || latest_[i].offset == entry.offset)
                pick = i;
            if (latest_[i].offset == entry.offset)
                break;
        }
        // Entries no longer in the file are skipped, so the result can be shorter than the input.
        if (pick) {
            taken[*pick] = true;
            numbers.push_back(latest_[*pick].number);
        }
    }
    // Numbers come back in ascending order, not in the order of the entries.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace kiv
