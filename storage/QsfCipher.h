// The access-check password digest. The password only gates opening a container; the
// contents are not encrypted by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrow_qsf5 {

class _CQsfCipher
{
public:
    // 0 for an empty password; otherwise the Adler-32 of the 64-digit lowercase
    // hexadecimal SHA-256 of the password's bytes (never 0 then).
    static uint32_t _calcAuthPasswdDigest(const std::string& sPassword);
    // SHA-256 of the text into vOut; false unless exactly 32 bytes resulted.
    [[nodiscard]] static bool _calcSHA256(const std::string& sText, std::vector<uint8_t>& vOut);
};

} // namespace kestrow_qsf5
