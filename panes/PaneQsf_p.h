// The few storage-library exports the panes call themselves, each resolved by name at the
// moment of the call; a missing export gives the fallback value named.
#pragma once

#include "core/QLibraryEx.h"
#include "storage/qsf5.h"

namespace pane_qsf
{
template <typename Fn> Fn resolved(const char* pszName)
{
    return g_xQsfDll.resolveAs<Fn>(pszName);
}

// Index among the parent's sub-folders (files: among its files); -1 when missing.
inline long getPosition(qsf5_entry* h)
{
    auto fn = resolved<decltype(&::get_position)>("get_position");
    return (fn && h) ? fn(h) : -1;
}

// The new index, -1 when refused or missing.
inline long setPosition(qsf5_entry* h, long nPos)
{
    auto fn = resolved<decltype(&::set_position)>("set_position");
    return (fn && h) ? fn(h, nPos) : -1;
}

// Sub-folders, trashed ones included; -1 when missing.
inline long long getFolderCount(qsf5_entry* h)
{
    auto fn = resolved<decltype(&::get_folder_count)>("get_folder_count");
    return (fn && h) ? fn(h) : -1;
}

} // namespace pane_qsf
