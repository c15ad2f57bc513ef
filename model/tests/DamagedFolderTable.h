// Test helper of the model, view, program and script tests: a database file whose table of
// one folder cannot be read any more, as a bad sector leaves it (eight bytes in the middle of
// the table's first extent flipped). Header only; the storage library must be loaded.
#pragma once

#include "model/DbItem.h"
#include "model/QsfCall_p.h"
#include "testsupport/TempDir.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace tarnel_test {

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
        auto fnFolder = QSF_FN(get_folder);
        auto fnExtents = QSF_FN(enum_extents);
        qsf5_entry* h = fnFolder && fnExtents ? fnFolder(x.storageHandle(), pszFolder, false) : nullptr;
        if (!h)
            return false;
        fnExtents(
            h,
            [](long long nPos, int nLen, void* pUser) {
                static_cast<std::vector<std::pair<long long, int>>*>(pUser)->push_back({nPos, nLen});
                return true;
            },
            &vExtents);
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
