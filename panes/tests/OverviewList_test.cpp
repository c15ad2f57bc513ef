// The database overview: files, attributes, storage figures, entry counts, modules and
// the statistics, with the storage library's answers and without its exports.
#include "panes/tests/ItemListsTestEnv.h"

#include "model/IndexEngine.h"
#include "panes/QDbOverviewList.h"
#include "settings/AppSettings.h"

#include <QFile>
#include <QSignalSpy>

using namespace panes_test;

namespace {
// Reads back the rows a QDbOverviewList builds from a database: column 1 holds the value and
// column 2 a remark. Each test sets up the database or a fake storage library, calls
// loadOverview(), then looks cells up by the text in column 0, so the order within most groups
// does not matter; the statistics in the sixth group are read by position. The cells keep the
// texts of the last load, so a changed file or library answer needs another loadOverview() before
// it can be seen.
class OverviewList : public ItemListTest
{
protected:
    // The value row whose first column reads sName.
    static QTreeWidgetItem* row(QDbOverviewList& xList, const QString& sName)
    {
        // Walks two levels only, groups and their value rows, and the first match wins, so a name
        // used in two groups finds the row of the earlier group.
        for (int i = 0; i < xList.topLevelItemCount(); ++i) {
            QTreeWidgetItem* pGroup = xList.topLevelItem(i);
            for (int j = 0; j < pGroup->childCount(); ++j) {
                if (pGroup->child(j)->text(0) == sName)
                    return pGroup->child(j);
            }
        }
        return nullptr;
    }
    static QString value(QDbOverviewList& xList, const char* pszName, int nCol = 1)
    {
        QTreeWidgetItem* p = row(xList, QString::fromLatin1(pszName));
        // A missing row gives a text of its own, which keeps it apart from a row whose cell is
        // rightly empty, such as "Indexer" with no engine loaded.
        return p ? p->text(nCol) : QStringLiteral("<no row>");
    }
};
} // namespace

TEST_F(OverviewList, ShowsFilesAttributesCountsAndTwentySixStatistics)
{
    addItem(*m_pDb, root(), QStringLiteral("a"));
    // L2 goes below L1, so the count of 2 further down shows that nested labels are counted as
    // well as top-level ones.
    ASSERT_FALSE(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("L1"), -1).isEmpty());
    ASSERT_FALSE(m_pDb->createLabel(QStringLiteral("L1"), QStringLiteral("L2"), -1).isEmpty());
    // Set by hand to differ from the single item added above: the row must show this counter, not
    // a fresh count of the stored items.
    m_pDb->m_nInfoItems = 4;
    QDbOverviewList xList(nullptr, m_pDb.get());
    // The six groups come from the constructor, before any load; topLevelItem(5) below relies on
    // them.
    ASSERT_EQ(xList.topLevelItemCount(), 6);
    EXPECT_FALSE(xList.isDetailShown());
    EXPECT_FALSE(xList.topLevelItem(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(xList.topLevelItem(0)->isExpanded());
    xList.loadOverview();
    // The second load must replace the rows of the first. If it appended, the statistics group
    // would hold 52 rows instead of 26.
    xList.loadOverview();
    EXPECT_EQ(value(xList, "Database File"), QStringLiteral("t.kvx"));
    EXPECT_EQ(row(xList, QStringLiteral("Database File"))->toolTip(1), dbPath());
    EXPECT_TRUE(value(xList, "Database File", 2).endsWith(" ( " + dbPath() + " )"));
    EXPECT_EQ(value(xList, "Open Mode"), QStringLiteral("Read/Write"));
    EXPECT_EQ(value(xList, "Security"), QStringLiteral("N/A"));
    // Only the prefix is compared, because the level after the slash is the storage library's
    // answer.
    EXPECT_TRUE(value(xList, "Compression").startsWith(QStringLiteral("ZLIB/")));
    EXPECT_EQ(value(xList, "Encoding"), QStringLiteral("UTF-8"));
    EXPECT_EQ(value(xList, "Info Items (Loaded)"), QStringLiteral("4"));
    EXPECT_EQ(value(xList, "Label Items"), QStringLiteral("2"));
    EXPECT_EQ(value(xList, "Item Links"), QStringLiteral("0"));
    EXPECT_EQ(value(xList, "Bookmark Items"), QStringLiteral("0"));
    EXPECT_EQ(value(xList, "Storage"), QStringLiteral("qsf5.so"));
    // the indexer row names the engine's library, and stays empty while it has none loaded
    EXPECT_EQ(value(xList, "Indexer"), g_xIndexEngine.pathToIndexer() == QStringLiteral("N/A")
                                           ? QString()
                                           : QStringLiteral("index.so"));

    QTreeWidgetItem* pStats = xList.topLevelItem(5);
    // An assertion that ends the test, since child(25) would be null with fewer rows and is
    // dereferenced below.
    ASSERT_EQ(pStats->childCount(), 26);
    EXPECT_EQ(pStats->child(0)->text(0), QStringLiteral("nSizeOfStorageHeader"));
    EXPECT_EQ(pStats->child(25)->text(0), QStringLiteral("nSizeOfRecycleRewrite"));
    EXPECT_TRUE(pStats->child(14)->text(2).isEmpty()); // nCountOfFiles: never a remark
    EXPECT_TRUE(pStats->child(0)->toolTip(1).isEmpty());
    xList.showDetail(true);
    EXPECT_TRUE(xList.isDetailShown());

    // Two selected value rows give two lines of three tab-separated fields.
    row(xList, QStringLiteral("Open Mode"))->setSelected(true);
    row(xList, QStringLiteral("Encoding"))->setSelected(true);
    // Starts with an entry to show that lines are appended: the call returns 2, the lines it
    // added, while the list ends up with 3. The empty remark still gets its tab, hence the
    // trailing "\t" on both lines.
    QStringList vLines{QStringLiteral("kept")};
    EXPECT_EQ(xList.getSelectedOverviewItems(vLines), 2);
    EXPECT_EQ(vLines, (QStringList{"kept", "Open Mode\tRead/Write\t", "Encoding\tUTF-8\t"}));
    QSignalSpy xStatus(&xList, &QDbOverviewList::statusMsgChanged);
    xList.updateStatusMsg();
    // takeLast() reads the newest signal, so the check holds even if updateStatusMsg() sends more
    // than one.
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Overview Info"));
}

// The index file row names the database's index file with its size, or "N/A" until the
// file exists.
TEST_F(OverviewList, IndexFileRowShowsTheIndexFileAndItsSize)
{
    const QString sIndex = m_pDb->makeIndexFileName();
    // The index name follows the database's: t.kvx gives t.dbindex.
    ASSERT_TRUE(sIndex.endsWith(QStringLiteral("t.dbindex"))) << qPrintable(sIndex);
    QDbOverviewList xList(nullptr, m_pDb.get());
    xList.loadOverview();
    EXPECT_EQ(value(xList, "Index File"), QStringLiteral("t.dbindex"));
    EXPECT_EQ(row(xList, QStringLiteral("Index File"))->toolTip(1), sIndex);
    // Naming the index file does not create it, so the remark has no size to show yet.
    EXPECT_EQ(value(xList, "Index File", 2), QStringLiteral("N/A"));

    QFile f(sIndex);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(QByteArray(2048, 'x')), 2048);
    // Closed before the load so that the buffered bytes reach the disk and the size read is the
    // full 2048, which is 2 * 1024 and shows as "2.0 KiB".
    f.close();
    xList.loadOverview();
    const QString sRemark = value(xList, "Index File", 2);
    EXPECT_TRUE(sRemark.contains(QStringLiteral(", 2.0 KiB ( "))) << qPrintable(sRemark);
    EXPECT_TRUE(sRemark.endsWith(" ( " + sIndex + " )")) << qPrintable(sRemark);
}

TEST_F(OverviewList, ReadOnlyOpenAndPasswordAuthentication)
{
    // Opens the fixture's database again as read-only; reopen() skips the commit in this case.
    reopen(true);
    {
        // The list works on the raw pointer it was given, so it stays in this block and is gone
        // before m_pDb is replaced.
        QDbOverviewList xList(nullptr, m_pDb.get());
        xList.loadOverview();
        EXPECT_EQ(value(xList, "Open Mode"), QStringLiteral("Readonly"));
    }
    m_pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    // The password is what turns the "Security" row from "N/A" into "Authentication"; the
    // fixture's own database is created with an empty one.
    ASSERT_TRUE(m_pDb->create(qs(m_xDir.file("pw.kvx")), 0, QStringLiteral("secret"), true, nErr));
    QDbOverviewList xList(nullptr, m_pDb.get());
    xList.loadOverview();
    EXPECT_EQ(value(xList, "Security"), QStringLiteral("Authentication"));
}

TEST_F(OverviewList, ScramblingCompressionAndFragmentShareFromTheStorageLibrary)
{
    QDbOverviewList xList(nullptr, m_pDb.get());
    {
        FakeQsf5 xFake(FakeQsf5::Fake);
        ASSERT_TRUE(xFake.ok());
        // The 9 comes back as the level in "ZLIB/9".
        xFake.setProtection(0x1234, 1, 9);
        xFake.setStat("nSizeOfRecycleProtected", 1048576);
        xFake.setStat("nSizeOfRecycleRealloc", 0);
        xFake.setStat("nPosOfDataEnd", 10485760);
        xFake.setStat("nSizeOfFiles", 0);
        xFake.setStat("nCountOfFiles", 3);
        // Has to run while xFake exists. The checks can follow after the block because they read
        // only the texts stored in the rows.
        xList.loadOverview();
    }
    EXPECT_EQ(value(xList, "Security"), QStringLiteral("Scrambled (XOR)"));
    EXPECT_EQ(value(xList, "Compression"), QStringLiteral("ZLIB/9"));
    // The share is measured against nPosOfDataEnd: 1048576 / 10485760 = 10%.
    EXPECT_EQ(value(xList, "Fragment Size"), QStringLiteral("1048576 (10%)"));
    EXPECT_EQ(value(xList, "Fragment Size", 2), QStringLiteral("1.0 MiB"));
    EXPECT_EQ(value(xList, "Storage Size"), QStringLiteral("10485760"));
    EXPECT_EQ(value(xList, "Storage Size", 2), QStringLiteral("10.0 MiB"));
    QTreeWidgetItem* pStats = xList.topLevelItem(5);
    EXPECT_EQ(pStats->child(16)->text(1), QStringLiteral("0")); // nSizeOfFiles
    // The name has "SizeOf" in it, yet a value of zero gets no remark.
    EXPECT_TRUE(pStats->child(16)->text(2).isEmpty());
    EXPECT_EQ(pStats->child(14)->text(1), QStringLiteral("3"));
    EXPECT_TRUE(pStats->child(14)->text(2).isEmpty());
    EXPECT_TRUE(pStats->child(2)->text(2).isEmpty()); // nPosOfDataEnd: no "sizeOf" in the name
    EXPECT_EQ(pStats->child(21)->text(2), QStringLiteral("1.0 MiB")); // nSizeOfRecycleProtected

    {
        FakeQsf5 xFake(FakeQsf5::Fake);
        // With a data end of zero there is nothing to divide by, so the share is shown as "--".
        xFake.setStat("nPosOfDataEnd", 0);
        xList.loadOverview();
    }
    EXPECT_TRUE(value(xList, "Fragment Size").endsWith(QStringLiteral(" (--)")));
}

TEST_F(OverviewList, WithoutTheExportsTheFallbacksShow)
{
    QDbOverviewList xList(nullptr, m_pDb.get());
    {
        FakeQsf5 xBare(FakeQsf5::Bare);
        ASSERT_TRUE(xBare.ok());
        xList.loadOverview();
    }
    EXPECT_EQ(value(xList, "Open Mode"), QStringLiteral("Read/Write"));
    EXPECT_EQ(value(xList, "Security"), QStringLiteral("N/A"));
    EXPECT_EQ(value(xList, "Compression"), QStringLiteral("ZLIB/-1"));
    EXPECT_EQ(value(xList, "Data Blocks"), QStringLiteral("-1"));
    // Two figures that each fall back to -1 add up to -2, and a data end of -1 allows no
    // percentage.
    EXPECT_EQ(value(xList, "Fragment Size"), QStringLiteral("-2 (--)"));
    QTreeWidgetItem* pStats = xList.topLevelItem(5);
    // Stops the test before the loop if a row is missing, as child(i) would then be null.
    ASSERT_EQ(pStats->childCount(), 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(pStats->child(i)->text(1), QStringLiteral("-1")) << i;
}
