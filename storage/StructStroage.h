// One open container: the storage (stream, header, free list) joined with its folder
// tree; open with its checks, commit in the crash-safe order, optimise for size, list
// data extents, dump, close.
#pragma once

#include "storage/FolderTree.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrow_qsf5 {

class _CRandomAccessStream;
class _CStorage;
class _CStream;

// Progress of optimize_for_size: caption, entry path ("" before the first), user data,
// and a cancel flag (false on entry) that the callback may set.
using _TProgressCallback = void (*)(const char* pszCaption, const char* pszPath, void* pUserData,
                                    bool* pbCancel);

class _CStructStroage
{
public:
    // An extent with the path of the entry it belongs to; sets order by position alone.
    struct _CTaggedExtent
    {
        long long nPosition = -1;
        int nLength = 0;
        std::string sPath;
        bool operator<(const _CTaggedExtent& o) const { return nPosition < o.nPosition; }
    };

    _CStructStroage();
    ~_CStructStroage();
    _CStructStroage(const _CStructStroage&) = delete;
    _CStructStroage& operator=(const _CStructStroage&) = delete;

    // 0, or -1 (no stream), -80 (size unknown or seek failed), -30 (no header), -34 (a
    // header of a later format version), -31, -23, -22, -21, -20, -32. On failure nothing
    // is kept and nothing was written. The
    // stream (not owned) must outlive this object.
    int open(_CRandomAccessStream* pStream, bool bReadOnly, long long nBase, _TPasswordCallback pCallback,
             void* pUserData);
    // As above for any stream; one without random access of its own (a custom stream of
    // callbacks) is used through an adapter that forwards every operation to it.
    int open(_CStream* pStream, bool bReadOnly, long long nBase, _TPasswordCallback pCallback,
             void* pUserData);
    // 1 nothing written, 0 committed, negative on failure (-33 when the container is
    // damaged, see _CStorage::isDamaged); a folder table that cannot be stored throws (the
    // C interface turns that into -1).
    int commit();
    // Moves the entries owning the last data extents into free space lower down, one per
    // pass, committing between passes; returns the status of the final commit.
    int optimizeForSize(_TProgressCallback pCallback, void* pUserData);
    // Adds the extents of the folder and everything below it; returns how many were added.
    int _listDataExtents(const std::string& sFolderPath, std::set<_CTaggedExtent>& setOut);
    // Enumeration callback appending names to a std::vector<std::string>; always true.
    static bool s_xCallbackEnumEntry(const char* pszName, const char* pszHint, int64_t nAttr, void* pList);
    // Copies the container from its base offset up to its data end; -1 when there is none.
    long long dump(_CStream* pTarget);
    // Anything changed since the last commit.
    bool isDirty() const;

    _CStorage* storage() const { return m_pStorage.get(); }
    _CFolderTree* tree() const { return m_pTree.get(); }

private:
    // Writes the free-space table and then the header: 1 nothing to write, 0 done, -1,
    // -2 read-only, -43/-44/-45 table, -80 seek, -42 header.
    int _commitStorage();

    // Before the storage: the adapter must outlive it.
    std::unique_ptr<_CRandomAccessStream> m_pAdapter;
    std::unique_ptr<_CStorage> m_pStorage;
    std::unique_ptr<_CFolderTree> m_pTree;
};

} // namespace kestrow_qsf5
