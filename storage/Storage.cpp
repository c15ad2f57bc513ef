// Space management of a container: allocation, trashing, wiping, releasing the end, the
// stored recycle table, the space layer's commit and writing chains of extents.
#include "storage/Storage.h"

#include "storage/FilterStreams.h"

#include <algorithm>
#include <climits>

namespace kestrow_qsf5 {

namespace {

// Positions beyond this are refused, so that position arithmetic never overflows.
constexpr long long kMaxPosition = _CRecycle::kMaxPosition;

// A memory target that refuses to grow past a cap, for inflating a stored table whose
// size is bounded by the container around it.
class _CBoundedMemFile : public _CMemFile
{
public:
    explicit _CBoundedMemFile(long long nCap) : m_nCap(nCap) {}
    int write(const void* pData, int nCount) override
    {
        if (nCount > 0 && getPosition() + nCount > m_nCap)
            return -1;
        return _CMemFile::write(pData, nCount);
    }

private:
    long long m_nCap;
};

} // namespace

_CStorage::_CStorage(_CRandomAccessStream* pStream, long long nBase, bool bReadOnly)
    : m_pStream(pStream), m_nBase(nBase), m_bReadOnly(bReadOnly)
{
}

_CStorage::~_CStorage() = default;

int _CStorage::superBlockReserve() const
{
    // Only containers that carry both tags and super blocks get them: a smaller
    // reservation could not hold the 44-byte block.
    const bool bTags = m_xHeader.hasFlag(_CStgDescriptor::flagWriteExtentTag);
    const bool bSuper = m_xHeader.hasFlag(_CStgDescriptor::flagWriteSuperBlock);
    return bTags && bSuper ? kSuperBlockSize : 0;
}

bool _CStorage::isInsideData(const _CExtent& xExtent) const
{
    const long long nStart = m_xHeader.getParam(_CStgDescriptor::paramDataStart);
    const long long nEnd = m_xHeader.getParam(_CStgDescriptor::paramDataEnd);
    return isValid(xExtent) && xExtent.m_nPosition >= nStart && xExtent.m_nPosition <= nEnd &&
           xExtent.m_nLength <= nEnd - xExtent.m_nPosition;
}

void _CStorage::checkRecordExtents(const _CExtents& vExtents)
{
    for (const _CExtent& x : vExtents) {
        if (x.m_nPosition < 0 || x.m_nLength <= 0)
            continue;
        if (!isInsideData(x))
            markDamaged(damageOutsideData);
        else if (m_pRecycle && m_pRecycle->overlapsFree(x))
            markDamaged(damageFreeSpace);
    }
}

void _CStorage::markDamaged(int nKind)
{
    const int nNew = nKind & ~m_nDamage;
    m_nDamage |= nKind;
    if (nNew != 0 && m_fnDamage)
        m_fnDamage(nNew);
}

// --- the free list -------------------------------------------------------------------

bool _CStorage::_readStoredRecycle(const std::function<bool(_CStream&)>& fnRead)
{
    const _CExtent xTable = m_xHeader.m_xRecycleExtent;
    if (m_pStream == nullptr || !isInsideData(xTable))
        return false;
    const int T = getTagSize();
    const long long nPayload = static_cast<long long>(xTable.m_nLength) - 2 * T;
    if (nPayload <= 0 || !seekInside(xTable.m_nPosition + T))
        return false;
    if (m_xHeader.hasFlag(_CStgDescriptor::flagPackTableData)) {
        // The stored count is bounded by the extent and by the bytes the stream holds; the
        // inflated table by what so many bytes of container could list.
        const long long nStreamLeft = m_pStream->getSize() - (m_nBase + xTable.m_nPosition + T);
        const long long nStored =
            std::min({m_xHeader.getParam(_CStgDescriptor::paramRecycleSize), nPayload, nStreamLeft});
        const long long nContainer = std::max<long long>(m_pStream->getSize() - m_nBase, 0);
        _CBoundedMemFile table(17 + 12 * std::min(nContainer, kMaxPosition / 16));
        long long nCopied = -1;
        if (nStored > 0) {
            _CInflateWriteStream inflater(&table, kZBuffer);
            nCopied = _CStream::copy(*m_pStream, inflater, nStored, kZBuffer, kFlushComplete);
        }
        if (nCopied == nStored && table.setPosition(0))
            return fnRead(table);
        if (!seekInside(xTable.m_nPosition + T))
            return false;
    }
    _CLimitedReadStream raw(m_pStream, nPayload);
    return fnRead(raw);
}

bool _CStorage::_loadRecycle()
{
    if (m_pRecycle)
        return true;
    m_oStoredFree.reset();
    m_pRecycle = std::make_unique<_CRecycle>(getTagSize());
    const _CExtent xTable = m_xHeader.m_xRecycleExtent;
    // A table said to lie outside the data area is damage: reading it could only yield
    // garbage, and protecting it would later free the header or space past the data.
    if (isValid(xTable) && !isInsideData(xTable))
        markDamaged(damageFreeSpace);
    const long long nDataStart = m_xHeader.getParam(_CStgDescriptor::paramDataStart);
    const long long nDataEnd = m_xHeader.getParam(_CStgDescriptor::paramDataEnd);
    _CRecycle::_CLoadCheck xCheck;
    const bool bComplete = _readStoredRecycle([&](_CStream& stream) {
        return m_pRecycle->loadFromStream(stream, nDataStart, nDataEnd, m_nStoredDataEnd, &xCheck);
    });
    // A free list that names the header, space outside the data, the same bytes twice or
    // bytes of its own table is damage; so is one that names bytes of a record read so far.
    // Either way nothing of it may be handed out.
    if (xCheck.damaged() || m_pRecycle->overlapsFreeApartFrom(xTable))
        markDamaged(damageFreeSpace);
    if (bComplete) {
        (void)m_pRecycle->commit();
        m_pRecycle->protectExtent(xTable);
    }
    if (m_pLiveSource)
        m_pLiveSource->forEachKnownExtent([this](const _CExtent& x) {
            if (!(m_nDamage & damageFreeSpace) && isValid(x) && m_pRecycle->overlapsFree(x))
                markDamaged(damageFreeSpace);
        });
    // Neighbours are joined as before, so that the figures told do not depend on whether
    // the list is proven yet.
    if (bComplete && !isDamaged())
        m_pRecycle->merge(xTable);
    // Until every extent in use is known, what the table calls free may still be in use by
    // a record of a table not read yet: it is kept, and stored again, but not handed out.
    if (isDamaged() || (m_pLiveSource && !m_pLiveSource->allExtentsChecked()))
        m_pRecycle->holdUnproven();
    return true;
}

int _CStorage::dropFreeList()
{
    if (m_bReadOnly)
        return -2;
    // A record outside the data may claim the very space the data end hands out next.
    if (m_nDamage & damageOutsideData)
        return -33;
    auto pEmpty = std::make_unique<_CRecycle>(getTagSize());
    // What this session handed out holds its new contents: freed again, it is free at once.
    if (m_pRecycle)
        for (const _CExtent& x : m_pRecycle->getRewritable())
            (void)pEmpty->_insertToRewrite(x);
    // The stored table's own extent is let go with what it lists: a damaged table may
    // overlap a record as well, and nothing hands it out before a header points elsewhere.
    pEmpty->setChanged(true);
    m_pRecycle = std::move(pEmpty);
    m_oStoredFree.reset();
    m_bGrewWhileUnproven = false;
    m_bProofDue = false;
    m_nDamage &= ~damageFreeSpace;
    return 0;
}

long long _CStorage::freeFigure(int iWhich, bool bSize)
{
    if (!m_pRecycle && !isDamaged() && !m_oStoredFree)
        m_oStoredFree = _storedFreeFigures();
    if (!m_pRecycle && m_oStoredFree) {
        const _CRecycle::_CFigures& x = m_oStoredFree->v[size_t(iWhich)];
        return bSize ? x.nSize : x.nCount;
    }
    if (!_loadRecycle())
        return -1;
    auto fnSum = [bSize](const _CExtentSet& set) {
        long long n = 0;
        for (const _CExtent& x : set)
            n += bSize ? x.m_nLength : 1;
        return n;
    };
    const _CRecycle& rc = *m_pRecycle;
    if (iWhich == freeReallocatable)
        return fnSum(rc.getReallocatable()) + fnSum(rc.getUnproven());
    return fnSum(iWhich == freeRewritable ? rc.getRewritable() : rc.getProtected());
}

std::optional<_CStorage::_CFreeFigures> _CStorage::_storedFreeFigures()
{
    _CFreeFigures xOut;
    const _CExtent xTable = m_xHeader.m_xRecycleExtent;
    if (!isValid(xTable))
        return xOut;
    if (!isInsideData(xTable))
        return std::nullopt;
    const long long nDataStart = m_xHeader.getParam(_CStgDescriptor::paramDataStart);
    const long long nDataEnd = m_xHeader.getParam(_CStgDescriptor::paramDataEnd);
    std::vector<_CExtent> vFree;
    if (!_readStoredRecycle(
            [&](_CStream& stream) { return _CRecycle::scanStored(stream, nDataStart, nDataEnd, vFree); }))
        return std::nullopt;
    // What _loadRecycle would find damaged, or treat apart (an extent over the table's
    // own), is left to it.
    if (_CRecycle::overlapsScanned(vFree, xTable))
        return std::nullopt;
    bool bKnown = false;
    if (m_pLiveSource)
        m_pLiveSource->forEachKnownExtent([&](const _CExtent& x) {
            if (!bKnown && _CRecycle::overlapsScanned(vFree, x))
                bKnown = true;
        });
    if (bKnown)
        return std::nullopt;
    xOut.v[freeReallocatable] = _CRecycle::mergedFigures(vFree);
    xOut.v[freeProtected] = _CRecycle::_CFigures{1, xTable.m_nLength};
    return xOut;
}

void _CStorage::_proveFreeList()
{
    if (!m_pRecycle || isDamaged() || m_pRecycle->getUnproven().empty())
        return;
    if (m_pLiveSource && !m_pLiveSource->allExtentsChecked())
        return;
    m_pRecycle->proveAll(m_xHeader.m_xRecycleExtent);
}

long long _CStorage::proofThreshold() const
{
    const long long nCost = m_pLiveSource ? m_pLiveSource->proofCost() : 0;
    if (nCost < kCheapProof)
        return 1;
    const long long nStart = m_xHeader.getParam(_CStgDescriptor::paramDataStart);
    const long long nEnd = m_xHeader.getParam(_CStgDescriptor::paramDataEnd);
    const long long nData = nEnd > nStart && nStart >= 0 ? nEnd - nStart : 0;
    return std::max<long long>(1, std::min(nCost, nData / 16));
}

bool _CStorage::isProofWanted() const
{
    if (isDamaged() || !m_pRecycle || m_pRecycle->getUnproven().empty())
        return false;
    if (!m_bProofDue) {
        const long long nWorth = proofThreshold();
        m_bProofDue =
            (m_bGrewWhileUnproven && m_pRecycle->unprovenBytes() >= nWorth) || heldTailBytes() >= nWorth;
    }
    return m_bProofDue;
}

bool _CStorage::isTailProofWanted() const
{
    return !isDamaged() && m_pRecycle && !m_pRecycle->getUnproven().empty() &&
           heldTailBytes() >= proofThreshold();
}

long long _CStorage::heldTailBytes() const
{
    if (!m_pRecycle || m_pRecycle->getUnproven().empty())
        return 0;
    const long long nStart = m_xHeader.getParam(_CStgDescriptor::paramDataStart);
    const int nReserve = superBlockReserve();
    // The start of the extent of the set that ends at nAt, or -1.
    auto fnStartOfEndingAt = [](const _CExtentSet& set, long long nAt) {
        auto it = set.lower_bound(_CExtent(nAt, 0));
        if (it == set.begin())
            return -1ll;
        --it;
        return isValid(*it) && it->getEnd() == nAt ? it->m_nPosition : -1ll;
    };
    // Down from the data end over the free extents and super blocks a cut releases (the
    // protected ones once the next header is written), the unproven extents taken as free:
    // the cut stops now at the end of the first of them met.
    long long nAt = m_xHeader.getParam(_CStgDescriptor::paramDataEnd);
    long long nCutNow = -1;
    while (nAt > nStart) {
        long long nFrom = fnStartOfEndingAt(m_pRecycle->getReallocatable(), nAt);
        if (nFrom < 0)
            nFrom = fnStartOfEndingAt(m_pRecycle->getProtected(), nAt);
        if (nFrom < 0) {
            nFrom = fnStartOfEndingAt(m_pRecycle->getUnproven(), nAt);
            if (nFrom >= 0 && nCutNow < 0)
                nCutNow = nAt;
        }
        if (nFrom < 0 && nReserve > 0 && nAt - nReserve >= nStart &&
            _verifySuperBlock(_CExtent(nAt - nReserve, nReserve)))
            nFrom = nAt - nReserve;
        if (nFrom < nStart)
            break;
        nAt = nFrom;
    }
    return nCutNow < 0 ? 0 : nCutNow - nAt;
}

bool _CStorage::proveHeldTail()
{
    if (!m_pLiveSource || !isTailProofWanted())
        return false;
    m_pLiveSource->proveFreeSpace();
    return !isDamaged() && m_pRecycle->getUnproven().empty();
}

bool _CStorage::_alloc(int nSize, _CExtent& xOut)
{
    if (nSize < 1 || isDamaged() || !_loadRecycle())
        return false;
    // Space at the end goes only when the free list has none, proven first when free space at
    // the end is held apart and worth it: the store then goes there instead of past it.
    if (m_pRecycle->alloc(nSize, xOut, m_xHeader.m_xRecycleExtent) ||
        (proveHeldTail() && m_pRecycle->alloc(nSize, xOut, m_xHeader.m_xRecycleExtent))) {
        m_xHeader.addParam(_CStgDescriptor::paramExtentCount, 1);
        m_xHeader.addParam(_CStgDescriptor::paramExtentSize, xOut.m_nLength);
        return true;
    }
    return _allocAtEnd(nSize, xOut);
}

int _CStorage::_alloc(long long nSize, _CExtents& vOut)
{
    if (nSize < 0)
        return -1;
    if (nSize == 0 || isDamaged() || !_loadRecycle())
        return 0;
    const size_t nBefore = vOut.size();
    long long nCovered = m_pRecycle->alloc(nSize, vOut, m_xHeader.m_xRecycleExtent);
    if (nCovered < nSize && proveHeldTail())
        nCovered += m_pRecycle->alloc(nSize - nCovered, vOut, m_xHeader.m_xRecycleExtent);
    long long nBytes = 0;
    for (size_t i = nBefore; i < vOut.size(); ++i)
        nBytes += vOut[i].m_nLength;
    m_xHeader.addParam(_CStgDescriptor::paramExtentCount, static_cast<long long>(vOut.size() - nBefore));
    m_xHeader.addParam(_CStgDescriptor::paramExtentSize, nBytes);
    for (long long nLeft = nSize - nCovered; nLeft > 0;) {
        const int nPart = int(std::min<long long>(nLeft, kMaxEndExtentPayload));
        _CExtent x;
        if (!_allocAtEnd(nPart, x))
            break;
        vOut.push_back(x);
        nLeft -= nPart;
    }
    return int(vOut.size() - nBefore);
}

bool _CStorage::_allocAtEnd(int nSize, _CExtent& xOut)
{
    const int T = getTagSize();
    if (nSize < 1 || nSize > INT_MAX - 2 * T || isDamaged() || !_loadRecycle())
        return false;
    long long P = m_xHeader.getParam(_CStgDescriptor::paramDataEnd);
    const int nLength = nSize + 2 * T;
    if (P < 0 || P > kMaxPosition - nLength - kSuperBlockSize - m_nBase)
        return false;
    const long long nSpacing = m_xHeader.getParam(_CStgDescriptor::paramSuperBlockSpacing);
    const long long nCount = m_xHeader.getParam(_CStgDescriptor::paramExtentCount);
    const int nReserve = superBlockReserve();
    if (m_xHeader.m_vParams.size() >= 9 && nSpacing != 0 && nReserve > 0 &&
        (nSpacing == -1 || nCount % nSpacing == 0)) {
        if (_writeSuperBlock(_CExtent(P, nReserve))) {
            m_xHeader.addParam(_CStgDescriptor::paramSuperBlockCount, 1);
            P += nReserve;
        }
    }
    // Space at the end while the stored free list is still unproven: a proof would let later
    // stores use that instead of growing the file (once it is worth its cost).
    if (!m_pRecycle->getUnproven().empty())
        m_bGrewWhileUnproven = true;
    xOut = _CExtent(P, nLength);
    m_xHeader.setParam(_CStgDescriptor::paramDataEnd, P + nLength);
    m_pRecycle->_insertToRewrite(xOut);
    m_pRecycle->setChanged(true);
    m_xHeader.addParam(_CStgDescriptor::paramExtentCount, 1);
    m_xHeader.addParam(_CStgDescriptor::paramExtentSize, nLength);
    return true;
}

int _CStorage::trashExtents(const _CExtents& vExtents, bool bWipe)
{
    if (m_bReadOnly)
        return -1;
    if (!_loadRecycle() || vExtents.empty())
        return 0;
    int nFreed = 0;
    long long nBytes = 0;
    for (const _CExtent& x : vExtents) {
        // Extents outside the data area (the header, or beyond the data end) come only from
        // damaged records; freeing them would let allocation hand them out.
        if (!isInsideData(x) || !m_pRecycle->insert(x))
            continue;
        ++nFreed;
        nBytes += x.m_nLength;
        // Only extents handed out since the last commit are overwritten: anything else may
        // still be referenced by the committed state.
        if (bWipe && m_pRecycle->isRewritable(x.m_nPosition))
            (void)_wipeExtentData(x);
    }
    if (nFreed == 0)
        return 0;
    m_xHeader.addParam(_CStgDescriptor::paramExtentCount, -nFreed);
    m_xHeader.addParam(_CStgDescriptor::paramExtentSize, -nBytes);
    m_pRecycle->merge(m_xHeader.m_xRecycleExtent);
    (void)_shrinkToFit();
    return nFreed;
}

bool _CStorage::_wipeExtentData(const _CExtent& xExtent)
{
    _dropTableCopy(); // the stretch it copied may be written now
    if (!canWrite() || !isValid(xExtent) || m_xHeader.m_vParams.size() < 4)
        return false;
    if (m_xHeader.hasFlag(_CStgDescriptor::flagWipeTrashData)) {
        if (!seekTo(xExtent.m_nPosition))
            return false;
        _CConstReadStream fill(xExtent.m_nLength, '-');
        return _CStream::copy(fill, *m_pStream, xExtent.m_nLength, std::min(xExtent.m_nLength, 1048576),
                              kFlushComplete) == xExtent.m_nLength;
    }
    if (m_xHeader.hasFlag(_CStgDescriptor::flagWriteExtentTag))
        return _wipeExtentTag(xExtent);
    return false;
}

bool _CStorage::_getReleasableExtent(_CExtent& xOut, bool& bIsSuperBlock)
{
    bIsSuperBlock = false;
    const long long nStart = m_xHeader.getParam(_CStgDescriptor::paramDataStart);
    const long long nEnd = m_xHeader.getParam(_CStgDescriptor::paramDataEnd);
    if (m_xHeader.m_vParams.size() < 3 || nStart >= nEnd)
        return false;
    if (m_pRecycle && !m_pRecycle->getReallocatable().empty()) {
        const _CExtent& xLast = *m_pRecycle->getReallocatable().rbegin();
        if (isValid(xLast) && xLast.getEnd() == nEnd) {
            xOut = xLast;
            return true;
        }
    }
    const int nReserve = superBlockReserve();
    if (nReserve > 0 && nEnd - nReserve >= nStart && _verifySuperBlock(_CExtent(nEnd - nReserve, nReserve))) {
        xOut = _CExtent(nEnd - nReserve, nReserve);
        bIsSuperBlock = true;
        return true;
    }
    return false;
}

long long _CStorage::_shrinkToFit()
{
    _dropTableCopy(); // the stretch it copied may be cut off now
    if (!m_pRecycle || m_pStream == nullptr)
        return 0;
    long long nReleased = 0;
    _CExtent x;
    bool bSuper = false;
    while (_getReleasableExtent(x, bSuper)) {
        // The new end comes from the recorded data end (the releasable extent's start),
        // never from the stream's size, so a stream shorter than the data is never cut
        // into live extents; a stream already shorter is left as it is.
        const long long nNewSize = m_nBase + x.m_nPosition;
        if (x.m_nPosition < m_xHeader.getParam(_CStgDescriptor::paramDataStart))
            break;
        const long long nSize = m_pStream->getSize();
        if (nSize < 0)
            break;
        if (nSize > nNewSize && !m_pStream->setSize(nNewSize))
            break;
        if (bSuper)
            m_xHeader.addParam(_CStgDescriptor::paramSuperBlockCount, -1);
        else
            m_pRecycle->remove(x);
        m_xHeader.setParam(_CStgDescriptor::paramDataEnd, x.m_nPosition);
        nReleased += x.m_nLength;
    }
    return nReleased;
}

// --- commit --------------------------------------------------------------------------

int _CStorage::_writeRecycleTable()
{
    if (!m_pRecycle || !m_pRecycle->isChanged())
        return 0;
    const _CExtent xPrevious = m_xHeader.m_xRecycleExtent;
    if (m_pRecycle->getReallocatable().empty() && m_pRecycle->getProtected().empty() &&
        m_pRecycle->getUnproven().empty()) {
        if (isValid(xPrevious)) {
            m_xHeader.addParam(_CStgDescriptor::paramExtentCount, -1);
            m_xHeader.addParam(_CStgDescriptor::paramExtentSize, -xPrevious.m_nLength);
        }
        m_xHeader.m_xRecycleExtent = _CExtent();
        m_xHeader.setParam(_CStgDescriptor::paramRecycleSize, 0);
        return 0;
    }
    m_pRecycle->merge(xPrevious);

    // The stored form of the free list as it is now; empty when it cannot be made.
    auto serialise = [this]() {
        std::vector<uint8_t> vOut;
        _CMemFile table;
        try {
            if (m_xHeader.hasFlag(_CStgDescriptor::flagPackTableData)) {
                // Deflated as a folder table is: a large list in pieces, of which a commit
                // that freed or took a few extents deflates only those that hold them.
                _CMemFile plain;
                std::vector<size_t> vBounds;
                m_pRecycle->saveToStream(plain, &vBounds);
                const long long n = plain.getStoredLength();
                if (n > INT_MAX)
                    return vOut;
                const int iLevel = _CTablePacker::kTableLevel;
                if (n >= static_cast<long long>(_CTablePacker::kPiecesFrom)) {
                    std::string sPacked;
                    uint32_t nAdler = 0;
                    if (!m_xTablePacker.pack(plain.getData(), size_t(n), vBounds, iLevel, sPacked, nAdler))
                        return vOut;
                    vOut.assign(sPacked.begin(), sPacked.end());
                    if (vOut.size() > size_t(INT_MAX - 2 * kTagSize - kTableSlack))
                        vOut.clear();
                    return vOut;
                }
                _CDeflateWriteStream deflater(&table, iLevel, kZBuffer, &m_xDeflaters);
                if (deflater.write(plain.getData(), int(n)) != int(n) || !deflater.flush(kFlushComplete) ||
                    !deflater.isStreamEnd())
                    return vOut;
            } else {
                m_pRecycle->saveToStream(table);
            }
        } catch (const std::exception&) {
            return vOut;
        }
        const long long n = table.getStoredLength();
        if (n > 0 && n <= INT_MAX - 2 * kTagSize - kTableSlack)
            vOut.assign(table.getData(), table.getData() + n);
        return vOut;
    };
    std::vector<uint8_t> vTable = serialise();
    if (vTable.empty())
        return -43;

    // The table lists the free space as it is once its own extent was cut out of it, so
    // that no extent it calls free overlaps it. Cutting may add a free extent (the rest of
    // the one split), so the list is stored again after the allocation; when it then no
    // longer fits, the extent is given back and a larger one taken.
    _CExtent xTable;
    long long nCapacity = static_cast<long long>(vTable.size());
    for (int nTry = 0;; ++nTry) {
        if (!_alloc(int(nCapacity), xTable))
            return -44;
        vTable = serialise();
        if (vTable.empty())
            return -43;
        if (static_cast<long long>(vTable.size()) <= nCapacity)
            break;
        (void)trashExtents(_CExtents{xTable}, false);
        if (nTry == 3)
            return -44;
        nCapacity = static_cast<long long>(vTable.size()) + kTableSlack;
    }
    const long long nStored = static_cast<long long>(vTable.size());
    // The tail tag follows the stored bytes directly; when the extent is larger than the
    // table (the free list shrank once the extent was cut out of it), its last bytes carry
    // nothing. Readers find the tail tag at the stored count after the head tag.
    _CMemFile table(vTable.data(), nStored);
    _CExtentTag xTag;
    xTag.nHeadKind = xTag.nTailKind = tagRecycle;
    xTag.nHeadValue = 0;
    xTag.nTailValue = -1;
    if (_writeDataAt(table, int(nStored), xTable, xTag) != nStored)
        return -45;
    // The rest of the extent is zeroed: an extent taken at the end of the data must be in
    // the file to its last byte, or the next open would cut the data area short there.
    const int T = getTagSize();
    const long long nRest = static_cast<long long>(xTable.m_nLength) - 2 * T - nStored;
    if (nRest > 0) {
        _CConstReadStream zeros(nRest, '\0');
        if (!seekTo(xTable.m_nPosition + 2 * T + nStored) ||
            _CStream::copy(zeros, *m_pStream, nRest, int(std::min<long long>(nRest, 1048576)),
                           kFlushComplete) != nRest)
            return -45;
    }
    if (isValid(xPrevious)) {
        // The previous table stays protected (and is listed so in the new table) until a
        // header that no longer points to it is written.
        m_xHeader.addParam(_CStgDescriptor::paramExtentCount, -1);
        m_xHeader.addParam(_CStgDescriptor::paramExtentSize, -xPrevious.m_nLength);
    }
    m_xHeader.m_xRecycleExtent = xTable;
    m_xHeader.setParam(_CStgDescriptor::paramRecycleSize, nStored);
    return 0;
}

void _CStorage::_commitRecycle()
{
    if (!m_pRecycle)
        return;
    (void)m_pRecycle->commit();
    const _CExtent xTable = m_xHeader.m_xRecycleExtent;
    if (isInsideData(xTable))
        m_pRecycle->protectExtent(xTable);
    m_pRecycle->merge(xTable);
}

int _CStorage::_commit()
{
    _dropTableCopy(); // the tables read after a commit come from the container
    if (m_pStream == nullptr)
        return -1;
    if (m_bReadOnly)
        return -2;
    if (!m_bChanged && !(m_pRecycle && m_pRecycle->isChanged()))
        return 1;
    // An extent both protected and reallocatable would make the free list's commit fail
    // and leave space the new header references reusable: it stays protected only.
    if (m_pRecycle) {
        std::vector<_CExtent> vOverlap;
        for (const _CExtent& x : m_pRecycle->getProtected())
            if (m_pRecycle->getReallocatable().count(x))
                vOverlap.push_back(x);
        for (const _CExtent& x : vOverlap)
            (void)m_pRecycle->remove(x);
    }
    const int nTable = _writeRecycleTable();
    if (nTable < 0)
        return nTable;
    // The header is built in memory and written in one write: a write that fails leaves
    // the previous header whole, so the previous committed state stays the valid one.
    _CMemFile xImage;
    if (!m_xHeader.saveToStream(xImage) || xImage.getStoredLength() != _CStgDescriptor::kHeaderSize)
        return -42;
    // Everything the new header points to reaches the medium before the header does: a
    // power loss in between then leaves the old header over the old, untouched state.
    if (!m_pStream->flush(kFlushMedium))
        return -42;
    if (!m_pStream->seek(m_nBase, whenceBegin))
        return -80;
    if (m_pStream->write(xImage.getData(), _CStgDescriptor::kHeaderSize) != _CStgDescriptor::kHeaderSize)
        return -42;
    // And the header itself, before the space it no longer references is reused.
    if (!m_pStream->flush(kFlushMedium))
        return -42;
    m_bChanged = false;
    _commitRecycle();
    return 0;
}

// --- chains --------------------------------------------------------------------------

int _CStorage::_streamIn(_CStream& source, int nCount, _CExtent& xOut)
{
    if (!canWrite() || nCount < 1)
        return -1;
    _CExtent x;
    if (!_alloc(nCount, x))
        return -1;
    if (_writeDataAt(source, nCount, x, _CExtentTag()) == nCount) {
        xOut = x;
        m_bChanged = true;
        return nCount;
    }
    (void)trashExtents(_CExtents{x}, false);
    return -1;
}

long long _CStorage::_streamIn(_CStream& source, long long nCount, _CExtents& vOut)
{
    if (!canWrite() || nCount < 1)
        return -1;
    _CExtents vChain;
    if (_alloc(nCount, vChain) < 1)
        return -1;
    const int T = getTagSize();
    long long nWritten = 0;
    bool bFailed = false;
    for (size_t i = 0; i < vChain.size(); ++i) {
        const _CExtent& x = vChain[i];
        const int nPayload = x.m_nLength - 2 * T;
        _CExtentTag xTag;
        xTag.nHeadValue = i == 0 ? -1 : vChain[i - 1].m_nPosition;
        xTag.nTailValue = i + 1 == vChain.size() ? -1 : vChain[i + 1].m_nPosition;
        if (_writeDataAt(source, nPayload, x, xTag) != nPayload) {
            bFailed = true;
            break;
        }
        nWritten += nPayload;
    }
    if (!bFailed && nWritten == nCount) {
        vOut = vChain;
        m_bChanged = true;
        return nCount;
    }
    (void)trashExtents(vChain, true);
    return -1;
}

long long _CStorage::streamIn(_CStream& source, long long nCount, _CExtents& vOut, bool bSingle)
{
    if (!bSingle) {
        _CExtents vChain;
        if (_streamIn(source, nCount, vChain) != nCount)
            return -1;
        vOut = vChain;
        return nCount;
    }
    // One extent holds at most 2 GiB less its tags: a larger single store is refused
    // rather than truncated.
    if (nCount < 1 || nCount > INT_MAX - 2 * kTagSize)
        return -1;
    _CExtent x;
    if (_streamIn(source, int(nCount), x) != nCount)
        return -1;
    vOut.push_back(x);
    return nCount;
}

} // namespace kestrow_qsf5
