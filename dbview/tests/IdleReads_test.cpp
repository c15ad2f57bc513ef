// What a view reads while the program is idle after its first item: the item ids, then the
// index the first search reads (opened read-only, its paths read into its cache).
#include "dbview/tests/DbViewTestEnv.h"

#include "core/QueryItem.h"
#include "model/tests/DamagedFolderTable.h"
#include "search/QueryRunner.h"
#include "search/SearchRun.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Python.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <unistd.h>

using namespace dbview_test;

namespace {
// Every file of a folder with its bytes: what the idle steps may not change.
std::map<QString, QByteArray> filesOf(const QString& sFolder)
{
    std::map<QString, QByteArray> m;
    for (const QString& s : QDir(sFolder).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(QDir(sFolder).filePath(s));
        m[s] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return m;
}

_CQueryItem wordQuery(const char* pszWord)
{
    _CQueryItem q;
    q.findPhrase(QString::fromLatin1(pszWord), 2);
    return q;
}

// The rows of a search, as "item path|entry name".
QStringList rowsOf(const _CDbItem& xDb, const char* pszWord)
{
    _CQueryResults v;
    if (runQuery(xDb, wordQuery(pszWord), v, QStringList(), _CQueryResults(), nullptr) !=
        _TQueryRun::Completed)
        return {QStringLiteral("(failed)")};
    QStringList vRows;
    for (const _CQueryResult& r : v)
        vRows << r.m_sItemPath + QLatin1Char('|') + r.m_sEntryName;
    return vRows;
}

// A search as the views run it: the index opened, then the query; the rows, or "(no
// index)" when the index could not be opened.
QStringList searchedRows(_CDbItem& xDb, const char* pszWord)
{
    bool bNoIndex = false;
    _CSearchRun xRun;
    xRun.vTargets = {&xDb};
    xRun.fnIndexFailed = [&](_CDbItem&, _CQueryItem&) {
        bNoIndex = true;
        return _TIndexFailure::Skip;
    };
    QStringList vRows;
    xRun.fnRows = [&](_CDbItem&, _CQueryResults& v, _TQueryRun) {
        for (const _CQueryResult& r : v)
            vRows << r.m_sItemPath + QLatin1Char('|') + r.m_sEntryName;
    };
    _CQueryItem q = wordQuery(pszWord);
    (void)runSearch(xRun, q, nullptr);
    return bNoIndex ? QStringList{QStringLiteral("(no index)")} : vRows;
}

// The highest path id an open index holds (0: none).
int highestPathId(const _CIndexDb& x)
{
    std::vector<QString> vPaths;
    (void)x.listPath(vPaths);
    int nMax = 0;
    for (const QString& s : vPaths)
        nMax = std::max(nMax, x.idOf(s, false));
    return nMax;
}

// Adds a path row with an id beyond an int to an index file, as damage may leave one.
bool addWideRowId(const QString& sIndex)
{
    QProcess x;
    x.start(QString::fromLatin1(tarnel_test::python3Program()),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3,sys\nc=sqlite3.connect(sys.argv[1])\n"
                            "c.execute(\"INSERT INTO idx_paths(id, path) VALUES(4294967297, 'wide')\")\n"
                            "c.commit()\nc.close()\n"),
             sIndex});
    return x.waitForFinished(30000) && x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
}

// Descriptors of this process on a deleted file.
int deletedFilesHeld()
{
    int n = 0;
    for (const QFileInfo& x :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        char sz[4096];
        const ssize_t nLen = ::readlink(QFile::encodeName(x.filePath()).constData(), sz, sizeof(sz) - 1);
        if (nLen > 0 && QByteArray(sz, int(nLen)).endsWith("(deleted)"))
            ++n;
    }
    return n;
}
} // namespace

class IdleReadsTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(initIndexing());
        writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("harbour lantern"));
        writeNote(item("B"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("lantern"));
        writeNote(item("C"), QStringLiteral("plan.txt"), QStringLiteral("harbour lantern quay"));
    }
    QString indexPath() const { return m_pDb->makeIndexFileName(); }
    // A note stored in item A and committed: the commit makes the free-space proof due, the
    // idle steps resume with it and end with the free space proven, the database writable.
    void commitAndAwaitTheProof(const QString& sName)
    {
        writeNote(item("A"), sName, QStringLiteral("text of ") + sName);
        int nErr = 0;
        ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
        EXPECT_EQ(m_pDb->readsAfterOpen().phase(), _CReadsAfterOpen::_TPhase::FreeSpace);
        EXPECT_TRUE(m_pView->isReadingWhileIdle());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return m_pDb->readsAfterOpen().phase() == _CReadsAfterOpen::_TPhase::Done &&
                       !m_pView->isReadingWhileIdle();
            },
            10000));
        EXPECT_EQ(tarnel_test::freeSpaceProofState(*m_pDb), 0) << "proven";
        EXPECT_FALSE(m_pDb->isReadonly());
    }
    // The idle steps a view runs once its first item shows, until nothing is left.
    bool runIdleSteps()
    {
        m_pView->readWhileIdle();
        return QTest::qWaitFor(
            [this] {
                return m_pDb->readsAfterOpen().isIndexReadAheadDone() && !m_pView->isReadingWhileIdle();
            },
            10000);
    }
};

// With an index, the idle steps open it read-only and the first search finds what a search
// found before; with a damaged, empty or missing index file, a search meets the index as
// it did without the idle steps (an empty one, no index of this database, is made anew).
// The paths are read ahead up to the last one, a damaged row id beyond an int ending the
// steps before it. Nothing in the folder is made or changed by the steps, nor by a search
// of an index that reflects the database, and the idle steps warn of no index (the search
// that needs it tells of it).
TEST_F(IdleReadsTest, TheIndexIsOpenedReadOnlyAndSearchesFindWhatTheyFoundBefore)
{
    m_pDb->indexDb();
    reopen(); // its commit of the new ids is the index's too
    ASSERT_TRUE(m_pDb->openIndex(true));
    const QStringList vLantern = rowsOf(*m_pDb, "lantern");
    const QStringList vHarbour = rowsOf(*m_pDb, "harbour");
    ASSERT_EQ(vLantern.size(), 3);
    ASSERT_EQ(vHarbour.size(), 2);
    const QString sIndex = indexPath();
    QFile xIndex(sIndex);
    ASSERT_TRUE(xIndex.open(QIODevice::ReadOnly));
    const QByteArray xIndexBytes = xIndex.readAll();
    xIndex.close();
    const int nHighestId = highestPathId(m_pDb->m_xIndexDb);
    ASSERT_GT(nHighestId, 0);

    enum _TFile { Whole, WideRowId, Damaged, Empty, Missing };
    const struct
    {
        const char* pszName;
        _TFile eFile;
        bool bOpen;
        QStringList vLanternRows;
        int nReadAheadId;
    } vCases[] = {
        {"whole", Whole, true, vLantern, nHighestId},
        {"row id beyond an int", WideRowId, true, vLantern, nHighestId},
        {"damaged", Damaged, false, {QStringLiteral("(failed)")}, 0},
        {"empty", Empty, true, vLantern, 0},
        {"missing", Missing, false, {QStringLiteral("(failed)")}, 0},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszName);
        reopen();
        ASSERT_FALSE(m_pDb->m_xIndexDb.isOpen());
        QFile::remove(sIndex);
        if (c.eFile != Missing) {
            QFile f(sIndex);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            if (c.eFile == Whole || c.eFile == WideRowId)
                f.write(xIndexBytes);
            else if (c.eFile == Damaged)
                f.write(QByteArray(8192, 'x'));
        }
        if (c.eFile == WideRowId) {
            ASSERT_TRUE(addWideRowId(sIndex));
        }
        const auto mFiles = filesOf(qs(m_xDir.path()));
        {
            tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
            ASSERT_TRUE(runIdleSteps());
            EXPECT_EQ(m_pDb->readsAfterOpen().phase(), _CReadsAfterOpen::_TPhase::Done);
            const QStringList vIndex = xLog.warnings().filter(QStringLiteral("index"), Qt::CaseInsensitive);
            EXPECT_TRUE(vIndex.isEmpty()) << vIndex.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(m_pDb->m_xIndexDb.isOpen(), c.bOpen);
        if (c.bOpen) {
            EXPECT_TRUE(m_pDb->m_xIndexDb.isReadOnly());
        }
        EXPECT_EQ(m_pDb->readsAfterOpen().indexReadAheadId(), c.nReadAheadId);
        EXPECT_EQ(filesOf(qs(m_xDir.path())), mFiles);
        // The search opens the index as it always has, and fails where it failed.
        {
            tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
            EXPECT_EQ(m_pDb->openIndex(true), c.bOpen);
            EXPECT_EQ(xLog.count(QStringLiteral("Failed to open index file:")), c.eFile == Damaged ? 1 : 0);
        }
        EXPECT_EQ(rowsOf(*m_pDb, "lantern"), c.vLanternRows);
        if (c.eFile == Whole || c.eFile == WideRowId) {
            EXPECT_EQ(rowsOf(*m_pDb, "harbour"), vHarbour);
        }
        if (c.eFile != Empty) {
            EXPECT_EQ(filesOf(qs(m_xDir.path())), mFiles);
        }
    }
}

// A tab closed before its idle steps ran takes them along; a database closed, or an index
// cleared, before the steps reach it is not opened again. Nothing crashes, and no index
// file appears that was not there.
TEST_F(IdleReadsTest, ClosingBeforeTheIdleStepsRanOpensAndMakesNothing)
{
    m_pDb->indexDb();
    ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
    const QString sIndex = indexPath();

    // The view goes before a step ran.
    reopen();
    m_pView->readWhileIdle();
    delete m_pView;
    m_pView = nullptr;
    // A zero timer started after the view's fires in a pass that would have run its step.
    bool bPassed = false;
    QTimer::singleShot(0, [&] { bPassed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bPassed; }, 10000));
    EXPECT_FALSE(m_pDb->m_xIndexDb.isOpen());
    EXPECT_FALSE(m_pDb->readsAfterOpen().isIndexReadAheadDone());

    // The index closed after the steps opened it, its file still there: not opened again.
    reopen();
    (void)m_pDb->itemIds(); // the phase before the index's
    ASSERT_FALSE(m_pDb->readsAfterOpen().stepIndexPaths(16));
    ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
    ASSERT_TRUE(m_pDb->m_xIndexDb.close());
    ASSERT_TRUE(QFile::exists(sIndex));
    EXPECT_TRUE(m_pDb->readsAfterOpen().stepIndexPaths(16));
    EXPECT_FALSE(m_pDb->m_xIndexDb.isOpen());

    // The index cleared after the steps opened it, before its paths were read: not
    // opened again, and no file made.
    reopen();
    (void)m_pDb->itemIds(); // the phase before the index's
    ASSERT_FALSE(m_pDb->readsAfterOpen().stepIndexPaths(16));
    ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
    ASSERT_TRUE(m_pDb->clearIndex());
    ASSERT_FALSE(QFile::exists(sIndex));
    EXPECT_TRUE(m_pDb->readsAfterOpen().stepIndexPaths(16));
    EXPECT_FALSE(m_pDb->m_xIndexDb.isOpen());
    EXPECT_FALSE(QFile::exists(sIndex));

    // The database closed before the steps reached it: they end at once, with or without
    // an index file.
    for (bool bIndexFile : {false, true}) {
        SCOPED_TRACE(bIndexFile);
        if (bIndexFile) {
            m_pDb->indexDb();
            ASSERT_TRUE(QFile::exists(sIndex));
        }
        reopen();
        const auto mFiles = filesOf(qs(m_xDir.path()));
        m_pView->readWhileIdle();
        ASSERT_TRUE(m_pDb->close());
        EXPECT_TRUE(m_pDb->readsAfterOpen().step(1000000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_pView->isReadingWhileIdle(); }, 10000));
        EXPECT_TRUE(m_pDb->readsAfterOpen().isIndexReadAheadDone());
        EXPECT_FALSE(m_pDb->m_xIndexDb.isOpen());
        EXPECT_EQ(QFile::exists(sIndex), bIndexFile);
        EXPECT_EQ(filesOf(qs(m_xDir.path())), mFiles);
        delete m_pView;
        m_pView = nullptr;
        // A fresh object for the next round (reopen commits the one it replaces).
        int nErr = 0;
        (void)g_vDbItems.take(m_pDb.get());
        m_pDb = std::make_unique<_CDbItem>();
        ASSERT_TRUE(m_pDb->open(dbPath(), false, 0, QString(), nErr)) << nErr;
        g_vDbItems.append(m_pDb.get());
        makeView();
    }
}

// An index file deleted or replaced after the idle steps opened it: the first search opens
// what the path names then, as it did without those steps, and holds no deleted file.
TEST_F(IdleReadsTest, TheFirstSearchOpensTheIndexFileThatIsThereThen)
{
    m_pDb->indexDb();
    const QStringList vLantern = rowsOf(*m_pDb, "lantern");
    ASSERT_EQ(vLantern.size(), 3);
    const QString sIndex = indexPath();
    const struct
    {
        const char* pszName;
        bool bReplaced; // else deleted
        QStringList vRows;
    } vCases[] = {
        {"deleted", false, vLantern},                   // no index file: made anew
        {"replaced by an empty index", true, vLantern}, // no index of this database: made anew
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszName);
        if (!QFile::exists(sIndex)) {
            m_pDb->indexDb();
        }
        reopen();
        const int nDeletedBefore = deletedFilesHeld();
        ASSERT_TRUE(runIdleSteps());
        ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
        ASSERT_GT(m_pDb->readsAfterOpen().indexReadAheadId(), 0);
        ASSERT_TRUE(QFile::remove(sIndex));
        if (c.bReplaced) {
            QFile f(sIndex);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(searchedRows(*m_pDb, "lantern"), c.vRows);
        EXPECT_TRUE(m_pDb->m_xIndexDb.isOpen());
        EXPECT_EQ(deletedFilesHeld(), nDeletedBefore);
        // Later searches take the handle as it now is.
        EXPECT_EQ(searchedRows(*m_pDb, "lantern"), c.vRows);
        (void)m_pDb->m_xIndexDb.close(); // the index made anew is let go with its file
        QFile::remove(sIndex);
    }
    // The same file, unchanged, keeps the handle the idle steps opened.
    m_pDb->indexDb();
    reopen();
    ASSERT_TRUE(runIdleSteps());
    void* pIdle = m_pDb->m_xIndexDb.open(QString(), true); // the open handle, as it is
    ASSERT_TRUE(pIdle);
    EXPECT_EQ(searchedRows(*m_pDb, "lantern"), vLantern);
    EXPECT_EQ(m_pDb->m_xIndexDb.open(QString(), true), pIdle);
}

// A database of some size opened in a view: its item-id table is read while the program is
// idle, its lines a bounded number at a time in many slices (each slice of the view's idle
// timer counted from its time-out), and the ids are those a read at once gives; the stored
// table stays as it was.
TEST_F(IdleReadsTest, TheItemIdsAreReadInBoundedSlicesWhileIdle)
{
    QByteArray xStored;
    for (int i = 0; i < 12000; ++i)
        xStored += QByteArray::number(i) + "\t" + root().toUtf8() + "g" + QByteArray::number(i / 100) + "/n" +
                   QByteArray::number(i) + "/\r\n";
    xStored.chop(2);
    // Stored over the table the set-up's ids were committed in (a store reads the table
    // first, so it is not modified and no later commit writes it).
    reopen();
    ASSERT_GE(m_pDb->importFileFromMem(_CDbItem::linkTablePath(_CDbItem::TblItemIds), xStored.constData(),
                                       xStored.size(), false),
              0);
    reopen();
    ASSERT_FALSE(m_pDb->readsAfterOpen().isItemIdsRead());
    _CItemIdTable xWhole;
    xWhole.unserialize(QString::fromUtf8(xStored));
    ASSERT_EQ(xWhole.count(), 12000);

    // The view's idle timer: the zero timer among its own.
    m_pView->readWhileIdle();
    QTimer* pIdle = nullptr;
    for (QTimer* t : m_pView->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        if (t->interval() == 0 && t->isActive())
            pIdle = t;
    ASSERT_NE(pIdle, nullptr);
    // After each slice (connected after the view's own step): the lines read in it.
    std::vector<int> vLines;
    int nLast = 0;
    QObject::connect(pIdle, &QTimer::timeout, m_pView, [&] {
        const int n = m_pDb->readsAfterOpen().itemIdLinesRead();
        if (n > nLast)
            vLines.push_back(n - nLast);
        nLast = n;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pDb->readsAfterOpen().isItemIdsRead(); }, 20000));
    ASSERT_FALSE(vLines.empty());
    EXPECT_GE(vLines.size(), size_t(12000 / _CDbItem::kItemIdLinesPerSlice));
    EXPECT_LE(*std::max_element(vLines.begin(), vLines.end()), _CDbItem::kItemIdLinesPerSlice);
    EXPECT_EQ(nLast, 12000);
    EXPECT_EQ(m_pDb->itemIds().idToPath(), xWhole.idToPath());
    EXPECT_FALSE(m_pDb->hasUncommittedChanges());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pView->isReadingWhileIdle(); }, 20000));
    QByteArray xAfter;
    (void)m_pDb->catchFileToMem(_CDbItem::linkTablePath(_CDbItem::TblItemIds), xAfter);
    EXPECT_EQ(xAfter, xStored);
}

// The free space the file lists is proven only once a session has a reason: a commit whose
// store had to go to the end of the file because that space was not proven yet. The view's
// idle steps, ended by then, resume with the proof and run it to its end; a session that
// only reads runs none.
TEST_F(IdleReadsTest, ACommitThatGrewTheFileResumesTheIdleStepsWithTheFreeSpaceProof)
{
    if (tarnel_test::freeSpaceProofState(*m_pDb) == tarnel_test::kNoFreeSpaceProof)
        GTEST_SKIP() << "the storage library proves no free space";
    // Space the file lists as free: a stored file removed again, with a file stored after
    // it, in a folder whose table no pane reads (the outline reads the tables of the rows it
    // shows, and nothing is expanded).
    const QString sDeep = item("C") + QStringLiteral("/sub/deep");
    ASSERT_NE(m_pDb->getFolder(sDeep + QLatin1Char('/'), true), nullptr);
    const QString sBig = sDeep + QStringLiteral("/big.bin");
    writeNote(sDeep, QStringLiteral("big.bin"), QString(40000, QLatin1Char('x')));
    writeNote(sDeep, QStringLiteral("after.txt"), QStringLiteral("after"));
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    ASSERT_TRUE(m_pDb->removeFile(sBig, false));
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;

    reopen();
    ASSERT_TRUE(runIdleSteps());
    EXPECT_EQ(m_pDb->readsAfterOpen().phase(), _CReadsAfterOpen::_TPhase::Done);
    EXPECT_EQ(tarnel_test::freeSpaceProofState(*m_pDb), 0) << "nothing due before a store";

    ASSERT_NO_FATAL_FAILURE(commitAndAwaitTheProof(QStringLiteral("new.txt")));
    EXPECT_TRUE(m_pDb->damagedFolder().isEmpty());
}

// A proof reads every folder table nobody has read, so it waits until what it would let the
// file use is worth that. Here the unread tables (those of "sub" and its 400 titled items)
// hold more than the space the file lists as free after a small note was removed: a commit
// that had to grow the file leaves the idle steps ended. Once a large note's space is listed
// free, the next session's first commit resumes them with the proof.
TEST_F(IdleReadsTest, ACommitThatGrewTheFileProvesOnlyWhatIsWorthTheTablesItReads)
{
    if (tarnel_test::freeSpaceProofState(*m_pDb) == tarnel_test::kNoFreeSpaceProof)
        GTEST_SKIP() << "the storage library proves no free space";
    unsigned nSeed = 7;
    for (int i = 0; i < 400; ++i) {
        QString sTitle;
        for (int n = 0; n < 300; ++n) {
            nSeed = nSeed * 1103515245u + 12345u;
            sTitle += QLatin1Char(char('a' + (nSeed >> 16) % 26));
        }
        const QString sItem = item("C") + QStringLiteral("/sub/i%1/").arg(i);
        ASSERT_NE(m_pDb->getFolder(sItem, true), nullptr);
        ASSERT_TRUE(m_pDb->setHint(sItem, sTitle));
    }
    auto fnNoise = [&nSeed](int nLength) {
        QString s;
        for (int n = 0; n < nLength; ++n) {
            nSeed = nSeed * 1103515245u + 12345u;
            s += QChar(ushort(0x4e00 + (nSeed >> 16) % 20000));
        }
        return s;
    };
    writeNote(item("A"), QStringLiteral("small.txt"), fnNoise(700));
    writeNote(item("B"), QStringLiteral("large.txt"), fnNoise(20000));
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    ASSERT_TRUE(m_pDb->removeFile(item("A") + QStringLiteral("/small.txt"), false));
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;

    reopen();
    ASSERT_TRUE(runIdleSteps());
    writeNote(item("A"), QStringLiteral("new.txt"), QStringLiteral("new text"));
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    EXPECT_EQ(m_pDb->readsAfterOpen().phase(), _CReadsAfterOpen::_TPhase::Done);
    EXPECT_FALSE(m_pView->isReadingWhileIdle());
    ASSERT_TRUE(m_pDb->removeFile(item("B") + QStringLiteral("/large.txt"), false));
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;

    reopen();
    ASSERT_TRUE(runIdleSteps());
    ASSERT_NO_FATAL_FAILURE(commitAndAwaitTheProof(QStringLiteral("newer.txt")));
}
