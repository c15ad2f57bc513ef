// SIGTERM, SIGINT and SIGHUP end the program the orderly way: the handler only writes the
// signal number to a pipe; the GUI thread reads it, lets a running long operation finish,
// rejects the open boxes and ends the event loop with 0. A second signal ends the process
// at once.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class _CTermSignals : public QObject
{
    Q_OBJECT

public:
    // fnBusy tells whether a long operation runs (the end waits until it returns false).
    explicit _CTermSignals(std::function<bool()> fnBusy, QObject* pParent = nullptr);
    ~_CTermSignals() override;

    // Whether a signal asked the program to end (main then closes without questions).
    static bool received() { return s_nReceived != 0; }
    static int signalNumber() { return s_nReceived; }

private:
    void onSignal();
    void endWhenIdle();
    static void handler(int nSig);

    static int s_vPipe[2];
    static volatile int s_nReceived;
    QSocketNotifier* m_pNotifier = nullptr;
    std::function<bool()> m_fnBusy;
};
