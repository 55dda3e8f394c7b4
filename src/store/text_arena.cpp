#include "store/text_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace kiv {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Blocks of whole huge pages are asked to be backed by them: far fewer page faults when a
// large index is read.
std::shared_ptr<char[]> NewBlock(qsizetype size)
{
    const auto bytes = static_cast<size_t>(size);
    if (bytes % kHugePage != 0)
        return std::make_shared_for_overwrite<char[]>(bytes);
    char* block = static_cast<char*>(std::aligned_alloc(kHugePage, bytes));
    if (!block)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return std::shared_ptr<char[]>(block, [](char* p) { std::free(p); });
}

}  // namespace

std::shared_ptr<const char> TextArena::Store(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    if (bytes.size() > capacity_ - used_) {
        capacity_ = std::max(blockSize_, bytes.size());
        block_ = NewBlock(capacity_);
        used_ = 0;
    }
    char* at = block_.get() + used_;
    std::memcpy(at, bytes.data(), static_cast<size_t>(bytes.size()));
    used_ += bytes.size();
    return std::shared_ptr<const char>(block_, at);
}

}  // namespace kiv
