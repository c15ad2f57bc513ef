// Pack options of stored contents (compression, access-check scrambling) and the
// bundle a writer hands to the contents writer.
#pragma once

#include <cstdint>

namespace kestrow_qsf5 {

class _CStream;
class _CHashVal;

// How one content is stored. Four bytes in memory; five (a version byte 1 first) when
// serialised inside records.
struct _CQsfPackOpt
{
    enum : uint8_t { methodStored = 0, methodDeflate = 1 };
    enum : int8_t { algorithmNone = 0, algorithmAuth = 127 };

    uint8_t nCompressMethod = 0;
    uint8_t nCompressLevel = 0;
    int8_t nEncryptAlgorithm = 0; // 127: contents are scrambled; the password is an access check
    uint8_t nEncryptMode = 0;     // carried along, not interpreted

    bool operator==(const _CQsfPackOpt& o) const
    {
        return nCompressMethod == o.nCompressMethod && nCompressLevel == o.nCompressLevel &&
               nEncryptAlgorithm == o.nEncryptAlgorithm && nEncryptMode == o.nEncryptMode;
    }
    bool operator!=(const _CQsfPackOpt& o) const { return !(*this == o); }
};

// Throw the serialisation exceptions on short transfers or a version other than 1.
_CStream& operator<<(_CStream& stream, const _CQsfPackOpt& xOpt);
_CStream& operator>>(_CStream& stream, _CQsfPackOpt& xOpt);

// What the contents writer receives: the options, the tree's key (passed along, unused)
// and the access-check digest to record in the entry and its prefix.
struct _CQsfPackOpt2
{
    _CQsfPackOpt xOpt;
    const _CHashVal& xKey;
    uint32_t nAuthDigest;
};

} // namespace kestrow_qsf5
