// Lock markers in a per-user folder.
#include "core/FileLock.h"

#include "core/LocalFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString folderPath()
{
    return _CLocalFile::concatenate(
        QDir::tempPath(), QStringLiteral("kvx8edit-locks-%1").arg(static_cast<qulonglong>(::getuid())));
}

// lstat of a path; false when nothing is there.
bool statNoFollow(const QString& sPath, struct stat& st)
{
    return ::lstat(QFile::encodeName(sPath).constData(), &st) == 0;
}

} // namespace

QString _CFileLock::lockFolder()
{
    const QString sDir = folderPath();
    const QByteArray xDir = QFile::encodeName(sDir);
    if (::mkdir(xDir.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st;
    if (!statNoFollow(sDir, st) || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        return QString(); // a link, a file, someone else's folder or one open to others
    return sDir;
}

QString _CFileLock::makeLockFile(const QString& sPath)
{
    return _CLocalFile::concatenate(folderPath(), _CLocalFile::leafOf(sPath) + QStringLiteral(".lock"));
}

bool _CFileLock::lock(const QString& sPath)
{
    const QString sMarker = makeLockFile(sPath);
    qDebug().noquote() << "Lock:" << sMarker;
    if (lockFolder().isEmpty())
        return false;
    const QByteArray xMarker = QFile::encodeName(sMarker);
    struct stat st;
    if (statNoFollow(sMarker, st)) {
        if (!S_ISREG(st.st_mode))
            return false; // not a marker of ours: leave it alone
        const quint32 nAge = quint32(std::time(nullptr)) - quint32(st.st_mtime);
        if (nAge < quint32(kStaleSeconds))
            return false; // a live holder (a future time reads as a huge age: stale)
        ::unlink(xMarker.constData());
    }
    const int fd = ::open(xMarker.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false; // somebody else was faster, or the folder refuses
    const QByteArray xPid = QByteArray::number(static_cast<qlonglong>(::getpid())) + '\n';
    const bool bOk = ::write(fd, xPid.constData(), size_t(xPid.size())) == xPid.size();
    ::close(fd);
    if (!bOk) {
        ::unlink(xMarker.constData());
        return false;
    }
    return true;
}

bool _CFileLock::update(const QString& sPath)
{
    const QString sMarker = makeLockFile(sPath);
    qInfo().noquote() << "Update lock file:" << sMarker;
    if (holderOf(sPath) != static_cast<qint64>(::getpid()))
        return false; // lost, or taken over by another process
    const int fd = ::open(QFile::encodeName(sMarker).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bOk = ::futimens(fd, nullptr) == 0; // the heartbeat: modification time = now
    ::close(fd);
    return bOk;
}

bool _CFileLock::release(const QString& sPath)
{
    const QString sMarker = makeLockFile(sPath);
    qDebug().noquote() << "Unlock:" << sMarker;
    struct stat st;
    if (!statNoFollow(sMarker, st) || !S_ISREG(st.st_mode))
        return false;
    return ::unlink(QFile::encodeName(sMarker).constData()) == 0;
}

qint64 _CFileLock::holderOf(const QString& sPath)
{
    const int fd =
        ::open(QFile::encodeName(makeLockFile(sPath)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buf[32] = {};
    const ssize_t n = ::read(fd, buf, sizeof(buf) - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    bool bOk = false;
    const qint64 nPid = QByteArray(buf, int(n)).trimmed().toLongLong(&bOk);
    return bOk ? nPid : -1;
}
