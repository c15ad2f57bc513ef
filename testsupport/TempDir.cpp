/*
 * Makes a uniquely named folder on disk and deletes it when its owner dies, and moves whole files
 * between disk and byte strings in binary mode.
 */
#include "testsupport/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tarnel_test {

TempDir::TempDir()
{
    const char* pTmp = std::getenv("TMPDIR");
    std::string sTemplate = std::string(pTmp && *pTmp ? pTmp : "/tmp") + "/tarnel.XXXXXX";
    if (!mkdtemp(sTemplate.data()))
        throw std::runtime_error("mkdtemp failed");
    m_sPath = sTemplate;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_sPath, ec);
}

bool writeFileBytes(const std::string& sPath, const std::string& sBytes)
{
    std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
    f.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    f.close();
    // Checked after close(), whose flush can still fail on a full disk.
    return static_cast<bool>(f);
}

std::string readFileBytes(const std::string& sPath)
{
    // In one read: the crash sweeps read whole containers thousands of times.
    std::ifstream f(sPath, std::ios::binary | std::ios::ate);
    if (!f)
        return std::string();
    // Opened at the end, so the position is the size.
    const std::streamoff n = f.tellg();
    std::string s(n > 0 ? size_t(n) : 0, '\0');
    f.seekg(0);
    f.read(s.data(), std::streamsize(s.size()));
    s.resize(size_t(f.gcount()));
    return s;
}

} // namespace tarnel_test
