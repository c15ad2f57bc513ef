// Digest streams: data goes in by write, the digest comes back by read (Adler-32 least
// significant byte first, SHA big-endian). SHA digests are final after the first flush
// with a mode other than -1.
#pragma once

#include "storage/Sha.h"
#include "storage/Stream.h"

#include <cstdint>

namespace kestrow_qsf5 {

// Common read/seek over a digest buffer of getSize() bytes.
class _CDigestStreamBase : public _CSequentialAccessStream
{
public:
    int read(void* pBuffer, int nCount) override;
    // Origins 0, 1, 2 (size - offset); the target is clamped into 0..size.
    bool seek(long long nOffset, _TWhence eOrigin) override;
    long long getPosition() override { return m_nPosition; }

protected:
    virtual const unsigned char* digestBytes() = 0;

    long long m_nPosition = 0;
};

// Running Adler-32 (zlib's), 4 bytes, readable at any time.
class _CDigestAdler32Stream : public _CDigestStreamBase
{
public:
    explicit _CDigestAdler32Stream(uint32_t nInitial = 1);

    int write(const void* pData, int nCount) override;
    long long getSize() override { return 4; }
    bool flush(int iMode) override;
    const char* getName() override;

    uint32_t getValue() const { return m_nValue; }

protected:
    const unsigned char* digestBytes() override;

private:
    uint32_t m_nValue;
    unsigned char m_aBytes[4] = {};
};

// SHA-1, 20 bytes (zeros until the first finishing flush).
class _CDigestSha1Stream : public _CDigestStreamBase
{
public:
    _CDigestSha1Stream();
    ~_CDigestSha1Stream() override;

    int write(const void* pData, int nCount) override;
    long long getSize() override { return 20; }
    bool flush(int iMode) override;
    const char* getName() override;

protected:
    const unsigned char* digestBytes() override { return m_aDigest; }

private:
    _TSha1Ctx m_ctx;
    unsigned char m_aDigest[20] = {};
    bool m_bFinished = false;
};

// SHA-224/256/384/512 chosen by size in bytes or bits; any other size gives a stream
// that is not ready: size 0, reads and writes -1.
class _CDigestSha2Stream : public _CDigestStreamBase
{
public:
    explicit _CDigestSha2Stream(long nSize);
    ~_CDigestSha2Stream() override;

    int write(const void* pData, int nCount) override;
    long long getSize() override { return m_nDigestLen; }
    bool flush(int iMode) override;
    const char* getName() override;

    bool isReady() const { return m_bReady; }

protected:
    const unsigned char* digestBytes() override { return m_aDigest; }

private:
    _TSha2Ctx m_ctx;
    unsigned char m_aDigest[64] = {};
    int m_nDigestLen = 0; // 0 when not ready
    bool m_bReady = false;
    bool m_bFinished = false;
};

} // namespace kestrow_qsf5
