// The byte-stream interface every read and write of the storage library goes through,
// and the basic streams: stdio files, memory buffers, constant runs, caller callbacks,
// and the sequential bases that the filter streams build on.
#pragma once

#include <cstdio>
#include <string>

namespace kestrow_qsf5 {

// Seek origin. Values other than these three make `seek` fail without moving.
enum _TWhence : int {
    whenceBegin = 0,
    whenceCurrent = 1,
    whenceEnd = 2,
};

// The absolute position a seek asks for, given the stream's position and size. False for
// an origin other than the three. A result beyond the 64-bit range is saturated and sets
// *pbOverflow, so the stream can refuse it or clamp it.
[[nodiscard]] bool seekTarget(long long nOffset, _TWhence eOrigin, long long nPosition, long long nSize,
                              long long* pnTarget, bool* pbOverflow);

// Flush modes handed to `flush` (filters pass them on to their targets).
constexpr int kFlushNone = -1;    // do nothing, report success
constexpr int kFlushComplete = 0; // finish the logical stream, do not force data out
constexpr int kFlushSystem = 1;   // as kFlushComplete; files also push their buffers to the OS
constexpr int kFlushMedium = 2;   // as kFlushSystem; files also have the OS put their data on the medium

// Conventions: read/write return the bytes moved (0..count) or -1 for an error or an
// operation the stream does not offer; truth-valued operations return false then;
// getSize/getPosition return -1. Positions and sizes are 64-bit. A stream that wraps
// another never owns it. No operation throws.
class _CStream
{
public:
    _CStream() = default;
    _CStream(const _CStream&) = delete;
    _CStream& operator=(const _CStream&) = delete;
    virtual ~_CStream() = default;

    [[nodiscard]] virtual int read(void* pBuffer, int nCount) = 0;
    [[nodiscard]] virtual int write(const void* pData, int nCount) = 0;
    [[nodiscard]] virtual bool seek(long long nOffset, _TWhence eOrigin) = 0;
    [[nodiscard]] virtual long long getSize() = 0;
    [[nodiscard]] virtual bool setSize(long long nSize) = 0;
    [[nodiscard]] virtual long long getPosition() = 0;
    // seek(nPosition, whenceBegin).
    [[nodiscard]] virtual bool setPosition(long long nPosition);
    [[nodiscard]] virtual bool flush(int iMode) = 0;
    virtual const char* getName();

    // Copies up to nCount bytes (all, when negative) from source to target through one
    // buffer of nBufferSize bytes (1 MiB unless 1..1 GiB is asked for). A short source
    // read ends the copy normally; a source error or a target that takes fewer bytes than
    // offered gives -1. When anything was copied the target is flushed with iFlushMode and
    // a failed flush gives -1. Returns the bytes copied.
    [[nodiscard]] static long long copy(_CStream& source, _CStream& target, long long nCount, int nBufferSize,
                                        int iFlushMode);

    // The copy buffer for nCount bytes: no larger than needed (copy zero-fills its buffer),
    // 1 MiB for a copy of everything (negative).
    [[nodiscard]] static int copyBufferFor(long long nCount)
    {
        constexpr int kCopyBuffer = 1048576;
        if (nCount < 0)
            return kCopyBuffer;
        return nCount < kCopyBuffer ? int(nCount > 0 ? nCount : 1) : kCopyBuffer;
    }
};

// Streams with position, size and seek.
class _CRandomAccessStream : public _CStream
{
};

// Random-access streams that cannot be written: write -> -1, flush -> true.
class _CRandomReadOnlyStream : public _CRandomAccessStream
{
public:
    int write(const void* pData, int nCount) override;
    bool flush(int iMode) override;
};

// Streams without position: seek/setSize -> false, getSize/getPosition -> -1.
class _CSequentialAccessStream : public _CStream
{
public:
    bool seek(long long nOffset, _TWhence eOrigin) override;
    long long getSize() override;
    bool setSize(long long nSize) override;
    long long getPosition() override;
};

// Sequential streams that cannot be written: write -> -1, flush -> true.
class _CSequentialReadOnlyStream : public _CSequentialAccessStream
{
public:
    int write(const void* pData, int nCount) override;
    bool flush(int iMode) override;
};

// Sequential streams that cannot be read: read -> -1. The write-only filters derive here.
class _CSequentialWriteOnlyStream : public _CSequentialAccessStream
{
public:
    int read(void* pBuffer, int nCount) override;
};

// A C stdio file and the name it was opened with. Owns the handle and closes it.
class _CFileStream : public _CRandomAccessStream
{
public:
    // Flags of `open`, tested in the order create, write, read. Bits 16 and up are ignored.
    enum : int {
        openCreate = 1, // "w+b": create or truncate, read and write
        openRead = 2,   // "rb"
        openWrite = 4,  // "r+b": the file must exist
        openIgnoredBits = 0x10000,
    };

    _CFileStream() = default;
    // Takes the handle over (it is closed on destruction); pszName may be null.
    _CFileStream(FILE* pFile, const char* pszName);
    ~_CFileStream() override;

    // On success a previously open handle is closed and sPath becomes the name; on
    // failure the stream keeps its previous handle.
    [[nodiscard]] bool open(const char* pszPath, int iMode);
    bool isOpen() const { return m_pFile != nullptr; }

    int read(void* pBuffer, int nCount) override;
    int write(const void* pData, int nCount) override;
    bool seek(long long nOffset, _TWhence eOrigin) override;
    long long getSize() override;
    // Flushes the stdio buffer, then truncates or extends the file.
    bool setSize(long long nSize) override;
    long long getPosition() override;
    // -1 and 0: true at once; 1: flush the stdio buffer; 2: that, then fdatasync;
    // anything else: false.
    bool flush(int iMode) override;
    const char* getName() override;

private:
    enum class _TLastOp { none, read, write };
    // C stdio needs a positioning call between a read and a write on one handle.
    void switchTo(_TLastOp eOp);

    FILE* m_pFile = nullptr;
    std::string m_sName;
    _TLastOp m_eLastOp = _TLastOp::none;
};

// A file opened for reading ("rb").
class _CReadFileStream : public _CFileStream
{
public:
    using _CFileStream::_CFileStream;
};

// An existing file opened for reading and writing ("r+b").
class _CWriteFileStream : public _CFileStream
{
public:
    using _CFileStream::_CFileStream;
};

// A growable memory buffer, or a read-only view of a caller's buffer.
class _CMemFile : public _CRandomAccessStream
{
public:
    // An empty owned buffer that grows on write.
    _CMemFile();
    // A read-only view of nSize bytes at pData (not copied; it must outlive the stream).
    // A null pointer or a negative size gives an empty owned buffer instead.
    _CMemFile(const void* pData, long long nSize);
    ~_CMemFile() override;

    int read(void* pBuffer, int nCount) override;
    int write(const void* pData, int nCount) override;
    // A view refuses a target at or past its size; an owned buffer grows to target + 1
    // for a target at or past its size. A negative target goes to 0.
    bool seek(long long nOffset, _TWhence eOrigin) override;
    long long getSize() override;
    bool setSize(long long nSize) override;
    long long getPosition() override;
    bool flush(int iMode) override;
    const char* getName() override;

    bool isView() const { return m_pView != nullptr; }
    // The stored bytes (the view, or the owned buffer); getStoredLength() of them are
    // valid, the rest up to getSize() read as zeros.
    const unsigned char* getData() const;
    long long getStoredLength() const;

private:
    bool reserve(long long nCapacity);

    unsigned char* m_pBuf = nullptr; // owned (malloc)
    long long m_nCapacity = 0;
    long long m_nStored = 0;
    const unsigned char* m_pView = nullptr;
    long long m_nSize = 0;
    long long m_nPosition = 0;
};

// A run of nSize copies of one byte value (zero padding, wipe fill).
class _CConstReadStream : public _CRandomReadOnlyStream
{
public:
    _CConstReadStream(long long nSize, unsigned char cValue);

    int read(void* pBuffer, int nCount) override;
    bool seek(long long nOffset, _TWhence eOrigin) override;
    long long getSize() override;
    bool setSize(long long nSize) override;
    long long getPosition() override;

private:
    long long m_nSize;
    long long m_nPosition = 0;
    unsigned char m_cValue;
};

// Callbacks of a custom stream; each gets the user-data pointer last.
using _TCustomRead = int (*)(void* pBuffer, int nCount, void* pUser);
using _TCustomWrite = int (*)(const void* pData, int nCount, void* pUser);
using _TCustomFlush = bool (*)(int iMode, void* pUser);
using _TCustomSeek = bool (*)(long long nOffset, int iOrigin, void* pUser);
using _TCustomGetSize = long long (*)(void* pUser);
using _TCustomSetSize = bool (*)(long long nSize, void* pUser);
using _TCustomGetPosition = long long (*)(void* pUser);

// Every operation is a caller-supplied callback; a missing one gives the failure value
// (flush: true). The user data is never touched.
class _CCustomStream : public _CStream
{
public:
    _CCustomStream(_TCustomRead pRead, _TCustomWrite pWrite, _TCustomFlush pFlush, _TCustomSeek pSeek,
                   _TCustomGetSize pGetSize, _TCustomSetSize pSetSize, _TCustomGetPosition pGetPosition,
                   void* pUser);

    int read(void* pBuffer, int nCount) override;
    int write(const void* pData, int nCount) override;
    bool seek(long long nOffset, _TWhence eOrigin) override;
    long long getSize() override;
    bool setSize(long long nSize) override;
    long long getPosition() override;
    bool flush(int iMode) override;
    const char* getName() override;

private:
    _TCustomRead m_pRead;
    _TCustomWrite m_pWrite;
    _TCustomFlush m_pFlush;
    _TCustomSeek m_pSeek;
    _TCustomGetSize m_pGetSize;
    _TCustomSetSize m_pSetSize;
    _TCustomGetPosition m_pGetPosition;
    void* m_pUser;
};

// Reads at most nLimit bytes from a source (not owned; it must outlive this stream).
// Once the source gives 0 or an error, every later read returns 0.
class _CLimitedReadStream : public _CSequentialReadOnlyStream
{
public:
    _CLimitedReadStream(_CStream* pSource, long long nLimit);

    int read(void* pBuffer, int nCount) override;
    long long getDelivered() const { return m_nDelivered; }

private:
    _CStream* m_pSource;
    long long m_nLimit;
    long long m_nDelivered = 0;
};

} // namespace kestrow_qsf5
