// Freed heap kept for reuse.
#include "core/HeapReuse.h"

#include <algorithm>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
bool s_bKeeping = false;
} // namespace

void _CHeapReuse::keepFreedMemory()
{
#ifdef __GLIBC__
    // Blocks below this size come from the heap, whose freed memory stays: set here, the
    // allocator no longer raises its thresholds as it goes.
    constexpr int kMmapBytes = 4 << 20;
    s_bKeeping =
        mallopt(M_TRIM_THRESHOLD, int(kKeptBytes)) == 1 && mallopt(M_MMAP_THRESHOLD, kMmapBytes) == 1;
#endif
}

bool _CHeapReuse::isKeepingFreedMemory()
{
    return s_bKeeping;
}

void _CHeapReuse::prefault(size_t nBytes)
{
    if (!s_bKeeping || nBytes == 0)
        return;
    // Blocks below the mapping threshold, so that they come from the heap and stay there.
    constexpr size_t kBlock = size_t(1) << 20;
    constexpr size_t kPageBytes = 4096;
    const size_t nBlocks = (std::min(nBytes, kPrefaultBytes) + kBlock - 1) / kBlock;
    void* vBlocks[kPrefaultBytes / kBlock] = {};
    for (size_t i = 0; i < nBlocks; ++i) {
        vBlocks[i] = std::malloc(kBlock);
        if (!vBlocks[i])
            break;
        // A byte of every page, through volatile: the compiler may not drop the touches
        // together with the block that is freed after them.
        volatile char* p = static_cast<volatile char*>(vBlocks[i]);
        for (size_t n = 0; n < kBlock; n += kPageBytes)
            p[n] = 1;
    }
    for (size_t i = nBlocks; i > 0; --i)
        std::free(vBlocks[i - 1]);
}
