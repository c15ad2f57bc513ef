// The in-memory free list of a container: reallocatable, protected and rewritable extents,
// their allocation rules, coalescing, and the byte form of the stored recycle table
// (described in docs/storage-format.md).
#pragma once

#include "storage/ExtentFitIndex.h"
#include "storage/Serial.h"

#include <vector>

namespace kestrow_qsf5 {

// The three sets, each ordered by position with at most one extent per position:
// - reallocatable: free extents that allocation may hand out;
// - protected: freed since the last commit while the committed state may still reference
//   them (and the extent of the stored table); never handed out, never wiped;
// - rewritable: handed out since the last commit; freeing one makes it reallocatable at once.
class _CRecycle
{
public:
    static constexpr int kMergeLimit = 1048576 + 64; // longest coalesced extent
    static constexpr int kFitLeftover = 1048576;     // leftover a best fit may leave
    static constexpr int kGoodLeftover = 524288;     // leftover that ends the walk
    static constexpr int kMaxCandidates = 6;
    static constexpr long long kMaxPosition = 1ll << 62; // highest position a table may list

    // nTagSize: 14 when extents carry tags, else 0.
    explicit _CRecycle(int nTagSize);

    // Frees an extent: into reallocatable when it was handed out since the last commit,
    // else into protected. False for an invalid extent or a position already there.
    bool insert(const _CExtent& xExtent);
    // Takes an extent out of reallocatable (and rewritable); false when not reallocatable.
    bool remove(const _CExtent& xExtent);
    // Moves an extent from reallocatable (if there) into protected; a longer reallocatable
    // extent at its position keeps the rest beyond it reallocatable. True when newly inserted.
    bool protectExtent(const _CExtent& xExtent);
    // Makes protected extents reallocatable and empties rewritable; false (nothing changed)
    // when a protected position is already reallocatable.
    bool commit();
    // Coalesces neighbouring reallocatable extents up to kMergeLimit bytes, holding out the
    // extent at xExclude; returns the number of joins.
    int merge(const _CExtent& xExclude);
    // One extent for nSize payload bytes (best fit with limits); the chosen extent is split
    // when the rest can still carry payload.
    bool alloc(int nSize, _CExtent& xOut, const _CExtent& xExclude);
    // A chain for nSize payload bytes, first fit in position order with splitting; appends
    // to vOut and returns the payload covered.
    long long alloc(long long nSize, _CExtents& vOut, const _CExtent& xExclude);
    // Records an extent as handed out since the last commit; always true.
    bool _insertToRewrite(const _CExtent& xExtent);

    // The stored table: version 1, the reallocatable set, the protected set. Throws the
    // serialisation exceptions on a short write.
    void saveToStream(_CStream& stream) const;
    // Reads a stored table into the sets (no flags touched). Returns true when the table
    // was read completely; on failure the sets keep what was read so far. Extents that are
    // not valid (position below 0 or length not above 0), that start below nDataStart, end
    // past nDataEnd or start above kMaxPosition are dropped: a damaged table must never
    // hand out the header or space beyond the data.
    bool loadFromStream(_CStream& stream, long long nDataStart = 0, long long nDataEnd = kMaxPosition);

    const _CExtentSet& getReallocatable() const { return m_setRealloc; }
    const _CExtentSet& getProtected() const { return m_setProtected; }
    const _CExtentSet& getRewritable() const { return m_setRewrite; }
    bool isRewritable(long long nPosition) const;
    int getTagSize() const { return m_nTagSize; }
    bool isChanged() const { return m_bChanged; }
    void setChanged(bool bChanged) { m_bChanged = bChanged; }

private:
    void reallocInsert(const _CExtent& xExtent);
    void reallocErase(_CExtentSet::iterator it);

    _CExtentSet m_setRealloc;
    _CExtentSet m_setProtected;
    _CExtentSet m_setRewrite;
    _CExtentFitIndex m_xFit;            // the reallocatable set, indexed by length
    std::vector<long long> m_vUnmerged; // reallocatable positions inserted since the last merge
    bool m_bAllUnmerged = true;         // the whole set must be walked at the next merge
    _CExtent m_xLastExclude;            // the exclude of the last merge
    int m_nTagSize;
    bool m_bChanged = false;
};

} // namespace kestrow_qsf5
