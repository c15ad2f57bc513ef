// Filter streams: zlib deflate/inflate, fan-out, byte counter, XOR scrambler, and the
// ordered deletion list of a filter chain.
#include "storage/FilterStreams.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace kestrow_qsf5 {

// The constructor zeroes the struct so that zlib finds null allocator hooks and uses its default
// ones. It has no destructor that releases zlib's memory, so whoever holds an initialised state
// must call deflateEnd or inflateEnd before dropping it. It is passed on by pointer because zlib's
// internal state points back to its z_stream, whose address must not change.
struct _TZState
{
    z_stream z;
    _TZState() { std::memset(&z, 0, sizeof(z)); }
};

namespace {

constexpr unsigned kDefaultBuffer = 65536;

// Writes what one zlib step produced to the target; a zero-length output is skipped.
// Returns false when the target took fewer bytes than offered.
bool drainOutput(z_stream& z, unsigned char* pOut, unsigned nOut, _CStream* pTarget)
{
    const unsigned nProduced = nOut - z.avail_out;
    // The output window is reset before the target is written to, so the next step starts with an
    // empty buffer even when the write fails.
    z.next_out = pOut;
    z.avail_out = nOut;
    if (nProduced == 0)
        return true;
    return pTarget->write(pOut, int(nProduced)) == int(nProduced);
}

// Z_BUF_ERROR only means "no progress possible now"; it is never fatal in a stream.
int normalise(int iStatus)
{
    return iStatus == Z_BUF_ERROR ? Z_OK : iStatus;
}

} // namespace

// --- zlib frame ---

_CZlibWriteStream::_CZlibWriteStream(_CStream* pTarget, unsigned nBufferSize, bool bStepWhileFull)
    : m_pTarget(pTarget), m_pZ(new _TZState), m_nOut(nBufferSize ? nBufferSize : kDefaultBuffer),
      m_pOut(new unsigned char[m_nOut]), m_bStepWhileFull(bStepWhileFull)
{
}

_CZlibWriteStream::~_CZlibWriteStream() = default;

void _CZlibWriteStream::adoptState(std::unique_ptr<_TZState> pState)
{
    // A null argument leaves the zeroed state from the constructor in place. Adopting is meant for
    // a stream that is not initialised yet, since the replaced state is dropped without an end
    // call.
    if (pState)
        m_pZ = std::move(pState);
}

std::unique_ptr<_TZState> _CZlibWriteStream::releaseState()
{
    // This leaves m_pZ null, so no other method may touch the state afterwards; the destructors
    // call it as their last act.
    return std::move(m_pZ);
}

// Each derived constructor calls this after its state is set up, because a state from the cache
// arrives with null buffer pointers.
void _CZlibWriteStream::resetOutput()
{
    m_pZ->z.next_out = m_pOut.get();
    m_pZ->z.avail_out = m_nOut;
}

// Runs from the derived destructors, while the virtual step() and the zlib state still exist. If
// nothing was accepted, no stream is written at all, and a stream already ended by flush() is not
// ended twice.
void _CZlibWriteStream::finishOnClose()
{
    if (m_nAccepted > 0 && m_iStatus == Z_OK && !m_bFailed && m_pTarget) {
        if (finish())
            (void)m_pTarget->flush(kFlushComplete);
    }
}

bool _CZlibWriteStream::isStreamEnd() const
{
    return m_iStatus == Z_STREAM_END;
}

int _CZlibWriteStream::write(const void* pData, int nCount)
{
    if (nCount <= 0)
        return nCount;
    if (m_bFailed || !m_pTarget)
        return -1;
    // A null buffer gives zlib nothing but still counts as accepted, which lets finishOnClose()
    // end the stream.
    if (!pData) {
        m_nAccepted += nCount;
        return nCount;
    }
    z_stream& z = m_pZ->z;
    // Input left over from an earlier write would be lost if next_in were overwritten, so the
    // write is refused.
    if (z.avail_in > 0)
        return -1;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(pData));
    z.avail_in = unsigned(nCount);
    bool bFull = false;
    bool bProgress = true;
    do {
        const unsigned nInBefore = z.avail_in;
        m_iStatus = normalise(step(Z_NO_FLUSH));
        // Fullness and progress must be read before drainOutput() resets avail_out. As normalise()
        // turns Z_BUF_ERROR into Z_OK, the progress test is what stops the loop when zlib neither
        // takes input nor gives output. The fullness test serves inflating, where a full buffer
        // may mean more output waits although all input is consumed.
        bFull = z.avail_out == 0;
        bProgress = z.avail_in != nInBefore || z.avail_out != m_nOut;
        if (!drainOutput(z, m_pOut.get(), m_nOut, m_pTarget)) {
            m_bFailed = true;
            return -1;
        }
    } while (m_iStatus == Z_OK && (z.avail_in > 0 || (m_bStepWhileFull && bFull)) && bProgress);
    // Deflate never ends its stream on a write; an inflater whose stream ended keeps the
    // surplus pending, so the next write fails.
    if (z.avail_in > 0 && m_iStatus != Z_STREAM_END)
        return -1;
    m_nAccepted += nCount;
    return nCount;
}

// Steps with Z_FINISH until zlib reports the end, draining after each step. With a 65536-byte
// buffer and 150000 bytes still to come, two full rounds are followed by one of 18928 that ends
// the stream. Truncated inflate input leaves the buffer part empty without an end, so the status
// becomes Z_BUF_ERROR and the result is false.
bool _CZlibWriteStream::finish()
{
    z_stream& z = m_pZ->z;
    while (m_iStatus == Z_OK) {
        const int iRet = step(Z_FINISH);
        const bool bFull = z.avail_out == 0;
        if (!drainOutput(z, m_pOut.get(), m_nOut, m_pTarget)) {
            m_bFailed = true;
            return false;
        }
        if (iRet == Z_STREAM_END)
            m_iStatus = Z_STREAM_END;
        else if ((iRet == Z_OK || iRet == Z_BUF_ERROR) && bFull)
            m_iStatus = Z_OK; // more output waiting
        else
            m_iStatus = iRet == Z_OK ? Z_BUF_ERROR : iRet; // no progress possible, or an error
    }
    return m_iStatus == Z_STREAM_END;
}

// Every mode except kFlushNone ends the zlib stream, so this belongs after the last write; a
// deflater refuses further data from then on.
bool _CZlibWriteStream::flush(int iMode)
{
    if (iMode == kFlushNone)
        return true;
    if (m_bFailed || !m_pTarget)
        return false;
    (void)finish();
    (void)m_pTarget->flush(iMode);
    return m_iStatus == Z_STREAM_END && !m_bFailed;
}

// --- deflate ---

_CZlibStateCache::_CZlibStateCache(bool bInflate) : m_bInflate(bInflate) {}

_CZlibStateCache::~_CZlibStateCache()
{
    clear();
}

void _CZlibStateCache::clear()
{
    // The end call must match the kind of state, since deflate and inflate keep different
    // internals behind the same z_stream.
    if (m_pKept)
        (void)(m_bInflate ? inflateEnd(&m_pKept->z) : deflateEnd(&m_pKept->z));
    m_pKept.reset();
}

// Hands over ownership and leaves the cache empty until keep(). On null the caller initialises a
// state of its own, so two streams open at once can share one cache.
std::unique_ptr<_TZState> _CZlibStateCache::take(int iLevel)
{
    if (!m_pKept)
        return nullptr;
    // A reset deflate state takes another level in place (no input is pending), which is
    // far cheaper than making a new one: the tables and contents of a commit alternate.
    if (m_iLevel != iLevel) {
        if (m_bInflate || deflateParams(&m_pKept->z, iLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            return nullptr;
        m_iLevel = iLevel;
    }
    return std::move(m_pKept);
}

// The state must be non-null and already reset. There is one slot: a state kept earlier is ended
// first, so the stream closed last wins.
void _CZlibStateCache::keep(std::unique_ptr<_TZState> pState, int iLevel)
{
    clear();
    // A reset leaves the buffer pointers of the last use; the next stream sets its own.
    pState->z.next_in = nullptr;
    pState->z.avail_in = 0;
    pState->z.next_out = nullptr;
    pState->z.avail_out = 0;
    m_pKept = std::move(pState);
    m_iLevel = iLevel;
}

_CDeflateWriteStream::_CDeflateWriteStream(_CStream* pTarget, int iLevel, unsigned nBufferSize,
                                           _CDeflaterCache* pCache)
    : _CZlibWriteStream(pTarget, nBufferSize, false), m_pCache(pCache), m_iLevel(iLevel)
{
    std::unique_ptr<_TZState> pKept = pCache ? pCache->take(iLevel) : nullptr;
    if (pKept)
        adoptState(std::move(pKept));
    else
        (void)deflateInit(&state().z, iLevel); // a failure answers Z_STREAM_ERROR on the first step
    resetOutput();
}

_CDeflateWriteStream::~_CDeflateWriteStream()
{
    // Finishing must precede the reset, which would discard output still pending. The cache has to
    // outlive the stream, as the state goes back to it here.
    finishOnClose();
    // A state that cannot be reset (its initialisation failed) is not kept.
    if (m_pCache && deflateReset(&state().z) == Z_OK)
        m_pCache->keep(releaseState(), m_iLevel);
    else
        deflateEnd(&state().z);
}

int _CDeflateWriteStream::step(int iFlush)
{
    return deflate(&state().z, iFlush);
}

const char* _CDeflateWriteStream::getName()
{
    return "_CDeflateWriteStream";
}

// --- inflate ---

bool _inflateWhole(_CInflaterCache* pCache, const unsigned char* pIn, size_t nIn, unsigned char* pOut,
                   size_t nOutMax, size_t& nOut, uint32_t& nAdler)
{
    nOut = 0;
    nAdler = 0;
    // zlib counts available bytes in unsigned int, so larger sizes would be cut by the casts
    // below.
    if (nIn > UINT_MAX || nOutMax > UINT_MAX)
        return false;
    std::unique_ptr<_TZState> pState = pCache ? pCache->take(0) : nullptr;
    if (!pState) {
        pState = std::make_unique<_TZState>();
        if (inflateInit(&pState->z) != Z_OK)
            return false;
    }
    // zlib takes no null output buffer, even for nothing to restore.
    unsigned char cNone = 0;
    if (!pOut) {
        pOut = &cNone;
        nOutMax = 0;
    }
    z_stream& z = pState->z;
    z.next_in = const_cast<Bytef*>(pIn);
    z.avail_in = unsigned(nIn);
    z.next_out = pOut;
    z.avail_out = unsigned(nOutMax);
    const int iRet = inflate(&z, Z_FINISH);
    // Success needs the stream's end and no input left: 100 bytes holding a 98-byte stream fail
    // with 2 over. Too small an output buffer also fails, as the end is not reached.
    const bool bOk = iRet == Z_STREAM_END && z.avail_in == 0;
    // Both values are taken before inflateReset(), which clears them. They are set on failure too,
    // so only the return value tells whether the output is complete.
    nOut = size_t(z.total_out);
    nAdler = uint32_t(z.adler);
    if (pCache && inflateReset(&z) == Z_OK)
        pCache->keep(std::move(pState), 0);
    else
        inflateEnd(&z);
    return bOk;
}

_CInflateWriteStream::_CInflateWriteStream(_CStream* pTarget, unsigned nBufferSize, _CInflaterCache* pCache)
    : _CZlibWriteStream(pTarget, nBufferSize, true), m_pCache(pCache)
{
    std::unique_ptr<_TZState> pKept = pCache ? pCache->take(0) : nullptr;
    if (pKept)
        adoptState(std::move(pKept));
    else
        (void)inflateInit(&state().z);
    resetOutput();
}

_CInflateWriteStream::~_CInflateWriteStream()
{
    finishOnClose();
    if (m_pCache && inflateReset(&state().z) == Z_OK)
        m_pCache->keep(releaseState(), 0);
    else
        inflateEnd(&state().z);
}

int _CInflateWriteStream::step(int iFlush)
{
    return inflate(&state().z, iFlush);
}

long long _CInflateWriteStream::getConsumedCount() const
{
    // Surplus bytes behind the end of the zlib stream are not included.
    return static_cast<long long>(state().z.total_in);
}

uint32_t _CInflateWriteStream::getOutputAdler32() const
{
    // While inflating, zlib keeps here the running Adler-32 of the restored bytes, not of the
    // compressed input.
    return static_cast<uint32_t>(state().z.adler);
}

const char* _CInflateWriteStream::getName()
{
    return "_CInflateWriteStream";
}

// --- fan-out ---

_CMultipleWriteStream::_CMultipleWriteStream(_CStream* p1, _CStream* p2, _CStream* p3, _CStream* p4)
{
    for (_CStream* p : {p1, p2, p3, p4})
        if (p)
            m_vTargets.push_back(p);
}

int _CMultipleWriteStream::write(const void* pData, int nCount)
{
    // Stops at the first target that falls short; those before it already have the block, so after
    // -1 the targets may differ.
    for (_CStream* p : m_vTargets)
        if (p->write(pData, nCount) != nCount)
            return -1;
    return nCount;
}

bool _CMultipleWriteStream::flush(int iMode)
{
    bool bOk = true;
    for (_CStream* p : m_vTargets)
        bOk = p->flush(iMode) && bOk;
    return bOk;
}

const char* _CMultipleWriteStream::getName()
{
    return "_CMultipleWriteStream";
}

// --- counter ---

int _CCountBytesWriteStream::write(const void*, int nCount)
{
    m_nCount += nCount;
    return nCount;
}

bool _CCountBytesWriteStream::flush(int)
{
    return true;
}

// --- XOR ---

_CBitXorWriteStream::_CBitXorWriteStream(_CStream* pTarget, unsigned char cKey)
    : m_pTarget(pTarget), m_cKey(cKey)
{
}

int _CBitXorWriteStream::write(const void* pData, int nCount)
{
    // Unlike the zlib streams, a count of zero is an error here.
    if (!pData || nCount < 1 || !m_pTarget)
        return -1;
    // The bytes are changed in a copy because the caller's buffer is const and may go to other
    // targets as well. Applying the same key twice restores the data: 0x41 with key 0xA5 gives
    // 0xE4, and 0xE4 gives 0x41 again.
    std::unique_ptr<unsigned char[]> pCopy(new (std::nothrow) unsigned char[size_t(nCount)]);
    if (!pCopy)
        return -1;
    const unsigned char* pIn = static_cast<const unsigned char*>(pData);
    for (int i = 0; i < nCount; ++i)
        pCopy[size_t(i)] = pIn[i] ^ m_cKey;
    return m_pTarget->write(pCopy.get(), nCount) == nCount ? nCount : -1;
}

bool _CBitXorWriteStream::flush(int)
{
    // Nothing is held back between writes, and the call is not passed on to the target.
    return true;
}

const char* _CBitXorWriteStream::getName()
{
    return "_CBitXorWriteStream";
}

} // namespace kestrow_qsf5

_CDeferredObjsToDelete::~_CDeferredObjsToDelete()
{
    // Deletes the last appended first, because a zlib stream may still write to its target while
    // closing. A target must therefore be appended before the filters that write to it.
    for (auto it = m_vStreams.rbegin(); it != m_vStreams.rend(); ++it)
        delete *it;
}

// Takes ownership at once, even when growing the list throws, so the caller must never delete the
// stream itself. Null is returned without being listed.
kestrow_qsf5::_CStream* _CDeferredObjsToDelete::append(kestrow_qsf5::_CStream* pStream)
{
    if (pStream) {
        try {
            m_vStreams.push_back(pStream);
        } catch (...) {
            delete pStream;
            throw;
        }
    }
    return pStream;
}
