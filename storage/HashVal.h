// A digest held as bytes, with its lowercase hexadecimal text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrow_qsf5 {

class _CHashVal : public std::vector<uint8_t>
{
public:
    using std::vector<uint8_t>::vector;

    // Two lowercase hexadecimal digits per byte.
    std::string str() const;
};

} // namespace kestrow_qsf5
