// Write-only filter streams: zlib deflate and inflate, fan-out to several targets, a byte
// counter and a one-byte XOR scrambler, plus the list that deletes a chain of filters.
// Each filter writes its output into a target stream that it does not own.
#pragma once

#include "storage/Stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrow_qsf5 {

// The buffer of a filter stream over a table or a header whose size is not known first.
constexpr unsigned kZBuffer = 65536;

struct _TZState; // zlib state, kept out of this header

// What deflating and inflating share: the zlib state, the output buffer drained into the
// target after every step, the failure latch and the accepted count. A target that takes
// fewer bytes than offered fails the write, and the stream stays failed (later writes -1,
// flush false). The subclass supplies the zlib step.
class _CZlibWriteStream : public _CSequentialWriteOnlyStream
{
public:
    int write(const void* pData, int nCount) override;
    // Mode -1: true. Otherwise finishes the zlib stream, flushes the target with the mode
    // and returns true when the zlib stream has ended.
    bool flush(int iMode) override;

    long long getAcceptedCount() const { return m_nAccepted; }
    // True once the zlib stream has ended.
    bool isStreamEnd() const;

protected:
    // bStepWhileFull: a write steps on while the output buffer comes back full, even with
    // all input consumed. The subclass initialises the zlib state, then calls resetOutput.
    _CZlibWriteStream(_CStream* pTarget, unsigned nBufferSize, bool bStepWhileFull);
    ~_CZlibWriteStream() override;

    // deflate or inflate on the state, with the zlib flush value.
    virtual int step(int iFlush) = 0;
    _TZState& state() { return *m_pZ; }
    const _TZState& state() const { return *m_pZ; }
    // Puts a state made earlier in place of the fresh one (before resetOutput), and takes
    // the state back out (the stream is unusable after).
    void adoptState(std::unique_ptr<_TZState> pState);
    std::unique_ptr<_TZState> releaseState();
    void resetOutput();
    // For the subclass destructor: finishes the zlib stream when anything was accepted and
    // nothing failed, then flushes the target (mode 0).
    void finishOnClose();

private:
    bool finish();

    _CStream* m_pTarget;
    std::unique_ptr<_TZState> m_pZ;
    // The output buffer: zlib writes it before anything reads it, so it is not cleared.
    unsigned m_nOut;
    std::unique_ptr<unsigned char[]> m_pOut;
    bool m_bStepWhileFull;
    int m_iStatus = 0;
    bool m_bFailed = false;
    long long m_nAccepted = 0;
};

class _CInflaterCache;

// A zlib state kept between streams of one kind. Making a deflate state takes a few hundred
// KiB of heap (and freeing it lets the heap shrink, only to grow again for the next), an
// inflate state several KiB and its window: more than a folder table costs to pack or
// unpack. A reset state works exactly as a new one. Not shared between threads.
class _CZlibStateCache
{
public:
    _CZlibStateCache(const _CZlibStateCache&) = delete;
    _CZlibStateCache& operator=(const _CZlibStateCache&) = delete;
    ~_CZlibStateCache();

    // Ends the kept state, giving its memory back.
    void clear();
    bool holdsState() const { return m_pKept != nullptr; }

protected:
    explicit _CZlibStateCache(bool bInflate);

private:
    friend class _CDeflateWriteStream;
    friend class _CInflateWriteStream;
    friend bool _inflateWhole(_CInflaterCache*, const unsigned char*, size_t, unsigned char*, size_t, size_t&,
                              uint32_t&);
    // The kept state for the level (reset, ready for a new stream), or null.
    std::unique_ptr<_TZState> take(int iLevel);
    // Keeps a state that was reset; one kept already is ended.
    void keep(std::unique_ptr<_TZState> pState, int iLevel);

    bool m_bInflate;
    std::unique_ptr<_TZState> m_pKept;
    int m_iLevel = 0;
};

class _CDeflaterCache : public _CZlibStateCache
{
public:
    _CDeflaterCache() : _CZlibStateCache(false) {}
};

class _CInflaterCache : public _CZlibStateCache
{
public:
    _CInflaterCache() : _CZlibStateCache(true) {}
};

// Inflates a whole zlib stream held in memory (nIn bytes at pIn) into the buffer at pOut in
// one step, with the state the cache keeps (given back reset; null: a state of its own).
// True only when the stream ends exactly at the end of the input and all it restores fits
// the nOutMax bytes: what an inflate stream fed those bytes accepts. nOut is then the
// count restored and nAdler their Adler-32 (zlib's own, checked against the trailer).
bool _inflateWhole(_CInflaterCache* pCache, const unsigned char* pIn, size_t nIn, unsigned char* pOut,
                   size_t nOutMax, size_t& nOut, uint32_t& nAdler);

// Compresses what is written into a zlib stream (RFC 1950) written to the target.
// `flush` finishes the zlib stream completely.
class _CDeflateWriteStream : public _CZlibWriteStream
{
public:
    // nBufferSize 0 gives the default 64 KiB output buffer. An invalid level makes the
    // first write with data fail and flush return false. With a cache (which must outlive
    // the stream), its state for the level is used, and the state goes back to it reset.
    _CDeflateWriteStream(_CStream* pTarget, int iLevel, unsigned nBufferSize = 0,
                         _CDeflaterCache* pCache = nullptr);
    // Finishes the zlib stream when anything was accepted, then flushes the target (mode 0).
    ~_CDeflateWriteStream() override;

    const char* getName() override;

protected:
    int step(int iFlush) override;

private:
    _CDeflaterCache* m_pCache;
    int m_iLevel;
};

// Inflates a zlib stream written to it and writes the restored bytes to the target.
// A data error with all input consumed is reported by the following flush (false);
// input left over after the zlib stream ended makes the next write return -1.
class _CInflateWriteStream : public _CZlibWriteStream
{
public:
    // With a cache (which must outlive the stream), its state is used, and the state goes
    // back to it reset.
    _CInflateWriteStream(_CStream* pTarget, unsigned nBufferSize = 0, _CInflaterCache* pCache = nullptr);
    ~_CInflateWriteStream() override;

    const char* getName() override;

    // Input bytes zlib actually consumed (less than accepted when a surplus is pending).
    long long getConsumedCount() const;
    // The Adler-32 of all that was inflated so far, which zlib computes to check the
    // stream's own trailer.
    uint32_t getOutputAdler32() const;

protected:
    int step(int iFlush) override;

private:
    _CInflaterCache* m_pCache;
};

// Writes the same data to up to four targets in order; the first short write fails the
// call and the later targets are not written.
class _CMultipleWriteStream : public _CSequentialWriteOnlyStream
{
public:
    _CMultipleWriteStream(_CStream* p1, _CStream* p2 = nullptr, _CStream* p3 = nullptr,
                          _CStream* p4 = nullptr);

    int write(const void* pData, int nCount) override;
    // Flushes every target, also after one failed; true when all succeeded.
    bool flush(int iMode) override;
    const char* getName() override;

private:
    std::vector<_CStream*> m_vTargets;
};

// Counts the bytes written to it and drops them.
class _CCountBytesWriteStream : public _CSequentialWriteOnlyStream
{
public:
    int write(const void* pData, int nCount) override;
    bool flush(int iMode) override;

    long long getCount() const { return m_nCount; }

private:
    long long m_nCount = 0;
};

// XORs every byte with a key and writes the result to the target in one call. Applying
// it twice with the same key restores the data. Its flush is not passed on.
class _CBitXorWriteStream : public _CSequentialWriteOnlyStream
{
public:
    _CBitXorWriteStream(_CStream* pTarget, unsigned char cKey);

    int write(const void* pData, int nCount) override;
    bool flush(int iMode) override;
    const char* getName() override;

private:
    _CStream* m_pTarget;
    unsigned char m_cKey;
};

} // namespace kestrow_qsf5

// The filters of one chain, deleted from the last appended to the first, so a filter is
// destroyed before the stream it writes into and can still write its final output.
class _CDeferredObjsToDelete
{
public:
    _CDeferredObjsToDelete() = default;
    _CDeferredObjsToDelete(const _CDeferredObjsToDelete&) = delete;
    _CDeferredObjsToDelete& operator=(const _CDeferredObjsToDelete&) = delete;
    ~_CDeferredObjsToDelete();

    // Takes ownership; returns the stream for chaining.
    kestrow_qsf5::_CStream* append(kestrow_qsf5::_CStream* pStream);
    size_t size() const { return m_vStreams.size(); }

private:
    std::vector<kestrow_qsf5::_CStream*> m_vStreams;
};
