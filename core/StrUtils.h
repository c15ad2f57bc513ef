// Small string helpers for log messages, tool tips and prompts.
#pragma once

#include <QString>

class _CStrUtils
{
public:
    // sText when it has at most nMaxLen characters (100 when nMaxLen <= 0), else its first
    // nMaxLen characters, "..." and the full length in parentheses, as in "abc...(5)".
    // Characters are counted as code points, the full length in UTF-16 code units.
    [[nodiscard]] static QString ellipsis(const QString& sText, int nMaxLen);
};
