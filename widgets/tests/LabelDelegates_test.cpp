// Label tree, relation list, label chip and month cell delegates.
#include "core/Clock.h"
#include "widgets/LabelDispAttr.h"
#include "widgets/QStyledItemDelegateAppliedLabel.h"
#include "widgets/QStyledItemDelegateCalendarCell.h"
#include "widgets/QStyledItemDelegateLabelItem.h"
#include "widgets/QStyledItemDelegateRelationItem.h"
#include "widgets/QTableCalendarMonthBase.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/RelationItemData.h"
#include "widgets/tests/ViewTestUtil.h"

#include <QPainter>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace view_test;

namespace {

// Renders item delegates into white off-screen images and compares single pixels, small areas and
// size hints with computed values. The tree fixture shows one real row, so the style option and
// the model index come from a laid-out view; the calendar tests use a table whose selected, marked
// and hovered dates are set by hand. Display options live in the global g_xOpt, which tests change
// freely, so each test starts by resetting them. Where a delegate should add nothing, its picture
// is compared with that of a plain QStyledItemDelegate.
class LabelTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetViewSettings();
        m_pTree = new QTreeWidgetEx;
        m_pTree->setIconSize(QSize(16, 16));
        m_pTree->setRootIsDecorated(false);
        m_pTree->resize(300, 200);
        m_pItem = new QTreeWidgetItem(m_pTree, QStringList(QStringLiteral("Label")));
        m_pTree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pTree));
    }
    // The item goes with the tree. Delegates are locals of the test body, so they are gone before
    // this runs.
    void TearDown() override { delete m_pTree; }

    // The state is assigned after initFrom and replaces what that call found, so window activity
    // and focus cannot change the picture; a test sees just the flags it passes in.
    QStyleOptionViewItem option(QStyle::State st = QStyle::State_None) const
    {
        QStyleOptionViewItem opt;
        opt.initFrom(m_pTree);
        opt.widget = m_pTree;
        opt.rect = m_pTree->visualItemRect(m_pItem);
        opt.state = QStyle::State_Enabled | st;
        opt.font = m_pTree->font();
        return opt;
    }
    QModelIndex index() const { return m_pTree->model()->index(0, 0); }
    // The image has the size of the viewport, so a position from visualItemRect can be used
    // directly as a pixel position in the result.
    QImage paint(const QStyledItemDelegate& xDelegate, QStyle::State st = QStyle::State_None) const
    {
        QImage img = whiteImage(m_pTree->viewport()->width(), m_pTree->viewport()->height());
        QPainter p(&img);
        xDelegate.paint(&p, option(st), index());
        return img;
    }

    // Created in SetUp and deleted in TearDown.
    QTreeWidgetEx* m_pTree = nullptr;
    // Belongs to the tree, so it must not be deleted separately.
    QTreeWidgetItem* m_pItem = nullptr;
};

// A month table with fixed answers for the cell delegate.
class FakeMonth : public QTableCalendarMonthBase
{
public:
    FakeMonth()
    {
        setRowCount(2);
        setColumnCount(2);
    }
    // The date comes from the item's UserRole data; an item without it gives an invalid QDate. The
    // item itself must not be null.
    QDate dateOfItem(QTableWidgetItem* pItem) const override { return pItem->data(Qt::UserRole).toDate(); }
    bool isDateSelected(const QDate& d) const override { return m_vSelected.contains(d); }
    bool isDateMarked(const QDate& d) const override { return m_vMarked.contains(d); }
    QDate dragOverDate() const override { return m_dHover; }

    // Tests insert dates here to steer the two queries above; both sets start empty, so no day is
    // selected or marked.
    QSet<QDate> m_vSelected, m_vMarked;
    // Invalid by default, which means that no day is being dragged over.
    QDate m_dHover;
};

} // namespace

TEST(LabelChipColour, ClampsDefaultsAndOpacity)
{
    resetViewSettings();
    // The lower limit works on the colour as a whole, not per channel: (100, 150, 255) keeps its
    // red of 100 although Qt::darkGray has 128, while (120, 0, 0) is replaced by (128, 128, 128).
    struct
    {
        const char* pszCase;
        QColor clrIn, clrOut;
    } vCases[] = {
        {"invalid takes the default", QColor(), QColor(230, 230, 230)},
        {"black is raised to dark gray", QColor(Qt::black), QColor(Qt::darkGray)},
        {"dark red is darker than dark gray", QColor(120, 0, 0), QColor(Qt::darkGray)},
        {"light colour kept", QColor(100, 150, 255), QColor(100, 150, 255)},
    };
    for (const auto& c : vCases) {
        const QColor clr = QStyledItemDelegateLabelItem::chipColorOf(c.clrIn);
        // rgb() leaves the alpha out, so the opacity needs its own check on the next line.
        EXPECT_EQ(clr.rgb(), c.clrOut.rgb()) << c.pszCase;
        EXPECT_EQ(clr.alpha(), 100) << c.pszCase;
    }
    // With the background switched off, even a usable colour must come back fully transparent.
    g_xOpt.m_bNavLabelShowBackColor = false;
    EXPECT_EQ(QStyledItemDelegateLabelItem::chipColorOf(QColor(100, 150, 255)), QColor(Qt::transparent));
}

TEST_F(LabelTreeTest, LabelRowSizeAndPainting)
{
    QStyledItemDelegateLabelItem xDelegate(m_pTree);
    QStyledItemDelegate xBase;
    const QSize szBase = xBase.sizeHint(option(), index());
    // The height is the base height - 4 + 2 x padding: padding 0 gives - 4, and padding 3 gives -
    // 4 + 6 = + 2.
    g_xOpt.m_nNavLabelItemPadding = 0;
    EXPECT_EQ(xDelegate.sizeHint(option(), index()), QSize(szBase.width(), szBase.height() - 4));
    g_xOpt.m_nNavLabelItemPadding = 3;
    EXPECT_EQ(xDelegate.sizeHint(option(), index()).height(), szBase.height() + 2);

    // background colour as a translucent rounded box; the name in the text area
    m_pItem->setData(0, Qt::BackgroundRole, QColor(0, 0, 255));
    // The probe sits 3 pixels from the right edge, far from the short name. Blue at alpha 100 over
    // white leaves 255 - 100 = 155 in red and green.
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    QImage img = paint(xDelegate);
    EXPECT_TRUE(near(at(img, rc.right() - 3, (rc.top() + rc.bottom()) / 2), QColor(155, 155, 255), 30));
    EXPECT_TRUE(anyNear(img, QRect(rc.left() + 6, rc.top(), 60, rc.height()), QColor(Qt::black), 100));

    // hovered, unselected: the base paints the text, the delegate adds no second one
    m_pItem->setData(0, Qt::BackgroundRole, QVariant());
    const QImage imgHover = paint(xDelegate, QStyle::State_MouseOver);
    // The reference uses the same option and index, so the two images can be compared for exact
    // equality; text drawn twice would show as darker edges.
    QImage imgBase = whiteImage(img.width(), img.height());
    {
        QPainter p(&imgBase);
        QStyleOptionViewItem opt = option(QStyle::State_MouseOver);
        xBase.paint(&p, opt, index());
    }
    EXPECT_EQ(imgHover, imgBase);
}

TEST_F(LabelTreeTest, CheckBoxAndEditorPlacement)
{
    QStyledItemDelegateLabelItem xDelegate(m_pTree);
    // The row needs both the flag and a check state before a check box is drawn.
    m_pItem->setFlags(m_pItem->flags() | Qt::ItemIsUserCheckable);
    m_pItem->setCheckState(0, Qt::Checked);
    m_pItem->setData(0, Qt::DecorationRole, solidIcon(QColor(0, 150, 0), 16, 16));
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    // The indicator width depends on the style, so the positions below are computed from it
    // instead of being fixed.
    const int nInd = m_pTree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_pTree);
    const QImage img = paint(xDelegate);
    // the check box first, then the icon after it
    EXPECT_FALSE(
        anyNear(img, QRect(rc.left() + 3, rc.top() + 1, nInd, rc.height() - 1), QColor(0, 150, 0), 20));
    EXPECT_TRUE(
        anyNear(img, QRect(rc.left() + 3, rc.top() + 1, nInd, rc.height() - 1), QColor(Qt::black), 140));
    // For an indicator 16 wide the icon is expected from rc.left() + 25, and the probe 8 further
    // on hits the middle of the 16 pixel icon.
    const int xIcon = rc.left() + nInd + 6 + 3;
    EXPECT_TRUE(near(at(img, xIcon + 8, (rc.top() + rc.bottom()) / 2), QColor(0, 150, 0), 20));

    QWidget xEditor;
    xDelegate.updateEditorGeometry(&xEditor, option(), index());
    // With rc.left() 0 and an indicator 16 wide, x is 16 + 3 + 16 + 3 = 38 and the editor starts
    // at 44. Its width makes it end one pixel before rc.right().
    const int x = rc.left() + nInd + 3 + 16 + 3;
    EXPECT_EQ(xEditor.geometry(), QRect(x + 6, rc.top(), rc.right() - x - 6, rc.height()));
}

TEST_F(LabelTreeTest, RelationRowsOtherThanAppliedLabelsLookLikeTheBase)
{
    QStyledItemDelegateRelationItem xDelegate(m_pTree);
    QStyledItemDelegate xBase;
    // One reference serves all three cases, because the plain delegate does not draw what is
    // stored under UserRole. The selected state brings the highlight into the comparison too.
    const QImage imgBase = paint(xBase, QStyle::State_Selected);
    struct
    {
        const char* pszCase;
        int nType;
        QString sText;
    } vCases[] = {{"plain row", -1, QStringLiteral("x")},
                  {"item link row", 1001, QStringLiteral("Label")},
                  {"applied label without text", _CRelationItemData::TypeAppliedLabel, QString()}};
    for (const auto& c : vCases) {
        _CRelationItemData x;
        x.m_nType = c.nType;
        x.m_sText = c.sText;
        // Every case carries a colour, so a chip painted by mistake would show up as a difference.
        x.m_clr = QColor(100, 150, 255);
        m_pItem->setData(0, Qt::UserRole, QVariant::fromValue(x));
        EXPECT_EQ(paint(xDelegate, QStyle::State_Selected), imgBase) << c.pszCase;
    }
}

// The chip colour is blended over white: red is 255 - 155 x 100 / 255, about 194, and green about
// 214, which the tolerance of 25 covers. The outline is one pixel wide, so rc.left() + 6 is black
// and rc.left() + 7 already lies inside the chip.
TEST_F(LabelTreeTest, AppliedLabelRowIsAChipOrBareText)
{
    QStyledItemDelegateRelationItem xDelegate(m_pTree);
    _CRelationItemData x;
    x.m_nType = _CRelationItemData::TypeAppliedLabel;
    x.m_sText = QStringLiteral("Label");
    x.m_clr = QColor(100, 150, 255);
    m_pItem->setData(0, Qt::UserRole, QVariant::fromValue(x));
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    const int cy = (rc.top() + rc.bottom()) / 2;
    // chip from x + 6 (no icon): its inside shows the chip colour at alpha 100
    QImage img = paint(xDelegate);
    EXPECT_TRUE(near(at(img, rc.left() + 7, cy), QColor(193, 213, 255), 25));
    EXPECT_TRUE(near(at(img, rc.left() + 6, cy), QColor(Qt::black), 60)); // black outline
    // Without the back colour the outline must vanish along with the fill, while the name is still
    // drawn.
    g_xOpt.m_bNavLabelShowBackColor = false;
    img = paint(xDelegate);
    EXPECT_TRUE(near(at(img, rc.left() + 6, cy), QColor(Qt::white), 5));
    EXPECT_TRUE(anyNear(img, QRect(rc.left() + 6, rc.top(), 60, rc.height()), QColor(Qt::black), 100));
}

TEST_F(LabelTreeTest, AppliedLabelListSizeHint)
{
    QStyledItemDelegateAppliedLabel xDelegate(m_pTree);
    QStyledItemDelegate xBase;
    // An empty list still reserves 4 pixels of width, and the height stays that of the base.
    m_pItem->setData(0, Qt::UserRole, QVariant::fromValue(QList<_CLabelDispAttr>()));
    const QSize szBase = xBase.sizeHint(option(), index());
    EXPECT_EQ(xDelegate.sizeHint(option(), index()), QSize(4, szBase.height()));

    // The second label has no colour and a slash in its name; the expected width measures that
    // name whole.
    const QList<_CLabelDispAttr> vLabels{{QStringLiteral("alpha"), QColor(Qt::yellow)},
                                         {QStringLiteral("beta/gamma"), QColor()}};
    m_pItem->setData(0, Qt::UserRole, QVariant::fromValue(vLabels));
    const QFontMetrics fm(m_pTree->font());
    const QSize sz = xDelegate.sizeHint(option(), index());
    // Each chip takes its text width + 6, on top of the 4 for the row. Texts 30 and 70 wide would
    // give 4 + 36 + 76 = 116.
    const int nExpected = 4 + fm.boundingRect(QRect(), Qt::AlignCenter, QStringLiteral("alpha")).width() + 6 +
                          fm.boundingRect(QRect(), Qt::AlignCenter, QStringLiteral("beta/gamma")).width() + 6;
    EXPECT_NEAR(sz.width(), nExpected, 2);
    EXPECT_GE(sz.height(), fm.height() + 6);
}

TEST_F(LabelTreeTest, AppliedLabelChipsInARow)
{
    QStyledItemDelegateAppliedLabel xDelegate(m_pTree);
    const QList<_CLabelDispAttr> vLabels{{QStringLiteral("aa"), QColor(100, 150, 255)},
                                         {QStringLiteral("bb"), QColor()}};
    m_pItem->setData(0, Qt::UserRole, QVariant::fromValue(vLabels));
    // The row's own text is cleared, so dark pixels found further down come from the chip names.
    m_pItem->setText(0, QString());
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    const int cy = (rc.top() + rc.bottom()) / 2;
    // Measured with the same boundingRect call as in the size hint test, since the place of the
    // second chip depends on this width.
    const int tw =
        QFontMetrics(m_pTree->font()).boundingRect(QRect(), Qt::AlignCenter, QStringLiteral("aa")).width();
    QImage img = paint(xDelegate);
    EXPECT_TRUE(near(at(img, rc.left() + 3, cy), QColor(193, 213, 255), 25)); // first chip, its colour
    // the second label has no colour: the default chip colour (230 gray at alpha 100)
    EXPECT_TRUE(near(at(img, rc.left() + 2 + tw + 6 + 1, cy), QColor(244, 244, 244), 8));

    g_xOpt.m_bNavLabelShowBackColor = false; // transparent boxes, text only
    img = paint(xDelegate);
    EXPECT_TRUE(near(at(img, rc.left() + 3, cy), QColor(Qt::white), 5));
    EXPECT_TRUE(anyNear(img, QRect(rc.left() + 2, rc.top(), tw + 2, rc.height()), QColor(Qt::black), 120));
}

TEST(CalendarCellTest, HeaderCellsGetTheirGrayRule)
{
    resetViewSettings();
    FakeMonth xTable;
    // Declared after the table, so the delegate is destroyed before it.
    QStyledItemDelegateCalendarCell xDelegate(&xTable);
    // The kind of cell is the item type, which can be given only in the constructor. The table
    // takes ownership of the items.
    xTable.setItem(0, 0,
                   new QTableWidgetItem(QStringLiteral("Mo"), QTableCalendarMonthBase::TypeWeekdayHeader));
    xTable.setItem(0, 1, new QTableWidgetItem(QStringLiteral("12"), QTableCalendarMonthBase::TypeWeekNumber));
    // The cell rectangle starts at 0,0 and is 40 x 30, so its right() is 39 and its bottom() 29;
    // the rules are therefore expected at x 38 and y 28.
    auto paintCell = [&](int nCol) {
        QImage img = whiteImage(40, 30);
        QPainter p(&img);
        QStyleOptionViewItem opt;
        opt.initFrom(&xTable);
        opt.rect = QRect(0, 0, 40, 30);
        xDelegate.paint(&p, opt, xTable.model()->index(0, nCol));
        return img;
    };
    const QColor clrGray(Qt::gray);
    QImage img = paintCell(0);
    EXPECT_TRUE(near(at(img, 2, 28), clrGray, 10)); // horizontal rule at the bottom - 1
    // Each header kind must have its own rule and not the other one, so both positions are probed
    // for both cells.
    EXPECT_FALSE(near(at(img, 38, 2), clrGray, 10));
    img = paintCell(1);
    EXPECT_TRUE(near(at(img, 38, 2), clrGray, 10)); // vertical rule at the right - 1
    EXPECT_FALSE(near(at(img, 2, 28), clrGray, 10));
    EXPECT_TRUE(near(at(img, 2, 2), QColor(Qt::white), 5)); // header cells get no background
}

TEST(CalendarCellTest, TodaySelectionAndOtherDays)
{
    resetViewSettings();
    // Holds the clock at noon on 15 May 2024 until the test ends, which makes the first cell
    // today's whatever the real date is.
    const _CClock::_CFixed xNow(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
    FakeMonth xTable;
    QStyledItemDelegateCalendarCell xDelegate(&xTable);
    auto* pToday = new QTableWidgetItem(QStringLiteral("15"), QTableCalendarMonthBase::TypeDayCell);
    pToday->setData(Qt::UserRole, QDate(2024, 5, 15));
    xTable.setItem(0, 0, pToday);
    auto* pOther = new QTableWidgetItem(QStringLiteral("16"), QTableCalendarMonthBase::TypeDayCell);
    pOther->setData(Qt::UserRole, QDate(2024, 5, 16));
    xTable.setItem(0, 1, pOther);

    auto paintCell = [&](int nCol) {
        QImage img = whiteImage(40, 30);
        QPainter p(&img);
        QStyleOptionViewItem opt;
        opt.initFrom(&xTable);
        opt.rect = QRect(0, 0, 40, 30);
        xDelegate.paint(&p, opt, xTable.model()->index(0, nCol));
        return img;
    };
    const QColor clrRed(255, 0, 0);
    // The Active group is what the delegate is expected to use for the selected day, even though
    // the table is never shown.
    const QColor clrHigh = xTable.palette().color(QPalette::Active, QPalette::Highlight);

    // today: an ellipse in a dense pattern of the today colour; the corners stay free
    QImage img = paintCell(0);
    // The pattern leaves gaps, so a 3 x 3 area is searched; a single pixel could fall into a hole.
    EXPECT_TRUE(anyNear(img, QRect(4, 13, 3, 3), clrRed, 30));
    EXPECT_TRUE(near(at(img, 1, 1), QColor(Qt::white), 5));
    EXPECT_TRUE(near(at(img, 38, 28), QColor(Qt::white), 5));

    // today and selected: a solid highlight ellipse
    xTable.m_vSelected.insert(QDate(2024, 5, 15));
    img = paintCell(0);
    // Two neighbouring pixels must both match, which tells a solid fill from the pattern used
    // before.
    EXPECT_TRUE(near(at(img, 5, 14), clrHigh, 10));
    EXPECT_TRUE(near(at(img, 6, 14), clrHigh, 10));
    EXPECT_TRUE(near(at(img, 1, 1), QColor(Qt::white), 5));

    // another day: a rounded box of the cell colour reaching close to the corners
    img = paintCell(1);
    EXPECT_TRUE(near(at(img, 3, 1), QColor(211, 211, 211), 10));
    EXPECT_TRUE(near(at(img, 5, 14), QColor(211, 211, 211), 10));

    QStyleOptionViewItem opt;
    QStyledItemDelegate xBase;
    EXPECT_EQ(xDelegate.sizeHint(opt, xTable.model()->index(0, 1)).height(),
              xBase.sizeHint(opt, xTable.model()->index(0, 1)).height() + 4);
}
