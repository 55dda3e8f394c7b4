#include "store/text_arena.h"

#include "common/huge_pages.h"

#include <algorithm>
#include <cstring>

namespace kiv {
namespace {

constexpr qsizetype kHugePage = kHugePageSize;
constexpr qsizetype kLargestBlock = qsizetype{32} << 20;

// Blocks of whole huge pages are asked to be backed by them: far fewer page faults when a
// large index is read.
std::shared_ptr<char[]> NewBlock(qsizetype size)
{
    if (size % kHugePage != 0)
        return std::make_shared_for_overwrite<char[]>(static_cast<size_t>(size));
    return std::shared_ptr<char[]>(static_cast<char*>(AllocateHugePages(static_cast<size_t>(size))),
                                   [](char* block) { FreeHugePages(block); });
}

}  // namespace

std::shared_ptr<const char> TextArena::Store(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    std::memcpy(Room(bytes.size()), bytes.data(), static_cast<size_t>(bytes.size()));
    return Keep(bytes.size());
}

char* TextArena::Room(qsizetype bytes)
{
    if (bytes > capacity_ - used_) {
        capacity_ = std::max(blockSize_, bytes);
        block_ = NewBlock(capacity_);
        used_ = 0;
        // Blocks of huge pages grow with each new one: a large index takes few of them.
        if (blockSize_ % kHugePage == 0)
            blockSize_ = std::min(2 * blockSize_, kLargestBlock);
    }
    return block_.get() + used_;
}

std::shared_ptr<const char> TextArena::Keep(qsizetype bytes)
{
    if (bytes == 0)
        return nullptr;
    const char* at = block_.get() + used_;
    used_ += bytes;
    return std::shared_ptr<const char>(block_, at);
}

}  // namespace kiv
