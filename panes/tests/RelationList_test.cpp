// The relation list: its groups and rows, what rows show, tooltips, sorting, the selection
// queries, status texts, activation, lazy loading, removing and renaming entries, dragging
// attachments out and dropping files in.
#include "panes/tests/ItemListsTestEnv.h"

#include "model/DbTableOps.h"
#include "model/DragStamp.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/RelationItemData.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace panes_test;
using _CAnswer = _CUiResponder::_CAnswer;
using R = QDbRelationList;

namespace {
// These four marks stand in front of a row's title: directly linked item, item linked through
// another one, item that points at the current one, and the current item among the members of a
// label or thread.
const QString kRight = QString(QChar(0x2192)) + QLatin1Char(' ');
const QString kIndirect = QString(QChar(0x21B3)) + QLatin1Char(' ');
const QString kSymLink = QString(QChar(0x21E4)) + QLatin1Char(' ');
const QString kSelf = QString(QChar(0x2714)) + QLatin1Char(' ');

// The fixture builds one small database seen from item x. x links to y and y to z, so y is a
// direct link of x and z an indirect one; s is a symbolic link to x. The list starts with bare
// groups, and reloadAll() fills them, so a test can change options or files first.
class RelationList : public ItemListTest
{
protected:
    void SetUp() override
    {
        ItemListTest::SetUp();
        m_sX = addItem(*m_pDb, root(), QStringLiteral("x"), QStringLiteral("Cur"));
        m_sY = addItem(*m_pDb, root(), QStringLiteral("y"), QStringLiteral("Why"));
        // z has no title, so its link row shows "...." in the expectations below.
        m_sZ = addItem(*m_pDb, root(), QStringLiteral("z"));
        m_sS = addItem(*m_pDb, root(), QStringLiteral("s"), QStringLiteral("Link"));
        // Its row appears only when attachments are reloaded with the reveal flag set. Together
        // with the trashed old.txt this explains why a normal reload gives three rows out of five
        // added files.
        addFile(m_sX, QStringLiteral("_~_~_notes.html"), "<p>n</p>");
        // The sizes matter later: 1024, 2048 and 0 bytes give the size cells, the sort order and
        // the packed ratios that other tests expect.
        addFile(m_sX, QStringLiteral("a.txt"), QByteArray(1024, 'a'), QStringLiteral("first file"));
        addFile(m_sX, QStringLiteral("b.png"), QByteArray(2048, 'b'));
        addFile(m_sX, QStringLiteral("c.dat"), QByteArray());
        ASSERT_TRUE(m_pDb->trashFile(addFile(m_sX, QStringLiteral("old.txt"), "o"), true));
        for (const char* psz : {"Work", "Home"})
            ASSERT_FALSE(m_pDb->createLabel(QStringLiteral("/"), QString::fromLatin1(psz), -1).isEmpty());
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), m_sX));
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), m_sY));
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Home"), m_sX));
        ASSERT_TRUE(m_pDb->makeItemLink(m_sX, m_sY));
        ASSERT_TRUE(m_pDb->makeItemLink(m_sY, m_sZ));
        ASSERT_TRUE(m_pDb->makeSymLink(m_sS, m_sX));
        // x belongs to t1 and t2, y only to t1. So t1 has two members, and only t1 can show both
        // the current item and another one.
        _CDbTableOps::updateThreadListWith(*m_pDb, m_sX, QStringLiteral("[[t1, t2]]"));
        _CDbTableOps::updateThreadListWith(*m_pDb, m_sY, QStringLiteral("[[t1]]"));
        m_pList = std::make_unique<R>(nullptr, m_pDb.get());
    }
    void TearDown() override
    {
        // The list was built on a raw pointer to the database, so it is destroyed before the base
        // class takes its own state down. The reset does nothing if SetUp() stopped before
        // creating the list.
        m_pList.reset();
        ItemListTest::TearDown();
    }
    void reloadAll(bool bReveal = false)
    {
        // The path has to be set before the reloads, as none of them is told which item to show.
        // Only the attachments take the reveal flag.
        m_pList->m_sQsfPath = m_sX;
        m_pList->reloadProperties();
        m_pList->reloadAttachments(bReveal);
        m_pList->reloadLabels();
        m_pList->reloadItemLinks();
        m_pList->reloadSymbolicLinks();
        m_pList->reloadThreads();
        m_pList->autoResizeColumns();
    }
    // Column 0 of the rows directly below a group, in tree order, so comparing the result also
    // checks the order. A group that is not found gives an empty list, just like a group without
    // rows.
    QStringList texts(int nGroup) const
    {
        QStringList v;
        const QTreeWidgetItem* p = m_pList->groupItemOf(nGroup);
        for (int i = 0; p && i < p->childCount(); ++i)
            v << p->child(i)->text(0);
        return v;
    }
    // A row is found by its shown text or by its stored name. Link rows need the second way: they
    // show a mark and a title, while tests look them up by item path such as m_sY. The first match
    // wins, and nullptr comes back if there is none, so callers must be sure of the row or check
    // it.
    QTreeWidgetItem* row(int nKind, const QString& sText) const
    {
        for (QTreeWidgetItem* p : m_pList->listItemsByType(nKind)) {
            if (p->text(0) == sText || m_pList->itemDataOf(p).sName == sText)
                return p;
        }
        return nullptr;
    }
    QString status()
    {
        QSignalSpy x(m_pList.get(), &R::statusMsgChanged);
        m_pList->updateStatusMsg();
        return x.isEmpty() ? QStringLiteral("<none>") : x.takeLast().at(0).toString();
    }
    // Replaces the whole selection. The rows must not be null, since each pointer is used
    // unchecked.
    void select(std::initializer_list<QTreeWidgetItem*> v)
    {
        m_pList->clearSelection();
        for (QTreeWidgetItem* p : v)
            p->setSelected(true);
    }
    QString localFile(const char* pszName, const QByteArray& xData)
    {
        const QString s = qs(m_xDir.file(pszName));
        QFile f(s);
        // A fatal assertion cannot be used here because the function returns a value. The file is
        // closed when f goes out of scope, so its content is on disk before the caller uses the
        // path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xData);
        return s;
    }
    QString m_sX, m_sY, m_sZ, m_sS;
    std::unique_ptr<R> m_pList;
};
} // namespace

TEST_F(RelationList, NewPaneShowsFiveExpandedEmptyUnselectableGroups)
{
    ASSERT_EQ(m_pList->topLevelItemCount(), 5);
    const QStringList vCaptions{"Attachments", "Labels", "Item Links", "Symbolic Links", "Threads"};
    const int vKinds[] = {R::_GroupAttachments, R::_GroupLabels, R::_GroupItemLinks, R::_GroupSymLinks,
                          R::_GroupThreads};
    for (int i = 0; i < 5; ++i) {
        QTreeWidgetItem* p = m_pList->topLevelItem(i);
        EXPECT_EQ(p->type(), vKinds[i]);
        EXPECT_EQ(p->text(0), vCaptions.at(i));
        EXPECT_TRUE(p->isExpanded());
        EXPECT_EQ(p->childCount(), 0);
        // Group headings cannot be selected, so selection counts and removals deal with real rows
        // only.
        EXPECT_FALSE(p->flags() & Qt::ItemIsSelectable);
        EXPECT_TRUE(p->isFirstColumnSpanned());
    }
    // An empty list of groups stands for all groups: the same call returns 10 in the next test,
    // once rows are loaded.
    EXPECT_EQ(m_pList->countOfSubItemsAtLevel1(QList<int>()), 0);
    EXPECT_EQ(R::groupOf(R::_LabeledItem), R::_Label);
    EXPECT_EQ(R::nameOf(R::_Attachment), QStringLiteral("***"));
    // With nothing selected the status falls back to this fixed text.
    EXPECT_EQ(status(), QStringLiteral("Relation List"));
}

TEST_F(RelationList, ReloadsFillEveryGroupOnceWithItsMarks)
{
    reloadAll();
    reloadAll(); // a second reload leaves one set of rows
    EXPECT_EQ(m_pList->topLevelItem(0)->text(0), QStringLiteral("Attachments (3)"));
    EXPECT_EQ(texts(R::_GroupAttachments), (QStringList{"a.txt", "b.png", "c.dat"}));
    EXPECT_EQ(m_pList->topLevelItem(1)->text(0), QStringLiteral("Labels (2)"));
    QStringList vLabels = texts(R::_GroupLabels);
    // Sorted before comparing, so this test does not depend on the order in which labels are
    // listed.
    vLabels.sort();
    EXPECT_EQ(vLabels, (QStringList{"Home", "Work"}));
    EXPECT_EQ(texts(R::_GroupItemLinks), (QStringList{kRight + "Why", kIndirect + "...."}));
    // Two link rows are shown, but only y counts as a direct link; z is reached through y.
    ASSERT_EQ(m_pList->m_vDirectLinks.size(), 1u);
    EXPECT_EQ(texts(R::_GroupSymLinks), (QStringList{kSymLink + "Link"}));
    EXPECT_EQ(texts(R::_GroupThreads), (QStringList{"[[ t1 ]]", "[[ t2 ]]"}));
    // Only rows directly below the groups count. The placeholder children under labels and threads
    // do not add to the sum of 10.
    EXPECT_EQ(m_pList->countOfSubItemsAtLevel1(QList<int>()), 3 + 2 + 2 + 1 + 2);
    // Label and thread rows are expandable before anything is loaded under them.
    QTreeWidgetItem* pWork = row(R::_Label, QStringLiteral("Work"));
    ASSERT_TRUE(pWork);
    ASSERT_EQ(pWork->childCount(), 1);
    EXPECT_EQ(pWork->child(0)->type(), R::_Placeholder);
    EXPECT_FALSE(pWork->isExpanded());
    EXPECT_EQ(pWork->text(1), QStringLiteral("2")); // its member count
    // The label's colour reaches the widgets' relation delegate through the converter.
    const _CRelationItemData xChip = pWork->data(0, Qt::UserRole).value<_CRelationItemData>();
    // The generic value stored in the cell must convert to the delegate's own type. Kind, text and
    // colour are checked one by one because a failed conversion would only yield a default object.
    EXPECT_EQ(xChip.m_nType, R::_Label);
    EXPECT_EQ(xChip.m_sText, QStringLiteral("Work"));
    EXPECT_TRUE(xChip.m_clr.isValid());

    m_pList->reloadAttachments(true);
    EXPECT_EQ(texts(R::_GroupAttachments), (QStringList{"_~_~_notes.html", "a.txt", "b.png", "c.dat"}));
    g_xOpt.m_bRelationListShowIndirectLinks = false;
    m_pList->reloadItemLinks();
    EXPECT_EQ(texts(R::_GroupItemLinks), (QStringList{kRight + "Why"}));
    // A title picture made of blanks counts as not set, so the default form "[[ t1 ]]" is used.
    // With "Thread: %1" the name replaces the %1 and gives "Thread: t1".
    g_xOpt.m_sRelationListThreadTitlePicture = QStringLiteral("   ");
    m_pList->reloadThreads();
    EXPECT_EQ(texts(R::_GroupThreads).first(), QStringLiteral("[[ t1 ]]"));
    g_xOpt.m_sRelationListThreadTitlePicture = QStringLiteral("Thread: %1");
    m_pList->reloadThreads();
    EXPECT_EQ(texts(R::_GroupThreads).first(), QStringLiteral("Thread: t1"));
    // The shown text is now "Thread: t1", so this lookup succeeds through the stored name. The
    // count is 2 because x and y are both in t1.
    EXPECT_EQ(row(R::_Thread, QStringLiteral("t1"))->text(1), QStringLiteral("2"));
}

TEST_F(RelationList, LabelAndThreadMembersLoadOnceOnExpansionInIdOrder)
{
    reloadAll();
    // Capturing starts after the reload, so the log lines counted below come from expanding rows.
    tarnel_test::LogCapture xLog;
    QTreeWidgetItem* pWork = row(R::_Label, QStringLiteral("Work"));
    pWork->setExpanded(true);
    // Expanding swaps the single placeholder for the real members: one child before, x and y
    // after. x carries the check mark because it is the item the list is showing.
    ASSERT_EQ(pWork->childCount(), 2);
    EXPECT_EQ(pWork->child(0)->type(), R::_LabeledItem);
    EXPECT_EQ(pWork->child(0)->text(0), kSelf + QStringLiteral("Cur"));
    EXPECT_EQ(pWork->child(1)->text(0), QStringLiteral("Why"));
    EXPECT_EQ(xLog.count(QStringLiteral("D Load labelled items: <Work> nItems=2")), 1);
    pWork->setExpanded(false);
    // The second expansion must find the members already there. Loading again would write a second
    // log line or double the children.
    pWork->setExpanded(true);
    EXPECT_EQ(pWork->childCount(), 2);
    EXPECT_EQ(xLog.starting(QStringLiteral("D Load labelled items:")).size(), 1);

    QTreeWidgetItem* pT1 = row(R::_Thread, QStringLiteral("t1"));
    pT1->setExpanded(true);
    ASSERT_EQ(pT1->childCount(), 2);
    EXPECT_EQ(pT1->child(0)->text(0), kSelf + QStringLiteral("Cur"));
    EXPECT_EQ(xLog.count(QStringLiteral("D Load threaded items: <t1> nItems=2")), 1);

    // With auto-loading on, a reload expands and loads label rows at once.
    g_xOpt.m_bRelationListAutoLoadLabelledItems = true;
    m_pList->reloadLabels();
    // The reload builds new label rows, so the row is looked up again rather than using the
    // pointer from before.
    pWork = row(R::_Label, QStringLiteral("Work"));
    EXPECT_TRUE(pWork->isExpanded());
    EXPECT_EQ(pWork->child(0)->type(), R::_LabeledItem);
}

TEST_F(RelationList, RowDataTooltipsAndSortingThatKeepsTheGroups)
{
    FakeQsf5 xFake(FakeQsf5::Fake);
    ASSERT_TRUE(xFake.ok());
    // Tells the fake that 1024 bytes pack to 512, which is where the "50%" in the size tooltip
    // comes from. It has to be in place before the tooltip is asked for.
    xFake.setPacked(1024, 512);
    reloadAll();
    QTreeWidgetItem* pA = row(R::_Attachment, QStringLiteral("a.txt"));
    QTreeWidgetItem* pC = row(R::_Attachment, QStringLiteral("c.dat"));
    EXPECT_EQ(pA->text(1), QStringLiteral("1.0 KiB"));
    // An empty file leaves the size cell blank, yet its detailed tooltip still states the zero.
    EXPECT_TRUE(pC->text(1).isEmpty()); // a zero-byte file
    // The cell keeps the exact byte count beside the rounded text, so 1024 can be read back from
    // "1.0 KiB".
    EXPECT_EQ(pA->data(1, Qt::UserRole).toULongLong(), 1024u);
    EXPECT_EQ(pA->data(1, Qt::ToolTipRole).toString(),
              QStringLiteral("1,024  %1  512 Bytes (50% %2)").arg(QChar(0x2192)).arg(QChar(0x2193)));
    EXPECT_TRUE(pC->data(1, Qt::ToolTipRole).toString().startsWith(QStringLiteral("0 ")));
    EXPECT_EQ(pA->data(2, Qt::ToolTipRole).toString(),
              QDateTime::fromSecsSinceEpoch(m_pDb->getModifyTime(m_sX + "a.txt"))
                  .toString(Qt::DefaultLocaleLongDate));
    EXPECT_TRUE(m_pList->getTooltipForRelationItem(m_pList->topLevelItem(0), 0).isEmpty()); // groups
    // Without detailed tooltips a cell shows its text; an empty cell none.
    g_xOpt.m_bRelationListTooltipDetailed = false;
    // The switch takes effect without a reload, so tooltips are worked out when asked for and not
    // stored with the row.
    EXPECT_TRUE(pA->data(1, Qt::ToolTipRole).toString().contains(QStringLiteral("1.0 KiB")));
    EXPECT_FALSE(pC->data(1, Qt::ToolTipRole).isValid());

    // The first click on the size header turns sorting on in ascending order: 0, 1024, 2048 bytes.
    m_pList->onHeaderSectionClicked(1);
    EXPECT_TRUE(m_pList->isSortingEnabled());
    EXPECT_EQ(texts(R::_GroupAttachments), (QStringList{"c.dat", "a.txt", "b.png"}));
    const int vGroups[] = {R::_GroupAttachments, R::_GroupLabels, R::_GroupItemLinks, R::_GroupSymLinks,
                           R::_GroupThreads};
    // The tree sorts its top-level items along with their children, so the groups need a rule of
    // their own to stay in place. It must hold for descending order as well, where the tree
    // reverses the comparison; the check after the next sort covers that.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_pList->topLevelItem(i)->type(), vGroups[i]);
    m_pList->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(texts(R::_GroupAttachments), (QStringList{"b.png", "a.txt", "c.dat"}));
    EXPECT_EQ(m_pList->topLevelItem(0)->type(), R::_GroupAttachments);
    // A double-click restores the natural order.
    m_pList->onHeaderSectionDoubleClicked(1);
    EXPECT_FALSE(m_pList->isSortingEnabled());
    EXPECT_EQ(texts(R::_GroupAttachments), (QStringList{"a.txt", "b.png", "c.dat"}));

    // A shortcut to a missing local file shows "-" and has no size or date of its own.
    ASSERT_GT(
        m_pDb->createFileShortcut(m_sX + QStringLiteral("gone.url"), qs(m_xDir.file("missing.bin")), false),
        0);
    m_pList->reloadAttachments(false);
    QTreeWidgetItem* pGone = row(R::_Attachment, QStringLiteral("gone.url"));
    ASSERT_TRUE(pGone);
    EXPECT_EQ(pGone->text(1), QStringLiteral("-"));
    EXPECT_EQ(pGone->text(2), QStringLiteral("-"));
    // The raw size is 0 and not the size of the shortcut entry itself, and the tooltip is empty
    // where a real empty file would say "0 ".
    EXPECT_EQ(pGone->data(1, Qt::UserRole).toULongLong(), 0u);
    EXPECT_TRUE(m_pList->getTooltipForRelationItem(pGone, 1).isEmpty());
}

TEST_F(RelationList, SelectionQueriesFollowTheirListRules)
{
    reloadAll();
    QTreeWidgetItem* pA = row(R::_Attachment, QStringLiteral("a.txt"));
    QTreeWidgetItem* pB = row(R::_Attachment, QStringLiteral("b.png"));
    QTreeWidgetItem* pWork = row(R::_Label, QStringLiteral("Work"));
    select({pA});
    EXPECT_EQ(m_pList->curItemData().sName, QStringLiteral("a.txt"));
    // Asking for a kind that the selected row does not have yields data with iType -1, which is
    // how callers recognise "no current row".
    EXPECT_EQ(m_pList->curItemData(R::_Label).iType, -1);
    EXPECT_EQ(m_pList->curQsfFn(), m_sX + QStringLiteral("a.txt"));
    select({pA, pB});
    // The single-row queries answer only for exactly one selected row; with two there is no
    // current one, so path and data are both empty.
    EXPECT_TRUE(m_pList->curQsfFn().isEmpty());
    EXPECT_EQ(m_pList->curItemData().iType, -1);
    QStringList v{QStringLiteral("old")};
    EXPECT_EQ(m_pList->getSelectedItems(v, R::_Attachment), 2); // replaced, not appended
    EXPECT_EQ(v, (QStringList{"a.txt", "b.png"}));
    QStringList vFull{QStringLiteral("kept")};
    // The flag changes two things. With true, full paths are appended and "kept" survives, giving
    // three entries; with false the list is replaced by the two bare names.
    EXPECT_EQ(m_pList->getSelectedAttachments(vFull, true), 3);
    EXPECT_EQ(vFull.last(), m_sX + QStringLiteral("b.png"));
    QStringList vNames{QStringLiteral("dropped")};
    EXPECT_EQ(m_pList->getSelectedAttachments(vNames, false), 2);
    select({pWork});
    // Only an attachment has a file path to offer, so a selected label leaves this empty.
    EXPECT_TRUE(m_pList->curQsfFn().isEmpty());
    EXPECT_EQ(m_pList->curItemData(R::_Label).sName, QStringLiteral("Work"));

    // Inverting with one attachment selected touches the attachments only.
    select({pA});
    m_pList->invertSelection();
    EXPECT_FALSE(pA->isSelected());
    EXPECT_TRUE(pB->isSelected());
    EXPECT_TRUE(row(R::_Attachment, QStringLiteral("c.dat"))->isSelected());
    EXPECT_FALSE(pWork->isSelected());
    select({pWork});
    // The selected row's kind sets the scope: one selected label extends to both labels and leaves
    // the attachments alone.
    m_pList->selectAllItems();
    EXPECT_EQ(m_pList->countOfSelectedItems(R::_Label), 2);
    EXPECT_EQ(m_pList->countOfSelectedItems(R::_Attachment), 0);
    m_pList->clearSelection();
    // With nothing selected there is no kind to limit the inversion, so it reaches rows of several
    // groups at once.
    m_pList->invertSelection();
    EXPECT_EQ(m_pList->countOfSelectedItems(R::_Attachment), 3);
    EXPECT_EQ(m_pList->countOfSelectedItems(R::_Thread), 2);

    EXPECT_TRUE(m_pList->highlightFile(QStringLiteral("b.png")));
    EXPECT_EQ(m_pList->currentItem(), pB);
    // The name must match in letter case here, unlike the check for existing names when renaming,
    // where "B.PNG" collides with "b.png".
    EXPECT_FALSE(m_pList->highlightFile(QStringLiteral("B.png")));
}

TEST_F(RelationList, StatusTextsDescribeTheSelection)
{
    addFile(m_sX, QStringLiteral("d.dat"), "d");
    addFile(m_sX, QStringLiteral("e.dat"), "e");
    ASSERT_GT(
        m_pDb->createShortcut(m_sX + QStringLiteral("web.url"), QStringLiteral("https://example.org/a%20b")),
        0);
    FakeQsf5 xFake(FakeQsf5::Fake);
    // Both sizes need a packed value for the ratio below: 1024 + 2048 = 3072 bytes are 3.0KiB,
    // packed 512 + 1024 = 1536, which is 50.0%.
    xFake.setPacked(2048, 1024);
    xFake.setPacked(1024, 512);
    reloadAll();
    // Three files from the fixture, the two small ones and the web shortcut make the total of 6
    // used in the next status text.
    ASSERT_EQ(m_pList->countOfSubItemsAtLevel1(R::_GroupAttachments), 6);
    select({row(R::_Attachment, "a.txt"), row(R::_Attachment, "b.png")});
    EXPECT_EQ(status(), QStringLiteral("Attachments: 2/6  3.0KiB  50.0%"));
    select({row(R::_Label, "Work"), row(R::_ItemLink, m_sY)});
    // A selection across several kinds lists each one as selected/total, without sizes.
    EXPECT_EQ(status(), QStringLiteral("Labels: 1/2  Item Links: 1/2"));
    select({row(R::_Attachment, "a.txt")});
    // A single attachment is named by its description if it has one, and by its file name
    // otherwise, as d.dat shows. Only the start is compared; what follows the size is left open.
    EXPECT_TRUE(status().startsWith(QStringLiteral("first file  1.0KiB  ")));
    select({row(R::_Attachment, "d.dat")});
    EXPECT_TRUE(status().startsWith(QStringLiteral("d.dat  1Bytes  ")));
    select({row(R::_Attachment, "web.url")});
    // The shortcut's address is shown readably: the "%20" turns into a space.
    EXPECT_EQ(status(), QStringLiteral("https://example.org/a b"));
    select({row(R::_SymLink, m_sS)});
    // Reads from the linking item's title to the title of the item it points at.
    EXPECT_EQ(status(), QStringLiteral("Link %1 Cur").arg(QChar(0x2799)));
    select({row(R::_Label, "Work")});
    EXPECT_EQ(status(), QStringLiteral("Work (2)"));
    select({row(R::_Thread, "t1")});
    EXPECT_EQ(status(), QStringLiteral("t1 (2)"));
    select({row(R::_ItemLink, m_sY)});
    EXPECT_TRUE(status().startsWith(QStringLiteral("Why  ")));
}

TEST_F(RelationList, DoubleClicksSignalPerKindAndGroupsToggle)
{
    reloadAll();
    // Added by hand because a comma separates names in a thread list, so "a,b" could not come from
    // the database text as one thread.
    m_pList->addSubItem({QStringLiteral("a,b")}, R::_Thread);
    showWidget(*m_pList);
    QSignalSpy xAtt(m_pList.get(), &R::attachmentDoubleClicked);
    QSignalSpy xLabel(m_pList.get(), &R::labelDoubleClicked);
    QSignalSpy xLink(m_pList.get(), &R::itemLinkDoubleClicked);
    QSignalSpy xSym(m_pList.get(), &R::symLinkDoubleClicked);
    QSignalSpy xThread(m_pList.get(), &R::threadDoubleClicked);
    auto dclick = [this](QTreeWidgetItem* p) {
        // The row must be inside the viewport, or the click at its centre would miss it.
        m_pList->scrollToItem(p);
        QTest::mouseDClick(m_pList->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(*m_pList, p));
    };
    dclick(row(R::_Attachment, "b.png"));
    dclick(row(R::_Label, "Home"));
    dclick(row(R::_ItemLink, m_sZ));
    dclick(row(R::_SymLink, m_sS));
    dclick(row(R::_Thread, "a,b"));
    ASSERT_EQ(xAtt.count(), 1);
    // The signal carries the full path in the database, not the name shown in the row.
    EXPECT_EQ(xAtt.at(0).at(0).toString(), m_sX + QStringLiteral("b.png"));
    EXPECT_EQ(xLabel.count(), 1);
    EXPECT_EQ(xLink.count(), 1);
    EXPECT_EQ(xSym.count(), 1);
    ASSERT_EQ(xThread.count(), 1);
    // The comma in the thread name is replaced by " | " before the name is handed on, so receivers
    // do not see it as two names.
    EXPECT_EQ(xThread.at(0).at(0).toString(), QStringLiteral("a | b"));
    QTreeWidgetItem* pGroup = m_pList->topLevelItem(1);
    dclick(pGroup);
    // A group heading has nothing to open, so the double-click collapses it and no label signal is
    // added to the count.
    EXPECT_FALSE(pGroup->isExpanded());
    EXPECT_EQ(xLabel.count(), 1);

    // The signal is overloaded, so the cast picks the version that takes the row kind.
    QSignalSpy xMenu(m_pList.get(), static_cast<void (R::*)(int)>(&R::itemContextMenuRequest));
    m_pList->onItemContextMenuRequest(nullptr);
    m_pList->onItemContextMenuRequest(row(R::_Attachment, "b.png"));
    ASSERT_EQ(xMenu.count(), 2);
    // A request without a row is still reported, with -1 as its kind.
    EXPECT_EQ(xMenu.at(0).at(0).toInt(), -1);
    EXPECT_EQ(xMenu.at(1).at(0).toInt(), R::_Attachment);
}

TEST_F(RelationList, TrashItemsAsksInBlocksHonoursVetoesAndWarnsOfIndirectLinks)
{
    reloadAll();
    QSignalSpy xTrashed(m_pList.get(), &R::attachmentTrashed);
    QSignalSpy xUnlabel(m_pList.get(), &R::unlabelDone);
    QSignalSpy xUnlink(m_pList.get(), &R::unlinkDone);
    // Receivers veto through the reference parameter. The connection is direct within one thread,
    // so the flag is set before the emit returns and the list can read it for that file.
    QObject::connect(m_pList.get(), &R::attachmentAboutToTrash,
                     [](const QString& s, bool& bCancel) { bCancel = s.endsWith(QLatin1String("b.png")); });
    _CUiResponder::_CScope xUi;
    m_pList->trashItems(); // nothing selected
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    select({row(R::_Attachment, "a.txt"), row(R::_Attachment, "b.png"), row(R::_Label, "Home"),
            row(R::_Label, "Work"), row(R::_Thread, "t1")});
    // Answers are queued before the call that opens the box, since that call returns only after
    // the box has closed.
    _CUiResponder::push(_CAnswer::button(0x400000));
    m_pList->trashItems();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    // Each kind has its own block, headed by a blank line. The selected thread is not mentioned,
    // because threads are not removed from here.
    QStringList vExpected{"Removing the selected entries; Proceed?",
                          "",
                          "Attachments:",
                          "    a.txt",
                          "    b.png",
                          "",
                          "Labels:"};
    for (const QTreeWidgetItem* p : m_pList->listItemsByType(R::_Label))
        vExpected << "    " + p->text(0); // in tree order
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines, vExpected);
    EXPECT_EQ(texts(R::_GroupAttachments).size(), 3); // cancelled: nothing changed

    // Rows are held by kind and name across the box: a reload while it is open changes
    // nothing of what goes.
    _CUiResponder::push(_CAnswer::interact([this](QDialog* pBox) {
        // The reload replaces the rows while the question is open. Row pointers taken before it
        // would be dangling once the answer arrives.
        reloadAll();
        for (QAbstractButton* p : pBox->findChildren<QAbstractButton*>()) {
            if (p->property("nBtnID").toInt() == 0x4000) {
                p->click();
                break;
            }
        }
    }));
    m_pList->trashItems();
    EXPECT_EQ(texts(R::_GroupAttachments), (QStringList{"b.png", "c.dat"})); // b.png vetoed
    EXPECT_EQ(m_pList->topLevelItem(0)->text(0), QStringLiteral("Attachments (2)"));
    // An emptied group shows its plain caption instead of a count of zero.
    EXPECT_EQ(m_pList->topLevelItem(1)->text(0), QStringLiteral("Labels"));
    EXPECT_EQ(texts(R::_GroupThreads).size(), 2); // threads are never removed
    ASSERT_EQ(xTrashed.count(), 1);
    // The veto holds back the signal as well: only a.txt is reported, though two attachments were
    // selected.
    EXPECT_EQ(xTrashed.at(0).at(0).toString(), m_sX + QStringLiteral("a.txt"));
    EXPECT_EQ(xUnlabel.count(), 2);
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("Work"), m_sX));

    // Only a thread selected: no question, nothing removed.
    const int nShown = _CUiResponder::shown().size();
    select({row(R::_Thread, "t2")});
    m_pList->trashItems();
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);

    // The indirect link cannot be removed: its row stays and a warning names it.
    g_xOpt.m_bAppPromptOnAttachmentsDeletion = false;
    select({row(R::_ItemLink, m_sZ)});
    _CUiResponder::push(_CAnswer::button(0x400));
    m_pList->trashItems();
    EXPECT_EQ(xUnlink.count(), 0);
    EXPECT_EQ(texts(R::_GroupItemLinks).size(), 2);
    ASSERT_EQ(_CUiResponder::shown().size(), nShown + 1);
    EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Warning"));
    EXPECT_EQ(_CUiResponder::shown().last().vLines,
              (QStringList{"Cannot unlink the following items that are indirectly linked.", "", "", "...."}));
    select({row(R::_ItemLink, m_sY)});
    m_pList->trashItems();
    EXPECT_EQ(xUnlink.count(), 1);
    // Only the selected row is taken out. The row of z stays at this point, although x reached z
    // through y.
    EXPECT_EQ(texts(R::_GroupItemLinks), QStringList{kIndirect + "...."});
    EXPECT_EQ(m_pList->topLevelItem(2)->text(0), QStringLiteral("Item Links (1)"));
    EXPECT_EQ(_CUiResponder::shown().size(), nShown + 1);
    // Each queued answer was used, so no expected box failed to appear.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(RelationList, ReadOnlyDatabaseIsNeverChanged)
{
    // The list keeps a pointer to the database it was built with, so it goes before the reopening
    // and a new one is made on the new database.
    m_pList.reset();
    reopen(true);
    m_pList = std::make_unique<R>(nullptr, m_pDb.get());
    reloadAll();
    showWidget(*m_pList);
    // With the question switched off, it is not an unanswered box that keeps the rows; the removal
    // itself has to stop.
    g_xOpt.m_bAppPromptOnAttachmentsDeletion = false;
    select({row(R::_Attachment, "a.txt"), row(R::_Label, "Work")});
    QSignalSpy xAbout(m_pList.get(), &R::attachmentAboutToTrash);
    m_pList->trashItems();
    // The refusal comes before any receiver is asked, so nobody prepares for a removal that will
    // not happen.
    EXPECT_EQ(xAbout.count(), 0);
    EXPECT_EQ(texts(R::_GroupAttachments).size(), 3);
    // False means that no editor opened. A refused name in a writable database gives true, because
    // there the editor did open.
    EXPECT_FALSE(renameInPlace(*m_pList, row(R::_Attachment, "a.txt"), QStringLiteral("n.txt")));
    m_pList->setDragDropEnabled(true);
    EXPECT_FALSE(dragOut(*m_pList, row(R::_Attachment, "a.txt")).bStarted);
    QMimeData xFile;
    xFile.setUrls({QUrl::fromLocalFile(localFile("f.txt", "f"))});
    EXPECT_FALSE(dragOver(*m_pList, xFile, centreOf(*m_pList, m_pList->topLevelItem(0)), Qt::NoModifier)
                     .bEnterAccepted);
}

TEST_F(RelationList, RenameTableAndSuccess)
{
    reloadAll();
    showWidget(*m_pList);
    // Registers an outside copy that belongs to a.txt. The rename must carry this entry along, or
    // changes to the copy would lead back to a path that no longer exists; the peer lookup after
    // the rename checks it.
    m_pDb->m_xExternOpens.add(m_sX + QStringLiteral("a.txt"), qs(m_xDir.file("copy.txt")), false);
    QSignalSpy xRenamed(m_pList.get(), &R::attachmentRenamed);
    QSignalSpy xStatus(m_pList.get(), &R::statusMsgChanged);
    _CUiResponder::_CScope xUi;
    const struct
    {
        const char* pszName;
        const char* pszKind;
        QStringList vLines;
    } vRefused[] = {
        {"  a.txt  ", "", {}},
        {"   ", "Warning", {"Attachment file name can not be empty.", ""}},
        {"x:y",
         "Warning",
         {"Invalid attachment name input.", "", "x:y", "",
          "The attachment file name does not accept the following characters:", "\\ / : * ? \" < > |"}},
        {"b.png", "Warning", {"The attachment file name already exists.", "", "b.png"}},
        {"B.PNG", "Warning", {"The attachment file name already exists.", "", "B.PNG"}},
    };
    for (const auto& c : vRefused) {
        const int nShown = _CUiResponder::shown().size();
        // An answer is queued only when a box is expected. A spare one would stay in the queue and
        // be taken by a later case.
        if (!c.vLines.isEmpty())
            _CUiResponder::push(_CAnswer::button(0x400));
        ASSERT_TRUE(renameInPlace(*m_pList, row(R::_Attachment, "a.txt"), QString::fromUtf8(c.pszName)));
        ASSERT_TRUE(row(R::_Attachment, "a.txt")) << c.pszName;
        // After a refusal the cell must show the old name again and not the text typed into the
        // editor.
        EXPECT_EQ(row(R::_Attachment, "a.txt")->text(0), QStringLiteral("a.txt")) << c.pszName;
        EXPECT_EQ(_CUiResponder::shown().size(), nShown + (c.vLines.isEmpty() ? 0 : 1)) << c.pszName;
        if (!c.vLines.isEmpty()) {
            EXPECT_EQ(_CUiResponder::shown().last().sKind, QString::fromLatin1(c.pszKind));
            EXPECT_EQ(_CUiResponder::shown().last().vLines, c.vLines) << c.pszName;
        }
    }
    {
        // The block limits the fake's lifetime: renames fail only inside it, so the real rename
        // below can succeed. This failure shows up as "Critical", not "Warning", and names both
        // the old and the new name.
        FakeQsf5 xFake(FakeQsf5::Fake);
        xFake.failRenames(true);
        _CUiResponder::push(_CAnswer::button(0x400));
        ASSERT_TRUE(renameInPlace(*m_pList, row(R::_Attachment, "a.txt"), QStringLiteral("n.txt")));
        EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Critical"));
        EXPECT_EQ(_CUiResponder::shown().last().vLines,
                  (QStringList{"Failed to rename the attachment file.", "", "a.txt", "-> n.txt"}));
    }
    // Neither the refused names nor the failed rename may have told receivers about a new name.
    EXPECT_EQ(xRenamed.count(), 0);

    xStatus.clear();
    ASSERT_TRUE(renameInPlace(*m_pList, row(R::_Attachment, "a.txt"), QStringLiteral(" n.txt ")));
    ASSERT_EQ(xRenamed.count(), 1);
    EXPECT_EQ(xRenamed.at(0).at(0).toString(), m_sX + QStringLiteral("a.txt"));
    EXPECT_EQ(xRenamed.at(0).at(1).toString(), m_sX + QStringLiteral("n.txt"));
    QTreeWidgetItem* pN = row(R::_Attachment, "n.txt");
    ASSERT_TRUE(pN);
    EXPECT_EQ(pN->text(0), QStringLiteral("n.txt"));
    EXPECT_TRUE(m_pDb->isFile(m_sX + QStringLiteral("n.txt")));
    EXPECT_GE(xStatus.count(), 1);
    EXPECT_EQ(m_pDb->m_xExternOpens.peerOf(qs(m_xDir.file("copy.txt"))), m_sX + QStringLiteral("n.txt"));

    // A change of letter case only renames the attachment (the name found is its own).
    const int nShownBefore = _CUiResponder::shown().size();
    ASSERT_TRUE(renameInPlace(*m_pList, pN, QStringLiteral("N.txt")));
    EXPECT_EQ(_CUiResponder::shown().size(), nShownBefore);
    ASSERT_EQ(xRenamed.count(), 2);
    // The lookup by "n.txt" still finds the entry and returns the name as now written, so names
    // are found regardless of case but stored as typed.
    EXPECT_EQ(m_pDb->getName(m_sX + QStringLiteral("n.txt")), QStringLiteral("N.txt"));
    pN = row(R::_Attachment, "N.txt");
    ASSERT_TRUE(pN);

    // Other columns and other rows never open an editor.
    EXPECT_FALSE(m_pList->QTreeWidgetEx::goEditMode(pN, 1));
    EXPECT_FALSE(m_pList->QTreeWidgetEx::goEditMode(row(R::_Label, "Work"), 0));
    tarnel_test::LogCapture xLog;
    m_pList->delAttachmentsPermanently();
    // The call does nothing but log that it is unsupported; the attachment is still there
    // afterwards.
    EXPECT_EQ(xLog.count(QStringLiteral("delAttachmentsPermanently: <Unsupported>")), 1);
    EXPECT_TRUE(m_pDb->isFile(m_sX + QStringLiteral("N.txt")));
}

TEST_F(RelationList, DragOutTakesExistingAttachmentRowsOnly)
{
    reloadAll();
    m_pList->setDragDropEnabled(true);
    showWidget(*m_pList);
    QTreeWidgetItem* pA = row(R::_Attachment, "a.txt");
    select({pA, row(R::_Attachment, "b.png"), row(R::_Label, "Work")});
    // The row of b.png stays selected while its file is gone. The drag must look into the database
    // and not rely on the rows, so only a.txt travels; the selected label is left out too.
    ASSERT_TRUE(m_pDb->removeFile(m_sX + QStringLiteral("b.png"), true)); // gone meanwhile
    const CapturedDrag x = dragOut(*m_pList, pA);
    ASSERT_TRUE(x.bStarted);
    EXPECT_EQ(x.vFormats,
              (QStringList{"text/plain", "text/html", "text/uri-list", "application/kvx-attachments"}));
    EXPECT_EQ(QString::fromUtf8(x.mData.value(_CDragStamp::attachmentsFormat())),
              m_sX + QStringLiteral("a.txt"));
    EXPECT_EQ(x.sText, QStringLiteral("a.txt"));
    // The option is checked at each drag, so switching it off works at once although dragging was
    // enabled on the widget earlier.
    g_xOpt.m_bRelationListDragDrop = false;
    EXPECT_FALSE(dragOut(*m_pList, pA).bStarted);
}

TEST_F(RelationList, DropsTakeOutsideFilesAndImageDataByTheModifierRule)
{
    reloadAll();
    showWidget(*m_pList);
    const QString s1 = localFile("one.txt", "1");
    QSignalSpy xAdd(m_pList.get(), &R::addAttachments);
    QSignalSpy xLinks(m_pList.get(), &R::addShortcuts);
    QSignalSpy xImages(m_pList.get(), &R::keepImageDataAsAttachment);
    // All drops are aimed at the heading of the attachments group. The receiving item is x, which
    // reloadAll() made the current one.
    const QPoint pt = centreOf(*m_pList, m_pList->topLevelItem(0));
    QMimeData xFile;
    xFile.setUrls({QUrl::fromLocalFile(s1)});

    // The drag offers every action (and proposes its own); no modifier means attachments.
    const Qt::DropActions nAll = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    DropResult r = dragOver(*m_pList, xFile, pt, Qt::NoModifier, true, nAll);
    EXPECT_TRUE(r.bMoveAccepted);
    // The list sets the action itself instead of taking the proposed one, so the drag source
    // learns that its files are copied and not moved.
    EXPECT_EQ(r.nMoveAction, Qt::CopyAction);
    EXPECT_EQ(r.nDropAction, Qt::CopyAction);
    ASSERT_EQ(xAdd.count(), 1);
    EXPECT_EQ(xAdd.at(0).at(0).toString(), m_sX);
    EXPECT_EQ(xAdd.at(0).at(1).toStringList(), QStringList{s1});
    r = dragOver(*m_pList, xFile, pt, Qt::AltModifier, true, nAll);
    // Alt turns the same files into shortcuts, reported through a different signal and with the
    // link action.
    EXPECT_EQ(r.nDropAction, Qt::LinkAction);
    EXPECT_EQ(xLinks.count(), 1);
    r = dragOver(*m_pList, xFile, pt, Qt::ShiftModifier);
    EXPECT_FALSE(r.bMoveAccepted);
    EXPECT_FALSE(r.bDropAccepted);
    // The Shift drop was refused, so the total stays at the one attachment and the one shortcut
    // from before.
    EXPECT_EQ(xAdd.count() + xLinks.count(), 2);

    // A folder, and the outline's own drag (its links are database hyperlinks), are refused.
    QMimeData xFolder;
    // An empty file name gives the path of the test directory itself, which serves as the folder.
    xFolder.setUrls({QUrl::fromLocalFile(qs(m_xDir.file("")))});
    EXPECT_FALSE(dragOver(*m_pList, xFolder, pt, Qt::NoModifier, false).bMoveAccepted);
    QMimeData xItems;
    xItems.setData(_CDragStamp::infoItemsFormat(), m_sY.toUtf8());
    xItems.setUrls(
        {QUrl(m_pDb->makeHyperlinkOfQsfEntry(m_pDb->dbFilePath(), m_sY, QString(), "Why", false))});
    // The stamp marks the drag as coming from this database. It carries links as well, so without
    // a check for its origin or format they could pass for files dropped from outside.
    _CDragStamp::stamp(xItems, *m_pDb);
    r = dragOver(*m_pList, xItems, pt, Qt::NoModifier);
    EXPECT_FALSE(r.bMoveAccepted);
    EXPECT_FALSE(r.bDropAccepted);

    QMimeData xImage;
    const QString sImg = QStringLiteral("data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=");
    const QString sPng = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    xImage.setUrls({QUrl(sPng), QUrl(sImg)});
    r = dragOver(*m_pList, xImage, pt, Qt::NoModifier);
    EXPECT_TRUE(r.bDropAccepted);
    ASSERT_EQ(xImages.count(), 1);
    // Each link is judged separately: the PNG is taken although the SVG beside it is dropped.
    EXPECT_EQ(xImages.at(0).at(0).toStringList(), QStringList{sPng}); // "svg+xml" is no image type name
    // Image data goes through its own signal only and is not reported as a dropped file as well.
    EXPECT_EQ(xAdd.count(), 1);
}
