// The column header layout of the item lists: restoring widths, order and hidden columns,
// writing them back, the column menu, and sorting from the header.
#include "panes/tests/ItemListsTestEnv.h"

#include "panes/ItemListHeader.h"
#include "panes/QDbAttachmentList.h"
#include "panes/QDbItemLinkList.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "settings/AppSettings.h"
#include "widgets/UiResponder.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace panes_test;

namespace {
// Writes the numbers in the comma-separated form that positionsOf returns, so both can be compared
// as text.
QString joined(const std::vector<int>& v)
{
    QStringList vTexts;
    for (int n : v)
        vTexts << QString::number(n);
    return vTexts.join(QLatin1Char(','));
}

// Puts a header into each possible column order and checks that the text read from it matches and
// can be restored. It returns void because the ASSERT macros need that; a failure leaves only this
// helper.
void expectEveryOrderRoundTrips(int nColumns)
{
    QTreeWidget xTree;
    xTree.setColumnCount(nColumns);
    QHeaderView& xHeader = *xTree.header();
    std::vector<int> v(nColumns);
    // The walk has to start from the ascending order: next_permutation returns false after the
    // last order, and from a later start the earlier ones would be missed.
    std::iota(v.begin(), v.end(), 0);
    const QString sIdentity = joined(v);
    int nOrders = 0;
    do {
        // Back to the natural order first, so that each restore starts from the same state and not
        // from the order of the round before.
        _CItemListHeader::restoreOrder(xHeader, sIdentity);
        ASSERT_EQ(_CItemListHeader::positionsOf(xHeader), sIdentity);
        // Saved from a header showing that order, restored on a fresh one.
        _CItemListHeader::restoreOrder(xHeader, joined(v));
        const QString sSaved = _CItemListHeader::positionsOf(xHeader);
        ASSERT_EQ(sSaved, joined(v));
        QTreeWidget xFresh;
        xFresh.setColumnCount(nColumns);
        // Rounds 0, 97, 194 and so on take part: 2 of the 120 orders of five columns and 52 of the
        // 5040 orders of seven.
        if (nOrders % 97 == 0) { // a sample of fresh headers; the rest reuse the one above
            _CItemListHeader::restoreOrder(*xFresh.header(), sSaved);
            ASSERT_EQ(_CItemListHeader::positionsOf(*xFresh.header()), sSaved);
        }
        ++nOrders;
    } while (std::next_permutation(v.begin(), v.end()));
    // 5! is 120 and 7! is 5040; any other column count would need its own number here.
    EXPECT_EQ(nOrders, nColumns == 5 ? 120 : 5040);
}
} // namespace

TEST(ItemListHeaderLayout, EveryOrderOfFiveAndSevenColumnsComesBackAsSaved)
{
    expectEveryOrderRoundTrips(5);
    expectEveryOrderRoundTrips(7);
}

TEST(ItemListHeaderLayout, OrderSkipsBadAndRepeatedEntriesAndHiddenListNeverHidesTheFirstColumn)
{
    QTreeWidget xTree;
    xTree.setColumnCount(5);
    QHeaderView& h = *xTree.header();
    // The entry at index i names the column that goes to place i, and columns not named follow in
    // their old order. For "1,1,0", column 1 moves to place 0, giving 1,0,2,3,4; the repeat uses
    // up place 1; then column 0 moves to place 2, giving 1,2,0,3,4.
    const struct
    {
        const char* pszPositions;
        const char* pszExpected;
    } vOrders[] = {
        {"", "0,1,2,3,4"},
        {"2,0,1", "2,0,1,3,4"},
        {"4,3", "4,3,0,1,2"},
        {"1,1,0", "1,2,0,3,4"},    // the repeat is skipped; "0" still goes to place 2
        {"x,9,-1,3", "0,1,2,3,4"}, // names no column; "3" goes to place 3
        {" 2,0", "1,0,2,3,4"},     // a blank makes an entry that never matches
        {"4,3,2,1,0,7", "4,3,2,1,0"},
    };
    for (const auto& c : vOrders) {
        // Entries that are skipped move nothing, so without this reset the result would depend on
        // the case before.
        _CItemListHeader::restoreOrder(h, QStringLiteral("0,1,2,3,4"));
        _CItemListHeader::restoreOrder(h, QString::fromLatin1(c.pszPositions));
        EXPECT_EQ(_CItemListHeader::positionsOf(h), QString::fromLatin1(c.pszExpected)) << c.pszPositions;
    }
    // Columns are written back in ascending order, so "3,1" returns as "1,3". There is no reset
    // between the cases: restoreHidden must also show again what the case before had hidden, as
    // "0" after "3,1" proves.
    const struct
    {
        const char* pszHidden;
        const char* pszExpected;
    } vHidden[] = {
        {"", ""}, {"3,1", "1,3"}, {"0", ""}, {"0,2", "2"}, {"1, 2", "1"}, {"7,x", ""},
    };
    for (const auto& c : vHidden) {
        _CItemListHeader::restoreHidden(h, QString::fromLatin1(c.pszHidden));
        EXPECT_EQ(_CItemListHeader::hiddenOf(h), QString::fromLatin1(c.pszExpected)) << c.pszHidden;
    }
}

TEST(ItemListHeaderLayout, WidthsFallBackToTheDefaultsAndTheLastColumnIsLeftAlone)
{
    QTreeWidget xTree;
    xTree.setColumnCount(4);
    QHeaderView& h = *xTree.header();
    // With stretching on, the header would size the last column to fill the view, and its width
    // could change without restoreWidths touching it.
    h.setStretchLastSection(false);
    const int nLastBefore = h.sectionSize(3);
    // The saved list counts only if it has as many parts as there are defaults, four here. After
    // that each part is judged alone: in "50,0,x,20" the 50 is taken, while 0 and x give way to 80
    // and 60.
    const struct
    {
        const char* pszSaved;
        int n0, n1, n2;
    } vCases[] = {
        {"", 100, 80, 60},           // one empty part: a count mismatch
        {"50,40,30,20", 50, 40, 30}, // the last one is never applied
        {"50,0,x,20", 50, 80, 60},   // below 1 or no number: that default
        {"50,40,30", 100, 80, 60},   // three of four: the defaults
        {"50,40,30,20,10", 100, 80, 60},
    };
    for (const auto& c : vCases) {
        _CItemListHeader::restoreWidths(h, QStringLiteral("100,80,60,300"), QString::fromLatin1(c.pszSaved));
        EXPECT_EQ(h.sectionSize(0), c.n0) << c.pszSaved;
        EXPECT_EQ(h.sectionSize(1), c.n1) << c.pszSaved;
        EXPECT_EQ(h.sectionSize(2), c.n2) << c.pszSaved;
        // The last default, 300, must not be applied either, so the width is compared with the one
        // measured before the first restore.
        EXPECT_EQ(h.sectionSize(3), nLastBefore) << c.pszSaved;
    }
}

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ItemListHeader : public ItemListTest
{
};

TEST_F(ItemListHeader, AttachmentListWritesWidthsOrderAndHiddenColumnsAtOnce)
{
    // Two widths for seven columns, a mismatch that makes the list take its defaults.
    g_xOpt.m_sRelationAttachmentColWidth = QStringLiteral("10,20");
    QDbAttachmentList xList(nullptr, m_pDb.get(), false, true);
    EXPECT_EQ(xList.columnCount(), 7);
    EXPECT_EQ(xList.header()->sectionSize(0), 200); // the mismatched list was ignored
    // Building the header wrote nothing back.
    EXPECT_EQ(g_xOpt.m_sRelationAttachmentColWidth, QStringLiteral("10,20"));
    EXPECT_TRUE(g_xOpt.m_sRelationAttachmentColPosition.isEmpty());

    // moveSection takes places, not column numbers. Column 2 goes to the front, and the setting
    // must hold the new order at once, while the list is still alive.
    xList.header()->moveSection(2, 0);
    EXPECT_EQ(g_xOpt.m_sRelationAttachmentColPosition, QStringLiteral("2,0,1,3,4,5,6"));
    // resizeSection takes the column number, so this is column 1 even though it now stands at
    // place 2. The widths are saved by column number too, whatever the order on screen.
    xList.header()->resizeSection(1, 99);
    EXPECT_TRUE(g_xOpt.m_sRelationAttachmentColWidth.startsWith(QStringLiteral("200,99,120,")));

    // The header menu offers every column but the first; each choice flips one column.
    _CUiResponder::_CScope xUi;
    // The answers are queued before the menus open, and each call of onHeaderContextMenu uses up
    // one of them.
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Comment")));
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Size")));
    xList.onHeaderContextMenu();
    // The menu leaves out column 0, so its third entry, "Comment", is column 3.
    EXPECT_EQ(g_xOpt.m_sRelationAttachmentHiddenCols, QStringLiteral("3"));
    xList.onHeaderContextMenu();
    // The second choice adds to the first, and the list is written by column number, not in the
    // order of the choices.
    EXPECT_EQ(g_xOpt.m_sRelationAttachmentHiddenCols, QStringLiteral("1,3"));
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines,
              (QStringList{"Size", "Date Modified", "Comment", "Packed", "Ratio", "File Type"}));
    // A column hidden when the widths are next saved is saved with width 0 and comes back
    // at its default width (hiding alone resizes nothing).
    xList.header()->resizeSection(2, 121);
    EXPECT_TRUE(g_xOpt.m_sRelationAttachmentColWidth.startsWith(QStringLiteral("200,0,121,0,")))
        << qPrintable(g_xOpt.m_sRelationAttachmentColWidth);

    // Built while the first list still exists, so it can only get the layout from the settings
    // written so far.
    QDbAttachmentList xNext(nullptr, m_pDb.get(), false, true);
    EXPECT_EQ(_CItemListHeader::positionsOf(*xNext.header()), QStringLiteral("2,0,1,3,4,5,6"));
    EXPECT_EQ(_CItemListHeader::hiddenOf(*xNext.header()), QStringLiteral("1,3"));
    EXPECT_EQ(xNext.header()->sectionSize(0), 200);
    xNext.header()->setSectionHidden(1, false);
    // The width 99 set above is lost: column 1 was saved as 0, which is below 1 and therefore
    // gives its default of 80.
    EXPECT_EQ(xNext.header()->sectionSize(1), 80);
}

TEST_F(ItemListHeader, TagResultListKeepsItsLayoutAndTheOtherListsOnlyReadOrKeepNothing)
{
    // Column 0 is named as hidden here, but the first column can't be hidden, so only 2 is left.
    g_xOpt.m_sTagResultsListColPosition = QStringLiteral("4,3,2,1,0");
    g_xOpt.m_sTagResultsListHiddenCols = QStringLiteral("0,2");
    {
        QDbTagResList xTags(nullptr, m_pDb.get(), true);
        EXPECT_EQ(_CItemListHeader::positionsOf(*xTags.header()), QStringLiteral("4,3,2,1,0"));
        EXPECT_EQ(_CItemListHeader::hiddenOf(*xTags.header()), QStringLiteral("2"));
        EXPECT_EQ(xTags.sortColumn(), 1);
        EXPECT_EQ(xTags.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Place 0 holds column 4; moving it to the last place turns 4,3,2,1,0 into 3,2,1,0,4,
        // which is saved right away.
        xTags.header()->moveSection(0, 4);
        EXPECT_EQ(g_xOpt.m_sTagResultsListColPosition, QStringLiteral("3,2,1,0,4"));
    }

    // The relation list reads its order and hidden columns from the settings, but moving or
    // resizing a column must leave all three settings as they were.
    g_xOpt.m_sRelationListColPosition = QStringLiteral("2,0,1");
    g_xOpt.m_sRelationListHiddenCols = QStringLiteral("1");
    {
        QDbRelationList xRel(nullptr, m_pDb.get());
        EXPECT_EQ(_CItemListHeader::positionsOf(*xRel.header()), QStringLiteral("2,0,1"));
        EXPECT_EQ(_CItemListHeader::hiddenOf(*xRel.header()), QStringLiteral("1"));
        xRel.header()->moveSection(0, 2);
        xRel.header()->resizeSection(0, 77);
        EXPECT_EQ(g_xOpt.m_sRelationListColPosition, QStringLiteral("2,0,1"));
        EXPECT_EQ(g_xOpt.m_sRelationListHiddenCols, QStringLiteral("1"));
        EXPECT_TRUE(g_xOpt.m_sRelationListColWidth.isEmpty());
    }
    // The blank makes " 2" an entry that matches no column, so only column 1 is hidden.
    g_xOpt.m_sRelationListHiddenCols = QStringLiteral("1, 2");
    {
        QDbRelationList xRel(nullptr, m_pDb.get());
        EXPECT_EQ(_CItemListHeader::hiddenOf(*xRel.header()), QStringLiteral("1"));
    }

    // The link list keeps no layout at all: after the first list has moved a column, the next one
    // starts in the natural order again.
    QDbItemLinkList xLinks(nullptr, m_pDb.get());
    EXPECT_EQ(xLinks.header()->sectionSize(0), 300);
    EXPECT_EQ(xLinks.header()->sectionSize(1), 120);
    xLinks.header()->moveSection(0, 2);
    QDbItemLinkList xNextLinks(nullptr, m_pDb.get());
    EXPECT_EQ(_CItemListHeader::positionsOf(*xNextLinks.header()), QStringLiteral("0,1,2"));
}

TEST_F(ItemListHeader, ClickSortsAscendingAndDoubleClickShowsTheStorageOrderAgain)
{
    // The stored order b, a, c differs from each sorted one. The sizes 10, 9 and 100 tell sorting
    // by number (a, b, c) from sorting by text, which would give b, c, a.
    const QString sItem = addItem(*m_pDb, root(), QStringLiteral("a"));
    addFile(sItem, QStringLiteral("b.txt"), QByteArray(10, 'x'));
    addFile(sItem, QStringLiteral("a.txt"), QByteArray(9, 'x'));
    addFile(sItem, QStringLiteral("c.txt"), QByteArray(100, 'x'));
    QDbAttachmentList xList(nullptr, m_pDb.get(), false, false);
    // The item path has to be set before reloadItems, which fills the rows for it.
    xList.m_sQsfPath = sItem;
    xList.reloadItems(false);
    // Shown first, because the mouse events below need a header that is laid out.
    showWidget(xList);
    auto names = [&xList] {
        QStringList v;
        for (int i = 0; i < xList.topLevelItemCount(); ++i)
            v << xList.nameOf(xList.topLevelItem(i));
        return v;
    };
    const QStringList vStored = names();
    EXPECT_EQ(vStored, (QStringList{"b.txt", "a.txt", "c.txt"}));
    QHeaderView* h = xList.header();
    // A point inside column 1, the size column, halfway down the header.
    const QPoint ptSize(h->sectionViewportPosition(1) + 5, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, ptSize);
    EXPECT_TRUE(xList.isSortingEnabled());
    EXPECT_EQ(names(), (QStringList{"a.txt", "b.txt", "c.txt"})); // 9 before 10: by number
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, ptSize);
    EXPECT_FALSE(xList.isSortingEnabled());
    // The header must still take clicks with sorting off, or the click at the end could not turn
    // sorting on again.
    EXPECT_TRUE(h->sectionsClickable());
    // Unlike the link list, which keeps its rows in place, this list goes back to the stored order
    // on a double-click.
    EXPECT_EQ(names(), vStored);
    // Sorting again after a reload still works from the header.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, ptSize);
    EXPECT_TRUE(xList.isSortingEnabled());
}
