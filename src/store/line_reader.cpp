#include "store/line_reader.h"

#include <algorithm>
#include <cstring>

namespace kiv {
namespace {

// Small enough that the buffer costs few page faults and stays in the processor's cache;
// reads of this size are still few.
constexpr size_t kBlockSize = size_t{128} << 10;

}  // namespace

bool LineReader::Next(QByteArrayView* line)
{
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const auto* found = static_cast<const char*>(std::memchr(start, '\n', size_ - pos_));
        if (!found && !atEnd_) {
            atEnd_ = !Refill();
            continue;
        }
        if (!found && pos_ == size_)
            return false;
        const char* end = found ? found : buffer_.data() + size_;
        const char* stop = end > start && end[-1] == '\r' ? end - 1 : end;
        *line = QByteArrayView(start, stop - start);
        pos_ = found ? static_cast<size_t>(found - buffer_.data()) + 1 : size_;
        return true;
    }
}

// Keeps the unread rest at the front and reads the next block behind it; false when
// nothing more could be read.
bool LineReader::Refill()
{
    const size_t rest = size_ - pos_;
    std::memmove(buffer_.data(), buffer_.data() + pos_, rest);
    if (buffer_.size() < rest + kBlockSize)
        buffer_.resize(std::max(rest + kBlockSize, 2 * kBlockSize));
    pos_ = 0;
    size_ = rest;
    const qint64 got = file_.read(buffer_.data() + rest, static_cast<qint64>(kBlockSize));
    if (got <= 0)
        return false;
    size_ += static_cast<size_t>(got);
    return true;
}

}  // namespace kiv
