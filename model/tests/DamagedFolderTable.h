// Test helpers of the model, view, program and script tests: an entry's stored extents, the
// library's answer on proving its free space, and a database file whose stored bytes are lost.
// damageFolderTable: a database file whose table of one folder cannot be read any more, as a bad sector
// leaves it (eight bytes in the middle of the table's first extent flipped). Header only; the storage library
// must be loaded.
#pragma once

#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "storage/qsf5.h"
#include "testsupport/TempDir.h"

#include <QString>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

namespace tarnel_test {

// The stored extents of an entry of an open database (file position, length), in order.
inline std::vector<std::pair<long long, int>> extentsOf(_CDbEntry h)
{
    std::vector<std::pair<long long, int>> vExtents;
    auto fnExtents = g_xQsfDll.resolveAs<decltype(&::enum_extents)>("enum_extents");
    if (h && fnExtents)
        fnExtents(
            h.storageHandle(),
            [](long long nPos, int nLen, void* pUser) {
                static_cast<std::vector<std::pair<long long, int>>*>(pUser)->push_back({nPos, nLen});
                return true;
            },
            &vExtents);
    return vExtents;
}

// The storage library has no walk that proves its free space (freeSpaceProofState).
constexpr long long kNoFreeSpaceProof = -100;

// What the library answers for the open database about proving the free space its table
// lists, asked without a step: 2 while a proof is wanted, 0 when none is (nothing due, or
// proven), -1 without a container; kNoFreeSpaceProof when the library has no such walk.
inline long long freeSpaceProofState(const _CDbItem& xDb)
{
    const auto fnProve = g_xQsfDll.resolveAs<long long (*)(qsf5_storage*, int)>("prove_free_space_step");
    return fnProve ? fnProve(xDb.storageHandle(), 0) : kNoFreeSpaceProof;
}

// Zeroes the extents in the closed database file, as a disk that lost them leaves it.
inline bool zeroExtents(const QString& sDbFile, const std::vector<std::pair<long long, int>>& vExtents)
{
    std::string sBytes = readFileBytes(sDbFile.toStdString());
    for (const auto& x : vExtents) {
        if (x.first < 0 || x.first + x.second > (long long)sBytes.size())
            return false;
        std::fill_n(sBytes.begin() + x.first, x.second, '\0');
    }
    return writeFileBytes(sDbFile.toStdString(), sBytes);
}

// Damages the committed table of the folder (a storage path such as "Viduruvid/data/i1")
// of the closed database file; false when the folder or its table is not found.
inline bool damageFolderTable(const QString& sDbFile, const char* pszFolder)
{
    std::vector<std::pair<long long, int>> vExtents;
    {
        _CDbItem x;
        int nErr = 0;
        if (!x.open(sDbFile, true, 0, QString(), nErr))
            return false;
        auto fnFolder = g_xQsfDll.resolveAs<decltype(&::get_folder)>("get_folder");
        vExtents = extentsOf(_CDbEntry(fnFolder ? fnFolder(x.storageHandle(), pszFolder, false) : nullptr));
    }
    if (vExtents.empty())
        return false;
    std::string sBytes = readFileBytes(sDbFile.toStdString());
    const long long nMid = vExtents[0].first + vExtents[0].second / 2;
    if (nMid < 4 || nMid + 4 > (long long)sBytes.size())
        return false;
    for (long long i = nMid - 4; i < nMid + 4; ++i)
        sBytes[size_t(i)] = char(sBytes[size_t(i)] ^ 0x5A);
    return writeFileBytes(sDbFile.toStdString(), sBytes);
}

} // namespace tarnel_test
