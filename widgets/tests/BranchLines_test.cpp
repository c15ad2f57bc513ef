// Branch connector lines and expand/collapse images of the tree branch-line style.
#include "widgets/QStyleTreeWidgetBranchLines.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/tests/ViewTestUtil.h"

#include <QPainter>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

using namespace view_test;

namespace {

// Paints the branch area of a tree into an image and probes single pixels for the line colour or
// the colour of an expand image. The fixture shows a tree with three top-level items; branchRect()
// gives an item's cell and paint() draws one branch primitive there with the state flags a test
// chooses, without installing the style on the tree. The last test instead installs the style and
// grabs a real paint. Settings and icons are shared globals, so resetViewSettings() must run
// before each test changes them, and this red has to match the line colour in effect after it.
const QColor s_clrLine(255, 0, 0);

class BranchLinesTest : public ::testing::Test
{
protected:
    // The tree must be shown and laid out before visualItemRect() gives usable rows. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        resetViewSettings();
        m_pTree = new QTreeWidgetEx;
        m_pTree->resize(300, 300);
        for (int i = 0; i < 3; ++i)
            m_vTop << new QTreeWidgetItem(m_pTree, QStringList(QStringLiteral("Item %1").arg(i)));
        m_pTree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pTree));
    }
    // Deleting the tree deletes its items too, so m_vTop holds plain pointers that must not be
    // deleted again.
    void TearDown() override { delete m_pTree; }

    // The branch area of a top-level item: left of its cell, over the row's height.
    QRect branchRect(QTreeWidgetItem* pItem, int nWidth = 21) const
    {
        const QRect rc = m_pTree->visualItemRect(pItem);
        return QRect(0, rc.top(), nWidth, rc.height());
    }

    QImage paint(const QRect& rc, QStyle::State st) const
    {
        QStyleTreeWidgetBranchLines xStyle(m_pTree);
        // The image covers the whole viewport, so the pixels tested have the same coordinates as
        // the item rectangles, and strokes that leave the cell can be seen too.
        QImage img = whiteImage(m_pTree->viewport()->width(), m_pTree->viewport()->height());
        QPainter p(&img);
        QStyleOption opt;
        opt.rect = rc;
        opt.state = st;
        xStyle.drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &p, m_pTree);
        return img;
    }

    QTreeWidgetEx* m_pTree = nullptr;
    QList<QTreeWidgetItem*> m_vTop;
};

} // namespace

TEST_F(BranchLinesTest, LinesSitOnTheCentreLinesByItemKind)
{
    struct
    {
        const char* pszCase;
        int iItem;
        QStyle::State st;
        // Whether the line colour is expected at the top edge, at the bottom edge, at the right
        // edge on the centre row, and at the right edge one row lower.
        bool bUpper, bLower, bRight, bRightLower;
    } vCases[] = {
        // first top-level item with siblings: down from the centre and to the right
        {"first", 0, QStyle::State_Item | QStyle::State_Sibling, false, true, true, false},
        // middle item: full vertical, horizontal one pixel lower
        {"ordinary", 1, QStyle::State_Item | QStyle::State_Sibling, true, true, false, true},
        // last item: up from the centre to above the cell, and to the right
        {"last", 2, QStyle::State_Item, true, false, true, false},
        // an ancestor level: vertical only
        {"ancestor", 1, QStyle::State_Sibling, true, true, false, false},
    };
    for (const auto& c : vCases) {
        const QRect rc = branchRect(m_vTop.at(c.iItem));
        // QRect::right() is left + width - 1, so the 21-pixel cell runs from 0 to 20 and cx is 10.
        const int cx = (rc.left() + rc.right()) / 2, cy = (rc.top() + rc.bottom()) / 2;
        const QImage img = paint(rc, c.st);
        EXPECT_EQ(near(at(img, cx, rc.top()), s_clrLine), c.bUpper) << c.pszCase;
        EXPECT_EQ(near(at(img, cx, rc.bottom()), s_clrLine), c.bLower) << c.pszCase;
        EXPECT_EQ(near(at(img, rc.right(), cy), s_clrLine), c.bRight) << c.pszCase;
        EXPECT_EQ(near(at(img, rc.right(), cy + 1), s_clrLine), c.bRightLower) << c.pszCase;
        EXPECT_FALSE(near(at(img, rc.left(), cy), s_clrLine)) << c.pszCase; // nothing left of the centre
    }
    // the last item's vertical stroke reaches one pixel above its cell
    const QRect rcLast = branchRect(m_vTop.at(2));
    const QImage img = paint(rcLast, QStyle::State_Item);
    EXPECT_TRUE(near(at(img, (rcLast.left() + rcLast.right()) / 2, rcLast.top() - 1), s_clrLine));
}

TEST_F(BranchLinesTest, SingleItemAndUnusableSettingsDrawNoLines)
{
    struct
    {
        const char* pszCase;
        QString sColor;
        int nWidth;
        int nStyle;
        bool bSingle;
    } vCases[] = {
        {"custom dash pen", QStringLiteral("red"), 0, 6, false},
        {"no pen", QStringLiteral("red"), 0, 0, false},
        {"negative width", QStringLiteral("red"), -1, 1, false},
        {"no colour", QStringLiteral("not-a-colour"), 0, 1, false},
        {"single item", QStringLiteral("red"), 0, 1, true}, // last: it removes the others
    };
    for (const auto& c : vCases) {
        // Each case writes all three settings, so nothing carries over from the case before.
        g_xOpt.m_sAppUITreeLineColor = c.sColor;
        g_xOpt.m_nAppUITreeLineWidth = c.nWidth;
        g_xOpt.m_nAppUITreeLinePenStyle = c.nStyle;
        // Deleting an item also takes it out of the tree, which leaves item 0 alone. The paint
        // below still passes State_Sibling, so the missing lines must follow from the tree's
        // contents, not from the flag.
        if (c.bSingle) {
            delete m_vTop.takeLast();
            delete m_vTop.takeLast();
        }
        const QRect rc = branchRect(m_vTop.at(0));
        const QImage img = paint(rc, QStyle::State_Item | QStyle::State_Sibling);
        // The area is widened by one row above and below, because a stroke may reach past its
        // cell.
        EXPECT_FALSE(anyNear(img, rc.adjusted(0, -1, 0, 1), s_clrLine, 60)) << c.pszCase;
        // bSingle doubles as the expected value: the single-item case has usable settings, so
        // lines count as enabled even though none are drawn.
        EXPECT_EQ(QStyleTreeWidgetBranchLines::linesEnabled(), c.bSingle) << c.pszCase;
    }
}

TEST_F(BranchLinesTest, IndicatorSizeFollowsBadgeZoomAndNeverShrinksABitmap)
{
    struct
    {
        // The expected side is badge * zoom / 100, truncated, or the bitmap's side if that is
        // larger: 12 at 150 asks for 18, which beats a 16-pixel bitmap but not a 24-pixel one. A
        // bitmap of 0 stands for a null icon.
        int nBadge, nZoom, nBitmap, nExpected;
    } vCases[] = {
        {12, 150, 24, 24}, // asks for 18, the 24-pixel-only bitmap stays 24
        {12, 150, 16, 18},
        {16, 100, 8, 16},
        {10, 125, 0, 12}, // truncated 12.5
    };
    for (const auto& c : vCases) {
        g_xOpt.m_nAppUIIconSizeBadge = c.nBadge;
        g_xOpt.m_nAppUIIconSizeZoomLevel = c.nZoom;
        const QIcon xIcon = c.nBitmap > 0 ? solidIcon(Qt::blue, c.nBitmap, c.nBitmap) : QIcon();
        EXPECT_EQ(QStyleTreeWidgetBranchLines::indicatorSizeOf(xIcon), QSize(c.nExpected, c.nExpected))
            << c.nBadge << " " << c.nZoom << " " << c.nBitmap;
    }
}

TEST_F(BranchLinesTest, ExpandImageIsCentredOnTheElbowAndIconSizeIsTheLargest)
{
    EXPECT_EQ(QStyleTreeWidgetBranchLines::iconSize(), QSize(0, 0));
    commonIcons().m_icoBranchExpand = solidIcon(QColor(0, 0, 255), 24, 24);
    commonIcons().m_icoBranchCollapse = solidIcon(QColor(0, 200, 0), 16, 30);
    // Width and height are maximised separately: 24x24 and 16x30 give 24x30, the size of neither
    // icon.
    EXPECT_EQ(QStyleTreeWidgetBranchLines::iconSize(), QSize(24, 30));

    g_xOpt.m_nAppUIIconSizeBadge = 12;
    g_xOpt.m_nAppUIIconSizeZoomLevel = 150;
    new QTreeWidgetItem(m_vTop.at(1), QStringList(QStringLiteral("child")));
    // A 41-pixel cell runs from 0 to 40 with its centre at 20, leaving room for the whole 24-pixel
    // image, which covers 8 to 31.
    const QRect rc = branchRect(m_vTop.at(1), 41);
    const int cx = (rc.left() + rc.right()) / 2, cy = (rc.top() + rc.bottom()) / 2;
    const QColor clrBlue(0, 0, 255);

    const QImage img = paint(rc, QStyle::State_Item | QStyle::State_Sibling | QStyle::State_Children);
    // Offsets -12 to +11 make 24 pixels; -13 and +12 are the first ones outside.
    EXPECT_TRUE(near(at(img, cx - 12, cy - 12), clrBlue)); // drawn at 24, top-left at the centre minus half
    EXPECT_TRUE(near(at(img, cx + 11, cy + 11), clrBlue));
    EXPECT_FALSE(near(at(img, cx - 13, cy), clrBlue));
    EXPECT_FALSE(near(at(img, cx + 12, cy), clrBlue));

    // State_Open switches to the collapse image, which is green here.
    const QImage imgOpen =
        paint(rc, QStyle::State_Item | QStyle::State_Sibling | QStyle::State_Children | QStyle::State_Open);
    EXPECT_TRUE(near(at(imgOpen, cx, cy), QColor(0, 200, 0)));
    // The item still has its child, but without State_Children no image is drawn: the flag
    // decides.
    const QImage imgLeaf = paint(rc, QStyle::State_Item | QStyle::State_Sibling);
    EXPECT_FALSE(anyNear(imgLeaf, rc, clrBlue, 30));
}

TEST(BranchLinesOnATree, RealPaintDrawsLinesInTheBranchArea)
{
    resetViewSettings();
    QTreeWidgetEx* pTree = nullptr;
    QStyleTreeWidgetBranchLines* pStyle = nullptr;
    {
        pTree = new QTreeWidgetEx;
        pStyle = new QStyleTreeWidgetBranchLines(pTree);
        // QWidget::setStyle() does not take ownership, so the test has to delete the style itself.
        pTree->setStyle(pStyle);
        pTree->resize(300, 200);
        auto* pA = new QTreeWidgetItem(pTree, QStringList(QStringLiteral("A")));
        new QTreeWidgetItem(pA, QStringList(QStringLiteral("A1")));
        new QTreeWidgetItem(pA, QStringList(QStringLiteral("A2")));
        new QTreeWidgetItem(pTree, QStringList(QStringLiteral("B")));
        pTree->expandAll();
        pTree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pTree));
    }
    const QImage img = pTree->viewport()->grab().toImage();
    QTreeWidgetItem* pA1 = pTree->topLevelItem(0)->child(0);
    const QRect rc = pTree->visualItemRect(pA1);
    // A1's own branch cell lies one indentation left of its text
    const int nInd = pTree->indentation();
    // With an indentation of 20, A1's text starts at 40, its own branch cell spans 20 to 39 and
    // the ancestor cell below spans 0 to 19.
    const QRect rcBranch(rc.left() - nInd, rc.top(), nInd, rc.height());
    EXPECT_TRUE(anyNear(img, rcBranch, s_clrLine, 60));
    // A's ancestor level beside A1 (A has the sibling B below): a vertical line
    const QRect rcAncestor(rc.left() - 2 * nInd, rc.top(), nInd, rc.height());
    EXPECT_TRUE(anyNear(img, rcAncestor, s_clrLine, 60));
    // The tree is detached from the style and deleted first, so it cannot call a destroyed style
    // while it is torn down.
    pTree->setStyle(nullptr);
    delete pTree;
    delete pStyle;
}
