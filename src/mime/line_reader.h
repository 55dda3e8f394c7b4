#pragma once

#include <QByteArrayView>

#include <cstring>

namespace kiv {

// Reads lines out of a block of bytes without copying. Lines end at CR LF, LF or a lone
// CR; a final line end adds no empty line. The position is a byte offset into the block.
class LineReader {
public:
    explicit LineReader(QByteArrayView data, qsizetype position = 0) : data_(data), pos_(position) {}

    bool AtEnd() const { return pos_ >= data_.size(); }
    qsizetype Position() const { return pos_; }
    void Seek(qsizetype position) { pos_ = position; }

    // The next line without its line end; false at the end of the data.
    bool Next(QByteArrayView& line)
    {
        if (pos_ >= data_.size())
            return false;
        const char* begin = data_.data() + pos_;
        const auto left = static_cast<size_t>(data_.size() - pos_);
        // The first LF, then the first CR before it: two fast scans instead of one slow one.
        const void* lf = std::memchr(begin, '\n', left);
        const auto beforeLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
        const void* cr = std::memchr(begin, '\r', beforeLf);
        const qsizetype len = cr ? static_cast<const char*>(cr) - begin : static_cast<qsizetype>(beforeLf);
        line = QByteArrayView(begin, len);
        pos_ += len;
        if (pos_ < data_.size()) {
            if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n')
                ++pos_;
            ++pos_;
        }
        return true;
    }

private:
    QByteArrayView data_;
    qsizetype pos_;
};

}  // namespace kiv
