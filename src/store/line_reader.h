#pragma once

#include <QByteArrayView>
#include <QFile>
#include <memory>

namespace kiv {

// Reads the lines of an open file one at a time from where it stands, as bytes without their
// line end ("\n", "\r\n"). The file is read in large blocks into one buffer that is reused,
// so memory stays small whatever the file size; a line longer than a block grows the buffer.
class LineReader {
public:
    // Reads `blockSize` bytes at a time; small enough, the buffer costs few page faults and
    // stays in the processor's cache, while reads of that size are still few.
    explicit LineReader(QFile& file, size_t blockSize = size_t{128} << 10)
        : file_(file), blockSize_(blockSize)
    {
    }

    // The next line, valid until the next call; false at the end of the file or on an error.
    bool Next(QByteArrayView* line);

    // Goes to `position` in the file, dropping what was read ahead; false when the file cannot
    // go there.
    bool Seek(qint64 position);

    // Where in the file the next line starts.
    qint64 Position() const { return file_.pos() - static_cast<qint64>(size_ - pos_); }

private:
    bool Refill();

    QFile& file_;
    size_t blockSize_;
    std::unique_ptr<char[]> buffer_;  // not cleared: only what was read is ever looked at
    size_t capacity_ = 0;
    size_t pos_ = 0;
    size_t size_ = 0;
    bool atEnd_ = false;
};

}  // namespace kiv
