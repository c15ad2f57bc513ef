// The Python interpreter the tests start for their helper scripts and cross-checks.
#pragma once

#include <unistd.h>

namespace tarnel_test {

// Debian's interpreter where it is installed (the install script puts it there, with the
// modules the checks import); a python3 found first on the PATH may be a version manager's
// shim that takes seconds to start, once per helper process.
inline const char* python3Program()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

} // namespace tarnel_test
