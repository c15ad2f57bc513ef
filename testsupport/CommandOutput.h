// The standard output of a shell command, for tests that inspect built products with
// outside tools (nm, ldd).
#pragma once

#include <cstdio>
#include <string>

namespace tarnel_test {

// Everything the command wrote to its standard output, or "<failed>" when it could not be
// started or ended with a non-zero status.
inline std::string commandOutput(const std::string& sCommand)
{
    FILE* p = ::popen(sCommand.c_str(), "r");
    if (!p)
        return "<failed>";
    std::string s;
    char a[4096];
    size_t n;
    while ((n = std::fread(a, 1, sizeof(a), p)) > 0)
        s.append(a, n);
    return ::pclose(p) == 0 ? s : "<failed>";
}

} // namespace tarnel_test
