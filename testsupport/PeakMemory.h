// The most memory the test process takes from a moment on: the kernel's high-water mark of
// its resident memory is put back to what it uses now, and read again later. For tests of
// faults that were met as memory a process grew by.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace tarnel_test {

class PeakMemory
{
public:
    // Starts the count: the high-water mark becomes the resident memory of now.
    PeakMemory() { restart(); }
    void restart()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_nStartKiB = statusKiB("VmRSS:");
        m_bOk = m_nStartKiB > 0 && statusKiB("VmHWM:") < m_nStartKiB + 16 * 1024;
    }
    // Whether the kernel let the mark be put back.
    bool ok() const { return m_bOk; }
    // How far the resident memory rose above the start at its highest, in MiB.
    int64_t growthMiB() const { return (statusKiB("VmHWM:") - m_nStartKiB) / 1024; }

    // A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when missing.
    static int64_t statusKiB(const std::string& sKey)
    {
        std::ifstream xStatus("/proc/self/status");
        std::string sLine;
        while (std::getline(xStatus, sLine)) {
            if (sLine.compare(0, sKey.size(), sKey) == 0)
                return std::stoll(sLine.substr(sKey.size()));
        }
        return -1;
    }

private:
    int64_t m_nStartKiB = 0;
    bool m_bOk = false;
};

} // namespace tarnel_test
