// Replaces character references in UTF-8 byte strings: named ones from a table the caller
// passes, numeric ones ("&#65;", "&#x41;") as UTF-8.
#pragma once

#include <QByteArray>

// A reference table is an array of zero-terminated byte strings taken in pairs (reference
// text with its "&", replacement); it is passed with the number of strings (twice the pairs).
// Pairs are tried in array order; the first that fits wins.

// The 27 pairs used on text extracted from HTML: each typographic character becomes a
// plain ASCII look-alike, "&amp;" comes last.
extern const char* const g_aHtmlCharRefs[];
extern const int g_nHtmlCharRefs;

// Appends sInput to sOutput with every recognised reference replaced. Numeric references
// take 1 to 11 digits, a lower-case "x" for hexadecimal, a closing ";", and values 1 to
// 65535 (with bAllPlanes 1 to 0x10FFFF except the surrogates 0xD800-0xDFFF); anything
// else starting with "&" is copied unchanged.
void decodeCharRefs(QByteArray& sOutput, const QByteArray& sInput, const char* const* pTable, int nStrings,
                    bool bAllPlanes = false);

// Appends the UTF-8 form (RFC 2279, up to six bytes) of each code point in the zero-terminated
// list; values above 2^31 - 1 are skipped. With bZeroTerminate a zero byte follows.
void appendUtf8(QByteArray& sBuf, const quint32* pCodePoints, bool bZeroTerminate);
