// Freed heap kept for reuse: the pages a prefault touched are the ones the next allocations
// grow into, without a page fault each.
#include "core/HeapReuse.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {
long minorFaults()
{
    struct rusage x = {};
    getrusage(RUSAGE_SELF, &x);
    return x.ru_minflt;
}

// Allocates nBytes in blocks of a few hundred bytes, as a search's rows are, touching each;
// the page faults that took.
long faultsOfAllocating(size_t nBytes)
{
    constexpr size_t kBlock = 320;
    std::vector<std::unique_ptr<char[]>> v;
    v.reserve(nBytes / kBlock);
    const long nBefore = minorFaults();
    for (size_t n = 0; n < nBytes; n += kBlock) {
        v.emplace_back(new char[kBlock]);
        v.back()[0] = 1;
        v.back()[kBlock - 1] = 1;
    }
    return minorFaults() - nBefore;
}
} // namespace

TEST(HeapReuse, APrefaultedHeapIsGrownIntoWithoutFaults)
{
    constexpr size_t kBytes = size_t(8) << 20;
#ifdef __GLIBC__
    _CHeapReuse::keepFreedMemory();
    ASSERT_TRUE(_CHeapReuse::isKeepingFreedMemory());
    // Fresh heap: about a fault a page.
    EXPECT_GT(faultsOfAllocating(kBytes), long(kBytes / 4096 / 2));
    // Freed, the same heap is kept: allocating it again takes almost no fault.
    EXPECT_LT(faultsOfAllocating(kBytes), long(kBytes / 4096 / 20));
    // Touched ahead beyond what the heap holds, a block a step, the next growth meets
    // touched pages too.
    {
        _CHeapReuse xAhead(size_t(16) << 20);
        int nSteps = 0;
        while (!xAhead.step())
            ++nSteps;
        EXPECT_EQ(nSteps, int((size_t(16) << 20) / _CHeapReuse::kBlockBytes));
        EXPECT_TRUE(xAhead.step());
    }
    EXPECT_LT(faultsOfAllocating(size_t(12) << 20), long((size_t(12) << 20) / 4096 / 20));
    // An object that goes before its last step frees what it touched.
    {
        _CHeapReuse xAhead(size_t(4) << 20);
        EXPECT_FALSE(xAhead.step());
    }
#else
    _CHeapReuse xAhead(kBytes); // nothing without the allocator's tuning
    EXPECT_TRUE(xAhead.step());
    EXPECT_FALSE(_CHeapReuse::isKeepingFreedMemory());
#endif
}
