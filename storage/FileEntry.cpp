// File records, names and hints, and the contents writer and reader: every stored byte
// sequence is a 28-byte content prefix followed by the (deflated, possibly scrambled)
// bytes, summed with Adler-32.
#include "storage/FileEntry.h"

#include "storage/DigestStreams.h"
#include "storage/FilterStreams.h"
#include "storage/FolderEntry.h"
#include "storage/HashVal.h"
#include "storage/StgAccessStream.h"
#include "storage/StgAppendStream.h"
#include "storage/Storage.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kestrow_qsf5 {

namespace {

constexpr unsigned kFilterBuffer = 65536;
// Stored contents up to this size (with their prefix) are read in one piece.
constexpr int kOneRead = 262144;

// The deflate or inflate buffer for an entry of nCount bytes (unknown: -1). Folder tables
// are a few hundred bytes, and a zero-filled 64 KiB buffer for each would cost more than
// the table; any size works, a smaller one is only drained more often.
unsigned filterBufferFor(long long nCount)
{
    constexpr long long kLeast = 512;
    return nCount >= 0 && nCount < kFilterBuffer ? unsigned(std::max(nCount, kLeast)) : kFilterBuffer;
}

bool supported(const _CQsfPackOpt& x)
{
    return (x.nCompressMethod == _CQsfPackOpt::methodStored ||
            x.nCompressMethod == _CQsfPackOpt::methodDeflate) &&
           (x.nEncryptAlgorithm == _CQsfPackOpt::algorithmNone ||
            x.nEncryptAlgorithm == _CQsfPackOpt::algorithmAuth);
}

// The fields of one content prefix.
struct _CPrefix
{
    _CQsfPackOpt xOpt;
    uint32_t nDigest = 0;
    uint32_t nSalt = 0;
    uint32_t nChecksum = 0;
    int64_t nPackSize = 0;
};

bool writePrefix(_CStream& stream, const char* pszTag, const _CPrefix& x)
{
    try {
        const int nTag = int(std::strlen(pszTag));
        if (stream.write(pszTag, nTag) != nTag)
            throw _CExceptionStreamWrite("_CWriteBytes::vBuf");
        stream << x.xOpt.nCompressMethod << x.xOpt.nCompressLevel << x.xOpt.nEncryptAlgorithm
               << x.xOpt.nEncryptMode << x.nDigest << x.nSalt << x.nChecksum << x.nPackSize;
        return true;
    } catch (...) {
        return false;
    }
}

// Reads a prefix (in one read: a chain read costs a positioning each); false when the tag
// differs or a read is short.
// The prefix in the n bytes at p: false when they are fewer than it takes or do not begin
// with the tag (compared as a text: a zero byte ends it, and the tags hold none).
bool prefixOf(const unsigned char* p, size_t n, const char* pszTag, _CPrefix& x)
{
    const size_t nTag = std::strlen(pszTag);
    if (n < nTag + 24 || std::memcmp(p, pszTag, nTag) != 0)
        return false;
    p += nTag;
    x.xOpt.nCompressMethod = p[0];
    x.xOpt.nCompressLevel = p[1];
    x.xOpt.nEncryptAlgorithm = int8_t(p[2]);
    x.xOpt.nEncryptMode = p[3];
    x.nDigest = uint32_t(getLE(p + 4, 4));
    x.nSalt = uint32_t(getLE(p + 8, 4));
    x.nChecksum = uint32_t(getLE(p + 12, 4));
    x.nPackSize = int64_t(getLE(p + 16, 8));
    return true;
}

bool readPrefix(_CStream& stream, const char* pszTag, _CPrefix& x)
{
    const size_t nWanted = std::strlen(pszTag) + 24;
    std::vector<unsigned char> v(nWanted);
    if (nWanted > INT_MAX || stream.read(v.data(), int(nWanted)) != int(nWanted))
        return false;
    return prefixOf(v.data(), nWanted, pszTag, x);
}

// Passes at most nLimit bytes on and fails any write beyond them, so damaged contents
// cannot inflate to more than their entry claims.
class _CLimitedWriteStream : public _CSequentialWriteOnlyStream
{
public:
    _CLimitedWriteStream(_CStream* pTarget, long long nLimit) : m_pTarget(pTarget), m_nLimit(nLimit) {}
    int write(const void* pData, int nCount) override
    {
        if (nCount > 0 && nCount > m_nLimit - m_nWritten)
            return -1;
        const int n = m_pTarget->write(pData, nCount);
        if (n > 0)
            m_nWritten += n;
        return n;
    }
    bool flush(int iMode) override { return m_pTarget->flush(iMode); }

private:
    _CStream* m_pTarget;
    long long m_nLimit;
    long long m_nWritten = 0;
};

} // namespace

_CExtents _extentsInside(const _CStorage* pStorage, const _CExtents& v)
{
    _CExtents vOut;
    if (!pStorage)
        return vOut;
    const _CStgDescriptor& h = pStorage->getHeader();
    const long long nStart = h.getParam(_CStgDescriptor::paramDataStart);
    const long long nEnd = h.getParam(_CStgDescriptor::paramDataEnd);
    for (const _CExtent& x : v)
        if (x.m_nLength > 0 && x.m_nPosition >= nStart && x.m_nPosition >= 0 && x.m_nPosition <= nEnd &&
            x.m_nLength <= nEnd - x.m_nPosition)
            vOut.push_back(x);
    return vOut;
}

_CFileEntry::_CFileEntry(_CFolderEntry* pParent, const std::string& sName)
    : m_pParent(pParent), m_sName(sName)
{
}

_CFileEntry::_CFileEntry(_CFolderEntry* pParent, const std::string& sName, _CToBeRead x)
    : _CEntry(x), m_pParent(pParent), m_sName(sName)
{
}

_CFileEntry::~_CFileEntry() = default;

bool _CFileEntry::_saveToStream(_CStream& stream) const
{
    try {
        stream << int8_t(1) << m_sName << m_sHint << static_cast<const _CEntry&>(*this);
        return true;
    } catch (...) {
        return false;
    }
}

bool _CFileEntry::_loadFromStream(_CStream& stream)
{
    try {
        int8_t nVersion = 0;
        stream >> nVersion;
        if (nVersion != 1)
            throw _CExceptionBadStreamVersion("Error version number;  _CFileEntry::_loadFromStream();");
        std::string sName, sHint;
        stream >> sName >> sHint;
        _CEntry xRecord{_CEntry::_CToBeRead{}};
        stream >> xRecord;
        m_sName = std::move(sName);
        m_sHint = std::move(sHint);
        assignRecord(std::move(xRecord));
        return true;
    } catch (...) {
        return false;
    }
}

bool _CFileEntry::setHint(const std::string& sHint)
{
    if (!m_pParent || sHint == m_sHint)
        return false;
    m_sHint = sHint;
    m_nModifyTime = _now();
    return true;
}

int _CFileEntry::_setName(const std::string& sName)
{
    if (!m_pParent)
        return -6;
    if (!_checkFileNameValidity(sName))
        return -61;
    if (sName == m_sName)
        return 1;
    const std::string sOldName = m_sName;
    m_sName = sName;
    m_pParent->_childRenamed(this, sOldName);
    return 0;
}

bool _CFileEntry::_writeRecoveryInfo(_CStream& stream, const char* pszTag, const _CQsfPackOpt& xOpt) const
{
    if (!pszTag)
        return false;
    return writePrefix(stream, pszTag, _CPrefix{xOpt, m_nAuthDigest, m_nSalt, m_nChecksum, m_nPackSize});
}

bool _CFileEntry::_readRecoveryInfo(_CStream& stream, const char* pszTag) const
{
    _CPrefix x;
    if (!pszTag || !readPrefix(stream, pszTag, x))
        return false;
    return x.nDigest == m_nAuthDigest && x.nSalt == m_nSalt;
}

long long _CFileEntry::_streamIn(_CStorage* pStorage, _CStream* pSource, const long long& nSize, bool bSingle,
                                 const char* pszTag, const _CQsfPackOpt2& xOpt2)
{
    if (!pStorage || !pSource || !pszTag)
        return -1;
    const _CQsfPackOpt& xOpt = xOpt2.xOpt;
    if (!supported(xOpt) || nSize < -1)
        return -1;
    // Contents stored as they are would pass the chain limit: refused before anything is
    // written. Packed contents are measured as they are stored (the append stream refuses).
    if (xOpt.nCompressMethod != _CQsfPackOpt::methodDeflate && nSize > pStorage->chainLimit() - kPrefixSize)
        return -1;
    _CStgAppendStream xAppend(pStorage, kAppendThreshold, bSingle);
    if (!_writeRecoveryInfo(xAppend, pszTag, xOpt))
        return -1;

    long long nCopied = 0;
    // source -> Adler-32 | [deflate] -> [scramble] -> append stream | byte counter
    _CCountBytesWriteStream xCount;
    _CMultipleWriteStream xOut(&xAppend, &xCount);
    _CDigestAdler32Stream xAdler(1);
    {
        _CDeferredObjsToDelete xFilters;
        _CStream* pPack = &xOut;
        if (xOpt.nEncryptAlgorithm == _CQsfPackOpt::algorithmAuth)
            pPack = xFilters.append(new _CBitXorWriteStream(pPack, kScrambleByte));
        if (xOpt.nCompressMethod == _CQsfPackOpt::methodDeflate)
            pPack = xFilters.append(new _CDeflateWriteStream(pPack, xOpt.nCompressLevel,
                                                             filterBufferFor(nSize), &pStorage->deflaters()));
        _CMultipleWriteStream xTop(&xAdler, pPack);
        if (nSize != 0) {
            nCopied = _CStream::copy(*pSource, xTop, nSize, _CStream::copyBufferFor(nSize), kFlushComplete);
            if (nCopied < 0)
                return -1;
        }
    }
    return takeStored(pStorage, xAppend, pszTag, xOpt2, xAdler.getValue(), xCount.getCount(), nCopied);
}

long long _CFileEntry::_streamInPacked(_CStorage* pStorage, const std::string& sPacked, uint32_t nAdler,
                                       long long nSize, bool bSingle, const char* pszTag,
                                       const _CQsfPackOpt2& xOpt2)
{
    if (!pStorage || !pszTag || nSize < 0)
        return -1;
    const _CQsfPackOpt& xOpt = xOpt2.xOpt;
    if (!supported(xOpt) || xOpt.nCompressMethod != _CQsfPackOpt::methodDeflate)
        return -1;
    _CStgAppendStream xAppend(pStorage, kAppendThreshold, bSingle);
    if (!_writeRecoveryInfo(xAppend, pszTag, xOpt))
        return -1;
    // packed bytes -> [scramble] -> append stream | byte counter
    _CCountBytesWriteStream xCount;
    _CMultipleWriteStream xOut(&xAppend, &xCount);
    {
        _CDeferredObjsToDelete xFilters;
        _CStream* pPack = &xOut;
        if (xOpt.nEncryptAlgorithm == _CQsfPackOpt::algorithmAuth)
            pPack = xFilters.append(new _CBitXorWriteStream(pPack, kScrambleByte));
        const long long nStored = static_cast<long long>(sPacked.size());
        _CMemFile xSource(sPacked.data(), nStored);
        if (_CStream::copy(xSource, *pPack, nStored, _CStream::copyBufferFor(nStored), kFlushComplete) !=
            nStored)
            return -1;
    }
    return takeStored(pStorage, xAppend, pszTag, xOpt2, nAdler, xCount.getCount(), nSize);
}

long long _CFileEntry::takeStored(_CStorage* pStorage, _CStgAppendStream& xAppend, const char* pszTag,
                                  const _CQsfPackOpt2& xOpt2, uint32_t nAdler, long long nPacked,
                                  long long nCopied)
{
    const _CQsfPackOpt& xOpt = xOpt2.xOpt;
    _CExtents vNew;
    if (xAppend.commit(vNew) < 1)
        return -1;

    // The prefix is rewritten with the real values and checked before the old chain goes:
    // if that fails, the store fails and the previous contents stay.
    const _CPrefix xFinal{xOpt, xOpt2.nAuthDigest, m_nSalt, nAdler, nPacked};
    bool bPrefixOk = false;
    {
        _CStgAccessStream xAccess;
        xAccess.open(pStorage, vNew);
        _CMemFile xPrefix;
        _CPrefix xBack;
        bPrefixOk = writePrefix(xPrefix, pszTag, xFinal) && xPrefix.setPosition(0) &&
                    _CStream::copy(xPrefix, xAccess, kPrefixSize, kPrefixSize, kFlushNone) == kPrefixSize &&
                    xAccess.setPosition(0) && readPrefix(xAccess, pszTag, xBack) &&
                    std::memcmp(&xBack.xOpt, &xFinal.xOpt, sizeof(xFinal.xOpt)) == 0 &&
                    xBack.nDigest == xFinal.nDigest && xBack.nSalt == xFinal.nSalt &&
                    xBack.nChecksum == xFinal.nChecksum && xBack.nPackSize == xFinal.nPackSize;
    }
    if (!bPrefixOk) {
        (void)pStorage->trashExtents(vNew, true);
        return -1;
    }
    if (!m_vExtents.empty())
        (void)pStorage->trashExtents(_extentsInside(pStorage, m_vExtents), false);
    m_vExtents = std::move(vNew);
    m_nFileSize = nCopied;
    m_nPackSize = nPacked;
    m_nChecksum = nAdler;
    m_nAuthDigest = xOpt2.nAuthDigest;
    m_xPackOpt = xOpt;
    return nCopied;
}

long long _CFileEntry::_streamOut(_CStorage* pStorage, _CStream* pTarget, const char* pszTag,
                                  const _CHashVal&, bool* pFromCopy) const
{
    if (pFromCopy)
        *pFromCopy = false;
    if (!pStorage || !pTarget || !pszTag)
        return -1;
    if (m_nPackSize <= 0 || m_vExtents.empty())
        return 0;
    if (!supported(m_xPackOpt))
        return -1;
    _CStgAccessStream xAccess;
    xAccess.open(pStorage, m_vExtents);
    // A folder table or a small note comes in one read: every read of the chain positions
    // the file, and the prefix read apart would double that for each table.
    std::unique_ptr<unsigned char[]> pWhole;
    std::unique_ptr<_CMemFile> pWholeView;
    _CStream* pStored = &xAccess;
    if (m_nPackSize <= kOneRead - kPrefixSize) {
        const int nWanted = kPrefixSize + int(m_nPackSize);
        pWhole.reset(new unsigned char[size_t(nWanted)]);
        const int nRead = pFromCopy ? pStorage->_readTableAt(pWhole.get(), nWanted, m_vExtents, *pFromCopy)
                                    : xAccess.read(pWhole.get(), nWanted);
        if (nRead < 0)
            return -1;
        pWholeView = std::make_unique<_CMemFile>(pWhole.get(), nRead);
        pStored = pWholeView.get();
    }
    if (!_readRecoveryInfo(*pStored, pszTag))
        return -1;
    if (xAccess.getSize() - kPrefixSize < m_nPackSize)
        return -1; // the chain cannot hold what the record claims

    // stored bytes -> [unscramble] -> [inflate] -> Adler-32 | target | byte counter
    // Deflated contents: the inflater sums what it puts out (to check the stream's own
    // trailer), the same Adler-32 of the contents; it is not computed a second time.
    const bool bDeflated = m_xPackOpt.nCompressMethod == _CQsfPackOpt::methodDeflate;
    _CDigestAdler32Stream xAdler(1);
    _CCountBytesWriteStream xCount;
    _CMultipleWriteStream xSink(bDeflated ? nullptr : &xAdler, pTarget, &xCount);
    _CLimitedWriteStream xLimit(&xSink, m_nFileSize);
    _CDeferredObjsToDelete xFilters;
    _CStream* pTop = &xLimit;
    _CInflateWriteStream* pInflate = nullptr;
    if (bDeflated) {
        pInflate = new _CInflateWriteStream(pTop, filterBufferFor(m_nFileSize), &pStorage->inflaters());
        pTop = xFilters.append(pInflate);
    }
    if (m_xPackOpt.nEncryptAlgorithm == _CQsfPackOpt::algorithmAuth)
        pTop = xFilters.append(new _CBitXorWriteStream(pTop, kScrambleByte));
    const long long nCopied =
        _CStream::copy(*pStored, *pTop, m_nPackSize, _CStream::copyBufferFor(m_nPackSize), kFlushComplete);
    if (nCopied != m_nPackSize)
        return -1;
    // The scrambler does not pass flushes on, so the inflater is finished here.
    if (pInflate && (!pInflate->flush(kFlushComplete) || !pInflate->isStreamEnd()))
        return -1;
    const uint32_t nChecksum = pInflate ? pInflate->getOutputAdler32() : xAdler.getValue();
    if (nChecksum != m_nChecksum || xCount.getCount() != m_nFileSize)
        return -1;
    return xCount.getCount();
}

long long _CFileEntry::_streamOut(_CStorage* pStorage, std::vector<unsigned char>& vOut, const char* pszTag,
                                  const _CHashVal& xKey, bool* pFromCopy) const
{
    if (pFromCopy)
        *pFromCopy = false;
    if (!pStorage || !pszTag)
        return -1;
    if (m_nPackSize <= 0 || m_vExtents.empty())
        return 0;
    if (!supported(m_xPackOpt))
        return -1;
    // Contents read in one piece that restore to at most kWholeOut bytes go in one step;
    // the rest (and a record claiming more) through the streams, which never hold more
    // than a buffer of what they restore.
    constexpr long long kWholeOut = 1 << 20;
    if (m_nPackSize > kOneRead - kPrefixSize || m_nFileSize < 0 || m_nFileSize > kWholeOut) {
        _CMemFile xMem;
        const long long n = _streamOut(pStorage, &xMem, pszTag, xKey, pFromCopy);
        if (n > 0)
            vOut.assign(xMem.getData(), xMem.getData() + n);
        return n;
    }
    _CStgAccessStream xAccess;
    xAccess.open(pStorage, m_vExtents);
    const int nWanted = kPrefixSize + int(m_nPackSize);
    std::unique_ptr<unsigned char[]> pWhole(new unsigned char[size_t(nWanted)]);
    const int nRead = pFromCopy ? pStorage->_readTableAt(pWhole.get(), nWanted, m_vExtents, *pFromCopy)
                                : xAccess.read(pWhole.get(), nWanted);
    if (nRead < 0)
        return -1;
    _CPrefix xPrefix;
    if (!prefixOf(pWhole.get(), size_t(nRead), pszTag, xPrefix) || xPrefix.nDigest != m_nAuthDigest ||
        xPrefix.nSalt != m_nSalt)
        return -1;
    if (xAccess.getSize() - kPrefixSize < m_nPackSize || nRead != nWanted)
        return -1;
    unsigned char* pStored = pWhole.get() + kPrefixSize;
    const size_t nStored = size_t(m_nPackSize);
    if (m_xPackOpt.nEncryptAlgorithm == _CQsfPackOpt::algorithmAuth)
        for (size_t i = 0; i < nStored; ++i)
            pStored[i] ^= kScrambleByte;
    size_t nOut = 0;
    uint32_t nChecksum = 0;
    if (m_xPackOpt.nCompressMethod == _CQsfPackOpt::methodDeflate) {
        // Room past the size the record claims: zlib restores in its fast loop only while it
        // has that much room left, and what the room takes past the claimed size is refused
        // by the count below.
        constexpr size_t kFastRoom = 320;
        const size_t nRoom = size_t(m_nFileSize) + kFastRoom;
        if (vOut.size() < nRoom)
            vOut.resize(nRoom);
        const bool bEnded =
            _inflateWhole(&pStorage->inflaters(), pStored, nStored, vOut.data(), nRoom, nOut, nChecksum);
        if (!bEnded || (long long)nOut != m_nFileSize)
            return -1;
    } else {
        if (vOut.size() < size_t(m_nFileSize))
            vOut.resize(size_t(m_nFileSize));
        // Stored as they are: more bytes than the record's size are refused as a write past
        // it would be, fewer by the count.
        if ((long long)nStored != m_nFileSize)
            return -1;
        if (nStored > 0)
            std::memcpy(vOut.data(), pStored, nStored);
        nOut = nStored;
        _CDigestAdler32Stream xAdler(1);
        if (nOut > 0 && xAdler.write(vOut.data(), int(nOut)) != int(nOut))
            return -1;
        nChecksum = xAdler.getValue();
    }
    if (nChecksum != m_nChecksum || (long long)nOut != m_nFileSize)
        return -1;
    return (long long)nOut;
}

long long _CFileEntry::optimizeForSize(_CStorage* pStorage)
{
    if (!pStorage)
        return -1;
    if (m_nPackSize <= 0 || m_vExtents.empty())
        return 0;
    _CStgAccessStream xAccess;
    xAccess.open(pStorage, m_vExtents);
    // A record claiming more than its chain holds is damaged: nothing is moved.
    if (xAccess.getSize() - kPrefixSize < m_nPackSize)
        return 0;
    _CStgAppendStream xAppend(pStorage, kAppendThreshold, m_pParent == nullptr);
    const long long nWanted = m_nPackSize + kPrefixSize;
    const long long nCopied =
        _CStream::copy(xAccess, xAppend, nWanted, _CStream::copyBufferFor(nWanted), kFlushNone);
    if (nCopied != nWanted)
        return nCopied < 0 ? 0 : nCopied;
    _CExtents vNew;
    if (xAppend.commit(vNew) < 1)
        return 0;
    (void)pStorage->trashExtents(_extentsInside(pStorage, m_vExtents), false);
    m_vExtents = std::move(vNew);
    return nCopied;
}

void _CFileEntry::_setAncestorsDirty()
{
    if (m_pParent)
        m_pParent->_setDirtyUp();
}

void _CFileEntry::_addAncestorsStat(size_t iIndex, int64_t nDelta)
{
    if (m_pParent)
        m_pParent->_addStatUp(iIndex, nDelta);
}

} // namespace kestrow_qsf5
