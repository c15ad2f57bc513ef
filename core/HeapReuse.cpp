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

_CHeapReuse::_CHeapReuse(size_t nBytes)
    : m_nBlocks(s_bKeeping ? (std::min(nBytes, kPrefaultBytes) + kBlockBytes - 1) / kBlockBytes : 0)
{
    m_vBlocks.reserve(m_nBlocks);
}

_CHeapReuse::~_CHeapReuse()
{
    release();
}

bool _CHeapReuse::step()
{
    if (m_vBlocks.size() >= m_nBlocks) {
        release();
        return true;
    }
    // Held until the last step, so that each step grows the heap by a block of its own.
    void* pBlock = std::malloc(kBlockBytes);
    if (!pBlock) {
        release();
        return true;
    }
    m_vBlocks.push_back(pBlock);
    // A byte of every page, through volatile: the compiler may not drop the touches
    // together with the block that is freed after them.
    constexpr size_t kPageBytes = 4096;
    volatile char* p = static_cast<volatile char*>(pBlock);
    for (size_t n = 0; n < kBlockBytes; n += kPageBytes)
        p[n] = 1;
    return false;
}

void _CHeapReuse::release()
{
    for (auto it = m_vBlocks.rbegin(); it != m_vBlocks.rend(); ++it)
        std::free(*it);
    m_vBlocks.clear();
    m_nBlocks = 0;
}
