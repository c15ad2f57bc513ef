// Test helper of the view and program tests: a database file whose stored table of free space
// lists bytes of a live file as free, as a damaged table leaves it. Header only; the storage
// library must be loaded.
#pragma once

#include "model/tests/DamagedFolderTable.h"
#include "storage/tests/ContainerBytes_p.h"

namespace tarnel_test {

// The closed database file's free-space table replaced by one that lists the first extent of
// the file at pszFile (a storage path such as "Viduruvid/data/plan/keep.txt") but for its
// first 20 bytes; false when the file or its extent is not found.
inline bool listFileAsFree(const QString& sDbFile, const char* pszFile)
{
    std::vector<std::pair<long long, int>> vExtents;
    {
        _CDbItem x;
        int nErr = 0;
        if (!x.open(sDbFile, true, 0, QString(), nErr))
            return false;
        auto fnFile = QSF_FN(get_file);
        vExtents = extentsOf(_CDbEntry(fnFile ? fnFile(x.storageHandle(), pszFile, false) : nullptr));
    }
    if (vExtents.empty() || vExtents[0].second <= 40)
        return false;
    const std::string sBytes = container_test::withStoredFreeList(
        readFileBytes(sDbFile.toStdString()),
        {kestrow_qsf5::_CExtent(vExtents[0].first + 20, vExtents[0].second - 20)});
    return !sBytes.empty() && writeFileBytes(sDbFile.toStdString(), sBytes);
}

} // namespace tarnel_test
