// An index that did not follow every commit of its database is brought up to date before a
// search can miss something: a process killed between a commit and its index save, a second
// writer between two opens, an older copy of the index or of the database put back, an index
// of another database; an index carried to a database saved under another name; a removed
// item's words with its id given to a new item. Searches go as the search runs them: the
// index opened read-only, then looked up.
#include "model/DbItem.h"

#include "IndexHits.h"
#include "IndexKill.h"
#include "ModelTestEnv.h"
#include "core/LocalFile.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "model/IndexEngine.h"
#include "model/StoreDeadline.h"
#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"
#include "widgets/ProgressHook.h"
#include "widgets/TempValueChange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace model_test;

namespace {
const char* const c_szChildVar = "TARNEL_INDEX_CUT_CHILD";
const QString kRoot = _CDbLayout::sDataRoot;

QString item(int i)
{
    return kRoot + QStringLiteral("i%1/").arg(i);
}

QString note(int i)
{
    return item(i) + QStringLiteral("_~_~_notes.txt");
}

// The item folders the index finds for a word, as a search looks them up.
std::set<QString> found(_CDbItem& xDb, const QString& sWord)
{
    return tarnel_test::indexedItemsOf(xDb, sWord);
}

std::set<QString> only(const QString& s)
{
    return {s};
}

using _CSeamScope = tarnel_test::_CCommitSeamScope;
using tarnel_test::catchUpName;

class IndexCatchUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initIndexing());
        ASSERT_TRUE(loadQsf5());
        g_xOpt.m_bIndexAutoExecOnSave = true;
        m_sDb = qs(m_xDir.file("notes.kvx"));
        m_pDb = createDb(m_sDb);
        ASSERT_TRUE(m_pDb);
        for (int i = 0; i < 5; ++i)
            addItem(*m_pDb, i, QStringLiteral("firstw%1").arg(i));
        commit(*m_pDb);
        // The commit made the index, and it reflects the database.
        ASSERT_EQ(found(*m_pDb, QStringLiteral("firstw3")), only(item(3)));
        ASSERT_TRUE(m_pDb->indexMissesNothing());
    }
    void TearDown() override { g_xOpt.m_bIndexAutoExecOnSave = true; }

    static void addItem(_CDbItem& xDb, int i, const QString& sWord)
    {
        ASSERT_TRUE(xDb.getFolder(item(i), true));
        ASSERT_TRUE(xDb.setHint(item(i), QStringLiteral("Item %1").arg(i)));
        ASSERT_GT(xDb.saveUtf8(note(i), sWord, false, false), 0);
    }
    static void commit(_CDbItem& xDb)
    {
        int nErr = 0;
        ASSERT_TRUE(xDb.commitChanges(nErr)) << nErr;
    }
    void reopen(bool bReadonly = false)
    {
        if (m_pDb) {
            ASSERT_TRUE(m_pDb->close());
        }
        m_pDb = openDb(m_sDb, bReadonly);
        ASSERT_TRUE(m_pDb);
    }
    QString indexFile() const { return m_pDb->makeIndexFileName(); }

    tarnel_test::TempDir m_xDir;
    QString m_sDb;
    std::unique_ptr<_CDbItem> m_pDb;
};
} // namespace

// The process that commits and is killed before its index is saved (started by the test
// below, skipped otherwise).
TEST(IndexCatchUpChild, CommitThenDie)
{
    const QString sDb = qEnvironmentVariable(c_szChildVar);
    if (sDb.isEmpty())
        GTEST_SKIP() << "run by IndexCatchUp.ACommitCutBeforeItsIndexSaveIsCaughtUpBeforeTheNextSearch";
    ASSERT_TRUE(initIndexing());
    ASSERT_TRUE(loadQsf5());
    g_xOpt.m_bIndexAutoExecOnSave = true;
    auto p = openDb(sDb, false);
    ASSERT_TRUE(p);
    // The index is open and in use when the process dies.
    ASSERT_TRUE(p->openIndex(true));
    for (int i = 10; i < 13; ++i) {
        ASSERT_TRUE(p->getFolder(item(i), true));
        ASSERT_GT(p->saveUtf8(note(i), QStringLiteral("cutw%1").arg(i), false, false), 0);
    }
    _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::CutAfter);
    int nErr = 0;
    ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
    std::fflush(stdout);
    ::raise(SIGKILL);
}

// The process killed while it writes the index (started by the test below, skipped
// otherwise).
TEST(IndexCatchUpChild, WriteIndexThenDie)
{
    const QStringList v = tarnel_test::indexKillChildArgs();
    if (v.isEmpty())
        GTEST_SKIP() << "run by IndexCatchUp.AKillWhileTheIndexIsWrittenLeavesNoSearchWithoutItsIndex";
    ASSERT_TRUE(initIndexing());
    ASSERT_TRUE(loadQsf5());
    FAIL() << tarnel_test::writeIndexThenDie(v[0], v[1]).toStdString();
}

// The program killed while it writes the index (a power cut, the desktop ending the
// session), during a commit or during a first search's catch-up: its journal is left
// beside the index. The next search (the index opened read-only) rolls it back, catches up
// from the database's record and finds what the database holds.
TEST_F(IndexCatchUp, AKillWhileTheIndexIsWrittenLeavesNoSearchWithoutItsIndex)
{
    using tarnel_test::bulkItem;
    using tarnel_test::bulkWord;
    for (const char* pszRoad : {"commit", "catchup"}) {
        SCOPED_TRACE(pszRoad);
        if (std::string(pszRoad) == "catchup") {
            // The notes written without indexing: the next first search catches them up.
            const _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, false);
            ASSERT_TRUE(tarnel_test::writeBulkNotes(*m_pDb));
            commit(*m_pDb);
        }
        const QString sIndex = indexFile();
        const QString sJournal = sIndex + QStringLiteral("-journal");
        ASSERT_TRUE(m_pDb->close());
        m_pDb.reset();
        QString sOut;
        ASSERT_TRUE(tarnel_test::runIndexKillChild(QStringLiteral("IndexCatchUpChild.WriteIndexThenDie"),
                                                   m_sDb, QLatin1String(pszRoad), sIndex, &sOut))
            << sOut.toStdString();

        reopen();
        EXPECT_EQ(m_pDb->openIndexForSearch(), _CDbItem::_TIndexUse::Ready);
        EXPECT_FALSE(QFileInfo::exists(sJournal));
        for (int n : {0, 77, tarnel_test::kBulkNotes - 1})
            EXPECT_EQ(found(*m_pDb, bulkWord(n, n)), only(bulkItem(n))) << n;
        EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw2")), only(item(2)));
        EXPECT_FALSE(m_pDb->isIndexOutdated());
        if (std::string(pszRoad) == "commit") {
            // Back as it was for the next road.
            ASSERT_TRUE(m_pDb->removeFolder(kRoot + QStringLiteral("bulk/"), true));
            commit(*m_pDb);
        }
    }
}

// The program killed right after a commit's last header write, before its index save:
// after a restart the committed items are there and their words are found.
TEST_F(IndexCatchUp, ACommitCutBeforeItsIndexSaveIsCaughtUpBeforeTheNextSearch)
{
    ASSERT_TRUE(m_pDb->close());
    m_pDb.reset();
    QProcess xChild;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(c_szChildVar, m_sDb);
    xChild.setProcessEnvironment(xEnv);
    xChild.setProcessChannelMode(QProcess::MergedChannels);
    xChild.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=IndexCatchUpChild.*")});
    ASSERT_TRUE(xChild.waitForFinished(60000));
    ASSERT_EQ(xChild.exitStatus(), QProcess::CrashExit) << xChild.readAll().toStdString();

    reopen();
    for (int i = 10; i < 13; ++i)
        ASSERT_TRUE(m_pDb->isFolder(item(i)));
    EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), "Listed");
    EXPECT_TRUE(m_pDb->isIndexOutdated());
    for (int i = 10; i < 13; ++i)
        EXPECT_EQ(found(*m_pDb, QStringLiteral("cutw%1").arg(i)), only(item(i))) << i;
    EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw0")), only(item(0)));
    EXPECT_FALSE(m_pDb->isIndexOutdated());
    EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), "Current");
    // The next commit's record lists from there on.
    ASSERT_GT(m_pDb->saveUtf8(note(11), QStringLiteral("afterw"), false, false), 0);
    commit(*m_pDb);
    EXPECT_EQ(found(*m_pDb, QStringLiteral("afterw")), only(item(11)));
    EXPECT_TRUE(found(*m_pDb, QStringLiteral("cutw11")).empty());
}

// Another writer changes a note between two opens: this program with indexing at saves off
// (also in a commit after an ending signal, when stores have no time left), a program older
// than the commit records, this program indexing. The next open finds the new word and not
// the old one; a database opened read-only leaves the index as it is and says it is
// outdated.
TEST_F(IndexCatchUp, ASecondWriterBetweenTwoOpensIsCaughtUp)
{
    const std::string sIndex = indexFile().toStdString();
    ASSERT_TRUE(m_pDb->close());
    m_pDb.reset();
    const struct
    {
        const char* pszWriter;
        bool bIndexing;
        _CDbItem::_TCommitSeam eSeam;
        bool bEnding; // the commit made after an ending signal left the stores no time
        const char* pszCatchUp;
    } vCases[] = {
        {"this program, indexing off", false, _CDbItem::_TCommitSeam::None, false, "Listed"},
        {"this program, indexing off, ending", false, _CDbItem::_TCommitSeam::None, true, "Listed"},
        {"an older program", false, _CDbItem::_TCommitSeam::AsOlderWriter, false, "Walk"},
        {"this program, indexing", true, _CDbItem::_TCommitSeam::None, false, "Current"},
    };
    int nRound = 0;
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszWriter);
        const int i = nRound % 5;
        const QString sOld = nRound < 5 ? QStringLiteral("firstw%1").arg(i) : QString();
        const QString sNew = QStringLiteral("writerw%1").arg(nRound++);
        {
            _CSeamScope xSeam(c.eSeam);
            _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, c.bIndexing);
            auto pWriter = openDb(m_sDb, false);
            ASSERT_TRUE(pWriter);
            ASSERT_GT(pWriter->saveUtf8(note(i), sNew, false, false), 0);
            if (c.bEnding)
                _CStoreDeadline::endWithin(0);
            commit(*pWriter);
            _CStoreDeadline::lift();
            ASSERT_TRUE(pWriter->close());
        }
        if (std::string(c.pszCatchUp) != "Current") {
            // Read-only: searched as it is, outdated, and not written to.
            const std::string sIndexBefore = tarnel_test::readFileBytes(sIndex);
            reopen(true);
            EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), c.pszCatchUp);
            EXPECT_TRUE(m_pDb->isIndexOutdated());
            EXPECT_EQ(found(*m_pDb, sOld), only(item(i)));
            EXPECT_TRUE(m_pDb->isIndexOutdated());
            EXPECT_EQ(tarnel_test::readFileBytes(sIndex), sIndexBefore);
        }
        reopen();
        EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), c.pszCatchUp);
        EXPECT_EQ(found(*m_pDb, sNew), only(item(i)));
        EXPECT_TRUE(found(*m_pDb, sOld).empty());
        EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw4")), only(item(4)));
        EXPECT_FALSE(m_pDb->isIndexOutdated());
        ASSERT_TRUE(m_pDb->close());
        m_pDb.reset();
    }
}

// Another writer changes a note within the second its words were last indexed (its time
// set to that second, as a fast writer makes it), or keeps an earlier time on it (as a copy
// that keeps its file's time), and the user, indexing at saves off, has the index updated
// when the search asks (or by the command): the update takes the change, which no file time
// tells apart, and the index is not outdated after it.
TEST_F(IndexCatchUp, AnUpdateTakesAChangeMadeWithinTheSecondOfItsLastIndexing)
{
    const struct
    {
        const char* pszWriter;
        _CDbItem::_TCommitSeam eSeam;
        qint64 nSecsBefore; // the note's time: this many seconds before its last indexing
        const char* pszCatchUp;
    } vCases[] = {
        {"this program, indexing off", _CDbItem::_TCommitSeam::None, 0, "Listed"},
        {"this program, an earlier time kept", _CDbItem::_TCommitSeam::None, 3600, "Listed"},
        {"an older program", _CDbItem::_TCommitSeam::AsOlderWriter, 0, "Walk"},
    };
    int i = 0;
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszWriter);
        ++i;
        const QString sNew = QStringLiteral("samesecondw%1").arg(i);
        ASSERT_TRUE(m_pDb->openIndex(true));
        const int nId = m_pDb->m_xIndexDb.idOf(
            m_pDb->_shortenQsfPathForIndex(item(i), QStringLiteral("_~_~_notes.txt"), true, true, false),
            false);
        ASSERT_GT(nId, 0);
        const qint64 tIndexed = m_pDb->m_xIndexDb.timeOf(nId);
        ASSERT_GT(tIndexed, 0);
        ASSERT_TRUE(m_pDb->close());
        m_pDb.reset();
        _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, false);
        {
            _CSeamScope xSeam(c.eSeam);
            auto pWriter = openDb(m_sDb, false);
            ASSERT_TRUE(pWriter);
            ASSERT_GT(pWriter->saveUtf8(note(i), sNew, false, false), 0);
            // (false when the save already fell in that second)
            (void)pWriter->setModifyTime(pWriter->getEntry(note(i)), tIndexed - c.nSecsBefore);
            ASSERT_EQ(pWriter->getModifyTime(note(i)), tIndexed - c.nSecsBefore);
            commit(*pWriter);
            ASSERT_TRUE(pWriter->close());
        }
        reopen();
        EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), c.pszCatchUp);
        EXPECT_TRUE(m_pDb->isIndexOutdated());
        m_pDb->indexDb();
        EXPECT_EQ(found(*m_pDb, sNew), only(item(i)));
        EXPECT_TRUE(found(*m_pDb, QStringLiteral("firstw%1").arg(i)).empty());
        EXPECT_FALSE(m_pDb->isIndexOutdated());
    }
}

// A copy of the index from before some commits put back is caught up; a copy of the
// database from before some commits put back (its index has words it no longer holds) gets
// its index made anew.
TEST_F(IndexCatchUp, AnOlderCopyOfTheIndexOrOfTheDatabasePutBack)
{
    const QString sIndex = indexFile();
    const QString sIndexCopy = sIndex + QStringLiteral(".copy"), sDbCopy = m_sDb + QStringLiteral(".copy");
    ASSERT_TRUE(m_pDb->close());
    ASSERT_TRUE(QFile::copy(sIndex, sIndexCopy));
    ASSERT_TRUE(QFile::copy(m_sDb, sDbCopy));
    reopen();
    for (int n = 0; n < 2; ++n) {
        ASSERT_GT(m_pDb->saveUtf8(note(n), QStringLiteral("laterw%1").arg(n), false, false), 0);
        commit(*m_pDb);
    }
    addItem(*m_pDb, 7, QStringLiteral("neww7"));
    commit(*m_pDb);
    ASSERT_TRUE(m_pDb->close());

    // The older index: behind by three commits, caught up by the entries' times.
    ASSERT_TRUE(QFile::remove(sIndex));
    ASSERT_TRUE(QFile::copy(sIndexCopy, sIndex));
    reopen();
    EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), "Walk");
    EXPECT_EQ(found(*m_pDb, QStringLiteral("laterw0")), only(item(0)));
    EXPECT_EQ(found(*m_pDb, QStringLiteral("neww7")), only(item(7)));
    EXPECT_TRUE(found(*m_pDb, QStringLiteral("firstw1")).empty());
    EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw2")), only(item(2)));
    ASSERT_TRUE(m_pDb->close());

    // The older database under the newer index.
    ASSERT_TRUE(QFile::remove(m_sDb));
    ASSERT_TRUE(QFile::copy(sDbCopy, m_sDb));
    reopen();
    EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), "Rebuild");
    EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw1")), only(item(1)));
    EXPECT_TRUE(found(*m_pDb, QStringLiteral("laterw1")).empty());
    EXPECT_TRUE(found(*m_pDb, QStringLiteral("neww7")).empty());
}

// The open database's file replaced by another database (one of this program, one of a
// program older than the records): the index beside it is not that database's and is made
// anew; nothing of the old notes is found.
TEST_F(IndexCatchUp, AnIndexOfAnotherDatabaseIsNotUsed)
{
    ASSERT_TRUE(m_pDb->close());
    m_pDb.reset();
    for (const bool bOlder : {false, true}) {
        SCOPED_TRACE(bOlder ? "older program's" : "this program's");
        const QString sOther = qs(m_xDir.file(bOlder ? "older.kvx" : "other.kvx"));
        {
            _CSeamScope xSeam(bOlder ? _CDbItem::_TCommitSeam::AsOlderWriter : _CDbItem::_TCommitSeam::None);
            _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, false);
            auto p = createDb(sOther);
            ASSERT_TRUE(p);
            // Item 1 there too: its id is the one item 1 had here.
            for (int i = 0; i < 2; ++i)
                addItem(*p, i, QStringLiteral("otherw%1").arg(i));
            commit(*p);
            ASSERT_TRUE(p->close());
        }
        ASSERT_TRUE(QFile::remove(m_sDb));
        ASSERT_TRUE(QFile::copy(sOther, m_sDb));
        reopen();
        EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), "Rebuild");
        EXPECT_TRUE(m_pDb->isIndexOutdated());
        EXPECT_TRUE(found(*m_pDb, QStringLiteral("firstw1")).empty());
        EXPECT_TRUE(found(*m_pDb, QStringLiteral("firstw4")).empty());
        EXPECT_EQ(found(*m_pDb, QStringLiteral("otherw1")), only(item(1)));
        EXPECT_FALSE(m_pDb->isIndexOutdated());
        ASSERT_TRUE(m_pDb->close());
        m_pDb.reset();
    }
}

// Saved under another name (the road of a file replaced under the open database): the new
// file's index is the whole index, without an update by the user and without indexing more
// than the change, also after a reopen; the old file's index stays as it was.
TEST_F(IndexCatchUp, ADatabaseSavedUnderAnotherNameKeepsItsWholeIndex)
{
    const QString sOldIndex = indexFile();
    const std::string sOldIndexBytes = tarnel_test::readFileBytes(sOldIndex.toStdString());
    ASSERT_GT(m_pDb->saveUtf8(note(2), QStringLiteral("unsavedw"), false, false), 0);
    const QString sNew = qs(m_xDir.file("renamed.kvx"));
    int nParsed = 0;
    g_xIndexEngine.setParserRunner([&](const _CDocParserArgs& x) {
        ++nParsed;
        return g_xIndexEngine.runBuiltInParser(x);
    });
    _CTempValueChange<bool> xNoCache(&g_xOpt.m_bParserCacheParsedDocuments, false);
    int nErr = 0;
    const bool bSaved = m_pDb->saveAsNewFile(sNew, nErr);
    g_xIndexEngine.setParserRunner(nullptr);
    ASSERT_TRUE(bSaved) << nErr;
    EXPECT_EQ(nParsed, 1); // the note changed, nothing else
    EXPECT_NE(indexFile(), sOldIndex);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n ? "reopened" : "saved");
        EXPECT_FALSE(m_pDb->isIndexOutdated());
        EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw0")), only(item(0)));
        EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw4")), only(item(4)));
        EXPECT_EQ(found(*m_pDb, QStringLiteral("unsavedw")), only(item(2)));
        EXPECT_TRUE(found(*m_pDb, QStringLiteral("firstw2")).empty());
        ASSERT_TRUE(m_pDb->close());
        m_pDb = openDb(sNew, false);
        ASSERT_TRUE(m_pDb);
    }
    EXPECT_EQ(tarnel_test::readFileBytes(sOldIndex.toStdString()), sOldIndexBytes);
}

// Saved under the name of another database open in this program (another view's): refused,
// and that database's file and index stay as they are, its own commits going on.
TEST_F(IndexCatchUp, ASaveOverAnotherOpenDatabaseIsRefused)
{
    const QString sOther = qs(m_xDir.file("other.kvx"));
    {
        auto p = createDb(sOther);
        ASSERT_TRUE(p);
        addItem(*p, 0, QStringLiteral("otherw0"));
        commit(*p);
        ASSERT_TRUE(p->close());
    }
    int nErr = 0;
    _CDbItem* pOther = g_vDbItems.open(sOther, false, 0, QString(), nErr);
    ASSERT_TRUE(pOther) << nErr;
    const QString sOtherIndex = pOther->makeIndexFileName();
    const std::string sFileBefore = tarnel_test::readFileBytes(sOther.toStdString());
    const std::string sIndexBefore = tarnel_test::readFileBytes(sOtherIndex.toStdString());
    ASSERT_FALSE(sIndexBefore.empty());
    EXPECT_FALSE(m_pDb->saveAsNewFile(sOther, nErr));
    EXPECT_EQ(m_pDb->dbFilePath(), m_sDb);
    EXPECT_EQ(tarnel_test::readFileBytes(sOther.toStdString()), sFileBefore);
    EXPECT_EQ(tarnel_test::readFileBytes(sOtherIndex.toStdString()), sIndexBefore);
    addItem(*pOther, 1, QStringLiteral("otherw1"));
    commit(*pOther);
    EXPECT_EQ(found(*pOther, QStringLiteral("otherw1")), only(item(1)));
    EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw1")), only(item(1)));
    EXPECT_TRUE(g_vDbItems.remove(pOther));
}

// A removed item's id given to an item made after it (the highest id is given again), the
// new item without a title: a titles-only search for the removed item's title finds
// nothing, with the index kept at every save or updated later.
TEST_F(IndexCatchUp, AReusedItemIdDoesNotCarryTheOldItemsWords)
{
    for (const bool bIndexing : {true, false}) {
        SCOPED_TRACE(bIndexing ? "indexed at the save" : "indexed later");
        _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, bIndexing);
        const int nOld = bIndexing ? 20 : 21;
        ASSERT_TRUE(m_pDb->getFolder(item(nOld), true));
        ASSERT_TRUE(m_pDb->setHint(item(nOld), QStringLiteral("Vanishing title%1").arg(nOld)));
        const qint64 nId = m_pDb->idOfQsfPathEnsure(item(nOld));
        ASSERT_GE(nId, 0);
        commit(*m_pDb);
        if (!bIndexing)
            m_pDb->indexDb();
        ASSERT_EQ(found(*m_pDb, QStringLiteral("title%1").arg(nOld)), only(item(nOld)));

        ASSERT_TRUE(m_pDb->removeFolder(item(nOld), true));
        ASSERT_TRUE(m_pDb->getFolder(item(30 + nOld), true));
        ASSERT_EQ(m_pDb->idOfQsfPathEnsure(item(30 + nOld)), nId);
        commit(*m_pDb);
        if (!bIndexing)
            m_pDb->updateIndexes();
        EXPECT_TRUE(found(*m_pDb, QStringLiteral("title%1").arg(nOld)).empty());
        EXPECT_TRUE(found(*m_pDb, QStringLiteral("vanishing")).empty());
    }
}

// A database received from elsewhere: its record of the commits is outside input. A record
// that lists the database's own files and paths outside its items (and lines of no kind),
// one that lists more than a commit ever lists, one whose ids cannot stand in the index's
// mark, and one too large to be read: the search finds the notes' words and none of the
// database's own files, no path outside the items gets an id, and the index is caught up
// once (the next open finds it current).
TEST_F(IndexCatchUp, AReceivedDatabasesRecordIsOutsideInput)
{
    auto fnHead = [&](const QString& sDatabase) {
        return QStringLiteral("database\t%1\r\ncommit\t%2\r\nsince\t%3\r\n")
            .arg(sDatabase, _CIndexCommitRecord::newId(), m_pDb->indexMark().sCommit);
    };
    auto fnOwnId = [&] { return m_pDb->indexMark().sDatabase; };
    const struct
    {
        const char* pszRecord;
        std::function<QString()> fnText;
        const char* pszCatchUp;
        bool bRead;
    } vCases[] = {
        {"paths outside the items",
         [&] {
             QString s = fnHead(fnOwnId());
             for (const char* psz :
                  {"/", "/Viduruvid/", "/Viduruvid/data/", "/Viduruvid/data/__identifying.txt",
                   "/Viduruvid/data/__indexstate.txt", "/VIDURUVID/DATA/__IDENTIFYING.TXT",
                   "/Viduruvid/data//__identifying.txt", "/Viduruvid/data/i1/../",
                   "/Viduruvid/data/i1/../../", "/Viduruvid/data/i1/..\\..\\Viduruvid/data/__identifying.txt",
                   "../../etc/passwd"})
                 s += QStringLiteral("index\t%1\r\n").arg(QLatin1String(psz));
             return s + QStringLiteral("nokey\r\n\tnovalue\r\nindex\t\r\n");
         },
         "Listed", true},
        {"more paths than a commit lists",
         [&] {
             QString s = fnHead(fnOwnId());
             for (int n = 0; n <= _CIndexCommitRecord::kMaxPaths; ++n)
                 s += QStringLiteral("index\t%1n%2.txt\r\n").arg(item(0)).arg(n);
             return s;
         },
         "Walk", true},
        {"ids with a blank", [&] { return fnHead(QStringLiteral("a b")); }, "Rebuild", false},
        {"too large to be read", [&] { return fnHead(fnOwnId()) + QString(5 << 20, QLatin1Char('x')); },
         "Rebuild", false},
    };
    const int nIds = m_pDb->itemIds().count();
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszRecord);
        {
            _CSeamScope xSeam(_CDbItem::_TCommitSeam::AsOlderWriter);
            ASSERT_GT(m_pDb->saveUtf8(_CIndexCommitRecord::storagePath(), c.fnText(), false, true), 0);
            commit(*m_pDb);
        }
        reopen();
        EXPECT_EQ(m_pDb->indexCommitRecord().m_bInFile, c.bRead);
        EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), c.pszCatchUp);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw%1").arg(i)), only(item(i))) << i;
        for (const char* psz : {"viduruvid", "identifying", "database", "commit", "since", "index"})
            EXPECT_TRUE(found(*m_pDb, QLatin1String(psz)).empty()) << psz;
        EXPECT_EQ(m_pDb->itemIds().count(), nIds);
        reopen();
        EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), "Current");
    }
}

// A save among the events of the walk that catches the index up at the first search (a
// script's save, or the user's in another view of the database), while the walk runs or as
// it ends: a note of an item the walk has passed and an item added are found at once and
// after a reopen, where the index reflects the database.
TEST_F(IndexCatchUp, ASaveAmongTheEventsOfTheCatchUpWalkIsIndexed)
{
    ASSERT_TRUE(m_pDb->close());
    m_pDb.reset();
    {
        _CSeamScope xSeam(_CDbItem::_TCommitSeam::AsOlderWriter);
        auto pWriter = openDb(m_sDb, false);
        ASSERT_TRUE(pWriter);
        ASSERT_GT(pWriter->saveUtf8(note(4), QStringLiteral("olderw"), false, false), 0);
        commit(*pWriter);
        ASSERT_TRUE(pWriter->close());
    }
    const struct
    {
        const char* pszWhen;
        bool bIndexEmptied; // a new index is made by a whole walk; else only note 4 is read
        int nAfterNote;     // the save comes at the first event after this note was read
    } vCases[] = {
        {"as the walk ends", false, 4},
        {"while the walk runs", true, 1},
    };
    _CTempValueChange<bool> xNoCache(&g_xOpt.m_bParserCacheParsedDocuments, false);
    _CProgressHook::_CInterval xEveryStep(0); // every step lets events run
    int nRound = 0;
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszWhen);
        ++nRound;
        if (c.bIndexEmptied)
            ASSERT_TRUE(tarnel_test::writeFileBytes(m_xDir.file("notes.dbindex"), ""));
        reopen();
        ASSERT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), c.bIndexEmptied ? "Rebuild" : "Walk");
        const QString sDuring = QStringLiteral("duringw%1").arg(nRound);
        const QString sAdded = QStringLiteral("addedw%1").arg(nRound);
        bool bRead = false, bSaved = false;
        g_xIndexEngine.setParserRunner([&](const _CDocParserArgs& x) {
            bRead = bRead || x.m_sSrc == note(c.nAfterNote);
            return g_xIndexEngine.runBuiltInParser(x);
        });
        QTimer xUser;
        xUser.setInterval(0);
        QObject::connect(&xUser, &QTimer::timeout, [&] {
            if (bSaved || !bRead)
                return;
            bSaved = true;
            EXPECT_GT(m_pDb->saveUtf8(note(0), sDuring, false, false), 0);
            addItem(*m_pDb, 20 + nRound, sAdded);
            commit(*m_pDb);
        });
        _CProgressHook::reset();
        xUser.start();
        EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw1")), only(item(1)));
        xUser.stop();
        g_xIndexEngine.setParserRunner(nullptr);
        ASSERT_TRUE(bSaved);
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(n ? "reopened" : "at once");
            EXPECT_EQ(found(*m_pDb, sDuring), only(item(0)));
            EXPECT_EQ(found(*m_pDb, sAdded), only(item(20 + nRound)));
            EXPECT_TRUE(found(*m_pDb, QStringLiteral("firstw0")).empty());
            EXPECT_EQ(found(*m_pDb, QStringLiteral("olderw")), only(item(4)));
            EXPECT_FALSE(m_pDb->isIndexOutdated());
            reopen();
        }
        EXPECT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), "Current");
    }
}

// The command's update of the whole index while saves not yet committed wait in the queue
// (indexing at saves off): what they saved is found, and the index is not outdated after it
// (it was marked as missing them, so every later search asked to update it again).
TEST_F(IndexCatchUp, TheCommandsUpdateTakesWhatIsQueued)
{
    _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, false);
    ASSERT_GT(m_pDb->saveUtf8(note(1), QStringLiteral("queuedw"), false, false), 0);
    ASSERT_STREQ(catchUpName(m_pDb->indexCatchUpNeeded()), "Current");
    m_pDb->indexDb();
    EXPECT_EQ(found(*m_pDb, QStringLiteral("queuedw")), only(item(1)));
    EXPECT_TRUE(found(*m_pDb, QStringLiteral("firstw1")).empty());
    EXPECT_FALSE(m_pDb->isIndexOutdated());
    commit(*m_pDb);
    reopen();
    EXPECT_EQ(found(*m_pDb, QStringLiteral("queuedw")), only(item(1)));
    EXPECT_FALSE(m_pDb->isIndexOutdated());
}

// A database that comes without its index (a copy, a sync tool's conflict copy, a file
// received by mail) gets one at its first search, where the index is kept at every save
// and may be written: the search finds what the database holds. Stopped by the user, the
// search goes through the database instead and the next search makes it, also when a save
// came between (its queue alone does not make the index whole). Opened read-only,
// or with indexing at saves off, no index is made (the search asks as before).
TEST_F(IndexCatchUp, ADatabaseWithoutAnIndexGetsOneAtItsFirstSearch)
{
    ASSERT_TRUE(m_pDb->close());
    m_pDb.reset();
    m_sDb = qs(m_xDir.file("notes.sync-conflict-20240102-101112-ABCDEFG.kvx"));
    ASSERT_TRUE(QFile::copy(qs(m_xDir.file("notes.kvx")), m_sDb));
    const QString sIndex = QFileInfo(m_sDb).path() + QLatin1Char('/') + QFileInfo(m_sDb).completeBaseName() +
                           QStringLiteral(".dbindex");
    const struct
    {
        const char* pszName;
        bool bReadonly, bIndexing;
        long nEscAt; // 0: no Esc
        _CDbItem::_TIndexUse eUse;
        bool bSaveBetween = false; // a save and its commit before the next search
    } vCases[] = {
        {"opened read-only", true, true, 0, _CDbItem::_TIndexUse::Failed},
        {"indexing at saves off", false, false, 0, _CDbItem::_TIndexUse::Failed},
        {"stopped by the user", false, true, 6, _CDbItem::_TIndexUse::Stopped},
        {"stopped by the user, then a save", false, true, 6, _CDbItem::_TIndexUse::Stopped, true},
        {"made", false, true, 0, _CDbItem::_TIndexUse::Ready},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, c.bIndexing);
        reopen(c.bReadonly);
        ASSERT_EQ(indexFile(), sIndex);
        {
            _CProgressHook::_CScope xEsc(c.nEscAt > 0 ? c.nEscAt : -1);
            EXPECT_EQ(m_pDb->openIndexForSearch(), c.eUse);
        }
        EXPECT_EQ(QFileInfo::exists(sIndex), c.eUse != _CDbItem::_TIndexUse::Failed);
        if (c.eUse == _CDbItem::_TIndexUse::Failed)
            continue;
        if (c.bSaveBetween) {
            addItem(*m_pDb, 9, QStringLiteral("savedw9"));
            commit(*m_pDb);
        }
        // The next search makes (or finishes) it.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw%1").arg(i)), only(item(i))) << i;
        EXPECT_TRUE(m_pDb->indexMissesNothing());
        EXPECT_FALSE(m_pDb->isIndexOutdated());
        if (c.eUse == _CDbItem::_TIndexUse::Stopped)
            ASSERT_TRUE(m_pDb->clearIndex());
    }
}

// The index file removed, or another file put at its name (another database's index, an
// older copy renamed over it or written over it) while the database is open: the next use,
// a search or a save, opens what the path names now, checks it against the database's
// record and catches it up or makes it anew. Saves do not fail, searches find what the
// database holds, and nothing is written into the file that was replaced.
TEST_F(IndexCatchUp, AnIndexRemovedOrReplacedWhileOpenIsNoticedAtItsNextUse)
{
    const QString sIndex = indexFile();
    const QString sOlder = qs(m_xDir.file("older.dbindex"));
    ASSERT_TRUE(QFile::copy(sIndex, sOlder));
    QString sOtherIndex;
    {
        auto p = createDb(qs(m_xDir.file("other.kvx")));
        ASSERT_TRUE(p);
        for (int i = 0; i < 3; ++i)
            addItem(*p, i, QStringLiteral("otherw%1").arg(i));
        commit(*p);
        sOtherIndex = p->makeIndexFileName();
        ASSERT_EQ(found(*p, QStringLiteral("otherw1")), only(item(1)));
        ASSERT_TRUE(p->close());
    }
    ASSERT_GT(m_pDb->saveUtf8(note(0), QStringLiteral("laterw0"), false, false), 0);
    commit(*m_pDb);
    enum class _TRoad { Removed, Other, OlderRenamed, OlderWritten };
    const struct
    {
        const char* pszName;
        _TRoad eRoad;
        bool bSearchFirst; // else a save is the next use
    } vCases[] = {
        {"removed, then a search", _TRoad::Removed, true},
        {"removed, then a save", _TRoad::Removed, false},
        {"another database's renamed over it", _TRoad::Other, true},
        {"another database's renamed over it, then a save", _TRoad::Other, false},
        {"an older copy renamed over it", _TRoad::OlderRenamed, false},
        {"an older copy written over it", _TRoad::OlderWritten, true},
    };
    int nRound = 0;
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(found(*m_pDb, QStringLiteral("laterw0")), only(item(0)));
        ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
        // The file the handle holds, kept under a name of its own.
        const QString sKept = qs(m_xDir.file("kept.dbindex"));
        QFile::remove(sKept);
        ASSERT_EQ(::link(QFile::encodeName(sIndex).constData(), QFile::encodeName(sKept).constData()), 0);
        const std::string sKeptBytes = tarnel_test::readFileBytes(sKept.toStdString());
        const QString sPut = qs(m_xDir.file("put.dbindex"));
        switch (c.eRoad) {
        case _TRoad::Removed:
            ASSERT_TRUE(QFile::remove(sIndex));
            break;
        case _TRoad::Other:
        case _TRoad::OlderRenamed:
            QFile::remove(sPut);
            ASSERT_TRUE(QFile::copy(c.eRoad == _TRoad::Other ? sOtherIndex : sOlder, sPut));
            ASSERT_EQ(::rename(QFile::encodeName(sPut).constData(), QFile::encodeName(sIndex).constData()),
                      0);
            break;
        case _TRoad::OlderWritten:
            ASSERT_TRUE(tarnel_test::writeFileBytes(sIndex.toStdString(),
                                                    tarnel_test::readFileBytes(sOlder.toStdString())));
            break;
        }
        const QString sWord = QStringLiteral("roundw%1").arg(nRound++);
        auto fnSearched = [&] {
            EXPECT_EQ(found(*m_pDb, QStringLiteral("laterw0")), only(item(0)));
            EXPECT_TRUE(found(*m_pDb, QStringLiteral("firstw0")).empty());
            EXPECT_EQ(found(*m_pDb, QStringLiteral("firstw4")), only(item(4)));
            EXPECT_TRUE(found(*m_pDb, QStringLiteral("otherw1")).empty());
        };
        if (c.bSearchFirst)
            fnSearched();
        ASSERT_GT(m_pDb->saveUtf8(note(1), sWord, false, false), 0);
        commit(*m_pDb);
        EXPECT_FALSE(m_pDb->indexSaveFailed()) << m_pDb->indexSaveError().toStdString();
        fnSearched();
        EXPECT_EQ(found(*m_pDb, sWord), only(item(1)));
        EXPECT_FALSE(m_pDb->isIndexOutdated());
        if (c.eRoad != _TRoad::OlderWritten)
            EXPECT_EQ(tarnel_test::readFileBytes(sKept.toStdString()), sKeptBytes);
    }
}
