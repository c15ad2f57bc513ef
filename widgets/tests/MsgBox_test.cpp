// The message box: logging, paragraphs, button ids, confirm, countdown and sizes.
#include "core/Clock.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/TestPrinters.h"
#include "testsupport/LogCapture.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs message boxes without a user: each test queues an answer in the UI responder, opens the
// box, and then checks its return value, log lines, label text and size. An answer is either a
// button id or a function that gets the open dialog and works it with keys and clicks. Buttons are
// found by the id stored in a property, not by their caption, because the countdown changes the
// caption. The zoom, the line height and the countdown tick are shared by the whole program, so a
// test that changes one puts the old value back.
QPushButtonEx* buttonOf(QDialog* pDlg, int nId)
{
    for (auto* p : pDlg->findChildren<QPushButtonEx*>()) {
        if (p->property(s_lpszTagBtnRol).toInt() == nId)
            return p;
    }
    // Callers use the result at once, so they must ask for a button that the box really has.
    return nullptr;
}

// Needs the child label named MsgText, whose text is the finished HTML and not the message as
// passed in.
QString labelText(const QMsgBox& xBox)
{
    return xBox.findChild<QLabel*>(QStringLiteral("MsgText"))->text();
}

} // namespace

TEST(MsgBox, EveryKindLogsEachLineWithItsPrefix)
{
    struct
    {
        int nKind; // 0 info, 1 warning, 2 critical, 3 confirm, 4 other pixmap
        const char* lpszLine;
        const char* lpszRecorded;
    } vCases[] = {{0, "I Prompt/Info: one", "Info"},
                  {1, "W Prompt/Warning: one", "Warning"},
                  {2, "C Prompt/Critical: one", "Critical"},
                  {3, "I Prompt/Confirm: one", "Question"},
                  {4, "D Prompt/Debug: one", ""}};
    for (const auto& x : vCases) {
        _CUiResponder::_CScope xResponder;
        // The answer has to be queued before the box opens. The confirm box is answered with No,
        // the others with OK.
        _CUiResponder::push(_CUiResponder::_CAnswer::button(x.nKind == 3 ? QMsgBox::BtnNo : QMsgBox::BtnOK));
        tarnel_test::LogCapture xLog;
        // The source holds a backslash and an n, not a line break; the box itself splits plain
        // text there.
        QMsgBox xBox(QStringLiteral("one\\ntwo"));
        switch (x.nKind) {
        case 0:
            EXPECT_EQ(xBox.info(), 1);
            break;
        case 1:
            xBox.warning();
            break;
        case 2:
            xBox.critical();
            break;
        case 3:
            EXPECT_EQ(xBox.confirm(), int(QMsgBox::BtnNo));
            break;
        default:
            // execute is called directly here, so the button has to be added by hand first.
            xBox.addBtn(QMsgBox::BtnOK, QStringLiteral("OK"));
            EXPECT_EQ(xBox.execute(QStyle::SP_DesktopIcon), 1);
            break;
        }
        // Cutting 4 characters from "I Prompt/Info: one" leaves the prefix to search for, and
        // cutting 3 keeps the blank so that "two" can be appended. Only the first two matches are
        // compared, because more lines with the prefix can follow, such as the answer to a
        // confirm.
        const QString sLine = QString::fromLatin1(x.lpszLine);
        EXPECT_EQ(xLog.starting(sLine.left(sLine.size() - 4)).mid(0, 2),
                  (QStringList{sLine, sLine.left(sLine.size() - 3) + QStringLiteral("two")}))
            << x.lpszLine;
        EXPECT_EQ(_CUiResponder::shown().at(0).sKind, QString::fromLatin1(x.lpszRecorded));
        // Two lines and the trailing empty one make three paragraphs.
        EXPECT_EQ(
            labelText(xBox).count(QStringLiteral("<p style='line-height: 125%; text-align: justify;'>")), 3);
        EXPECT_TRUE(labelText(xBox).endsWith(
            QStringLiteral("</p>\n<p style='line-height: 125%; text-align: justify;'></p>")));
        if (x.nKind == 3) {
            EXPECT_EQ(xLog.starting(QStringLiteral("I Prompt/Confirm: <No>")).size(), 1);
        }
    }
}

TEST(MsgBox, PlainTextIsEscapedRichTextKeepsBackslashN)
{
    _CUiResponder::_CScope xResponder;
    // One answer for each of the two boxes, used in the order they open.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    const QString sOldHeight = g_xOpt.m_sDlgMsgBoxLineHeight;
    // The blanks around the value must not reach the style attribute, which is expected to read
    // 150%.
    g_xOpt.m_sDlgMsgBoxLineHeight = QStringLiteral(" 150% ");
    QMsgBox xPlain(QStringLiteral("a<b>&c"));
    xPlain.info();
    g_xOpt.m_sDlgMsgBoxLineHeight = sOldHeight;
    EXPECT_TRUE(labelText(xPlain).startsWith(
        QStringLiteral("<p style='line-height: 150%; text-align: justify;'>a&lt;b&gt;&amp;c</p>")));

    // The third argument marks the text as rich: the tags stay unescaped and backslash-n does not
    // split it. The label shows the two stored lines joined by a line break, without paragraph
    // tags.
    QMsgBox xRich(QStringLiteral("<b>x</b>\\ny"), QString(), true);
    xRich.info();
    EXPECT_EQ(xRich.m_vMsgLines, (QStringList{QStringLiteral("<b>x</b>\\ny"), QString()}));
    EXPECT_EQ(labelText(xRich), QStringLiteral("<b>x</b>\\ny\n"));
}

TEST(MsgBox, SetMsgKeepsLinesForAnEmptyMessage)
{
    QMsgBox xBox(QStringLiteral("first"));
    // An empty message must not wipe what the constructor stored; "first" and its trailing empty
    // line both stay.
    xBox.setMsg(QString());
    EXPECT_EQ(xBox.m_vMsgLines, (QStringList{QStringLiteral("first"), QString()}));
}

TEST(MsgBox, ConfirmClosedWithEscReturnsCancelWithoutCancelButton)
{
    _CUiResponder::_CScope xResponder;
    tarnel_test::LogCapture xLog;
    QPushButtonEx* pFocused = nullptr;
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([&](QDialog* pDlg) {
        // The focus is read before Esc is sent, while the box is still open; it shows which button
        // defaultToNo picked.
        pFocused = qobject_cast<QPushButtonEx*>(pDlg->focusWidget());
        QTest::keyClick(pDlg, Qt::Key_Escape);
    }));
    QMsgBox xBox(QStringLiteral("Go on?"));
    xBox.withoutCancel();
    xBox.defaultToNo();
    // Cancel is the result even though the box has no such button. btnClicked stays 0 and no
    // answer is logged, since nothing was pressed.
    EXPECT_EQ(xBox.confirm(), int(QMsgBox::BtnCancel));
    EXPECT_EQ(xBox.btnClicked(), 0);
    ASSERT_NE(pFocused, nullptr);
    EXPECT_EQ(pFocused->property(s_lpszTagBtnRol).toInt(), int(QMsgBox::BtnNo));
    EXPECT_EQ(_CUiResponder::shown().at(0).vBtnIds, (QList<int>{QMsgBox::BtnYes, QMsgBox::BtnNo}));
    EXPECT_TRUE(xLog.starting(QStringLiteral("I Prompt/Confirm: <")).isEmpty());
}

TEST(MsgBox, ConfirmYesByClickLogsTheAnswer)
{
    _CUiResponder::_CScope xResponder;
    tarnel_test::LogCapture xLog;
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
        // Shortcuts are read inside the callback, when confirm has already added its buttons.
        EXPECT_EQ(buttonOf(pDlg, QMsgBox::BtnYes)->shortcut(), QKeySequence(QStringLiteral("Y")));
        EXPECT_EQ(buttonOf(pDlg, QMsgBox::BtnCancel)->shortcut(), QKeySequence(QStringLiteral("C")));
        QTest::mouseClick(buttonOf(pDlg, QMsgBox::BtnYes), Qt::LeftButton);
    }));
    QMsgBox xBox(QStringLiteral("Go on?"));
    EXPECT_TRUE(QMsgBox::isYes(xBox.confirm()));
    EXPECT_EQ(xLog.starting(QStringLiteral("I Prompt/Confirm: <Yes> button clicked.")).size(), 1);
}

TEST(MsgBox, CountdownKeepsButtonsDisabledAndEscIgnored)
{
    // Time moves only when the test advances it, while the tick timer still runs in real time,
    // shortened to 5 ms to keep the waits brief.
    _CClock::_CFixed xClock(QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    const int nOldTick = QMsgBox::s_nCountdownTickMs;
    QMsgBox::s_nCountdownTickMs = 5;
    _CUiResponder::_CScope xResponder;
    QStringList vSeen;
    bool bEnabledEarly = true, bClosedEarly = true, bFocused = false;
    Qt::WindowFlags nFlags;
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([&](QDialog* pDlg) {
        QPushButtonEx* pOk = buttonOf(pDlg, QMsgBox::BtnOK);
        // Read at the start of the countdown; the flags are expected to lack the close button but
        // keep the title.
        nFlags = pDlg->windowFlags();
        QTest::keyClick(pDlg, Qt::Key_Escape);
        bClosedEarly = !pDlg->isVisible();
        // Each round takes one second from the 5000 ms, so the captions run from "OK (4)" to "OK
        // (1)". The wait lets a real tick pick up the new time.
        for (int i = 1; i <= 4; ++i) {
            _CClock::advance(1000);
            const QString sWant = QStringLiteral("OK (%1)").arg(5 - i);
            EXPECT_TRUE(QTest::qWaitFor([&] { return pOk->text() == sWant; }, 2000));
            vSeen << pOk->text();
        }
        _CClock::advance(500); // under a second left: plain caption, still disabled
        EXPECT_TRUE(QTest::qWaitFor([&] { return pOk->text() == QStringLiteral("OK"); }, 2000));
        vSeen << pOk->text();
        bEnabledEarly = pOk->isEnabled();
        // 4 x 1000 + 500 + 500 reaches the full 5000 ms, and just then the button is enabled and
        // gets the focus.
        _CClock::advance(500);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pOk->isEnabled(); }, 2000));
        bFocused = pDlg->focusWidget() == pOk;
        QTest::keyClick(pDlg, Qt::Key_Escape); // now Esc closes
    }));
    QMsgBox xBox(QStringLiteral("Wait"), QString(), false, 5000);
    // The box was closed with Esc, so info returns 0 and not the 1 that OK gives.
    EXPECT_EQ(xBox.info(), 0);
    QMsgBox::s_nCountdownTickMs = nOldTick;
    EXPECT_FALSE(bClosedEarly);
    EXPECT_EQ(vSeen, (QStringList{"OK (4)", "OK (3)", "OK (2)", "OK (1)", "OK"}));
    EXPECT_FALSE(bEnabledEarly);
    EXPECT_TRUE(bFocused);
    EXPECT_FALSE(nFlags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(nFlags & Qt::WindowTitleHint);
}

TEST(MsgBox, MinimumSizesAndScreenCap)
{
    _CUiResponder::_CScope xResponder;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    const QRect rcScreen = QGuiApplication::primaryScreen()->availableGeometry();
    QMsgBox xShort(QStringLiteral("Short one."));
    xShort.info();
    // The cap is a third of the screen width, but never less than the size hint. On a screen 1920
    // wide it is 640, so a box with a hint of 200 gets the minimum of 300; on one 600 wide the cap
    // of 200 wins.
    const int nCap = qMax(int(rcScreen.width() / 3.0), xShort.sizeHint().width());
    EXPECT_EQ(xShort.width(), qMin(nCap, qMax(xShort.sizeHint().width(), 300)));
    EXPECT_GE(xShort.height(), 110);

    QStringList vLines;
    for (int i = 0; i < 6; ++i)
        vLines << QStringLiteral("A rather long line of message text that goes on and on, number %1").arg(i);
    // Six long lines push the box towards the cap and call for the larger minimum height of 160.
    QMsgBox xLong(vLines.join(QStringLiteral("\\n")));
    xLong.info();
    EXPECT_LE(xLong.width(), qMax(int(rcScreen.width() / 3.0), xLong.sizeHint().width()));
    EXPECT_GE(xLong.height(), 160);
}

TEST(MsgBox, IconSideFollowsZoom)
{
    const int nOld = g_xOpt.m_nAppUIIconSizeZoomLevel;
    // The side is 48 scaled by the percentage and cut down to a whole number: 33 gives 15.84 and
    // so 15.
    for (auto x : {std::make_pair(100, 48), std::make_pair(150, 72), std::make_pair(33, 15)}) {
        g_xOpt.m_nAppUIIconSizeZoomLevel = x.first;
        EXPECT_EQ(QMsgBox::iconSide(), x.second) << x.first;
    }
    g_xOpt.m_nAppUIIconSizeZoomLevel = nOld;
}

TEST(MsgBox, ButtonsAndDefaultParent)
{
    // The box is given no parent and must pick up the existing main window. Being declared later,
    // it is destroyed before that window.
    QMainWndBase xMain;
    QMsgBox xBox(QStringLiteral("x"));
    EXPECT_EQ(xBox.parentWidget(), &xMain);
    QPushButtonEx* pBtn = xBox.addBtn(0x4000, QStringLiteral("Yes"));
    EXPECT_EQ(pBtn->property("nBtnID").toInt(), 0x4000);
    EXPECT_EQ(pBtn->minimumWidth(), 70);
    EXPECT_TRUE(pBtn->autoDefault());
    EXPECT_EQ(xBox.btnClicked(), 0);
    // The click is recorded without the box ever being run.
    pBtn->click();
    EXPECT_EQ(xBox.btnClicked(), 0x4000);
    EXPECT_TRUE(QMsgBox::isNo(0x10000));
    EXPECT_TRUE(QMsgBox::isCancel(0x400000));
}
