/*
 * Splits the held bytes into lines from a read position; once past the end it sets the flag and
 * returns the marker, and Rewind starts over from the first line.
 */
#include "net/line_stream.h"

namespace kiv {

QByteArray TLineStream::EndMarker() {
    return QByteArray(4, char(0xFF));
}

QByteArray TLineStream::NextLine() {
    if (position_ >= data_.size()) {
        endOfData_ = true;
        return EndMarker();
    }
    const char* begin = data_.constData() + position_;
    const char* end = data_.constData() + data_.size();
    const char* p = begin;
    while (p != end && *p != '\n' && *p != '\r') {
        ++p;
    }
    QByteArray line(begin, p - begin);
    if (p != end) {
        // A CR followed by an LF counts as one ending, so "a\r\nb" gives "a" and then "b", with no
        // empty line between them.
        const bool crLf = *p == '\r' && p + 1 != end && p[1] == '\n';
        p += crLf ? 2 : 1;
    }
    position_ = p - data_.constData();
    return line;
}

void TLineStream::Rewind() {
    position_ = 0;
    endOfData_ = false;
}

}  // namespace kiv
