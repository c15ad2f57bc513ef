// Test helpers of the model and program tests: a database file whose stored table of free
// space lists bytes of a live file as free, or whose record of a file claims space outside the
// data, as damage leaves them. Header only; the storage library must be loaded.
#pragma once

#include "model/tests/DamagedFolderTable.h"
#include "testsupport/ContainerBytes.h"
#include "testsupport/MemContainer.h"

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
        auto fnFile = g_xQsfDll.resolveAs<decltype(&::get_file)>("get_file");
        vExtents = extentsOf(_CDbEntry(fnFile ? fnFile(x.storageHandle(), pszFile, false) : nullptr));
    }
    if (vExtents.empty() || vExtents[0].second <= 40)
        return false;
    const std::string sBytes = container_test::withStoredFreeList(
        readFileBytes(sDbFile.toStdString()),
        {kestrow_qsf5::_CExtent(vExtents[0].first + 20, vExtents[0].second - 20)});
    return !sBytes.empty() && writeFileBytes(sDbFile.toStdString(), sBytes);
}

// The closed database file's record of the file at pszFile (a storage path) made to claim 8 KiB
// a mebibyte past the data end, committed into the file; false when the file is not found.
inline bool claimSpaceOutsideData(const QString& sDbFile, const char* pszFile)
{
    using namespace kestrow_qsf5;
    container_test::MemContainer c(readFileBytes(sDbFile.toStdString()));
    _CFileEntry* pFile = c.iOpen == 0 ? c.tree().getFile(pszFile, false) : nullptr;
    if (!pFile)
        return false;
    const long long nEnd = c.xStg.storage()->getHeader().getParam(_CStgDescriptor::paramDataEnd);
    pFile->m_vExtents = {_CExtent(nEnd + (1 << 20), 8192)};
    pFile->getParent()->_setDirtyUp();
    return c.xStg.commit() == 0 && writeFileBytes(sDbFile.toStdString(), c.bytes());
}

} // namespace tarnel_test
