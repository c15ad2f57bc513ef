// Sizing, selection and layout helpers, font tables and measuring, the common dialogs.
#include "widgets/ComDlg.h"
#include "widgets/FontUtils.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/TestPrinters.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Calls the helpers on small widgets built on the spot and compares the results with values read
// from the running system, such as the screen's free area, size hints and Qt's standard font
// sizes, since fixed pixel numbers would differ between machines. The selection and layout tests
// are sequences: each call works on the state left by the one before, so their order matters. The
// colour and font dialogs take queued answers in the order pushed. The wide-screen test skips
// itself where the screen is too small.
TEST(FontUtils, HtmlSizeTables)
{
    // A size between two steps goes up to the next one: 13.5 is exactly 4, 13.6 becomes 5, and
    // anything above 24 is 7. 0.5 is too small to count as a size and gives the fallback passed as
    // second argument, -3.
    const std::pair<double, int> vToHtml[] = {{13.5, 4}, {13.6, 5}, {0.5, -3}, {100, 7},
                                              {7, 1},    {7.1, 2},  {24, 6},   {24.1, 7}};
    for (const auto& x : vToHtml)
        EXPECT_EQ(_CFontUtils::htmlFontSizeOf(x.first, -3), x.second) << x.first;
    // The other direction is defined for 1 to 7 only; 0 and 8 give the fallback -1.
    const std::pair<int, double> vToPt[] = {{1, 7}, {4, 13.5}, {7, 36}, {0, -1}, {8, -1}};
    for (const auto& x : vToPt)
        EXPECT_DOUBLE_EQ(_CFontUtils::cssPointSizeOf(x.first, -1), x.second) << x.first;
    const QList<int> vStd = QFontDatabase::standardSizes();
    ASSERT_EQ(_CFontUtils::standardFontSizes().size(), vStd.size());
    EXPECT_EQ(_CFontUtils::standardFontSizes().first(), QString::number(vStd.first()));
}

TEST(FontUtils, MeasuringAndFitting)
{
    const _CFontUtils xFont(QApplication::font());
    const QSize sz = xFont.boundingSizeOfText(QStringLiteral("Hello"));
    EXPECT_GT(sz.width(), 0);
    EXPECT_GT(sz.height(), 0);

    QSize szFit;
    // Looks for the largest font whose text stays strictly below 100 by 30, and stores the
    // measured size in szFit.
    const QFont xFit = xFont.createFontBySize(QStringLiteral("Hello"), 100, 30, &szFit);
    EXPECT_LT(szFit.width(), 100);
    EXPECT_LT(szFit.height(), 30);
    QFont xBigger(xFit);
    // One pixel more must reach a limit, which proves that the fitted font was the largest. This
    // needs a font sized in pixels, as pixelSize() is -1 for one sized in points.
    xBigger.setPixelSize(xFit.pixelSize() + 1);
    const QSize szBigger = _CFontUtils(xBigger).boundingSizeOfText(QStringLiteral("Hello"));
    EXPECT_TRUE(szBigger.width() >= 100 || szBigger.height() >= 30);

    // A width of 0 leaves nothing to fit: the font comes back unchanged and szFit, still holding
    // the earlier result, is overwritten with (-1, -1).
    const QFont xSame = xFont.createFontBySize(QStringLiteral("Hello"), 0, 30, &szFit);
    EXPECT_EQ(szFit, QSize(-1, -1));
    EXPECT_EQ(xSame, QFont(xFont));
}

TEST(GuiUtils, SizeOfWidgetFractionsAndHint)
{
    QWidget xWidget;
    auto* pLayout = new QVBoxLayout(&xWidget);
    pLayout->addWidget(new QLabel(QStringLiteral("Some text in a label"), &xWidget));
    const QSize szHint = xWidget.sizeHint();
    const QRect rcArea = QGuiApplication::primaryScreen()->availableGeometry();
    // A fraction of 0 means the size hint is used in that direction.
    EXPECT_EQ(_CGuiUtils::sizeOfWidget(&xWidget, 0, 0, false), szHint);
    // Products are cut to whole pixels: half of 1023 is 511.
    EXPECT_EQ(_CGuiUtils::sizeOfWidget(&xWidget, 0.5, 0.25, false),
              QSize(int(rcArea.width() * 0.5), int(rcArea.height() * 0.25)));
    // With true the hint is the lower limit: 0.001 of 1920 is 1 pixel, so the hint wins.
    const QSize szTiny = _CGuiUtils::sizeOfWidget(&xWidget, 0.001, 0.001, true);
    EXPECT_EQ(szTiny, szHint);
    // Without a widget the numbers are not taken as fractions of anything, only cut to 3 and 2.
    EXPECT_EQ(_CGuiUtils::sizeOfWidget(nullptr, 3.7, 2.2, true), QSize(3, 2));
    // A widget that asks for more than the screen gets the screen (without a main window on
    // it, with no frame taken off): a dialog sized so could not be seen whole on a small or
    // scaled screen.
    QWidget xLarge;
    auto* pLargeLayout = new QVBoxLayout(&xLarge);
    auto* pContent = new QWidget(&xLarge);
    pContent->setFixedSize(rcArea.width() + 300, rcArea.height() + 200);
    pLargeLayout->addWidget(pContent);
    EXPECT_EQ(_CGuiUtils::sizeOfWidget(&xLarge, 0.6, 0, true), rcArea.size());
    EXPECT_EQ(_CGuiUtils::sizeOfWidget(&xLarge, 2.0, 1.5, false), rcArea.size());
}

// On a screen wide enough for the fractions to be taken of a large main window, a dialog
// still gets its whole size where the screen has room for it: only the screen cuts it
// (dialogs were cut to the main window and scrolled on a wide screen). widgets_widescreen_xvfb
// runs this under an X server with a wide screen; elsewhere it is skipped.
TEST(GuiUtilsWideScreen, OnlyTheScreenCutsAWidget)
{
    const QRect rcScreen = QGuiApplication::primaryScreen()->availableGeometry();
    if (rcScreen.width() < 1441 || rcScreen.height() < 900)
        GTEST_SKIP() << "needs a screen of 1441x900 or more, not " << rcScreen.width() << "x"
                     << rcScreen.height();
    QMainWndBase xMain;
    // Smaller than the first case's content of 1000x700, so a dialog cut to the main window would
    // be noticed.
    xMain.setGeometry(rcScreen.left() + 20, rcScreen.top() + 20, 700, 450);
    xMain.show();
    // The frame's size is reliable only once the window system has shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&xMain));
    // What the frame adds: 710x480 around a 700x450 window gives 10x30, and without a window
    // manager it may be 0x0.
    const QSize szFrame = xMain.frameGeometry().size() - xMain.geometry().size();

    struct _CCase
    {
        QSize szContent;
        QSize szExpected; // less the margins of the layout around the content
    };
    const _CCase vCases[] = {
        {QSize(1000, 700), QSize(1000, 700)}, // larger than the main window, smaller than the screen
        {rcScreen.size() + QSize(300, 200), rcScreen.size() - szFrame}, // larger than the screen
    };
    for (const _CCase& x : vCases) {
        QWidget xDlg;
        auto* pLayout = new QVBoxLayout(&xDlg);
        // Without margins the dialog's size hint equals the content's fixed size, so the expected
        // sizes need no allowance.
        pLayout->setContentsMargins(0, 0, 0, 0);
        auto* pContent = new QWidget(&xDlg);
        pContent->setFixedSize(x.szContent);
        pLayout->addWidget(pContent);
        // The fractions are of the main window here: 0.6 of 700x450 is about 420x270, less than
        // the content, so the content decides. Taken of a screen 1920 wide, 0.6 would give 1152
        // and not the expected 1000.
        const QSize sz = _CGuiUtils::sizeOfWidget(&xDlg, 0.6, 0.6, true);
        EXPECT_EQ(sz, x.szExpected) << "content " << x.szContent.width() << "x" << x.szContent.height()
                                    << ": " << sz.width() << "x" << sz.height();
    }
}

TEST(GuiUtils, SameWidth)
{
    QWidget xParent;
    auto* pShort = new QPushButton(QStringLiteral("A"), &xParent);
    auto* pLong = new QPushButton(QStringLiteral("A much longer caption"), &xParent);
    // True raises the minimum width to the widest hint; false, below, lowers the maximum width to
    // the narrowest.
    _CGuiUtils::resizeWidgetsToSameWidth({pShort, pLong}, true);
    EXPECT_EQ(pShort->minimumWidth(), pLong->sizeHint().width());
    _CGuiUtils::resizeWidgetsToSameWidth({pShort, pLong}, false);
    EXPECT_EQ(pLong->maximumWidth(), pShort->sizeHint().width());
    // An empty list has no width to take and must simply be accepted.
    _CGuiUtils::resizeWidgetsToSameWidth({}, true);
}

TEST(GuiUtils, SelectionCommands)
{
    QTreeWidget xTree;
    // Several items must be selectable at once, or inverting an empty selection could not select
    // all three.
    xTree.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int i = 0; i < 3; ++i)
        new QTreeWidgetItem(&xTree);
    // The result tells whether anything was selected before the call, not after it: false here,
    // although three items are selected now.
    EXPECT_FALSE(_CGuiUtils::invertSelectTree(&xTree)); // nothing was selected: all now
    EXPECT_EQ(xTree.selectedItems().size(), 3);
    xTree.topLevelItem(1)->setSelected(false);
    EXPECT_TRUE(_CGuiUtils::invertSelectTree(&xTree));
    EXPECT_EQ(xTree.selectedItems(), QList<QTreeWidgetItem*>{xTree.topLevelItem(1)});
    EXPECT_TRUE(_CGuiUtils::deselectTree(&xTree));
    EXPECT_FALSE(_CGuiUtils::deselectTree(&xTree));
    EXPECT_FALSE(_CGuiUtils::deselectTree(nullptr));

    QListWidget xList;
    xList.setSelectionMode(QAbstractItemView::MultiSelection);
    xList.addItems({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_FALSE(_CGuiUtils::invertSelectList(&xList));
    EXPECT_TRUE(_CGuiUtils::deselectList(&xList));

    QTableWidget xTable(2, 2);
    xTable.setSelectionMode(QAbstractItemView::MultiSelection);
    // selectedItems() lists only cells that hold an item, so each of the four needs one to be
    // counted.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            xTable.setItem(r, c, new QTableWidgetItem);
    EXPECT_FALSE(_CGuiUtils::invertSelectList(&xTable));
    EXPECT_EQ(xTable.selectedItems().size(), 4);
    EXPECT_TRUE(_CGuiUtils::deselectTable(&xTable));
    // The cast chooses the table overload; a bare nullptr would fit the list overload as well.
    EXPECT_FALSE(_CGuiUtils::invertSelectList(static_cast<QTableWidget*>(nullptr)));
}

TEST(GuiUtils, LayoutHelpers)
{
    QWidget xParent;
    auto* pLayout = new QHBoxLayout(&xParent);
    auto* pA = new QLabel(&xParent);
    auto* pB = new QLabel(&xParent);
    pLayout->addWidget(pA);
    pLayout->addWidget(pB);
    auto* pSub = new QVBoxLayout();
    // QPointer turns null when the label is deleted, so its fate can be checked without touching a
    // dead object.
    QPointer<QLabel> pInSub = new QLabel(&xParent);
    pSub->addWidget(pInSub);
    pLayout->addLayout(pSub);

    EXPECT_EQ(_CGuiUtils::indexOfWidgetInLayout(pLayout, pB), 1);
    EXPECT_EQ(_CGuiUtils::indexOfWidgetInLayout(pLayout, nullptr), -1);
    // Takes the label out of the layout only; it stays a child of xParent, and pB moves from index
    // 1 to 0.
    EXPECT_TRUE(_CGuiUtils::removeWidgetFromLayout(pLayout, 0));
    EXPECT_FALSE(_CGuiUtils::removeWidgetFromLayout(pLayout, 7));
    EXPECT_EQ(pA->parentWidget(), &xParent); // alive
    EXPECT_EQ(_CGuiUtils::indexOfWidgetInLayout(pLayout, pB), 0);

    QPointer<QLabel> pGone = pB;
    EXPECT_TRUE(_CGuiUtils::clearLayout(pLayout, false));
    // A deferred deletion waits for an event loop, and none runs here, so the pending ones are
    // carried out by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pGone.isNull());
    EXPECT_FALSE(pInSub.isNull()); // not recursive: the sub-layout's widget lives
    EXPECT_FALSE(_CGuiUtils::clearLayout(nullptr, true));

    // pA is still usable because it left the layout before clearLayout(). It is moved into the new
    // blank widget, whose layout has no margins.
    QWidget* pBlank = _CGuiUtils::blankOverlaid(pA, &xParent);
    EXPECT_EQ(pBlank->objectName(), QStringLiteral("BlankArea"));
    EXPECT_EQ(pA->parentWidget(), pBlank);
    EXPECT_EQ(pBlank->layout()->contentsMargins(), QMargins());
}

TEST(ComDlg, ColorAndFontThroughTheResponder)
{
    _CUiResponder::_CScope xResponder;
    // Red differs from the initial blue, so the result can only come from the dialog. The cancel
    // queued next serves the second call.
    _CUiResponder::push(_CUiResponder::_CAnswer::accept({{QStringLiteral("currentColor"), QColor(Qt::red)}}));
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    bool bAccepted = false;
    EXPECT_EQ(_CComDlg::getColor(bAccepted, nullptr, QStringLiteral("Pick"), Qt::blue), QColor(Qt::red));
    EXPECT_TRUE(bAccepted);
    // Cancelling gives an invalid colour, not the initial one.
    EXPECT_FALSE(_CComDlg::getColor(bAccepted, nullptr, QStringLiteral("Pick"), Qt::blue).isValid());
    EXPECT_FALSE(bAccepted);
    EXPECT_EQ(_CUiResponder::shown().at(0).sTitle, QStringLiteral("Pick"));

    QFont xWant(QApplication::font());
    xWant.setPointSize(31);
    _CUiResponder::push(_CUiResponder::_CAnswer::accept({{QStringLiteral("currentFont"), xWant}}));
    const QFont xGot = _CComDlg::getFont(bAccepted, nullptr, QStringLiteral("Font"), QApplication::font());
    EXPECT_TRUE(bAccepted);
    EXPECT_EQ(xGot.pointSize(), 31);
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    // A cancelled font dialog returns a default QFont, not the initial xWant. That is an ordinary
    // font, so callers have to look at bAccepted.
    EXPECT_EQ(_CComDlg::getFont(bAccepted, nullptr, QStringLiteral("Font"), xWant), QFont());
    EXPECT_FALSE(bAccepted);
}
