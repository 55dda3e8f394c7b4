/*
 * Splits the bytes of a file into lines without copying them. Next looks for '\n' in the buffer
 * and refills it when a line is cut off; Seek drops the buffer; Refill moves the unread rest to
 * the front.
 */
#include "store/line_reader.h"

#include <algorithm>
#include <cstring>

namespace kiv {

bool LineReader::Next(QByteArrayView* line)
{
    for (;;) {
        const char* start = buffer_.get() + pos_;
        const auto* found = static_cast<const char*>(std::memchr(start, '\n', size_ - pos_));
        // A line cut off at the end of the buffer is kept by Refill, which reads more behind it;
        // atEnd_ stops any further reads.
        if (!found && !atEnd_) {
            atEnd_ = !Refill();
            continue;
        }
        // A final line without '\n' is still returned, until nothing is left.
        if (!found && pos_ == size_)
            return false;
        const char* end = found ? found : buffer_.get() + size_;
        // Only one '\r' right before the line end is dropped, at the end of the file too.
        const char* stop = end > start && end[-1] == '\r' ? end - 1 : end;
        *line = QByteArrayView(start, stop - start);
        pos_ = found ? static_cast<size_t>(found - buffer_.get()) + 1 : size_;
        return true;
    }
}

bool LineReader::Seek(qint64 position)
{
    pos_ = 0;
    size_ = 0;
    atEnd_ = false;
    return file_.seek(position);
}

// Keeps the unread rest at the front and reads the next block behind it; false when
// nothing more could be read.
bool LineReader::Refill()
{
    const size_t rest = size_ - pos_;
    if (capacity_ < rest + blockSize_) {
        // The first read, with capacity 0 and the default block, allocates 256 KiB; a longer rest
        // grows the buffer to rest plus one block.
        const size_t capacity = std::max(rest + blockSize_, 2 * blockSize_);
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(larger.get(), buffer_.get() + pos_, rest);
        buffer_ = std::move(larger);
        capacity_ = capacity;
    } else {
        std::memmove(buffer_.get(), buffer_.get() + pos_, rest);
    }
    pos_ = 0;
    size_ = rest;
    const qint64 got = file_.read(buffer_.get() + rest, static_cast<qint64>(blockSize_));
    if (got <= 0)
        return false;
    size_ += static_cast<size_t>(got);
    return true;
}

}  // namespace kiv
