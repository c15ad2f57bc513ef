// A scratch folder for one test, removed with everything in it when the object dies.
#pragma once

#include <string>

namespace tarnel_test {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_sPath; }
    // The path of a name inside the folder.
    std::string file(const std::string& sName) const { return m_sPath + "/" + sName; }

private:
    std::string m_sPath;
};

// Writes bytes to a file, replacing it; returns false on failure.
bool writeFileBytes(const std::string& sPath, const std::string& sBytes);
// Reads a whole file; an unreadable file gives an empty string.
std::string readFileBytes(const std::string& sPath);

} // namespace tarnel_test
