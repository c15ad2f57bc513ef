// Records stored in the settings file: lists, maps and the recent-database records.
#include "settings/AppSettings.h"
#include "settings/tests/SettingsTestUtil.h"

#include <gtest/gtest.h>

using namespace settings_test;

// Checks how records pass between flat key/value entries and the fields of _CAppSettings. A list
// is stored as a Count key with numbered Item keys, and a record adds field names after the index.
// Entries go in through loadedFrom and come back through savedFrom, so a test can check either
// direction or a full round trip.
TEST(SettingsRecords, StringListCounts)
{
    struct Case
    {
        const char* text;
        QStringList result;
    };
    // Count decides the length, not the items present: a count of 2 with one item gives "a" and an
    // empty text. A count that is missing, negative or no number gives an empty list even when an
    // item is there.
    const Case vCases[] = {
        {"L.Count=2\nL.Item[0]=a", {"a", ""}},
        {"L.Count=x\nL.Item[0]=a", {}},
        {"L.Count=-3", {}},
        {"L.Item[0]=a", {}},
        {"L.Count=2000000000\nL.Item[0]=a", {"a", ""}}, // a damaged count is bounded
    };
    for (const Case& c : vCases) {
        // Rows use "L." as a short form of the real key prefix. Each occurrence is replaced, so
        // item texts must not contain it.
        const QString sText =
            QString::fromUtf8(c.text).replace("L.", "Relation.Attachment.OpenWith.Programs.");
        auto pOpt = loadedFrom(_CKeyValEntries(sText));
        EXPECT_EQ(pOpt->m_vRelationAttachmentOpenWithPrograms, c.result) << c.text;
    }
}

TEST(SettingsRecords, PluginStoreMap)
{
    // Items 1, 2 and 3 lack a name, a value and an equals sign, and all three are dropped. That
    // leaves two names out of six items.
    _CKeyValEntries xIn("p.Count=6\np.Item[0]=a=b=c\np.Item[1]==x\np.Item[2]=e=\np.Item[3]=noeq\n"
                        "p.Item[4]=z=1\np.Item[5]=a=2");
    auto pOpt = loadedFrom(xIn);
    QMap<QString, QString> mExpected;
    mExpected.insert("a", "2"); // a repeated name replaces the earlier pair
    mExpected.insert("z", "1");
    EXPECT_EQ(pOpt->m_mP, mExpected);

    pOpt->m_mP.clear();
    // QMap iterates in key order, so the items are saved as a, b, empty and not in the order of
    // these inserts.
    pOpt->m_mP.insert("b", "2");
    pOpt->m_mP.insert("a", "1");
    pOpt->m_mP.insert("empty", QString());
    const _CKeyValEntries xOut = savedFrom(*pOpt);
    EXPECT_EQ(stored(xOut, "p.Count"), "3");
    EXPECT_EQ(stored(xOut, "p.Item[0]"), "a=1");
    EXPECT_EQ(stored(xOut, "p.Item[1]"), "b=2");
    EXPECT_EQ(stored(xOut, "p.Item[2]"), "empty=");
    auto pBack = loadedFrom(xOut);
    EXPECT_EQ(pBack->m_mP.size(), 2); // the pair with an empty value is not read back
}

TEST(SettingsRecords, RecentDatabaseRecords)
{
    _CKeyValEntries xIn;
    iniPut(xIn, "MRU.DBs.Count", "2");
    iniPut(xIn, "MRU.DBs.Item[0].DbFilePath", "/Users/a/Db.kvx");
    iniPut(xIn, "MRU.DBs.Item[0].OutlineViewWidth", "300");
    iniPut(xIn, "MRU.DBs.Item[0].Visited.Count", "100");
    for (int i = 0; i < 100; ++i)
        iniPut(xIn, QStringLiteral("MRU.DBs.Item[0].Visited.Item[%1]").arg(i),
               QStringLiteral("/item%1/").arg(i));
    // The doubled slash makes this another spelling of the first path. Loading does not merge the
    // two, so both records stay in the list.
    iniPut(xIn, "MRU.DBs.Item[1].DbFilePath", "/Users/a//Db.kvx");
    iniPut(xIn, "MRU.DBs.Item[1].DbTabColor", "#112233");
    auto pOpt = loadedFrom(xIn);
    ASSERT_EQ(pOpt->m_vMRUDBs.size(), 2);
    const _CMruDbEntry& e0 = pOpt->m_vMRUDBs[0];
    EXPECT_EQ(e0.m_nOutlineViewWidth, 300);
    // The key was not stored, and -1 stands for that; a missing colour is likewise left invalid.
    EXPECT_EQ(e0.m_nNavTabPos, -1);
    EXPECT_FALSE(e0.m_clrDbTabColor.isValid());
    // The default limit keeps the first 64 of the 100 stored items, numbers 0 to 63.
    ASSERT_EQ(e0.m_vVisited.size(), 64);
    EXPECT_EQ(e0.m_vVisited.last(), "/item63/");
    EXPECT_EQ(pOpt->m_vMRUDBs[1].m_clrDbTabColor, QColor(0x11, 0x22, 0x33));

    // The record matches the same file only, exactly and with case.
    EXPECT_TRUE(e0 == QString("/Users/a//Db.kvx"));
    EXPECT_FALSE(e0 == QString("/Users/a/db.kvx"));
    EXPECT_FALSE(e0 == QString());
    _CMruDbEntry xFound;
    // The marker shows that a failed lookup leaves the caller's record as it was.
    xFound.m_sLastQsfPath = "untouched";
    EXPECT_FALSE(pOpt->getRecentDbInfo("/Users/b/Db.kvx", xFound));
    EXPECT_EQ(xFound.m_sLastQsfPath, "untouched");
    // A closing slash does not matter for the comparison either.
    ASSERT_TRUE(pOpt->getRecentDbInfo("/Users/a/Db.kvx/", xFound));
    EXPECT_EQ(xFound.m_nOutlineViewWidth, 300); // the first of the two equivalent records

    // A negative limit cuts nothing.
    iniPut(xIn, "MRU.InfoItems.CacheList.MaxLen", "-1");
    // The limit is applied while loading, so the entries are loaded afresh to see its effect.
    EXPECT_EQ(loadedFrom(xIn)->m_vMRUDBs[0].m_vVisited.size(), 100);
}
