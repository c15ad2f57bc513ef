// The scoped progress display of a long operation: status-bar text, a responsive UI by
// pumping events, abort by Esc after a confirmation, the main window marked busy while
// it lives, and start and end lines in the log.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

class QMainWndBase;

class _CProgressIndicator
{
public:
    // total below 1: no percentage.
    _CProgressIndicator(const QString& sCaption, long nTotal);
    virtual ~_CProgressIndicator();
    _CProgressIndicator(const _CProgressIndicator&) = delete;
    _CProgressIndicator& operator=(const _CProgressIndicator&) = delete;

    // Starts a (new) phase; trailing dots and blanks leave the caption.
    void init(const QString& sCaption, long nTotal, long nDone = 0);
    // Advances by nDelta and shows the progress; with bPumpEvents processes pending events
    // and handles Esc. False when the user confirmed the abort. The status text is set,
    // and events are processed, at most once per ~100 ms (the first step of a phase and
    // the step that completes the total always show); an Esc is seen at the next round.
    [[nodiscard]] bool stepIt(const QString& sText = QString(), bool bPumpEvents = true, long nDelta = 1);
    // stepIt with the text made by fnText() (returning a QString), called only when the
    // step shows it.
    template <class F> [[nodiscard]] bool stepWith(F&& fnText, bool bPumpEvents = true, long nDelta = 1)
    {
        const qint64 nNow = m_tElapsed.elapsed();
        const bool bShow = showsStepAt(nDelta, nNow);
        return step(bShow, bShow ? QString(fnText()) : QString(), bPumpEvents, nDelta, nNow);
    }
    // Whether a step of nDelta made now would show its text.
    bool showsStep(long nDelta = 1) const;

    // How many times a step let other code run (a round of event processing, or the box
    // that asks whether to cancel): between two equal counts nothing else ran, so what
    // the caller holds is as it left it.
    long eventRounds() const { return m_nEventRounds; }

    // Work of the caller's that must be done before a step lets other code run (a round of
    // event processing, the box that asks whether to cancel): a display the caller brings
    // up to date only then, say. Null: nothing.
    void setBeforeEvents(std::function<void()> fn) { m_fnBeforeEvents = std::move(fn); }

    const QString& caption() const { return m_sCaption; }
    long total() const { return m_nTotal; }
    long done() const { return m_nDone; }

private:
    // showsStep at the time nNow of m_tElapsed.
    bool showsStepAt(long nDelta, qint64 nNow) const;
    // nNow: m_tElapsed read when the step began. A step of a long run that neither shows
    // nor pumps reads the clock once.
    bool step(bool bShow, const QString& sText, bool bPumpEvents, long nDelta, qint64 nNow);
    void beforeEvents();

    QString m_sCaption;
    long m_nTotal = 0;
    long m_nDone = 0;
    QPointer<QMainWndBase> m_pMainWnd; // null: no display, busy state or abort
    QElapsedTimer m_tElapsed;
    bool m_bWasBusy = false;
    qint64 m_nShownAt = -1;  // m_tElapsed at the last text shown in this phase; -1: none yet
    qint64 m_nPumpedAt = -1; // m_tElapsed at the last round of event processing; -1: none yet
    long m_nEventRounds = 0;
    std::function<void()> m_fnBeforeEvents;
};
