// Item links and symbolic links in a real container: the table rules through the database
// operations, recursive listing, chains and loops, clones and the read-only refusals.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "model/DbLayout.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace model_test;

namespace {
QString linkItem(const char* pszName)
{
    return _CDbLayout::sDataRoot + QLatin1String(pszName) + QLatin1Char('/');
}

// A database with the top-level items A to F (each with an id in creation order).
class DbItemLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadQsf5());
        m_sPath = qs(m_xDir.file("links.kvx"));
        m_pDb = createDb(m_sPath);
        ASSERT_TRUE(m_pDb);
        for (const char* psz : {"A", "B", "C", "D", "E", "F"})
            ASSERT_TRUE(m_pDb->getFolder(linkItem(psz), true));
    }
    qint64 id(const char* pszName) const { return m_pDb->idOfQsfPathReadonly(linkItem(pszName)); }

    tarnel_test::TempDir m_xDir;
    QString m_sPath;
    std::unique_ptr<_CDbItem> m_pDb;
};
} // namespace

TEST_F(DbItemLinks, ItemLinksAreUndirectedAndStoredOnce)
{
    _CDbItem& x = *m_pDb;
    EXPECT_FALSE(x.makeItemLink(linkItem("A"), linkItem("A")));
    EXPECT_FALSE(x.makeItemLink(linkItem("A"), _CDbLayout::sDataRoot + QStringLiteral("A")));
    EXPECT_FALSE(x.makeItemLink(linkItem("A"), linkItem("missing")));
    EXPECT_FALSE(x.makeItemLink(linkItem("A"), QString()));
    EXPECT_EQ(x.m_xItemLinks.count(), 0);

    EXPECT_TRUE(x.makeItemLink(linkItem("A"), linkItem("B")));
    EXPECT_FALSE(x.makeItemLink(linkItem("A"), linkItem("B")));
    EXPECT_FALSE(x.makeItemLink(linkItem("B"), linkItem("A")));
    EXPECT_EQ(x.m_xItemLinks.count(), 1);
    EXPECT_TRUE(x.m_xItemLinks.isModified());

    // A loaded table may hold the pair twice; removing takes both orders, every copy.
    x.m_xItemLinks.readLinkEntryText(QStringLiteral("%1\t%2\r\n%2\t%1\r\n%1\t%2").arg(id("A")).arg(id("B")));
    EXPECT_EQ(x.removeItemLink(linkItem("B"), linkItem("A")), 3);
    EXPECT_EQ(x.removeItemLink(linkItem("B"), linkItem("A")), 0);
    EXPECT_EQ(x.removeItemLink(linkItem("A"), linkItem("missing")), 0);
}

TEST_F(DbItemLinks, ListingFollowsLinksOnceAndNeverReturnsTheItem)
{
    _CDbItem& x = *m_pDb;
    ASSERT_TRUE(x.makeItemLink(linkItem("A"), linkItem("B")));
    ASSERT_TRUE(x.makeItemLink(linkItem("C"), linkItem("B")));
    ASSERT_TRUE(x.makeItemLink(linkItem("C"), linkItem("A"))); // closes the loop A-B-C-A
    ASSERT_TRUE(x.makeItemLink(linkItem("C"), linkItem("D")));

    QList<qint64> vIds;
    EXPECT_EQ(x.selectItemLinks(linkItem("B"), vIds, false), 2);
    EXPECT_EQ(vIds, (QList<qint64>{id("A"), id("C")}));
    EXPECT_EQ(x.selectItemLinks(linkItem("A"), vIds, true), 3);
    EXPECT_EQ(vIds, (QList<qint64>{id("B"), id("C"), id("D")}));

    QStringList vPaths{QStringLiteral("stale")};
    EXPECT_EQ(x.selectItemLinks(linkItem("D"), vPaths, true), 3);
    EXPECT_EQ(vPaths, (QStringList{linkItem("A"), linkItem("B"), linkItem("C")}));
    EXPECT_EQ(x.selectItemLinks(linkItem("E"), vPaths, true), 0);
    EXPECT_TRUE(vPaths.isEmpty());
    EXPECT_EQ(x.selectItemLinks(linkItem("missing"), vIds, false), 0);
    EXPECT_TRUE(vIds.isEmpty());
}

TEST_F(DbItemLinks, SymbolicLinksReplaceTheirTargetAndRefuseLoops)
{
    _CDbItem& x = *m_pDb;
    EXPECT_FALSE(x.makeSymLink(linkItem("A"), linkItem("A")));
    EXPECT_FALSE(x.makeSymLink(linkItem("A"), linkItem("missing")));
    ASSERT_TRUE(x.makeSymLink(linkItem("A"), linkItem("B")));
    ASSERT_TRUE(x.makeSymLink(linkItem("A"), linkItem("C"))); // A pointed at B: now only at C
    EXPECT_EQ(x.m_xSymLinks.pairs(), (QVector<_CItemIdPairs::_TPair>{{id("A"), id("C")}}));

    // C -> A would loop (A points at C); so would D -> A once A -> C -> D.
    EXPECT_FALSE(x.testSymLinkPath(linkItem("C"), linkItem("A")));
    EXPECT_FALSE(x.makeSymLink(linkItem("C"), linkItem("A")));
    ASSERT_TRUE(x.makeSymLink(linkItem("C"), linkItem("D")));
    EXPECT_FALSE(x.makeSymLink(linkItem("D"), linkItem("A")));
    // The end of A's chain is now D, not C; C -> A (replacing C -> D) still makes the loop
    // C -> A -> C, since the chain passes C on its way.
    EXPECT_FALSE(x.testSymLinkPath(linkItem("C"), linkItem("A")));
    EXPECT_FALSE(x.makeSymLink(linkItem("C"), linkItem("A")));
    EXPECT_TRUE(x.testSymLinkPath(linkItem("F"), linkItem("A")));
    EXPECT_TRUE(x.testSymLinkPath(linkItem("F"), _CDbLayout::sDataRoot + QStringLiteral("noid/")));

    EXPECT_EQ(x.seekDstPath(linkItem("A"), false), linkItem("C"));
    EXPECT_EQ(x.seekDstPath(linkItem("A"), true), linkItem("D"));
    EXPECT_EQ(x.seekDstPath(linkItem("F"), true), linkItem("F"));
    const QString sNoId = _CDbLayout::sDataRoot + QStringLiteral("noid");
    EXPECT_EQ(x.seekDstPath(sNoId, true), sNoId);

    EXPECT_EQ(x.removeSymLink(linkItem("A"), linkItem("D")), 0);
    EXPECT_EQ(x.removeSymLink(linkItem("A"), linkItem("C")), 1);
    EXPECT_EQ(x.seekDstPath(linkItem("A"), true), linkItem("A"));
}

TEST_F(DbItemLinks, ALoadedLoopResolvesWhereTheWalkCameBack)
{
    _CDbItem& x = *m_pDb;
    x.m_xSymLinks.readLinkEntryText(QStringLiteral("%1\t%2\r\n%2\t%1").arg(id("A")).arg(id("B")));
    EXPECT_EQ(x.seekDstPath(linkItem("A"), true), linkItem("A"));
    EXPECT_EQ(x.seekDstPath(linkItem("A"), false), linkItem("B"));
}

TEST_F(DbItemLinks, ClonesAreTheDirectLinkItemsInIdOrder)
{
    _CDbItem& x = *m_pDb;
    ASSERT_TRUE(x.makeSymLink(linkItem("C"), linkItem("A")));
    ASSERT_TRUE(x.makeSymLink(linkItem("B"), linkItem("A")));
    ASSERT_TRUE(x.makeSymLink(linkItem("D"), linkItem("B"))); // a link to a clone is no clone
    QStringList v{QStringLiteral("kept")};
    EXPECT_EQ(x.selectCloneItems(linkItem("A"), v), 2);
    EXPECT_EQ(v, (QStringList{QStringLiteral("kept"), linkItem("B"), linkItem("C")}));
    EXPECT_EQ(x.selectCloneItems(linkItem("missing"), v), 0);
}

TEST_F(DbItemLinks, ReadOnlyRefusesEveryChangeAndStillReads)
{
    ASSERT_TRUE(m_pDb->makeItemLink(linkItem("A"), linkItem("B")));
    ASSERT_TRUE(m_pDb->makeSymLink(linkItem("C"), linkItem("A")));
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    const QString sNew = linkItem("G"); // no id: a change would have to create one
    ASSERT_TRUE(m_pDb->getFolder(sNew, false));
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    m_pDb.reset();

    auto p = openDb(m_sPath, true);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->makeItemLink(linkItem("A"), sNew));
    EXPECT_FALSE(p->makeItemLink(linkItem("A"), linkItem("C")));
    EXPECT_EQ(p->removeItemLink(linkItem("A"), linkItem("B")), 0);
    EXPECT_FALSE(p->makeSymLink(linkItem("D"), linkItem("A")));
    EXPECT_EQ(p->removeSymLink(linkItem("C"), linkItem("A")), 0);
    EXPECT_FALSE(p->m_xItemLinks.isModified());
    EXPECT_FALSE(p->m_xSymLinks.isModified());
    EXPECT_FALSE(p->itemIds().isModified());
    EXPECT_EQ(p->m_xItemLinks.count(), 1);
    EXPECT_EQ(p->m_xSymLinks.count(), 1);

    QStringList v;
    EXPECT_EQ(p->selectItemLinks(linkItem("B"), v, false), 1);
    EXPECT_EQ(p->seekDstPath(linkItem("C"), true), linkItem("A"));
    EXPECT_EQ(p->selectCloneItems(linkItem("A"), v), 1);
}
