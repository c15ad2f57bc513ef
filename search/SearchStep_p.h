// The progress step of the search code: one step on the run's indicator (when there is
// one), and the abort of the run when the user confirms cancelling.
#pragma once

#include "model/UserAbort.h"
#include "widgets/ProgressIndicator.h"

#include <QString>

// stepIt(sCaption, true, 1); throws _CUserAbort when the user confirmed cancelling.
inline void searchStep(_CProgressIndicator* pProgress, const QString& sCaption)
{
    if (pProgress && !pProgress->stepIt(sCaption, true, 1))
        throw _CUserAbort();
}
