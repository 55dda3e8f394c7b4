/*
 * Converts between raw message bytes and the dot-stuffed, CR LF form of mail protocol data. Each
 * class keeps enough state between calls that input may be split at any byte. DotStuffer tracks
 * whether the next byte starts a line and whether the last one was CR. DotStreamDecoder moves
 * through line start, a possible leading dot and its CR to the end state, writing everything else
 * to its device and counting lines.
 */
#include "net/dot_codec.h"

#include <cstring>

#include "net/errors.h"

namespace kiv {

// "a\n.b" becomes "a\r\n..b". An existing CR LF is left alone because afterCr_ suppresses a second
// CR. Only LF starts a new line, so a dot after a bare CR is not doubled.
QByteArray DotStuffer::Feed(const char* data, qsizetype size) {
    QByteArray out;
    out.reserve(size + size / 64 + 8);
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (atLineStart_ && c == '.') {
            out.append('.');
        }
        if (c == '\n' && !afterCr_) {
            out.append('\r');
        }
        out.append(c);
        afterCr_ = c == '\r';
        atLineStart_ = c == '\n';
    }
    return out;
}

// After a trailing CR only LF is added, and after any other mid-line byte a full CR LF. Empty
// input yields just ".\r\n". The reset lets the stuffer be reused.
QByteArray DotStuffer::Finish() {
    QByteArray out;
    if (!atLineStart_) {
        out.append(afterCr_ ? "\n" : "\r\n");
    }
    out.append(".\r\n");
    atLineStart_ = true;
    afterCr_ = false;
    return out;
}

void DotStreamDecoder::Emit(const char* data, qsizetype size) {
    if (size <= 0) {
        return;
    }
    // A short write throws, so written_ only counts bytes the device accepted.
    if (output_.write(data, size) != size) {
        throw EmsError(QStringLiteral("Cannot write the received data: %1").arg(output_.errorString()));
    }
    written_ += size;
}

// In InLine, the text up to the next LF goes out in one write. At a line start, a dot is consumed
// and not written. ".\r\n" or ".\n" ends the data, and "..x" comes out as ".x". In DotCr, a CR not
// followed by LF was data, so it is written before going on. The return value stops just past the
// terminator.
qsizetype DotStreamDecoder::Feed(const char* data, qsizetype size) {
    qsizetype i = 0;
    while (i < size && state_ != State::Done) {
        const char c = data[i];
        switch (state_) {
        case State::InLine: {
            const void* lf = std::memchr(data + i, '\n', size_t(size - i));
            const qsizetype end = lf ? static_cast<const char*>(lf) - data + 1 : size;
            Emit(data + i, end - i);
            if (lf) {
                ++lines_;
                state_ = State::LineStart;
            }
            i = end;
            break;
        }
        case State::LineStart:
            state_ = c == '.' ? State::Dot : State::InLine;
            i += c == '.' ? 1 : 0;
            break;
        case State::Dot:
            // A line that starts with "." lost that dot to stuffing; "." alone ends the data.
            if (c == '\r') {
                state_ = State::DotCr;
                ++i;
            } else if (c == '\n') {
                state_ = State::Done;
                ++i;
            } else {
                state_ = State::InLine;
            }
            break;
        case State::DotCr:
            if (c == '\n') {
                state_ = State::Done;
                ++i;
            } else {
                Emit("\r", 1);
                state_ = State::InLine;
            }
            break;
        case State::Done:
            break;
        }
    }
    return i;
}

}  // namespace kiv
