// The item-id table of an opened database is read when it is first needed: the ids, the
// stored file and the warnings come out as when the open read it, and a table nobody
// needed is never written.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "model/QsfCall_p.h"
#include "testsupport/LogCapture.h"
#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"
#include "widgets/TempValueChange.h"

#include <QMap>

#include <gtest/gtest.h>

#include <functional>

using namespace model_test;

namespace {
const QString R = QStringLiteral("/Viduruvid/data/");

// The table's file as a writer other than this build leaves it: LF line ends, and a line
// repeating an id, which the reader drops with a warning. Any rewrite would change it.
const QByteArray kStoredIds = "0\t/Viduruvid/data/a/\n"
                              "1\t/Viduruvid/data/a/b/\n"
                              "1\t/Viduruvid/data/dup/\n"
                              "2\t/Viduruvid/data/c/";

class DbItemIdsRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadQsf5());
        makeDb("ids.kvx");
    }
    // Items a, a/b, c, d; the ids of a, a/b and c stored as kStoredIds.
    void makeDb(const char* pszName)
    {
        m_sDb = qs(m_xDir.file(pszName));
        auto p = createDb(m_sDb);
        ASSERT_TRUE(p);
        for (const char* psz : {"a/", "a/b/", "c/", "d/"})
            ASSERT_TRUE(p->getFolder(R + QLatin1String(psz), false));
        ASSERT_GE(p->importFileFromMem(_CDbItem::linkTablePath(_CDbItem::TblItemIds), kStoredIds.constData(),
                                       kStoredIds.size(), false),
                  0);
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
    }

    // The stored bytes of the table, read by a database object of their own.
    QByteArray storedIds() const
    {
        auto p = openDb(m_sDb, true);
        if (!p)
            return "no database";
        QByteArray x;
        (void)p->catchFileToMem(_CDbItem::linkTablePath(_CDbItem::TblItemIds), x);
        return x;
    }
    // The ids a fresh open finds.
    QMap<qint64, QString> storedMap() const
    {
        auto p = openDb(m_sDb, true);
        return p ? p->itemIds().idToPath() : QMap<qint64, QString>();
    }

    tarnel_test::TempDir m_xDir;
    QString m_sDb;
};
} // namespace

// Each use after the open, then a commit: the table is read first where the use needs it,
// and its file is written only when the use changed it.
TEST_F(DbItemIdsRead, EachUseReadsTheTableFirstAndOnlyAChangeRewritesIt)
{
    const QMap<qint64, QString> mStored{{0, R + "a/"}, {1, R + "a/b/"}, {2, R + "c/"}};
    const struct
    {
        const char* pszCase;
        std::function<void(_CDbItem&)> fnUse;
        bool bReads;
        QMap<qint64, QString> mAfter; // empty: the stored bytes stay as they were
    } vCases[] = {
        {"nothing", [](_CDbItem&) {}, false, {}},
        {"a title changed",
         [](_CDbItem& x) { EXPECT_TRUE(x.setHint(R + "c/", QStringLiteral("changed"))); },
         false,
         {}},
        {"look-ups",
         [](_CDbItem& x) {
             EXPECT_EQ(x.idOfQsfPathReadonly(R + "a/b/"), 1);
             EXPECT_EQ(x.idOfQsfPathReadonly(R + "dup/"), -1);
             EXPECT_EQ(x.itemIds().pathOf(2), R + "c/");
             EXPECT_EQ(x.idOfQsfPathEnsure(R + "c"), 2);
         },
         true,
         {}},
        // Numbered from the stored ids: an unread table would give 0 and lose the rest.
        {"a new id",
         [](_CDbItem& x) { EXPECT_EQ(x.idOfQsfPathEnsure(R + "d/"), 3); },
         true,
         {{0, R + "a/"}, {1, R + "a/b/"}, {2, R + "c/"}, {3, R + "d/"}}},
        {"a new id by a folder",
         [](_CDbItem& x) { EXPECT_TRUE(x.getFolder(R + "e/", true)); },
         true,
         {{0, R + "a/"}, {1, R + "a/b/"}, {2, R + "c/"}, {3, R + "e/"}}},
        {"a link",
         [](_CDbItem& x) { EXPECT_TRUE(x.makeItemLink(R + "a/", R + "d/")); },
         true,
         {{0, R + "a/"}, {1, R + "a/b/"}, {2, R + "c/"}, {3, R + "d/"}}},
        // A branch moved: its ids follow it by the move itself.
        {"a move",
         [](_CDbItem& x) {
             ASSERT_TRUE(x.moveEntry(R + "a/", R + "c/", 0));
             EXPECT_EQ(x.itemIds().changeRoot(R + "a/", R + "c/a/"), 0);
         },
         true,
         {{0, R + "c/a/"}, {1, R + "c/a/b/"}, {2, R + "c/"}}},
        {"a removal",
         [](_CDbItem& x) { EXPECT_TRUE(x.removeFolder(R + "a/", true)); },
         true,
         {{2, R + "c/"}}},
    };
    ASSERT_EQ(storedIds(), kStoredIds);
    // No index is made by these commits (a first index would give every item an id).
    _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCase);
        makeDb(c.pszCase);
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
        {
            auto p = openDb(m_sDb, false);
            ASSERT_TRUE(p);
            EXPECT_FALSE(p->readsAfterOpen().isItemIdsRead());
            EXPECT_FALSE(p->hasUncommittedChanges());
            c.fnUse(*p);
            EXPECT_EQ(p->readsAfterOpen().isItemIdsRead(), c.bReads);
            // The reader's warning comes with the read, once.
            EXPECT_EQ(xLog.count(QStringLiteral("Duplicate entry detected;")), c.bReads ? 1 : 0);
            int nErr = 0;
            ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
            EXPECT_FALSE(p->hasUncommittedChanges());
        }
        if (c.mAfter.isEmpty()) {
            EXPECT_EQ(storedIds(), kStoredIds);
            EXPECT_EQ(storedMap(), mStored);
        } else {
            _CItemIdTable xWant;
            for (auto it = c.mAfter.cbegin(); it != c.mAfter.cend(); ++it)
                xWant.setPair(it.key(), it.value());
            EXPECT_EQ(QString::fromLatin1(storedIds()), xWant.serialize());
            EXPECT_EQ(storedMap(), c.mAfter);
        }
    }
}

// A table of an ordinary size is read after the open (as a view reads it while idle after
// its first item, or all at once at the finish), so that the first search does not wait for
// it; the read changes nothing in the file.
TEST_F(DbItemIdsRead, AnOrdinaryTableIsReadAfterTheOpen)
{
    {
        auto p = openDb(m_sDb, false);
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->readsAfterOpen().isItemIdsRead());
        p->readsAfterOpen().finish();
        EXPECT_TRUE(p->readsAfterOpen().isItemIdsRead());
        EXPECT_EQ(p->itemIds().pathOf(2), R + QStringLiteral("c/"));
        EXPECT_FALSE(p->hasUncommittedChanges());
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
    }
    EXPECT_EQ(storedIds(), kStoredIds);
}

// A table whose stored data cannot be read is found where it is first needed, and told as
// the open told it: "Damaged entry:" logged once and the entry recorded, with no word to the
// view's observer (the open had none to call). Its ids are gone, as they were at the open.
TEST_F(DbItemIdsRead, ADamagedTableIsRecordedAtItsFirstNeedAsAtTheOpen)
{
    std::vector<std::pair<long long, int>> vExtents;
    {
        auto p = openDb(m_sDb, true);
        ASSERT_TRUE(p);
        const _CDbEntry h = p->getFile(_CDbItem::linkTablePath(_CDbItem::TblItemIds), false);
        ASSERT_NE(h, nullptr);
        vExtents = tarnel_test::extentsOf(h);
    }
    ASSERT_FALSE(vExtents.empty());
    ASSERT_TRUE(tarnel_test::zeroExtents(m_sDb, vExtents));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
    auto p = openDb(m_sDb, false);
    ASSERT_TRUE(p);
    int nTold = 0;
    p->setDamagedEntryObserver([&](const QString&) { ++nTold; });
    EXPECT_EQ(xLog.count(QStringLiteral("Damaged entry:")), 0);
    EXPECT_TRUE(p->damagedEntries().isEmpty());
    EXPECT_EQ(p->idOfQsfPathReadonly(R + "a/"), -1);
    EXPECT_EQ(xLog.count(QStringLiteral("Damaged entry:")), 1);
    EXPECT_EQ(p->damagedEntries(), QStringList{_CDbItem::linkTablePath(_CDbItem::TblItemIds)});
    EXPECT_EQ(nTold, 0);
    // Read once: later needs do not read (nor log) again.
    EXPECT_EQ(p->itemIds().count(), 0);
    EXPECT_EQ(xLog.count(QStringLiteral("Damaged entry:")), 1);
    EXPECT_FALSE(p->isReadonly());
}

namespace {
// A table of many lines (the ids of kStoredIds, its repeated id among them, then more), as a
// database of some size stores it.
QByteArray manyStoredIds()
{
    QByteArray x = kStoredIds;
    for (int i = 3; i < 3000; ++i)
        x += "\r\n" + QByteArray::number(i) + "\t/Viduruvid/data/g" + QByteArray::number(i / 100) + "/n" +
             QByteArray::number(i) + "/";
    return x;
}

// Runs the idle steps, one step a slice, until the table is read in part: its text read and
// more than one step of its lines parsed. Each step reads its bound of lines at most.
void stepIntoTheTable(_CDbItem& x)
{
    ASSERT_EQ(x.readsAfterOpen().phase(), _CReadsAfterOpen::_TPhase::ItemIds);
    // The text is read in a step of its own.
    (void)x.readsAfterOpen().step(0);
    EXPECT_EQ(x.readsAfterOpen().itemIdLinesRead(), 0);
    EXPECT_FALSE(x.readsAfterOpen().isItemIdsRead());
    while (x.readsAfterOpen().itemIdLinesRead() <= _CDbItem::kItemIdLinesPerStep) {
        const int nBefore = x.readsAfterOpen().itemIdLinesRead();
        (void)x.readsAfterOpen().step(0);
        ASSERT_GT(x.readsAfterOpen().itemIdLinesRead(), nBefore);
        EXPECT_LE(x.readsAfterOpen().itemIdLinesRead() - nBefore, _CDbItem::kItemIdLinesPerStep);
    }
    ASSERT_FALSE(x.readsAfterOpen().isItemIdsRead());
    EXPECT_FALSE(x.hasUncommittedChanges());
}
} // namespace

// The idle steps read the table a bounded number of lines at a time; whatever needs the ids
// while they are under way reads the rest first, so it sees the whole table, as a read at
// once gives it. The stored file is written only when a need changed it, and then as the
// read at once would have written it; a commit or a close in the middle (neither needs the
// ids) writes nothing of them and loses nothing.
TEST_F(DbItemIdsRead, ANeedBetweenTheIdleStepsSeesTheWholeTable)
{
    const QByteArray xStored = manyStoredIds();
    const auto fnMakeDb = [&](const char* pszName) {
        makeDb(pszName);
        auto p = openDb(m_sDb, false);
        ASSERT_TRUE(p);
        ASSERT_GE(p->importFileFromMem(_CDbItem::linkTablePath(_CDbItem::TblItemIds), xStored.constData(),
                                       xStored.size(), false),
                  0);
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
    };
    // The table a read at once gives.
    fnMakeDb("whole");
    _CItemIdTable xWhole;
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
        xWhole.unserialize(QString::fromLatin1(xStored));
    }
    ASSERT_EQ(xWhole.count(), 3000);
    ASSERT_EQ(storedMap(), xWhole.idToPath());
    const QString sNew = R + QStringLiteral("d/");

    const struct
    {
        const char* pszCase;
        std::function<void(_CDbItem&)> fnNeed;
        bool bNewId;  // the need numbered d
        bool bClosed; // the need closed the database
        bool bReads = true;
    } vCases[] = {
        {"an id asked for",
         [&](_CDbItem& x) {
             EXPECT_EQ(x.idOfQsfPathReadonly(R + "g29/n2999/"), 2999);
             EXPECT_EQ(x.itemIds().idToPath(), xWhole.idToPath());
         },
         false, false},
        {"a new id", [&](_CDbItem& x) { EXPECT_EQ(x.idOfQsfPathEnsure(sNew), xWhole.nextFreeId()); }, true,
         false},
        {"a link", [&](_CDbItem& x) { EXPECT_TRUE(x.makeItemLink(R + "a/", sNew)); }, true, false},
        {"a commit",
         [&](_CDbItem& x) {
             int nErr = 0;
             EXPECT_TRUE(x.commitChanges(nErr)) << nErr;
         },
         false, false, false},
        {"a close", [](_CDbItem& x) { EXPECT_TRUE(x.close()); }, false, true},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCase);
        fnMakeDb(c.pszCase);
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
        {
            auto p = openDb(m_sDb, false);
            ASSERT_TRUE(p);
            stepIntoTheTable(*p);
            c.fnNeed(*p);
            if (!c.bClosed && !c.bReads) {
                // The steps go on where they were.
                EXPECT_FALSE(p->readsAfterOpen().isItemIdsRead());
                for (int n = 0; !p->readsAfterOpen().isItemIdsRead() && n < 1000; ++n)
                    (void)p->readsAfterOpen().step(1000000000);
            }
            if (!c.bClosed) {
                EXPECT_TRUE(p->readsAfterOpen().isItemIdsRead());
                EXPECT_EQ(p->readsAfterOpen().itemIdLinesRead(), xStored.count('\n') + 1);
                EXPECT_EQ(p->hasUncommittedChanges(), c.bNewId);
                // Once read, the idle steps go on to the index.
                EXPECT_TRUE(p->readsAfterOpen().step(1000000000));
                EXPECT_EQ(p->itemIds().count(), xWhole.count() + (c.bNewId ? 1 : 0));
                int nErr = 0;
                ASSERT_TRUE(p->commitChanges(nErr)) << nErr;
            } else {
                EXPECT_FALSE(p->readsAfterOpen().isItemIdsRead());
                EXPECT_FALSE(p->hasUncommittedChanges());
            }
        }
        // The repeated id of the stored table (in the first step's lines) warned once.
        EXPECT_EQ(xLog.count(QStringLiteral("Duplicate entry detected;")), 1);
        if (!c.bNewId) {
            EXPECT_EQ(storedIds(), xStored);
            EXPECT_EQ(storedMap(), xWhole.idToPath());
        } else {
            _CItemIdTable xWant;
            {
                tarnel_test::LogCapture xQuiet(tarnel_test::LogCapture::_TPassOn::Nothing);
                xWant.unserialize(QString::fromLatin1(xStored));
            }
            (void)xWant.ensureIdOfQsfPath(sNew);
            EXPECT_EQ(QString::fromLatin1(storedIds()), xWant.serialize());
        }
    }
}

// Read by the idle steps alone, a table gives what a read at once gives, and no step or
// slice reads more lines than its bound; a damaged table is recorded quietly, as at the open.
TEST_F(DbItemIdsRead, TheIdleStepsReadTheTableAsAReadAtOnce)
{
    auto p = openDb(m_sDb, false);
    ASSERT_TRUE(p);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
    while (!p->readsAfterOpen().isItemIdsRead()) {
        const int nBefore = p->readsAfterOpen().itemIdLinesRead();
        ASSERT_FALSE(p->readsAfterOpen().step(1000000000));
        EXPECT_LE(p->readsAfterOpen().itemIdLinesRead() - nBefore, _CDbItem::kItemIdLinesPerSlice);
    }
    EXPECT_EQ(xLog.count(QStringLiteral("Duplicate entry detected;")), 1);
    EXPECT_EQ(p->itemIds().idToPath(),
              (QMap<qint64, QString>{{0, R + "a/"}, {1, R + "a/b/"}, {2, R + "c/"}}));
    EXPECT_FALSE(p->hasUncommittedChanges());
    p.reset();
    EXPECT_EQ(storedIds(), kStoredIds);

    // Its stored data damaged: the read gives no ids, "Damaged entry:" once, no observer.
    std::vector<std::pair<long long, int>> vExtents;
    {
        auto q = openDb(m_sDb, true);
        ASSERT_TRUE(q);
        const _CDbEntry h = q->getFile(_CDbItem::linkTablePath(_CDbItem::TblItemIds), false);
        ASSERT_NE(h, nullptr);
        vExtents = tarnel_test::extentsOf(h);
    }
    ASSERT_TRUE(tarnel_test::zeroExtents(m_sDb, vExtents));
    auto q = openDb(m_sDb, false);
    ASSERT_TRUE(q);
    int nTold = 0;
    q->setDamagedEntryObserver([&](const QString&) { ++nTold; });
    for (int n = 0; !q->readsAfterOpen().isItemIdsRead() && n < 1000; ++n)
        (void)q->readsAfterOpen().step(0);
    EXPECT_TRUE(q->readsAfterOpen().isItemIdsRead());
    EXPECT_EQ(q->itemIds().count(), 0);
    EXPECT_EQ(xLog.count(QStringLiteral("Damaged entry:")), 1);
    EXPECT_EQ(q->damagedEntries(), QStringList{_CDbItem::linkTablePath(_CDbItem::TblItemIds)});
    EXPECT_EQ(nTold, 0);
    EXPECT_FALSE(q->isReadonly());
}
