// Progress steps of the database operations.
#include "model/DbProgress_p.h"

#ifdef TARNEL_MODEL_WITH_WIDGETS
#include "widgets/ProgressIndicator.h"
#else
class _CProgressIndicator
{
};
#endif

_CDbProgress::_CDbProgress(const QString& sCaption, long nTotal)
{
#ifdef TARNEL_MODEL_WITH_WIDGETS
    m_pIndicator = std::make_unique<_CProgressIndicator>(sCaption, nTotal);
#else
    Q_UNUSED(sCaption);
    Q_UNUSED(nTotal);
#endif
}

_CDbProgress::~_CDbProgress() = default;

bool _CDbProgress::step(const QString& sText, bool bPumpEvents)
{
#ifdef TARNEL_MODEL_WITH_WIDGETS
    return m_pIndicator->stepIt(sText, bPumpEvents, 1);
#else
    Q_UNUSED(sText);
    Q_UNUSED(bPumpEvents);
    return true;
#endif
}

bool dbStepIt(_CProgressIndicator* pProgress, const QString& sText)
{
#ifdef TARNEL_MODEL_WITH_WIDGETS
    return !pProgress || pProgress->stepIt(sText, true, 1);
#else
    Q_UNUSED(pProgress);
    Q_UNUSED(sText);
    return true;
#endif
}
