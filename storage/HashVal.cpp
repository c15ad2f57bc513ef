// Hexadecimal text of a digest.
#include "storage/HashVal.h"

namespace kestrow_qsf5 {

std::string _CHashVal::str() const
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(size() * 2);
    for (uint8_t b : *this) {
        s += kDigits[b >> 4];
        s += kDigits[b & 0x0F];
    }
    return s;
}

} // namespace kestrow_qsf5
