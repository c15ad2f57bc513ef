// File streams over C stdio handles.
#include "storage/Stream.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace kestrow_qsf5 {

_CFileStream::_CFileStream(FILE* pFile, const char* pszName) : m_pFile(pFile), m_sName(pszName ? pszName : "")
{
}

_CFileStream::~_CFileStream()
{
    // A destructor cannot report a failing fclose. A caller who must know that buffered data
    // reached the system flushes with kFlushSystem first.
    if (m_pFile)
        std::fclose(m_pFile);
}

bool _CFileStream::open(const char* pszPath, int iMode)
{
    if (!pszPath || !*pszPath)
        return false;
    const char* pszFlags = nullptr;
    // The first matching bit wins, and a mode with none of the three fails before any file is
    // touched.
    if (iMode & openCreate)
        pszFlags = "w+b";
    else if (iMode & openWrite)
        pszFlags = "r+b";
    else if (iMode & openRead)
        pszFlags = "rb";
    else
        return false;
    FILE* pFile = std::fopen(pszPath, pszFlags);
    if (!pFile)
        return false;
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = pFile;
    m_sName = pszPath;
    m_eLastOp = _TLastOp::none;
    return true;
}

void _CFileStream::switchTo(_TLastOp eOp)
{
    // Moving by 0 from the current position keeps the place. For the sequence read, read, write
    // this runs once, before the write.
    if (m_eLastOp != _TLastOp::none && m_eLastOp != eOp)
        (void)fseeko(m_pFile, 0, SEEK_CUR);
    m_eLastOp = eOp;
}

int _CFileStream::read(void* pBuffer, int nCount)
{
    if (!m_pFile || !pBuffer)
        return -1;
    // Leaving here keeps a negative count from turning into a huge size_t below.
    if (nCount <= 0)
        return 0;
    switchTo(_TLastOp::read);
    return int(std::fread(pBuffer, 1, size_t(nCount), m_pFile));
}

int _CFileStream::write(const void* pData, int nCount)
{
    if (!m_pFile || !pData)
        return -1;
    if (nCount <= 0)
        return 0;
    switchTo(_TLastOp::write);
    return int(std::fwrite(pData, 1, size_t(nCount), m_pFile));
}

bool _CFileStream::seek(long long nOffset, _TWhence eOrigin)
{
    if (!m_pFile)
        return false;
    if (eOrigin != whenceBegin && eOrigin != whenceCurrent && eOrigin != whenceEnd)
        return false;
    // The fseeko below is itself the positioning call, so the next read or write needs no second
    // one.
    m_eLastOp = _TLastOp::none;
    return fseeko(m_pFile, off_t(nOffset), int(eOrigin)) == 0;
}

long long _CFileStream::getSize()
{
    if (!m_pFile)
        return -1;
    // The size is found by moving to the end and back: at position 40 of a 100-byte file this
    // returns 100 and restores 40.
    const off_t nPos = ftello(m_pFile);
    if (nPos < 0 || fseeko(m_pFile, 0, SEEK_END) != 0)
        return -1;
    const off_t nSize = ftello(m_pFile);
    (void)fseeko(m_pFile, nPos, SEEK_SET);
    m_eLastOp = _TLastOp::none;
    return nSize;
}

bool _CFileStream::setSize(long long nSize)
{
    if (!m_pFile || nSize < 0)
        return false;
    // Buffered data written past the new end would otherwise land after the truncation.
    if (std::fflush(m_pFile) != 0)
        return false;
    m_eLastOp = _TLastOp::none;
    // ftruncate does not move the file position: after shrinking 100 bytes to 10, a position of 50
    // stays 50, whereas the memory stream pulls it back.
    return ftruncate(fileno(m_pFile), off_t(nSize)) == 0;
}

long long _CFileStream::getPosition()
{
    if (!m_pFile)
        return -1;
    return ftello(m_pFile);
}

bool _CFileStream::flush(int iMode)
{
    if (!m_pFile)
        return false;
    if (iMode == kFlushNone || iMode == kFlushComplete)
        return true;
    if (iMode == kFlushSystem)
        return std::fflush(m_pFile) == 0;
    if (iMode == kFlushMedium) {
        // fdatasync covers only what the kernel already has, so the stdio buffer must be pushed
        // out first.
        if (std::fflush(m_pFile) != 0)
            return false;
        // File systems without a sync of their own report EINVAL: nothing is lost there.
        return fdatasync(fileno(m_pFile)) == 0 || errno == EINVAL;
    }
    return false;
}

const char* _CFileStream::getName()
{
    // The pointer refers to m_sName and is good only until the next successful open or the
    // stream's destruction.
    return m_sName.c_str();
}

} // namespace kestrow_qsf5
