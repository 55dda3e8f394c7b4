#pragma once

#include <QByteArray>
#include <QIODevice>

namespace kiv {

// Turns message bytes into the data of an SMTP DATA command: a "." that starts a line is
// doubled and bare LF line ends become CR LF. Finish() closes the last line and adds the
// terminating "." line. Works on data split at any byte.
class DotStuffer {
public:
    QByteArray Feed(const char* data, qsizetype size);
    QByteArray Finish();

private:
    bool atLineStart_ = true;
    bool afterCr_ = false;
};

// Reads the data of a POP3 multi-line reply: strips the "." that the server put before
// lines starting with ".", stops at the terminating "." line (not written), and writes the
// rest to a device. Works on data split at any byte.
class DotStreamDecoder {
public:
    explicit DotStreamDecoder(QIODevice& output) : output_(output) {}

    // Takes bytes until the terminating line has been seen; returns how many were taken.
    // Bytes after the terminator belong to whatever the server sends next.
    qsizetype Feed(const char* data, qsizetype size);

    bool Done() const { return state_ == State::Done; }
    qint64 LineCount() const { return lines_; }
    qint64 BytesWritten() const { return written_; }

private:
    enum class State { LineStart, InLine, Dot, DotCr, Done };
    void Emit(const char* data, qsizetype size);

    QIODevice& output_;
    State state_ = State::LineStart;
    qint64 lines_ = 0;
    qint64 written_ = 0;
};

}  // namespace kiv
