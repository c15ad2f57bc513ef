// SIGTERM, SIGINT and SIGHUP end the program the orderly way: the handler only writes the
// signal number to two pipes. The GUI thread reads the first, lets a running long operation
// finish, rejects the open boxes (from then on none is shown) and ends the event loop with
// 0; main then saves and commits what was changed, without questions. A thread of its own
// reads the second: it tells at once that the end has begun (so that work the GUI thread is
// held up in, a large store, can be cut short), and a script that keeps the GUI thread from
// getting there (an endless loop in a plug-in) is interrupted after a short grace. A second
// signal ends the process at once.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QSocketNotifier;

class _CTermSignals : public QObject
{
    Q_OBJECT

public:
    // fnBusy tells whether a long operation runs (the end waits until it returns false).
    // fnInterrupt stops the scripts running now; it is called from the watching thread
    // after nGraceMs, and again after each further nGraceMs, until the event loop has ended.
    // fnEnding is called once the first signal has come, from the watching thread (from the
    // GUI thread when there is none), so it must be safe to call from any thread; never
    // once loopEnded has returned (main undoes what it set then, for its closing saves).
    explicit _CTermSignals(std::function<bool()> fnBusy, std::function<void()> fnInterrupt = {},
                           int nGraceMs = 2000, std::function<void()> fnEnding = {},
                           QObject* pParent = nullptr);
    ~_CTermSignals() override;

    // Whether a signal asked the program to end (main then saves and closes without questions).
    static bool received() { return s_nReceived.load() != 0; }
    static int signalNumber() { return s_nReceived.load(); }

    // The event loop has returned: nothing needs interrupting any more, and the end is not
    // told any more (a watching thread that gets to the signal only now keeps still).
    void loopEnded();

private:
    void onSignal();
    void endWhenIdle();
    void watch();
    static void handler(int nSig);

    static int s_vPipe[2];
    static int s_vWatchPipe[2];
    static std::atomic<int> s_nReceived;
    QSocketNotifier* m_pNotifier = nullptr;
    std::function<bool()> m_fnBusy;
    std::function<void()> m_fnInterrupt;
    std::function<void()> m_fnEnding;
    int m_nGraceMs;
    std::atomic<bool> m_bLoopEnded{false};
    // Held while the watching thread tells the end, and while loopEnded marks the loop ended.
    std::mutex m_xEndingLock;
    std::thread m_xWatcher;
};
