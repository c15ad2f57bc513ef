// Folder tables deflated in pieces that are joined into one zlib stream, with a cache of the
// pieces deflated before.
#include "storage/TablePacker.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace kestrow_qsf5 {

struct _TRawDeflate
{
    z_stream z;
    bool bReady = false;
    _TRawDeflate() { std::memset(&z, 0, sizeof(z)); }
    ~_TRawDeflate()
    {
        if (bReady)
            (void)deflateEnd(&z);
    }
};

namespace {

// Pieces are cut after a record whose first bytes (its version, the length and the start of
// its name) hash to a multiple of kSpread, once the piece holds kLeast bytes, and after
// kMost bytes at the latest: a record changed in place or added or removed moves no cut
// but its own neighbours', so the other pieces come out as they were.
constexpr size_t kLeast = 2048;
constexpr size_t kMost = 32768;
constexpr uint64_t kSpread = 32;
constexpr size_t kHeadBytes = 40;

uint64_t fnv1a(const unsigned char* p, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The level in the zlib header's FLEVEL field (informational only).
unsigned char zlibFlags(int iLevel)
{
    const unsigned nLevel = iLevel <= 1 ? 0u : iLevel <= 5 ? 1u : iLevel == 6 ? 2u : 3u;
    unsigned nFlags = nLevel << 6;
    nFlags += 31 - ((0x78u * 256u + nFlags) % 31);
    return static_cast<unsigned char>(nFlags);
}

} // namespace

_CTablePacker::_CTablePacker() = default;

_CTablePacker::~_CTablePacker() = default;

void _CTablePacker::clear()
{
    m_mPieces.clear();
    m_nCached = 0;
}

bool _CTablePacker::deflatePiece(const unsigned char* p, size_t nCount, int iLevel, std::string& sOut)
{
    if (!m_pZ)
        m_pZ = std::make_unique<_TRawDeflate>();
    z_stream& z = m_pZ->z;
    if (!m_pZ->bReady) {
        // Raw deflate (negative window bits): the zlib header and trailer are the joined
        // stream's, not each piece's.
        if (deflateInit2(&z, iLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        m_pZ->bReady = true;
        m_iLevel = iLevel;
    } else {
        // No history from the piece before: each piece reads without the others.
        if (deflateReset(&z) != Z_OK)
            return false;
        if (m_iLevel != iLevel) {
            if (deflateParams(&z, iLevel, Z_DEFAULT_STRATEGY) != Z_OK)
                return false;
            m_iLevel = iLevel;
        }
    }
    sOut.clear();
    sOut.resize(deflateBound(&z, uLong(nCount)) + 16);
    z.next_in = const_cast<unsigned char*>(p);
    z.avail_in = uInt(nCount);
    z.next_out = reinterpret_cast<unsigned char*>(&sOut[0]);
    z.avail_out = uInt(sOut.size());
    // A sync flush ends the piece on a byte boundary with its blocks complete and none
    // marked last, so that the next piece's blocks can follow it directly.
    const int rc = deflate(&z, Z_SYNC_FLUSH);
    if (rc != Z_OK || z.avail_in != 0 || z.avail_out == 0)
        return false;
    sOut.resize(sOut.size() - z.avail_out);
    return true;
}

const std::string* _CTablePacker::cached(const unsigned char* p, size_t nCount, int iLevel, uint64_t nKey)
{
    const auto it = m_mPieces.find(nKey);
    if (it == m_mPieces.end())
        return nullptr;
    _CPiece& x = it->second;
    // The bytes themselves decide, never the key alone.
    if (x.iLevel != iLevel || x.sBytes.size() != nCount || std::memcmp(x.sBytes.data(), p, nCount) != 0)
        return nullptr;
    x.nUsed = ++m_nUse;
    return &x.sPacked;
}

void _CTablePacker::remember(const unsigned char* p, size_t nCount, int iLevel, uint64_t nKey,
                             const std::string& sPacked)
{
    const size_t nBytes = nCount + sPacked.size();
    if (nBytes > kCacheBytes / 4)
        return;
    if (m_nCached + nBytes > kCacheBytes) {
        // The pieces used longest ago go first, until a quarter of the room is free.
        std::vector<std::pair<uint64_t, uint64_t>> vByUse;
        vByUse.reserve(m_mPieces.size());
        for (const auto& [nKey2, x] : m_mPieces)
            vByUse.emplace_back(x.nUsed, nKey2);
        std::sort(vByUse.begin(), vByUse.end());
        for (const auto& [nUsed, nKey2] : vByUse) {
            if (m_nCached + nBytes <= kCacheBytes * 3 / 4)
                break;
            const auto it = m_mPieces.find(nKey2);
            m_nCached -= it->second.sBytes.size() + it->second.sPacked.size();
            m_mPieces.erase(it);
        }
    }
    _CPiece& x = m_mPieces[nKey];
    m_nCached -= x.sBytes.size() + x.sPacked.size();
    x.sBytes.assign(reinterpret_cast<const char*>(p), nCount);
    x.sPacked = sPacked;
    x.iLevel = iLevel;
    x.nUsed = ++m_nUse;
    m_nCached += nBytes;
}

bool _CTablePacker::pack(const unsigned char* p, size_t nCount, const std::vector<size_t>& vBounds,
                         int iLevel, std::string& sOut, uint32_t& nAdler)
{
    sOut.clear();
    if (iLevel < 1 || iLevel > 9 || (nCount > 0 && !p) || nCount > INT_MAX)
        return false;
    sOut.reserve(nCount / 4 + 64);
    sOut += char(0x78);
    sOut += char(zlibFlags(iLevel));
    std::string sPiece;
    auto fnPiece = [&](size_t nFrom, size_t nTo) {
        if (nTo <= nFrom)
            return true;
        const unsigned char* pFrom = p + nFrom;
        const size_t n = nTo - nFrom;
        const uint64_t nKey = fnv1a(pFrom, n) ^ (uint64_t(n) << 40) ^ uint64_t(iLevel);
        if (const std::string* pPacked = cached(pFrom, n, iLevel, nKey)) {
            sOut += *pPacked;
            ++m_nReused;
            return true;
        }
        if (!deflatePiece(pFrom, n, iLevel, sPiece))
            return false;
        ++m_nDeflated;
        sOut += sPiece;
        remember(pFrom, n, iLevel, nKey, sPiece);
        return true;
    };
    // The first and the last record boundary are always cuts: what lies before the first
    // (a count) and after the last (the statistics, new at every store) change apart from
    // the records.
    const size_t nFirst = vBounds.empty() ? 0 : vBounds.front();
    const size_t nLast = vBounds.empty() ? 0 : vBounds.back();
    size_t nStart = 0, nPrev = 0;
    for (size_t nBound : vBounds) {
        if (nBound <= nPrev || nBound > nCount)
            continue;
        const size_t nHead = std::min(kHeadBytes, nBound - nPrev);
        const bool bCut = nBound == nFirst || nBound == nLast ||
                          (nBound - nStart >= kLeast && fnv1a(p + nPrev, nHead) % kSpread == 0) ||
                          nBound - nStart >= kMost;
        nPrev = nBound;
        if (!bCut)
            continue;
        if (!fnPiece(nStart, nBound)) {
            sOut.clear();
            return false;
        }
        nStart = nBound;
    }
    if (!fnPiece(nStart, nCount)) {
        sOut.clear();
        return false;
    }
    // The last block: empty, fixed codes, marked last; then the Adler-32 of all the bytes.
    sOut += char(0x03);
    sOut += char(0x00);
    nAdler = uint32_t(adler32(1L, nCount ? p : Z_NULL, uInt(nCount)));
    for (int i = 3; i >= 0; --i)
        sOut += char((nAdler >> (8 * i)) & 0xFF);
    return true;
}

} // namespace kestrow_qsf5
