#pragma once

#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

#include "transfer/los_file.h"

namespace kiv {

// Messages of a check that are written to disk but not yet known to be on the device. The
// server deletes them, and their leave-mail records are kept, only after every file they
// went into is flushed. One flush then serves many messages: the mailbox file they share
// is flushed once, not once a message. A server deletes nothing before the dialogue ends
// anyway, so waiting for the flush costs no safety.
class StoredBatch {
public:
    using Flush = std::function<bool(const QString& path, QString* error)>;

    struct Message {
        int index = 0;   // on the server, from 0
        QString id;
        qint64 size = 0;
        bool remove = false;              // delete it on the server once flushed
        std::optional<LosRecord> record;  // the leave-mail record to keep once flushed
    };

    void Add(Message message, const QStringList& files);
    bool Empty() const { return messages_.isEmpty(); }
    // True once the batch holds `messages` messages or `bytes` bytes.
    bool Full(int messages, qint64 bytes) const;

    // Starts writing out every file, then flushes each once, in the order first written, and
    // syncs their folders (the names of new files). Stops at the first failure, with its
    // text in *error.
    bool FlushFiles(const Flush& flush, QString* error) const;

    // The messages, in the order added; the batch starts again empty.
    QList<Message> Take();

private:
    QList<Message> messages_;
    QStringList files_;
    QSet<QString> known_;
    qint64 bytes_ = 0;
};

}  // namespace kiv
