// Creating, opening, committing and closing databases; passwords, locks and item ids.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "model/DbLayout.h"
#include "model/QsfCall_p.h"
#include "model/tests/DamagedFolderTable.h"
#include "model/tests/DamagedContainer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/NoPermissionOverride.h"
#include "testsupport/TempDir.h"
#include "widgets/ProgressHook.h"
#include "widgets/ProgressIndicator.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>
#include <sys/resource.h>

using namespace model_test;

namespace {
class DbItemLifecycle : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(loadQsf5()); }
    QString path(const char* psz) const { return qs(m_xDir.file(psz)); }
    tarnel_test::TempDir m_xDir;
};
} // namespace

TEST_F(DbItemLifecycle, CreateMakesTheLayoutAndKeepsAsideAFileInTheWay)
{
    const QString s = path("a.kvx");
    ASSERT_TRUE(tarnel_test::writeFileBytes(s.toStdString(), "old"));
    ASSERT_TRUE(tarnel_test::writeFileBytes((s + ".ToDeleteByHand").toStdString(), "older"));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    auto p = createDb(s);
    ASSERT_TRUE(p);
    EXPECT_EQ(tarnel_test::readFileBytes((s + ".ToDeleteByHand_2").toStdString()), "old");
    EXPECT_TRUE(xLog.contains(QStringLiteral("CreateDB:")));
    EXPECT_TRUE(p->isUtf8Paths());
    EXPECT_TRUE(p->isFolder(_CDbLayout::sDataRoot));
    EXPECT_TRUE(p->isFile(_CDbLayout::sDataRoot + _CDbLayout::sUtf8Marker));
    // No table file is written for a new database.
    for (int i = 0; i < _CDbItem::TblCount; ++i)
        EXPECT_FALSE(p->isFile(_CDbItem::linkTablePath(i)));
    EXPECT_EQ(tarnel_test::readFileBytes(s.toStdString()).substr(0, 4), "\\QSF");
}

TEST_F(DbItemLifecycle, AttachmentsCommitCloseAndReopenByteExact)
{
    const QString s = path("a.kvx");
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        for (int i = 0; i < 1000; ++i) {
            const QByteArray x = QByteArray::number(i).repeated(i % 17 + 1);
            ASSERT_GE(p->importFileFromMem(QStringLiteral("/Viduruvid/data/0/f%1.bin").arg(i), x.constData(),
                                           x.size(), false),
                      0);
        }
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
        // Uncommitted: discarded by close.
        ASSERT_GE(p->saveUtf8(QStringLiteral("/Viduruvid/data/0/late.txt"), QStringLiteral("x"), false, true),
                  0);
        EXPECT_TRUE(p->close());
        EXPECT_TRUE(p->dbFilePath().isEmpty());
    }
    auto p = openDb(s, true);
    ASSERT_TRUE(p);
    for (int i = 0; i < 1000; ++i) {
        QByteArray x;
        ASSERT_GT(p->catchFileToMem(QStringLiteral("/Viduruvid/data/0/f%1.bin").arg(i), x), 0);
        EXPECT_EQ(x, QByteArray::number(i).repeated(i % 17 + 1));
    }
    EXPECT_FALSE(p->exists(QStringLiteral("/Viduruvid/data/0/late.txt")));
}

// A disk that fills up during a commit (a file-size limit here) fails the commit at some
// write; once there is room again, the next commit of the same open database stores every
// change, and a fresh open reads them all. Swept over limits that fail the commit early,
// in its middle and at its end.
TEST_F(DbItemLifecycle, ACommitAfterOneThatRanOutOfSpaceStoresEverything)
{
    const QString sBase = path("base.kvx");
    {
        auto p = createDb(sBase);
        ASSERT_TRUE(p);
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
    }
    const qint64 nBase = QFileInfo(sBase).size();
    auto change = [](_CDbItem& x) {
        for (int i = 0; i < 6; ++i) {
            const QByteArray a = QByteArray::number(i * 7919).repeated(40 + i * 90);
            ASSERT_GE(x.importFileFromMem(QStringLiteral("/Viduruvid/data/0/f%1.bin").arg(i), a.constData(),
                                          a.size(), false),
                      0);
        }
        ASSERT_GE(
            x.saveUtf8(QStringLiteral("/Viduruvid/data/0/note.txt"), QStringLiteral("kept"), false, true), 0);
    };
    auto check = [](const QString& sFile, const QString& sWhat) {
        int nErr = 0;
        auto p = openDb(sFile, true, &nErr);
        ASSERT_TRUE(p) << qPrintable(sWhat) << " open " << nErr;
        for (int i = 0; i < 6; ++i) {
            QByteArray a;
            EXPECT_GT(p->catchFileToMem(QStringLiteral("/Viduruvid/data/0/f%1.bin").arg(i), a), 0)
                << qPrintable(sWhat);
            EXPECT_TRUE(a == QByteArray::number(i * 7919).repeated(40 + i * 90))
                << qPrintable(sWhat) << " f" << i;
        }
        EXPECT_EQ(p->loadText(QStringLiteral("/Viduruvid/data/0/note.txt"), QString()),
                  QStringLiteral("kept"))
            << qPrintable(sWhat);
    };
    const QString sWork = path("work.kvx");
    auto copyBase = [&] {
        QFile::remove(sWork);
        ASSERT_TRUE(QFile::copy(sBase, sWork));
    };
    // The size a commit that does not fail reaches.
    copyBase();
    qint64 nFull = 0;
    {
        auto p = openDb(sWork, false);
        ASSERT_TRUE(p);
        change(*p);
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
        nFull = QFileInfo(sWork).size();
    }
    check(sWork, QStringLiteral("clean"));
    ASSERT_GT(nFull, nBase + 1000);

    struct rlimit xOld = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &xOld), 0);
    auto* fnOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (qint64 nLimit = nBase; nLimit < nFull; nLimit += 16) {
        const QString sWhat = QStringLiteral("limit %1").arg(nLimit);
        copyBase();
        auto p = openDb(sWork, false);
        ASSERT_TRUE(p) << qPrintable(sWhat);
        change(*p);
        struct rlimit xLow = xOld;
        xLow.rlim_cur = rlim_t(nLimit);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &xLow), 0);
        int nErr = 0;
        const bool bFirst = p->commitChanges(nErr);
        ::setrlimit(RLIMIT_FSIZE, &xOld);
        if (bFirst) {
            // Close below the clean run's size a commit may fit after all: its commit record
            // holds a random id, so its deflated tables differ by a few bytes from run to run.
            // What such a commit says it wrote must then read back whole.
            EXPECT_GT(nLimit + 64, nFull)
                << qPrintable(sWhat) << ": a commit that could not be written reported success";
            EXPECT_TRUE(p->close()) << qPrintable(sWhat);
            p.reset();
            check(sWork, sWhat + QStringLiteral(" (it fitted)"));
            continue;
        }
        nErr = 0;
        EXPECT_TRUE(p->commitChanges(nErr)) << qPrintable(sWhat) << " retry " << nErr;
        EXPECT_TRUE(p->close()) << qPrintable(sWhat);
        p.reset();
        check(sWork, sWhat);
    }
    ::setrlimit(RLIMIT_FSIZE, &xOld);
    std::signal(SIGXFSZ, fnOldHandler);
}

TEST_F(DbItemLifecycle, OpenRules)
{
    // A 0-byte file opened read-write becomes a database (without the given password).
    const QString sEmpty = path("empty.kvx");
    ASSERT_TRUE(tarnel_test::writeFileBytes(sEmpty.toStdString(), ""));
    {
        auto p = openDb(sEmpty, false, nullptr, QStringLiteral("ignored"));
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->hasUtf8Marker());
        EXPECT_FALSE(p->isPasswordProtected());
    }
    // A folder is refused. A link opens the database it leads to, by the target's path; one
    // that leads nowhere is refused with its own code; create refuses links.
    const QString sLink = path("link.kvx");
    ASSERT_TRUE(QFile::link(sEmpty, sLink));
    int nErr = 0;
    EXPECT_FALSE(openDb(qs(m_xDir.path()), false, &nErr));
    {
        auto p = openDb(sLink, false, &nErr);
        ASSERT_TRUE(p) << nErr;
        EXPECT_EQ(p->dbFilePath(), QFileInfo(sEmpty).canonicalFilePath());
    }
    const QString sDangling = path("dangling.kvx");
    ASSERT_TRUE(QFile::link(path("none.kvx"), sDangling));
    nErr = 0;
    EXPECT_FALSE(openDb(sDangling, false, &nErr));
    EXPECT_EQ(nErr, _CDbItem::kErrBadLink);
    _CDbItem x;
    EXPECT_FALSE(x.create(sLink, 0, QString(), true, nErr));
    EXPECT_TRUE(QFileInfo(sLink).isSymLink());
}

TEST_F(DbItemLifecycle, PasswordsAndWrongPassword)
{
    const QString s = path("p.kvx");
    ASSERT_TRUE(createDb(s, QStringLiteral("s3cret")));
    int nErr = 0;
    EXPECT_FALSE(openDb(s, true, &nErr, QStringLiteral("wrong")));
    EXPECT_EQ(nErr, -20);
    auto p = openDb(s, false, &nErr, QStringLiteral("s3cret"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isPasswordProtected());
    EXPECT_TRUE(p->matchesPassword(QStringLiteral("s3cret")));
    EXPECT_FALSE(p->matchesPassword(QStringLiteral("other")));
}

TEST_F(DbItemLifecycle, LockRefusesOtherProcessesAndOnlyReadersShare)
{
    const QString s = path("l.kvx");
    ASSERT_TRUE(createDb(s));
    int nErr = 0;
    {
        _CLockHolder xOther(s, "w");
        ASSERT_EQ(xOther.state(), QStringLiteral("locked"));
        EXPECT_FALSE(openDb(s, false, &nErr));
        EXPECT_EQ(nErr, -5);
        EXPECT_FALSE(openDb(s, true, &nErr));
        EXPECT_EQ(nErr, -5);
    }
    {
        // The probe of create refuses an empty file that another process holds.
        const QString sEmpty = path("held.kvx");
        ASSERT_TRUE(tarnel_test::writeFileBytes(sEmpty.toStdString(), ""));
        _CLockHolder xOther(sEmpty, "r");
        ASSERT_EQ(xOther.state(), QStringLiteral("locked"));
        _CDbItem x;
        EXPECT_FALSE(x.create(sEmpty, 0, QString(), true, nErr));
        EXPECT_EQ(tarnel_test::readFileBytes(sEmpty.toStdString()), "");
    }
    {
        _CLockHolder xOther(s, "r");
        ASSERT_EQ(xOther.state(), QStringLiteral("locked"));
        auto p = openDb(s, true, &nErr);
        EXPECT_TRUE(p);
        nErr = 0;
        EXPECT_FALSE(openDb(s, false, &nErr));
        EXPECT_EQ(nErr, -5);
    }
    auto p = openDb(s, false, &nErr);
    ASSERT_TRUE(p);
    EXPECT_FALSE(otherProcessCanLock(s, "r"));
}

TEST_F(DbItemLifecycle, ItemIdsAreDenseKeptAndNeverMadeReadOnly)
{
    const QString s = path("ids.kvx");
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        for (int i = 0; i < 1000; ++i)
            ASSERT_NE(p->getFolder(QStringLiteral("/Viduruvid/data/i%1").arg(i), true), nullptr);
        EXPECT_EQ(p->idOfQsfPathReadonly(QStringLiteral("/Viduruvid/data/i999/")), 999);
        EXPECT_TRUE(p->itemIds().isModified());
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
        EXPECT_FALSE(p->itemIds().isModified());
    }
    {
        auto p = openDb(s, true);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->itemIds().count(), 1000);
        for (int i : {0, 500, 999})
            EXPECT_EQ(p->idOfQsfPathReadonly(QStringLiteral("/Viduruvid/data/i%1").arg(i)), i);
        EXPECT_EQ(p->idOfQsfPathEnsure(QStringLiteral("/Viduruvid/data/new/")), -1);
        EXPECT_EQ(p->getFolder(QStringLiteral("/Viduruvid/data/new/"), true), nullptr);
        EXPECT_FALSE(p->itemIds().isModified());
    }
    auto p = openDb(s, false);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->removeFolder(QStringLiteral("/Viduruvid/data/i3/"), true));
    EXPECT_EQ(p->idOfQsfPathEnsure(QStringLiteral("/Viduruvid/data/x/")), 1000); // count 999: 999 taken
    EXPECT_EQ(p->idOfQsfPathEnsure(QStringLiteral("/Viduruvid/data/y/")), 1001);
}

// An empty file is a new database only when it may be written: read-only it is no
// database at all, and nothing is written into it.
TEST_F(DbItemLifecycle, EmptyFileOpenedReadOnlyFails)
{
    const QString s = path("zero.kvx");
    ASSERT_TRUE(tarnel_test::writeFileBytes(s.toStdString(), ""));
    int nErr = 0;
    EXPECT_FALSE(openDb(s, true, &nErr));
    EXPECT_EQ(nErr, -30);
    EXPECT_FALSE(_CDbItem::openErrorText(nErr).isEmpty());
    EXPECT_EQ(QFileInfo(s).size(), 0);
}

// A database whose header names a later format version is a newer program's file: the open
// says so (not damage), read-write or read-only, and the file keeps every byte and its time.
TEST_F(DbItemLifecycle, AFileOfANewerFormatIsToldSoAndLeftAsItIs)
{
    const QString s = path("newer.kvx");
    ASSERT_TRUE(createDb(s));
    std::string sBytes = tarnel_test::readFileBytes(s.toStdString());
    ASSERT_GT(sBytes.size(), 8u);
    sBytes[8] = 2; // the format version
    ASSERT_TRUE(tarnel_test::writeFileBytes(s.toStdString(), sBytes));
    const QDateTime tBefore = QFileInfo(s).lastModified();
    for (bool bReadonly : {false, true}) {
        int nErr = 0;
        EXPECT_FALSE(openDb(s, bReadonly, &nErr)) << bReadonly;
        EXPECT_EQ(nErr, _CDbItem::kErrNewerFormat) << bReadonly;
        EXPECT_TRUE(_CDbItem::openErrorText(nErr).contains(QStringLiteral("newer version"))) << bReadonly;
    }
    EXPECT_TRUE(tarnel_test::readFileBytes(s.toStdString()) == sBytes);
    EXPECT_EQ(QFileInfo(s).lastModified(), tBefore);
}

// A file the user may not write: the open says so (not just "-1"), and a read-only open
// of it works. Root passes every permission check: the test's thread drops the right to
// override file permissions around the opens.
TEST_F(DbItemLifecycle, PermissionDeniedIsToldAndReadOnlyStillOpens)
{
    const QString s = path("ro.kvx");
    ASSERT_TRUE(createDb(s));
    ASSERT_TRUE(
        QFile::setPermissions(s, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    int nErr = 0;
    bool bWritable = true;
    int nWriteErr = 0;
    std::unique_ptr<_CDbItem> p;
    {
        const tarnel_test::NoPermissionOverride xGuard;
        ASSERT_TRUE(xGuard.ok());
        bWritable = bool(openDb(s, false, &nErr));
        nWriteErr = nErr;
        nErr = 0;
        p = openDb(s, true, &nErr);
    }
    EXPECT_FALSE(bWritable);
    EXPECT_EQ(nWriteErr, -6);
    EXPECT_TRUE(_CDbItem::openErrorText(nWriteErr).contains(QStringLiteral("Permission denied")));
    ASSERT_TRUE(p) << nErr;
    EXPECT_TRUE(p->isReadonly());
}

// On a database opened read-only the library would rename and move entries in memory,
// where no commit can store them: the database refuses first, and nothing changes.
TEST_F(DbItemLifecycle, RenameAndMoveOnAReadOnlyDatabaseAreRefused)
{
    const QString s = path("r.kvx");
    const QString R = QStringLiteral("/Viduruvid/data/");
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        ASSERT_NE(p->getFolder(R + "a/", true), nullptr);
        ASSERT_NE(p->getFolder(R + "b/", true), nullptr);
        ASSERT_GE(p->saveUtf8(R + "a/file.txt", QStringLiteral("x"), false, false), 0);
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
    }
    auto p = openDb(s, true);
    ASSERT_TRUE(p);
    int nErr = 0;
    EXPECT_FALSE(p->setName(R + "a/file.txt", QStringLiteral("other.txt"), nErr));
    EXPECT_FALSE(p->setName(R + "a/", QStringLiteral("c"), nErr));
    EXPECT_EQ(p->moveEntry(R + "a/file.txt", R + "b/", 0), nullptr);
    EXPECT_EQ(p->moveEntry(R + "a/", R + "b/", 0), nullptr);
    EXPECT_TRUE(p->isFile(R + "a/file.txt"));
    EXPECT_TRUE(p->isFolder(R + "a/"));
    EXPECT_FALSE(p->isFile(R + "a/other.txt"));
    EXPECT_FALSE(p->exists(R + "b/file.txt"));
    EXPECT_FALSE(p->exists(R + "b/a"));
    EXPECT_FALSE(p->exists(R + "c"));
}

// A stored free list that calls bytes of a live file free: a store used to land there, and
// the file was lost to it. The damage is found where the file's folder is first read (a look-up,
// or the walk that proves the free space once a commit stored at the end), told once, and the
// database is only read from then on: its changes go into a copy of the file, which leaves the
// listed space unused and is a sound database. The damaged file is not written after that.
TEST_F(DbItemLifecycle, DamagedFreeListIsToldOnceAndTheChangesGoIntoASoundCopy)
{
    const QString s = path("f.kvx");
    const QString R = QStringLiteral("/Viduruvid/data/");
    const QString kVictim = R + QStringLiteral("deep/er/victim.txt");
    const QString kVictimText = QString(400, QLatin1Char('v'));
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        ASSERT_GE(p->saveUtf8(kVictim, kVictimText, false, false), 0);
        ASSERT_GE(p->saveUtf8(R + "i0/f0.txt", QStringLiteral("text"), false, false), 0);
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
    }
    ASSERT_TRUE(tarnel_test::listFileAsFree(s, "Viduruvid/data/deep/er/victim.txt"));
    const std::string sDamaged = tarnel_test::readFileBytes(s.toStdString());
    for (const bool bCommitFirst : {false, true}) {
        SCOPED_TRACE(bCommitFirst ? "found by the walk after a commit" : "found by a look-up");
        ASSERT_TRUE(tarnel_test::writeFileBytes(s.toStdString(), sDamaged));
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        int nErr = 0;
        auto p = openDb(s, false, &nErr);
        ASSERT_TRUE(p) << nErr;
        int nTold = 0;
        p->readsAfterOpen().setFoundObserver([&] { ++nTold; });
        EXPECT_TRUE(p->setHint(R + "i0/", QStringLiteral("changed")));
        EXPECT_FALSE(p->readsAfterOpen().isDamageFound());
        if (bCommitFirst) {
            // Stored at the end while the list is not proven; the walk is due then.
            ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
            EXPECT_TRUE(p->setHint(R + "i0/", QStringLiteral("changed again")));
            p->readsAfterOpen().finish();
        } else {
            EXPECT_EQ(p->loadText(kVictim, QString()), kVictimText);
        }
        EXPECT_EQ(nTold, 1);
        EXPECT_EQ(p->readsAfterOpen().containerDamage(), int(_CReadsAfterOpen::kFreeSpaceDamage));
        EXPECT_TRUE(p->isReadonly());
        EXPECT_TRUE(p->readsAfterOpen().isReadonlyForDamage());
        const std::string sFound = tarnel_test::readFileBytes(s.toStdString());
        EXPECT_LT(p->saveUtf8(R + "i0/f0.txt", QStringLiteral("new"), true, false), 0);
        EXPECT_FALSE(p->commitChanges(nErr));
        EXPECT_EQ(p->loadText(kVictim, QString()), kVictimText);
        EXPECT_EQ(nTold, 1) << "told again";
        EXPECT_EQ(xLog.count(QStringLiteral("opened read-only")), 1);
        const QString sCopy = path("f-copy.kvx");
        QFile::remove(sCopy);
        ASSERT_TRUE(p->saveAsNewFile(sCopy, nErr)) << nErr;
        EXPECT_FALSE(p->isReadonly());
        EXPECT_FALSE(p->readsAfterOpen().isDamageFound());
        ASSERT_GE(p->saveUtf8(R + "i0/f0.txt", QString(3000, QLatin1Char('n')), true, false), 0);
        EXPECT_TRUE(p->commitChanges(nErr)) << nErr;
        EXPECT_TRUE(p->close());
        EXPECT_TRUE(tarnel_test::readFileBytes(s.toStdString()) == sFound)
            << "the damaged file was written to";
        auto pCopy = openDb(sCopy, false);
        ASSERT_TRUE(pCopy);
        EXPECT_TRUE(pCopy->readsAfterOpen().checkAllFolderTables());
        EXPECT_FALSE(pCopy->readsAfterOpen().isDamageFound());
        EXPECT_EQ(pCopy->loadText(kVictim, QString()), kVictimText);
        EXPECT_EQ(pCopy->loadText(R + "i0/f0.txt", QString()), QString(3000, QLatin1Char('n')));
        EXPECT_EQ(pCopy->getHint(R + "i0/"),
                  bCommitFirst ? QStringLiteral("changed again") : QStringLiteral("changed"));
        ASSERT_GE(pCopy->saveUtf8(R + "i0/later.txt", QString(2000, QLatin1Char('l')), false, false), 0);
        EXPECT_TRUE(pCopy->commitChanges(nErr)) << nErr;
        EXPECT_EQ(pCopy->loadText(kVictim, QString()), kVictimText);
        EXPECT_FALSE(pCopy->readsAfterOpen().isDamageFound());
    }
}

// A record that claims space past the data end is damage a copy would carry: the stores of
// the copy at its data end could land in the space claimed. It is told once, where its folder
// is read; the database is only read from then on, and no copy is made of it.
TEST_F(DbItemLifecycle, RecordOutsideTheDataIsToldAndNoCopyIsMade)
{
    const QString s = path("o.kvx");
    const QString R = QStringLiteral("/Viduruvid/data/");
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        ASSERT_GE(p->saveUtf8(R + "deep/er/claims.txt", QStringLiteral("claims"), false, false), 0);
        ASSERT_GE(p->saveUtf8(R + "i0/f0.txt", QStringLiteral("text"), false, false), 0);
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
    }
    ASSERT_TRUE(tarnel_test::claimSpaceOutsideData(s, "Viduruvid/data/deep/er/claims.txt"));
    const std::string sDamaged = tarnel_test::readFileBytes(s.toStdString());
    int nErr = 0;
    auto p = openDb(s, false, &nErr);
    ASSERT_TRUE(p) << nErr;
    int nTold = 0;
    p->readsAfterOpen().setFoundObserver([&] { ++nTold; });
    EXPECT_TRUE(p->setHint(R + "i0/", QStringLiteral("changed")));
    std::vector<_CQsfEntryEx> v;
    p->listFiles(R + "deep/er/", v, true);
    EXPECT_EQ(nTold, 1);
    EXPECT_EQ(p->readsAfterOpen().containerDamage(), int(_CReadsAfterOpen::kOutsideDataDamage));
    EXPECT_TRUE(p->isReadonly());
    EXPECT_TRUE(p->readsAfterOpen().isReadonlyForDamage());
    EXPECT_FALSE(p->readsAfterOpen().canGoOnInACopy());
    EXPECT_FALSE(p->commitChanges(nErr));
    const QString sCopy = path("o-copy.kvx");
    EXPECT_FALSE(p->saveAsNewFile(sCopy, nErr));
    EXPECT_EQ(nErr, -33);
    EXPECT_FALSE(QFileInfo::exists(sCopy));
    EXPECT_TRUE(p->isReadonly());
    EXPECT_EQ(p->loadText(R + "i0/f0.txt", QString()), QStringLiteral("text"));
    EXPECT_EQ(nTold, 1);
    EXPECT_TRUE(p->close());
    EXPECT_TRUE(tarnel_test::readFileBytes(s.toStdString()) == sDamaged) << "the damaged file was written to";
}

// A folder table that cannot be read hid the items it lists without a word, and the next
// commit dropped them for good. No walk of every table follows the open: the table is found
// where a read first needs it (a listing, a look-up, a store into its folder, the walk of an
// optimisation), at once, and told once. From then on the database is only read: nothing
// changed before reaches the file either. A commit before anything needed the table leaves
// its bytes where they are, so that the items it lists are not lost to it.
TEST_F(DbItemLifecycle, UnreadableFolderTableIsFoundWhereItIsReadAndNothingReachesTheFile)
{
    const QString s = path("d.kvx");
    const QString R = QStringLiteral("/Viduruvid/data/");
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(p->getFolder(R + QStringLiteral("i%1/").arg(i), true), nullptr);
            for (int j = 0; j < 5; ++j)
                ASSERT_GE(p->saveUtf8(R + QStringLiteral("i%1/f%2.txt").arg(i).arg(j), QStringLiteral("text"),
                                      false, false),
                          0);
        }
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
    }
    std::vector<std::pair<long long, int>> vTable;
    {
        auto p = openDb(s, true);
        ASSERT_TRUE(p);
        vTable = tarnel_test::extentsOf(p->getFolder(R + "i1/"));
        ASSERT_FALSE(vTable.empty());
    }
    ASSERT_TRUE(tarnel_test::damageFolderTable(s, "Viduruvid/data/i1"));
    const std::string sDamaged = tarnel_test::readFileBytes(s.toStdString());
    const auto fnTableBytes = [&](const std::string& sFile) {
        std::string sOut;
        for (const auto& x : vTable)
            sOut += sFile.substr(size_t(x.first), size_t(x.second));
        return sOut;
    };
    const struct
    {
        const char* pszRoad;
        std::function<void(_CDbItem&)> fnMeet;
    } vRoads[] = {
        {"a listing",
         [&](_CDbItem& x) {
             std::vector<_CQsfEntryEx> v;
             x.listFiles(R + "i1/", v, true);
             EXPECT_TRUE(v.empty());
         }},
        {"a look-up", [&](_CDbItem& x) { EXPECT_EQ(x.loadText(R + "i1/f2.txt", QString()), QString()); }},
        {"a store into the folder",
         [&](_CDbItem& x) {
             EXPECT_LT(x.saveUtf8(R + "i1/new.txt", QStringLiteral("new"), true, false), 0);
         }},
        {"an optimisation",
         [&](_CDbItem& x) {
             _CProgressIndicator xProgress(QStringLiteral("Optimize"), 0);
             EXPECT_LT(x.optimizeForSize(&xProgress), 0);
         }},
    };
    for (const auto& c : vRoads) {
        SCOPED_TRACE(c.pszRoad);
        int nErr = 0;
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        auto p = openDb(s, false, &nErr);
        ASSERT_TRUE(p) << nErr;
        int nTold = 0;
        p->readsAfterOpen().setFoundObserver([&] { ++nTold; });
        EXPECT_EQ(p->loadText(R + "i2/f4.txt", QString()), QStringLiteral("text"));
        // Changed in memory before anything met the damage.
        EXPECT_TRUE(p->setHint(R + "i0/", QStringLiteral("changed")));
        EXPECT_TRUE(p->damagedFolder().isEmpty());
        EXPECT_FALSE(p->isReadonly());
        c.fnMeet(*p);
        EXPECT_EQ(p->damagedFolder(), R + "i1/");
        EXPECT_EQ(nTold, 1);
        EXPECT_TRUE(p->isReadonly());
        EXPECT_TRUE(p->readsAfterOpen().isReadonlyForDamage());
        EXPECT_FALSE(p->commitChanges(nErr));
        EXPECT_EQ(nErr, -2);
        EXPECT_LT(p->saveUtf8(R + "i0/f0.txt", QStringLiteral("new"), true, false), 0);
        EXPECT_EQ(p->loadText(R + "i2/f4.txt", QString()), QStringLiteral("text"));
        c.fnMeet(*p);
        EXPECT_EQ(nTold, 1) << "told once";
        EXPECT_EQ(xLog.count(QStringLiteral("Unreadable folder table:")), 1);
        // The change made before goes into a copy of the file as it is, which then takes
        // writes; the damaged table goes with it, as it was.
        const QString sCopy = path("d-copy.kvx");
        QFile::remove(sCopy);
        EXPECT_TRUE(p->saveAsNewFile(sCopy, nErr)) << nErr;
        EXPECT_FALSE(p->isReadonly());
        EXPECT_GE(p->saveUtf8(R + "i0/f0.txt", QStringLiteral("new"), true, false), 0);
        EXPECT_TRUE(p->commitChanges(nErr)) << nErr;
        EXPECT_TRUE(p->close());
        EXPECT_TRUE(tarnel_test::readFileBytes(s.toStdString()) == sDamaged)
            << "the damaged file was written to";
        auto pCopy = openDb(sCopy, true);
        ASSERT_TRUE(pCopy);
        EXPECT_EQ(pCopy->getHint(R + "i0/"), QStringLiteral("changed"));
        EXPECT_EQ(pCopy->loadText(R + "i0/f0.txt", QString()), QStringLiteral("new"));
        EXPECT_TRUE(fnTableBytes(tarnel_test::readFileBytes(sCopy.toStdString())) == fnTableBytes(sDamaged));
        std::vector<_CQsfEntryEx> v;
        pCopy->listFiles(R + "i1/", v, true);
        EXPECT_EQ(pCopy->damagedFolder(), R + "i1/");
    }
    // Nothing needed the table: the commit writes what changed, and the table's bytes and
    // its place stay, found damaged by the first read that needs it after the reopen.
    {
        auto p = openDb(s, false);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->setHint(R + "i0/", QStringLiteral("changed")));
        ASSERT_GE(p->saveUtf8(R + "i2/f4.txt", QStringLiteral("new text"), true, false), 0);
        int nErr = 0;
        EXPECT_TRUE(p->commitChanges(nErr)) << nErr;
        EXPECT_TRUE(p->damagedFolder().isEmpty());
    }
    EXPECT_TRUE(fnTableBytes(tarnel_test::readFileBytes(s.toStdString())) == fnTableBytes(sDamaged));
    {
        auto p = openDb(s, false);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getHint(R + "i0/"), QStringLiteral("changed"));
        EXPECT_EQ(p->loadText(R + "i2/f4.txt", QString()), QStringLiteral("new text"));
        EXPECT_TRUE(p->damagedFolder().isEmpty());
        EXPECT_EQ(p->getFolder(R + "i1/"), nullptr);
        EXPECT_EQ(p->damagedFolder(), R + "i1/");
    }
    // A sound database names none, also after every table is read.
    const QString sSound = path("sound.kvx");
    ASSERT_TRUE(createDb(sSound));
    auto q = openDb(sSound, false);
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->readsAfterOpen().checkAllFolderTables());
    EXPECT_TRUE(q->damagedFolder().isEmpty());
    EXPECT_FALSE(q->isReadonly());
}

// Another program wrote a smaller database over the file in place: the reads that come
// after fail against the old tables. That is told as the change it is, whether the database
// was opened for writing or only for reading, never as a damaged table or entry, and the
// read-only database stays as it was opened.
TEST_F(DbItemLifecycle, ReadsAfterAnotherProgramWroteOverTheFileTellAChangeNotDamage)
{
    const QString s = path("w.kvx");
    const QString sOther = path("other.kvx");
    const QString R = QStringLiteral("/Viduruvid/data/");
    ASSERT_TRUE(createDb(sOther));
    const std::string sOtherBytes = tarnel_test::readFileBytes(sOther.toStdString());
    const struct
    {
        const char* pszRoad;
        std::function<void(_CDbItem&)> fnRead;
    } vRoads[] = {
        {"a folder table",
         [&](_CDbItem& x) {
             std::vector<_CQsfEntryEx> v;
             x.listFiles(R + "i1/", v, true);
             EXPECT_TRUE(v.empty());
         }},
        {"a stored note", [&](_CDbItem& x) { EXPECT_EQ(x.loadText(R + "i0/f1.txt", QString()), QString()); }},
    };
    for (const bool bReadonly : {false, true}) {
        for (const auto& c : vRoads) {
            SCOPED_TRACE(std::string(c.pszRoad) + (bReadonly ? ", read-only" : ", writable"));
            {
                auto p = createDb(s);
                ASSERT_TRUE(p);
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 3; ++j)
                        ASSERT_GE(p->saveUtf8(R + QStringLiteral("i%1/f%2.txt").arg(i).arg(j),
                                              QStringLiteral("text %1").arg(j).repeated(200), false, false),
                                  0);
                int nErr = 0;
                ASSERT_TRUE(p->commitChanges(nErr));
            }
            tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
            auto p = openDb(s, bReadonly);
            ASSERT_TRUE(p);
            int nTold = 0;
            p->readsAfterOpen().setFoundObserver([&] { ++nTold; });
            ASSERT_TRUE(p->isFolder(R + "i0/")); // read before the other program's write
            ASSERT_TRUE(tarnel_test::writeFileBytes(s.toStdString(), sOtherBytes));
            c.fnRead(*p);
            EXPECT_TRUE(p->readsAfterOpen().metChangedFile());
            EXPECT_EQ(nTold, 1);
            EXPECT_TRUE(p->damagedFolder().isEmpty());
            EXPECT_TRUE(p->damagedEntries().isEmpty());
            EXPECT_EQ(xLog.count(QStringLiteral("Unreadable folder table:")), 0);
            EXPECT_EQ(xLog.count(QStringLiteral("Damaged entry:")), 0);
            EXPECT_EQ(p->isReadonly(), bReadonly);
            p.reset();
            EXPECT_TRUE(tarnel_test::readFileBytes(s.toStdString()) == sOtherBytes) << "the file was written";
        }
    }
}

// The database's own writes never count as another program's: compacting commits the
// container by itself between its passes while events run (each step shows and pumps
// here), and the later commits still find the file as this process left it.
TEST_F(DbItemLifecycle, CompactingThatCommitsByItselfStaysTheDatabasesOwnWrite)
{
    const QString s = path("own.kvx");
    auto p = createDb(s);
    ASSERT_TRUE(p);
    for (int i = 0; i < 60; ++i) {
        const QByteArray x = QByteArray::number(i * 7919).repeated(400 + i);
        ASSERT_GE(p->importFileFromMem(QStringLiteral("/Viduruvid/data/0/f%1.bin").arg(i), x.constData(),
                                       x.size(), false),
                  0);
    }
    int nErr = 0;
    ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
    for (int i = 0; i < 60; i += 2)
        ASSERT_TRUE(p->removeFile(QStringLiteral("/Viduruvid/data/0/f%1.bin").arg(i), false));
    ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
    const qint64 nBefore = QFileInfo(s).size();
    {
        const _CProgressHook::_CInterval xEveryStep(0);
        _CProgressIndicator xProgress(QStringLiteral("Optimize"), 0);
        ASSERT_GE(p->optimizeForSize(&xProgress), 0);
    }
    EXPECT_LT(QFileInfo(s).size(), nBefore);
    EXPECT_EQ(p->fileState(), _CFileIdentity::Same);
    ASSERT_GE(
        p->saveUtf8(QStringLiteral("/Viduruvid/data/0/after.txt"), QStringLiteral("after"), false, true), 0);
    ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
    p.reset();
    auto pAgain = openDb(s, true);
    ASSERT_TRUE(pAgain);
    EXPECT_EQ(pAgain->loadText(QStringLiteral("/Viduruvid/data/0/after.txt"), QString()),
              QStringLiteral("after"));
    QByteArray x;
    ASSERT_GT(pAgain->catchFileToMem(QStringLiteral("/Viduruvid/data/0/f59.bin"), x), 0);
    EXPECT_EQ(x, QByteArray::number(59 * 7919).repeated(459));
}
