// Password digest of the access check, built from the digest streams.
#include "storage/QsfCipher.h"

#include "storage/DigestStreams.h"
#include "storage/HashVal.h"

#include <zlib.h>

namespace kestrow_qsf5 {

bool _CQsfCipher::_calcSHA256(const std::string& sText, std::vector<uint8_t>& vOut)
{
    vOut.clear();
    _CDigestSha2Stream xSha(256);
    if (!xSha.isReady())
        return false;
    // An empty text skips the write; the digest of zero bytes is still produced.
    if (!sText.empty() && xSha.write(sText.data(), int(sText.size())) != int(sText.size()))
        return false;
    // The digest is read back from the same stream, so it must be finished and rewound first.
    if (!xSha.flush(kFlushComplete) || !xSha.setPosition(0))
        return false;
    vOut.resize(32);
    if (xSha.read(vOut.data(), 32) != 32) {
        vOut.clear();
        return false;
    }
    return true;
}

uint32_t _CQsfCipher::_calcAuthPasswdDigest(const std::string& sPassword)
{
    if (sPassword.empty())
        return 0;
    _CHashVal xHash;
    if (!_calcSHA256(sPassword, xHash))
        return 0;
    const std::string sHex = xHash.str();
    // The 64 hex digits add between 64 * 48 and 64 * 102 to the start value 1, so the low half
    // stays within 3073 to 6529 and the result is never 0.
    uLong nAdler = adler32(1L, reinterpret_cast<const Bytef*>(sHex.data()), uInt(sHex.size()));
    return uint32_t(nAdler);
}

} // namespace kestrow_qsf5
