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

// The attribute word (bit value 4: trashed); 0 when missing.
inline qint64 getAttr(qsf5_entry* h)
{
    auto fn = resolved<decltype(&::get_attr)>("get_attr");
    return (fn && h) ? fn(h) : 0;
}

// Unpacked and packed size in bytes; -1 when missing.
inline qint64 getFileSize(qsf5_entry* h)
{
    auto fn = resolved<decltype(&::get_file_size)>("get_file_size");
    return (fn && h) ? fn(h) : -1;
}

inline qint64 getPackSize(qsf5_entry* h)
{
    auto fn = resolved<decltype(&::get_pack_size)>("get_pack_size");
    return (fn && h) ? fn(h) : -1;
}

// Seconds since 1970 (signed 64-bit); 0 when missing, -1 for no handle.
inline qint64 getModifyTime(qsf5_entry* h)
{
    auto fn = resolved<decltype(&::get_modify_time)>("get_modify_time");
    if (!fn)
        return 0;
    return h ? fn(h) : -1;
}

// The container's protection and compression defaults; the fallbacks of a missing export.
inline quint32 getDefaultAuthDigest(qsf5_storage* h)
{
    auto fn = resolved<decltype(&::get_default_auth_digest)>("get_default_auth_digest");
    return (fn && h) ? fn(h) : 0;
}

inline int getDefaultEncryptAlgorithm(qsf5_storage* h)
{
    auto fn = resolved<decltype(&::get_default_encrypt_algorithm)>("get_default_encrypt_algorithm");
    return (fn && h) ? fn(h) : -1;
}

// Read as a signed byte; -1 when missing.
inline int getDefaultCompressLevel(qsf5_storage* h)
{
    auto fn = resolved<decltype(&::get_default_compress_level)>("get_default_compress_level");
    return (fn && h) ? int(static_cast<qint8>(fn(h))) : -1;
}

} // namespace pane_qsf
