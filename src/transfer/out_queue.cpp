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

bool SameMessage(const QueuedEntry& a, const QueuedEntry& b)
{
    return a.length == b.length && a.headerDigest == b.headerDigest;
}

// The entry that stands for `wanted` among those not taken yet: the one at the same offset
// when there is one, else the first.
const QueuedEntry* Match(const std::vector<QueuedEntry>& now, std::vector<bool>& taken, const QueuedEntry& wanted)
{
    const QueuedEntry* found = nullptr;
    for (size_t i = 0; i < now.size(); ++i) {
        if (taken[i] || !SameMessage(now[i], wanted))
            continue;
        if (!found || now[i].offset == wanted.offset)
            found = &now[i];
        if (now[i].offset == wanted.offset)
            break;
    }
    if (found)
        taken[static_cast<size_t>(found - now.data())] = true;
    return found;
}

}  // namespace

std::optional<std::vector<QueuedEntry>> OutQueue::Scan(const QString& path, QString* error)
{
    std::vector<QueuedEntry> entries;
    const bool read = MailboxScanner::Scan(
        path,
        [&](const ScannedMessage& message) {
            entries.push_back({message.number, message.offset, message.length, Digest(message.header),
                               Value("X-Account:", message.header), Value("X-SMTP:", message.header)});
            return true;
        },
        error);
    if (!read)
        return std::nullopt;
    return entries;
}

std::optional<QByteArray> OutQueue::Read(const QString& path, const QueuedEntry& entry)
{
    const std::optional<QByteArray> bytes = ReadFileRange(path, entry.offset, entry.length);
    if (bytes && bytes->size() == entry.length && IsSeparatorLine(*bytes) &&
        Digest(QByteArrayView(*bytes).first(MailboxScanner::HeaderSize(*bytes))) == entry.headerDigest)
        return bytes;
    const std::optional<std::vector<QueuedEntry>> now = Scan(path);
    if (!now)
        return std::nullopt;
    std::vector<bool> taken(now->size(), false);
    const QueuedEntry* moved = Match(*now, taken, entry);
    if (!moved)
        return std::nullopt;
    return ReadFileRange(path, moved->offset, moved->length);
}

std::vector<int> OutQueue::NumbersNow(const QString& path, const std::vector<QueuedEntry>& entries)
{
    std::vector<int> numbers;
    const std::optional<std::vector<QueuedEntry>> now = Scan(path);
    if (!now)
        return numbers;
    std::vector<bool> taken(now->size(), false);
    for (const QueuedEntry& entry : entries) {
        if (const QueuedEntry* found = Match(*now, taken, entry))
            numbers.push_back(found->number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace kiv
