// The few storage-library exports the dialogs call themselves, each resolved by name at the
// moment of the call; a missing export gives the fallback named.
#pragma once

#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "storage/qsf5.h"

namespace dialogs_qsf
{
// The entry exists and carries the trashed bit (value 4); false when get_attr is missing.
inline bool isTrashed(const _CDbItem& xDb, const QString& sPath)
{
    qsf5_entry* h = sPath.isEmpty() ? nullptr : xDb.getEntry(sPath);
    auto fn = g_xQsfDll.resolveAs<decltype(&::get_attr)>("get_attr");
    return h && fn && (quint64(fn(h)) & 4u) != 0;
}
} // namespace dialogs_qsf
