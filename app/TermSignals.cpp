#include "app/TermSignals.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int _CTermSignals::s_vPipe[2] = {-1, -1};
volatile int _CTermSignals::s_nReceived = 0;

namespace {
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
}

_CTermSignals::_CTermSignals(std::function<bool()> fnBusy, QObject* pParent)
    : QObject(pParent), m_fnBusy(std::move(fnBusy))
{
    if (::pipe2(s_vPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning().noquote() << "Signals: no pipe; the default handling stays.";
        return;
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
    for (int& fd : s_vPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void _CTermSignals::handler(int nSig)
{
    if (s_nReceived) {
        // The second signal: the user insists.
        std::signal(nSig, SIG_DFL);
        ::raise(nSig);
        return;
    }
    s_nReceived = nSig;
    const char c = static_cast<char>(nSig);
    if (s_vPipe[1] >= 0)
        (void)!::write(s_vPipe[1], &c, 1);
}

void _CTermSignals::onSignal()
{
    char vBuf[16];
    while (::read(s_vPipe[0], vBuf, sizeof(vBuf)) > 0) {
    }
    qDebug().noquote() << "Signal:" << s_nReceived << "(ending)";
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
