// Buttons, tool bars, the tab widget's signals and colours, the proxy styles, the OS text.
#include "settings/AppSettings.h"
#include "widgets/OsVersionInfo.h"
#include "widgets/QCheckBoxEx.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QRadioButtonEx.h"
#include "widgets/QStyleToolBtnWithTextElided.h"
#include "widgets/QStyledWidgetColor.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QToolBarEx.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/tests/TestPrinters.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionToolButton>
#include <QSysInfo>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

// Checks buttons, tool bars, tab widgets, proxy styles and the OS text by building them, sending
// them events or painting them into images, and reading back the outcome. The tab tests share a
// fixture with three visible tabs and helpers that send drag events straight to the tab bar. The
// settings in g_xOpt are shared by the whole process, so a test that changes them saves the old
// values first and restores them before it ends. Layout work arrives through the event loop, so
// the tool bar test polls for its outcome instead of reading it at once.
TEST(PushButtonEx, StandardButtons)
{
    QWidget xParent;
    struct
    {
        QPushButtonEx* pBtn;
        const char* lpszText;
        bool bAutoDefault;
        const char* lpszTip;
    } vCases[] = {{QPushButtonEx::okBtn(&xParent), "OK", true, ""},
                  {QPushButtonEx::cancelBtn(&xParent, QStringLiteral("Stop")), "Stop", false, ""},
                  {QPushButtonEx::closeBtn(&xParent), "Close", false, ""},
                  {QPushButtonEx::browseBtn(&xParent), "Browse ...", false, "Browse local file system"},
                  {QPushButtonEx::browseBtn(&xParent, QStringLiteral("Pick|x")), "Pick|x", false, ""}};
    for (const auto& x : vCases) {
        // A caption passed by the caller is shown whole: "Pick|x" is not split at the bar and
        // brings no tip, whereas the default browse caption comes with one.
        EXPECT_EQ(x.pBtn->text(), QString::fromLatin1(x.lpszText));
        EXPECT_EQ(x.pBtn->autoDefault(), x.bAutoDefault) << x.lpszText;
        EXPECT_EQ(x.pBtn->toolTip(), QString::fromLatin1(x.lpszTip));
        EXPECT_EQ(x.pBtn->parentWidget(), &xParent);
        EXPECT_TRUE(x.pBtn->icon().isNull());
    }
}

TEST(PushButtonEx, NeverTallerThan32AndKeyTexts)
{
    QWidget xParent;
    QFont xHuge(QApplication::font());
    // Text 60 pixels high asks for far more than 32, so the limit has to come from the button
    // itself.
    xHuge.setPixelSize(60);
    auto* pBtn = new QPushButtonEx(QStringLiteral("Big"), &xParent);
    pBtn->setFont(xHuge);
    pBtn->adjustSize();
    EXPECT_LE(pBtn->height(), 32);
    // The key has no language text, so the default is used and split at the first bar: "Go|Start
    // it" gives the text "Go" and the tip "Start it".
    auto* pKeyed = new QPushButtonEx(QStringLiteral("No.Such.Key"), QStringLiteral("Go|Start it"), &xParent);
    EXPECT_EQ(pKeyed->text(), QStringLiteral("Go"));
    EXPECT_EQ(pKeyed->toolTip(), QStringLiteral("Start it"));
    // Declared after xParent, so it is destroyed first and leaves the parent's child list. In the
    // reverse order the parent would delete an object that lives on the stack.
    QPushButtonWhite xWhite(QStringLiteral("w"), &xParent);
    EXPECT_FALSE(xWhite.autoDefault());
    // A subclass reports its own name here only if it declares Q_OBJECT; otherwise the base
    // class's name would appear.
    EXPECT_STREQ(xWhite.metaObject()->className(), "QPushButtonWhite");

    QCheckBoxEx xChk(QStringLiteral("No.Such.Key"), QStringLiteral("Check|Tip"), &xParent);
    EXPECT_EQ(xChk.text(), QStringLiteral("Check"));
    EXPECT_EQ(xChk.toolTip(), QStringLiteral("Tip"));
    // Without a bar the whole default becomes the text and the tip stays empty.
    QRadioButtonEx xRadio(QStringLiteral("No.Such.Key"), QStringLiteral("Plain"), &xParent);
    EXPECT_EQ(xRadio.text(), QStringLiteral("Plain"));
    EXPECT_TRUE(xRadio.toolTip().isEmpty());
}

TEST(ToolButtons, IconSizeFromSettingsAndToolBarWrapping)
{
    const int nOldBtn = g_xOpt.m_nAppUIIconSizeButton, nOldZoom = g_xOpt.m_nAppUIIconSizeZoomLevel;
    g_xOpt.m_nAppUIIconSizeButton = 16;
    g_xOpt.m_nAppUIIconSizeZoomLevel = 133;
    QToolButtonWhite xBtn;
    EXPECT_EQ(xBtn.iconSize(), QSize(21, 21)); // 21.28 truncated
    EXPECT_TRUE(xBtn.autoRaise());
    // Restored before the ASSERT further down, which would leave the test early and carry the
    // changed sizes into later tests.
    g_xOpt.m_nAppUIIconSizeButton = nOldBtn;
    g_xOpt.m_nAppUIIconSizeZoomLevel = nOldZoom;

    QToolBarEx xBar(QStringLiteral("Bar"));
    QAction xAction(QStringLiteral("Act"), nullptr);
    // The bar returns the action that stands for the wrapping button, and widgetForAction() must
    // be asked with that one. The button's default action is still xAction.
    QAction* pWidgetAction = xBar.addAction(&xAction);
    auto* pBtn = qobject_cast<QToolButtonTransparent*>(xBar.widgetForAction(pWidgetAction));
    ASSERT_NE(pBtn, nullptr);
    EXPECT_EQ(pBtn->defaultAction(), &xAction);
    EXPECT_EQ(pBtn->parentWidget(), &xBar);
}

// A bar whose buttons grow while the window's layout is due as well (a theme switch): when
// the bar is laid out first, at its old width, it runs out of room and shows its overflow
// button, and showing that lays out the window, which gives the bar room for all. Once
// all is laid out, every button shows and the overflow button does not (it stood over the
// last button); where the window is too narrow for all, the overflow button shows.
TEST(ToolButtons, AGrownBarThatFitsShowsNoOverflowButton)
{
    QMainWindow xWnd;
    xWnd.setCentralWidget(new QWidget);
    auto* pBar = new QToolBarEx(QStringLiteral("Bar"), &xWnd);
    xWnd.addToolBar(pBar);
    // A second bar in the same area shares the row, so the first one gets more width only when the
    // window's layout runs again.
    xWnd.addToolBar(new QToolBarEx(QStringLiteral("Next"), &xWnd));
    QToolButton* vBtns[2];
    for (QToolButton*& p : vBtns) {
        // Created without a parent; addWidget() hands the button over to the bar.
        p = new QToolButton;
        p->setFixedSize(30, 20);
        pBar->addWidget(p);
    }
    // This is the object name Qt itself gives the overflow button. The ASSERT stops the test if
    // the lookup fails, before the pointer is used.
    auto* pExtension = pBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(pExtension, nullptr);
    xWnd.resize(400, 200);
    xWnd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&xWnd));
    // Every button at its width on the bar, and no overflow button.
    const auto fnAllShown = [&](int nSide) {
        // Polls for up to five seconds, since showing and resizing take effect through events. For
        // a side of 60 the bar must be at least 120 wide, with the second button at full width.
        return QTest::qWaitFor(
            [&] {
                return pBar->width() >= 2 * nSide && vBtns[1]->isVisible() && vBtns[1]->width() == nSide &&
                       !pExtension->isVisible();
            },
            5000);
    };
    ASSERT_TRUE(fnAllShown(30));

    for (QToolButton* p : vBtns)
        p->setFixedSize(60, 20);
    // Makes the window's layout due along with the bar's own, which the new button sizes have
    // already called for. Without this step the overlap of the two layouts would not be forced.
    xWnd.layout()->invalidate();
    EXPECT_TRUE(fnAllShown(60)) << "the overflow button at " << pExtension->x() << " on a bar "
                                << pBar->width() << " wide";

    xWnd.resize(100, 200);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Two 60-pixel buttons need 120, which a 100-pixel window cannot give, so the second
            // one must hide. The overflow button must end within 12 pixels of the bar's end: at
            // least at 88 on a bar 100 wide.
            return pBar->width() < 120 && !vBtns[1]->isVisible() && pExtension->isVisible() &&
                   pExtension->geometry().right() >= pBar->width() - 12;
        },
        5000))
        << pBar->width() << " wide, the overflow button at " << pExtension->x();
}

class TabWidgetExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xTabs.resize(400, 200);
        for (int i = 0; i < 3; ++i)
            m_xTabs.addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
        m_xTabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_xTabs));
    }
    // The point is in the tab bar's coordinates, which is why the events are sent to the tab bar
    // and not to the tab widget.
    QPoint centerOf(int n) const { return m_xTabs.tabBar()->tabRect(n).center(); }
    // Sends an enter and then a move, as a real drag does. sendEvent() returns after delivery, so
    // the events can live on the stack and the current tab can be checked straight away.
    void dragOver(const QPoint& pt)
    {
        QDragEnterEvent xEnter(pt, Qt::CopyAction, &m_xMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_xTabs.tabBar(), &xEnter);
        QDragMoveEvent xMove(pt, Qt::CopyAction, &m_xMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_xTabs.tabBar(), &xMove);
    }
    // The event carries just a pointer to the MIME data, so m_xMime is a member that outlives each
    // delivery.
    void drop(const QPoint& pt)
    {
        QDropEvent xDrop(pt, Qt::CopyAction, &m_xMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_xTabs.tabBar(), &xDrop);
    }
    // The blanks around the name are input for the object name check, which expects them trimmed.
    QTabWidgetEx m_xTabs{nullptr, false, QStringLiteral(" OpenedDbs ")};
    QMimeData m_xMime;
};

TEST_F(TabWidgetExTest, NamesColoursAndCloseButton)
{
    EXPECT_EQ(m_xTabs.objectName(), QStringLiteral("OpenedDbs"));
    EXPECT_EQ(m_xTabs.tabBar()->objectName(), QStringLiteral("OpenedDbs"));
    EXPECT_FALSE(m_xTabs.isCloseBtnVisible());
    EXPECT_FALSE(m_xTabs.tabBar()->expanding());

    // With three tabs the valid indexes are 0 to 2, so -1 and 3 lie just outside at either end.
    // Setting a colour at 3 below must likewise leave the other tabs alone.
    for (int n : {-1, 3})
        EXPECT_FALSE(m_xTabs.tabBackgroundColor(n).isValid());
    m_xTabs.setTabBackgroundColor(3, Qt::red);
    m_xTabs.setTabBackgroundColor(1, Qt::red);
    EXPECT_EQ(m_xTabs.tabBackgroundColor(1), QColor(Qt::red));
    EXPECT_FALSE(m_xTabs.tabBackgroundColor(0).isValid());
    m_xTabs.tabBar()->moveTab(1, 2); // the colour moves with its tab
    EXPECT_EQ(m_xTabs.tabBackgroundColor(2), QColor(Qt::red));

    QTabWidgetEx xClosable(nullptr, true);
    xClosable.show();
    ASSERT_NE(xClosable.closeBtn(), nullptr);
    EXPECT_EQ(xClosable.closeBtn()->toolTip(), QStringLiteral("Close"));
    EXPECT_TRUE(xClosable.closeBtn()->text().isEmpty());
    EXPECT_FALSE(xClosable.isCloseBtnVisible());
    xClosable.showCloseBtn(true);
    EXPECT_TRUE(xClosable.isCloseBtnVisible());
    // The button closes the tab widget itself, which is why the widget's own visibility is
    // checked.
    xClosable.closeBtn()->click();
    EXPECT_FALSE(xClosable.isVisible());
}

TEST_F(TabWidgetExTest, MouseAndDragSignals)
{
    QSignalSpy xDouble(&m_xTabs, &QTabWidgetEx::tabDoubleClicked);
    QSignalSpy xDrop(&m_xTabs, &QTabWidgetEx::droppingOnTab);
    QSignalSpy xMenu(&m_xTabs, &QTabWidgetEx::tabContextMenu);

    for (Qt::MouseButton nBtn : {Qt::LeftButton, Qt::RightButton}) { // the right one emits nothing
        QMouseEvent xEvent(QEvent::MouseButtonDblClick, centerOf(2),
                           m_xTabs.tabBar()->mapToGlobal(centerOf(2)), nBtn, nBtn, Qt::NoModifier);
        QApplication::sendEvent(m_xTabs.tabBar(), &xEvent);
    }
    // An ASSERT, because reading the first entry of an empty spy would be out of range.
    ASSERT_EQ(xDouble.count(), 1);
    EXPECT_EQ(xDouble.at(0).at(0).toInt(), 2);

    // Starts from a tab other than the drag target; otherwise an unchanged index would prove
    // nothing.
    m_xTabs.setCurrentIndex(0);
    dragOver(centerOf(1)); // switching off: stays
    EXPECT_EQ(m_xTabs.currentIndex(), 0);
    drop(centerOf(1));
    ASSERT_EQ(xDrop.count(), 1);
    EXPECT_EQ(xDrop.at(0).at(0).toInt(), 1);

    m_xTabs.setSwitchableWhileDragging(true);
    dragOver(centerOf(2));
    EXPECT_EQ(m_xTabs.currentIndex(), 2);
    drop(centerOf(2));
    // The drop is reported with switching on as well as off.
    EXPECT_EQ(xDrop.count(), 2);

    // sendEvent() delivers the event wherever the point lies, so it works even if the bar ends at
    // its last tab.
    const QPoint ptEmpty(m_xTabs.tabBar()->tabRect(2).right() + 5, 2); // past the last tab
    for (const QPoint& pt : {centerOf(0), ptEmpty}) {
        QContextMenuEvent xEvent(QContextMenuEvent::Mouse, pt);
        QApplication::sendEvent(m_xTabs.tabBar(), &xEvent);
    }
    ASSERT_EQ(xMenu.count(), 1); // the empty area emits nothing
    EXPECT_EQ(xMenu.at(0).at(0).toInt(), 0);
}

namespace {

// Renders an empty bar of fixed size on a transparent image, so results for two styles can be
// compared pixel by pixel. The bar does not own the style, which must outlive this call.
QImage renderToolBar(QStyle* pStyle)
{
    QToolBar xBar;
    xBar.setStyle(pStyle);
    xBar.resize(60, 30);
    QImage xImg(60, 30, QImage::Format_ARGB32);
    xImg.fill(Qt::transparent);
    xBar.render(&xImg);
    return xImg;
}

} // namespace

TEST(StyledWidgetColor, PaintsTheUiColourOnlyWhenSet)
{
    const QColor clrOld = g_xOpt.m_xAppUI.m_clrBackground;
    const int nOldOpacity = g_xOpt.m_nAppUIBackgroundOpacity;
    QStyledWidgetColor xStyle;

    g_xOpt.m_xAppUI.m_clrBackground = QColor();
    EXPECT_FALSE(QStyledWidgetColor::backgroundColor().isValid());
    // Without a valid colour the style must paint just what the application's style paints.
    EXPECT_EQ(renderToolBar(&xStyle), renderToolBar(QApplication::style()));

    g_xOpt.m_xAppUI.m_clrBackground = QColor(255, 0, 0);
    g_xOpt.m_nAppUIBackgroundOpacity = 255;
    EXPECT_EQ(renderToolBar(&xStyle).pixelColor(30, 15), QColor(255, 0, 0));
    g_xOpt.m_nAppUIBackgroundOpacity = 0; // fully transparent fill
    // The opacity setting becomes the colour's alpha: 255 gives solid red at the centre pixel
    // above, 0 leaves the picture unchanged.
    EXPECT_EQ(QStyledWidgetColor::backgroundColor().alpha(), 0);
    EXPECT_EQ(renderToolBar(&xStyle), renderToolBar(QApplication::style()));

    g_xOpt.m_xAppUI.m_clrBackground = clrOld;
    g_xOpt.m_nAppUIBackgroundOpacity = nOldOpacity;
}

TEST(StyleToolBtnWithTextElided, LongLabelsEndInAnEllipsis)
{
    // A style that records the label text it is asked to draw.
    struct Recorder : QProxyStyle
    {
        // Mutable because drawControl() is const. Nothing is painted; the label text is just kept
        // for the checks.
        mutable QString sDrawn;
        void drawControl(ControlElement n, const QStyleOption* p, QPainter* pp,
                         const QWidget* w) const override
        {
            if (n == CE_ToolButtonLabel)
                sDrawn = qstyleoption_cast<const QStyleOptionToolButton*>(p)->text;
        }
    };
    auto* pRecorder = new Recorder;
    QStyleToolBtnWithTextElided xStyle(pRecorder);
    QStyleOptionToolButton xOpt;
    // Shortening depends on measured text width, so the option needs real font metrics. No widget
    // is passed, and the style has to work from the option alone.
    xOpt.fontMetrics = QFontMetrics(QApplication::font());
    xOpt.rect = QRect(0, 0, 40, 20);
    xOpt.text = QStringLiteral("A very long tool button label");
    QImage xImg(40, 20, QImage::Format_ARGB32);
    QPainter xPainter(&xImg);
    xStyle.drawControl(QStyle::CE_ToolButtonLabel, &xOpt, &xPainter, nullptr);
    // U+2026 is the single ellipsis character, not three dots. The label is far wider than 40
    // pixels, while "ok" fits easily in 200 and must arrive unchanged.
    EXPECT_TRUE(pRecorder->sDrawn.endsWith(QChar(0x2026))) << pRecorder->sDrawn.toStdString();
    xOpt.text = QStringLiteral("ok");
    xOpt.rect = QRect(0, 0, 200, 20);
    xStyle.drawControl(QStyle::CE_ToolButtonLabel, &xOpt, &xPainter, nullptr);
    EXPECT_EQ(pRecorder->sDrawn, QStringLiteral("ok"));
}

TEST(OsVersionInfo, TrailingZeroRule)
{
    struct
    {
        // A micro part of 0 is dropped but a minor 0 stays, so 11, 0, 0 gives "11.0". The rule
        // works on the number and not on the digit: 10, 0, 10 keeps its final "10".
        int nMajor, nMinor, nMicro;
        const char* lpszExpected;
    } vCases[] = {{10, 15, 0, "Sys 10.15"},
                  {11, 0, 0, "Sys 11.0"},
                  {12, 3, 1, "Sys 12.3.1"},
                  {10, 0, 10, "Sys 10.0.10"}};
    for (const auto& x : vCases)
        EXPECT_EQ(_COsVersionInfo::format(QStringLiteral("Sys"), x.nMajor, x.nMinor, x.nMicro),
                  QString::fromLatin1(x.lpszExpected));
    // The text depends on the machine running the test, so only its shape is checked: the product
    // type and a blank in front, and no ".0.0" at the end.
    const QString s = _COsVersionInfo::osVerInfo();
    EXPECT_TRUE(s.startsWith(QSysInfo::productType() + QLatin1Char(' '))) << s.toStdString();
    EXPECT_FALSE(s.endsWith(QStringLiteral(".0.0")));
}
