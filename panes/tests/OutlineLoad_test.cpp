// The outline's rows over a real database: lazy loading, paths, the loaded-items counter,
// row display, status text, expansion and in-place editing.
#include "panes/tests/PanesTestEnv.h"

#include "core/Clock.h"
#include "model/DbTableOps.h"
#include "settings/AppSettings.h"
#include "settings/TextStyle.h"
#include "widgets/QStyledItemDelegateInfoItem.h"
#include "widgets/TempValueChange.h"
#include "testsupport/LogCapture.h"

#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>

using namespace panes_test;

namespace {
// The loaded-items counter as the database view keeps it.
struct Counter
{
    // The two signals mean different things: infoItemsCountSet carries an absolute number that
    // replaces nCount, infoItemsCountChanged carries a difference that is added. A load of the
    // whole tree sends 0 and then +1 for each row, so five rows end at 5.
    explicit Counter(QDbOutlineView& xView)
    {
        QObject::connect(&xView, &QDbOutlineView::infoItemsCountSet, [this](int n) { nCount = n; });
        QObject::connect(&xView, &QDbOutlineView::infoItemsCountChanged, [this](int n) { nCount += n; });
    }
    // Starts at -1 so that a view that sends only differences ends one short instead of looking
    // right: 5 rows without a preceding set would give 4.
    int nCount = -1;
};

// Fixture with a small sample tree. fill() writes to the database only; each test calls
// ensureChildItems itself, so it can attach spies or change the database before the first load.
class OutlineLoad : public OutlineTest
{
protected:
    // a (a1 (a1x), a2), b, c, d, e; a trashed folder t.
    void fill()
    {
        // Each call returns the path of the new item, which serves as the parent of the next one,
        // so parents have to be added before their children.
        m_sA = addItem(*m_pDb, root(), QStringLiteral("a"), QStringLiteral("Alpha"));
        m_sA1 = addItem(*m_pDb, m_sA, QStringLiteral("a1"), QStringLiteral("One"));
        m_sA1x = addItem(*m_pDb, m_sA1, QStringLiteral("x"), QStringLiteral("Deep"));
        // Left without a title on purpose: this is the row that shows "...." and opens an empty
        // editor.
        m_sA2 = addItem(*m_pDb, m_sA, QStringLiteral("a2"));
        // These four have no children. They are the rows that must come without a placeholder and
        // count as loaded from the start.
        for (const char* psz : {"b", "c", "d", "e"})
            addItem(*m_pDb, root(), QLatin1String(psz), QString::fromLatin1(psz).toUpper());
        const QString sT = addItem(*m_pDb, root(), QStringLiteral("t"), QStringLiteral("Trashed"));
        // Trashing changes the folder's name, so its row is later looked for as "t.~.1" and not as
        // "t". A failed ASSERT here leaves fill() only; the calling test runs on.
        ASSERT_TRUE(m_pDb->trashFolder(sT, false));
    }
    QString m_sA, m_sA1, m_sA1x, m_sA2;
};
} // namespace

TEST_F(OutlineLoad, RootLoadSetsTheCounterAndGivesBranchesOnePlaceholder)
{
    fill();
    // Both counter signals in the order they come.
    QStringList vCounter;
    // Recorded as text, not summed as in Counter, because the order matters here: the reset to 0
    // has to come before the first +1. Both connections must exist before the load below.
    QObject::connect(m_pView.get(), &QDbOutlineView::infoItemsCountSet,
                     [&](int n) { vCounter << QStringLiteral("set %1").arg(n); });
    QObject::connect(m_pView.get(), &QDbOutlineView::infoItemsCountChanged,
                     [&](int n) { vCounter << QStringLiteral("+%1").arg(n); });
    tarnel_test::LogCapture xLog;
    m_pView->ensureChildItems(nullptr, false);

    // Placeholders are never counted.
    EXPECT_EQ(vCounter, (QStringList{"set 0", "+1", "+1", "+1", "+1", "+1"}));
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(xLog.count(QStringLiteral("D Load child info items: [Root]")), 1);

    QTreeWidgetItem* pA = m_pView->topLevelItem(0);
    // The single unnamed child is the placeholder that lets "a" be expanded. The lines below show
    // that it makes childCount() unfit as a test for loaded children: "a" has one child row, yet
    // it is not loaded and its counted children are 0.
    EXPECT_EQ(rowNames(*m_pView, pA), QStringList{QString()});
    EXPECT_FALSE(m_pView->childrenLoaded(pA));
    EXPECT_EQ(m_pView->countOfChildren(pA, true), 0);
    // "b" has nothing below it, so there is nothing left to load and it counts as loaded without
    // ever being expanded.
    EXPECT_TRUE(m_pView->childrenLoaded(m_pView->topLevelItem(1)));
    EXPECT_EQ(m_pView->topLevelItem(1)->childCount(), 0);

    // The placeholder carries the parent's path and title while hidden.
    EXPECT_EQ(m_pView->pathOf(pA->child(0)), m_sA);
    EXPECT_EQ(pA->child(0)->text(0), QStringLiteral("Alpha"));

    // The payload is registered under its qualified name.
    EXPECT_STREQ(pA->data(0, Qt::UserRole).typeName(), "QDbOutlineView::_CItemData");
    for (const char* psz : {"QDbOutlineView::_CItemData", "QDbOutlineView::_CItemLinkIndicatorData",
                            "QDbOutlineView::_CAttachmentIndicatorData"})
        EXPECT_NE(QMetaType::type(psz), int(QMetaType::UnknownType)) << psz;
}

TEST_F(OutlineLoad, TrashedFoldersShowOnlyInAnOutlineThatIncludesThem)
{
    fill();
    m_pView->ensureChildItems(nullptr, false);
    EXPECT_FALSE(rowNames(*m_pView).join(',').contains(QStringLiteral("t.~.")));
    // A new view starts without rows, hence the second load. The five live items and the trashed
    // one make the 6 expected below.
    makeView(true);
    m_pView->ensureChildItems(nullptr, false);
    EXPECT_EQ(m_pView->topLevelItemCount(), 6);
    EXPECT_TRUE(rowNames(*m_pView).contains(QStringLiteral("t.~.1")));
}

TEST_F(OutlineLoad, PathsAndRowsMapOntoEachOtherPartByPart)
{
    fill();
    m_pView->ensureChildItems(nullptr, false);
    // Not loaded yet: only a load on the way finds it.
    EXPECT_EQ(m_pView->itemOf(m_sA1, false), nullptr);
    QTreeWidgetItem* pA1 = m_pView->itemOf(m_sA1, true);
    ASSERT_NE(pA1, nullptr);
    EXPECT_EQ(m_pView->pathOf(pA1), QStringLiteral("/Viduruvid/data/a/a1/"));
    EXPECT_EQ(m_pView->itemOf(m_pView->pathOf(pA1), false), pA1);
    // Empty parts of a path are skipped: the doubled slash and the missing one at the end still
    // lead to the same row.
    EXPECT_EQ(m_pView->itemOf(QStringLiteral("/Viduruvid/data//a/a1"), false), pA1);

    // Paths that must give no row: the data root itself, with and without its final slash, an
    // empty path, a part in the wrong case, another root, and missing parts at either level. "a1"
    // directly under the root fails because it exists only under "a"; a part is matched among the
    // children of the part before it, not anywhere in the tree.
    const struct
    {
        const char* pszPath;
    } vNull[] = {
        {"/Viduruvid/data/"},      {"/Viduruvid/data"},     {""},
        {"/Viduruvid/data/A/a1/"}, {"/Viduruvid/other/a"},  {"/Viduruvid/data/zz/a1/"},
        {"/Viduruvid/data/a/zz/"}, {"/Viduruvid/data/a1/"}, // a part that matches nothing ends the walk
    };
    // Loading is allowed here, so a null result means that the path has no row, not merely that
    // its branch is still unloaded.
    for (const auto& x : vNull)
        EXPECT_EQ(m_pView->itemOf(QLatin1String(x.pszPath), true), nullptr) << x.pszPath;

    EXPECT_EQ(m_pView->titleOf(m_sA1x), QStringLiteral("Deep"));
    // An untitled item and a missing one can be told apart: the first gives the "...." that its
    // row shows, the second an empty string.
    EXPECT_EQ(m_pView->titleOf(m_sA2), QStringLiteral("...."));
    EXPECT_TRUE(m_pView->titleOf(QStringLiteral("/Viduruvid/data/none/")).isEmpty());
    EXPECT_TRUE(m_pView->iconOf(QStringLiteral("/Viduruvid/data/none/")).isNull());
}

TEST_F(OutlineLoad, SelectAllTakesTheShownRowsBranchByBranch)
{
    fill();
    m_pView->ensureChildItems(nullptr, false);
    // Expanding and then collapsing a1 leaves the row of a1x in the tree but out of sight, which
    // is the case selectAll has to leave out.
    m_pView->itemOf(m_sA1, true)->setExpanded(true);
    m_pView->topLevelItem(0)->setExpanded(true);
    m_pView->itemOf(m_sA1, false)->setExpanded(false); // loaded, but no longer shown
    const QString sRoot = root();

    // In single selection mode selectAll must select nothing at all, not just one row.
    m_pView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pView->selectAll();
    QStringList v;
    EXPECT_EQ(m_pView->selectedInfoItems(v), 0);

    m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pView->selectAll();
    // Seven rows: the five at the top level plus a1 and a2. The list below has the whole top level
    // first and the children of "a" after "e", so it is not the order seen on screen.
    EXPECT_EQ(m_pView->selectedInfoItems(v), 7);
    EXPECT_EQ(v, (QStringList{m_sA, sRoot + "b/", sRoot + "c/", sRoot + "d/", sRoot + "e/", m_sA1, m_sA2}));
    for (QTreeWidgetItem* p : m_pView->selectedItems())
        EXPECT_TRUE(v.contains(m_pView->pathOf(p))) << m_pView->pathOf(p).toStdString();
}

// The paths of a selection come in the order of Qt's own list of the selected rows, each
// row once, however its ranges lie.
TEST_F(OutlineLoad, SelectedPathsFollowTheSelectedRowsInOrderOnceEach)
{
    fill();
    m_pView->ensureChildItems(nullptr, false);
    m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The children of "a" have to be loaded first, since the ranges below address them by row
    // number: 0 is a1 and 1 is a2. At the top level 0 to 4 are "a" to "e".
    m_pView->topLevelItem(0)->setExpanded(true);
    QAbstractItemModel* pModel = m_pView->model();
    const QModelIndex xA = pModel->index(0, 0);
    // Rows top..bottom under the parent (invalid: the top level).
    auto range = [pModel](const QModelIndex& xParent, int nTop, int nBottom) {
        return QItemSelectionRange(pModel->index(nTop, 0, xParent), pModel->index(nBottom, 0, xParent));
    };
    const QString sRoot = root();
    // In the second case the ranges name nine rows but only six different ones. Rows 1 to 3 give
    // b, c, d; rows 0 to 2 add only "a", as b and c are already listed; 0 to 1 under "a" gives a1
    // and a2; the last range adds nothing. A row keeps the place of its first mention.
    const struct
    {
        const char* pszCase;
        QList<QItemSelectionRange> vRanges;
        QStringList vExpected;
    } vCases[] = {
        {"runs of several parents",
         {range({}, 2, 3), range(xA, 1, 1), range({}, 0, 0), range(xA, 0, 0)},
         {sRoot + "c/", sRoot + "d/", m_sA2, m_sA, m_sA1}},
        {"overlapping runs of one parent",
         {range({}, 1, 3), range({}, 0, 2), range(xA, 0, 1), range(xA, 1, 1)},
         {sRoot + "b/", sRoot + "c/", sRoot + "d/", m_sA, m_sA1, m_sA2}},
    };
    for (const auto& x : vCases) {
        // The ranges are appended one by one so that their order and overlaps reach the selection
        // model as written; merging them would split the overlapping ones.
        QItemSelection xSel;
        for (const QItemSelectionRange& r : x.vRanges)
            xSel.append(r);
        m_pView->selectionModel()->select(xSel, QItemSelectionModel::ClearAndSelect);
        QStringList vQt;
        for (QTreeWidgetItem* p : m_pView->selectedItems())
            vQt << m_pView->pathOf(p);
        // The entry put in beforehand shows that selectedInfoItems appends to the list and does
        // not clear it, while the number it returns covers only the paths it added.
        QStringList v{QStringLiteral("kept")};
        EXPECT_EQ(m_pView->selectedInfoItems(v), x.vExpected.size()) << x.pszCase;
        EXPECT_EQ(v, QStringList{QStringLiteral("kept")} + x.vExpected) << x.pszCase;
        EXPECT_EQ(vQt, x.vExpected) << x.pszCase;
    }
}

TEST_F(OutlineLoad, BranchReloadKeepsTheCounterAndReexpandsExpandedChildren)
{
    fill();
    Counter xCounter(*m_pView);
    m_pView->ensureChildItems(nullptr, false);
    QTreeWidgetItem* pA = m_pView->topLevelItem(0);
    pA->setExpanded(true);
    m_pView->itemOf(m_sA1, true)->setExpanded(true);
    // Five top-level rows, a1 and a2, and a1x: 5 + 2 + 1. The reload below removes three of them
    // and loads three again, so the differences sent have to cancel out.
    EXPECT_EQ(xCounter.nCount, 8);
    EXPECT_EQ(m_pView->expandedBranches(), (QStringList{m_sA, m_sA1}));

    m_pView->setCurItem(m_pView->itemOf(m_sA1x, true), false);
    m_pView->ensureChildItems(pA, false);
    EXPECT_EQ(xCounter.nCount, 8);
    EXPECT_EQ(m_pView->currentItem(), nullptr); // the current row lay inside the branch
    // The reload replaces the rows below "a", so a pointer to one of them from before must not be
    // used again and the row is looked up anew. pA itself stays valid, because the row of the
    // reloaded branch is kept.
    QTreeWidgetItem* pA1 = m_pView->itemOf(m_sA1, false);
    ASSERT_NE(pA1, nullptr);
    EXPECT_TRUE(pA1->isExpanded());
    // Found without loading, so expanding a1 again also brought its own children back.
    EXPECT_NE(m_pView->itemOf(m_sA1x, false), nullptr);

    // A recursive reload makes no placeholders and expands nothing again.
    m_pView->setCurItem(pA, false);
    // This time the current row is the branch itself, which the reload does not remove, so it
    // stays current. All three rows below it are loaded again although a1 ends up collapsed.
    m_pView->ensureChildItems(pA, true);
    EXPECT_EQ(m_pView->currentItem(), pA);
    EXPECT_EQ(xCounter.nCount, 8);
    EXPECT_FALSE(m_pView->itemOf(m_sA1, false)->isExpanded());

    // A path without a row reloads the whole tree.
    m_pView->ensureChildItems(QStringLiteral("/Viduruvid/data/none/"), false);
    EXPECT_EQ(xCounter.nCount, 5 + 2 + 1);
}

TEST_F(OutlineLoad, ExpansionListCountsEachExpansionAndCollapseRemovesAll)
{
    fill();
    m_pView->ensureChildItems(nullptr, false);
    QSignalSpy xExpanded(m_pView.get(), &QDbOutlineView::itemExpanded);
    QTreeWidgetItem* pA = m_pView->topLevelItem(0);
    pA->setExpanded(true);
    ASSERT_EQ(xExpanded.count(), 1);
    EXPECT_EQ(xExpanded.at(0).at(0).toString(), m_sA);
    EXPECT_TRUE(m_pView->childrenLoaded(pA)); // loaded before the signal
    EXPECT_EQ(rowNames(*m_pView, pA), (QStringList{"a1", "a2"}));
    pA->setExpanded(false);
    m_pView->expandBranch(m_sA, true, false);
    m_pView->onItemExpanded(pA); // a second expansion without a collapse
    // The list is not a set: "a" stands in it twice, once for expandBranch and once for the direct
    // call of the slot. The single collapse below has to drop both entries, or the branch would
    // still be listed as expanded.
    EXPECT_EQ(m_pView->expandedBranches(), (QStringList{m_sA, m_sA}));
    EXPECT_EQ(rowNames(*m_pView, pA), (QStringList{"a1", "a2"})); // not reloaded
    pA->setExpanded(false);
    EXPECT_TRUE(m_pView->expandedBranches().isEmpty());

    EXPECT_FALSE(m_pView->expandBranch(QStringLiteral("/Viduruvid/data/none/"), true, false));
    // Given only the path of "a", this also opens a1 below it, unlike the expandBranch call above,
    // which added no entry for a1.
    m_pView->expandCollapse(m_sA, true);
    EXPECT_TRUE(pA->isExpanded());
    EXPECT_TRUE(m_pView->itemOf(m_sA1, false)->isExpanded());
}

TEST_F(OutlineLoad, RowsShowTitleAttachmentsStyleAndColours)
{
    fill();
    ASSERT_GE(m_pDb->importFileFromMem(m_sA2 + QStringLiteral("file.txt"), "x", 1, false), 0);
    m_pView->ensureChildItems(nullptr, false);
    QTreeWidgetItem* pA2 = row(m_sA2);
    ASSERT_NE(pA2, nullptr);
    EXPECT_EQ(pA2->text(0), QStringLiteral("...."));
    EXPECT_EQ(pA2->data(0, QStyledItemDelegateInfoItem::RoleAttachments).toInt(), 1);
    // Without attachments the role holds no value at all, not a 0.
    EXPECT_FALSE(row(m_sA1)->data(0, QStyledItemDelegateInfoItem::RoleAttachments).isValid());

    // Two styles that set separate things: one only the font, the other only the two colours. Each
    // row is then checked for what its style gives and for the absence of what it leaves unset.
    _CTextStyle xBold;
    xBold.m_bStyleSet = true;
    xBold.m_bBold = true;
    _CTextStyle xColour;
    xColour.m_bForegroundSet = true;
    xColour.m_clrForeground = QColor(200, 0, 0);
    xColour.m_bBackgroundSet = true;
    xColour.m_clrBackground = QColor(0, 0, 90);
    ASSERT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, m_sA1, xBold));
    ASSERT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, m_sA2, xColour));
    // The styles were written straight to the database, so the rows show them only after this
    // refresh.
    m_pView->refreshInfoItems({m_sA1, m_sA2});
    EXPECT_EQ(row(m_sA1)->data(0, Qt::FontRole).value<QFont>().weight(), QFont::Bold);
    EXPECT_FALSE(row(m_sA2)->data(0, Qt::FontRole).isValid());
    EXPECT_EQ(row(m_sA2)->data(0, QStyledItemDelegateInfoItem::RoleTextColor).value<QColor>(),
              QColor(200, 0, 0));
    EXPECT_EQ(row(m_sA2)->data(0, QStyledItemDelegateInfoItem::RoleBackColor).value<QColor>(),
              QColor(0, 0, 90));
    EXPECT_FALSE(row(m_sA1)->data(0, QStyledItemDelegateInfoItem::RoleBackColor).isValid());

    // Styles removed: the tree's font and no colour again.
    ASSERT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, m_sA1, _CTextStyle()));
    ASSERT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, m_sA2, _CTextStyle()));
    ASSERT_TRUE(m_pDb->trashFile(m_sA2 + QStringLiteral("file.txt"), false));
    m_pView->refreshInfoItems({m_sA1, m_sA2});
    EXPECT_FALSE(row(m_sA1)->data(0, Qt::FontRole).isValid());
    EXPECT_FALSE(row(m_sA2)->data(0, QStyledItemDelegateInfoItem::RoleTextColor).isValid());
    EXPECT_FALSE(row(m_sA2)->data(0, QStyledItemDelegateInfoItem::RoleBackColor).isValid());
    EXPECT_FALSE(row(m_sA2)->data(0, QStyledItemDelegateInfoItem::RoleAttachments).isValid());

    // A row whose folder is gone keeps what it showed.
    ASSERT_TRUE(m_pDb->setHint(m_sA1, QStringLiteral("Renamed")));
    ASSERT_TRUE(m_pDb->removeFolder(m_sA1, false));
    EXPECT_FALSE(m_pView->refreshItem(row(m_sA1)));
    EXPECT_EQ(row(m_sA1)->text(0), QStringLiteral("One"));
}

TEST_F(OutlineLoad, StatusTextCountsSiblingsAndLoadedChildrenUnderTheFixedClock)
{
    // Twelve siblings, n00 to n11, padded to two digits. The fifth, n04, becomes the parent of
    // three children, which gives the 12 and the 3 in the texts below.
    QString sParent;
    for (int i = 0; i < 12; ++i) {
        const QString s = addItem(*m_pDb, root(), QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 4)
            sParent = s;
    }
    for (int i = 0; i < 3; ++i)
        addItem(*m_pDb, sParent, QStringLiteral("c%1").arg(i));
    const QDateTime tNow(QDate(2024, 3, 5), QTime(14, 5, 30), Qt::UTC);
    // The fixed clock and the stored times come from the same tNow: n04 was modified "today" and
    // n00 two days earlier, on 3 March. A time on the current day is shown as hour and minute, an
    // earlier day as a short date.
    _CClock::_CFixed xClock(tNow.toLocalTime());
    ASSERT_TRUE(m_pDb->setModifyTime(m_pDb->getFolder(sParent), tNow.toSecsSinceEpoch()));
    ASSERT_TRUE(m_pDb->setModifyTime(m_pDb->getFolder(root() + QStringLiteral("n00/")),
                                     tNow.addDays(-2).toSecsSinceEpoch()));

    QSignalSpy xStatus(m_pView.get(), &QDbOutlineView::statusMsgChanged);
    m_pView->ensureChildItems(nullptr, false);
    // Without a current row the message is empty. The explicit call makes sure that the spy holds
    // a message to look at.
    m_pView->updateStatusMsg();
    EXPECT_EQ(xStatus.last().at(0).toString(), QString());

    QTreeWidgetItem* pParent = row(sParent);
    m_pView->setCurItem(pParent, false);
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Outline: 12, 14:05")); // children not loaded
    // Expanding loads the three children, and the message follows although the current row has not
    // changed.
    pParent->setExpanded(true);
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Outline: 12 / 3, 14:05"));
    m_pView->setCurItem(m_pView->topLevelItem(0), false);
    EXPECT_EQ(xStatus.last().at(0).toString(),
              QStringLiteral("Outline: 12, ") + QLocale().toString(QDate(2024, 3, 3), QLocale::ShortFormat));
}

TEST_F(OutlineLoad, PlainTooltipOnlyForAnElidedTitleAndEscaped)
{
    addItem(*m_pDb, root(), QStringLiteral("h"), QStringLiteral("<b>bold</b> & co"));
    m_pView->ensureChildItems(nullptr, false);
    // The option is global. The guard puts the old value back when the test ends, so that other
    // tests don't run with it changed.
    _CTempValueChange<bool> xPlain(&g_xOpt.m_bNavOutlineTooltipDetailed, false);
    QTreeWidgetItem* p = m_pView->topLevelItem(0);
    EXPECT_FALSE(p->data(0, Qt::ToolTipRole).isValid());
    // The elided mark is set by hand, so the test doesn't depend on column width or on painting.
    // With it the title appears as text: its own tags and the ampersand are escaped inside the
    // surrounding html.
    p->setData(0, QStyledItemDelegateInfoItem::RoleTitleElided, true);
    EXPECT_EQ(p->data(0, Qt::ToolTipRole).toString(),
              QStringLiteral("<html><body>&lt;b&gt;bold&lt;/b&gt; &amp; co</body></html>"));
    // Not in an outline: no tooltip at all.
    QTreeWidget xOther;
    // The row is owned by the plain tree once added, so it is not deleted here. Its data() has to
    // cope with a tree that is not an outline.
    auto* pForeign = new QDbOutlineView::_CTreeWidgetItem();
    xOther.addTopLevelItem(pForeign);
    EXPECT_FALSE(pForeign->data(0, Qt::ToolTipRole).isValid());
}

TEST_F(OutlineLoad, EditingStartsWithTheStoredTitleAndStoresWhatTheEditorHolds)
{
    fill();
    m_pView->ensureChildItems(nullptr, false);
    m_pView->m_bEditable = true;
    QSignalSpy xRenamed(m_pView.get(), &QDbOutlineView::infoItemRenamed);

    EXPECT_FALSE(m_pView->goEditMode(QString()));
    ASSERT_TRUE(m_pView->goEditMode(m_sA2)); // untitled: the editor is empty, not "...."
    auto* pEdit = m_pView->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->text(), QString());
    // Outer blanks are cut off and the inner run of blank, tab and blank becomes a single space,
    // giving "Two words" in both the database and the row.
    pEdit->setText(QStringLiteral("  Two \t words  "));
    QTest::keyClick(pEdit, Qt::Key_Return); // the delegate commits and closes queued
    // Waiting runs the event loop until the editor is really gone. Without it the next findChild
    // could return the old editor instead of the new one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_pView->findChild<QLineEdit*>() == nullptr; }, 2000));
    EXPECT_EQ(m_pDb->getHint(m_sA2), QStringLiteral("Two words"));
    EXPECT_EQ(row(m_sA2)->text(0), QStringLiteral("Two words"));
    ASSERT_EQ(xRenamed.count(), 1);
    EXPECT_EQ(xRenamed.at(0).at(0).toString(), m_sA2);

    // Blanks only keep the stored title, and the row shows it again.
    ASSERT_TRUE(m_pView->goEditMode(m_sA2));
    pEdit = m_pView->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->text(), QStringLiteral("Two words"));
    pEdit->setText(QStringLiteral("   "));
    QTest::keyClick(pEdit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_pView->findChild<QLineEdit*>() == nullptr; }, 2000));
    EXPECT_EQ(m_pDb->getHint(m_sA2), QStringLiteral("Two words"));
    EXPECT_EQ(row(m_sA2)->text(0), QStringLiteral("Two words"));
    // Still one signal, the one from the first edit: an edit that stores nothing must not announce
    // a rename.
    EXPECT_EQ(xRenamed.count(), 1);

    // Other columns, and rows whose folder is gone, are not edited.
    QString sText;
    bool bCancel = false;
    m_pView->onItemEditBegin(row(m_sA), 1, sText, bCancel);
    EXPECT_TRUE(bCancel);
    ASSERT_TRUE(m_pDb->removeFolder(m_sA1x, false));
    m_pView->onItemEditBegin(row(m_sA1x), 0, sText, bCancel);
    EXPECT_TRUE(bCancel);
}

TEST_F(OutlineLoad, CalendarEntriesIconsAndTheIconHueFollowTheDatabase)
{
    fill();
    ASSERT_TRUE(m_pDb->linkWithCalendar(m_sA1, QDate(2024, 5, 6), QDate(), 0, 0));
    m_pView->ensureChildItems(nullptr, false);
    QTreeWidgetItem* pA1 = row(m_sA1);
    const QVariant vCal = pA1->data(0, QStyledItemDelegateInfoItem::RoleCalendar);
    // Checked first because value() would silently return a default item if the role held another
    // type.
    ASSERT_TRUE(vCal.canConvert<_CCalendarItem>());
    EXPECT_EQ(vCal.value<_CCalendarItem>().m_dStart, QDate(2024, 5, 6));
    EXPECT_FALSE(row(m_sA2)->data(0, QStyledItemDelegateInfoItem::RoleCalendar).isValid());
    ASSERT_TRUE(m_pDb->unlinkWithCalendar(m_sA1));
    m_pView->refreshItem(pA1);
    EXPECT_FALSE(pA1->data(0, QStyledItemDelegateInfoItem::RoleCalendar).isValid());

    // A dark custom icon gives white text on its hue; a styled item ignores the hue.
    QImage xImage(32, 32, QImage::Format_RGB32);
    // A single dark blue over the whole image, so the icon's hue is clear and the text on it has
    // to be light.
    xImage.fill(QColor(20, 20, 120));
    const QString sImage = qs(m_xDir.file("dark.png"));
    ASSERT_TRUE(xImage.save(sImage));
    const qint64 nIcon = m_pDb->replaceCustomIcon(-1, sImage);
    ASSERT_GE(nIcon, 0);
    QTreeWidgetItem* pB = row(root() + "b/");
    // Both rows get the same icon, but only a1 is given a style later. That makes "b" the row that
    // takes the hue and a1 the one that must not.
    ASSERT_TRUE(m_pView->setItemIcon(pB, nIcon));
    ASSERT_TRUE(m_pView->setItemIcon(pA1, nIcon));
    EXPECT_FALSE(pB->icon(0).isNull());
    {
        // Limited to this block: at its end the option is restored, but the rows change only with
        // the next refreshInterface. The icon size drops to 0 as well, so that hidden icons leave
        // no gap.
        _CTempValueChange<bool> xNoIcons(&g_xOpt.m_bNavOutlineShowCustomIcons, false);
        m_pView->refreshInterface();
        EXPECT_TRUE(pB->icon(0).isNull());
        EXPECT_EQ(m_pView->iconSize(), QSize(0, 0));
    }
    m_pView->refreshInterface();
    EXPECT_EQ(m_pView->iconSize(), QSize(16, 16));
    EXPECT_FALSE(pB->icon(0).isNull());
    _CTextStyle xBold;
    xBold.m_bStyleSet = true;
    xBold.m_bBold = true;
    ASSERT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, m_sA1, xBold));
    // Switched on only after a1 has its style, so one refresh shows both outcomes.
    _CTempValueChange<bool> xHue(&g_xOpt.m_bNavOutlineIconHueAsBackground, true);
    m_pView->refreshInterface();
    EXPECT_EQ(pB->data(0, QStyledItemDelegateInfoItem::RoleTextColor).value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(pB->data(0, QStyledItemDelegateInfoItem::RoleBackColor).value<QColor>().isValid());
    // The hue affects colours only, the font stays unset.
    EXPECT_FALSE(pB->data(0, Qt::FontRole).isValid());
    // The style of a1 is just bold and sets no background, yet having a style is enough to keep
    // the hue away.
    EXPECT_FALSE(pA1->data(0, QStyledItemDelegateInfoItem::RoleBackColor).isValid());
}
