// Serialised form of the pack options: a version byte 1 and the four option bytes.
#include "storage/QsfPackOpt.h"

#include "storage/Serial.h"

namespace kestrow_qsf5 {

_CStream& operator<<(_CStream& stream, const _CQsfPackOpt& xOpt)
{
    stream << int8_t(1) << xOpt.nCompressMethod << xOpt.nCompressLevel << xOpt.nEncryptAlgorithm
           << xOpt.nEncryptMode;
    return stream;
}

_CStream& operator>>(_CStream& stream, _CQsfPackOpt& xOpt)
{
    int8_t nVersion = 0;
    stream >> nVersion;
    if (nVersion != 1)
        throw _CExceptionBadStreamVersion("Error version number;  _CQsfPackOpt::operator>>(_CStream&);");
    stream >> xOpt.nCompressMethod >> xOpt.nCompressLevel >> xOpt.nEncryptAlgorithm >> xOpt.nEncryptMode;
    return stream;
}

} // namespace kestrow_qsf5
