// Freed heap kept for reuse: fewer fresh pages, each a page fault at its first touch, in the
// program's first runs of an operation.
#pragma once

#include <cstddef>
#include <vector>

// The C library's allocator hands the free memory at the top of its heap back to the system
// once it grows past a small threshold, and serves blocks of a few hundred KiB from mappings
// of their own that it unmaps at their release: the next run of an operation then meets
// fresh pages again. Kept instead, the pages freed by the program's start and its idle steps
// are the ones its first search grows into.
//
// An object touches heap ahead in steps: a block of it per step, all freed again (and kept)
// after the last one or when the object goes.
class _CHeapReuse
{
public:
    // Once at the program's start, before anything is allocated in bulk: freed memory up
    // to a bound stays in the heap, and blocks below a few MiB come from the heap too.
    static void keepFreedMemory();
    static bool isKeepingFreedMemory();

    // nBytes to touch (at most kPrefaultBytes); nothing unless keepFreedMemory ran.
    explicit _CHeapReuse(size_t nBytes);
    ~_CHeapReuse();
    _CHeapReuse(const _CHeapReuse&) = delete;
    _CHeapReuse& operator=(const _CHeapReuse&) = delete;
    // Touches one more block (a fraction of a millisecond); true once every block has been
    // touched and freed again.
    bool step();

    // Freed memory the heap keeps, the most one object touches, and its step.
    static constexpr size_t kKeptBytes = size_t(64) << 20;
    static constexpr size_t kPrefaultBytes = size_t(16) << 20;
    static constexpr size_t kBlockBytes = size_t(128) << 10;

private:
    void release();

    size_t m_nBlocks = 0;
    std::vector<void*> m_vBlocks;
};
