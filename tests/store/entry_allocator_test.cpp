#include "store/entry_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <thread>
#include <vector>

using namespace kiv;

// Blocks handed out at once never overlap, whatever their sizes (large ones included);
// blocks given back are handed out again.
TEST(EntryAllocator, BlocksAreDistinctAndReused)
{
    struct Block {
        char* at;
        size_t size;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < 20000; ++i) {
        // mostly pooled sizes, some from the ordinary heap, a few with huge pages of their own
        const size_t pooled = 8 + static_cast<size_t>(i % 61) * 8;
        const size_t size = i % 1999 == 0 ? size_t{300} << 10 : i % 97 == 0 ? 9000 : pooled;
        char* at = static_cast<char*>(AllocateEntryBlock(size));
        std::memset(at, i & 0xff, size);
        blocks.push_back({at, size});
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const char expected = static_cast<char>(i & 0xff);
        ASSERT_EQ(blocks[i].at[0], expected) << i;
        ASSERT_EQ(blocks[i].at[blocks[i].size - 1], expected) << i;
    }
    char* const given = blocks[5].at;
    FreeEntryBlock(given, blocks[5].size);
    EXPECT_EQ(AllocateEntryBlock(blocks[5].size), given);
    for (const Block& block : blocks)
        FreeEntryBlock(block.at, block.size);
}

// Deques on two threads at once come out whole.
TEST(EntryAllocator, DequesOnTwoThreads)
{
    auto fill = [](int seed, bool* ok) {
        std::deque<int, EntryAllocator<int>> numbers;
        for (int i = 0; i < 200000; ++i)
            i % 2 ? numbers.push_back(seed + i) : numbers.push_front(seed + i);
        long long sum = 0;
        for (const int n : numbers)
            sum += n - seed;
        *ok = sum == 199999LL * 200000 / 2;
    };
    bool first = false;
    bool second = false;
    std::thread other(fill, 1000, &second);
    fill(7, &first);
    other.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}
