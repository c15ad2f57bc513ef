// Loaded into the program by bench/idle-slices.sh (LD_PRELOAD), so that any build of it can be
// measured the same way from the outside: how long the event loop is held while a database
// view reads in its idle steps after its first item (the zero timer the view runs for them,
// a direct child of the view). A zero timer of its own runs beside the view's while that one
// is active; the gaps between its time-outs are the slices that input and painting waited
// for. When the view's timer stops, one line goes to the standard error:
//   idle-slices: wall MS slices N longest MS next MS MS MS over5ms N
// and the program is asked to quit when IDLE_SLICE_METER_QUIT is set.
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
struct _CMeter
{
    QTimer* pPoll = nullptr;
    QPointer<QTimer> pView; // the view's idle timer once seen active
    bool bSeen = false;
    bool bFirstGone = false;
    QElapsedTimer xWall, xLast;
    std::vector<qint64> vGapsNs;
};
_CMeter* s_pMeter = nullptr;

QTimer* activeIdleTimerOfView()
{
    for (QWidget* p : QApplication::allWidgets()) {
        if (qstrcmp(p->metaObject()->className(), "QDbView") != 0)
            continue;
        for (QTimer* t : p->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            if (t->interval() == 0 && !t->isSingleShot() && t->isActive())
                return t;
    }
    return nullptr;
}

void report(_CMeter& x)
{
    std::vector<qint64> v = x.vGapsNs;
    std::sort(v.begin(), v.end(), std::greater<qint64>());
    const auto fnMs = [&](size_t i) { return i < v.size() ? double(v[i]) / 1e6 : 0.0; };
    const long nOver = long(std::count_if(v.begin(), v.end(), [](qint64 n) { return n > 5000000; }));
    std::fprintf(stderr, "idle-slices: wall %.1f slices %zu longest %.2f next %.2f %.2f %.2f over5ms %ld\n",
                 double(x.xWall.nsecsElapsed()) / 1e6, v.size(), fnMs(0), fnMs(1), fnMs(2), fnMs(3), nOver);
    std::fflush(stderr);
}

void tick()
{
    _CMeter& x = *s_pMeter;
    if (!x.bSeen) {
        x.pView = activeIdleTimerOfView();
        if (!x.pView)
            return;
        x.bSeen = true;
        // From now on as often as the loop comes round.
        x.pPoll->setInterval(0);
        x.xWall.start();
        x.xLast.start();
        return;
    }
    // The first gap holds whatever else the loop ran since the look that found the timer
    // (the first item's own work): the slices are counted from the second.
    if (!x.bFirstGone) {
        x.bFirstGone = true;
        x.xLast.start();
        return;
    }
    x.vGapsNs.push_back(x.xLast.nsecsElapsed());
    // IDLE_SLICE_METER_VERBOSE: each slice over 5 ms as it ends, with its end in the wall time.
    if (x.vGapsNs.back() > 5000000 && qEnvironmentVariableIsSet("IDLE_SLICE_METER_VERBOSE"))
        std::fprintf(stderr, "idle-slice: %.2f ms ending at %.1f ms\n", double(x.vGapsNs.back()) / 1e6,
                     double(x.xWall.nsecsElapsed()) / 1e6);
    x.xLast.start();
    if (x.pView && x.pView->isActive())
        return;
    x.pPoll->stop();
    report(x);
    if (qEnvironmentVariableIsSet("IDLE_SLICE_METER_QUIT"))
        QCoreApplication::quit();
}

void startMeter()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || s_pMeter)
        return;
    s_pMeter = new _CMeter;
    // Until the view's idle timer runs, a look every few ms is enough.
    s_pMeter->pPoll = new QTimer(QCoreApplication::instance());
    s_pMeter->pPoll->setInterval(2);
    QObject::connect(s_pMeter->pPoll, &QTimer::timeout, &tick);
    s_pMeter->pPoll->start();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(startMeter)
