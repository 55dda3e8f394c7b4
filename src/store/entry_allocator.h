#pragma once

#include <cstddef>

namespace kiv {

// Small blocks of memory for the entries of an index. A std::deque asks for blocks of one
// size, one for every few entries, and for its map of them. Small blocks are cut from pieces
// of 16 MB backed by huge pages, so reading an index of a million entries takes a few page
// faults instead of one for every 4 KB; each thread cuts from a piece of its own without
// taking a lock, so the threads that read the parts of an index never wait for each other.
// Blocks given back are kept for the next index. Large requests (the maps of long deques)
// get huge pages of their own. Safe to call from any thread.
void* AllocateEntryBlock(size_t bytes);
void FreeEntryBlock(void* block, size_t bytes) noexcept;

template <typename T>
struct EntryAllocator {
    using value_type = T;

    EntryAllocator() = default;
    template <typename U>
    EntryAllocator(const EntryAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(AllocateEntryBlock(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { FreeEntryBlock(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const EntryAllocator<U>&) const noexcept { return true; }
};

}  // namespace kiv
