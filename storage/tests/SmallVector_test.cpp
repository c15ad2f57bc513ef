// The small vector of the entry records against std::vector: the same values after every
// step of long random sequences of changes, across the move between the inline room and a
// heap block in both directions, with values and ranges taken from the vector itself.
#include "storage/Serial.h"
#include "storage/SmallVector.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kestrow_qsf5;

namespace {

// Extents compare by position alone; the test compares both fields.
bool sameValue(const _CExtent& a, const _CExtent& b)
{
    return a.m_nPosition == b.m_nPosition && a.m_nLength == b.m_nLength;
}
bool sameValue(int64_t a, int64_t b)
{
    return a == b;
}

template <typename TSmall, typename TStd>::testing::AssertionResult same(const TSmall& v, const TStd& w)
{
    if (v.size() != w.size())
        return ::testing::AssertionFailure() << "size " << v.size() << " instead of " << w.size();
    if (v.capacity() < v.size())
        return ::testing::AssertionFailure() << "capacity " << v.capacity() << " below the size";
    for (size_t i = 0; i < w.size(); ++i)
        if (!sameValue(v[i], w[i]))
            return ::testing::AssertionFailure() << "value " << i << " differs";
    return ::testing::AssertionSuccess();
}

template <typename T> T valueOf(int n);
template <> _CExtent valueOf<_CExtent>(int n)
{
    return _CExtent(1000LL * n, n);
}
template <> int64_t valueOf<int64_t>(int n)
{
    return -7LL * n;
}

// One random change applied to both; its name for the failure message.
template <typename T, size_t N>
std::string change(std::mt19937& xGen, _CSmallVector<T, N>& v, std::vector<T>& w, int& nNext)
{
    auto fnPick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(xGen); };
    switch (std::uniform_int_distribution<int>(0, 13)(xGen)) {
    case 0:
    case 1: {
        const T x = valueOf<T>(nNext++);
        v.push_back(x);
        w.push_back(x);
        return "push_back";
    }
    case 2:
        if (w.empty())
            return "nothing";
        // A value of the vector itself, while growing may free the room it lies in.
        v.push_back(v[w.size() - 1]);
        w.push_back(w[w.size() - 1]);
        return "push_back of its own last value";
    case 3: {
        const size_t i = fnPick(w.size());
        const T x = valueOf<T>(nNext++);
        v.insert(v.begin() + i, x);
        w.insert(w.begin() + i, x);
        return "insert one";
    }
    case 4: {
        const size_t i = fnPick(w.size()), n = fnPick(3);
        std::vector<T> vSource;
        for (size_t k = 0; k < n; ++k)
            vSource.push_back(valueOf<T>(nNext++));
        v.insert(v.begin() + i, vSource.begin(), vSource.end());
        w.insert(w.begin() + i, vSource.begin(), vSource.end());
        return "insert a range";
    }
    case 5: {
        // Its own values into itself: a copy must be taken before the gap moves them.
        const size_t i = fnPick(w.size());
        const std::vector<T> wCopy(w);
        v.insert(v.begin() + i, v.begin(), v.end());
        w.insert(w.begin() + i, wCopy.begin(), wCopy.end());
        return "insert of its own values";
    }
    case 6: {
        const size_t i = fnPick(w.size());
        v.insert(v.begin() + i, size_t(2), valueOf<T>(nNext));
        w.insert(w.begin() + i, size_t(2), valueOf<T>(nNext++));
        return "insert two equal values";
    }
    case 7:
        if (w.empty())
            return "nothing";
        {
            const size_t i = fnPick(w.size() - 1);
            v.erase(v.begin() + i);
            w.erase(w.begin() + i);
        }
        return "erase one";
    case 8: {
        const size_t i = fnPick(w.size());
        const size_t j = i + fnPick(w.size() - i);
        v.erase(v.begin() + i, v.begin() + j);
        w.erase(w.begin() + i, w.begin() + j);
        return "erase a range";
    }
    case 9: {
        const size_t n = fnPick(w.size() + 3);
        v.resize(n, valueOf<T>(nNext));
        w.resize(n, valueOf<T>(nNext++));
        return "resize";
    }
    case 10:
        v.shrink_to_fit();
        return "shrink_to_fit";
    case 11: {
        _CSmallVector<T, N> xCopy(v);
        _CSmallVector<T, N> xMoved(std::move(xCopy));
        EXPECT_TRUE(xCopy.empty()) << "a moved-from vector";
        xCopy.push_back(valueOf<T>(0)); // usable again
        v = xMoved;
        v = std::move(xMoved);
        return "copy and move";
    }
    case 12: {
        _CSmallVector<T, N> xOther{valueOf<T>(nNext++)};
        v.swap(xOther);
        xOther.swap(v);
        return "swap";
    }
    default:
        if (fnPick(9) == 0) {
            v.clear();
            w.clear();
            return "clear";
        }
        v.reserve(w.size() + fnPick(5));
        return "reserve";
    }
}

template <typename T, size_t N> void runSequences()
{
    for (unsigned nSeed = 1; nSeed <= 40; ++nSeed) {
        std::mt19937 xGen(nSeed);
        _CSmallVector<T, N> v;
        std::vector<T> w;
        int nNext = 1;
        for (int nStep = 0; nStep < 400; ++nStep) {
            const std::string sStep = change(xGen, v, w, nNext);
            ASSERT_TRUE(same(v, w)) << "seed " << nSeed << ", step " << nStep << ": " << sStep;
        }
    }
}

} // namespace

TEST(SmallVector, FollowsStdVectorThroughRandomChanges)
{
    runSequences<_CExtent, 1>();
    runSequences<int64_t, 1>();
    runSequences<int64_t, 3>();
    runSequences<int64_t, 0>();
}

// What the records are stored and read with: a list read from a stream appends to what
// it holds, in the inline room and beyond it.
TEST(SmallVector, ExtentListsAndAppDataRoundTrip)
{
    for (size_t n : {0u, 1u, 2u, 17u}) {
        _CExtents v;
        _CAppData vData;
        for (size_t i = 0; i < n; ++i) {
            v.push_back(_CExtent(4096LL * i + 1, int(i) + 1));
            vData.push_back(-int64_t(i));
        }
        _CMemFile x;
        x << v << vData;
        ASSERT_TRUE(x.setPosition(0));
        _CExtents vRead{_CExtent(7, 7)};
        _CAppData vDataRead{42};
        x >> vRead >> vDataRead;
        ASSERT_EQ(vRead.size(), n + 1) << n;
        ASSERT_EQ(vDataRead.size(), n + 1) << n;
        EXPECT_EQ(vRead[0].m_nLength, 7) << n;
        EXPECT_EQ(vDataRead[0], 42) << n;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_TRUE(sameValue(vRead[i + 1], v[i])) << n << " " << i;
            EXPECT_EQ(vDataRead[i + 1], vData[i]) << n << " " << i;
        }
    }
}
