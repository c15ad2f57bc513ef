// The item link list: which linked items it lists, its rows, order and status text.
#include "panes/tests/ItemListsTestEnv.h"

#include "core/KeyValEntries.h"
#include "core/LocalFile.h"
#include "panes/QDbItemLinkList.h"
#include "settings/AppSettings.h"
#include "widgets/TempValueChange.h"

#include <QHeaderView>
#include <QSignalSpy>

using namespace panes_test;

namespace {
// Five items whose titles are their names in capitals. The links form a triangle of a, b and c
// with d hanging on c, while e has no link, which covers direct, indirect and empty results.
class ItemLinkList : public ItemListTest
{
protected:
    void SetUp() override
    {
        ItemListTest::SetUp();
        for (const char* psz : {"a", "b", "c", "d", "e"})
            m_mItems[QString::fromLatin1(psz)] =
                addItem(*m_pDb, root(), QString::fromLatin1(psz), QString::fromLatin1(psz).toUpper());
        link("a", "c");
        link("b", "c");
        link("a", "b");
        link("c", "d");
    }
    void link(const char* p1, const char* p2)
    {
        // A failed ASSERT leaves only this helper; SetUp goes on with the next link.
        ASSERT_TRUE(m_pDb->makeItemLink(m_mItems.value(QString::fromLatin1(p1)),
                                        m_mItems.value(QString::fromLatin1(p2))));
    }
    QStringList listed(const QDbItemLinkList& xList) const
    {
        QStringList v;
        for (int i = 0; i < xList.topLevelItemCount(); ++i)
            v << keyOf(const_cast<QDbItemLinkList&>(xList).pathOf(xList.topLevelItem(i)));
        return v;
    }
    // Turns a path back into the short item name, comparing by equivalence instead of by exact
    // text. An unknown path is returned as it is, so that it shows up in the failure message.
    QString keyOf(const QString& sPath) const
    {
        for (auto it = m_mItems.cbegin(); it != m_mItems.cend(); ++it) {
            if (_CLocalFile::isEquivalent(it.value(), sPath))
                return it.key();
        }
        return sPath;
    }
    // Short item name to the path that addItem returned.
    QMap<QString, QString> m_mItems;
};
} // namespace

TEST_F(ItemLinkList, ListsEachLinkedItemOnceInPathOrderDirectOrTransitive)
{
    QDbItemLinkList xList(nullptr, m_pDb.get());
    // Item a links to b and c, item b to a and c. A link counts from both ends, and the items
    // asked for are listed too when another of them links to them.
    xList.loadItemLinks({m_mItems["a"], m_mItems["b"]}, false);
    EXPECT_EQ(listed(xList), (QStringList{"a", "b", "c"})); // c once; a for b and b for a
    // Following the links further reaches d through c. The starting item a stays out, although b
    // and c link back to it.
    xList.loadItemLinks({m_mItems["a"]}, true);
    EXPECT_EQ(listed(xList), (QStringList{"b", "c", "d"}));
    // Loading again replaces the rows; d from the call before must be gone.
    xList.loadItemLinks({m_mItems["a"]}, false);
    EXPECT_EQ(listed(xList), (QStringList{"b", "c"}));

    // Row 1 of "b, c" is item c.
    QTreeWidgetItem* p = xList.topLevelItem(1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text(0), QStringLiteral("C"));
    EXPECT_EQ(p->text(2), QStringLiteral("C"));
    EXPECT_FALSE(p->flags() & Qt::ItemIsEditable);
    // The date column keeps a real date and time beside its text.
    EXPECT_TRUE(p->data(1, Qt::UserRole).toDateTime().isValid());

    QSignalSpy xStatus(&xList, &QDbItemLinkList::statusMsgChanged);
    xList.loadItemLinks({m_mItems["e"]}, true);
    EXPECT_EQ(xList.topLevelItemCount(), 0);
    EXPECT_EQ(xStatus.count(), 0); // loading sends nothing
    xList.updateStatusMsg();
    // With no rows the text is the bare caption, without a count.
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Related Items"));
}

TEST_F(ItemLinkList, StatusAlternatingColoursSelectionAndOrder)
{
    const QString sHub = addItem(*m_pDb, root(), QStringLiteral("hub"));
    QStringList vLinked;
    // Even numbers get a title with a capital, odd ones a small letter. Each item is a minute
    // older than the one before, so m6 is the oldest, 360 seconds behind m0.
    for (int i = 0; i < 7; ++i) {
        vLinked << addItem(*m_pDb, root(), QStringLiteral("m%1").arg(i),
                           i % 2 ? QStringLiteral("apple %1").arg(i) : QStringLiteral("Banana %1").arg(i));
        ASSERT_TRUE(m_pDb->makeItemLink(sHub, vLinked.last()));
        setModifyTime(vLinked.last(), 1700000000 - i * 60);
    }
    g_xOpt.m_xRelationItemLink.m_bAlternatingColors = true;
    QDbItemLinkList xList(nullptr, m_pDb.get());
    QSignalSpy xStatus(&xList, &QDbItemLinkList::statusMsgChanged);
    xList.loadItemLinks({m_mItems["a"]}, false);
    // The option is on, but item a has only two linked items, too few for alternating colours; the
    // seven of the hub are enough.
    EXPECT_FALSE(xList.alternatingRowColors()); // two rows
    xList.loadItemLinks({sHub}, false);
    EXPECT_TRUE(xList.alternatingRowColors());
    xList.updateStatusMsg();
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Related Items: 7"));
    // Selecting sends the status text by itself, without a call to updateStatusMsg.
    xList.topLevelItem(1)->setSelected(true);
    xList.topLevelItem(4)->setSelected(true);
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Related Items: 2 / 7"));
    QStringList vOut{QStringLiteral("x")};
    // Selected paths are appended: the "x" already there stays, which makes three entries, while
    // the return value counts just the two new ones.
    EXPECT_EQ(xList.getSelectedItems(vOut), 2);
    EXPECT_EQ(vOut.size(), 3);

    // Titles sort byte-wise (capitals first), dates by the stored time.
    xList.onHeaderSectionClicked(0);
    QStringList vTitles;
    for (int i = 0; i < xList.topLevelItemCount(); ++i)
        vTitles << xList.topLevelItem(i)->text(0);
    EXPECT_EQ(vTitles,
              (QStringList{"Banana 0", "Banana 2", "Banana 4", "Banana 6", "apple 1", "apple 3", "apple 5"}));
    xList.sortByColumn(1, Qt::AscendingOrder);
    EXPECT_TRUE(_CLocalFile::isEquivalent(xList.pathOf(xList.topLevelItem(0)), vLinked.last())); // the oldest
    // A double-click turns sorting off and keeps the rows where they are.
    xList.onHeaderSectionDoubleClicked(1);
    // The date order is still in place, so m6 stays on top although sorting is off.
    EXPECT_FALSE(xList.isSortingEnabled());
    EXPECT_TRUE(_CLocalFile::isEquivalent(xList.pathOf(xList.topLevelItem(0)), vLinked.last()));
}

TEST_F(ItemLinkList, CaptionsComeFromTheLanguageText)
{
    // The text must be set before the list is built, as the captions are read then. Its four parts
    // separated by bars give four columns.
    _CTempValueChange<_CKeyValEntries> xLang(
        &g_xOpt.m_xLangEntries, _CKeyValEntries(QStringLiteral("List.Header.ItemLinks=R|D|L|X")));
    QDbItemLinkList xList(nullptr, m_pDb.get());
    ASSERT_EQ(xList.columnCount(), 4);
    EXPECT_EQ(xList.headerItem()->text(3), QStringLiteral("X"));
    EXPECT_EQ(xList.header()->sectionSize(2), 800);
}
