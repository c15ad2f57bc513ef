// What the app tests wait for before they go on: the main window's deferred start-up step
// and a view's first item with its note. Each is a condition the program shows, never a
// fixed time.
#pragma once

#include "testsupport/LogCapture.h"
#include "dbview/QDbView.h"

#include <QEvent>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <set>

namespace app_test {

// Runs fnMake, which makes the main window, and waits until the window's deferred start-up
// step has run (it reads the command line first and logs "Commandline/argc:"), so that the
// step never lands inside a test. Whether it ran within 5 s.
inline bool makeAndAwaitStartUp(const std::function<void()>& fnMake)
{
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    fnMake();
    return QTest::qWaitFor([&] { return xLog.countStarting(QStringLiteral("Commandline/argc:")) > 0; }, 5000);
}

// Waits until the view's deferred loading has made its first item current and shown the
// item's note in an editor. Whether that came within 5 s.
inline bool awaitFirstItem(const QDbView* pView)
{
    return pView &&
           QTest::qWaitFor([pView] { return !pView->curInfoItem().isEmpty() && pView->curContentEditor(); },
                           5000);
}

// Runs fnChange (a move or resize of the window, say) and waits until pObject has received an
// event of each of the types; their handlers have then run. Whether all came within 5 s.
inline bool changeAndAwait(QObject* pObject, std::initializer_list<QEvent::Type> vTypes,
                           const std::function<void()>& fnChange)
{
    struct _CSeen : QObject
    {
        std::set<QEvent::Type> sAwaited;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            sAwaited.erase(pEvent->type());
            return false;
        }
    } xSeen;
    xSeen.sAwaited.insert(vTypes.begin(), vTypes.end());
    pObject->installEventFilter(&xSeen);
    fnChange();
    const bool bSeen = QTest::qWaitFor([&] { return xSeen.sAwaited.empty(); }, 5000);
    pObject->removeEventFilter(&xSeen);
    return bSeen;
}

} // namespace app_test
