// Entry operations and lookups: listings, recycle bin, removal with clean-up, free names,
// compaction, application data, locations and sorting.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "model/DbLayout.h"
#include "model/IndexEngine.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "widgets/ProgressHook.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressIndicator.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

using namespace model_test;

namespace {
// Ends in a slash, so tests build a path by appending to it. A trailing slash in the rest marks a
// folder and its absence a file, though a few calls leave it off a folder on purpose.
const QString R = QStringLiteral("/Viduruvid/data/");

// gtest builds a new fixture for each test, so no entries carry over between tests. Process-wide
// state does: the settings, the loaded indexer library and the generator of child names.
class DbItemEntries : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests may use m_pDb without
    // checking it.
    void SetUp() override
    {
        ASSERT_TRUE(loadQsf5());
        m_sPath = qs(m_xDir.file("e.kvx"));
        m_pDb = createDb(m_sPath);
        ASSERT_TRUE(m_pDb);
    }
    // A failed ASSERT in a helper returns from the helper alone: the test is marked failed but
    // runs on, so a later failure may just be the echo of a failed put. The same goes for
    // folder().
    void put(const QString& sPath, const QByteArray& x = QByteArray("data"))
    {
        ASSERT_GE(m_pDb->importFileFromMem(sPath, x.constData(), x.size(), false), 0) << sPath.toStdString();
    }
    // With no title given none is stored, which the tests of fallback titles rely on.
    void folder(const QString& sPath, const QString& sTitle = QString())
    {
        ASSERT_NE(m_pDb->getFolder(sPath, true), nullptr);
        if (!sTitle.isEmpty())
            ASSERT_TRUE(m_pDb->setHint(sPath, sTitle));
    }
    // Puts type and name into one string, 0 for a file and 1 for a folder, so that a single list
    // comparison checks kind, name and order: "1:A" is the folder A.
    static QStringList names(const std::vector<_CQsfEntryEx>& v)
    {
        QStringList s;
        for (const auto& x : v)
            s << QString::number(x.nType) + QLatin1Char(':') + x.sName;
        return s;
    }
    // Declared before m_pDb and so destroyed after it: the database is gone before its directory
    // is.
    tarnel_test::TempDir m_xDir;
    QString m_sPath;
    std::unique_ptr<_CDbItem> m_pDb;
};
} // namespace

TEST_F(DbItemEntries, ListingsInOrderFilesFirstTrashedOnlyWhenAsked)
{
    folder(R + "i/");
    // b.txt goes in before a.txt, so the expected lists tell stored order from alphabetical order.
    put(R + "i/b.txt");
    put(R + "i/a.txt");
    folder(R + "i/A/");
    put(R + "i/A/x.txt");
    folder(R + "i/A/A1/");
    folder(R + "i/B/");
    // Trashing renames the file within its folder, to a.txt.~.1; the entry keeps its place after
    // b.txt.
    ASSERT_TRUE(m_pDb->trashFile(R + "i/a.txt", false));
    std::vector<_CQsfEntryEx> v;
    m_pDb->listEntries(R + "i/", v, false);
    EXPECT_EQ(names(v), QStringList({"0:b.txt", "1:A", "1:B"}));
    v.clear();
    m_pDb->listFiles(R + "i/", v, true);
    EXPECT_EQ(names(v), QStringList({"0:b.txt", "0:a.txt.~.1"}));
    QStringList vAll;
    // The walk goes depth first: the files of a folder, then each subfolder followed at once by
    // its own contents. Folder paths come back with a trailing slash, and the trashed file is left
    // out.
    EXPECT_TRUE(m_pDb->listEntriesRecursively(R + "i/", true, false, vAll));
    EXPECT_EQ(vAll, QStringList({R + "i/b.txt", R + "i/A/", R + "i/A/x.txt", R + "i/A/A1/", R + "i/B/"}));
    EXPECT_TRUE(m_pDb->hasChildFolders(R + "i/A/", false));
    EXPECT_TRUE(m_pDb->hasAttachment(R + "i/", false));
    EXPECT_FALSE(m_pDb->hasDefNote(R + "i/", false));
}

TEST_F(DbItemEntries, TrashAndUndeleteNames)
{
    folder(R + "x/");
    // Occupies the first recycle bin name, so trashing a.txt has to go on to .~.2.
    put(R + "x/a.txt.~.1");
    put(R + "x/a.txt");
    ASSERT_TRUE(m_pDb->trashFile(R + "x/a.txt", false));
    EXPECT_TRUE(m_pDb->isFile(R + "x/a.txt.~.2"));
    EXPECT_FALSE(m_pDb->trashEntry(R + "x/a.txt.~.2")); // already trashed
    // Takes the original name again, so the undeleted file cannot have it back and becomes
    // a_1.txt. The new name is returned through the second argument.
    put(R + "x/a.txt");
    QString sNew;
    ASSERT_TRUE(m_pDb->undeleteEntry(R + "x/a.txt.~.2", &sNew));
    EXPECT_EQ(sNew, QStringLiteral("a_1.txt"));
    std::vector<_CQsfEntryEx> v;
    m_pDb->listFiles(R + "x/", v, false);
    EXPECT_TRUE(names(v).contains(QStringLiteral("0:a_1.txt")));
    // Without the recycle bin suffix nothing is left of this name, so there is nothing to restore
    // it to and the call must refuse.
    put(R + "x/.~.1");
    EXPECT_FALSE(m_pDb->undeleteEntry(R + "x/.~.1"));
    // Free names.
    put(R + "x/a.tar.gz");
    put(R + "x/.profile");
    // The number goes before the first dot, not the last, so a double extension stays whole.
    EXPECT_EQ(m_pDb->getUniqueQsfFileName(R + "x/", QStringLiteral("a.tar.gz")),
              QStringLiteral("a_1.tar.gz"));
    // Nothing stands before the first dot here, so the number comes first and without an
    // underscore.
    EXPECT_EQ(m_pDb->getUniqueQsfFileName(R + "x/", QStringLiteral(".profile")), QStringLiteral("1.profile"));
    EXPECT_EQ(m_pDb->getUniqueQsfFileName(R + "missing/", QStringLiteral("a")), QString());
}

TEST_F(DbItemEntries, RemovalWithCleanUpDropsTheBranchIds)
{
    folder(R + "a/");
    folder(R + "a/b/");
    folder(R + "c/");
    // The ids are read while the paths still resolve; after the removal the lookup gives -1.
    const qint64 a = m_pDb->idOfQsfPathReadonly(R + "a/");
    const qint64 b = m_pDb->idOfQsfPathReadonly(R + "a/b/");
    const qint64 c = m_pDb->idOfQsfPathReadonly(R + "c/");
    // The two pairs hold a branch id at opposite ends, b first here and a second in the next one,
    // so the clean-up has to look at both sides. It also has to reach b, which lies below the
    // trashed folder.
    m_pDb->m_xItemLinks.addPair(b, c);
    m_pDb->m_xSymLinks.addPair(c, a);
    // addPair has marked the table as changed. Resetting the mark makes the later isModified check
    // prove that the clean-up itself set it; without the mark the dropped pair might not be saved.
    m_pDb->m_xItemLinks.setModified(false);
    ASSERT_TRUE(m_pDb->trashFolder(R + "a/", true));
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(R + "a/b/"), -1);
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(R + "a/"), -1);
    EXPECT_EQ(m_pDb->m_xItemLinks.count(), 0);
    EXPECT_EQ(m_pDb->m_xSymLinks.count(), 0);
    EXPECT_TRUE(m_pDb->m_xItemLinks.isModified());
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(R + "c/"), c);
    // Clean-up drops ids and links, not content: the branch is still in the recycle bin, subfolder
    // included.
    EXPECT_TRUE(m_pDb->isFolder(R + "a.~.1/b/"));
}

TEST_F(DbItemEntries, CancelledListingAbandonsTheRemoval)
{
    folder(R + "a/");
    folder(R + "a/b/");
    folder(R + "a/b/c/");
    {
        // Simulates Esc at the first progress step, for as long as the scope lives. With clean-up
        // asked for, the branch is listed first, so the cancel comes before anything is taken
        // away.
        _CProgressHook::_CScope xEsc(1, true);
        EXPECT_FALSE(m_pDb->removeFolder(R + "a/", true));
    }
    EXPECT_TRUE(m_pDb->isFolder(R + "a/b/c/"));
    // The ids must survive as well: a folder that stayed but lost its id would have lost its
    // links.
    EXPECT_NE(m_pDb->idOfQsfPathReadonly(R + "a/b/c/"), -1);
    {
        _CProgressHook::_CScope xEsc(1, true);
        EXPECT_FALSE(m_pDb->trashFolder(R + "a/", true));
    }
    EXPECT_TRUE(m_pDb->isFolder(R + "a/"));
}

TEST_F(DbItemEntries, EmptyRecycleBinCountsATrashedFolderOnceAndStopsOnEsc)
{
    // An empty bin is no error, and a null progress indicator is accepted.
    EXPECT_EQ(m_pDb->emptyRecycleBin(nullptr), 0);
    folder(R + "t/");
    put(R + "t/1.txt");
    put(R + "t/2.txt");
    folder(R + "t/sub/");
    folder(R + "k/");
    put(R + "k/old.txt");
    put(R + "k/keep.txt");
    // Trashed as one entry: its two files and its subfolder keep their own names inside t.~.1.
    ASSERT_TRUE(m_pDb->trashFolder(R + "t/", false));
    ASSERT_TRUE(m_pDb->trashFile(R + "k/old.txt", false));
    {
        _CProgressIndicator xProgress(QStringLiteral("Empty"), 0);
        _CProgressHook::_CScope xEsc(1, true);
        // Esc at the first step comes before any deletion, so the count is 0 and the folder is
        // still there for the second run.
        EXPECT_EQ(m_pDb->emptyRecycleBin(&xProgress), 0);
    }
    EXPECT_TRUE(m_pDb->isFolder(R + "t.~.1/"));
    _CProgressIndicator xProgress(QStringLiteral("Empty"), 0);
    // One for t.~.1, whatever it holds, and one for k/old.txt.~.1.
    EXPECT_EQ(m_pDb->emptyRecycleBin(&xProgress), 2);
    EXPECT_FALSE(m_pDb->isFolder(R + "t.~.1/"));
    EXPECT_TRUE(m_pDb->isFile(R + "k/keep.txt"));
    EXPECT_FALSE(m_pDb->isFile(R + "k/old.txt.~.1"));
}

TEST_F(DbItemEntries, EmptyRecycleBinCancelledAtAFolderOrAFileLogsWhere)
{
    folder(R + "k/");
    put(R + "k/old.txt");
    ASSERT_TRUE(m_pDb->trashFile(R + "k/old.txt", false));
    struct Case
    {
        long nEscAtStep; // 1: the folder's step, 2: its file's
        const char* pszWarning;
    };
    // Both rounds use the same trashed file, so the second one also depends on the first having
    // deleted nothing.
    for (const Case& c : {Case{1, "emptyRecycleBin: abort"}, Case{2, "emptyRecycleBin: userabort"}}) {
        tarnel_test::LogCapture xLog;
        _CProgressIndicator xProgress(QStringLiteral("Empty"), 0);
        _CProgressHook::_CScope xEsc(c.nEscAtStep, true);
        EXPECT_EQ(m_pDb->emptyRecycleBin(&xProgress), 0) << c.nEscAtStep;
        // Compares the whole list of warnings, so a second message, or the one of the other step,
        // fails too. The capture is new in each round.
        EXPECT_EQ(xLog.texts(QtWarningMsg), QStringList{QLatin1String(c.pszWarning)}) << c.nEscAtStep;
    }
    EXPECT_TRUE(m_pDb->isFile(R + "k/old.txt.~.1"));
}

TEST_F(DbItemEntries, OptimizeSavesTablesAndShrinksTheFile)
{
    folder(R + "big/");
    const QByteArray x(200000, 'q');
    for (int i = 0; i < 20; ++i) {
        QByteArray y = x;
        y[0] = char(i); // keep contents distinct
        for (int j = 0; j < y.size(); j += 7)
            y[j] = char((i * 31 + j) & 0xff);
        put(R + QStringLiteral("big/%1.bin").arg(i), y);
    }
    // Stored after the big files, so it has to outlive the removal of some 4,000,000 bytes (20
    // times 200,000) written before it.
    put(R + "tail.bin", QByteArray(1000, 't'));
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    ASSERT_TRUE(m_pDb->removeFolder(R + "big/", false));
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    const qint64 nBefore = m_pDb->getStatInfo(QStringLiteral("nPosOfDataEnd"), -1);
    // Leaves a link table changed after the last commit; the optimizer must save it, which the
    // cleared mark shows below.
    m_pDb->m_xItemLinks.addPair(1, 2);
    EXPECT_GE(m_pDb->optimizeForSize(nullptr), 0);
    EXPECT_FALSE(m_pDb->m_xItemLinks.isModified());
    const qint64 nAfter = m_pDb->getStatInfo(QStringLiteral("nPosOfDataEnd"), -1);
    EXPECT_LT(nAfter, nBefore);
    QByteArray y;
    EXPECT_EQ(m_pDb->catchFileToMem(R + "tail.bin", y), 1000);
}

// As the view runs it: files trashed and committed, the bin emptied and committed, then
// optimized. The file on disk gets shorter by about the purged bytes, and every stream it
// holds reads back byte for byte as before, also after reopening; a database with a
// password still asks for it. (The tables that the optimizer's commits rewrite used to
// take the freed holes whole, so nothing was left at the end to cut off.)
TEST_F(DbItemEntries, OptimizingAfterEmptyingTheBinShortensTheFileOnDisk)
{
    // The same seed and size give the same bytes, so a check can generate the expected contents
    // again instead of keeping them. The unsigned arithmetic wraps, and the top byte is taken
    // because the low bits of such a generator repeat soonest.
    auto bytes = [](int nSeed, int nSize) {
        QByteArray x(nSize, Qt::Uninitialized);
        quint32 n = 2654435761u * quint32(nSeed + 1);
        for (char& c : x) {
            n = n * 1664525u + 1013904223u; // bytes that do not compress
            c = char(n >> 24);
        }
        return x;
    };
    // Every entry of the container, each file with its size and bytes.
    auto snapshot = [](_CDbItem& xDb) {
        QStringList vPaths;
        EXPECT_TRUE(xDb.listEntriesRecursively(QStringLiteral("/"), true, true, vPaths));
        QMap<QString, QByteArray> m;
        for (const QString& s : vPaths) {
            QByteArray y;
            // Folders and empty files are not read: reading an empty file gives -1, which would
            // not match its size of 0.
            if (!s.endsWith(QLatin1Char('/')) && xDb.getFileSize(s) > 0)
                EXPECT_EQ(xDb.catchFileToMem(s, y), xDb.getFileSize(s)) << s.toStdString();
            // The size goes before the bytes, as in "3000:...", and the map is keyed by path, so
            // two snapshots are equal when paths, sizes and contents are, whatever the order of
            // listing.
            m.insert(s, QByteArray::number(xDb.getFileSize(s)) + ':' + y);
        }
        return m;
    };
    for (const QString& sPasswd : {QString(), QStringLiteral("s3cret")}) {
        SCOPED_TRACE(sPasswd.isEmpty() ? "no password" : "with a password");
        // Closes the database of the round before, or the fixture's own in the first round, before
        // another is created under a different name.
        m_pDb.reset();
        m_sPath = qs(m_xDir.file(sPasswd.isEmpty() ? "plain.kvx" : "locked.kvx"));
        m_pDb = createDb(m_sPath, sPasswd);
        ASSERT_TRUE(m_pDb);
        folder(R + "a/");
        folder(R + "b/");
        for (int i = 0; i < 3; ++i)
            put(R + QStringLiteral("a/f%1.txt").arg(i), bytes(i, 20000));
        put(R + "b/keep.bin", bytes(7, 5000));
        put(R + "b/small.txt", QByteArray("compressible text ").repeated(200));
        int nErr = 0;
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_pDb->trashFile(R + QStringLiteral("a/f%1.txt").arg(i), false));
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
        // Kept data written after the trashed files, so the freed space lies inside the file.
        put(R + "b/late.bin", bytes(8, 3000));
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
        ASSERT_EQ(m_pDb->emptyRecycleBin(nullptr), 3);
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
        const QMap<QString, QByteArray> mBefore = snapshot(*m_pDb);
        // Checks the snapshot itself against known bytes; otherwise two snapshots wrong in the
        // same way would compare equal below.
        ASSERT_TRUE(mBefore.value(R + "b/late.bin") == "3000:" + bytes(8, 3000));
        EXPECT_FALSE(mBefore.contains(R + "a/f0.txt"));
        const qint64 nBefore = QFileInfo(m_sPath).size();
        EXPECT_GE(m_pDb->optimizeForSize(nullptr), 0);
        const qint64 nAfter = QFileInfo(m_sPath).size();
        // The three purged files hold 3 * 20000 = 60000 bytes that do not compress. Asking for
        // more than 50000 leaves up to 10000 for tables and rounding.
        EXPECT_LT(nAfter, nBefore - 50000) << nBefore << " -> " << nAfter;
        // The data must end where the file ends, so no unused tail is left on disk.
        EXPECT_EQ(m_pDb->getStatInfo(QStringLiteral("nPosOfDataEnd"), -1), nAfter);
        EXPECT_TRUE(snapshot(*m_pDb) == mBefore);
        // Closed first, so what follows reads the file from disk and not the state of the open
        // object.
        m_pDb.reset();
        if (!sPasswd.isEmpty()) {
            int nWrong = 0;
            // A wrong password gives no database and the error -20, so optimizing has not opened
            // the file to everyone.
            EXPECT_EQ(openDb(m_sPath, false, &nWrong, QStringLiteral("wrong")), nullptr);
            EXPECT_EQ(nWrong, -20);
        }
        std::unique_ptr<_CDbItem> pAgain = openDb(m_sPath, false, &nErr, sPasswd);
        ASSERT_TRUE(pAgain) << nErr;
        EXPECT_EQ(pAgain->isPasswordProtected(), !sPasswd.isEmpty());
        EXPECT_TRUE(snapshot(*pAgain) == mBefore);
    }
}

TEST_F(DbItemEntries, ChildNamesWithASeededGenerator)
{
    // A fixed seed makes the sequence of names repeatable, which the second seeding below builds
    // on.
    _CDbItem::seedChildNameGenerator(42);
    QStringList v;
    for (int i = 0; i < 50; ++i) {
        const QString s = m_pDb->getUniqueChildName(R);
        ASSERT_FALSE(s.isEmpty());
        EXPECT_LE(s.size(), 3);
        EXPECT_FALSE(v.contains(s));
        v << s;
        // Creating the folder is what takes the name; the call before it just proposes one.
        folder(R + s + "/");
    }
    // Seeded alike, the generator would start with v[0] again, but that folder exists now, so
    // another name must come.
    _CDbItem::seedChildNameGenerator(42);
    EXPECT_NE(m_pDb->getUniqueChildName(R), v[0]); // taken now: another name
    EXPECT_TRUE(m_pDb->getUniqueChildName(R + "missing/").isEmpty());
    EXPECT_TRUE(m_pDb->getUniqueChildName(QString()).isEmpty());
}

// Every name of the space is found, the last ones too, past names a file or a folder in
// other letter case already takes; then none is left. (The space is shrunk so that the
// folder can be filled.)
TEST_F(DbItemEntries, ChildNamesFillTheWholeSpaceThenRunOut)
{
    // Shrinks the space to 64 names, the numbers 0 to 63 written with digits and then letters: 10
    // is "a", 35 is "z".
    const _CDbItem::_CChildNameSpace xSpace(64);
    const QString sFolder = R + QStringLiteral("full/");
    folder(sFolder);
    ASSERT_GE(m_pDb->importFileFromMem(sFolder + QStringLiteral("5"), "x", 1, false), 0);
    folder(sFolder + QStringLiteral("A/"));  // the name of 10 in other case
    folder(sFolder + QStringLiteral("00/")); // no name of a number
    ASSERT_TRUE(m_pDb->trashFolder(sFolder + QStringLiteral("00/"), false));
    QSet<QString> vNames;
    // 64 names less two taken ones, "5" by the file and "a" by the folder "A", leave 62. The
    // folder "00" costs none, as no number is written that way.
    for (int i = 0; i < 62; ++i) {
        const QString s = m_pDb->getUniqueChildName(sFolder);
        ASSERT_FALSE(s.isEmpty()) << "after " << i << " names";
        ASSERT_FALSE(vNames.contains(s)) << qPrintable(s);
        EXPECT_NE(s, QStringLiteral("5"));
        EXPECT_NE(s, QStringLiteral("a"));
        vNames.insert(s);
        folder(sFolder + s + QLatin1Char('/'));
    }
    EXPECT_TRUE(m_pDb->getUniqueChildName(sFolder).isEmpty());
    EXPECT_TRUE(_CDbItem::fullFolderText().contains(QStringLiteral("64")))
        << qPrintable(_CDbItem::fullFolderText());
    // A name freed again is found.
    ASSERT_TRUE(m_pDb->removeFolder(sFolder + QStringLiteral("z/"), false));
    // "z" is now the one free name, so the result is certain although names are drawn at random.
    EXPECT_EQ(m_pDb->getUniqueChildName(sFolder), QStringLiteral("z"));
}

TEST_F(DbItemEntries, HintsAppDataLocationAndSorting)
{
    folder(R + "a1/", QStringLiteral("Projects"));
    folder(R + "a1/b2/");
    // b2 has no title, so its part of the location is the placeholder "....".
    EXPECT_EQ(m_pDb->getLocationText(R + "a1/b2/", QStringLiteral(" > ")), QStringLiteral("Projects > ...."));
    EXPECT_EQ(m_pDb->getHint(R + "a1/b2/", QStringLiteral("....")), QStringLiteral("...."));
    // The fallback is for an entry without a title; a missing entry gives an empty string instead.
    EXPECT_EQ(m_pDb->getHint(R + "none/", QStringLiteral("....")), QString());
    EXPECT_EQ(m_pDb->getEntry(QString()), nullptr);
    EXPECT_TRUE(m_pDb->setAppDataAt(R + "a1/", 3, 77));
    EXPECT_EQ(m_pDb->getAppDataAt(R + "a1/", 0, -1), 77);
    EXPECT_EQ(m_pDb->getAppDataAt(R + "a1/", 3, -1), -1);
    folder(R + "s/");
    // Titles run against the names, so sorting by name by mistake would give 1, 2, 3 and fail.
    folder(R + "s/1/", QStringLiteral("cherry"));
    folder(R + "s/2/", QStringLiteral("Banana"));
    folder(R + "s/3/", QStringLiteral("apple"));
    m_pDb->sortChildren(R + "s/", _CDbItem::SortByTitle, Qt::AscendingOrder, Qt::CaseInsensitive, false);
    std::vector<_CQsfEntryEx> v;
    m_pDb->listFolders(R + "s/", v, true);
    EXPECT_EQ(names(v), QStringList({"1:3", "1:2", "1:1"}));
    v.clear();
    // With case respected capitals sort before small letters: Banana (2), apple (3), cherry (1).
    m_pDb->sortChildren(R + "s/", _CDbItem::SortByTitle, Qt::AscendingOrder, Qt::CaseSensitive, false);
    m_pDb->listFolders(R + "s/", v, true);
    EXPECT_EQ(names(v), QStringList({"1:2", "1:3", "1:1"}));
}

TEST_F(DbItemEntries, MovesAndRenamesQueueReindexingAsSpecified)
{
    ASSERT_TRUE(initIndexing()); // paths are queued only while an index can take them
    folder(R + "p/");
    folder(R + "q/");
    folder(R + "p/f1/");
    folder(R + "p/f2/");
    put(R + "p/a.txt");
    put(R + "p/b.txt");
    put(R + "q/a.txt");
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        // A move into the folder the file is already in just changes its position, here from 1 to
        // 0, and logs nothing.
        ASSERT_NE(m_pDb->moveEntry(R + "p/b.txt", R + "p/", 0), nullptr);
        EXPECT_FALSE(xLog.contains(QStringLiteral("moveFile:")));
        EXPECT_EQ(m_pDb->getPosition(R + "p/b.txt"), 0);
        // The folder is given without its trailing slash and must be found all the same.
        ASSERT_NE(m_pDb->moveFolder(R + "p/f2", R + "p/", 0), nullptr);
        EXPECT_TRUE(xLog.contains(QStringLiteral("moveFolder:")));
        EXPECT_EQ(m_pDb->getPosition(R + "p/f2/"), 0);
    }
    // q/ already holds an a.txt, so the moved file gets another name. The returned handle is the
    // way to learn it.
    const _CDbEntry h = m_pDb->moveEntry(R + "p/a.txt", R + "q/", -1);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(m_pDb->getName(h), QStringLiteral("a.txt")); // the library gave it a free name
    EXPECT_TRUE(m_pDb->isFile(R + "q/a.txt"));
    EXPECT_EQ(m_pDb->moveEntry(R + "p/none.txt", R + "q/", 0), nullptr);

    int nErr = 0;
    ASSERT_TRUE(m_pDb->setName(R + "p/b.txt", QStringLiteral("c.txt"), nErr));
    // A rename queues both paths: the index must drop the old one and take up the new one.
    EXPECT_TRUE(m_pDb->autoIndexQueue().contains(R + "p/b.txt"));
    EXPECT_TRUE(m_pDb->autoIndexQueue().contains(R + "p/c.txt"));
    EXPECT_FALSE(m_pDb->setName(R + "p/c.txt", QStringLiteral("bad/name"), nErr));
    EXPECT_EQ(nErr, -61);
    // Names clash without regard to case, so the upper-case form of the moved file's name counts
    // as taken and gives -4.
    EXPECT_FALSE(m_pDb->setName(R + "q/a.txt", m_pDb->getName(h).toUpper(), nErr)); // taken, in any case
    EXPECT_EQ(nErr, -4);
}

// With no indexer library every change used to queue its paths, and every commit walked
// the growing queue: nothing is queued while no index can take it.
TEST_F(DbItemEntries, NothingIsQueuedForReindexingWithoutTheIndexer)
{
    // The library stays loaded for the whole process, so this test can check something just when
    // no earlier one has called initIndexing; run in another order or alone, it may not be
    // skipped.
    if (g_xIndexEngine.optionalIndexerProc("idx_open"))
        GTEST_SKIP() << "the indexer library was loaded by an earlier test of this process";
    folder(R + "p/");
    put(R + "p/a.txt");
    int nErr = 0;
    ASSERT_TRUE(m_pDb->setName(R + "p/a.txt", QStringLiteral("b.txt"), nErr));
    ASSERT_TRUE(m_pDb->setHint(R + "p/", QStringLiteral("title")));
    EXPECT_FALSE(m_pDb->pushToAutoIndex(R + "p/b.txt"));
    EXPECT_TRUE(m_pDb->autoIndexQueue().isEmpty());
}

TEST_F(DbItemEntries, ImagesOnlyAndEnsuredFolderIds)
{
    folder(R + "img/");
    put(R + "img/photo.PNG");
    put(R + "img/scan.jpg");
    // The image extensions come from the settings, so a positive answer is expected just when both
    // are listed. The stored "PNG" must match the listed "png".
    const bool bListed = g_xOpt.m_vExtsImages.contains(QStringLiteral("png")) &&
                         g_xOpt.m_vExtsImages.contains(QStringLiteral("jpg"));
    if (bListed)
        EXPECT_TRUE(m_pDb->hasImagesOnly(R + "img/", false));
    // A note beside the images ends the images-only state, whatever the settings list.
    put(R + "img/_~_~_notes.html");
    EXPECT_FALSE(m_pDb->hasImagesOnly(R + "img/", false));
    folder(R + "none/");
    // An empty folder holds no image and does not count as images only.
    EXPECT_FALSE(m_pDb->hasImagesOnly(R + "none/", false));
    // Read before the folder is created: the new folder must get exactly this id, which shows that
    // getFolder assigns one when it creates, even for a path without the trailing slash.
    const qint64 n = m_pDb->itemIds().nextFreeId();
    ASSERT_NE(m_pDb->getFolder(R + "fresh", true), nullptr);
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(R + "fresh/"), n);
}

TEST_F(DbItemEntries, HitEntriesReadForAListingAsForARow)
{
    folder(R + "i/", "Item");
    put(R + "i/b.txt", QByteArray("12345"));
    put(R + "i/old.txt");
    ASSERT_TRUE(m_pDb->trashFile(R + "i/old.txt", false));
    // Proves that the entry exists, so the Gone expected below comes from its being trashed and
    // not from a wrong name.
    ASSERT_TRUE(m_pDb->getFile(R + "i/old.txt.~.1", false)); // there, in the recycle bin
    // A real file at the root, so NoItem for an empty item path is not just the result of a
    // missing file.
    put(QStringLiteral("/top.txt"));
    using H = _CDbItem::_THitEntry;
    struct _CCase
    {
        QString sItem, sName;
        H nResult;
    };
    // In the case with "../", the item x/ does not exist either, yet NoItem is expected and not
    // Gone: a name leading out of the item is refused before the item is looked up.
    const _CCase vCases[] = {
        {R + "i/", QString(), H::Found},                     // the item's title
        {R + "i", QString(), H::Found},                      // its path without the last "/"
        {R + "i/", QStringLiteral("b.txt"), H::Found},       // a file of the item
        {R + "i/", QStringLiteral("gone.txt"), H::Gone},     // no such file
        {R + "i/", QStringLiteral("old.txt.~.1"), H::Gone},  // trashed
        {QString(), QStringLiteral("top.txt"), H::NoItem},   // no item path
        {R + "x/", QStringLiteral("../i/b.txt"), H::NoItem}, // a file outside the item
        {R + "i/b.txt/", QString(), H::NoItem},              // a file, not a folder
        {R + "x/", QString(), H::Gone},                      // no such item
    };
    // A listing reads its hits together, each as one read as a listing.
    std::vector<std::pair<QString, QString>> vHits;
    for (const _CCase& c : vCases)
        vHits.emplace_back(c.sItem, c.sName);
    std::vector<_CDbItem::_CListedHit> vTogether;
    m_pDb->readListedHits(vHits, vTogether);
    // Results come back one per hit and in the same order, so index i below means the same case in
    // both lists. The assertion guards that indexing.
    ASSERT_EQ(vTogether.size(), std::size(vCases));
    for (size_t i = 0; i < std::size(vCases); ++i) {
        const _CCase& c = vCases[i];
        const std::string sCase = (c.sItem + QLatin1Char('|') + c.sName).toStdString();
        _CDbItem::_CHitEntry xRow, xListed;
        EXPECT_EQ(m_pDb->readHitEntry(c.sItem, c.sName, xRow), c.nResult) << sCase;
        // The last argument false reads as for a listing: the same facts as for a row, but without
        // the title.
        EXPECT_EQ(m_pDb->readHitEntry(c.sItem, c.sName, xListed, false), c.nResult) << sCase;
        // Compared with the single read for failed cases too, so a hit that is not found must
        // leave the same field values either way.
        const _CDbItem::_CHitEntry& y = vTogether[i].xEntry;
        EXPECT_EQ(vTogether[i].nResult, c.nResult) << sCase;
        EXPECT_EQ(y.bFile, xListed.bFile) << sCase;
        EXPECT_EQ(y.tModify, xListed.tModify) << sCase;
        EXPECT_EQ(y.nSize, xListed.nSize) << sCase;
        EXPECT_EQ(y.hFolder, xListed.hFolder) << sCase;
        if (c.nResult != H::Found)
            continue;
        EXPECT_EQ(xListed.bFile, xRow.bFile) << sCase;
        EXPECT_EQ(xListed.tModify, xRow.tModify) << sCase;
        EXPECT_EQ(xListed.nSize, xRow.nSize) << sCase;
        EXPECT_EQ(xListed.bShortcut, xRow.bShortcut) << sCase;
        // The folder handle is the item's, also when the hit is a file in it or the path came
        // without its last slash.
        EXPECT_EQ(xRow.hFolder, m_pDb->getFolder(R + "i/")) << sCase;
        EXPECT_EQ(xRow.sTitle, QStringLiteral("Item")) << sCase;
        EXPECT_TRUE(xListed.sTitle.isEmpty()) << sCase;
    }
    _CDbItem::_CHitEntry x;
    ASSERT_EQ(m_pDb->readHitEntry(R + "i/", QStringLiteral("b.txt"), x), H::Found);
    EXPECT_TRUE(x.bFile);
    EXPECT_EQ(x.nSize, 5);
    EXPECT_GT(x.tModify, 0);
}
