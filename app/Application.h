// The program's application object: an idle clock of the user's last input, the main
// window brought back on activation, and no exception let through the event loop.
#pragma once

#include <QApplication>

class _CApplication : public QApplication
{
    Q_OBJECT

public:
    _CApplication(int& argc, char** argv);
    ~_CApplication() override = default;

    // Seconds since the last mouse move, key or tablet move/press (or since construction).
    qint32 secondsInIdle() const;
    void resetIdleTimer();

    // Resets the idle clock on user input. An exception thrown by a receiver is caught
    // here: beep, the critical line "Unhandled exception caught." and the event loop ends
    // with -2 (Qt cannot carry an exception through its event loop).
    bool notify(QObject* pReceiver, QEvent* pEvent) override;

protected:
    bool event(QEvent* pEvent) override;

private:
    qint64 m_tLastInput = 0; // s since the epoch
};
