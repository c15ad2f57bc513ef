// Trimming of byte strings; whitespace is every byte from 1 to 32.
#pragma once

#include <string>

class _CStdStringUtil
{
public:
    explicit _CStdStringUtil(std::string s) : m_s(std::move(s)) {}

    static std::string _trim_left(const std::string& sText);
    static std::string _trim_right(const std::string& sText);
    // The string trimmed on both sides.
    std::string trim() const { return _trim_right(_trim_left(m_s)); }

private:
    std::string m_s;
};
