// Character reference decoding over UTF-8 byte strings.
#include "core/CharRefDecoder.h"

#include <cstring>

#include "core/StrUtils.h"

// clang-format off: one pair per line
const char* const g_aHtmlCharRefs[] = {
    "&lt;",    "<",        "&gt;",    ">",       "&quot;",  "\"",       "&apos;",  "'",       "&circ;",
    "^",       "&tilde;",  "~",       "&nbsp;",  " ",       "&thinsp;", " ",       "&ensp;",  "  ",
    "&emsp;",  "    ",     "&zwj;",   "",        "&zwnj;",  "",         "&lrm;",   "",        "&rlm;",
    "",        "&ndash;",  "-",       "&mdash;", "-",       "&lsquo;",  "'",       "&rsquo;", "'",
    "&sbquo;", "'",        "&bdquo;", "\"",      "&ldquo;", "\"",       "&rdquo;", "\"",      "&lsaquo;",
    "<",       "&rsaquo;", ">",       "&copy;",  "(c)",     "&trade;",  "(tm)",    "&amp;",   "&",
};
// clang-format on
const int g_nHtmlCharRefs = int(sizeof(g_aHtmlCharRefs) / sizeof(g_aHtmlCharRefs[0]));

namespace {

const int kMaxDigits = 11;

// Tries a numeric reference at p (just after "&#"); on success appends the character and
// returns the position after the ";", else returns nullptr.
const char* decodeNumeric(QByteArray& sOutput, const char* p, const char* pEnd, bool bAllPlanes)
{
    bool bHex = false;
    if (p < pEnd && *p == 'x') {
        bHex = true;
        ++p;
    }
    const char* pDigits = p;
    while (p < pEnd && (bHex ? _CStrUtils::hexDigit(*p) >= 0 : (*p >= '0' && *p <= '9'))) {
        if (p - pDigits >= kMaxDigits)
            return nullptr;
        ++p;
    }
    if (p == pDigits || p >= pEnd || *p != ';')
        return nullptr;
    quint64 nValue = 0;
    for (const char* q = pDigits; q < p; ++q)
        nValue = nValue * (bHex ? 16 : 10) + quint64(_CStrUtils::hexDigit(*q));
    if (nValue < 1 || nValue > (bAllPlanes ? 0x10FFFF : 0xFFFF))
        return nullptr;
    if (bAllPlanes && nValue >= 0xD800 && nValue <= 0xDFFF)
        return nullptr;
    const quint32 aCode[2] = {quint32(nValue), 0};
    appendUtf8(sOutput, aCode, false);
    return p + 1;
}

} // namespace

void decodeCharRefs(QByteArray& sOutput, const QByteArray& sInput, const char* const* pTable, int nStrings,
                    bool bAllPlanes)
{
    if (sInput.isEmpty())
        return;
    sOutput.reserve(sOutput.size() + sInput.size());
    const char* p = sInput.constData();
    const char* const pEnd = p + sInput.size();
    const int nPairs = (pTable ? nStrings : 0) / 2;
    while (p < pEnd) {
        const char* pAmp = static_cast<const char*>(std::memchr(p, '&', size_t(pEnd - p)));
        if (!pAmp) {
            sOutput.append(p, int(pEnd - p));
            return;
        }
        sOutput.append(p, int(pAmp - p));
        const char* pAfter = pAmp + 1;
        if (pAfter >= pEnd) {
            sOutput.append('&');
            return;
        }
        bool bDone = false;
        for (int i = 0; i < nPairs && !bDone; ++i) {
            const char* pRef = pTable[2 * i];
            const size_t nLen = pRef[0] ? std::strlen(pRef + 1) : 0;
            if (nLen == 0 || size_t(pEnd - pAfter) < nLen || std::memcmp(pAfter, pRef + 1, nLen) != 0)
                continue;
            sOutput.append(pTable[2 * i + 1]);
            p = pAfter + nLen;
            bDone = true;
        }
        if (bDone)
            continue;
        if (*pAfter == '#') {
            if (const char* pNext = decodeNumeric(sOutput, pAfter + 1, pEnd, bAllPlanes)) {
                p = pNext;
                continue;
            }
        }
        sOutput.append('&');
        p = pAfter;
    }
}

void appendUtf8(QByteArray& sBuf, const quint32* pCodePoints, bool bZeroTerminate)
{
    for (const quint32* pc = pCodePoints; pc && *pc; ++pc) {
        const quint32 c = *pc;
        if (c < 0x80) {
            sBuf.append(char(c));
        } else if (c < 0x800) {
            sBuf.append(char(0xC0 | (c >> 6)));
            sBuf.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            sBuf.append(char(0xE0 | (c >> 12)));
            sBuf.append(char(0x80 | ((c >> 6) & 0x3F)));
            sBuf.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x200000) {
            sBuf.append(char(0xF0 | (c >> 18)));
            sBuf.append(char(0x80 | ((c >> 12) & 0x3F)));
            sBuf.append(char(0x80 | ((c >> 6) & 0x3F)));
            sBuf.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x4000000) {
            sBuf.append(char(0xF8 | (c >> 24)));
            sBuf.append(char(0x80 | ((c >> 18) & 0x3F)));
            sBuf.append(char(0x80 | ((c >> 12) & 0x3F)));
            sBuf.append(char(0x80 | ((c >> 6) & 0x3F)));
            sBuf.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x80000000u) {
            sBuf.append(char(0xFC | (c >> 30)));
            sBuf.append(char(0x80 | ((c >> 24) & 0x3F)));
            sBuf.append(char(0x80 | ((c >> 18) & 0x3F)));
            sBuf.append(char(0x80 | ((c >> 12) & 0x3F)));
            sBuf.append(char(0x80 | ((c >> 6) & 0x3F)));
            sBuf.append(char(0x80 | (c & 0x3F)));
        }
    }
    if (bZeroTerminate)
        sBuf.append('\0');
}
