// Progress steps of the database operations.
#include "model/DbProgress_p.h"

#include "widgets/ProgressIndicator.h"

// Forwards database progress to an indicator, owned or borrowed, one unit per step.
_CDbProgress::_CDbProgress(const QString& sCaption, long nTotal)
    : m_pIndicator(std::make_unique<_CProgressIndicator>(sCaption, nTotal))
{
}

// Defaulted here because the header only forward-declares the indicator, and unique_ptr must see
// the complete type to delete it.
_CDbProgress::~_CDbProgress() = default;

bool _CDbProgress::step(const QString& sText, bool bPumpEvents)
{
    return m_pIndicator->stepIt(sText, bPumpEvents, 1);
}

bool dbStepIt(_CProgressIndicator* pProgress, const QString& sText)
{
    return !pProgress || pProgress->stepIt(sText, true, 1);
}
