/*
 * Keeps written bytes in memory until a write would take the size past the limit. It then moves
 * them into a temporary file and serves all further reads and writes from that file at the device
 * position.
 */
#include "net/spilling_buffer.h"

#include <algorithm>
#include <cstring>

#include "net/errors.h"

namespace kiv {

SpillingBuffer::SpillingBuffer(qint64 memoryLimit) : memoryLimit_(memoryLimit) {
    // Opened at construction, so writes work without a separate open call.
    QIODevice::open(QIODevice::ReadWrite);
}

qint64 SpillingBuffer::size() const {
    return file_ ? file_->size() : memory_.size();
}

qint64 SpillingBuffer::readData(char* data, qint64 maxSize) {
    if (file_) {
        return file_->seek(pos()) ? file_->read(data, maxSize) : -1;
    }
    const qint64 count = std::clamp<qint64>(memory_.size() - pos(), 0, maxSize);
    std::memcpy(data, memory_.constData() + pos(), static_cast<size_t>(count));
    return count;
}

qint64 SpillingBuffer::writeData(const char* data, qint64 size) {
    // With a limit of 100 and 80 bytes held, a 30-byte write at the end reaches 110 and spills
    // first.
    if (!file_ && std::max<qint64>(pos() + size, memory_.size()) > memoryLimit_ && !Spill()) {
        return -1;
    }
    if (file_) {
        return file_->seek(pos()) ? file_->write(data, size) : -1;
    }
    if (pos() == memory_.size()) {
        memory_.append(data, size);  // grows its room by steps, not write by write
        return size;
    }
    if (pos() + size > memory_.size()) {
        memory_.resize(pos() + size);
    }
    std::memcpy(memory_.data() + pos(), data, static_cast<size_t>(size));
    return size;
}

bool SpillingBuffer::Spill() {
    try {
        auto file = std::make_unique<TmsTempFileStream>();
        if (file->write(memory_) != memory_.size()) {
            setErrorString(file->errorString());
            return false;
        }
        file_ = std::move(file);
    } catch (const EmsError& e) {
        setErrorString(e.Message());
        return false;
    }
    memory_ = QByteArray();
    return true;
}

}  // namespace kiv
