#include "store/entry_allocator.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace kiv {
namespace {

constexpr size_t kPieceSize = size_t{2} << 20;  // one huge page
constexpr size_t kGrain = 16;                   // block sizes are rounded up to this
constexpr size_t kMaxPooled = 4096;

struct FreeBlock {
    FreeBlock* next;
};

class EntryPool {
public:
    void* Allocate(size_t bytes)
    {
        const size_t size = RoundUp(bytes);
        const std::lock_guard lock(mutex_);
        FreeBlock*& head = free_[size / kGrain];
        if (head) {
            FreeBlock* block = head;
            head = block->next;
            return block;
        }
        if (size > kPieceSize - used_)
            NewPiece();
        void* block = piece_ + used_;
        used_ += size;
        return block;
    }

    void Free(void* block, size_t bytes) noexcept
    {
        const std::lock_guard lock(mutex_);
        FreeBlock*& head = free_[RoundUp(bytes) / kGrain];
        head = new (block) FreeBlock{head};
    }

private:
    static size_t RoundUp(size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }

    // Pieces live as long as the program: their blocks go round through the free lists.
    void NewPiece()
    {
        piece_ = static_cast<char*>(std::aligned_alloc(kPieceSize, kPieceSize));
        if (!piece_)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(piece_, kPieceSize, MADV_HUGEPAGE);
#endif
        used_ = 0;
    }

    std::mutex mutex_;
    std::array<FreeBlock*, kMaxPooled / kGrain + 1> free_{};
    char* piece_ = nullptr;
    size_t used_ = kPieceSize;
};

EntryPool& Pool()
{
    static EntryPool* pool = new EntryPool;  // never destroyed: entries may outlive static objects
    return *pool;
}

}  // namespace

void* AllocateEntryBlock(size_t bytes)
{
    return bytes > kMaxPooled ? ::operator new(bytes) : Pool().Allocate(bytes);
}

void FreeEntryBlock(void* block, size_t bytes) noexcept
{
    if (bytes > kMaxPooled)
        ::operator delete(block);
    else
        Pool().Free(block, bytes);
}

}  // namespace kiv
