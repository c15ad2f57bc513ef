// The library stream over a QFile and its open-file-description lock.
#include "model/StgStreamOverQFile.h"

#include "core/NamedVar.h"
#include "model/QsfCall_p.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString textOfLastError()
{
    QString s = QString::fromUtf8(std::strerror(errno));
    static const QRegularExpression re(QStringLiteral("[\\r\\n]+"));
    s.replace(re, QString());
    return s;
}

namespace {
QString lastErrText()
{
    const int n = errno;
    return QStringLiteral("%1 (%2)").arg(n).arg(textOfLastError());
}

QFile* fileOf(void* pUser)
{
    return static_cast<QFile*>(pUser);
}

bool setWholeFileLock(QIODevice* pDev, short nType, const char* pszLabel)
{
    auto* pFile = qobject_cast<QFileDevice*>(pDev);
    if (!pFile || !pFile->isOpen())
        return false;
    struct flock x;
    std::memset(&x, 0, sizeof(x));
    x.l_type = nType;
    x.l_whence = SEEK_SET;
    x.l_start = 0;
    x.l_len = 0;
    x.l_pid = 0; // must be 0 for open-file-description locks
    const int fd = pFile->handle();
    errno = 0;
    const int nRet = ::fcntl(fd, F_OFD_SETLK, &x);
    const QString sErr = lastErrText();
    if (nRet != -1)
        qDebug() << pszLabel << pFile->fileName() << _CNamedVar<int>("fd", fd)
                 << _CNamedVar<int>("type", nType) << _CNamedVar<int>("fcntl", nRet) << "[OK]";
    else
        qDebug() << pszLabel << pFile->fileName() << _CNamedVar<int>("fd", fd)
                 << _CNamedVar<int>("type", nType) << _CNamedVar<int>("fcntl", nRet)
                 << QStringLiteral("[FAILED] errno=%1").arg(sErr);
    return nRet != -1;
}
} // namespace

_CStgStreamOverQFile::_CStgStreamOverQFile(const QString& sPath, bool bReadonly)
{
    if (sPath.isEmpty())
        return;
    const QFileInfo xInfo(sPath);
    if (!xInfo.exists() || !xInfo.isFile())
        return;
    m_xFile.setFileName(sPath);
    // Unbuffered: a write reports success only once its bytes are in the file. A buffered
    // write that failed later, when the buffer went out (a full disk), would leave the
    // library sure of bytes that were never stored, and the rest of that buffer could still
    // land later at another position.
    errno = 0;
    if (!m_xFile.open((bReadonly ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered)) {
        m_nOpenErrno = errno;
        const QString sErr = lastErrText();
        qCritical() << "Failed to open file:" << sPath << _CNamedVar<bool>("bRO", bReadonly)
                    << _CNamedVar<QString>("nLastErr", sErr);
        return;
    }
    m_pStream = _create(&m_xFile);
    if (!m_pStream)
        qCritical() << "Failed to create qsf-stream over file:" << sPath
                    << _CNamedVar<bool>("bRO", bReadonly);
}

_CStgStreamOverQFile::~_CStgStreamOverQFile()
{
    if (m_xFile.isOpen())
        m_xFile.flush();
    if (m_pStream) {
        if (m_bLocked)
            unlock();
        auto fn = QSF_FN(destroy_stream);
        if (fn && fn(m_pStream))
            m_pStream = nullptr;
    }
}

bool _CStgStreamOverQFile::_CSizeKeepingFile::open(OpenMode nMode)
{
    m_nKnownSize = -1;
    return QFile::open(nMode);
}

void _CStgStreamOverQFile::_CSizeKeepingFile::close()
{
    m_nKnownSize = -1;
    QFile::close();
}

qint64 _CStgStreamOverQFile::_CSizeKeepingFile::size() const
{
    if (!isOpen())
        return QFile::size();
    if (m_nKnownSize < 0)
        m_nKnownSize = QFile::size();
    return m_nKnownSize;
}

bool _CStgStreamOverQFile::_CSizeKeepingFile::resize(qint64 nSize)
{
    m_nKnownSize = -1;
    return QFile::resize(nSize);
}

qint64 _CStgStreamOverQFile::_CSizeKeepingFile::writeData(const char* pData, qint64 nLen)
{
    m_nKnownSize = -1; // asked again after the write, whatever part of it was stored
    return QFile::writeData(pData, nLen);
}

qsf5_stream* _CStgStreamOverQFile::_create(QFile* pFile)
{
    if (!pFile)
        return nullptr;
    auto fn = QSF_FN(create_stream_custom);
    if (!fn)
        return nullptr;
    return fn(s_pCallbackStreamRead, s_pCallbackStreamWrite, s_pCallbackStreamFlush, s_pCallbackStreamSeek,
              s_pCallbackStreamGetSize, s_pCallbackStreamSetSize, s_pCallbackStreamGetPos, pFile);
}

bool _CStgStreamOverQFile::lock()
{
    if (!m_xFile.isOpen() || !m_pStream || m_bLocked)
        return false;
    if (!lockWholeFile(&m_xFile)) {
        qCritical() << "Failed to lock file:" << m_xFile.fileName()
                    << _CNamedVar<QString>("nLastErr", lastErrText());
        return false;
    }
    m_bLocked = true;
    return true;
}

bool _CStgStreamOverQFile::unlock()
{
    if (!m_xFile.isOpen() || !m_pStream || !m_bLocked)
        return false;
    if (!unlockWholeFile(&m_xFile)) {
        qCritical() << "Failed to unlock file:" << m_xFile.fileName()
                    << _CNamedVar<QString>("nLastErr", lastErrText());
        return false;
    }
    m_bLocked = false;
    return true;
}

bool _CStgStreamOverQFile::flush()
{
    return m_xFile.isOpen() && m_xFile.flush();
}

bool _CStgStreamOverQFile::sync()
{
    if (!flush())
        return false;
    if (!(m_xFile.openMode() & QIODevice::WriteOnly))
        return true; // nothing of ours to put on the disk
    return ::fsync(m_xFile.handle()) == 0;
}

bool _CStgStreamOverQFile::close()
{
    if (!m_pStream)
        return true;
    if (m_bLocked)
        unlock();
    auto fn = QSF_FN(destroy_stream);
    if (fn && fn(m_pStream)) {
        m_pStream = nullptr;
        return true;
    }
    return false;
}

bool _CStgStreamOverQFile::lockWholeFile(QIODevice* pDev)
{
    if (!pDev || !pDev->isOpen())
        return false;
    // Open for writing (or neither way): exclusive; read-only: shared.
    const bool bRead = pDev->openMode() & QIODevice::ReadOnly;
    const bool bWrite = pDev->openMode() & QIODevice::WriteOnly;
    const short nType = (bRead && !bWrite) ? F_RDLCK : F_WRLCK;
    return setWholeFileLock(pDev, nType, "Lock:");
}

bool _CStgStreamOverQFile::unlockWholeFile(QIODevice* pDev)
{
    return setWholeFileLock(pDev, F_UNLCK, "Unlock:");
}

int _CStgStreamOverQFile::s_pCallbackStreamRead(void* pBuf, int nLen, void* pUser)
{
    QFile* p = fileOf(pUser);
    if (!p || nLen < 0)
        return -1;
    return int(p->read(static_cast<char*>(pBuf), nLen));
}

int _CStgStreamOverQFile::s_pCallbackStreamWrite(const void* pBuf, int nLen, void* pUser)
{
    QFile* p = fileOf(pUser);
    if (!p || nLen < 0)
        return -1;
    return int(p->write(static_cast<const char*>(pBuf), nLen));
}

bool _CStgStreamOverQFile::s_pCallbackStreamFlush(int nMode, void* pUser)
{
    QFile* p = fileOf(pUser);
    if (!p)
        return false;
    if (nMode == 1)
        return p->flush();
    if (nMode == 2) {
        // The storage asks for this before and after it writes a header: what the header
        // points to must be on the disk before it.
        if (!p->flush())
            return false;
        if (!(p->openMode() & QIODevice::WriteOnly))
            return true;
        return ::fdatasync(p->handle()) == 0 || errno == EINVAL;
    }
    return true;
}

bool _CStgStreamOverQFile::s_pCallbackStreamSeek(long long nOffset, int nWhence, void* pUser)
{
    QFile* p = fileOf(pUser);
    if (!p)
        return false;
    long long nTarget = nOffset;
    if (nWhence == 1)
        nTarget = p->pos() + nOffset;
    else if (nWhence == 2)
        nTarget = p->size() - nOffset;
    if (nTarget < 0)
        return false;
    return p->seek(nTarget);
}

long long _CStgStreamOverQFile::s_pCallbackStreamGetSize(void* pUser)
{
    QFile* p = fileOf(pUser);
    return p ? p->size() : -1;
}

bool _CStgStreamOverQFile::s_pCallbackStreamSetSize(long long nSize, void* pUser)
{
    QFile* p = fileOf(pUser);
    if (!p || nSize < 0)
        return false;
    return p->resize(nSize);
}

long long _CStgStreamOverQFile::s_pCallbackStreamGetPos(void* pUser)
{
    QFile* p = fileOf(pUser);
    return p ? p->pos() : -1;
}
