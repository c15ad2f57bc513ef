// Label chips: handles and labels alternating while typing and clearing, the layout and
// scrolling of the line, and the chip colours.
#include "panes/tests/NavPanesTestEnv.h"

#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/QLineLabelItem.h"
#include "panes/QLineLabelView.h"
#include "settings/AppSettings.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace panes_test;

namespace {
// Drives the line of label chips through its own editors and buttons and compares the resulting
// chip order, sizes and colours. An editable line alternates empty handles with labels, while
// display lines hold labels only; kinds() turns either into a short list that a test can compare.
// Typing, clearing and removing rebuild that order, so tests fetch chips() anew for each step
// instead of keeping chip pointers. The colour test builds single chips without a line.
class LineLabels : public NavDbTest
{
protected:
    // "h" for a handle, the label path otherwise.
    static QStringList kinds(const QLineLabelView& x)
    {
        QStringList v;
        for (QLineLabelItem* p : x.chips())
            v << (p->isNewHandle() ? QStringLiteral("h") : p->labelPath());
        return v;
    }
};
} // namespace

TEST_F(LineLabels, EditableLineKeepsHandlesAroundLabels)
{
    QLineLabelView xLine(nullptr, m_pDb.get(), QLineLabelItem::Editable);
    xLine.setLabels({QStringLiteral("A"), QStringLiteral("B")});
    // The rule of an editable line: a handle before, between and after the labels, so n labels
    // make 2n + 1 chips, here 5 for two labels. labels() leaves the handles out.
    EXPECT_EQ(kinds(xLine), (QStringList{"h", "A", "h", "B", "h"}));
    EXPECT_EQ(xLine.labels(), (QStringList{"A", "B"}));

    // Text typed into a handle turns it into a label, and new handles keep the alternation: 5
    // chips become 7.
    xLine.chips().last()->editor()->setText(QStringLiteral("X"));
    EXPECT_EQ(kinds(xLine), (QStringList{"h", "A", "h", "B", "h", "X", "h"}));
    EXPECT_EQ(xLine.labels(), (QStringList{"A", "B", "X"}));

    // Index 1 is the label A. Removing it takes one handle along, as two handles must not stand
    // side by side.
    xLine.chips()[1]->removeButton()->click();
    EXPECT_EQ(kinds(xLine), (QStringList{"h", "B", "h", "X", "h"}));
    // Index 3 is now X. Emptying a label's text has the same effect as its remove button.
    xLine.chips()[3]->editor()->setText(QString());
    EXPECT_EQ(kinds(xLine), (QStringList{"h", "B", "h"}));

    // Blanks alone are no label; a label's text is trimmed.
    xLine.chips()[0]->editor()->setText(QStringLiteral("   "));
    EXPECT_EQ(kinds(xLine), (QStringList{"h", "B", "h"}));
    xLine.chips()[0]->editor()->setText(QStringLiteral("  C "));
    EXPECT_EQ(kinds(xLine), (QStringList{"h", "C", "h", "B", "h"}));

    xLine.setLabels({});
    // One handle stays on an empty editable line, or there would be no place to type the first
    // label. The line must also keep some height for it.
    EXPECT_EQ(kinds(xLine), QStringList{"h"});
    EXPECT_GT(xLine.height(), 4);
}

TEST_F(LineLabels, DisplayLinesHoldLabelsOnlyAndReportPresses)
{
    QLineLabelView xLine(nullptr, m_pDb.get(), QLineLabelItem::Clickable);
    EXPECT_EQ(xLine.chipLayout()->spacing(), 5);
    EXPECT_EQ(xLine.chipLayout()->contentsMargins(), QMargins(5, 0, 5, 0));
    xLine.setLabels({});
    // A display line without labels has no handle to show and so takes no room.
    EXPECT_EQ(xLine.height(), 0);
    xLine.setLabels({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(kinds(xLine), (QStringList{"A", "B"}));
    // The line is not shown yet, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the button itself is hidden.
    EXPECT_FALSE(xLine.chips()[0]->removeButton()->isVisibleTo(xLine.chips()[0]));
    QSignalSpy xPressed(&xLine, &QLineLabelView::labelPressed);
    xLine.show();
    QTest::mouseClick(xLine.chips()[1]->editor(), Qt::LeftButton);
    ASSERT_EQ(xPressed.count(), 1);
    EXPECT_EQ(xPressed[0].at(0).toString(), QStringLiteral("B"));
    // The maximum height follows the content, so a surrounding layout can't stretch the line.
    EXPECT_EQ(xLine.maximumSize().height(), xLine.height());
}

TEST_F(LineLabels, ArrowsAppearWhenChipsOverflowAndScrollBy30)
{
    QLineLabelView xLine(nullptr, m_pDb.get(), QLineLabelItem::Readonly);
    // Narrow enough that one short label fits and the twelve long ones below can't.
    xLine.resize(120, 30);
    xLine.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&xLine));
    xLine.setLabels({QStringLiteral("short")});
    // The layout shows its new chip once it has run.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* pChip = xLine.findChild<QLineLabelItem*>();
            return pChip && pChip->isVisible();
        },
        2000));
    EXPECT_FALSE(xLine.leftButton()->isVisible());
    QStringList v;
    for (int i = 0; i < 12; ++i)
        v << QStringLiteral("a-rather-long-label-%1").arg(i);
    xLine.setLabels(v);
    // The arrows appear only once the event loop has run the layout, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xLine.rightButton()->isVisible(); }, 2000));
    EXPECT_TRUE(xLine.leftButton()->isVisible());
    EXPECT_EQ(xLine.chipLayout()->maximumSize(), xLine.chipLayout()->minimumSize());
    QScrollBar* pBar = xLine.scrollArea()->horizontalScrollBar();
    // A known start for the steps of 30: right gives 30, right again 60, and left goes back to 30.
    pBar->setValue(0);
    xLine.rightButton()->click();
    EXPECT_EQ(pBar->value(), 30);
    xLine.rightButton()->click();
    xLine.leftButton()->click();
    EXPECT_EQ(pBar->value(), 30);
}

TEST_F(LineLabels, ColoursComeFromTheLabelIcon)
{
    // The option is global and is put back on the last line, so an early return in between would
    // carry it into later tests.
    const bool bSaved = g_xOpt.m_bNavLabelShowBackColor;
    g_xOpt.m_bNavLabelShowBackColor = true;
    label(QStringLiteral("dark"));
    label(QStringLiteral("light"));
    label(QStringLiteral("plain"));
    _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    // The icon ids are set on the model before the chips are built, as each chip is checked right
    // after its construction.
    pRoot->itemOf(QStringLiteral("dark"))->m_nIconId = icon(QColor(0, 0, 120), QStringLiteral("d"));
    pRoot->itemOf(QStringLiteral("light"))->m_nIconId = icon(QColor(250, 250, 120), QStringLiteral("l"));

    QLineLabelItem xDark(nullptr, m_pDb.get(), QStringLiteral("dark"), false, QLineLabelItem::Editable);
    EXPECT_EQ(xDark.textColor(), QColor(240, 240, 240));
    // The frame is derived from the background of a label with an icon. The label without one gets
    // the default background and a fixed grey frame.
    EXPECT_EQ(xDark.frameColor(), xDark.backColor().darker(150));
    EXPECT_LT(xDark.frameColor().lightness(), xDark.backColor().lightness());
    QLineLabelItem xLight(nullptr, m_pDb.get(), QStringLiteral("light"), false, QLineLabelItem::Editable);
    EXPECT_EQ(xLight.textColor(), QColor(Qt::black));
    QLineLabelItem xPlain(nullptr, m_pDb.get(), QStringLiteral("plain"), false, QLineLabelItem::Editable);
    EXPECT_EQ(xPlain.backColor(), g_xOpt.m_clrNavLabelDefBackColor);
    EXPECT_EQ(xPlain.frameColor(), QColor(150, 150, 150));
    // No label has this path, which the chip shows by red text.
    QLineLabelItem xUnknown(nullptr, m_pDb.get(), QStringLiteral("nowhere"), false, QLineLabelItem::Editable);
    EXPECT_EQ(xUnknown.textColor(), QColor(Qt::red));
    g_xOpt.m_bNavLabelShowBackColor = bSaved;
}
