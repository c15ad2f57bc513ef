// Test seam for long operations: makes _CProgressIndicator act as if Esc was pressed at a
// chosen step, with or without the user confirming the abort. The program never arms it.
#pragma once

class _CProgressHook
{
public:
    // Counts stepIt calls (of every indicator) from now on; at the nStep-th call (1-based)
    // Esc counts as pressed, and the first step at or after it that pumps events sees it.
    // bConfirmed: the abort is confirmed without a box (stepIt returns false); otherwise
    // the usual confirmation box is shown (answered through the UI responder in tests).
    static void escAtStep(long nStep, bool bConfirmed = true);
    // Disarms the hook and resets the step count.
    static void reset();
    // stepIt calls counted since escAtStep or reset.
    static long stepsSeen();

    // Arms the hook for the life of the guard.
    class _CScope
    {
    public:
        explicit _CScope(long nStep, bool bConfirmed = true) { escAtStep(nStep, bConfirmed); }
        ~_CScope() { reset(); }
        _CScope(const _CScope&) = delete;
        _CScope& operator=(const _CScope&) = delete;
    };

    // The least time between two status texts and between two rounds of event processing
    // of an indicator (100 ms; 0: every step shows and pumps).
    static int updateInterval();
    // Sets the interval for the life of the guard: 0 makes every step show its text and
    // pump events, as tests that look at each step need; a long one makes only the steps
    // that must show (the first of a phase, the one completing the total) show and pump.
    class _CInterval
    {
    public:
        explicit _CInterval(int nMsecs);
        ~_CInterval();
        _CInterval(const _CInterval&) = delete;
        _CInterval& operator=(const _CInterval&) = delete;

    private:
        int m_nKept;
    };

    // For _CProgressIndicator::stepIt: counts one step.
    static void countStep();
    // For _CProgressIndicator::stepIt at a pumping step: true once when the armed Esc is
    // due; bConfirmed then tells whether to skip the box.
    static bool takeEsc(bool& bConfirmed);
};
