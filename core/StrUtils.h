// Small string helpers for log messages, tool tips and prompts, and the hex digit value
// the text decoders share.
#pragma once

#include <QString>

class _CStrUtils
{
public:
    // sText when it has at most nMaxLen characters (100 when nMaxLen <= 0), else its first
    // nMaxLen characters, "..." and the full length in parentheses, as in "abc...(5)".
    // Characters are counted as code points, the full length in UTF-16 code units.
    [[nodiscard]] static QString ellipsis(const QString& sText, int nMaxLen);

    // The value of an ASCII hex digit (either case), -1 for any other byte.
    [[nodiscard]] static constexpr int hexDigit(char c)
    {
        return (c >= '0' && c <= '9')   ? c - '0'
               : (c >= 'a' && c <= 'f') ? c - 'a' + 10
               : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                        : -1;
    }
};
