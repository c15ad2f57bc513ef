// Validity test for base64 text.
#pragma once

#include <QString>

class _CBase64Encoding
{
public:
    // True when the whole text is one or more base64 letters, digits, "+" or "/" followed by
    // at most two "=" (the length need not be a multiple of 4; one final LF is tolerated).
    static bool isValid(const QString& sText);
};
