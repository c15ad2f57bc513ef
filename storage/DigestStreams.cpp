// Adler-32, SHA-1 and SHA-2 digest streams.
#include "storage/DigestStreams.h"

#include "storage/Serial.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kestrow_qsf5 {

// Feeds written bytes into a running Adler-32 sum or SHA hash and hands the result back through
// one shared read and seek, which know only digestBytes() and getSize(). Writing leaves the read
// position alone. The SHA streams need an order of calls: writes, then a flush with a mode other
// than kFlushNone, then reads. The Adler-32 stream needs no flush, as its bytes are made anew for
// each read.
int _CDigestStreamBase::read(void* pBuffer, int nCount)
{
    const long long nSize = getSize();
    // The end of the digest gives -1, not 0. A SHA-2 stream that is not ready has size 0 and so
    // ends here too.
    if (!pBuffer || nCount <= 0 || m_nPosition < 0 || m_nPosition >= nSize)
        return -1;
    const int n = int(std::min<long long>(nCount, nSize - m_nPosition));
    std::memcpy(pBuffer, digestBytes() + m_nPosition, size_t(n));
    m_nPosition += n;
    return n;
}

bool _CDigestStreamBase::seek(long long nOffset, _TWhence eOrigin)
{
    const long long nSize = getSize();
    long long nTarget = 0;
    bool bOverflow = false; // a saturated target is clamped like any other
    if (!seekTarget(nOffset, eOrigin, m_nPosition, nSize, &nTarget, &bOverflow))
        return false;
    // With 20 bytes, a target of 25 becomes 20, and the next read returns -1.
    m_nPosition = std::clamp<long long>(nTarget, 0, nSize);
    return true;
}

// --- Adler-32 ---

_CDigestAdler32Stream::_CDigestAdler32Stream(uint32_t nInitial) : m_nValue(nInitial) {}

int _CDigestAdler32Stream::write(const void* pData, int nCount)
{
    if (!pData || nCount < 0)
        return -1;
    // zlib continues from the sum passed in, so the way the data is cut into writes does not
    // matter. A null pointer would make it return 1 and lose the sum, hence the test above.
    m_nValue = uint32_t(adler32(m_nValue, static_cast<const Bytef*>(pData), unsigned(nCount)));
    return nCount;
}

bool _CDigestAdler32Stream::flush(int)
{
    return true;
}

const char* _CDigestAdler32Stream::getName()
{
    return "_CDigestAdler32Stream";
}

const unsigned char* _CDigestAdler32Stream::digestBytes()
{
    putLE(m_aBytes, m_nValue, 4);
    return m_aBytes;
}

// --- SHA-1 ---

_CDigestSha1Stream::_CDigestSha1Stream()
{
    sha1_begin(&m_ctx);
}

_CDigestSha1Stream::~_CDigestSha1Stream() = default;

int _CDigestSha1Stream::write(const void* pData, int nCount)
{
    if (!pData || nCount < 0)
        return -1;
    sha1_hash(static_cast<const unsigned char*>(pData), static_cast<unsigned long>(nCount), &m_ctx);
    return nCount;
}

bool _CDigestSha1Stream::flush(int iMode)
{
    // Only the first finishing flush gives the digest; later ones keep it.
    if (iMode != kFlushNone && !m_bFinished) {
        sha1_end(m_aDigest, &m_ctx);
        m_bFinished = true;
    }
    return true;
}

const char* _CDigestSha1Stream::getName()
{
    return "_CDigestSha1Stream";
}

// --- SHA-2 ---

_CDigestSha2Stream::_CDigestSha2Stream(long nSize)
{
    std::memset(&m_ctx, 0, sizeof(m_ctx));
    // The test for a positive size comes before the cast, which would turn a negative one into a
    // huge value.
    if (nSize > 0 && sha2_begin(static_cast<unsigned long>(nSize), &m_ctx) == 0) {
        // The length comes from the context because nSize may be in bits: 32 and 256 both give 32
        // bytes.
        m_nDigestLen = int(m_ctx.sha2_len);
        m_bReady = true;
    }
}

_CDigestSha2Stream::~_CDigestSha2Stream() = default;

int _CDigestSha2Stream::write(const void* pData, int nCount)
{
    if (!m_bReady || !pData || nCount < 0)
        return -1;
    sha2_hash(static_cast<const unsigned char*>(pData), static_cast<unsigned long>(nCount), &m_ctx);
    return nCount;
}

bool _CDigestSha2Stream::flush(int iMode)
{
    // Without the m_bReady test, sha2_end would run on a context that sha2_begin did not set up.
    if (iMode != kFlushNone && m_bReady && !m_bFinished) {
        sha2_end(m_aDigest, &m_ctx);
        m_bFinished = true;
    }
    return true;
}

const char* _CDigestSha2Stream::getName()
{
    return "_CDigestSha2Stream";
}

} // namespace kestrow_qsf5
