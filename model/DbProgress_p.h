// The progress display of the database operations, over the widgets' indicator.
#pragma once

#include <QString>

#include <memory>

class _CProgressIndicator;

// An indicator the operation owns for its duration.
class _CDbProgress
{
public:
    _CDbProgress(const QString& sCaption, long nTotal);
    ~_CDbProgress();
    _CDbProgress(const _CDbProgress&) = delete;
    _CDbProgress& operator=(const _CDbProgress&) = delete;

    // False when the user confirmed an abort (only possible with bPumpEvents).
    bool step(const QString& sText, bool bPumpEvents);
    _CProgressIndicator* indicator() const { return m_pIndicator.get(); }

private:
    std::unique_ptr<_CProgressIndicator> m_pIndicator;
};

// Steps a caller's indicator (pumping events); true for a null one.
bool dbStepIt(_CProgressIndicator* pProgress, const QString& sText);
