// Reversible packing of short texts (zlib at level 9 and base64, no key): keeps the
// program's built-in texts out of plain sight. It protects nothing.
#pragma once

#include <QString>

// Packed form: method ("0" or nothing), ":", then the base64 of the 4-byte big-endian
// length of the UTF-8 bytes followed by their zlib stream.
class _CPrivateText
{
public:
    // Empty when nMethod is neither 0 nor -1.
    static QString encode(const QString& sText, int nMethod);
    // The unpacked text; empty when anything is wrong (only bad base64 is logged).
    static QString decode(const QString& sPacked);
};

// Unpacks a built-in literal: its packed payload without the first four base64
// characters ("AAAA", three zero bytes of the length prefix).
QString decodePrivateText(const QString& sLiteral);
