// The library stream over a QFile and its open-file-description lock.
#include "model/StgStreamOverQFile.h"

#include "core/NamedVar.h"
#include "model/QsfCall_p.h"

#include <QCoreApplication>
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

// Turns of the event loop: a comparison of a watched file holds until the loop next runs
// queued calls, so a burst of writes (a save, a commit) compares once, and the first write
// after the user could act again compares anew. Without an application nothing advances
// the turn; the commit's own comparison still runs every time.
quint64 s_nLoopTurn = 1;
bool s_bTurnQueued = false;

void queueNextTurn()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (s_bTurnQueued || !pApp)
        return;
    s_bTurnQueued = true;
    QMetaObject::invokeMethod(
        pApp,
        [] {
            s_bTurnQueued = false;
            ++s_nLoopTurn;
        },
        Qt::QueuedConnection);
}

const char* identityWords(_CFileIdentity::_TState n)
{
    return n == _CFileIdentity::Replaced ? "[Replaced]; the path names another file or none"
                                         : "[Changed]; the file was written by another program";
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
    if (!m_xOwner.mayWrite())
        return false;
    m_nKnownSize = -1;
    if (!QFile::resize(nSize))
        return false;
    m_xOwner.m_xIdentity.resized(nSize);
    return true;
}

qint64 _CStgStreamOverQFile::_CSizeKeepingFile::writeData(const char* pData, qint64 nLen)
{
    if (!m_xOwner.mayWrite())
        return -1;
    m_nKnownSize = -1; // asked again after the write, whatever part of it was stored
    const qint64 nAt = pos();
    const qint64 n = QFile::writeData(pData, nLen);
    if (n > 0)
        m_xOwner.m_xIdentity.wrote(nAt, pData, n);
    return n;
}

bool _CStgStreamOverQFile::mayWrite()
{
    if (!m_bWatched)
        return true;
    if (m_nIdentityState != _CFileIdentity::Same)
        return false;
    if (m_nCheckedTurn == s_nLoopTurn)
        return true;
    return checkIdentity() == _CFileIdentity::Same;
}

void _CStgStreamOverQFile::watchIdentity(qint64 nBase)
{
    m_bWatched = m_xFile.isOpen();
    m_nBase = nBase;
    m_nIdentityState = _CFileIdentity::Same;
    restampIdentity();
}

void _CStgStreamOverQFile::restampIdentity()
{
    if (!m_bWatched || m_nIdentityState != _CFileIdentity::Same)
        return;
    if (!m_xIdentity.stamp(m_xFile.handle(), m_nBase))
        qWarning() << "Failed to stamp file:" << m_xFile.fileName()
                   << _CNamedVar<QString>("nLastErr", lastErrText());
}

_CFileIdentity::_TState _CStgStreamOverQFile::checkIdentity()
{
    if (!m_bWatched || m_nIdentityState != _CFileIdentity::Same)
        return m_nIdentityState;
    m_nIdentityState = m_xIdentity.check(m_xFile.handle(), QFile::encodeName(m_xFile.fileName()).constData());
    if (m_nIdentityState != _CFileIdentity::Same) {
        qCritical() << "Database file:" << m_xFile.fileName() << identityWords(m_nIdentityState)
                    << "; nothing more is written to it";
        return m_nIdentityState;
    }
    m_nCheckedTurn = s_nLoopTurn;
    queueNextTurn();
    return m_nIdentityState;
}

bool _CStgStreamOverQFile::switchTo(const QString& sPath)
{
    if (!m_xFile.isOpen() || !m_pStream || sPath.isEmpty())
        return false;
    // The old descriptor is kept until the new file is open and locked: it may be the only
    // way left to the old file (one renamed over is gone once it is closed).
    const int fdOld = ::dup(m_xFile.handle());
    if (fdOld < 0)
        return false;
    const QString sOld = m_xFile.fileName();
    const QIODevice::OpenMode nMode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    const bool bWasLocked = m_bLocked;
    m_xFile.close();
    m_bLocked = false;
    m_xFile.setFileName(sPath);
    errno = 0;
    if (!m_xFile.open(nMode) || !lockWholeFile(&m_xFile)) {
        qCritical() << "Failed to open file:" << sPath << _CNamedVar<QString>("nLastErr", lastErrText());
        m_xFile.close();
        m_xFile.setFileName(sOld);
        if (!m_xFile.open(fdOld, nMode, QFileDevice::AutoCloseHandle))
            ::close(fdOld);
        m_bLocked = bWasLocked;
        return false;
    }
    ::close(fdOld); // releases the old file and its lock
    m_bLocked = true;
    m_nIdentityState = _CFileIdentity::Same;
    restampIdentity();
    return true;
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
