// Resting the pointer on the name of an info item or an attachment in the outline, the tag
// results, the attachment list and the relation list shows the database's HTML tooltip.
#include "panes/tests/ItemListsTestEnv.h"

#include "panes/QDbAttachmentList.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <functional>

using namespace panes_test;

namespace {
// Sends a tooltip help event to a row in each of five pane set-ups and compares the text that
// appears with the HTML the database builds for the same item or file. One item with an attachment
// and a link to a second item serves the whole table of cases. Each case makes its pane and hands
// back the row to hover; the loop owns and shows the pane, then calls hoverText. The tooltip is
// shared by the whole application, so it has to be gone before the next case and at the end of the
// test.
class ItemTooltips : public ItemListTest
{
protected:
    void TearDown() override
    {
        QToolTip::hideText();
        ItemListTest::TearDown();
    }
};

// The tooltip the view shows for a help event on the row's first cell.
QString hoverText(QTreeWidget& xView, QTreeWidgetItem* pRow)
{
    // The x comes from the header because the item's rectangle spans all columns, and its centre
    // could lie in another column than the first.
    const QPoint pt(xView.header()->sectionViewportPosition(0) + xView.columnWidth(0) / 2,
                    xView.visualItemRect(pRow).center().y());
    QHelpEvent xEvent(QEvent::ToolTip, pt, xView.viewport()->mapToGlobal(pt));
    QApplication::sendEvent(xView.viewport(), &xEvent);
    // A timeout yields a marker that can't equal an expected text, since those start with <html>,
    // so the failure message tells what happened.
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000))
        return QStringLiteral("<no tooltip>");
    return QToolTip::text();
}
} // namespace

TEST_F(ItemTooltips, HoveringANameShowsTheDatabasesHtmlTooltip)
{
    const QString sItem = addItem(*m_pDb, root(), QStringLiteral("a"), QStringLiteral("Alpha"));
    const QString sOther = addItem(*m_pDb, root(), QStringLiteral("b"), QStringLiteral("Beta"));
    const QString sFile =
        addFile(sItem, QStringLiteral("n.txt"), "plain words\nsecond line", QStringLiteral("a note"));
    ASSERT_TRUE(m_pDb->makeItemLink(sItem, sOther));
    _CDbItem& xDb = *m_pDb;

    struct Case
    {
        const char* pszPane;
        // The pane (owned by the caller) and the row to hover.
        std::function<std::pair<QTreeWidget*, QTreeWidgetItem*>()> fnMake;
        QString sExpected;
    };
    const Case vCases[] = {
        {"outline",
         [&] {
             auto* p = new QDbOutlineView(nullptr, &xDb, false);
             p->ensureChildItems(nullptr, false);
             return std::make_pair<QTreeWidget*, QTreeWidgetItem*>(p, p->itemOf(sItem, true));
         },
         xDb.getTooltipForInfoItem(sItem, QString())},
        {"tag results",
         [&] {
             auto* p = new QDbTagResList(nullptr, &xDb, true);
             p->loadInfoItems({sOther});
             return std::make_pair<QTreeWidget*, QTreeWidgetItem*>(p, p->itemOf(sOther));
         },
         xDb.getTooltipForInfoItem(sOther, QString())},
        {"attachments",
         [&] {
             auto* p = new QDbAttachmentList(nullptr, &xDb, false, true);
             // The item's path is set first, so that the reload lists the files of that item.
             p->m_sQsfPath = sItem;
             p->reloadItems(false);
             return std::make_pair<QTreeWidget*, QTreeWidgetItem*>(p, p->itemOf(QStringLiteral("n.txt")));
         },
         xDb.getTooltipForAttachment(sFile, QString())},
        {"relation attachment",
         [&] {
             auto* p = new QDbRelationList(nullptr, &xDb);
             p->m_sQsfPath = sItem;
             p->reloadAttachments(false);
             // With no such row, value(0) gives null, which the check in the loop reports instead
             // of a crash.
             return std::make_pair<QTreeWidget*, QTreeWidgetItem*>(
                 p, p->listItemsByType(QDbRelationList::_Attachment).value(0));
         },
         xDb.getTooltipForAttachment(sFile, QString())},
        {"relation item link",
         [&] {
             auto* p = new QDbRelationList(nullptr, &xDb);
             p->m_sQsfPath = sItem;
             p->reloadItemLinks();
             return std::make_pair<QTreeWidget*, QTreeWidgetItem*>(
                 p, p->listItemsByType(QDbRelationList::_ItemLink).value(0));
         },
         xDb.getTooltipForInfoItem(sOther, QString())},
    };
    for (const Case& c : vCases) {
        ASSERT_TRUE(c.sExpected.startsWith(QStringLiteral("<html>")))
            << c.pszPane << " " << qPrintable(c.sExpected);
        auto xMade = c.fnMake();
        // Ownership is taken before the row is checked, because a failing ASSERT returns at once
        // and would leak the pane.
        std::unique_ptr<QTreeWidget> pView(xMade.first);
        ASSERT_TRUE(xMade.second) << c.pszPane;
        showWidget(*pView);
        EXPECT_EQ(hoverText(*pView, xMade.second), c.sExpected) << c.pszPane;
        // Qt hides the tooltip with a delay. Without the wait, the next hoverText would find the
        // old one still visible and return its text.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
}
