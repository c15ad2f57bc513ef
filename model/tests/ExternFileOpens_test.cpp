// Files opened in outside applications: the registry with real copies and its watcher, the
// database keeping it in step with removals, renames and moves, and the write-back.
#include "model/ExternFileOpens.h"

#include "model/DbLayout.h"
#include "model/tests/MetaDbFixture.h"
#include "testsupport/LogCapture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

using model_test::itemPath;
using model_test::qs;

namespace {
QString touchedFile(const tarnel_test::TempDir& xDir, const char* pszName)
{
    const QString s = qs(xDir.file(pszName));
    EXPECT_TRUE(tarnel_test::writeFileBytes(xDir.file(pszName), "copy"));
    return s;
}

// Sets a local file's modification time to tNow + nSecs.
void setModified(const QString& sPath, qint64 nSecs)
{
    QFile f(sPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(nSecs), QFileDevice::FileModificationTime));
}
} // namespace

TEST(ExternFileOpens, RegistryFollowsAndForgetsItsFiles)
{
    tarnel_test::TempDir xDir;
    const QString sTmpA = touchedFile(xDir, "a.tmp");
    const QString sKept = touchedFile(xDir, "kept.txt");
    const QString sTmpB = touchedFile(xDir, "b.tmp");
    _CExternFileOpens x;
    x.add(QStringLiteral("/d/1/a.txt"), sTmpA, true);
    x.add(QStringLiteral("/d/1/a.txt"), sTmpA, true); // a second record of the same pair
    x.add(QStringLiteral("/d/1/2/k.txt"), sKept, false);
    x.add(QStringLiteral("/d/3/b.txt"), sTmpB, true);
    for (const QString& s : {sTmpA, sKept, sTmpB})
        ASSERT_TRUE(x.watcher().addPath(s));
    EXPECT_EQ(x.entries().front().m_tOpened, QFileInfo(sTmpA).lastModified().toSecsSinceEpoch());

    // peerOf is exact; renameFile and deleteFile compare by path components.
    EXPECT_EQ(x.peerOf(QStringLiteral("/d/1/a.txt")), sTmpA);
    EXPECT_EQ(x.peerOf(sKept), QStringLiteral("/d/1/2/k.txt"));
    EXPECT_TRUE(x.peerOf(QStringLiteral("/d//1/a.txt")).isEmpty());
    EXPECT_EQ(x.renameFile(QStringLiteral("/D/1/a.txt"), QStringLiteral("/d/1/z.txt")), 0);
    EXPECT_EQ(x.renameFile(QStringLiteral("/d//1/a.txt"), QStringLiteral("/d/1/z.txt")), 2);
    EXPECT_EQ(x.movePath(QStringLiteral("/elsewhere/"), QStringLiteral("/d/9/")), 0);
    EXPECT_EQ(x.movePath(QStringLiteral("/d/3/"), QStringLiteral("/d/4/")), 1);
    EXPECT_EQ(x.peerOf(sTmpB), QStringLiteral("/d/4/b.txt"));

    // Both records of the pair go; the temporary copy is deleted and leaves the watcher.
    EXPECT_EQ(x.deleteFile(QStringLiteral("/d/1/z.txt")), 2);
    EXPECT_FALSE(QFileInfo::exists(sTmpA));
    EXPECT_FALSE(x.watcher().files().contains(sTmpA));
    // A folder takes every record below it; a copy that is not temporary stays on disk.
    EXPECT_EQ(x.deleteFolder(QStringLiteral("/d/1/")), 1);
    EXPECT_TRUE(QFileInfo::exists(sKept));
    EXPECT_FALSE(x.watcher().files().contains(sKept));
    // A copy removed by hand: the record still goes, and no deletion is logged.
    ASSERT_TRUE(QFile::remove(sTmpB));
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        EXPECT_EQ(x.deleteFile(QStringLiteral("/d/4/b.txt")), 1);
        EXPECT_FALSE(xLog.contains(QStringLiteral("ExternalOpen/deleteFile:")));
    }
    EXPECT_TRUE(x.entries().empty());
    EXPECT_TRUE(x.watcher().files().isEmpty());
}

TEST(ExternFileOpens, ReplaceGivesTheFileOneRecordOfItsNewCopy)
{
    tarnel_test::TempDir xDir;
    const QString sOld = touchedFile(xDir, "old.tmp");
    const QString sOther = touchedFile(xDir, "other.tmp");
    const QString sNew = touchedFile(xDir, "new.tmp");
    _CExternFileOpens x;
    x.add(QStringLiteral("/d/1/a.txt"), sOld, true);
    x.add(QStringLiteral("/d/2/b.txt"), sOther, true);
    ASSERT_TRUE(x.watcher().addPath(sOld));
    EXPECT_EQ(x.replace(QStringLiteral("/d/1/a.txt"), sNew, true), 1);
    EXPECT_EQ(x.peerOf(QStringLiteral("/d/1/a.txt")), sNew);
    EXPECT_TRUE(x.peerOf(sOld).isEmpty());
    EXPECT_EQ(x.peerOf(sOther), QStringLiteral("/d/2/b.txt"));
    EXPECT_EQ(x.entries().size(), 2u);
    EXPECT_FALSE(x.watcher().files().contains(sOld));
    // Nothing is deleted by a replacement.
    EXPECT_TRUE(QFileInfo::exists(sOld));
    // A file without records simply gains one.
    EXPECT_EQ(x.replace(QStringLiteral("/d/3/c.txt"), sOld, false), 0);
    EXPECT_EQ(x.peerOf(sOld), QStringLiteral("/d/3/c.txt"));
}

TEST(ExternFileOpens, CleanUpDeletesTemporaryCopiesOnly)
{
    tarnel_test::TempDir xDir;
    const QString sTmp = touchedFile(xDir, "t.tmp");
    const QString sKept = touchedFile(xDir, "k.txt");
    _CExternFileOpens x;
    x.add(QStringLiteral("/d/1/t"), sTmp, true);
    x.add(QStringLiteral("/d/1/k"), sKept, false);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    x.cleanUp();
    EXPECT_TRUE(x.entries().empty());
    EXPECT_FALSE(QFileInfo::exists(sTmp));
    EXPECT_TRUE(QFileInfo::exists(sKept));
    EXPECT_EQ(xLog.count(QStringLiteral("ExternalOpen/cleanUp:")), 1);
}

class ExternOpensDb : public model_test::MetaDbTest
{
};

TEST_F(ExternOpensDb, RemovalRenameAndMoveUpdateTheRegistry)
{
    const QString sA = makeItem(QStringLiteral("a"));
    const QString sB = makeItem(QStringLiteral("b"));
    const QString sSub = makeItem(QStringLiteral("a/s"));
    const QString sFile = makeFile(sA, QStringLiteral("f.txt"), "x");
    const QString sDeep = makeFile(sSub, QStringLiteral("g.txt"), "y");
    const QString sGone = makeFile(sB, QStringLiteral("h.txt"), "z");
    _CExternFileOpens& xReg = m_pDb->m_xExternOpens;
    xReg.add(sFile, touchedFile(m_xDir, "f.tmp"), true);
    xReg.add(sDeep, touchedFile(m_xDir, "g.tmp"), true);
    xReg.add(sGone, touchedFile(m_xDir, "h.tmp"), true);

    int nErr = 0;
    ASSERT_TRUE(m_pDb->setName(sFile, QStringLiteral("f2.txt"), nErr));
    EXPECT_EQ(xReg.peerOf(local("f.tmp")), sA + QStringLiteral("f2.txt"));
    ASSERT_TRUE(m_pDb->moveEntry(sA + QStringLiteral("f2.txt"), sB, -1));
    EXPECT_EQ(xReg.peerOf(local("f.tmp")), sB + QStringLiteral("f2.txt"));
    ASSERT_TRUE(m_pDb->moveFolder(sSub, sB, -1));
    EXPECT_EQ(xReg.peerOf(local("g.tmp")), sB + QStringLiteral("s/g.txt"));

    ASSERT_TRUE(m_pDb->removeFile(sGone, true));
    EXPECT_TRUE(xReg.peerOf(local("h.tmp")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(local("h.tmp")));
    ASSERT_TRUE(m_pDb->removeFolder(sB, true));
    EXPECT_TRUE(xReg.entries().empty());
    EXPECT_FALSE(QFileInfo::exists(local("g.tmp")));
}

// A branch put into the recycle bin with its clean-up lets go of its files' outside copies
// (the temporary ones deleted): none follows it into the bin, none comes back when it is
// restored, and its ids go into the bin and back, also when the caller (a script) spells the
// paths in another case than they are stored. Trashed without the clean-up, the records and
// the ids stay where the branch was, and are there again when it comes back.
TEST_F(ExternOpensDb, TrashAndUndeleteOfABranchKeepTheRegistryRight)
{
    const struct
    {
        const char* pszCase;
        const char* pszItem;
        bool bCleanRefs;
        bool bOtherCase;
    } vCases[] = {
        {"with the clean-up", "t1", true, false},
        {"without the clean-up", "t2", false, false},
        {"with the clean-up, paths in other case", "t3", true, true},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCase);
        const QString sItem = makeItem(QLatin1String(c.pszItem));
        const QString sSub = makeItem(QLatin1String(c.pszItem) + QStringLiteral("/s"));
        const QString sFile = makeFile(sItem, QStringLiteral("f.txt"), "x");
        const QString sDeep = makeFile(sSub, QStringLiteral("g.txt"), "y");
        const qint64 nSubId = m_pDb->idOfQsfPathEnsure(sSub);
        ASSERT_GE(nSubId, 0);
        _CExternFileOpens& xReg = m_pDb->m_xExternOpens;
        xReg.add(sFile, touchedFile(m_xDir, "f.tmp"), true);
        xReg.add(sDeep, touchedFile(m_xDir, "g.tmp"), true);
        auto fnSpelled = [&](const QString& s) { return c.bOtherCase ? s.toUpper() : s; };

        ASSERT_TRUE(m_pDb->trashFolder(fnSpelled(sItem), c.bCleanRefs));
        const QString sTrashed = _CLocalFile::ensureTrailingSlash(
            _CLocalFile::eliminateTrailingSlashes(sItem) + QStringLiteral(".~.1"));
        ASSERT_TRUE(m_pDb->isFolder(sTrashed));
        for (const auto& x : xReg.entries())
            EXPECT_FALSE(isInRecycleBin(x.m_sQsfPath)) << qPrintable(x.m_sQsfPath);
        EXPECT_EQ(xReg.entries().size(), c.bCleanRefs ? 0u : 2u);
        EXPECT_EQ(QFileInfo::exists(local("g.tmp")), !c.bCleanRefs);
        EXPECT_EQ(m_pDb->itemIds().pathOf(nSubId), c.bCleanRefs ? sTrashed + QStringLiteral("s/") : sSub);

        ASSERT_TRUE(m_pDb->undeleteEntry(fnSpelled(sTrashed)));
        EXPECT_EQ(m_pDb->itemIds().pathOf(nSubId), sSub);
        EXPECT_EQ(xReg.peerOf(local("g.tmp")), c.bCleanRefs ? QString() : sDeep);
        EXPECT_EQ(xReg.peerOf(local("f.tmp")), c.bCleanRefs ? QString() : sFile);
        xReg.cleanUp();
    }
}

TEST_F(ExternOpensDb, TouchedCopyIsWrittenBackOnce)
{
    const QString sA = makeItem(QStringLiteral("a"));
    const QString sFile = makeFile(sA, QStringLiteral("doc.txt"), "old");
    ASSERT_TRUE(m_pDb->setHint(sFile, QStringLiteral("comment")));
    const QString sCopy = local("doc.txt");
    ASSERT_GE(m_pDb->exportFile(sFile, sCopy), 0); // the copy carries the stored time
    m_pDb->m_xExternOpens.add(sFile, sCopy, true);

    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    EXPECT_EQ(m_pDb->saveExternalChanges(sFile), -1);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Unchanged:")));

    ASSERT_TRUE(tarnel_test::writeFileBytes(sCopy.toStdString(), "new text"));
    setModified(sCopy, 10);
    EXPECT_EQ(m_pDb->saveExternalChanges(sCopy), 8);
    QByteArray x;
    ASSERT_EQ(m_pDb->catchFileToMem(sFile, x), 8);
    EXPECT_EQ(x, QByteArray("new text"));
    EXPECT_EQ(m_pDb->getHint(sFile), QStringLiteral("comment"));
    std::vector<_CQsfEntryEx> vFiles;
    m_pDb->listFiles(sA, vFiles, true);
    ASSERT_EQ(vFiles.size(), 2u); // the old version sits in the recycle bin
    EXPECT_TRUE(vFiles.at(0).isTrashed() || vFiles.at(1).isTrashed());
    EXPECT_EQ(m_pDb->m_xExternOpens.peerOf(sCopy), sFile); // the record stays on the file

    xLog.clear();
    EXPECT_EQ(m_pDb->saveExternalChanges(), 0);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Unchanged:")));
    EXPECT_EQ(m_pDb->saveExternalChanges(QStringLiteral("/no/such")), -1);
    ASSERT_TRUE(QFile::remove(sCopy));
    xLog.clear();
    EXPECT_EQ(m_pDb->saveExternalChanges(sFile), -1);
    EXPECT_TRUE(xLog.contains(QStringLiteral("File not found:")));
}

// An outside program that saves in place truncates the copy and writes it anew, all within
// one second of the last write-back. The empty moment is never stored without the user's
// word, and the whole new copy is taken although its time differs only below the second.
TEST_F(ExternOpensDb, InPlaceSaveWithinOneSecondIsTakenWhole)
{
    const QString sA = makeItem(QStringLiteral("a"));
    const QByteArray xOld(92000, 'o');
    const QString sFile = makeFile(sA, QStringLiteral("pic.bin"), xOld);
    const QString sCopy = local("pic.bin");
    ASSERT_GE(m_pDb->exportFile(sFile, sCopy), 0);
    m_pDb->m_xExternOpens.add(sFile, sCopy, true);
    const qint64 tStored = m_pDb->getModifyTime(sFile);
    auto writeSameSecond = [&](const QByteArray& x, int nNs) {
        ASSERT_TRUE(tarnel_test::writeFileBytes(sCopy.toStdString(), x.toStdString()));
        // Times the outside program leaves within one second of the stored time.
        const struct timespec t[2] = {{time_t(tStored), nNs}, {time_t(tStored), nNs}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(sCopy).constData(), t, 0), 0);
    };
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    writeSameSecond(QByteArray(), 100);
    EXPECT_EQ(m_pDb->saveExternalChanges(sCopy), -2);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Emptied:")));
    QByteArray x;
    ASSERT_EQ(m_pDb->catchFileToMem(sFile, x), xOld.size())
        << "the stored file was replaced by the empty copy";

    const QByteArray xNew(91000, 'n');
    writeSameSecond(xNew, 200);
    EXPECT_EQ(m_pDb->saveExternalChanges(sCopy), xNew.size());
    ASSERT_EQ(m_pDb->catchFileToMem(sFile, x), xNew.size());
    EXPECT_TRUE(x == xNew);
    // Stored once: the same copy again is unchanged; a later save in the same second is not.
    xLog.clear();
    EXPECT_EQ(m_pDb->saveExternalChanges(sCopy), -1);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Unchanged:")));
    const QByteArray xThird(91000, 't');
    writeSameSecond(xThird, 300);
    EXPECT_EQ(m_pDb->saveExternalChanges(sCopy), xThird.size());
    // An emptied copy the user agreed to store is stored.
    writeSameSecond(QByteArray(), 400);
    EXPECT_EQ(m_pDb->saveExternalChanges(sCopy, true), 0);
    EXPECT_EQ(m_pDb->getFileSize(sFile), 0);
}
