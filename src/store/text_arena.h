#pragma once

#include <QByteArrayView>
#include <memory>

namespace kiv {

// Keeps many short texts in a few large blocks: each stored text shares the ownership of
// its block, which lives as long as some text in it does. Stored texts never change.
// Blocks are `blockSize` large; when that is a whole number of huge pages, each new block is
// twice as large as the last, up to 32 MB.
class TextArena {
public:
    explicit TextArena(qsizetype blockSize = qsizetype{256} << 10) : blockSize_(blockSize) {}

    // A copy of `bytes`; nothing for an empty text.
    std::shared_ptr<const char> Store(QByteArrayView bytes);

    // Room for up to `bytes` bytes, written in place and then kept with Keep(), before any
    // other call.
    char* Room(qsizetype bytes);
    // Keeps the first `bytes` bytes written into the room; nothing for none.
    std::shared_ptr<const char> Keep(qsizetype bytes);

private:
    qsizetype blockSize_;
    std::shared_ptr<char[]> block_;
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
};

}  // namespace kiv
