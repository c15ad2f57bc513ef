// Lock markers (age rule, per-user folder, exclusive creation, holder id) and the debug log.
#include "core/DebugInfoLogging.h"
#include "core/FileLock.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets the marker's modification time nSecs into the past (negative: the future).
void ageMarker(const QString& sPath, int nSecs)
{
    QFile xFile(_CFileLock::makeLockFile(sPath));
    // ReadWrite creates the file if it is missing and leaves existing content, here the holder id,
    // in place. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(xFile.open(QIODevice::ReadWrite));
    // Whole seconds of the clock the lock reads (time()), which may lag the fine clock by a
    // tick: a marker made from the fine clock could look a second younger than it is.
    ASSERT_TRUE(xFile.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(std::time(nullptr)) - nSecs),
                                  QFileDevice::FileModificationTime));
}

// Follows one marker through its life: lock creates it, a second lock is refused even to the same
// process, update refreshes it and release deletes it.
TEST(FileLock, MarkerInPrivateFolderWithHolderPid)
{
    const QString sDb = QStringLiteral("/some/where/Notes.kvx");
    const QString sMarker = _CFileLock::makeLockFile(sDb);
    EXPECT_TRUE(sMarker.endsWith(QStringLiteral("/Notes.kvx.lock")));
    // Only the file name goes into the marker's name, so files of the same name in different
    // folders share one lock.
    EXPECT_EQ(sMarker, _CFileLock::makeLockFile(QStringLiteral("/other/Notes.kvx")));

    ASSERT_TRUE(_CFileLock::lock(sDb));
    struct stat st;
    // lstat describes the entry itself and not what a link points to, so the modes checked here
    // belong to a real folder and a real marker.
    ASSERT_EQ(::lstat(QFile::encodeName(_CFileLock::lockFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(QFile::encodeName(sMarker).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(_CFileLock::holderOf(sDb), static_cast<qint64>(::getpid()));

    EXPECT_FALSE(_CFileLock::lock(sDb)) << "a second lock within 30 seconds fails";
    EXPECT_TRUE(_CFileLock::update(sDb));
    EXPECT_EQ(_CFileLock::holderOf(sDb), static_cast<qint64>(::getpid())) << "refreshing keeps the holder";
    EXPECT_TRUE(_CFileLock::release(sDb));
    EXPECT_FALSE(QFileInfo::exists(sMarker));
    // With the marker gone there is nothing left to release, which counts as failure.
    EXPECT_FALSE(_CFileLock::release(sDb));
}

// The limit is 30 seconds: a marker aged 29 still blocks, one aged 30 is taken over. A successful
// lock makes the marker current again, so each case sets the age anew.
TEST(FileLock, AgeRule)
{
    const QString sDb = QStringLiteral("/x/aged.kvx");
    ASSERT_TRUE(_CFileLock::lock(sDb));
    ageMarker(sDb, 29);
    EXPECT_FALSE(_CFileLock::lock(sDb)) << "29 seconds: alive";
    ageMarker(sDb, 30);
    EXPECT_TRUE(_CFileLock::lock(sDb)) << "30 seconds: stale, taken again";
    ageMarker(sDb, -3600);
    EXPECT_TRUE(_CFileLock::lock(sDb)) << "a future time counts as stale";
    EXPECT_TRUE(_CFileLock::release(sDb));
}

TEST(FileLock, UpdateNeverCreatesAndRefusesAnotherHolder)
{
    const QString sDb = QStringLiteral("/x/never.kvx");
    EXPECT_FALSE(_CFileLock::update(sDb));
    EXPECT_FALSE(QFileInfo::exists(_CFileLock::makeLockFile(sDb)));

    // An empty folder name means that the folder was refused; the marker written by hand below
    // needs a usable one.
    ASSERT_FALSE(_CFileLock::lockFolder().isEmpty());
    QFile xFile(_CFileLock::makeLockFile(sDb));
    ASSERT_TRUE(xFile.open(QIODevice::WriteOnly));
    xFile.write("1\n"); // held by another process
    xFile.close();
    EXPECT_FALSE(_CFileLock::update(sDb));
    // Still 1, so the refused update did not write its own process id over the other holder's.
    EXPECT_EQ(_CFileLock::holderOf(sDb), 1);
}

// If lock or update wrote through the link, the process id would replace "keep" in the target
// file. Both must fail and leave the target's bytes alone.
TEST(FileLock, LinkPlantedAsMarkerIsNotFollowed)
{
    tarnel_test::TempDir xDir;
    const QString sVictim = QString::fromStdString(xDir.file("victim.txt"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(sVictim.toStdString(), "keep"));
    const QString sDb = QStringLiteral("/x/linked.kvx");
    ASSERT_FALSE(_CFileLock::lockFolder().isEmpty());
    ASSERT_TRUE(QFile::link(sVictim, _CFileLock::makeLockFile(sDb)));
    EXPECT_FALSE(_CFileLock::lock(sDb));
    EXPECT_FALSE(_CFileLock::update(sDb));
    EXPECT_EQ(tarnel_test::readFileBytes(sVictim.toStdString()), "keep");
}

TEST(FileLock, FolderOpenToOthersIsRefused)
{
    ASSERT_FALSE(_CFileLock::lockFolder().isEmpty());
    // The name is taken before the mode changes, because lockFolder() returns an empty string once
    // others have access.
    const QByteArray xDir = QFile::encodeName(_CFileLock::lockFolder());
    ASSERT_EQ(::chmod(xDir.constData(), 0777), 0);
    EXPECT_TRUE(_CFileLock::lockFolder().isEmpty());
    EXPECT_FALSE(_CFileLock::lock(QStringLiteral("/x/open.kvx")));
    // The folder is shared by all tests here, so its mode must be put back or later locks would
    // fail too.
    ASSERT_EQ(::chmod(xDir.constData(), 0700), 0);
}

TEST(DebugInfoLogging, EntriesStartWithCrLf)
{
    tarnel_test::TempDir xDir;
    const QString sLog = QString::fromStdString(xDir.file("kvx8edit.log"));
    _CDebugInfoLogging::setLogFilePath(sLog);
    _CDebugInfoLogging::log(QStringLiteral("old"));
    _CDebugInfoLogging::clear();
    EXPECT_FALSE(QFileInfo::exists(sLog));
    _CDebugInfoLogging::log(QStringLiteral("A"));
    _CDebugInfoLogging::log(QStringLiteral("B\u00e9"));
    // The line break comes before each entry and none follows the last. "old" is missing because
    // clear() deleted the file, and the accented letter is stored as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(tarnel_test::readFileBytes(sLog.toStdString()), "\r\nA\r\nB\xc3\xa9");
    // An empty path drops the one set above, so that later entries do not go to the temporary
    // folder.
    _CDebugInfoLogging::setLogFilePath(QString());
    EXPECT_TRUE(_CDebugInfoLogging::logFilePath().endsWith(QStringLiteral(".log")) ||
                _CDebugInfoLogging::logFilePath().isEmpty());
}

} // namespace
