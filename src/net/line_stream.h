#pragma once

#include <QByteArray>

namespace kiv {

// A memory stream that hands out its content line by line. CR LF, LF and a lone CR each end a
// line; a final line without a line end is still a line. Lines of any length are returned
// whole. After the last line NextLine returns EndMarker() and EndOfData() becomes true.
class TLineStream {
public:
    static constexpr int BlockSize = 16384;

    TLineStream() = default;
    explicit TLineStream(QByteArray data) : data_(std::move(data)) {}

    void Append(const QByteArray& bytes) { data_.append(bytes); }
    const QByteArray& Data() const { return data_; }

    QByteArray NextLine();
    bool EndOfData() const { return endOfData_; }
    void Rewind();

    // Four 0xFF bytes: returned once the data is exhausted.
    static QByteArray EndMarker();

private:
    QByteArray data_;
    qsizetype position_ = 0;
    bool endOfData_ = false;
};

}  // namespace kiv
