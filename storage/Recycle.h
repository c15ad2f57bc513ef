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
// Besides them, extents read from a stored table are held apart as unproven while the space
// layer cannot yet tell that no extent in use overlaps them (see holdUnproven): they are
// stored again as reallocatable, but never handed out, coalesced or released.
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
    // pvBounds, when given, receives the stream offsets where each count and each extent
    // end (where a packer may cut the table, see _CTablePacker).
    void saveToStream(_CStream& stream, std::vector<size_t>* pvBounds = nullptr) const;
    // What a load found wrong with the stored table: extents listed outside the data (below
    // nDataStart, over the header, or past the data end the header records) or overlapping
    // one another. Such a table is damage: none of it may ever be handed out.
    struct _CLoadCheck
    {
        bool bOutside = false;
        bool bOverlap = false;
        bool damaged() const { return bOutside || bOverlap; }
    };
    // Reads a stored table into the sets (no flags touched). Returns true when the table
    // was read completely; on failure the sets keep what was read so far. Only extents that
    // lie within nDataStart to nDataEnd are taken. Those between nDataEnd and nStoredEnd
    // (the data end the header records, when the stream was found shorter) are dropped as
    // nothing: a file whose end was cut before a commit recorded it lists them soundly. An
    // extent with a length of 0 or less names no space and is dropped; any other extent
    // outside, or two that overlap (an extent listed in both sets alike excepted), is told
    // in pCheck.
    bool loadFromStream(_CStream& stream, long long nDataStart = 0, long long nDataEnd = kMaxPosition,
                        long long nStoredEnd = -1, _CLoadCheck* pCheck = nullptr);

    // The count and bytes of a set of extents, as the statistics tell them.
    struct _CFigures
    {
        long long nCount = 0;
        long long nSize = 0;
    };
    // Reads a stored table into vFree (both sets, in position order) without building the
    // sets; true only for a plain table: complete, each set in ascending order, every
    // extent within nDataStart to nDataEnd and none overlapping another. Anything else is
    // for loadFromStream to take apart.
    static bool scanStored(_CStream& stream, long long nDataStart, long long nDataEnd,
                           std::vector<_CExtent>& vFree);
    // What merge makes of extents in position order (none of them held out): its count of
    // extents and their bytes.
    static _CFigures mergedFigures(const std::vector<_CExtent>& vFree);
    // Whether an extent of vFree (as scanStored gives it: in position order, none
    // overlapping another) shares a byte with x.
    static bool overlapsScanned(const std::vector<_CExtent>& vFree, const _CExtent& x);

    // Moves every reallocatable extent into the unproven set: what was just read from a
    // stored table while the extents in use are not all known.
    void holdUnproven();
    // Makes the unproven extents reallocatable (and coalesces, holding out xExclude): every
    // extent in use has been checked against them.
    void proveAll(const _CExtent& xExclude);
    // True when some byte of the extent is free: in the reallocatable, protected or unproven
    // set. A record naming such space is damage (or the free list is).
    bool overlapsFree(const _CExtent& xExtent) const;
    // True when an extent of the reallocatable or protected set other than one starting at
    // xExtent's position overlaps it.
    bool overlapsFreeApartFrom(const _CExtent& xExtent) const;

    const _CExtentSet& getReallocatable() const { return m_setRealloc; }
    const _CExtentSet& getProtected() const { return m_setProtected; }
    const _CExtentSet& getRewritable() const { return m_setRewrite; }
    const _CExtentSet& getUnproven() const { return m_setUnproven; }
    // The bytes of the unproven set.
    long long unprovenBytes() const { return m_nUnprovenBytes; }
    // The reallocatable extents as the stored table lists them: the reallocatable and the
    // unproven set together.
    _CExtentSet storedReallocatable() const;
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
    // Cache: docs/caches.md, unproven free space (these two).
    _CExtentSet m_setUnproven;
    long long m_nUnprovenBytes = 0;
    // Cache: docs/caches.md, free list's merge state (these four).
    _CExtentFitIndex m_xFit;            // the reallocatable set, indexed by length
    std::vector<long long> m_vUnmerged; // reallocatable positions inserted since the last merge
    bool m_bAllUnmerged = true;         // the whole set must be walked at the next merge
    _CExtent m_xLastExclude;            // the exclude of the last merge
    int m_nTagSize;
    bool m_bChanged = false;
};

} // namespace kestrow_qsf5
