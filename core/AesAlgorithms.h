// AES through the storage library's cipher streams.
#pragma once

#include <QByteArray>

// The storage library of this system has no AES streams, so both return an empty array
// for every input; callers report the failure.
class _CAesAlgorithms
{
public:
    // Empty when the key is null, the data empty, or the key length not 16, 24 or 32.
    static QByteArray _encrypt(const QByteArray& xData, const void* pKey, short nKeyLen);
    static QByteArray _decrypt(const QByteArray& xData, const void* pKey, short nKeyLen);
};
