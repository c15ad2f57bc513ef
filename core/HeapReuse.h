// Freed heap kept for reuse: fewer fresh pages, each a page fault at its first touch, in the
// program's first runs of an operation.
#pragma once

#include <cstddef>

// The C library's allocator hands the free memory at the top of its heap back to the system
// once it grows past a small threshold, and serves blocks of a few hundred KiB from mappings
// of their own that it unmaps at their release: the next run of an operation then meets
// fresh pages again. Kept instead, the pages freed by the program's start and its idle steps
// are the ones its first search grows into.
class _CHeapReuse
{
public:
    // Once at the program's start, before anything is allocated in bulk: freed memory up
    // to a bound stays in the heap, and blocks below a few MiB come from the heap too.
    static void keepFreedMemory();
    static bool isKeepingFreedMemory();
    // Touches nBytes of heap (at most a bound) and frees them again, kept for the next
    // allocations (the first search's, while the program is idle). Nothing unless
    // keepFreedMemory ran.
    static void prefault(size_t nBytes);

    // Freed memory the heap keeps, and the largest block prefault touches.
    static constexpr size_t kKeptBytes = size_t(64) << 20;
    static constexpr size_t kPrefaultBytes = size_t(24) << 20;
};
