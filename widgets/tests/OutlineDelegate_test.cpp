// Outline item delegate: calendar texts, fonts, size hints, elision and row painting.
#include "widgets/CalendarItem.h"
#include "widgets/QStyleTreeWidgetBranchLines.h"
#include "widgets/QStyledItemDelegateInfoItem.h"
#include "widgets/QStyledItemDelegateTreeWidget.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/tests/ViewTestUtil.h"

#include <QLocale>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace view_test;

namespace {

using R = QStyledItemDelegateInfoItem;

// Checks the delegate that paints outline rows, both through direct calls and installed on a real
// tree. Its input is the item's data roles (icon, font, back colour, calendar entry, attachments)
// plus the global display options, and its output is pixels, size hints and one flag that painting
// writes back to the item. Pixel positions are computed from the row rectangle, with a 16 pixel
// icon column and a gap of 7 before the title. The options and common icons are shared, so the
// fixture resets the view settings before each test.
_CCalendarItem cal(const QDate& dStart, const QDate& dEnd, int nRepeat, int nReminder = 0)
{
    _CCalendarItem x;
    x.m_nItemId = 1;
    x.m_dStart = dStart;
    x.m_dEnd = dEnd;
    x.m_nRepeat = nRepeat;
    x.m_nReminder = nReminder;
    return x;
}

// Holds one shown tree with a single titled row. The delegate is not installed on it, so a test
// decides when painting happens and with which state.
class OutlineDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetViewSettings();
        m_pTree = new QTreeWidgetEx;
        m_pTree->setIconSize(QSize(16, 16));
        m_pTree->setRootIsDecorated(false);
        m_pTree->resize(400, 300);
        m_pDelegate = new QStyledItemDelegateInfoItem(m_pTree);
        m_pItem = new QTreeWidgetItem(m_pTree, QStringList(QStringLiteral("Title")));
        m_pItem->setData(0, Qt::DecorationRole, solidIcon(QColor(200, 120, 0), 16, 16));
        m_pTree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pTree));
    }
    // The items belong to the tree and go with it.
    void TearDown() override { delete m_pTree; }

    // The state is set anew, without State_Active, so a selected row takes its colours from the
    // Inactive palette group. The widget is a parameter so that a null one can be tried.
    QStyleOptionViewItem option(QTreeWidgetItem* pItem, bool bSelected, const QWidget* pWidget) const
    {
        QStyleOptionViewItem opt;
        opt.initFrom(m_pTree);
        opt.widget = pWidget;
        opt.rect = m_pTree->visualItemRect(pItem);
        opt.state = QStyle::State_Enabled | (bSelected ? QStyle::State_Selected : QStyle::State_None);
        opt.font = m_pTree->font();
        return opt;
    }
    QModelIndex indexOf(QTreeWidgetItem* pItem) const
    {
        // Works for top-level items only; a child item would give row -1 and an invalid index.
        return m_pTree->model()->index(m_pTree->indexOfTopLevelItem(pItem), 0);
    }
    QImage paint(QTreeWidgetItem* pItem, bool bSelected, bool bWidget = true) const
    {
        QImage img = whiteImage(m_pTree->viewport()->width(), m_pTree->viewport()->height());
        QPainter p(&img);
        m_pDelegate->paint(&p, option(pItem, bSelected, bWidget ? m_pTree : nullptr), indexOf(pItem));
        return img;
    }
    // What a plain delegate asks for with the same option; the expected sizes are written relative
    // to it because fonts and styles differ between machines.
    QSize baseHint(QTreeWidgetItem* pItem) const
    {
        QStyledItemDelegate xBase;
        return xBase.sizeHint(option(pItem, false, m_pTree), indexOf(pItem));
    }
    // The Inactive group matches the option above, which never carries State_Active.
    QColor highlight() const { return m_pTree->palette().color(QPalette::Inactive, QPalette::Highlight); }

    QTreeWidgetEx* m_pTree = nullptr;
    QStyledItemDelegateInfoItem* m_pDelegate = nullptr;
    QTreeWidgetItem* m_pItem = nullptr;
};

} // namespace

TEST_F(OutlineDelegateTest, CalendarTextByRepeatKind)
{
    const QDate d1(2024, 1, 1), d2(2024, 3, 4), d3(2025, 7, 9);
    const QString sShort1 = QLocale().toString(d1, QLocale::ShortFormat);
    // Cases run through the repeat values 0 to 4. The expected text gets coarser with the kind:
    // full dates, then year and month, then years only. An invalid end drops the dash, and an
    // invalid start gives no text at all.
    struct
    {
        const char* pszCase;
        _CCalendarItem x;
        QString sExpected;
    } vCases[] = {
        {"none, end ignored", cal(d1, d2, 0), sShort1},
        {"daily", cal(d1, d2, 1),
         sShort1 + QStringLiteral(" - ") + QLocale().toString(d2, QLocale::ShortFormat)},
        {"daily open end", cal(d1, QDate(), 1), sShort1},
        {"weekly", cal(d1, d2, 2),
         d1.toString(QStringLiteral("ddd,yyyy/M/d")) + QStringLiteral(" - ") +
             d2.toString(QStringLiteral("ddd,yyyy/M/d"))},
        {"monthly", cal(d1, d2, 3), QStringLiteral("2024/1 - 2024/3")},
        {"yearly", cal(d1, d3, 4), QStringLiteral("2024 - 2025")},
        {"no start", cal(QDate(), d2, 2), QString()},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(m_pDelegate->textOfCalendar(c.x), c.sExpected) << c.pszCase;
    // The table formats its expected value with the same Qt call, so this fixed text is what pins
    // the weekday name and the unpadded month and day.
    EXPECT_TRUE(m_pDelegate->textOfCalendar(cal(d1, d2, 2)).startsWith(QStringLiteral("Mon,2024/1/1")));
}

TEST_F(OutlineDelegateTest, FontsOfTitleAndCalendar)
{
    QFont fTree(QStringLiteral("DejaVu Sans"));
    fTree.setPointSizeF(10);
    m_pTree->setFont(fTree);
    // No font is set on the item yet, so the tree's font has to come through.
    const QFont fNoItemFont = m_pDelegate->selectFontForTitleText(indexOf(m_pItem)); // the tree's
    EXPECT_EQ(fNoItemFont.family(), fTree.family());
    EXPECT_DOUBLE_EQ(fNoItemFont.pointSizeF(), 10);
    QFont fItem(QStringLiteral("DejaVu Serif"));
    fItem.setPointSizeF(14);
    m_pItem->setData(0, Qt::FontRole, fItem);
    EXPECT_EQ(m_pDelegate->selectFontForTitleText(indexOf(m_pItem)).family(), QStringLiteral("DejaVu Serif"));

    // The first two rows both give 8, which shows that the 80 % is taken from the title: 80 % of
    // the base 12 would be 9.6.
    struct
    {
        double dTitle, dBase, dExpected;
    } vCases[] = {
        {10, 10, 8}, // not larger title: 80 % of it
        {10, 12, 8},
        {14, 10, 10}, // larger title: the base font stays
    };
    for (const auto& c : vCases) {
        QFont t, b;
        t.setPointSizeF(c.dTitle);
        b.setPointSizeF(c.dBase);
        EXPECT_DOUBLE_EQ(m_pDelegate->selectCalendarFontSize(t, b).pointSizeF(), c.dExpected)
            << c.dTitle << " " << c.dBase;
    }
}

TEST_F(OutlineDelegateTest, SizeHintRules)
{
    // Taken once, before any calendar data is set, and used as the yardstick for all the checks
    // below. With a base height of 20 the first check expects 20 - 4 + 2 = 18, and with padding 3
    // it expects 20 - 4 + 6 + 2 = 24.
    const QSize szBase = baseHint(m_pItem);
    // no calendar: base width, height - 4 + 2 x padding, + 2
    EXPECT_EQ(m_pDelegate->sizeHint(option(m_pItem, false, m_pTree), indexOf(m_pItem)),
              QSize(szBase.width(), szBase.height() - 4 + 2));
    g_xOpt.m_nNavOutlineItemPadding = 3;
    EXPECT_EQ(m_pDelegate->sizeHint(option(m_pItem, false, m_pTree), indexOf(m_pItem)).height(),
              szBase.height() + 4);
    g_xOpt.m_nNavOutlineItemPadding = 0;

    // raised to the branch image height
    commonIcons().m_icoBranchExpand = solidIcon(Qt::blue, 40, 40);
    EXPECT_EQ(m_pDelegate->sizeHint(option(m_pItem, false, m_pTree), indexOf(m_pItem)).height(), 42);
    // The icon set is shared, so the big image must go or it would raise the hints that follow.
    commonIcons().m_icoBranchExpand = QIcon();

    // with a calendar entry the width covers icon, title, date and reminder
    m_pItem->setData(0, R::RoleCalendar, QVariant::fromValue(cal(QDate(2024, 1, 1), QDate(), 0, 1)));
    const QSize szCal = m_pDelegate->sizeHint(option(m_pItem, false, m_pTree), indexOf(m_pItem));
    EXPECT_GT(szCal.width(), szBase.width());
    // The sum of 49 leaves out the text widths, so it is only a floor.
    EXPECT_GE(szCal.width(), 16 + 2 + 13 + 7 + 3 + 8);
    // position 0: no raise of width or height
    g_xOpt.m_uNavOutlineCalDatePosition = 0;
    EXPECT_EQ(m_pDelegate->sizeHint(option(m_pItem, false, m_pTree), indexOf(m_pItem)),
              QSize(szBase.width(), szBase.height() - 2));
    // not a tree: base width, step-one height + 2
    EXPECT_EQ(m_pDelegate->sizeHint(option(m_pItem, false, nullptr), indexOf(m_pItem)),
              QSize(szBase.width(), szBase.height() - 2));

    QStyledItemDelegateTreeWidget xPlain;
    EXPECT_EQ(xPlain.sizeHint(option(m_pItem, false, m_pTree), indexOf(m_pItem)).height(),
              szBase.height() + 2);
}

TEST_F(OutlineDelegateTest, NotATreeWidgetPaintsNothing)
{
    // The row is also painted as selected, so both the highlight and the box colour would show if
    // anything were drawn.
    m_pItem->setData(0, R::RoleBackColor, QColor(Qt::blue));
    const QImage img = paint(m_pItem, true, false);
    EXPECT_FALSE(anyNear(img, img.rect(), highlight(), 10));
    EXPECT_FALSE(anyNear(img, img.rect(), QColor(Qt::blue), 60));
}

TEST_F(OutlineDelegateTest, LongTitleIsElidedAndFlagged)
{
    auto* pShort = new QTreeWidgetItem(m_pTree, QStringList(QStringLiteral("Hi")));
    auto* pLong = new QTreeWidgetItem(m_pTree, QStringList(QString(200, QLatin1Char('W'))));
    pLong->setData(0, R::RoleAttachments, 1);
    // The elided flag is written while painting, so it can be read only after a paint call.
    paint(pShort, false);
    paint(pLong, false);
    EXPECT_FALSE(pShort->data(0, R::RoleTitleElided).toBool());
    EXPECT_TRUE(pLong->data(0, R::RoleTitleElided).toBool());

    // a title that would just fit without the attachment indicator is elided with it
    const QRect rc = m_pTree->visualItemRect(pShort);
    // For a row 400 wide this is 400 - 16 - 7 = 377, the room left for the title.
    const int nSpan = rc.right() - rc.left() - 16 - 7 + 1; // avail; W > avail when the title fills it
    QString sTitle;
    // Adds letters while the title stays at least 4 pixels below that room, so it fits by less
    // than one more letter plus 4. The outcome then hangs on the space the attachment indicator
    // takes.
    while (QFontMetrics(m_pTree->font()).horizontalAdvance(sTitle + QLatin1Char('x')) <= nSpan - 4)
        sTitle += QLatin1Char('x');
    auto* pFit = new QTreeWidgetItem(m_pTree, QStringList(sTitle));
    paint(pFit, false);
    EXPECT_FALSE(pFit->data(0, R::RoleTitleElided).toBool());
    pFit->setData(0, R::RoleAttachments, 1);
    // The flag is set anew by each paint, so the same item must now change from false to true.
    paint(pFit, false);
    EXPECT_TRUE(pFit->data(0, R::RoleTitleElided).toBool());
}

TEST_F(OutlineDelegateTest, BackColourBox)
{
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    // Two probes serve the three states: one pixel in at mid height lies in the fill, and 4 pixels
    // in near the top lies on the outline, past the rounded corner.
    const int nBoxLeft = rc.left() + 16 + 7; // icon column + 7
    const int cy = (rc.top() + rc.bottom()) / 2;

    // unselected: outline and translucent fill of the colour, the title moved 3 pixels in
    m_pItem->setData(0, R::RoleBackColor, QColor(0, 0, 255));
    QImage img = paint(m_pItem, false);
    EXPECT_TRUE(near(at(img, nBoxLeft + 1, cy), QColor(155, 155, 255), 30)); // blue at alpha 100 over white
    EXPECT_TRUE(near(at(img, nBoxLeft + 4, rc.top() + 1), QColor(0, 0, 255), 30)); // the box's own pen

    // transparent: no box at all
    m_pItem->setData(0, R::RoleBackColor, QColor(Qt::transparent));
    img = paint(m_pItem, false);
    EXPECT_TRUE(near(at(img, nBoxLeft + 1, cy), QColor(Qt::white), 5));
    EXPECT_TRUE(near(at(img, nBoxLeft + 4, rc.top() + 1), QColor(Qt::white), 5));

    // selected: highlight row, white outline, no fill
    m_pItem->setData(0, R::RoleBackColor, QColor(0, 0, 255));
    img = paint(m_pItem, true);
    EXPECT_TRUE(near(at(img, rc.right() - 2, cy), highlight(), 10));
    EXPECT_TRUE(near(at(img, nBoxLeft + 1, cy), highlight(), 10));
    EXPECT_TRUE(near(at(img, nBoxLeft + 4, rc.top() + 1), QColor(Qt::white), 10));
}

TEST_F(OutlineDelegateTest, DragHoverFillsWithDensePatternEvenWhenSelected)
{
    m_pTree->indicateItemDragHover(m_pItem);
    // The hover pattern uses the Active group, unlike the selection, which follows the option's
    // state.
    const QColor clrActive = m_pTree->palette().color(QPalette::Active, QPalette::Highlight);
    for (bool bSelected : {false, true}) {
        const QImage img = paint(m_pItem, bSelected);
        const QRect rc = m_pTree->visualItemRect(m_pItem);
        // A 4 x 4 area close to the right edge, clear of the title. At least one of its 16 pixels
        // must have the colour but not all of them, so a solid selection fill left under the
        // pattern would also be caught.
        const QRect rcProbe(rc.right() - 8, rc.top() + 2, 4, 4);
        int nHigh = 0;
        for (int y = rcProbe.top(); y <= rcProbe.bottom(); ++y)
            for (int x = rcProbe.left(); x <= rcProbe.right(); ++x)
                nHigh += near(at(img, x, y), clrActive, 10) ? 1 : 0;
        EXPECT_GT(nHigh, 0) << bSelected;
        EXPECT_LT(nHigh, 16) << bSelected; // a pattern, not a solid fill
    }
    m_pTree->indicateItemDragHover(nullptr);
}

TEST_F(OutlineDelegateTest, CalendarTextAndReminderFollowTheTitle)
{
    m_pItem->setData(0, R::RoleCalendar, QVariant::fromValue(cal(QDate(2024, 1, 1), QDate(), 0, 1)));
    const QImage img = paint(m_pItem, false);
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    const int tw = QFontMetrics(m_pTree->font()).horizontalAdvance(QStringLiteral("Title"));
    // Icon column, gap, title and another gap: with a title 30 wide this is rc.left() + 60, where
    // the date part may begin.
    const int nTitleRight = rc.left() + 16 + 7 + tw + 7;
    // the reminder badge (purple) lies right of the date text, which lies right of the title
    const QRect rcRight(nTitleRight, rc.top(), rc.right() - nTitleRight, rc.height());
    EXPECT_TRUE(anyNear(img, rcRight, QColor(160, 0, 160), 20));
    EXPECT_TRUE(anyNear(img, rcRight, QColor(Qt::black), 90)); // framed date text
    EXPECT_FALSE(anyNear(img, QRect(rc.left(), rc.top(), 16 + 7, rc.height()), QColor(160, 0, 160), 20));

    // position 1: before the title
    g_xOpt.m_uNavOutlineCalDatePosition = 1;
    const QImage img1 = paint(m_pItem, false);
    EXPECT_TRUE(anyNear(img1, QRect(rc.left() + 16 + 7, rc.top(), 80, rc.height()), QColor(160, 0, 160), 20));
    // position 0: no date, no badge
    g_xOpt.m_uNavOutlineCalDatePosition = 0;
    const QImage img0 = paint(m_pItem, false);
    EXPECT_FALSE(anyNear(img0, rc, QColor(160, 0, 160), 20));
}

TEST_F(OutlineDelegateTest, EditorSitsRightOfTheIconInTheTitleFont)
{
    QFont fItem(QStringLiteral("DejaVu Serif"));
    fItem.setPointSizeF(14);
    m_pItem->setData(0, Qt::FontRole, fItem);
    QWidget xEditor;
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    m_pDelegate->updateEditorGeometry(&xEditor, option(m_pItem, false, m_pTree), indexOf(m_pItem));
    // With rc.left() 0, x is 18 and the editor starts at 22, ending one pixel before rc.right().
    const int x = rc.left() + 16 + 2;
    EXPECT_EQ(xEditor.geometry(), QRect(x + 4, rc.top(), rc.right() - x - 4, rc.height()));
    EXPECT_EQ(xEditor.font().family(), QStringLiteral("DejaVu Serif"));

    // Without icons the 16 + 2 drops out and only the inset of 4 remains.
    g_xOpt.m_bNavOutlineShowCustomIcons = false;
    m_pDelegate->updateEditorGeometry(&xEditor, option(m_pItem, false, m_pTree), indexOf(m_pItem));
    EXPECT_EQ(xEditor.geometry().left(), rc.left() + 4);
}

TEST_F(OutlineDelegateTest, InstalledOnATreeItPaintsTheRealRows)
{
    m_pTree->setItemDelegateForColumn(0, m_pDelegate);
    auto* pOther = new QTreeWidgetItem(m_pTree, QStringList(QStringLiteral("Other")));
    pOther->setData(0, R::RoleBackColor, QColor(0, 0, 255));
    auto* pLong = new QTreeWidgetItem(m_pTree, QStringList(QString(200, QLatin1Char('W'))));
    // The installed delegate changes the row heights, so the layout is redone before positions are
    // read from it.
    m_pTree->doItemsLayout();
    const QImage img = m_pTree->viewport()->grab().toImage();
    const QRect rc = m_pTree->visualItemRect(pOther);
    // A selected row gets no fill in its box, so the colour check below holds only for an
    // unselected one.
    ASSERT_FALSE(pOther->isSelected());
    EXPECT_TRUE(
        near(at(img, rc.left() + 16 + 7 + 1, (rc.top() + rc.bottom()) / 2), QColor(155, 155, 255), 30));
    EXPECT_TRUE(pLong->data(0, R::RoleTitleElided).toBool());
    m_pTree->setItemDelegateForColumn(0, nullptr);
}

TEST_F(OutlineDelegateTest, BoxShiftsTheTitleAndTransparentDoesNot)
{
    // Returns the leftmost column holding a pixel with all channels below 100, or -1 if there is
    // none. With light backgrounds this is the left edge of the title.
    auto firstDarkColumn = [](const QImage& img, const QRect& rc) {
        for (int x = rc.left(); x <= rc.right(); ++x)
            for (int y = rc.top(); y <= rc.bottom(); ++y) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                    return x;
            }
        return -1;
    };
    // With the icon removed its column is still kept free, so the title cannot start before
    // rc.left() + 23.
    m_pItem->setData(0, Qt::DecorationRole, QVariant());
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    const int xPlain = firstDarkColumn(paint(m_pItem, false), rc);
    ASSERT_GE(xPlain, rc.left() + 16 + 7);
    m_pItem->setData(0, R::RoleBackColor, QColor(Qt::transparent));
    EXPECT_EQ(firstDarkColumn(paint(m_pItem, false), rc), xPlain);
    // A pale colour is needed here: a dark outline or fill would be found before the title.
    m_pItem->setData(0, R::RoleBackColor, QColor(250, 250, 200));
    EXPECT_EQ(firstDarkColumn(paint(m_pItem, false), rc), xPlain + 3);
}

TEST_F(OutlineDelegateTest, SelectedRowDrawsTheDateInTheSelectedTextColour)
{
    // The reminder is left at 0, so no badge lies in the probed area.
    m_pItem->setData(0, R::RoleCalendar, QVariant::fromValue(cal(QDate(2024, 1, 1), QDate(), 0)));
    const QRect rc = m_pTree->visualItemRect(m_pItem);
    const int tw = QFontMetrics(m_pTree->font()).horizontalAdvance(QStringLiteral("Title"));
    // Starts 2 pixels after the gap behind the title, so the title's own letters cannot satisfy
    // the check for the selected text colour.
    const QRect rcDate(rc.left() + 16 + 7 + tw + 7 + 2, rc.top(), 60, rc.height());
    const QColor clrSelText = m_pTree->palette().color(QPalette::Inactive, QPalette::HighlightedText);
    const QImage img = paint(m_pItem, true);
    EXPECT_TRUE(anyNear(img, rcDate, clrSelText, 20));
    // On an unselected row the date is dark; finding no such pixel shows that the normal text
    // colour was not used.
    EXPECT_FALSE(anyNear(img, rcDate, QColor(Qt::black), 60));
}
