// A folder of the tree: its own entry record (which describes its stored folder table),
// its files and sub-folders in user order, its branch statistics and the dirty and
// loaded flags; the stored folder table and the walks over a branch.
#pragma once

#include "storage/FileEntry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrow_qsf5 {

class _CFolderTableView;
class _CHashVal;
class _CStorage;

// Branch counters of a folder: files, folders below, file sizes, packed file sizes,
// folder-table lengths, stored folder-table lengths.
using _CStatInfo = std::vector<int64_t>;

class _CFolderEntry : public _CFileEntry
{
public:
    enum : size_t {
        statCountOfFiles = 0,
        statCountOfFolders = 1,
        statSizeOfFiles = 2,
        statSizeOfFilesPacked = 3,
        statSizeOfFolders = 4,
        statSizeOfFoldersPacked = 5,
    };
    static constexpr int kStatCount = 6;

    // Six zero counters, not dirty, not loaded.
    _CFolderEntry(_CFolderEntry* pParent, const std::string& sName);
    // The same for a record about to be read or copied in (see _CFileEntry).
    _CFolderEntry(_CFolderEntry* pParent, const std::string& sName, _CToBeRead x);
    // Deletes the whole branch below.
    ~_CFolderEntry() override;

    using _CFiles = std::vector<std::unique_ptr<_CFileEntry>>;
    using _CFolders = std::vector<std::unique_ptr<_CFolderEntry>>;
    const _CFiles& files() const { return m_pContents ? m_pContents->vFiles : s_vNoFiles; }
    const _CFolders& folders() const { return m_pContents ? m_pContents->vFolders : s_vNoFolders; }

    const _CStatInfo& getStatInfo() const { return m_pContents ? m_pContents->vStatInfo : s_vZeroStat; }
    // Copies the counters and pads them with zeros up to six.
    void setStatInfo(const _CStatInfo& vStat);
    // Adds nDelta to counter iIndex of this folder and each ancestor (where present).
    void _addStatUp(size_t iIndex, int64_t nDelta);

    bool isDirty() const { return m_bDirty; }
    bool isLoaded() const { return m_bLoaded; }
    // Whether a table of this folder is stored in the container (_CFolderTree reads by it).
    bool hasStoredTable() const { return m_nPackSize > 0 && !m_vExtents.empty(); }
    // Known only by its record: what its own stored table holds is not in memory.
    bool hasUnreadTable() const { return !m_bLoaded && hasStoredTable(); }
    void setLoaded(bool b) { m_bLoaded = b; }
    // Marks this folder and each ancestor dirty.
    void _setDirtyUp();
    // Marks the whole branch (and each ancestor) dirty, or clears the marks of its dirty
    // folders (a walk of those alone, see _traverse_dirty).
    void _setDirtyRecursively(bool bDirty);

    // The folder table: version 1, files, sub-folders (their own records), statistics.
    // pvBounds, when given, receives the stream offsets where the file count, each record
    // and the sub-folder count end.
    [[nodiscard]] bool _saveToStream(_CStream& stream, std::vector<size_t>* pvBounds = nullptr) const;
    // Parses a table into fresh lists; only a complete table replaces this folder's
    // entries and statistics, so a failed load leaves no partial entries. The stream is
    // left after the table.
    [[nodiscard]] bool _loadFromStream(_CStream& stream);
    // The same for a table read in its bytes (storage/FolderTableView.h).
    [[nodiscard]] bool _loadFromView(const _CFolderTableView& xView);
    // Reads this folder's stored table (tag "\DIR"). True for a folder with none.
    [[nodiscard]] bool _load(_CStorage* pStorage, const _CHashVal& xKey);
    // The stored table as _load reads it (a small one through the storage's table copy, and
    // again from the container when what came from the copy fails), read into the first
    // bytes of vBytes (see _CFileEntry::_streamOut) and handed to fnTake as its bytes (none for a folder
    // without a table) instead of into the lists: true when it read and fnTake took it. Nothing of this
    // folder changes.
    [[nodiscard]] bool _readTable(_CStorage* pStorage, const _CHashVal& xKey,
                                  std::vector<unsigned char>& vBytes,
                                  const std::function<bool(const unsigned char*, size_t)>& fnTake) const;
    // Forgets what _load read (the files and sub-folders) and marks the folder not loaded,
    // for a folder read only to look at its records (never one of a tree in use).
    void _unload();
    // Takes the files, sub-folders and counters other read (a copy of this folder's record
    // with its table read into it) as this folder's own, and marks this folder loaded.
    void _takeContents(_CFolderEntry& other);

    // Appends a new sub-folder (no checks) and returns it.
    _CFolderEntry* _newFolder(const std::string& sName);
    // Appends a new file (no checks) and returns it.
    _CFileEntry* _newFile(const std::string& sName);

    // Index in the list, names compared without regard to ASCII case when !bCase; -1.
    int indexOfFile(const std::string& sName, bool bCaseSensitive) const;
    int indexOfFolder(const std::string& sName, bool bCaseSensitive) const;
    _CFileEntry* findFile(const std::string& sName) const;
    _CFolderEntry* findFolder(const std::string& sName) const;
    // True when a file or sub-folder has the name (ASCII case ignored).
    bool hasName(const std::string& sName) const;
    int indexOf(const _CFileEntry* pFile) const;
    int indexOf(const _CFolderEntry* pFolder) const;
    // Keeps the name lookup in step after the name of a file or sub-folder of this folder
    // changed from sOldName (called by _CFileEntry::_setName).
    void _childRenamed(_CFileEntry* pEntry, const std::string& sOldName);

    // Moves the named entry to the position (below 0 or past the end: last); returns the
    // new index, -1 when not found.
    int setFilePos(const std::string& sName, long nPosition);
    int setFolderPos(const std::string& sName, long nPosition);

    // A name no file or sub-folder has: the name, then title_0.ext, title_1.ext, ...;
    // empty when the search gives up.
    std::string _getUniqueFileName(const std::string& sName) const;
    // The first decimal number no sub-folder has as its name; empty when it gives up.
    std::string _getUniqueFolderID() const;

    // True when pFolder is this folder or lies below it.
    bool isSelfOrAncestorOf(const _CFolderEntry* pFolder) const;

    // Moves a file or sub-folder into pDest at the position; null when not found or
    // refused (a folder into itself or below itself, no unique name).
    _CFileEntry* _moveFile(const std::string& sName, _CFolderEntry* pDest, long nPosition);
    _CFolderEntry* _moveFolder(const std::string& sName, _CFolderEntry* pDest, long nPosition);

    // Deletes the entry (found by identity) and updates the counters up to the root.
    bool _removeFile(_CFileEntry* pFile);
    bool _removeFolder(_CFolderEntry* pFolder);

    // Sum of the own table lengths and stored lengths of every folder in this branch
    // (the amounts counters 4 and 5 hold for the branch).
    void _branchTableSizes(int64_t& nSize, int64_t& nPacked) const;

    // Pre-visit, the sub-folders in order at depth + 1, then post-visit. Walked with a
    // list of its own instead of recursion: a branch can be as deep as a file makes it,
    // and a deep one must not exhaust the call stack.
    template <typename TPre, typename TPost> void _traverse_branch(int iDepth, TPre& pre, TPost& post)
    {
        struct _CFrame
        {
            _CFolderEntry* pFolder;
            int iDepth;
            size_t iNext;
        };
        std::vector<_CFrame> vStack;
        pre(this, iDepth);
        vStack.push_back(_CFrame{this, iDepth, 0});
        while (!vStack.empty()) {
            _CFrame& xTop = vStack.back();
            const _CFolders& vSubs = xTop.pFolder->folders();
            if (xTop.iNext < vSubs.size()) {
                _CFolderEntry* pChild = vSubs[xTop.iNext++].get();
                const int iChildDepth = xTop.iDepth + 1;
                pre(pChild, iChildDepth);
                vStack.push_back(_CFrame{pChild, iChildDepth, 0});
            } else {
                _CFolderEntry* pFolder = xTop.pFolder;
                const int iFolderDepth = xTop.iDepth;
                vStack.pop_back();
                post(pFolder, iFolderDepth);
            }
        }
    }

    // Post-visits the dirty folders of this branch, children before parents, entering no
    // clean folder: a folder is marked dirty only with its ancestors (_setDirtyUp), so no
    // clean folder has a dirty one below it, and a commit costs what changed, not what is
    // loaded.
    template <typename TPost> void _traverse_dirty(TPost& post)
    {
        if (!m_bDirty)
            return;
        std::vector<std::pair<_CFolderEntry*, size_t>> vStack{{this, 0}};
        while (!vStack.empty()) {
            auto& xTop = vStack.back();
            const _CFolders& vSubs = xTop.first->folders();
            while (xTop.second < vSubs.size() && !vSubs[xTop.second]->m_bDirty)
                ++xTop.second;
            if (xTop.second < vSubs.size()) {
                _CFolderEntry* pChild = vSubs[xTop.second++].get();
                vStack.emplace_back(pChild, 0);
            } else {
                _CFolderEntry* pFolder = xTop.first;
                vStack.pop_back();
                post(pFolder, 0);
            }
        }
    }

    struct _CPredDummy
    {
        void operator()(_CFolderEntry*, int) {}
    };

    // Appends, per folder visited, every file's extents and then the folder's own.
    struct _CPredStatInfo
    {
        void operator()(_CFolderEntry* pFolder, int iDepth);
        _CExtents vExtents;
    };

    // Saves one dirty folder's table during a commit (children before parents); throws
    // _CExceptionCommitFolder when it cannot.
    struct _CPredCommitFolder
    {
        _CPredCommitFolder(_CStorage* pStorage, const _CQsfPackOpt2& xOpt) : pStorage(pStorage), xOpt(xOpt) {}
        void operator()(_CFolderEntry* pFolder, int iDepth);
        _CStorage* pStorage;
        const _CQsfPackOpt2& xOpt;
        int64_t nDeltaSize = 0;
        int64_t nDeltaPacked = 0;
    };

private:
    // One read of the stored table handed to fnTake (see _readTable): 1 read and taken, 0
    // nothing stored (fnTake took no bytes), -1 failed.
    int loadStored(_CStorage* pStorage, const _CHashVal& xKey, bool* pFromCopy,
                   std::vector<unsigned char>& vBytes,
                   const std::function<bool(const unsigned char*, size_t)>& fnTake) const;

    // Files and sub-folders by folded name (ASCII letters in lower case), for folders too
    // large for a quick scan: built at the first lookup, then kept in step with the lists
    // and the names. One name has several entries only in a table stored with clashing
    // names; the first of them in list order is the one found, as a scan finds it.
    struct _CNameMap
    {
        std::unordered_multimap<std::string, _CFileEntry*> m;
        // Entries beyond the first of their folded name: while none, a look-up takes the
        // one entry found and does not read on to see whether another follows.
        size_t nRepeated = 0;
        void add(std::string sFolded, _CFileEntry* pEntry);
        // False when the entry is not among those of the folded name.
        bool remove(const std::string& sFolded, const _CFileEntry* pEntry);
    };
    struct _CNameIndex
    {
        _CNameMap mFiles;
        _CNameMap mFolders;
    };
    // The index, built when the folder is large enough; null for a small folder.
    const _CNameIndex* nameIndex() const;
    void indexName(_CFileEntry* pEntry, bool bFolder);
    void unindexName(const _CFileEntry* pEntry, bool bFolder);

    // What the folder's table holds. A folder without it has no files, no sub-folders
    // and six zero counters: most folders of a large tree are known only by their record
    // in the parent's table (the table of their own not read), and cost no lists there.
    struct _CContents
    {
        // What a look-up of a path reads of each folder on its way (the index, the two
        // lists) comes first and together: a search's hits are looked up one after the
        // other across many folders, and each field apart is a cache line to fetch.
        // Cache: docs/caches.md, folder name index.
        std::unique_ptr<_CNameIndex> pNameIndex;
        _CFiles vFiles;
        _CFolders vFolders;
        _CStatInfo vStatInfo = _CStatInfo(size_t(kStatCount), 0);
    };
    // Made at the first change.
    _CContents& contents();

    static const _CFiles s_vNoFiles;
    static const _CFolders s_vNoFolders;
    static const _CStatInfo s_vZeroStat;

    bool m_bLoaded = false;
    bool m_bDirty = false;
    std::unique_ptr<_CContents> m_pContents;
};

// Ignores ASCII letter case; other bytes compare exactly.
bool _equalsNoCase(std::string_view a, std::string_view b);

} // namespace kestrow_qsf5
