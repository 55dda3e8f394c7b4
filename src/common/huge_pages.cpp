/*
 * Rounds the request up to whole 2 MB pages for aligned_alloc, so 3 MB takes 4 MB. The result of
 * the madvise hint is ignored, and free releases the memory.
 */
#include "common/huge_pages.h"

#include <cstdlib>
#include <new>

#ifdef __unix__
#include <sys/mman.h>
#endif

namespace kiv {

void* AllocateHugePages(size_t bytes)
{
    const size_t size = (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    void* pages = std::aligned_alloc(kHugePageSize, size);
    if (!pages)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(pages, size, MADV_HUGEPAGE);
#endif
    return pages;
}

void FreeHugePages(void* pages) noexcept
{
    std::free(pages);
}

}  // namespace kiv
