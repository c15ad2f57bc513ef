/*
 * Stamps the time of the user's last input as events pass through notify, and secondsInIdle
 * measures the idle time from that stamp. The constructor starts it at the current time, so idle
 * time counts from launch.
 */
#include "app/Application.h"

#include "core/Clock.h"
#include "widgets/QMainWndBase.h"
#include "widgets/UiChoices.h"

#include <QDebug>
#include <QEvent>

namespace {
// Whole seconds since the epoch on the program's clock (tests move it).
qint64 nowSecs()
{
    return _CClock::now().toSecsSinceEpoch();
}
} // namespace

_CApplication::_CApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    m_tLastInput = nowSecs();
}

qint32 _CApplication::secondsInIdle() const
{
    // Unsigned 32-bit subtraction stays right even if the low 32 bits wrap between the two times;
    // a clock set back 5 s gives -5.
    return static_cast<qint32>(static_cast<quint32>(nowSecs()) - static_cast<quint32>(m_tLastInput));
}

void _CApplication::resetIdleTimer()
{
    m_tLastInput = nowSecs();
}

bool _CApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
        // Stamped before delivery, so a receiver that asks for the idle time already sees 0.
        m_tLastInput = nowSecs();
        break;
    default:
        break;
    }
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (...) {
        _CUiChoices::beep();
        qCritical().noquote() << "Unhandled exception caught.";
        QCoreApplication::exit(-2);
    }
    // Reached only after a caught exception: the event counts as not handled.
    return false;
}

bool _CApplication::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ApplicationActivate && QMainWndBase::s_pMainWnd) {
        QWidget* pWnd = QMainWndBase::s_pMainWnd;
        pWnd->show();
        pWnd->setWindowState(pWnd->windowState() & ~Qt::WindowMinimized);
    }
    return QApplication::event(pEvent);
}
