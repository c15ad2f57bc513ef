// Temporary files are created exclusively under fresh names; deferred deletions remove
// them and list each failed attempt.
#include "core/TemporaryFile.h"

#include "core/DeferCppObjDeletionList.h"
#include "core/DeferFileDeletion.h"
#include "core/tests/CoreTestUtil.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <ctime>

using core_test::qs;

namespace {

// Hands out a fixed sequence of random parts so that names can be made to collide.
class FixedTemporaryFile : public _CTemporaryFile
{
public:
    FixedTemporaryFile(const QString& sFolder, QList<quint32> vParts)
        : _CTemporaryFile(sFolder), m_vParts(std::move(vParts))
    {
    }

protected:
    // Takes the parts in list order, one per call. Once the list is empty each further call
    // returns the same 0xfffff, so a test must supply enough parts to get past its planned
    // collisions.
    quint32 _randomPart() const override { return m_vParts.isEmpty() ? 0xfffffu : m_vParts.takeFirst(); }

private:
    // Mutable because _randomPart() is const in the base class but has to consume the list here.
    mutable QList<quint32> m_vParts;
};

TEST(TemporaryFile, NamesAndExtensions)
{
    tarnel_test::TempDir xDir;
    const _CTemporaryFile xTmp(qs(xDir.path()));
    // Blank or empty prefixes turn into "~ph" and an extension with nothing left after trimming
    // into "tmp". Spaces and leading dots are stripped, so "..png" and " .png " both end in a
    // single ".png". The "%1%2" prefix has to survive literally, which would fail if the name were
    // built by substituting into a string that already holds the prefix.
    struct
    {
        const char* pszPrefix;
        const char* pszExt;
        const char* pszStart;
        const char* pszEnd;
    } vCases[] = {
        {"   ", "png", "~ph", ".png"}, {"", "..png", "~ph", ".png"}, {" pre ", " .png ", "pre", ".png"},
        {"x", "...", "x", ".tmp"},     {"%1%2", "", "%1%2", ".tmp"},
    };
    for (const auto& c : vCases) {
        const QString sPath = xTmp._getTempFile(QString::fromUtf8(c.pszPrefix), QString::fromUtf8(c.pszExt));
        ASSERT_FALSE(sPath.isEmpty()) << c.pszPrefix;
        const QString sLeaf = QFileInfo(sPath).fileName();
        EXPECT_EQ(QFileInfo(sPath).absolutePath(), QFileInfo(qs(xDir.path())).absoluteFilePath());
        EXPECT_TRUE(sLeaf.startsWith(QString::fromUtf8(c.pszStart))) << sLeaf.toStdString();
        EXPECT_TRUE(sLeaf.endsWith(QString::fromUtf8(c.pszEnd))) << sLeaf.toStdString();
        // time in hex, "_", random in hex
        const QString sMid = sLeaf.mid(int(strlen(c.pszStart)),
                                       sLeaf.size() - int(strlen(c.pszStart)) - int(strlen(c.pszEnd)));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]+_[0-9a-f]+$")).match(sMid).hasMatch())
            << sLeaf.toStdString();
        // The call returns more than a name: the file already exists, is empty, and is not
        // readable by group or others.
        EXPECT_TRUE(QFileInfo(sPath).isFile());
        EXPECT_EQ(QFileInfo(sPath).size(), 0);
        EXPECT_EQ(QFile::permissions(sPath) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    }
}

TEST(TemporaryFile, NamesWithinOneSecondDifferAndAreCreated)
{
    tarnel_test::TempDir xDir;
    const _CTemporaryFile xTmp(qs(xDir.path()));
    QSet<QString> vSeen;
    // The time part of the name changes only once a second, so names made in this quick loop
    // mostly differ by their random part alone.
    for (int i = 0; i < 200; ++i) {
        const QString sPath = xTmp._getTempFile(QString(), QString());
        ASSERT_FALSE(sPath.isEmpty());
        EXPECT_FALSE(vSeen.contains(sPath));
        vSeen.insert(sPath);
    }
    // Counting the directory entries shows that every returned path was really created, not just
    // composed.
    EXPECT_EQ(QDir(qs(xDir.path())).entryList(QDir::Files).size(), 200);
}

// A file or a planted link under the next name must never be handed out (or written through).
TEST(TemporaryFile, ExistingNameOrPlantedLinkIsSkipped)
{
    tarnel_test::TempDir xDir;
    const QString sDir = qs(xDir.path());
    ASSERT_TRUE(tarnel_test::writeFileBytes(xDir.file("victim"), "keep"));
    // names for the next half minute, so a slow run still meets them
    const qulonglong tNow = static_cast<qulonglong>(std::time(nullptr));
    // Each of the 31 seconds gets three obstacles, one for each of the first three fixed random
    // parts: a link to an existing file under a1, a dangling link under b2 and a directory under
    // c3.
    for (qulonglong t = tNow; t <= tNow + 30; ++t) {
        const QString sT = QString::number(t, 16);
        ASSERT_TRUE(QFile::link(sDir + QStringLiteral("/victim"),
                                sDir + QStringLiteral("/p") + sT + QStringLiteral("_a1.tmp")));
        // QFileInfo::exists() follows links and reports false for a dangling one, so a plain
        // existence check would take this name for free. Only exclusive creation turns it down.
        ASSERT_TRUE(QFile::link(sDir + QStringLiteral("/nowhere"),
                                sDir + QStringLiteral("/p") + sT + QStringLiteral("_b2.tmp")));
        ASSERT_TRUE(QDir(sDir).mkdir(QStringLiteral("p") + sT + QStringLiteral("_c3.tmp")));
    }
    tarnel_test::LogCapture xLog;
    // The first three parts run into the obstacles, so d4 is the first that yields a free name.
    const FixedTemporaryFile xTmp(sDir, {0xa1, 0xb2, 0xc3, 0xd4});
    const QString sPath = xTmp._getTempFile(QStringLiteral("p"), QString());
    EXPECT_TRUE(sPath.endsWith(QStringLiteral("_d4.tmp"))) << sPath.toStdString();
    EXPECT_TRUE(QFileInfo(sPath).isFile());
    EXPECT_FALSE(QFileInfo(sPath).isSymLink());
    EXPECT_EQ(tarnel_test::readFileBytes(xDir.file("victim")), "keep");
    // Creating a file through the dangling link would have made its target appear.
    EXPECT_FALSE(QFileInfo::exists(sDir + QStringLiteral("/nowhere")));
    // One debug message is expected for each rejected name: a1, b2 and c3.
    const QStringList vConflicts = xLog.texts(QtDebugMsg).filter(QStringLiteral("tempFileConflict: "));
    EXPECT_EQ(vConflicts.size(), 3);
}

TEST(TemporaryFile, MissingFolderGivesNoPath)
{
    tarnel_test::TempDir xDir;
    const _CTemporaryFile xTmp(qs(xDir.file("missing")));
    // A missing folder gives an empty path, and the folder is not created on the way.
    EXPECT_TRUE(xTmp._getTempFile(QString(), QString()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(qs(xDir.file("missing"))));
}

TEST(DeferFileDeletion, DeletesOnScopeExit)
{
    tarnel_test::TempDir xDir;
    const QString sPath = _CTemporaryFile(qs(xDir.path()))._getTempFile(QString(), QString());
    ASSERT_FALSE(sPath.isEmpty());
    // The list of failures is static and shared by all tests in the process, so it is emptied
    // before its contents are checked.
    _CDeferFileDeletion::s_vFailed.clear();
    {
        _CDeferFileDeletion xDel(sPath, true);
        EXPECT_TRUE(QFileInfo(sPath).isFile());
    }
    EXPECT_FALSE(QFileInfo::exists(sPath));
    EXPECT_TRUE(_CDeferFileDeletion::s_vFailed.isEmpty());
}

TEST(DeferFileDeletion, NeverCreatedFolderOrEmptyPathRecordsNothing)
{
    tarnel_test::TempDir xDir;
    _CDeferFileDeletion::s_vFailed.clear();
    tarnel_test::LogCapture xLog;
    // perform() returns false when there is no regular file to delete: a missing path, a directory
    // or an empty string. Each temporary is destroyed at the end of its statement, so the checks
    // below also cover what the destructor does.
    EXPECT_FALSE(_CDeferFileDeletion(qs(xDir.file("never")), true).perform());
    EXPECT_FALSE(_CDeferFileDeletion(qs(xDir.path()), true).perform());
    EXPECT_FALSE(_CDeferFileDeletion(QString(), true).perform());
    EXPECT_TRUE(QFileInfo(qs(xDir.path())).isDir());
    EXPECT_TRUE(_CDeferFileDeletion::s_vFailed.isEmpty());
    EXPECT_TRUE(xLog.texts(QtWarningMsg).isEmpty());
}

// A regular file that cannot be unlinked, also for a privileged user: files under /proc.
TEST(DeferFileDeletion, FailedDeletionListedOncePerAttempt)
{
    const QString sStuck = QStringLiteral("/proc/self/status");
    ASSERT_TRUE(QFileInfo(sStuck).isFile());
    _CDeferFileDeletion::s_vFailed.clear();
    tarnel_test::LogCapture xLog;
    {
        _CDeferFileDeletion xDel(sStuck, true);
        // True means that a deletion was attempted, not that it succeeded.
        EXPECT_TRUE(xDel.perform());
    } // the destructor tries again
    // One entry comes from perform() and one from the destructor; the same path is listed twice
    // rather than merged.
    EXPECT_EQ(_CDeferFileDeletion::s_vFailed, (QStringList{sStuck, sStuck}));
    EXPECT_EQ(xLog.texts(QtWarningMsg),
              (QStringList{QStringLiteral("Failed to delete file: /proc/self/status"),
                           QStringLiteral("Failed to delete file: /proc/self/status")}));

    _CDeferFileDeletion::s_vFailed.clear();
    xLog.clear();
    // With false as the second argument the attempt still fails and still returns true, but it is
    // neither listed nor logged, and the same holds for the destructor's attempt.
    EXPECT_TRUE(_CDeferFileDeletion(sStuck, false).perform());
    EXPECT_TRUE(_CDeferFileDeletion::s_vFailed.isEmpty());
    EXPECT_TRUE(xLog.texts(QtWarningMsg).isEmpty());
}

TEST(DeferCppObjDeletionList, OwnedDeletionsRunWhenListDies)
{
    tarnel_test::TempDir xDir;
    const _CTemporaryFile xTmp(qs(xDir.path()));
    const QString sA = xTmp._getTempFile(QString(), QString());
    const QString sB = xTmp._getTempFile(QString(), QString());
    {
        // The list owns the pointers put into it: destroying it destroys the entries, and their
        // destructors delete the files. A null entry between two real ones must not stop the
        // second from being handled.
        _CDeferCppObjDeletionList<_CDeferFileDeletion> vList;
        vList.push_back(new _CDeferFileDeletion(sA, true));
        vList.push_back(nullptr);
        vList.push_back(new _CDeferFileDeletion(sB, true));
        EXPECT_TRUE(QFileInfo(sA).isFile());
    }
    EXPECT_FALSE(QFileInfo::exists(sA));
    EXPECT_FALSE(QFileInfo::exists(sB));
}

} // namespace
