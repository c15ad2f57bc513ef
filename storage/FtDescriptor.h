// The folder-tree descriptor kept as the container header's app data: default pack
// options, the access-check digest, the root folder's entry record and its statistics.
#pragma once

#include "storage/Entry.h"
#include "storage/FolderEntry.h"

namespace kestrow_qsf5 {

class _CFtDescriptor
{
public:
    // Deflate at level 9, no access check, a fresh root record, six zero counters.
    _CFtDescriptor();

    // Version 1, pack options, digest, root record, root statistics. False on failure.
    [[nodiscard]] bool saveToStream(_CStream& stream) const;
    // Replaces every field from the stream; false (fields then undefined) on failure.
    [[nodiscard]] bool loadFromStream(_CStream& stream);

    _CQsfPackOpt m_xPackOpt;
    uint32_t m_nAuthDigest = 0;
    _CEntry m_xRoot;
    _CStatInfo m_vStatInfo;
    int m_nStatCount = _CFolderEntry::kStatCount;
};

} // namespace kestrow_qsf5
