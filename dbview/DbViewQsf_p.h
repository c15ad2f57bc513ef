// The few storage-library exports the view calls itself, each resolved by name at the
// moment of the call; a missing export gives the fallback value named.
#pragma once

#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "storage/qsf5.h"

namespace dbview_qsf
{
// The storage reports itself read-only; false without a database or the export.
inline bool getReadonly(const _CDbItem* pDb)
{
    auto fn = g_xQsfDll.resolveAs<decltype(&::get_readonly)>("get_readonly");
    return fn && pDb && pDb->storageHandle() && fn(pDb->storageHandle());
}

// The storage has changes not committed; false without a database or the export.
inline bool getDirty(const _CDbItem* pDb)
{
    auto fn = g_xQsfDll.resolveAs<decltype(&::get_dirty)>("get_dirty");
    return fn && pDb && pDb->storageHandle() && fn(pDb->storageHandle());
}
// The digest of the storage's password; 0 (no password) without a database or the export.
inline uint32_t getDefaultAuthDigest(const _CDbItem* pDb)
{
    auto fn = g_xQsfDll.resolveAs<decltype(&::get_default_auth_digest)>("get_default_auth_digest");
    return (fn && pDb && pDb->storageHandle()) ? fn(pDb->storageHandle()) : 0;
}
} // namespace dbview_qsf
