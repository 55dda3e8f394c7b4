#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace kiv {

// One message waiting in the Out mailbox, as a scan found it. It is known again by its
// header block and length, so that a message is never taken for another one when the
// mailbox changed in between (new messages queued, or the mailbox compressed).
struct QueuedEntry {
    int number = 0;
    qint64 offset = 0;
    qint64 length = 0;
    QByteArray headerDigest;
    QString account;  // "X-Account:"
    QString smtp;     // "X-SMTP:"

    QByteArray Key() const;  // the same for the same message wherever it lies
};

// The Out mailbox file as a send run reads it.
class OutQueue {
public:
    explicit OutQueue(QString path = {}) : path_(std::move(path)) {}

    // The messages of the file in order; nothing, with a reason, when it cannot be read.
    std::optional<std::vector<QueuedEntry>> Scan(QString* error = nullptr);

    // The message's bytes, separator line included: from its byte range while that still
    // holds it, else from wherever the file holds it now; nothing when it is gone. The file
    // is scanned again only when it changed since the last scan.
    std::optional<QByteArray> Read(const QueuedEntry& entry);

    // The numbers the entries have in the file now, for those still in it, ascending.
    std::vector<int> NumbersNow(const std::vector<QueuedEntry>& entries);

private:
    std::optional<QByteArray> ReadIfThere(const QueuedEntry& where, const QueuedEntry& wanted) const;
    const QueuedEntry* Lookup(const QueuedEntry& wanted) const;

    QString path_;
    std::vector<QueuedEntry> latest_;           // the last scan
    QHash<QByteArray, std::vector<size_t>> byKey_;  // positions in latest_ by key
};

}  // namespace kiv
