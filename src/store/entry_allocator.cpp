#include "store/entry_allocator.h"

#include "common/huge_pages.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace kiv {
namespace {

constexpr size_t kPieceSize = size_t{16} << 20;  // fresh blocks are cut from pieces this large
constexpr size_t kGrain = 16;                    // block sizes are rounded up to this
constexpr size_t kMaxPooled = 4096;
constexpr size_t kMinHuge = size_t{256} << 10;   // larger requests get huge pages of their own

size_t RoundUp(size_t bytes)
{
    return (bytes + kGrain - 1) / kGrain * kGrain;
}

struct FreeBlock {
    FreeBlock* next;
};

// Fresh memory not yet handed out.
struct Piece {
    char* at = nullptr;
    size_t left = 0;
};

// Blocks given back, by size, shared by all threads; and the pieces fresh blocks are cut from.
class EntryPool {
public:
    // A block given back earlier, or nothing. The lock is only taken while some block waits,
    // so threads filling deques side by side never wait for each other.
    void* Reuse(size_t size)
    {
        if (waiting_.load(std::memory_order_relaxed) == 0)
            return nullptr;
        const std::lock_guard lock(mutex_);
        FreeBlock*& head = free_[size / kGrain];
        FreeBlock* block = head;
        if (block) {
            head = block->next;
            waiting_.fetch_sub(1, std::memory_order_relaxed);
        }
        return block;
    }

    void Free(void* block, size_t bytes) noexcept
    {
        const std::lock_guard lock(mutex_);
        FreeBlock*& head = free_[RoundUp(bytes) / kGrain];
        head = new (block) FreeBlock{head};
        waiting_.fetch_add(1, std::memory_order_relaxed);
    }

    // A piece to cut fresh blocks from: what an ended thread left, or a new one. Pieces live as
    // long as the program: their blocks go round through the free lists.
    Piece TakePiece()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                const Piece piece = spare_.back();
                spare_.pop_back();
                return piece;
            }
        }
        return {static_cast<char*>(AllocateHugePages(kPieceSize)), kPieceSize};
    }

    void KeepPiece(const Piece& piece)
    {
        const std::lock_guard lock(mutex_);
        spare_.push_back(piece);
    }

private:
    std::mutex mutex_;
    std::atomic<size_t> waiting_{0};  // blocks in the free lists
    std::array<FreeBlock*, kMaxPooled / kGrain + 1> free_{};
    std::vector<Piece> spare_;
};

EntryPool& Pool()
{
    static EntryPool* pool = new EntryPool;  // never destroyed: entries may outlive static objects
    return *pool;
}

// The piece a thread cuts its fresh blocks from without any lock; what is left of it when the
// thread ends goes back to the pool for the next thread.
class ThreadPiece {
public:
    ~ThreadPiece()
    {
        if (piece_.left >= kMaxPooled)
            Pool().KeepPiece(piece_);
    }

    void* Cut(size_t size)
    {
        if (size > piece_.left)
            piece_ = Pool().TakePiece();  // the rest of the old piece is too small to keep
        void* block = piece_.at;
        piece_.at += size;
        piece_.left -= size;
        return block;
    }

private:
    Piece piece_;
};

void* AllocatePooled(size_t bytes)
{
    const size_t size = RoundUp(bytes);
    if (void* block = Pool().Reuse(size))
        return block;
    thread_local ThreadPiece piece;
    return piece.Cut(size);
}

}  // namespace

void* AllocateEntryBlock(size_t bytes)
{
    if (bytes <= kMaxPooled)
        return AllocatePooled(bytes);
    return bytes >= kMinHuge ? AllocateHugePages(bytes) : ::operator new(bytes);
}

void FreeEntryBlock(void* block, size_t bytes) noexcept
{
    if (bytes <= kMaxPooled)
        Pool().Free(block, bytes);
    else if (bytes >= kMinHuge)
        FreeHugePages(block);
    else
        ::operator delete(block);
}

}  // namespace kiv
