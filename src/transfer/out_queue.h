#pragma once

#include <QByteArray>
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
};

class OutQueue {
public:
    // The messages of the mailbox file in order; nothing, with a reason, when it cannot be read.
    static std::optional<std::vector<QueuedEntry>> Scan(const QString& path, QString* error = nullptr);

    // The message's bytes, separator line included: from its byte range while that still
    // holds it, else from wherever the mailbox holds it now; nothing when it is gone.
    static std::optional<QByteArray> Read(const QString& path, const QueuedEntry& entry);

    // The numbers the entries have in the mailbox now, for those still in it.
    static std::vector<int> NumbersNow(const QString& path, const std::vector<QueuedEntry>& entries);
};

}  // namespace kiv
