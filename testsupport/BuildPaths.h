// Folders and programs of this build, looked up at run time by the names CMake gives them
// ("TARNEL_RUNTIME_DIR", "MODEL_TESTS_DIR", ...). CMake writes the values into one small
// generated file per executable (tarnel_build_paths in cmake/Tarnel.cmake), so every other
// file compiles the same in any checkout and a second checkout's build is served by the
// compiler cache.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef QT_CORE_LIB
#include <QString>
#endif

namespace tarnel_test {

struct BuildPathEntry
{
    const char* pszName;
    const char* pszValue;
};

// Defined by the generated file; the list ends with a null name.
extern const BuildPathEntry g_aBuildPaths[];

inline const char* findBuildPath(const char* pszName)
{
    for (const BuildPathEntry* p = g_aBuildPaths; p->pszName; ++p)
        if (std::strcmp(p->pszName, pszName) == 0)
            return p->pszValue;
    return nullptr;
}

// The value of pszName with pszRel appended; a name the build did not give is a mistake in
// the test program itself, so it stops at once with the name.
inline std::string buildPath(const char* pszName, const char* pszRel = "")
{
    const char* psz = findBuildPath(pszName);
    if (!psz) {
        std::fprintf(stderr, "build path %s is not set for this executable\n", pszName);
        std::abort();
    }
    return std::string(psz) + pszRel;
}

#ifdef QT_CORE_LIB
inline QString qBuildPath(const char* pszName, const char* pszRel = "")
{
    return QString::fromStdString(buildPath(pszName, pszRel));
}
#endif

} // namespace tarnel_test
