// The progress indicator of long operations.
#include "widgets/ProgressIndicator.h"

#include "core/Clock.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressHook.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

namespace {

// Wraps a long operation in a scope: the constructor marks the main window busy and the destructor
// puts the earlier state back. In between, stepIt and stepWith decide whether the text is due and
// pass on to step, which advances the count, shows, pumps events and then looks for Esc. One timer
// paces both showing and pumping, but each keeps its own time stamp.
QString strippedCaption(const QString& sCaption)
{
    static const QRegularExpression s_xTail(QStringLiteral("[\\.\\s\\r\\n\\t]+$"));
    QString s = sCaption;
    s.remove(s_xTail);
    return s;
}

QString nowText()
{
    return _CClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

_CProgressIndicator::_CProgressIndicator(const QString& sCaption, long nTotal)
    : m_pMainWnd(QMainWndBase::s_pMainWnd)
{
    m_tElapsed.start();
    init(sCaption, nTotal, 0);
    if (m_pMainWnd) {
        // Read before setBusy(true), so that an indicator living inside another one leaves the
        // window busy when it ends.
        m_bWasBusy = m_pMainWnd->isBusy();
        // Drops an Esc pressed earlier, which would otherwise bring up the cancel question in this
        // operation.
        m_pMainWnd->clearEscPressed();
        m_pMainWnd->showProgressStatus(sCaption + QStringLiteral("..."), QString(), -1, -1);
        m_pMainWnd->setBusy(true);
    }
}

_CProgressIndicator::~_CProgressIndicator()
{
    if (!m_pMainWnd)
        return;
    m_pMainWnd->clearEscPressed();
    m_pMainWnd->setBusy(m_bWasBusy);
    m_pMainWnd->showProgressStatus(QString(), QString(), -1, -1);
    if (!m_sCaption.isEmpty())
        qDebug().noquote().nospace() << strippedCaption(m_sCaption) << ": finished on " << nowText()
                                     << " nMsecs=" << m_tElapsed.elapsed();
}

void _CProgressIndicator::init(const QString& sCaption, long nTotal, long nDone)
{
    m_nTotal = nTotal;
    m_nDone = nDone;
    // Makes the first step of the new phase show at once. m_nPumpedAt is left alone, so event
    // rounds keep their pace across phases.
    m_nShownAt = -1;
    m_sCaption = sCaption;
    if (!m_sCaption.isEmpty()) {
        m_sCaption = strippedCaption(m_sCaption);
        qDebug().noquote().nospace() << m_sCaption << ": started on " << nowText() << " nProgress=" << nTotal;
    }
}

bool _CProgressIndicator::showsStep(long nDelta) const
{
    return showsStepAt(nDelta, m_tElapsed.elapsed());
}

bool _CProgressIndicator::showsStepAt(long nDelta, qint64 nNow) const
{
    if (m_nShownAt < 0)
        return true;
    // Holds only for the step that reaches the total: with 9 of 10 done a step of 1 shows, while
    // further steps at 10 wait for the interval.
    if (m_nTotal >= 1 && m_nDone < m_nTotal && m_nDone + nDelta >= m_nTotal)
        return true; // the final state
    return nNow - m_nShownAt >= _CProgressHook::updateInterval();
}

bool _CProgressIndicator::stepIt(const QString& sText, bool bPumpEvents, long nDelta)
{
    const qint64 nNow = m_tElapsed.elapsed();
    return step(showsStepAt(nDelta, nNow), sText, bPumpEvents, nDelta, nNow);
}

void _CProgressIndicator::beforeEvents()
{
    if (m_fnBeforeEvents)
        m_fnBeforeEvents();
}

bool _CProgressIndicator::step(bool bShow, const QString& sText, bool bPumpEvents, long nDelta, qint64 nNow)
{
    _CProgressHook::countStep();
    long nPercent = -1;
    if (m_nTotal >= 1) {
        // Steps beyond the total stay at 100 percent, and a negative nDelta stops at 0. With 3 of
        // 8 done, 37.5 is cut to 37.
        m_nDone = qBound(0L, m_nDone + nDelta, m_nTotal);
        nPercent = long(m_nDone * 100.0 / m_nTotal);
    }
    // Showing and pumping per step would lay out and repaint the status bar once per item;
    // once per interval keeps the display live and Esc answered within it.
    // The clock read when the step began serves a step that shows nothing; one that shows
    // reads it again after its text was made and shown.
    if (bShow) {
        m_nShownAt = m_tElapsed.elapsed();
        if (m_pMainWnd)
            m_pMainWnd->showProgressStatus(m_sCaption, sText, int(nPercent), int(m_nShownAt / 1000));
    }
    if (!bPumpEvents)
        return true;

    if (bShow)
        nNow = m_tElapsed.elapsed();
    if (m_nPumpedAt < 0 || nNow - m_nPumpedAt >= _CProgressHook::updateInterval()) {
        beforeEvents();
        ++m_nEventRounds;
        QCoreApplication::processEvents();
        // Read after the events ran, so the interval counts from the end of a round and a slow
        // round is not followed at once by another.
        m_nPumpedAt = m_tElapsed.elapsed();
    }

    bool bConfirmed = false;
    bool bEsc = _CProgressHook::takeEsc(bConfirmed);
    if (bEsc && bConfirmed)
        return false;
    if (m_pMainWnd && m_pMainWnd->isEscPressed()) {
        bEsc = true;
        // Cleared before asking, so that one key press does not raise the question again at the
        // next step.
        m_pMainWnd->clearEscPressed();
    }
    if (!bEsc)
        return true;

    // The box lets other code run too, so it counts as a round of its own.
    beforeEvents();
    ++m_nEventRounds;
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.ProcessCancel"), QStringLiteral("Cancel the process?")),
        QString(), false, 0, m_pMainWnd.data());
    xBox.m_vMsgLines << m_sCaption;
    xBox.defaultToNo();
    xBox.withoutCancel();
    return !QMsgBox::isYes(xBox.confirm());
}
