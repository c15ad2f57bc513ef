// The space layer of an open container: its stream, base offset, header and free list, and
// the operations that lay out, read, rewrite, allocate, trash and release extents.
#pragma once

#include "storage/ExtentTag.h"
#include "storage/FilterStreams.h"
#include "storage/LiveExtents.h"
#include "storage/Recycle.h"
#include "storage/StgDescriptor.h"
#include "storage/TablePacker.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrow_qsf5 {

class _CRandomAccessStream;

// Positions are relative to the base offset: container byte p is stream byte base + p.
// Operations report failure by their result (false, -1); no exception leaves them.
class _CStorage
{
public:
    static constexpr int kTagSize = 14;
    static constexpr int kSuperBlockSize = 44;
    static constexpr int kMaxEndExtentPayload = 4194304; // chain growth at the end, per extent
    static constexpr int kTableSlack = 64; // room a recycle table is given when it grew on storing
    // A chain is readable only within its first 2^31 - 1 stored bytes (positions inside a
    // chain are signed 32-bit in the format): no chain is written longer.
    static constexpr long long kMaxChainBytes = 2147483647;

    // The stream is not owned and must outlive the storage. A new storage carries the
    // default header and is marked changed (a new container is written on its first commit).
    _CStorage(_CRandomAccessStream* pStream, long long nBase, bool bReadOnly);
    ~_CStorage();
    _CStorage(const _CStorage&) = delete;
    _CStorage& operator=(const _CStorage&) = delete;

    _CRandomAccessStream* getStream() const { return m_pStream; }
    long long getBase() const { return m_nBase; }
    bool isReadOnly() const { return m_bReadOnly; }
    bool isChanged() const { return m_bChanged; }
    void setChanged(bool bChanged) { m_bChanged = bChanged; }
    _CStgDescriptor& getHeader() { return m_xHeader; }
    const _CStgDescriptor& getHeader() const { return m_xHeader; }
    // The deflate state the writes until the next commit share (the commit ends it).
    _CDeflaterCache& deflaters() { return m_xDeflaters; }
    // The inflate state the reads of tables and contents share while the storage is open.
    _CInflaterCache& inflaters() { return m_xInflaters; }
    // The packer of large folder tables, with the pieces it deflated while the storage is open.
    _CTablePacker& tablePacker() { return m_xTablePacker; }
    // The free list; null until _loadRecycle created it.
    _CRecycle* getRecycle() const { return m_pRecycle.get(); }
    // 14 when header flag bit 0 is set, else 0.
    int getTagSize() const { return m_xHeader.getTagSize(); }
    // True when the extent is valid and lies wholly within the data area (parameter 1 to
    // parameter 2), computed without overflow.
    bool isInsideData(const _CExtent& xExtent) const;
    // Damaged: a record read from the container claims space outside its data area (a data
    // end recorded too low, or a broken record), or space the stored free list calls free,
    // or that free list lists space outside the data, over the header or twice. Reading
    // goes on; allocation and commits are refused, so that nothing is written over bytes a
    // live entry may own.
    bool isDamaged() const { return m_nDamage != 0; }
    // What the damage found so far is, as bits: the free list (it lists space outside the
    // data, over the header, twice, over its own table, or space a record read claims), or a
    // record read that claims space outside the data area.
    enum : int { damageFreeSpace = 1, damageOutsideData = 2 };
    int damage() const { return m_nDamage; }
    // Who is told, at that moment, of each kind of damage when it is first found (empty:
    // nobody); it is called in the middle of the read or the allocation that found it.
    void setDamageListener(std::function<void(int nKind)> fn) { m_fnDamage = std::move(fn); }
    // Lets go of the free list, for a container that goes on in a copy of its stream after
    // its free list was found damaged: nothing the stored table lists, and nothing freed
    // before, nor the stored table's own extent, is handed out again (that space stays
    // unused), and the extents handed out since the last commit stay as they are; the next
    // commit stores the list as it is then. The free list's damage is then no more. 0 when
    // the container is sound; -33 (nothing changed) while a record claims space outside the
    // data; -2 on a read-only storage.
    int dropFreeList();
    // Marks the storage damaged when one of the extents, as read from a record, claims
    // space (a position of 0 or more, a length above 0) outside the data area, or space the
    // free list holds (once the free list is loaded; before, its load checks the records
    // read so far). Every record read from a table passes here.
    void checkRecordExtents(const _CExtents& vExtents);
    // The data end the header on disk records, when open lowered the one in use to the
    // bytes the stream holds: free extents between the two are dropped as nothing, those
    // beyond it are damage.
    void setStoredDataEnd(long long nEnd) { m_nStoredDataEnd = nEnd; }
    // What the folder tree knows of the extents in use (null: nothing bound, the free list
    // is taken as read once its own checks pass). Not owned; unbound before it goes.
    void setLiveExtentSource(_CLiveExtentSource* pSource) { m_pLiveSource = pSource; }

    // The most stored bytes one chain may take: kMaxChainBytes. Tests lower it so that
    // the refusal can be met without writing 2 GiB; the product never changes it.
    long long chainLimit() const { return m_nChainLimit; }
    void setChainLimit(long long nBytes) { m_nChainLimit = nBytes; }

    // --- tags, super blocks and positional data ---
    static bool _writeExtentTag(_CStream& stream, int8_t nKind, int64_t nValue);
    static bool _verifyExtentTag(_CStream& stream, int8_t nKind, int64_t nValue);
    // Adler-32 of the value's 16 lowercase hex digits (high half first).
    static uint32_t _checksumOfUint64(uint64_t nValue);
    bool _writeSuperBlock(const _CExtent& xExtent);
    bool _verifySuperBlock(const _CExtent& xExtent) const;
    // Writes nCount bytes of the source into one extent framed by the tags; nCount or -1.
    int _writeDataAt(_CStream& source, int nCount, const _CExtent& xExtent, const _CExtentTag& xTag);
    // Rewrites every head and tail tag of a chain so that its extents point at each other.
    bool _writeExtentBidiLinks(const _CExtents& vChain);
    // Reads up to nCount payload bytes at a logical position of the chain (64-bit, so a
    // chain is readable beyond 2 GiB); bytes read, or -1 for bad arguments.
    int _readDataAt(void* pBuffer, int nCount, const _CExtents& vChain, long long nPosition) const;
    // While a window is open, _readDataAt takes small reads from a copy of the stretch of
    // the container around them: a walk over many small chains (the folder tables at open)
    // then reads the container in a few large pieces instead of a seek and a read per chain.
    // Nothing may write to the container while it is open; closing it frees the copy.
    void _openReadWindow();
    void _closeReadWindow();
    // Reads the first nCount payload bytes of a folder table's chain. While the table copy
    // is held (_holdTableCopy), a small one comes from a copy of the stretch of the
    // container around it that is kept from one such read to the next: a walk down a branch
    // reads its tables one call after another, and the tables a commit wrote lie side by
    // side (a branch's children before it, so a walk down it reads them backwards).
    // bFromCopy tells whether the bytes came from a copy kept from before this read. The
    // copy goes with every write of this storage into an extent, every cut of the
    // container's end and every commit (_dropTableCopy), so what a read takes from it is
    // what the container holds, unless another program wrote to the file; whoever reads a
    // table through it checks what it got (as every table read is checked) and, when that
    // fails and bFromCopy is set, drops the copy and reads the table from the container.
    // Otherwise, and with the read window open, this is _readDataAt.
    int _readTableAt(void* pBuffer, int nCount, const _CExtents& vChain, bool& bFromCopy) const;
    void _dropTableCopy() const;
    // Holds the table copy (bHold) or lets one hold go; the copy goes with the last hold.
    void _holdTableCopy(bool bHold);
    // Overwrites payload bytes in place; never extends the chain. Bytes written, or -1.
    int _rewriteDataAt(_CStream& source, int nCount, const _CExtents& vChain, long long nPosition) const;
    bool _wipeExtentTag(const _CExtent& xExtent);

    // --- allocation and the free list ---
    // Creates the free list on first use and fills it from the stored table (read errors
    // leave what could be read); true once it exists. The table is checked against the data
    // area, itself and the records read so far (damage, see isDamaged); while some folder
    // table is unread, what it lists is held unproven and not handed out.
    bool _loadRecycle();
    // The statistics of the free list: the count of extents, or their bytes, of the
    // reallocatable (with the unproven), rewritable or protected set. Before the list is
    // needed they come from a scan of the stored table, which builds no list; -1 on failure.
    enum : int { freeReallocatable = 0, freeRewritable = 1, freeProtected = 2 };
    long long freeFigure(int iWhich, bool bSize);
    // Makes the unproven free extents usable when the records of every folder table have
    // been checked against them (see _CLiveExtentSource) and no damage was found.
    void _proveFreeList();
    // The stored free extents are held apart while unproven, and a proof (_CFolderTree's
    // walk) reads every folder table not read yet: it costs what those tables hold, whatever
    // it wins. So stores take space freed since the open or at the data end until a proof is
    // worth that: it is wanted (and stays so, while the extents are unproven and no damage is
    // found) once the space it would let the file use reaches the stored table bytes it reads
    // (the tree's proofCost), or a sixteenth of the data, whichever is less, and at once when
    // it reads less than kCheapProof bytes. That space is the unproven bytes, once a store had
    // to go to the data end, and the free space at the end it would let a commit cut
    // (heldTailBytes).
    static constexpr long long kCheapProof = 32768;
    bool isProofWanted() const;
    // The free space at the end alone is worth a proof: it is made before a store would take
    // space past that free space, and by a commit before it cuts the end (proveHeldTail).
    bool isTailProofWanted() const;
    // Proves the stored free list through the live-extent source when isTailProofWanted; true
    // when that made it free (no damage found).
    bool proveHeldTail();
    // The free space at the end of the data that a cut cannot release while the stored free
    // extents are held apart: from where a cut stops (now, or once the protected extents are
    // free after the next header) down to where it would stop if they were free.
    long long heldTailBytes() const;
    // One extent for nSize payload bytes, from the free list or at the data end.
    bool _alloc(int nSize, _CExtent& xOut);
    // A chain for nSize payload bytes appended to vOut; the count of extents appended,
    // 0 for 0, -1 for a negative size.
    int _alloc(long long nSize, _CExtents& vOut);
    // New space at the data end, after a super block when one is due.
    bool _allocAtEnd(int nSize, _CExtent& xOut);
    // Frees extents (wiping those handed out since the last commit when bWipe is set);
    // the number freed, -1 on a read-only storage.
    int trashExtents(const _CExtents& vExtents, bool bWipe);
    bool _wipeExtentData(const _CExtent& xExtent);
    // Releases free space and super blocks at the end of the data; the bytes released.
    long long _shrinkToFit();
    bool _getReleasableExtent(_CExtent& xOut, bool& bIsSuperBlock);

    // --- commit of the space layer ---
    // Stores the free list when it changed (before the header is written): 0, or -43 (not
    // serialisable), -44 (no extent), -45 (write failed).
    int _writeRecycleTable();
    // After a header was saved: protected extents become reusable, the table is protected.
    void _commitRecycle();
    // Writes the recycle table and the header: 1 nothing to write, 0 done, -1 no stream,
    // -2 read-only, -43/-44/-45 table, -80 seek, -42 header. Does not shrink the stream.
    int _commit();

    // --- chains ---
    // nCount bytes of the source into new extents (one when bSingle): nCount or -1.
    // With bSingle the extent is appended to vOut; otherwise vOut is replaced by the chain.
    long long streamIn(_CStream& source, long long nCount, _CExtents& vOut, bool bSingle);
    int _streamIn(_CStream& source, int nCount, _CExtent& xOut);
    long long _streamIn(_CStream& source, long long nCount, _CExtents& vOut);

private:
    // Records damage of that kind, telling the listener when the kind is new.
    void markDamaged(int nKind);
    bool canWrite() const { return m_pStream != nullptr && !m_bReadOnly; }
    // Positions the stream at container byte nPosition; false when it cannot be addressed.
    bool seekTo(long long nPosition) const;
    // As seekTo, but only within the stream's current size: reading code never makes a
    // stream grow by seeking to a position taken from damaged data.
    bool seekInside(long long nPosition) const;
    // Calls fnRead with the stored recycle table's bytes (inflated when the header says it
    // is packed) and returns what it returns; false when there is no table to read.
    bool _readStoredRecycle(const std::function<bool(_CStream&)>& fnRead);
    // The figures of a plain stored table as _loadRecycle would leave them (see
    // _CRecycle::scanStored); nothing when the table is not plain or is damage, which
    // _loadRecycle is then left to find.
    struct _CFreeFigures
    {
        _CRecycle::_CFigures v[3];
    };
    std::optional<_CFreeFigures> _storedFreeFigures();
    // The least the space a proof wins must be for it to be worth its cost (isProofWanted).
    long long proofThreshold() const;
    // Size of the super block that allocation reserves (44 with both tag flags, else 0).
    int superBlockReserve() const;
    // A read of _readDataAt through the open window: as seekInside and a read of the stream.
    int readThroughWindow(long long nPosition, unsigned char* pOut, int nCount) const;

    // Cache: docs/caches.md, read window.
    // The read window: the bytes from container byte nStart on, and how large the next copy
    // is made (doubled while copies serve several reads, back to the smallest when not).
    struct _CReadWindow
    {
        bool bOpen = false;
        std::vector<unsigned char> vBytes;
        long long nStart = -1;
        int nLength = 0;
        int nServed = 0;
        int nNextSize = 0;
    };
    mutable _CReadWindow m_xWindow;
    // Cache: docs/caches.md, table copy.
    // The stretch of the container _readTableAt read last (the first nLength bytes of vBytes,
    // from container byte nStart on; none while nStart is -1), and the container byte of the
    // read that made it.
    struct _CTableCopy
    {
        std::vector<unsigned char> vBytes;
        long long nLength = 0;
        long long nStart = -1;
        long long nMissAt = -1;
    };
    mutable _CTableCopy m_xTableCopy;
    int m_nTableCopyHolds = 0;

    _CRandomAccessStream* m_pStream;
    long long m_nBase;
    bool m_bReadOnly;
    bool m_bChanged = true;
    int m_nDamage = 0;
    std::function<void(int)> m_fnDamage;
    long long m_nStoredDataEnd = -1;
    // Cache: docs/caches.md, unproven free space (these two).
    // An allocation went to the data end while stored free extents were unproven.
    bool m_bGrewWhileUnproven = false;
    // The proof was found worth its cost (isProofWanted).
    mutable bool m_bProofDue = false;
    _CLiveExtentSource* m_pLiveSource = nullptr;
    long long m_nChainLimit = kMaxChainBytes;
    _CStgDescriptor m_xHeader;
    std::unique_ptr<_CRecycle> m_pRecycle;
    // Cache: docs/caches.md, stored free figures.
    // The stored table's figures while the free list is not built (freeFigure).
    std::optional<_CFreeFigures> m_oStoredFree;
    // Cache: docs/caches.md, zlib states.
    _CDeflaterCache m_xDeflaters;
    _CInflaterCache m_xInflaters;
    // Cache: docs/caches.md, table pieces.
    _CTablePacker m_xTablePacker;
};

} // namespace kestrow_qsf5
