// Freed heap kept for reuse: the pages a prefault touched are the ones the next allocations
// grow into, without a page fault each.
#include "core/HeapReuse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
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

// The checks, run in a process of their own: keepFreedMemory tunes the allocator for the
// rest of the process, and the tests after this one in the same binary would meet it.
void checkKeptHeap()
{
    constexpr size_t kBytes = size_t(8) << 20;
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
}
#endif
} // namespace

TEST(HeapReuse, APrefaultedHeapIsGrownIntoWithoutFaults)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator stands in for the C library's: no tuning, no page counts.
    GTEST_SKIP() << "the C library's allocator is replaced in this build";
#elif defined(__GLIBC__)
    const std::string sStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this one
    EXPECT_EXIT(
        {
            checkKeptHeap();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, sStyle);
    // This process's allocator is as it was.
    EXPECT_FALSE(_CHeapReuse::isKeepingFreedMemory());
#else
    _CHeapReuse xAhead(size_t(8) << 20); // nothing without the allocator's tuning
    EXPECT_TRUE(xAhead.step());
    EXPECT_FALSE(_CHeapReuse::isKeepingFreedMemory());
#endif
}
