// The namespace of one open container: the folder tree rooted in an unnamed root folder,
// addressed by '/'-separated paths; lookups, changes, contents in and out, statistics,
// and the commit of every changed folder table and of the tree's descriptor.
#pragma once

#include "storage/FolderEntry.h"
#include "storage/FolderTableView.h"
#include "storage/FtDescriptor.h"
#include "storage/HashVal.h"
#include "storage/LiveExtents.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kestrow_qsf5 {

class _CStorage;

// The password callback of open: returns a zero-terminated password or null.
using _TPasswordCallback = const char* (*)(void* pUserData);
// Told of the first folder table the tree cannot read: its stored path as the name ("" for
// the root), "folder" as the hint, 0 as the attribute (the shape of an entry callback).
using _TUnreadableCallback = bool (*)(const char* pszName, const char* pszHint, int64_t nAttr, void* pUser);

// The tree tells the storage it is bound to which extents are in use as far as its tables
// were read (_CLiveExtentSource), so that the free list is checked against them.
class _CFolderTree : public _CLiveExtentSource
{
public:
    _CFolderTree();
    ~_CFolderTree() override;
    _CFolderTree(const _CFolderTree&) = delete;
    _CFolderTree& operator=(const _CFolderTree&) = delete;

    // Open, in order (the first negative result stops): descriptor (-1, -31), password
    // (-23, -22, -21, -20), root table (-32). setStorage binds the tree afterwards.
    int _openStage1(_CStorage* pStorage);
    int _openStage2(_TPasswordCallback pCallback, void* pUserData);
    int _openStage3(_CStorage* pStorage);
    // Binds the tree to the storage (null: unbinds), as its source of the extents in use.
    void setStorage(_CStorage* pStorage);
    _CStorage* getStorage() const { return m_pStorage; }
    void close();

    [[nodiscard]] static bool _loadDescriptor(_CStorage* pStorage, _CFtDescriptor& xDesc);
    // The header holds app data (readable or not).
    static bool _hasAppData(_CStorage* pStorage);
    // The header describes a container with data in it: a data end past the data start,
    // extents counted, or a recycle table.
    static bool _holdsData(_CStorage* pStorage);
    [[nodiscard]] static bool _commitDescriptor(_CStorage* pStorage, const _CFtDescriptor& xDesc);

    // Backslashes become '/', blank components and "." are dropped, ".." removes the last
    // kept component; no leading or trailing '/'; the root is "".
    static std::string _normalizePath(const std::string& sPath);
    // Splits at the last '/' after unifying separators (no normalisation).
    static void _splitPath(const std::string& sPath, std::string& sDir, std::string& sLeaf);

    _CFolderEntry* getFolder(std::string_view sPath, bool bCreate);
    _CFileEntry* getFile(std::string_view sPath, bool bCreate);
    _CFileEntry* getFile(std::string_view sDir, const std::string& sLeaf, bool bCreate);
    // getFile(ppPaths[i], false) into ppOut[i] for each of the paths (null: none).
    void getFiles(const char* const* ppPaths, size_t nCount, _CFileEntry** ppOut);
    // What peekFiles tells of a file it found: the values get_entry_info gives.
    struct _CFileValues
    {
        int64_t nAttr, nAppAttr, nModifyTime, nFileSize;
    };
    // The file getFile(ppPaths[i], false) finds for each of the paths, its values handed to
    // fnFound with the path's index (nothing for a path that finds none), without keeping a
    // table the tree has not read: such a folder on a path is read aside with the checks of
    // a load (readAside) and seen in its bytes, and goes again once the walk leaves it (the
    // first on a path stays for the next call, as the listed table). The files' own folders
    // of consecutive paths in one folder are read in the order their tables lie in the
    // file. So a listing of many hits reads their tables and leaves the tree as it was.
    void peekFiles(const char* const* ppPaths, size_t nCount,
                   const std::function<void(size_t, const _CFileValues&)>& fnFound);

    bool removeFile(const std::string& sPath);
    // Loads the whole branch first; false when any of it cannot be loaded.
    bool removeFolder(const std::string& sPath);
    // Null when not found or refused (a folder into itself or below it).
    _CFileEntry* moveEntry(const std::string& sPath, const std::string& sDest, long nPosition);
    // 1 unchanged, 0 renamed, -61 invalid name, -62 empty leaf, -3 no entry, -4 name taken.
    int setName(const std::string& sPath, const std::string& sNewName);
    // Bytes taken from the source, -1 on failure or a read-only storage.
    long long streamIn(const std::string& sPath, _CStream* pSource, long long nSize);
    long long streamOut(const std::string& sPath, _CStream* pTarget);
    // 1 nothing to write, 0 written; -1, -2 read-only, -41 descriptor not stored; a folder
    // table that cannot be stored throws _CExceptionCommitFolder.
    int _commitChanges();

    // Loads every table of the branch (top down); throws _CExceptionLoadFolder.
    void _loadBranch(_CFolderEntry* pFolder);
    // Reads the folder's stored table unless it is loaded already and marks it loaded.
    // A table chain that an earlier load of this tree read already (a damaged or hostile
    // table that points back at a table: a cycle, or one table shared by many folders)
    // is refused, and so is a load that would take more table bytes than the container
    // held: in a sound container the tables are disjoint chains inside it.
    [[nodiscard]] bool _loadFolder(_CStorage* pStorage, _CFolderEntry* pFolder);
    // The folder's files and sub-folders for a look that hands out no entry of them (a
    // listing of names and attributes, a question whether it holds any): the folder itself
    // when its table is read; else its table read with _loadFolder's checks (a table that
    // does not read is noted as there, and the records are checked against the data area)
    // into a copy the tree keeps aside, not as the folder's own, so that the tree stays as
    // it was and a large tree whose outline asks about every branch does not keep every
    // table it looked into. The copy answers the next looks at the same folder, and a load
    // of that folder takes its lists over instead of reading the table again. Null when the
    // table does not read. The copy is valid until the next call into the tree.
    const _CFolderEntry* _peekFolder(_CStorage* pStorage, _CFolderEntry* pFolder);
    // Loads every folder table a walk of the sub-folder names from the root reaches,
    // breadth first, as a listing of each folder by its path would (with _loadFolder's
    // checks, guards and marking of damaged records), reading the container through the
    // storage's read window. Names that are empty, "." or "..", or hold '/' or '\\' are
    // not followed, and a name found again (ASCII case ignored) among its siblings leads to
    // the first of them, as a lookup does. 0 when every table reads; 1 when one does not
    // (sPath: that folder's path, "" for the root); -1 when a name cannot be followed so
    // (blank, or holding a zero byte), where a walk through the listings must decide.
    int _checkFolderTables(std::string& sPath);
    // The same walk in steps, for a caller that reads the tables while it does other work:
    // at most nTables more tables are read (below 0: all that are left; 0: none, only the
    // state is told), and the walk keeps its place between calls. 2 while tables are left,
    // else what _checkFolderTables ends with; once ended, every call answers the same. A
    // folder table that a lookup or listing could not read ends the walk with that folder
    // (the first such folder). A folder removed, moved or renamed between two calls makes
    // the walk begin again at the root: what it read stays read, so that costs a pass over
    // the loaded folders only.
    int _checkFolderTablesStep(int nTables, std::string& sPath);
    // Who is told, at that moment, of the first folder table the tree cannot read while it
    // is bound (null: nobody; the hint "folder", the folder's stored path as the name), and of
    // each kind of damage the bound storage finds (an empty name, the hint "free space" or
    // "outside data", see _CStorage::damage). A tree that has met either already tells the
    // new callback at once. The callback must not call back into the tree: it comes in the
    // middle of a lookup, a listing, a change, an allocation or a commit.
    void setUnreadableCallback(_TUnreadableCallback fn, void* pUser);

    // _CLiveExtentSource: every stored table read (none unread below a read one) or walked
    // by _proveFreeSpaceStep, and the extents of every record read.
    bool allExtentsChecked() const override { return m_nUnreadTables == 0 || m_bProveDone; }
    void forEachKnownExtent(const std::function<void(const _CExtent&)>& fn) const override;
    // The root's count of stored table bytes less those of the tables read into the tree.
    long long proofCost() const override;
    // _proveFreeSpaceStep to its end.
    void proveFreeSpace() override;
    // The walk that proves the stored free list once that is worth what it reads (the space
    // it would let the file use against the tables' bytes, _CStorage::isProofWanted; a commit
    // runs it itself for the free space at the end it would cut): it reads every stored folder
    // table that is not in memory, checks the extents of its records against the data area
    // and the free list (checkRecordExtents) and keeps none of them; the tree stays as it was.
    // At most nTables more tables are read (0: none, the state is only told; below 0: all that
    // are left), and the walk keeps its place between calls; a folder removed, moved or
    // renamed makes it begin again, passing over the branches it finished, and so does a
    // table a lookup read meanwhile. 2 while a proof is wanted and tables are left; 0 when
    // none is wanted or the free list is proven; 1 when a table cannot be read (noted as a
    // table read by a lookup is, which ends the walk); -33 when the container is found
    // damaged (the free list then stays unused).
    int _proveFreeSpaceStep(int nTables);

    _CFolderEntry& root() { return m_xRoot; }
    const _CFtDescriptor& descriptor() const { return m_xDescriptor; }
    const _CHashVal& key() const { return m_xKey; }
    bool isDescriptorDirty() const { return m_bDescriptorDirty; }

    // Changes the default compression; true when anything changed.
    bool setDefaultCompression(uint8_t nMethod, uint8_t nLevel);
    // Sets the access-check password once; false when one is set already or it is empty.
    bool setAuthPasswd(const std::string& sPassword);

    // Walk visitor: loads each unloaded folder; throws _CExceptionLoadFolder.
    struct _CPredLoadFolder
    {
        _CPredLoadFolder(_CFolderTree* pTree, _CStorage* pStorage) : pTree(pTree), pStorage(pStorage) {}
        void operator()(_CFolderEntry* pFolder, int iDepth);
        _CFolderTree* pTree;
        _CStorage* pStorage;
    };

private:
    _CQsfPackOpt2 packOpt2() const;
    bool isReadOnly() const;

    // Whether the peeked table is the folder's, read from what its record still names (the
    // same stored chain, size and checksum).
    bool peekedIs(const _CFolderEntry* pFolder) const;
    // The table bytes a container can hold (its size past the base when the first table was
    // read), and whether a folder's stored table may be read into the tree now: its chain
    // not one read already, its bytes within what the tables read so far left (and the
    // nAsideBytes of tables read aside, not into the tree).
    long long tableBudget(_CStorage* pStorage);
    bool tableFits(_CStorage* pStorage, const _CFolderEntry& xFolder, long long nAsideBytes = 0);
    // A folder of xFolder's record (parent, name, stored table) that the tree does not hold.
    static std::unique_ptr<_CFolderEntry> recordCopy(const _CFolderEntry& xFolder);
    // Reads the stored table of pInto, a folder the tree does not hold, with the checks of a
    // load (the table fits beside nAsideBytes, its records are checked); on failure the
    // folder is noted as unreadable.
    bool readAside(_CStorage* pStorage, _CFolderEntry* pInto, long long nAsideBytes);
    // A table read aside for peekFiles, seen in its bytes, with a copy of its folder's record
    // (the parent and name a failure names it by, and the stored table it was read from).
    struct _CAsideTable
    {
        std::unique_ptr<_CFolderEntry> pRecord;
        std::vector<unsigned char> vBytes;
        _CFolderTableView xView;
    };
    // A folder on peekFiles' walk: one whose lists are in memory (the tree's own, or the
    // peeked table), or a table read aside (its own, or the listed table).
    struct _CAsideStep
    {
        std::string sName;
        const _CFolderEntry* pEntries = nullptr;
        const _CAsideTable* pTable = nullptr;
        _CAsideTable xOwn;
        long long nAsideBytes = 0; // the bytes of the table read aside
    };
    // The sub-folder sName of pFrom (null: the root) as a step of the walk into x; false
    // when there is none or its table does not read (noted as a load notes it).
    bool stepInto(const _CAsideStep* pFrom, std::string_view sName, long long nAsideBytes, _CAsideStep& x);
    // Reads the stored table of xTable's record into it with the checks of readAside; false
    // (the folder noted as unreadable) when it does not read.
    bool readAsideTable(_CAsideTable& xTable, long long nAsideBytes);
    // Whether two records name the same stored table (chain, size and checksum).
    static bool sameStoredTable(const _CFolderEntry& a, const _CFolderEntry& b);
    // Checks the extents of the records of a table just read against the data area and the
    // free list (none without a storage).
    static void checkRecords(_CStorage* pStorage, const _CFolderEntry& xFolder);
    void forgetPeeked();

    // Remembers the folder as the first whose table failed to load (unless one is known);
    // always false, the result of the failed load.
    bool noteUnreadable(const _CFolderEntry* pFolder);
    // Tells the callback of setUnreadableCallback of each kind of storage damage in nKinds.
    void tellContainerDamage(int nKinds) const;
    // Lets go of every folder held by pointer or path (the last one found, the peeked and
    // the listed table, the table check's walk) and counts a change of the tree; called
    // before anything that removes, moves or renames a folder, and when the tree is read
    // anew or closed.
    void forgetHeldFolders();
    // Forgets the folder getFolder found last.
    void forgetLastFolder();
    // The stepped table check begins again at its next step, from the root.
    void restartTableCheck();
    // True when sPath's last name is clean (the folder part may need normalising): sDir is
    // the part before it without the leading '/'.
    bool splitCleanFilePath(std::string_view sPath, std::string_view& sDir, std::string_view& sLeaf) const;
    // The checks of a file's name (and a bound storage); the name passed is kept as the
    // last checked one.
    bool checkLeaf(std::string_view sLeaf);
    // getFile with a last name known to be valid.
    _CFileEntry* fileIn(std::string_view sDir, const std::string& sLeaf, bool bCreate);
    // True when sPath without its outer '/' begins with the path of the folder found last,
    // or of one of its ancestors, at a name boundary, goes on below it by a clean path, and
    // going up to that ancestor is shorter than walking down from the root: pFrom is the
    // nearest such folder, its path the first nFrom bytes of the last folder's path; the
    // part below starts at iRest and is nRest long (0: pFrom itself). bAbove tells, whatever
    // the answer, that sPath names a folder above the last one.
    bool continuesLastFolder(std::string_view sPath, _CFolderEntry*& pFrom, size_t& nFrom, size_t& iRest,
                             size_t& nRest, bool& bAbove) const;

    _CStorage* m_pStorage = nullptr;
    _CFolderEntry m_xRoot;
    // Cache: docs/caches.md, last folder found (these three).
    // The folder getFolder found last and its normalised path.
    _CFolderEntry* m_pLastFolder = nullptr;
    // Its parent, as the walk to it passed through it (null: not known).
    _CFolderEntry* m_pLastParent = nullptr;
    std::string m_sLastFolderPath;
    // The buffer of the path a walk before had, taken by the next walk: a look-up after
    // another (the hits of a search, one per item) builds its path without an allocation.
    std::string m_sSpareWalkPath;
    // Cache: docs/caches.md, last name checked.
    // The last name of a file path that passed the checks of a name (empty: none yet).
    std::string m_sLastCheckedLeaf;
    _CFtDescriptor m_xDescriptor;
    _CHashVal m_xKey;
    bool m_bDescriptorDirty = false;
    // Cache: docs/caches.md, listed table (these two).
    // The table peekFiles read aside last below a folder of the tree, for the folder m_pListedOf.
    _CAsideTable m_xListed;
    const _CFolderEntry* m_pListedOf = nullptr;
    // Cache: docs/caches.md, peeked table (these two).
    // The table _peekFolder read last, in a copy of its folder's record, and that folder.
    std::unique_ptr<_CFolderEntry> m_pPeeked;
    const _CFolderEntry* m_pPeekedOf = nullptr;
    // Start positions of the table chains loaded so far, and the table bytes they held
    // against the budget (the container's size when the first table was loaded).
    std::unordered_set<long long> m_setLoadedChains;
    // Folders whose stored table is not read yet, of those the tables read so far list: a
    // folder dropped from memory again after its table was read must count here again.
    long long m_nUnreadTables = 0;
    // Removals, moves and renames of folders so far (forgetHeldFolders counts them).
    unsigned m_nTreeChanges = 0;
    // Cache: docs/caches.md, free-space proof walk (the members to m_nProveLoads).
    // The proving walk: folders of the tree whose stored table is not in memory, left to
    // walk; the tables read below one of them (each frame a folder read by the walk, owned
    // when it is the copy of such a folder, with the index of its next sub-folder); the table
    // chains the walk read (a chain met twice is a cycle or a shared table: not read again);
    // the chains of those folders whose branch it finished; its bytes read against the
    // table budget.
    struct _CProveFrame
    {
        std::unique_ptr<_CFolderEntry> pOwned;
        _CFolderEntry* pFolder;
        size_t iNext;
        long long nFinishes; // the chain start of the tree's folder this frame's branch is, or -1
    };
    std::vector<_CFolderEntry*> m_vProveLeft;
    std::vector<_CProveFrame> m_vProveStack;
    std::unordered_set<long long> m_setProveRead;
    std::unordered_set<long long> m_setProveFinished;
    long long m_nProveBytes = 0;
    bool m_bProveBegun = false;
    bool m_bProveDone = false;
    unsigned m_nProveChanges = 0;
    // The tables the tree had read when the walk (re)began (m_setLoadedChains' size).
    size_t m_nProveLoads = 0;
    long long m_nLoadedTableBytes = 0;
    long long m_nTableBudget = -1;
    // The first folder whose table failed to load while the tree was open, by its stored
    // names ("" for the root).
    bool m_bUnreadable = false;
    std::string m_sUnreadable;
    // Told of it (setUnreadableCallback).
    _TUnreadableCallback m_fnUnreadable = nullptr;
    void* m_pUnreadableUser = nullptr;
    // Cache: docs/caches.md, table check walk.
    // The stepped table walk: the folders it has still to visit (the first one's table not
    // read yet), whether it has begun, and what it ended with (2 while it runs). A visit
    // holds no path: a damaged table's path is made from its parents when it is found, so a
    // deep tree costs what its folders cost.
    struct _CCheckVisit
    {
        _CFolderEntry* pFolder;
    };
    std::deque<_CCheckVisit> m_vCheckQueue;
    bool m_bCheckBegun = false;
    int m_nCheckEnd = 2;
};

} // namespace kestrow_qsf5
