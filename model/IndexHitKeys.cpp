// The texts behind search hits' keys, and their rows in text order.
#include "model/IndexHitKeys.h"

#include "core/CachePrefetch.h"
#include "core/TextOrder.h"
#include "model/ItemIdTable.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
// How many rows ahead of their use the walk in text order asks for their paths.
constexpr size_t kAhead = 16;
} // namespace

_CIndexHitKey _CIndexHitKeys::keyOf(const QString& sItemPath, const QString& sName)
{
    qint64 nItem = m_xIds.idOf(sItemPath);
    int iPlace = -1;
    if (nItem >= 0) {
        iPlace = m_xIds.placeOf(nItem);
    } else {
        nItem = m_mPaths.value(sItemPath, 0); // kept paths have keys below 0
        if (nItem == 0) {
            m_vPaths.push_back(sItemPath);
            nItem = -qint64(m_vPaths.size());
            m_mPaths.insert(sItemPath, nItem);
        }
    }
    return _CIndexHitKey{nItem, nameKeyOf(sName), iPlace};
}

int _CIndexHitKeys::nameKeyOf(const QString& sName)
{
    if (sName.isEmpty())
        return 0;
    // The same text as last time (a default note's name is one shared text for every hit).
    if (sName.constData() == m_sLastName.constData() && sName.size() == m_sLastName.size())
        return m_nLastName;
    int nName = m_mNames.value(sName, 0); // 0 is the empty name alone
    if (nName == 0) {
        m_vNames.push_back(sName);
        nName = int(m_vNames.size() - 1);
        m_mNames.insert(sName, nName);
    }
    m_sLastName = m_vNames[size_t(nName)];
    m_nLastName = nName;
    return nName;
}

QString _CIndexHitKeys::itemPathOf(qint64 nItem) const
{
    return nItem >= 0 ? m_xIds.pathOf(nItem) : m_vPaths[size_t(-1 - nItem)];
}

std::vector<_CIndexHitKeys::_CItemRun> _CIndexHitKeys::itemRunsOf(const _CIndexHitKeyList& v) const
{
    // Their paths read in ascending ids at the places the keys tell, or else a step or a
    // few along the table from the one before.
    std::vector<_CItemRun> vItems;
    vItems.reserve(v.size());
    const std::vector<_CItemIdTable::_CEntry>& vIds = m_xIds.entries();
    int iPlace = -1;
    for (size_t i = 0; i < v.size();) {
        const qint64 nItem = v[i].m_nItem;
        size_t j = i + 1;
        while (j < v.size() && v[j].m_nItem == nItem)
            ++j;
        if (nItem < 0) {
            vItems.push_back({&m_vPaths[size_t(-1 - nItem)], quint32(i), quint32(j), _CItemIdTable::kUnranked,
                              v[i].m_nName});
        } else {
            const int iKnown = v[i].m_iPlace;
            const bool bKnown =
                iKnown >= 0 && size_t(iKnown) < vIds.size() && vIds[size_t(iKnown)].nId == nItem;
            const int iFound = bKnown ? iKnown : m_xIds.placeOf(nItem, iPlace);
            if (iFound >= 0) {
                iPlace = iFound;
                vItems.push_back({&vIds[size_t(iFound)].sPath, quint32(i), quint32(j),
                                  vIds[size_t(iFound)].nRank, v[i].m_nName});
            }
        }
        i = j;
    }
    return vItems;
}

void _CIndexHitKeys::visit(
    const _CIndexHitKeyList& v,
    const std::function<void(const QString& sItemPath, const QString& sName)>& fn) const
{
    for (const _CItemRun& x : itemRunsOf(v)) {
        for (size_t i = x.iBegin; i < x.iEnd; ++i)
            fn(*x.pPath, m_vNames[size_t(v[i].m_nName)]);
    }
}

std::vector<int> _CIndexHitKeys::textOrderOf(const std::vector<_CItemRun>& vItems) const
{
    // The ranked items by their ranks: many of them placed in a row of the table's ranks,
    // a few sorted.
    std::vector<int> vRanked, vUnranked;
    vRanked.reserve(vItems.size());
    for (size_t i = 0; i < vItems.size(); ++i)
        (vItems[i].nRank != _CItemIdTable::kUnranked ? vRanked : vUnranked).push_back(int(i));
    const size_t nSpan = m_xIds.rankSpan();
    if (vRanked.size() > nSpan / 16) {
        std::vector<int> vSlots(nSpan, -1);
        for (int i : vRanked)
            vSlots[vItems[size_t(i)].nRank] = i;
        // Read back without a branch per slot: about half of them are empty, in no pattern.
        vRanked.resize(vRanked.size() + 1);
        size_t n = 0;
        for (int i : vSlots) {
            vRanked[n] = i;
            n += size_t(i >= 0);
        }
        vRanked.resize(n);
    } else {
        std::sort(vRanked.begin(), vRanked.end(),
                  [&](int a, int b) { return vItems[size_t(a)].nRank < vItems[size_t(b)].nRank; });
    }
    if (vUnranked.empty())
        return vRanked;

    // The others as texts, then merged in: each of a few found by halves, many in one pass.
    // No two items have the same path (the table holds each once, and keeps none of the
    // paths kept here).
    std::vector<const QString*> vPaths;
    vPaths.reserve(vUnranked.size());
    for (int i : vUnranked)
        vPaths.push_back(vItems[size_t(i)].pPath);
    std::vector<int> vTexts;
    vTexts.reserve(vUnranked.size());
    for (int k : orderOfTexts(vPaths))
        vTexts.push_back(vUnranked[size_t(k)]);
    const auto fnLess = [&](int a, int b) { return *vItems[size_t(a)].pPath < *vItems[size_t(b)].pPath; };
    std::vector<int> vOrder;
    vOrder.reserve(vItems.size());
    if (vTexts.size() * 16 < vRanked.size()) {
        auto itFrom = vRanked.cbegin();
        for (int i : vTexts) {
            const auto itTo = std::upper_bound(itFrom, vRanked.cend(), i, fnLess);
            vOrder.insert(vOrder.end(), itFrom, itTo);
            vOrder.push_back(i);
            itFrom = itTo;
        }
        vOrder.insert(vOrder.end(), itFrom, vRanked.cend());
    } else {
        std::merge(vRanked.cbegin(), vRanked.cend(), vTexts.cbegin(), vTexts.cend(),
                   std::back_inserter(vOrder), fnLess);
    }
    return vOrder;
}

void _CIndexHitKeys::visitInTextOrder(
    const _CIndexHitKeyList& v,
    const std::function<void(QString&& sItemPath, const QString& sName)>& fn) const
{
    const std::vector<_CItemRun> vItems = itemRunsOf(v);
    const std::vector<int> vOrder = textOrderOf(vItems);

    // The names' places in text order.
    std::vector<QStringView> vNames(m_vNames.begin(), m_vNames.end());
    std::vector<int> vNameRank(vNames.size());
    const std::vector<int> vNameOrder = orderOfTexts(vNames);
    for (size_t i = 0; i < vNameOrder.size(); ++i)
        vNameRank[size_t(vNameOrder[i])] = int(i);

    // A row kept in an ordered set compares its path with the one before: the paths' data
    // are asked for a few rows ahead, and the strings holding them (the table's entries,
    // met in text order) further ahead still.
    std::vector<int> vRun;
    for (size_t k = 0; k < vOrder.size(); ++k) {
        if (k + 2 * kAhead < vOrder.size())
            prefetchBytes(vItems[size_t(vOrder[k + 2 * kAhead])].pPath, sizeof(QString));
        if (k + kAhead < vOrder.size())
            prefetchText(*vItems[size_t(vOrder[k + kAhead])].pPath);
        const _CItemRun& x = vItems[size_t(vOrder[k])];
        QString sPath = *x.pPath;
        if (x.iEnd - x.iBegin == 1) {
            fn(std::move(sPath), m_vNames[size_t(x.nFirstName)]);
            continue;
        }
        vRun.clear();
        for (size_t i = x.iBegin; i < x.iEnd; ++i)
            vRun.push_back(v[i].m_nName);
        std::sort(vRun.begin(), vRun.end(),
                  [&](int a, int b) { return vNameRank[size_t(a)] < vNameRank[size_t(b)]; });
        for (size_t i = 0; i < vRun.size(); ++i)
            fn(i + 1 < vRun.size() ? QString(sPath) : std::move(sPath), m_vNames[size_t(vRun[i])]);
    }
}
