// Deflating a large folder table so that storing it again after a small change costs what
// changed: the table is cut into pieces at record boundaries, each piece is deflated on its
// own, and the pieces are joined into one ordinary zlib stream (RFC 1950), which any
// inflater reads as it reads a table deflated in one go. A piece whose bytes were deflated
// before (at the same level) is taken from a cache instead of being deflated again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrow_qsf5 {

struct _TRawDeflate;

class _CTablePacker
{
public:
    // Tables shorter than this are deflated in one go: the pieces would gain nothing.
    static constexpr size_t kPiecesFrom = 32768;
    // What the cache keeps (the pieces' bytes and their deflated forms) at most.
    static constexpr size_t kCacheBytes = 8u << 20;
    // The highest deflate level a table (a folder table, the recycle table) is stored with:
    // a table is records alike in their shape, and above zlib's default level the search for
    // matches among them costs many times as much for a few per cent.
    static constexpr int kTableLevel = 6;

    _CTablePacker();
    ~_CTablePacker();
    _CTablePacker(const _CTablePacker&) = delete;
    _CTablePacker& operator=(const _CTablePacker&) = delete;

    // Deflates the nCount bytes at p (level 1 to 9) into sOut as one zlib stream. vBounds
    // holds offsets where records end, ascending (the pieces are cut only there); nAdler
    // receives the Adler-32 of the bytes. False when deflating fails (sOut is then empty).
    bool pack(const unsigned char* p, size_t nCount, const std::vector<size_t>& vBounds, int iLevel,
              std::string& sOut, uint32_t& nAdler);
    void clear();

    // The pieces deflated and taken from the cache by every pack so far (for the tests).
    size_t deflatedSoFar() const { return m_nDeflated; }
    size_t reusedSoFar() const { return m_nReused; }

private:
    struct _CPiece
    {
        std::string sBytes;
        std::string sPacked;
        int iLevel = 0;
        uint64_t nUsed = 0;
    };
    // The deflated form of one piece, ending byte-aligned and not final (a sync flush).
    bool deflatePiece(const unsigned char* p, size_t nCount, int iLevel, std::string& sOut);
    const std::string* cached(const unsigned char* p, size_t nCount, int iLevel, uint64_t nKey);
    void remember(const unsigned char* p, size_t nCount, int iLevel, uint64_t nKey,
                  const std::string& sPacked);

    std::unique_ptr<_TRawDeflate> m_pZ; // a raw deflate state, reset for every piece
    int m_iLevel = -1;
    // Cache: docs/caches.md, table pieces.
    std::unordered_map<uint64_t, _CPiece> m_mPieces;
    size_t m_nCached = 0;
    uint64_t m_nUse = 0;
    size_t m_nDeflated = 0;
    size_t m_nReused = 0;
};

} // namespace kestrow_qsf5
