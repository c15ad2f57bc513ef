// Shortening of long texts for display and logging.
#include "core/StrUtils.h"

QString _CStrUtils::ellipsis(const QString& sText, int nMaxLen)
{
    const int nMax = nMaxLen > 0 ? nMaxLen : 100;
    // Walk nMax code points; a surrogate pair counts once.
    int iPos = 0;
    int nChars = 0;
    const int nSize = sText.size();
    while (iPos < nSize && nChars < nMax) {
        if (sText.at(iPos).isHighSurrogate() && iPos + 1 < nSize && sText.at(iPos + 1).isLowSurrogate())
            iPos += 2;
        else
            ++iPos;
        ++nChars;
    }
    if (nChars < nMax || iPos >= nSize)
        return sText;
    return sText.left(iPos) + QStringLiteral("...(%1)").arg(nSize);
}
