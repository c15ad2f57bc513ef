// The progress step of the search code: one step on the run's indicator (when there is
// one), and the abort of the run when the user confirms cancelling.
#pragma once

#include "widgets/ProgressIndicator.h"

#include <QString>

// The C string every cancelled search throws.
inline const char* const c_pszUserAbort = "User abort by Esc.";

// stepIt(sCaption, true, 1); throws c_pszUserAbort when the user confirmed cancelling.
inline void searchStep(_CProgressIndicator* pProgress, const QString& sCaption)
{
    if (pProgress && !pProgress->stepIt(sCaption, true, 1))
        throw c_pszUserAbort;
}
