// The stamp of an open file and its comparison with the file and its path.
#include "core/FileIdentity.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The first bytes at nBase; shorter when the file is.
bool readHead(int fd, long long nBase, std::string& sOut)
{
    sOut.assign(size_t(_CFileIdentity::kHeadBytes), '\0');
    size_t nGot = 0;
    while (nGot < sOut.size()) {
        const ssize_t n =
            ::pread(fd, &sOut[nGot], sOut.size() - nGot, off_t(nBase + static_cast<long long>(nGot)));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        nGot += size_t(n);
    }
    sOut.resize(nGot);
    return true;
}
} // namespace

bool _CFileIdentity::stamp(int fd, long long nBase)
{
    struct stat st;
    m_bStamped = false;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !readHead(fd, nBase, m_sHead))
        return false;
    m_nDevice = st.st_dev;
    m_nInode = st.st_ino;
    m_nSize = st.st_size;
    m_nBase = nBase;
    m_bStamped = true;
    return true;
}

void _CFileIdentity::wrote(long long nAt, const char* pData, long long nCount)
{
    if (!m_bStamped || nCount <= 0)
        return;
    if (nAt + nCount > m_nSize)
        m_nSize = nAt + nCount;
    // The part of the write that falls into the compared head, at most its kHeadBytes.
    const long long nHeadEnd = m_nBase + kHeadBytes;
    const long long nFrom = std::max(nAt, m_nBase);
    const long long nTo = std::min(nAt + nCount, nHeadEnd);
    if (nFrom >= nTo)
        return;
    const size_t nNeeded = size_t(std::min(m_nSize, nHeadEnd) - m_nBase);
    if (m_sHead.size() < nNeeded)
        m_sHead.resize(nNeeded, '\0'); // a gap reads as zero bytes
    m_sHead.replace(size_t(nFrom - m_nBase), size_t(nTo - nFrom), pData + (nFrom - nAt), size_t(nTo - nFrom));
}

void _CFileIdentity::resized(long long nSize)
{
    if (!m_bStamped || nSize < 0)
        return;
    m_nSize = nSize;
    const long long nKept = std::max(0LL, std::min(nSize - m_nBase, static_cast<long long>(kHeadBytes)));
    if (static_cast<long long>(m_sHead.size()) > nKept)
        m_sHead.resize(size_t(nKept));
    else if (static_cast<long long>(m_sHead.size()) < nKept)
        m_sHead.resize(size_t(nKept), '\0');
}

_CFileIdentity::_TState _CFileIdentity::check(int fd, const char* pszPath) const
{
    if (!m_bStamped)
        return Same;
    // The open file first: when its bytes are no longer ours, nothing can be saved from it.
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size != m_nSize)
        return Changed;
    std::string sHead;
    if (!readHead(fd, m_nBase, sHead) || sHead != m_sHead)
        return Changed;
    struct stat xPath;
    if (!pszPath || ::stat(pszPath, &xPath) != 0)
        return Replaced;
    return (static_cast<unsigned long long>(xPath.st_dev) == m_nDevice &&
            static_cast<unsigned long long>(xPath.st_ino) == m_nInode)
               ? Same
               : Replaced;
}
