#include "app/TermSignals.h"

#include "widgets/QDialogEx.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

int _CTermSignals::s_vPipe[2] = {-1, -1};
int _CTermSignals::s_vWatchPipe[2] = {-1, -1};
std::atomic<int> _CTermSignals::s_nReceived{0};

namespace {
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// One byte from the pipe, waiting at most nMs (-1: without limit): 1 read, 0 timed out,
// -1 the pipe is gone.
int readByte(int fd, int nMs, char& c)
{
    for (;;) {
        pollfd xPoll = {fd, POLLIN, 0};
        const int n = ::poll(&xPoll, 1, nMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return 0;
        if (n < 0)
            return -1;
        const ssize_t nRead = ::read(fd, &c, 1);
        if (nRead == 1)
            return 1;
        if (nRead < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return -1;
    }
}

void closePipe(int (&v)[2])
{
    for (int& fd : v) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
} // namespace

_CTermSignals::_CTermSignals(std::function<bool()> fnBusy, std::function<void()> fnInterrupt, int nGraceMs,
                             std::function<void()> fnEnding, QObject* pParent)
    : QObject(pParent), m_fnBusy(std::move(fnBusy)), m_fnInterrupt(std::move(fnInterrupt)),
      m_fnEnding(std::move(fnEnding)), m_nGraceMs(nGraceMs)
{
    if (::pipe2(s_vPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning().noquote() << "Signals: no pipe; the default handling stays.";
        return;
    }
    s_nReceived = 0;
    if (m_fnInterrupt || m_fnEnding) {
        if (::pipe2(s_vWatchPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            // The thread starts with the ending signals blocked: their handler runs on the
            // other threads only.
            sigset_t xSet, xOld;
            sigemptyset(&xSet);
            for (int nSig : kSignals)
                sigaddset(&xSet, nSig);
            pthread_sigmask(SIG_BLOCK, &xSet, &xOld);
            m_xWatcher = std::thread([this] { watch(); });
            pthread_sigmask(SIG_SETMASK, &xOld, nullptr);
        } else {
            qWarning().noquote() << "Signals: no watching thread; a running script is not interrupted.";
        }
    }
    m_pNotifier = new QSocketNotifier(s_vPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &_CTermSignals::onSignal);
    struct sigaction xAct = {};
    xAct.sa_handler = &_CTermSignals::handler;
    // The other ending signals wait while the handler runs, so two signals arriving together
    // are always a first and a second one.
    sigemptyset(&xAct.sa_mask);
    for (int nSig : kSignals)
        sigaddset(&xAct.sa_mask, nSig);
    xAct.sa_flags = SA_RESTART;
    for (int nSig : kSignals)
        sigaction(nSig, &xAct, nullptr);
}

_CTermSignals::~_CTermSignals()
{
    for (int nSig : kSignals)
        std::signal(nSig, SIG_DFL);
    if (m_xWatcher.joinable()) {
        const char c = 0;
        (void)!::write(s_vWatchPipe[1], &c, 1);
        m_xWatcher.join();
    }
    closePipe(s_vWatchPipe);
    closePipe(s_vPipe);
    QDialogEx::setProgramEnding(false);
}

void _CTermSignals::handler(int nSig)
{
    // Each thread may take a signal: the first one is whichever sets the number.
    int nNone = 0;
    if (!s_nReceived.compare_exchange_strong(nNone, nSig)) {
        // The second signal: the user insists.
        std::signal(nSig, SIG_DFL);
        ::raise(nSig);
        return;
    }
    const char c = static_cast<char>(nSig);
    if (s_vPipe[1] >= 0)
        (void)!::write(s_vPipe[1], &c, 1);
    if (s_vWatchPipe[1] >= 0)
        (void)!::write(s_vWatchPipe[1], &c, 1);
}

void _CTermSignals::watch()
{
    const int fd = s_vWatchPipe[0];
    char c = 0;
    // A zero byte is the destructor's: the watch ends.
    if (readByte(fd, -1, c) != 1 || c == 0)
        return;
    {
        // Told only while the loop runs: the GUI thread may have got to the signal and out
        // of the loop first.
        const std::lock_guard<std::mutex> xLock(m_xEndingLock);
        if (m_fnEnding && !m_bLoopEnded)
            m_fnEnding();
    }
    // The GUI thread gets its grace to end the loop; whatever script still holds it is
    // stopped then, and again after each further grace (a script may start another run).
    for (;;) {
        const int n = readByte(fd, m_nGraceMs, c);
        if (n < 0 || (n == 1 && c == 0))
            return;
        if (n == 0 && !m_bLoopEnded && m_fnInterrupt)
            m_fnInterrupt();
    }
}

void _CTermSignals::loopEnded()
{
    const std::lock_guard<std::mutex> xLock(m_xEndingLock);
    m_bLoopEnded = true;
}

void _CTermSignals::onSignal()
{
    char vBuf[16];
    while (::read(s_vPipe[0], vBuf, sizeof(vBuf)) > 0) {
    }
    qDebug().noquote() << "Signal:" << s_nReceived.load() << "(ending)";
    // Without the watching thread nobody has told it yet.
    if (m_fnEnding && !m_xWatcher.joinable())
        m_fnEnding();
    // Nobody is there to answer: no box waits from now on.
    QDialogEx::setProgramEnding(true);
    endWhenIdle();
}

void _CTermSignals::endWhenIdle()
{
    if (m_fnBusy && m_fnBusy()) {
        QTimer::singleShot(100, this, &_CTermSignals::endWhenIdle);
        return;
    }
    // Open boxes and dialogs return cancelled; then every running loop ends.
    const auto vTop = QApplication::topLevelWidgets();
    for (QWidget* p : vTop) {
        if (auto* pDlg = qobject_cast<QDialog*>(p); pDlg && pDlg->isVisible())
            pDlg->reject();
    }
    QCoreApplication::exit(0);
}
