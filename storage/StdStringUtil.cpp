// Trimming of byte strings.
#include "storage/StdStringUtil.h"

namespace {
bool isSpace(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // A NUL byte is not whitespace, so it stops the trimming and stays in the text.
    return u >= 1 && u <= 32;
}
} // namespace

std::string _CStdStringUtil::_trim_left(const std::string& sText)
{
    size_t i = 0;
    while (i < sText.size() && isSpace(sText[i]))
        ++i;
    // For an all-whitespace string i equals size(), which substr accepts, returning an empty
    // string.
    return sText.substr(i);
}

std::string _CStdStringUtil::_trim_right(const std::string& sText)
{
    size_t n = sText.size();
    while (n > 0 && isSpace(sText[n - 1]))
        --n;
    return sText.substr(0, n);
}
