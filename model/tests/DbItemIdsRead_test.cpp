// The item-id table of an opened database is read when it is first needed: the ids, the
// stored file and the warnings come out as when the open read it, and a table nobody
// needed is never written.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "model/QsfCall_p.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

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
        // The outline moves a branch, then its ids follow.
        {"a move",
         [](_CDbItem& x) {
             ASSERT_TRUE(x.moveEntry(R + "a/", R + "c/", 0));
             EXPECT_EQ(x.itemIds().changeRoot(R + "a/", R + "c/a/"), 2);
         },
         true,
         {{0, R + "c/a/"}, {1, R + "c/a/b/"}, {2, R + "c/"}}},
        {"a removal",
         [](_CDbItem& x) { EXPECT_TRUE(x.removeFolder(R + "a/", true)); },
         true,
         {{2, R + "c/"}}},
    };
    ASSERT_EQ(storedIds(), kStoredIds);
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCase);
        makeDb(c.pszCase);
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Nothing);
        {
            auto p = openDb(m_sDb, false);
            ASSERT_TRUE(p);
            EXPECT_FALSE(p->isItemIdTableRead());
            EXPECT_FALSE(p->hasUncommittedChanges());
            c.fnUse(*p);
            EXPECT_EQ(p->isItemIdTableRead(), c.bReads);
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

// Once the folder tables are checked (as a view does while idle after its first item), a
// table of an ordinary size is read, so that the first search does not wait for it; the
// read changes nothing in the file.
TEST_F(DbItemIdsRead, AnOrdinaryTableIsReadWhenTheFolderCheckEnds)
{
    {
        auto p = openDb(m_sDb, false);
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->isItemIdTableRead());
        p->finishFolderCheck();
        EXPECT_TRUE(p->isItemIdTableRead());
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
        qsf5_entry* h = p->getFile(_CDbItem::linkTablePath(_CDbItem::TblItemIds), false);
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
