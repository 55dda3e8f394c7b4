#pragma once

#include <QByteArrayView>
#include <QFile>
#include <vector>

namespace kiv {

// Reads the lines of an open file one at a time, from where it stands, as bytes without their line end ("\n",
// "\r\n"). The file is read in large blocks into one buffer that is reused, so memory stays
// small whatever the file size; a line longer than a block grows the buffer.
class LineReader {
public:
    explicit LineReader(QFile& file) : file_(file) {}

    // The next line, valid until the next call; false at the end of the file or on an error.
    bool Next(QByteArrayView* line);

    // Where in the file the next line starts.
    qint64 Position() const { return file_.pos() - static_cast<qint64>(size_ - pos_); }

private:
    bool Refill();

    QFile& file_;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t size_ = 0;
    bool atEnd_ = false;
};

}  // namespace kiv
