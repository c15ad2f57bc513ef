// The progress indicator: status text, clamping, nesting, Esc with confirmation, logs.
#include "core/Clock.h"
#include "widgets/ProgressHook.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"
#include "widgets/tests/TestPrinters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(ProgressStatusText, Formats)
{
    struct
    {
        const char* lpszCaption;
        const char* lpszText;
        int nPercent;
        int nSeconds;
        const char* lpszExpected;
    } vCases[] = {{"", "x", 50, 5, ""},
                  {"Indexing", "", -1, -1, "Indexing"},
                  {"Indexing", "a.txt", 0, 0, "Indexing: a.txt"},
                  {"Indexing", "", 30, 0, "Indexing [ 30% ]"},
                  {"Indexing", "", 0, 7, "Indexing [ 7s ]"},
                  {"Indexing", "a.txt", 30, 7, "Indexing [ 30%, 7s ]: a.txt"}};
    for (const auto& x : vCases)
        EXPECT_EQ(QMainWndBase::progressStatusText(QString::fromLatin1(x.lpszCaption),
                                                   QString::fromLatin1(x.lpszText), x.nPercent, x.nSeconds),
                  QString::fromLatin1(x.lpszExpected));
}

TEST(ProgressIndicator, PercentagesClampAndStatusBar)
{
    _CProgressHook::_CInterval xEveryStep(0);
    QMainWndBase xMain;
    _CProgressIndicator xProg(QStringLiteral("Copying"), 10);
    EXPECT_EQ(xMain.statusBar()->currentMessage(), QStringLiteral("Copying..."));
    EXPECT_TRUE(xMain.isBusy());
    QStringList vSeen;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(xProg.stepIt(QString(), false, 3));
        vSeen << xMain.statusBar()->currentMessage();
    }
    EXPECT_EQ(vSeen,
              (QStringList{"Copying [ 30% ]", "Copying [ 60% ]", "Copying [ 90% ]", "Copying [ 100% ]"}));
    EXPECT_EQ(xProg.done(), 10);
    EXPECT_TRUE(xProg.stepIt(QStringLiteral("b"), false, -20));
    EXPECT_EQ(xProg.done(), 0);
    EXPECT_EQ(xMain.statusBar()->currentMessage(), QStringLiteral("Copying: b")); // 0% is not shown

    xProg.init(QStringLiteral("Listing"), 0);
    EXPECT_TRUE(xProg.stepIt(QString(), false, 5));
    EXPECT_EQ(xProg.done(), 0);
    EXPECT_EQ(xMain.statusBar()->currentMessage(), QStringLiteral("Listing"));
}

TEST(ProgressIndicator, NestedIndicatorsRestoreTheBusyFlag)
{
    QMainWndBase xMain;
    {
        _CProgressIndicator xOuter(QStringLiteral("Outer"), 2);
        {
            _CProgressIndicator xInner(QStringLiteral("Inner"), 2);
            EXPECT_TRUE(xMain.isBusy());
        }
        EXPECT_TRUE(xMain.isBusy());
        EXPECT_TRUE(xMain.statusBar()->currentMessage().isEmpty());
    }
    EXPECT_FALSE(xMain.isBusy());
}

TEST(ProgressIndicator, EscAsksAndYesAborts)
{
    _CProgressHook::_CInterval xEveryStep(0);
    QMainWndBase xMain;
    _CUiResponder::_CScope xResponder;
    _CProgressIndicator xProg(QStringLiteral("Optimizing"), 100);

    // Esc while not pumping is only seen by a later pumping step.
    QKeyEvent xEsc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&xMain, &xEsc);
    EXPECT_TRUE(xMain.isEscPressed());
    EXPECT_TRUE(xProg.stepIt(QString(), false));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    EXPECT_TRUE(xProg.stepIt()); // No resumes
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const auto& xBox = _CUiResponder::shown().at(0);
    EXPECT_EQ(xBox.vLines, (QStringList{"Cancel the process?", "", "Optimizing"}));
    EXPECT_EQ(xBox.vBtnIds, (QList<int>{QMsgBox::BtnYes, QMsgBox::BtnNo})); // no Cancel
    EXPECT_FALSE(xMain.isEscPressed());
    EXPECT_TRUE(xProg.stepIt()); // no Esc: no box

    // An Esc still queued is delivered by the step's own event pumping.
    QCoreApplication::postEvent(&xMain, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::KeypadModifier));
    EXPECT_FALSE(xMain.isEscPressed());
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    EXPECT_FALSE(xProg.stepIt());
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
}

TEST(MainWndBase, EscCountsOnlyWhileBusyAndUnmodified)
{
    QMainWndBase xMain;
    EXPECT_EQ(QMainWndBase::s_pMainWnd, &xMain);
    QKeyEvent xEsc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent xCtrlEsc(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier);
    QApplication::sendEvent(&xMain, &xEsc);
    EXPECT_FALSE(xMain.isEscPressed()); // idle
    xMain.setBusy(true);
    QApplication::sendEvent(&xMain, &xCtrlEsc);
    EXPECT_FALSE(xMain.isEscPressed());
    QApplication::sendEvent(&xMain, &xEsc);
    EXPECT_TRUE(xMain.isEscPressed());
    xMain.clearEscPressed();
    EXPECT_FALSE(xMain.isEscPressed());
}

TEST(MainWndBase, GoneMainWindowIsNull)
{
    {
        QMainWndBase xMain;
    }
    EXPECT_EQ(QMainWndBase::s_pMainWnd, nullptr);
    _CProgressIndicator xProg(QStringLiteral("Alone"), 3); // no display, never asks
    EXPECT_TRUE(xProg.stepIt());
}

TEST(ProgressIndicator, EscBeforeTheOperationNeverAborts)
{
    QMainWndBase xMain;
    xMain.setBusy(true);
    QKeyEvent xEsc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&xMain, &xEsc);
    xMain.setBusy(false);
    _CUiResponder::_CScope xResponder;
    _CProgressIndicator xProg(QStringLiteral("Run"), 1);
    EXPECT_TRUE(xProg.stepIt());
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST(ProgressHook, AbortsAtTheChosenPumpingStep)
{
    for (bool bWithMain : {false, true}) {
        std::unique_ptr<QMainWndBase> pMain(bWithMain ? new QMainWndBase : nullptr);
        _CProgressHook::_CScope xHook(3);
        _CProgressIndicator xProg(QStringLiteral("Loop"), 10);
        EXPECT_TRUE(xProg.stepIt());
        EXPECT_TRUE(xProg.stepIt());
        EXPECT_TRUE(xProg.stepIt(QString(), false)); // Esc at step 3, not pumping
        EXPECT_FALSE(xProg.stepIt());                // seen here
        EXPECT_TRUE(xProg.stepIt());                 // once only
        EXPECT_EQ(_CProgressHook::stepsSeen(), 5);
    }
    // Unconfirmed: the box asks, answered through the responder.
    _CUiResponder::_CScope xResponder;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    _CProgressHook::_CScope xHook(1, false);
    _CProgressIndicator xProg(QStringLiteral("Loop"), 10);
    EXPECT_TRUE(xProg.stepIt());
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
}

// Within the interval only the first step of a phase and the step completing the total show
// their text and only the first pumps events; a text made per step is made only then.
TEST(ProgressIndicator, StepsWithinTheIntervalNeitherShowNorPump)
{
    _CProgressHook::_CInterval xLong(3600 * 1000);
    QMainWndBase xMain;
    _CUiResponder::_CScope xResponder;
    _CProgressIndicator xProg(QStringLiteral("Listing"), 4);
    // The caller's call before other code runs: once before each round, none between.
    std::vector<long> vBefore; // the rounds counted when it was called
    xProg.setBeforeEvents([&] { vBefore.push_back(xProg.eventRounds()); });
    int nMade = 0;
    QStringList vSeen;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(xProg.stepWith(
            [&] {
                ++nMade;
                return QStringLiteral("row %1").arg(i);
            },
            true, 1));
        vSeen << xMain.statusBar()->currentMessage();
        if (i == 1) {
            // Posted now, it waits for a pumping step: none comes within the interval.
            QCoreApplication::postEvent(&xMain,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    }
    EXPECT_EQ(vSeen, (QStringList{"Listing [ 25% ]: row 1", "Listing [ 25% ]: row 1",
                                  "Listing [ 25% ]: row 1", "Listing [ 100% ]: row 4"}));
    EXPECT_EQ(nMade, 2);
    EXPECT_EQ(xProg.eventRounds(), 1); // the first step alone let events run
    EXPECT_EQ(vBefore, std::vector<long>{0});
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    EXPECT_FALSE(xMain.isEscPressed());

    // An Esc the window already saw is taken by the next pumping step, pumped or not.
    QCoreApplication::processEvents();
    EXPECT_TRUE(xMain.isEscPressed());
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    EXPECT_TRUE(xProg.stepIt(QStringLiteral("x"), false)); // not pumping: not seen
    EXPECT_EQ(xProg.eventRounds(), 1);
    EXPECT_FALSE(xProg.stepIt());
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(xProg.eventRounds(), 2); // the box ran events, though the interval had not passed
    EXPECT_EQ(vBefore, (std::vector<long>{0, 1}));
    xProg.setBeforeEvents(nullptr);

    // A new phase shows its first step again; without a total nothing completes.
    xProg.init(QStringLiteral("Next"), 0);
    EXPECT_TRUE(xProg.showsStep());
    EXPECT_TRUE(xProg.stepIt(QStringLiteral("a"), false));
    EXPECT_FALSE(xProg.showsStep());
    EXPECT_TRUE(xProg.stepIt(QStringLiteral("b"), false));
    EXPECT_EQ(xMain.statusBar()->currentMessage(), QStringLiteral("Next: a"));
}

// A queued Esc is delivered by the next round of event processing, one interval on.
TEST(ProgressIndicator, EscIsSeenWithinTheInterval)
{
    _CProgressHook::_CInterval xShort(20);
    QMainWndBase xMain;
    _CUiResponder::_CScope xResponder;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    _CProgressIndicator xProg(QStringLiteral("Loop"), 0);
    EXPECT_TRUE(xProg.stepIt());
    QCoreApplication::postEvent(&xMain, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    long nSteps = 0;
    QElapsedTimer t;
    t.start();
    while (xProg.stepIt() && t.elapsed() < 5000)
        ++nSteps;
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_GT(nSteps, 0); // the step right after the Esc did not pump
}

TEST(ProgressIndicator, LogsStartAndEndWithBareCaption)
{
    _CClock::_CFixed xClock(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    QMainWndBase xMain;
    tarnel_test::LogCapture xLog;
    {
        _CProgressIndicator xProg(QStringLiteral("Indexing...  "), 500);
        EXPECT_EQ(xProg.caption(), QStringLiteral("Indexing"));
        EXPECT_TRUE(xProg.stepIt(QString(), false));
        EXPECT_TRUE(xMain.statusBar()->currentMessage().startsWith(QStringLiteral("Indexing")));
    }
    EXPECT_EQ(xLog.starting(QStringLiteral("D Indexing: started on")),
              QStringList{"D Indexing: started on 2025-03-04 05:06:07 nProgress=500"});
    const QStringList vEnd =
        xLog.starting(QStringLiteral("D Indexing: finished on 2025-03-04 05:06:07 nMsecs="));
    EXPECT_EQ(vEnd.size(), 1);
}
