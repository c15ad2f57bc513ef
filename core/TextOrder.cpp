// Ordering texts by code units through numeric keys.
#include "core/TextOrder.h"

#include "core/CachePrefetch.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr int kUnitsPerKey = 3;
// Groups this small are ordered by comparing the rest of their texts.
constexpr int kSmallGroup = 12;
// Groups this large have their keys sorted digit by digit (11 bits at a time).
constexpr size_t kRadixGroup = 2048;

// Three units from iFrom on as one number ordered as the units are: each unit as its value
// plus one in 17 bits, 0 past the end, so that a text orders before the longer ones.
quint64 keyAt(QStringView s, int iFrom)
{
    quint64 n = 0;
    for (int k = 0; k < kUnitsPerKey; ++k) {
        const int i = iFrom + k;
        n = (n << 17) | (i < s.size() ? quint64(s[i].unicode()) + 1 : 0);
    }
    return n;
}

// The units from iFrom on that every text of the group has alike.
int sharedUnits(const std::vector<QStringView>& v, const int* pFirst, const int* pEnd, int iFrom)
{
    const QStringView s0 = v[size_t(*pFirst)];
    int n = int(s0.size()) - iFrom;
    for (const int* p = pFirst + 1; p != pEnd && n > 0; ++p) {
        const QStringView s = v[size_t(*p)];
        const int nMax = std::min(n, int(s.size()) - iFrom);
        int k = 0;
        while (k < nMax && s[iFrom + k] == s0[iFrom + k])
            ++k;
        n = k;
    }
    return std::max(n, 0);
}

// Sorts the pairs by key, pairs of equal keys in the order they come: the 51-bit keys in
// five stable passes of 11 bits.
void radixSort(std::vector<std::pair<quint64, int>>& v, std::vector<std::pair<quint64, int>>& vTmp)
{
    vTmp.resize(v.size());
    for (int nShift = 0; nShift < 55; nShift += 11) {
        size_t vCount[2048 + 1] = {};
        for (const auto& x : v)
            ++vCount[((x.first >> nShift) & 2047) + 1];
        for (size_t i = 1; i <= 2048; ++i)
            vCount[i] += vCount[i - 1];
        for (const auto& x : v)
            vTmp[vCount[(x.first >> nShift) & 2047]++] = x;
        v.swap(vTmp);
    }
}

struct _CGroup
{
    int iBegin, iEnd; // positions in the order
    int iFrom;        // the units before it are alike in the whole group
};

// How many texts ahead of their copy they are asked for, so that their misses overlap.
constexpr size_t kAhead = 8;

// The n texts fnText(i) copied one after the other into vUnits, in the order they come,
// and views of the copies: the ordering reads its texts many times and in changing orders,
// where texts spread over the heap would each be a cache miss every time for a large list.
// fnAhead(i) asks for text i ahead of its copy.
template <typename FnText, typename FnAhead>
std::vector<QStringView> copiesOf(size_t n, std::vector<char16_t>& vUnits, const FnText& fnText,
                                  const FnAhead& fnAhead)
{
    constexpr size_t kUnitsGuess = 32;
    vUnits.reserve(n * kUnitsGuess);
    std::vector<size_t> vEnds(n);
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            fnAhead(i + kAhead);
        const QStringView s = fnText(i);
        vUnits.insert(vUnits.end(), s.utf16(), s.utf16() + s.size());
        vEnds[i] = vUnits.size();
    }
    std::vector<QStringView> v;
    v.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t iBegin = i == 0 ? 0 : vEnds[i - 1];
        v.emplace_back(vUnits.data() + iBegin, qsizetype(vEnds[i] - iBegin));
    }
    return v;
}

// The order of the texts v, which lie one after the other (copiesOf).
std::vector<int> orderOfCopies(const std::vector<QStringView>& v)
{
    std::vector<int> vOrder(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        vOrder[i] = int(i);
    std::vector<std::pair<quint64, int>> vKeys, vTmp;
    std::vector<_CGroup> vTodo{{0, int(v.size()), 0}};
    while (!vTodo.empty()) {
        const _CGroup g = vTodo.back();
        vTodo.pop_back();
        int* const pFirst = vOrder.data() + g.iBegin;
        int* const pEnd = vOrder.data() + g.iEnd;
        if (g.iEnd - g.iBegin < 2)
            continue;
        if (g.iEnd - g.iBegin <= kSmallGroup) {
            std::stable_sort(pFirst, pEnd, [&](int a, int b) {
                return v[size_t(a)].mid(g.iFrom).compare(v[size_t(b)].mid(g.iFrom)) < 0;
            });
            continue;
        }
        const int iFrom = g.iFrom + sharedUnits(v, pFirst, pEnd, g.iFrom);
        vKeys.clear();
        for (const int* p = pFirst; p != pEnd; ++p)
            vKeys.emplace_back(keyAt(v[size_t(*p)], iFrom), *p);
        // Equal texts keep the order they came in: the group is in that order (the index
        // breaks ties of the comparison, the radix passes are stable).
        if (vKeys.size() >= kRadixGroup)
            radixSort(vKeys, vTmp);
        else
            std::sort(vKeys.begin(), vKeys.end());
        for (size_t i = 0; i < vKeys.size(); ++i)
            pFirst[i] = vKeys[i].second;
        // Texts alike in these units go on in their own group unless they ended in them.
        for (size_t i = 0; i < vKeys.size();) {
            size_t j = i + 1;
            while (j < vKeys.size() && vKeys[j].first == vKeys[i].first)
                ++j;
            if (j - i > 1 && (vKeys[i].first & 0x1ffff) != 0)
                vTodo.push_back({g.iBegin + int(i), g.iBegin + int(j), iFrom + kUnitsPerKey});
            i = j;
        }
    }
    return vOrder;
}

} // namespace

std::vector<int> orderOfTexts(const std::vector<QStringView>& vTexts)
{
    std::vector<char16_t> vUnits;
    return orderOfCopies(copiesOf(
        vTexts.size(), vUnits, [&](size_t i) { return vTexts[i]; },
        [&](size_t i) { prefetchText(vTexts[i]); }));
}

std::vector<int> orderOfTexts(const std::vector<const QString*>& vTexts, std::vector<QString>* pCopies)
{
    std::vector<char16_t> vUnits;
    if (pCopies) {
        pCopies->clear();
        pCopies->reserve(vTexts.size());
    }
    return orderOfCopies(copiesOf(
        vTexts.size(), vUnits,
        [&](size_t i) {
            if (pCopies)
                pCopies->push_back(*vTexts[i]);
            return QStringView(*vTexts[i]);
        },
        [&](size_t i) { prefetchText(*vTexts[i]); }));
}
