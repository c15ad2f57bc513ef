#include "testsupport/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    std::filesystem::remove_all(m_sPath, ec);
}

bool writeFileBytes(const std::string& sPath, const std::string& sBytes)
{
    std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
    f.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    f.close();
    return static_cast<bool>(f);
}

std::string readFileBytes(const std::string& sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace tarnel_test
