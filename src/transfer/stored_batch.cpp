/*
 * Collects the messages of a check together with the files they were written to. Add keeps each
 * file once and adds up the sizes, Full tells the caller when to flush, FlushFiles flushes each
 * distinct file and then syncs their folders, and Take hands over the messages and empties the
 * batch.
 */
#include "transfer/stored_batch.h"

#include <QFileInfo>

#include "common/file_writes.h"

namespace kiv {

void StoredBatch::Add(Message message, const QStringList& files) {
    // A negative size counts as 0 toward the byte total.
    bytes_ += std::max<qint64>(message.size, 0);
    messages_.append(std::move(message));
    for (const QString& file : files) {
        // known_ drops a file already seen, and files_ keeps the order in which files were first
        // seen.
        if (!known_.contains(file)) {
            known_.insert(file);
            files_.append(file);
        }
    }
}

bool StoredBatch::Full(int messages, qint64 bytes) const {
    return messages_.size() >= messages || bytes_ >= bytes;
}

bool StoredBatch::FlushFiles(const Flush& flush, QString* error) const {
    for (const QString& file : files_) {
        // Writeback is started for every file before the first flush.
        StartFileWriteback(file);
    }
    QStringList folders;
    for (const QString& file : files_) {
        // On the first failure nothing more is flushed and no folder is synced.
        if (!flush(file, error)) {
            return false;
        }
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder)) {
            folders.append(folder);
        }
    }
    for (const QString& folder : std::as_const(folders)) {
        SyncFolder(folder);
    }
    return true;
}

QList<StoredBatch::Message> StoredBatch::Take() {
    // The list is cleared after the move so the batch is surely empty whatever the moved-from list
    // holds.
    QList<Message> taken = std::move(messages_);
    messages_.clear();
    files_.clear();
    known_.clear();
    bytes_ = 0;
    return taken;
}

}  // namespace kiv
