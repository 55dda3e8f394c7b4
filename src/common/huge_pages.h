#pragma once

#include <cstddef>

namespace kiv {

inline constexpr size_t kHugePageSize = size_t{2} << 20;

// Memory for large structures that are filled at once, such as the entries of a big index:
// whole huge pages, aligned to them and asked to be backed by them where the system can, so
// filling them takes one page fault every 2 MB instead of one every 4 KB. `bytes` is rounded
// up to whole huge pages. Throws std::bad_alloc when there is no memory.
void* AllocateHugePages(size_t bytes);
void FreeHugePages(void* pages) noexcept;

}  // namespace kiv
