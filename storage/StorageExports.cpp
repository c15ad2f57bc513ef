// The C exports of the storage and entry families: thin wrappers over the storage
// object, the folder tree and the entries. Every body runs inside the shared catch-all,
// so no exception (allocation failures included) crosses the C boundary.
#include "storage/qsf5.h"

#include "storage/CApiGuard_p.h"
#include "storage/FolderEntry.h"
#include "storage/FolderTree.h"
#include "storage/Recycle.h"
#include "storage/StdStringUtil.h"
#include "storage/Storage.h"
#include "storage/StructStroage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace kestrow_qsf5;

namespace {

// A handle is the object's own address under an opaque C type, so nothing is looked up or checked
// here. Null stays null, and callers test it before they follow the pointer. The opposite cast is
// made once, in open_storage.
_CStructStroage* stg(qsf5_storage* p)
{
    return reinterpret_cast<_CStructStroage*>(p);
}

// Entry handles are addresses of the _CFileEntry part of an object, as handleOf takes them, so
// this cast must go back to exactly that type. A folder is then reached through folderOf, never by
// casting the handle straight to _CFolderEntry.
_CFileEntry* ent(qsf5_entry* p)
{
    return reinterpret_cast<_CFileEntry*>(p);
}

// A folder pointer passed in is first converted to its _CFileEntry base by the compiler, which is
// what lets ent undo the cast for files and folders alike. A failed lookup stays a null handle.
qsf5_entry* handleOf(_CFileEntry* p)
{
    return reinterpret_cast<qsf5_entry*>(p);
}

_CStream* streamOf(qsf5_stream* p)
{
    return reinterpret_cast<_CStream*>(p);
}

// The storage handle's tree when the handle holds an open container.
_CFolderTree* treeOf(qsf5_storage* p)
{
    // Both parts are tested, so once this returns a tree the callers below use stg(p)->storage()
    // without testing it again.
    return p && stg(p)->tree() && stg(p)->storage() ? stg(p)->tree() : nullptr;
}

// Tells folders from files by the run-time type, so the same entry handle type serves both; a
// file's handle gives null, as a null handle does. The cast reads the object, so the entry must
// still exist.
_CFolderEntry* folderOf(qsf5_entry* p)
{
    return p ? dynamic_cast<_CFolderEntry*>(ent(p)) : nullptr;
}

std::string trimmed(const char* psz)
{
    return _CStdStringUtil(psz).trim();
}

// Marks the tables holding the entry's record changed: the parent chain, or for the
// root (whose record travels in the descriptor) the root itself.
void markChanged(_CFileEntry* p)
{
    if (p->getParent())
        p->_setAncestorsDirty();
    else if (_CFolderEntry* pFolder = dynamic_cast<_CFolderEntry*>(p))
        pFolder->_setDirtyUp();
}

// Tells the callback one set of free extents: 0 the reallocatable, 1 the rewritable, any other
// number the protected one. The result counts the calls made, including the one that answered
// false: a stop at the third of five extents gives 3. An empty set gives 0, and -1 means there is
// no list or no callback.
long long enumSet(qsf5_storage* h, qsf5_extent_cb cb, void* user, int iWhich)
{
    _CStorage* pStorage = h ? stg(h)->storage() : nullptr;
    // The order matters: getRecycle is null until _loadRecycle has built the list, so the load has
    // to come before the pointer is asked for and followed.
    if (!pStorage || !cb || !pStorage->_loadRecycle() || !pStorage->getRecycle())
        return -1;
    const _CRecycle& r = *pStorage->getRecycle();
    // Copied first: the callback may not change the set under the walk. The reallocatable
    // set is told as the stored table lists it (with what is not proven usable yet).
    const _CExtentSet set = iWhich == 0   ? r.storedReallocatable()
                            : iWhich == 1 ? r.getRewritable()
                                          : r.getProtected();
    long long n = 0;
    for (const _CExtent& x : set) {
        ++n;
        if (!cb(x.m_nPosition, x.m_nLength, user))
            break;
    }
    return n;
}

long long enumFolder(const _CFolderEntry* pFolder, qsf5_entry_cb cb, void* user, bool bFolders);

// Looks the folder up with creation off, so listing a path that does not exist adds nothing to the
// tree. A missing folder gives -1, an existing one without entries 0.
long long enumEntries(qsf5_storage* h, const char* pszFolder, qsf5_entry_cb cb, void* user, bool bFolders)
{
    _CFolderTree* pTree = treeOf(h);
    if (!pTree || !pszFolder || !cb)
        return -1;
    _CFolderEntry* pFolder = pTree->getFolder(pszFolder, false);
    if (!pFolder)
        return -1;
    return enumFolder(pFolder, cb, user, bFolders);
}

// The folder of a handle with its table read, or null.
_CFolderEntry* loadedFolderOf(qsf5_storage* h, qsf5_entry* folder)
{
    _CFolderTree* pTree = treeOf(h);
    _CFolderEntry* pFolder = folderOf(folder);
    // A table that fails to load gives null rather than a folder that looks empty. On success the
    // table stays in the tree, which handles to entries inside the folder rely on; peekedFolderOf
    // is for callers that hand out no such handles.
    if (!pTree || !pFolder || !pTree->_loadFolder(stg(h)->storage(), pFolder))
        return nullptr;
    return pFolder;
}

// The folder's entries for a look that hands out none of them: its table read, but not kept
// in the tree when it was not read before (_CFolderTree::_peekFolder).
const _CFolderEntry* peekedFolderOf(qsf5_storage* h, qsf5_entry* folder)
{
    _CFolderTree* pTree = treeOf(h);
    _CFolderEntry* pFolder = folderOf(folder);
    return pTree && pFolder ? pTree->_peekFolder(stg(h)->storage(), pFolder) : nullptr;
}

// The callback is tested before the folder is peeked at, so a call without one costs no table
// read. A folder whose table does not read gives -1, not an empty listing.
long long enumFolderIn(qsf5_storage* h, qsf5_entry* folder, qsf5_entry_cb cb, void* user, bool bFolders)
{
    const _CFolderEntry* pFolder = cb ? peekedFolderOf(h, folder) : nullptr;
    return pFolder ? enumFolder(pFolder, cb, user, bFolders) : -1;
}

// The whole listing is taken before the first call, so the callback sees the folder as it was at
// the start, even if it removes or renames entries meanwhile. The strings it gets belong to that
// copy and end with this function, so it must copy what it wants to keep. The call that answers
// false is counted too.
long long enumFolder(const _CFolderEntry* pFolder, qsf5_entry_cb cb, void* user, bool bFolders)
{
    // Names are copied first, so the callback may change the folder.
    struct Item
    {
        std::string sName, sHint;
        int64_t nAttr;
    };
    std::vector<Item> v;
    if (bFolders)
        for (const auto& p : pFolder->folders())
            v.push_back({p->getName(), p->getHint(), p->m_nAttr});
    else
        for (const auto& p : pFolder->files())
            v.push_back({p->getName(), p->getHint(), p->m_nAttr});
    long long n = 0;
    for (const Item& x : v) {
        ++n;
        if (!cb(x.sName.c_str(), x.sHint.c_str(), x.nAttr, user))
            break;
    }
    return n;
}

// Shared by the setters of times and attributes. False stands for a null entry and also for a
// value the entry already holds, so it does not by itself mean failure. Leaving an equal value
// alone keeps the tables clean, and no later commit has to rewrite them for nothing.
template <typename TField, typename TValue>
bool setField(qsf5_entry* entry, TField _CEntry::*pField, TValue value)
{
    if (!entry)
        return false;
    _CFileEntry* p = ent(entry);
    // Converted before the comparison, so the test is against exactly what would be stored,
    // whatever the width or sign of the caller's type.
    const TField v = TField(value);
    if (p->*pField == v)
        return false;
    p->*pField = v;
    markChanged(p);
    return true;
}
} // namespace

extern "C" {

// The new object belongs to the unique_ptr until open has returned 0, so a failed open or an
// exception frees it. Only then does release pass it to the caller, who ends it with
// close_storage. The stream stays the caller's and must outlive the handle.
QSF5_API qsf5_storage* open_storage(qsf5_stream* stream, bool read_only, long long base,
                                    qsf5_password_cb password, void* user, int* status)
{
    // This preset is what the caller sees when the arguments are refused or open throws, since in
    // both cases no code of open is ever assigned.
    int iStatus = -1;
    qsf5_storage* p = apiGuard<qsf5_storage*>(nullptr, [&]() -> qsf5_storage* {
        if (!stream || base < 0)
            return nullptr;
        auto pStg = std::make_unique<_CStructStroage>();
        iStatus = pStg->open(streamOf(stream), read_only, base, password, user);
        if (iStatus != 0)
            return nullptr;
        return reinterpret_cast<qsf5_storage*>(pStg.release());
    });
    // Keeps the two answers in step: a null handle is never reported together with status 0, so a
    // caller may test either one.
    if (!p && iStatus == 0)
        iStatus = -1;
    if (status)
        *status = iStatus;
    return p;
}

// Every code of 0 or more counts as success, so only status tells such codes apart: 1 comes back
// as true with status 1, -33 as false with status -33. A null handle or an exception gives -1.
QSF5_API bool commit_changes(qsf5_storage* storage, int* status)
{
    const int iStatus = apiGuard(-1, [&] { return storage ? stg(storage)->commit() : -1; });
    if (status)
        *status = iStatus;
    return iStatus >= 0;
}

// The handle is dead once this returns true; passing it again would delete the object twice. The
// wrapper calls no commit, so changes worth keeping are committed before it.
QSF5_API bool close_storage(qsf5_storage* storage)
{
    return apiGuard(false, [&] {
        if (!storage)
            return false;
        delete stg(storage);
        return true;
    });
}

QSF5_API long long dump_storage(qsf5_storage* storage, qsf5_stream* target)
{
    return apiGuard(-1LL, [&] { return storage && target ? stg(storage)->dump(streamOf(target)) : -1LL; });
}

QSF5_API int optimize_for_size(qsf5_storage* storage, qsf5_progress_cb progress, void* user)
{
    return apiGuard(-1, [&] { return storage ? stg(storage)->optimizeForSize(progress, user) : -1; });
}

QSF5_API bool get_dirty(qsf5_storage* storage)
{
    return apiGuard(false, [&] { return storage && stg(storage)->isDirty(); });
}

// False is also the answer for a null handle or one without an open container, so it does not
// alone prove that the container can be written.
QSF5_API bool get_readonly(qsf5_storage* storage)
{
    return apiGuard(
        false, [&] { return storage && stg(storage)->storage() && stg(storage)->storage()->isReadOnly(); });
}

// Read from the tree's descriptor, not from the storage header, and therefore available only while
// a container is open; -1 says there is none. The level, algorithm and mode getters below follow
// the same pattern.
QSF5_API int get_default_compress_method(qsf5_storage* storage)
{
    return apiGuard(-1, [&] {
        _CFolderTree* t = treeOf(storage);
        return t ? int(t->descriptor().m_xPackOpt.nCompressMethod) : -1;
    });
}

QSF5_API int get_default_compress_level(qsf5_storage* storage)
{
    return apiGuard(-1, [&] {
        _CFolderTree* t = treeOf(storage);
        return t ? int(t->descriptor().m_xPackOpt.nCompressLevel) : -1;
    });
}

QSF5_API int get_default_encrypt_algorithm(qsf5_storage* storage)
{
    return apiGuard(-1, [&] {
        _CFolderTree* t = treeOf(storage);
        return t ? int(t->descriptor().m_xPackOpt.nEncryptAlgorithm) : -1;
    });
}

QSF5_API int get_default_encrypt_mode(qsf5_storage* storage)
{
    return apiGuard(-1, [&] {
        _CFolderTree* t = treeOf(storage);
        return t ? int(t->descriptor().m_xPackOpt.nEncryptMode) : -1;
    });
}

// The digest is unsigned and leaves no value free for an error, so 0 is returned without an open
// container and cannot be told from a stored digest of 0.
QSF5_API uint32_t get_default_auth_digest(qsf5_storage* storage)
{
    return apiGuard(0u, [&] {
        _CFolderTree* t = treeOf(storage);
        return t ? t->descriptor().m_nAuthDigest : 0u;
    });
}

// True means the defaults were passed to the tree, not that they differ from before: the setter's
// own answer is dropped on purpose. Both numbers are narrowed to 8 bits on the way, so 257 arrives
// as 1.
QSF5_API bool set_default_compression(qsf5_storage* storage, int method, int level)
{
    return apiGuard(false, [&] {
        _CFolderTree* t = treeOf(storage);
        if (!t || stg(storage)->storage()->isReadOnly())
            return false;
        (void)t->setDefaultCompression(uint8_t(method), uint8_t(level));
        return true;
    });
}

QSF5_API bool set_encrypt_passwd(qsf5_storage*, const char*)
{
    return false;
}

// Only a null password is refused here; an empty one goes on to the tree, whose answer is
// returned.
QSF5_API bool set_auth_passwd(qsf5_storage* storage, const char* password)
{
    return apiGuard(false, [&] {
        _CFolderTree* t = treeOf(storage);
        if (!t || !password || stg(storage)->storage()->isReadOnly())
            return false;
        return t->setAuthPasswd(password);
    });
}

// Copies at most the four signature bytes: size 10 fills 4 and leaves the other 6 alone, size 2
// gets the first 2 and still returns true. No terminating zero is added, so the buffer is not a C
// string.
QSF5_API bool get_app_signature(qsf5_storage* storage, void* buffer, int size)
{
    return apiGuard(false, [&] {
        if (!storage || !stg(storage)->storage() || !buffer || size < 1)
            return false;
        std::memcpy(buffer, stg(storage)->storage()->getHeader().m_aAppSignature,
                    size_t(size < 4 ? size : 4));
        return true;
    });
}

// Unlike the getter, this refuses a size above 4 instead of cutting it, so a signature is never
// stored shortened.
QSF5_API bool set_app_signature(qsf5_storage* storage, const void* data, int size)
{
    return apiGuard(false, [&] {
        if (!storage || !stg(storage)->storage() || !data || size < 1 || size > 4)
            return false;
        unsigned char* p = stg(storage)->storage()->getHeader().m_aAppSignature;
        // Cleared first so that a shorter signature leaves no bytes of the previous one behind:
        // two bytes are stored as those two followed by two zeros.
        std::memset(p, 0, 4);
        std::memcpy(p, data, size_t(size));
        return true;
    });
}

// Tries the key against one group after another: header parameters, values derived from them, flag
// bits, the digest, the root's statistics and the free list. Names match exactly, letter case
// included, once trimmed. The caller's def answers for an unknown key, an unavailable value and an
// exception, so it should be a number no real value takes.
QSF5_API long long get_storage_stat(qsf5_storage* storage, const char* key, long long def)
{
    return apiGuard(def, [&]() -> long long {
        _CFolderTree* t = treeOf(storage);
        if (!t || !key)
            return def;
        const std::string k = trimmed(key);
        if (k.empty())
            return def;
        _CStorage* s = stg(storage)->storage();
        const _CStgDescriptor& h = s->getHeader();
        const size_t nParams = h.m_vParams.size();
        // A header may carry fewer parameters than the keys name; one that is not there gives def
        // instead of a read past the vector.
        auto param = [&](size_t i) { return i < nParams ? (long long)h.m_vParams[i] : def; };
        // A name's place in this array is its parameter number. The null entry holds place 3, the
        // flags word read bit by bit further down, and without it nSizeOfRecycleTable would read
        // parameter 3 instead of 4.
        static const char* const kParamKeys[] = {
            "nSizeOfStorageHeader", "nPosOfDataStart",     "nPosOfDataEnd",     nullptr,
            "nSizeOfRecycleTable",  "nCountOfDataExtents", "nSizeOfDataExtents"};
        for (size_t i = 0; i < sizeof(kParamKeys) / sizeof(kParamKeys[0]); ++i)
            if (kParamKeys[i] && k == kParamKeys[i])
                return param(i);
        // Parameters 7 and 8 are absent from shorter headers. That counts as having no super
        // blocks, so the answer is 0 here and not def.
        if (k == "nCountOfSuperBlocks")
            return nParams < 8 ? 0 : h.m_vParams[7];
        if (k == "nSizeOfSuperBlocks") {
            if (nParams < 8)
                return 0;
            // The size of one super block follows from the flags: bit 0 adds 28 bytes, two tags of
            // 14, and bit 1 adds 16. With both set a block takes 44, the same as kSuperBlockSize,
            // so 3 blocks give 132.
            const long long nFlags = h.m_vParams[3];
            // The count comes from the file: the product wraps instead of overflowing.
            return (long long)(uint64_t(h.m_vParams[7]) *
                               uint64_t((nFlags & 1 ? 28 : 0) + (nFlags & 2 ? 16 : 0)));
        }
        if (k == "nSuperBlockSpacing")
            return nParams < 9 ? 0 : h.m_vParams[8];
        static const char* const kFlagKeys[] = {"bWriteExtentTag", "bWriteSuperBlock", "bPackTableData",
                                                "bPackAppData", "bWipeTrashData"};
        // The place of a name is its bit number in parameter 3. A flags value of 5 has bits 0 and
        // 2 set, so bWriteExtentTag and bPackTableData answer 1 and the other three 0.
        for (int i = 0; i < 5; ++i)
            if (k == kFlagKeys[i])
                return nParams < 4 ? 0 : ((h.m_vParams[3] >> i) & 1);
        if (k == "nDigestOfAuthKey")
            return (long long)t->descriptor().m_nAuthDigest;
        // These names must stay in the order of the values in _CStatInfo, because the index found
        // here is used there directly. get_folder_stat holds the same list for any folder and has
        // to change with it.
        static const char* const kStatKeys[] = {"nCountOfFiles",  "nCountOfFolders",
                                                "nSizeOfFiles",   "nSizeOfFilesPacked",
                                                "nSizeOfFolders", "nSizeOfFoldersPacked"};
        const _CStatInfo& vStat = t->root().getStatInfo();
        for (size_t i = 0; i < 6; ++i)
            if (k == kStatKeys[i])
                return i < vStat.size() ? (long long)vStat[i] : def;
        struct RecycleKey
        {
            const char* pszCount;
            const char* pszSize;
            int iWhich;
        };
        // Each row names its set explicitly, so the rows can be in any order; only the pairing of
        // the two names with the set matters.
        static const RecycleKey kRecycleKeys[] = {
            {"nCountOfRecycleProtected", "nSizeOfRecycleProtected", _CStorage::freeProtected},
            {"nCountOfRecycleRealloc", "nSizeOfRecycleRealloc", _CStorage::freeReallocatable},
            {"nCountOfRecycleRewrite", "nSizeOfRecycleRewrite", _CStorage::freeRewritable}};
        for (const RecycleKey& r : kRecycleKeys) {
            if (k != r.pszCount && k != r.pszSize)
                continue;
            // Asking for a figure may read the stored table, but it need not build the free list,
            // which makes it cheaper than enumerating the set. A negative figure is a failure and
            // becomes def.
            const long long n = s->freeFigure(r.iWhich, k == r.pszSize);
            return n < 0 ? def : n;
        }
        return def;
    });
}

// The numbers 0, 1 and 2 passed by this and the next two functions agree with freeReallocatable,
// freeRewritable and freeProtected. Each of them builds the free list if it is not there yet.
QSF5_API long long enum_recycle_reallocatable(qsf5_storage* storage, qsf5_extent_cb callback, void* user)
{
    return apiGuard(-1LL, [&] { return enumSet(storage, callback, user, 0); });
}

QSF5_API long long enum_recycle_rewritable(qsf5_storage* storage, qsf5_extent_cb callback, void* user)
{
    return apiGuard(-1LL, [&] { return enumSet(storage, callback, user, 1); });
}

QSF5_API long long enum_recycle_protected(qsf5_storage* storage, qsf5_extent_cb callback, void* user)
{
    return apiGuard(-1LL, [&] { return enumSet(storage, callback, user, 2); });
}

// The handle is the tree's own entry and not a copy, so the caller never frees it and must not use
// it after the entry is gone. Null covers a path not found as well as bad arguments and
// exceptions.
QSF5_API qsf5_entry* get_file(qsf5_storage* storage, const char* path, bool create)
{
    return apiGuard<qsf5_entry*>(nullptr, [&]() -> qsf5_entry* {
        _CFolderTree* t = treeOf(storage);
        return t && path ? handleOf(t->getFile(path, create)) : nullptr;
    });
}

QSF5_API qsf5_entry* get_folder(qsf5_storage* storage, const char* path, bool create)
{
    return apiGuard<qsf5_entry*>(nullptr, [&]() -> qsf5_entry* {
        _CFolderTree* t = treeOf(storage);
        return t && path ? handleOf(t->getFolder(path, create)) : nullptr;
    });
}

QSF5_API bool remove_file(qsf5_storage* storage, const char* path)
{
    return apiGuard(false, [&] {
        _CFolderTree* t = treeOf(storage);
        return t && path && t->removeFile(path);
    });
}

QSF5_API bool remove_folder(qsf5_storage* storage, const char* path)
{
    return apiGuard(false, [&] {
        _CFolderTree* t = treeOf(storage);
        return t && path && t->removeFolder(path);
    });
}

QSF5_API qsf5_entry* move_entry(qsf5_storage* storage, const char* path, const char* folder, long position)
{
    return apiGuard<qsf5_entry*>(nullptr, [&]() -> qsf5_entry* {
        _CFolderTree* t = treeOf(storage);
        return t && path && folder ? handleOf(t->moveEntry(path, folder, position)) : nullptr;
    });
}

// Works as commit_changes does: true for any code of 0 or more, with the code itself in status
// when the caller passed one.
QSF5_API bool set_name(qsf5_storage* storage, const char* path, const char* new_name, int* status)
{
    const int iStatus = apiGuard(-1, [&] {
        _CFolderTree* t = treeOf(storage);
        return t && path && new_name ? t->setName(path, new_name) : -1;
    });
    if (status)
        *status = iStatus;
    return iStatus >= 0;
}

// Finds the folder by path. enum_files_in does the same job from a handle and does not keep a
// table it had to read for the listing.
QSF5_API long long enum_files(qsf5_storage* storage, const char* folder, qsf5_entry_cb callback, void* user)
{
    return apiGuard(-1LL, [&] { return enumEntries(storage, folder, callback, user, false); });
}

QSF5_API long long enum_folders(qsf5_storage* storage, const char* folder, qsf5_entry_cb callback, void* user)
{
    return apiGuard(-1LL, [&] { return enumEntries(storage, folder, callback, user, true); });
}

// The callback serves only to hand back a path: it is called at most once, when the check returns
// 1, with an empty hint and attribute 0, and its answer is ignored. It is required all the same,
// so that a result of 1 never goes without its path.
QSF5_API long long check_folder_tables(qsf5_storage* storage, qsf5_entry_cb callback, void* user)
{
    return apiGuard(-1LL, [&] {
        _CFolderTree* t = treeOf(storage);
        if (!t || !callback)
            return -1LL;
        std::string sPath;
        const int n = t->_checkFolderTables(sPath);
        if (n == 1)
            (void)callback(sPath.c_str(), "", 0, user);
        return static_cast<long long>(n);
    });
}

// The same protocol as check_folder_tables, with max_tables handed to the tree to bound one call.
// The path is again told only on a result of 1.
QSF5_API long long check_folder_tables_step(qsf5_storage* storage, int max_tables, qsf5_entry_cb callback,
                                            void* user)
{
    return apiGuard(-1LL, [&] {
        _CFolderTree* t = treeOf(storage);
        if (!t || !callback)
            return -1LL;
        std::string sPath;
        const int n = t->_checkFolderTablesStep(max_tables, sPath);
        if (n == 1)
            (void)callback(sPath.c_str(), "", 0, user);
        return static_cast<long long>(n);
    });
}

// The callback and user pointer are given to the tree for later use, so what user points to must
// stay valid for as long as the callback can still be called.
QSF5_API bool set_damage_callback(qsf5_storage* storage, qsf5_entry_cb callback, void* user)
{
    return apiGuard(false, [&] {
        _CFolderTree* t = treeOf(storage);
        if (!t)
            return false;
        t->setUnreadableCallback(callback, user);
        return true;
    });
}

// A proof has to read every folder table not read yet; max_tables lets the caller spread that cost
// over several calls.
QSF5_API long long prove_free_space_step(qsf5_storage* storage, int max_tables)
{
    return apiGuard(-1LL, [&] {
        _CFolderTree* t = treeOf(storage);
        return t ? static_cast<long long>(t->_proveFreeSpaceStep(max_tables)) : -1LL;
    });
}

// The load is needed for the answer, since it is what checks the stored free list; without it
// isDamaged would know only what earlier reads ran into. -33 covers both kinds of damage, the free
// list's and that of records reaching outside the data.
QSF5_API int check_free_space(qsf5_storage* storage)
{
    return apiGuard(-1, [&] {
        _CStorage* p = storage ? stg(storage)->storage() : nullptr;
        if (!p || !p->_loadRecycle())
            return -1;
        return p->isDamaged() ? -33 : 0;
    });
}

// The step to take after check_free_space returned -33. A result of 0 means the damage was the
// free list's and is gone; -33 again means that a record claims space outside the data, which
// dropping the list cannot cure.
QSF5_API int drop_free_space(qsf5_storage* storage)
{
    return apiGuard(-1, [&] {
        _CStorage* p = storage ? stg(storage)->storage() : nullptr;
        return p ? p->dropFreeList() : -1;
    });
}

QSF5_API long long import_file_from_stream(qsf5_storage* storage, const char* path, qsf5_stream* source,
                                           long long size)
{
    return apiGuard(-1LL, [&] {
        _CFolderTree* t = treeOf(storage);
        return t && path && source ? t->streamIn(path, streamOf(source), size) : -1LL;
    });
}

// A null pointer is accepted only together with size 0, which stores an empty file. A negative
// size is refused here, while import_file_from_stream passes its size on as given.
QSF5_API long long import_file_from_memory(qsf5_storage* storage, const char* path, const void* data,
                                           long long size)
{
    return apiGuard(-1LL, [&] {
        _CFolderTree* t = treeOf(storage);
        if (!t || !path || size < 0 || (!data && size > 0))
            return -1LL;
        // Gives the view a real address when data is null. The size is then 0, so this byte never
        // becomes content.
        static const char kEmpty = 0;
        _CMemFile xView(data ? data : &kEmpty, size);
        return t->streamIn(path, &xView, size);
    });
}

QSF5_API long long export_file_to_stream(qsf5_storage* storage, const char* path, qsf5_stream* target)
{
    return apiGuard(-1LL, [&] {
        _CFolderTree* t = treeOf(storage);
        return t && path && target ? t->streamOut(path, streamOf(target)) : -1LL;
    });
}

// The whole file is first written to memory and then cut to the buffer: with 1000 bytes and a
// capacity of 600, the first 600 are copied and 600 is returned. A result equal to capacity can
// thus mean a cut, which get_file_size can tell beforehand. The full size is needed in memory even
// for a small buffer.
QSF5_API long long export_file_to_memory(qsf5_storage* storage, const char* path, void* buffer,
                                         long long capacity)
{
    return apiGuard(-1LL, [&] {
        _CFolderTree* t = treeOf(storage);
        if (!t || !path || !buffer || capacity <= 0)
            return -1LL;
        _CMemFile xMem;
        const long long n = t->streamOut(path, &xMem);
        // An empty file (0) and a failure (negative) are returned as they are, with the caller's
        // buffer untouched.
        if (n <= 0)
            return n;
        const long long nCopy = n < capacity ? n : capacity;
        std::memcpy(buffer, xMem.getData(), size_t(nCopy));
        return nCopy;
    });
}

// The caller gets no copy: the pointer must not be freed, and it holds only while the entry exists
// and keeps this name. Copy the text before renaming or removing the entry.
QSF5_API const char* get_name(qsf5_entry* entry)
{
    return apiGuard<const char*>(nullptr, [&] { return entry ? ent(entry)->getName().c_str() : nullptr; });
}

QSF5_API const char* get_hint(qsf5_entry* entry)
{
    return apiGuard<const char*>(nullptr, [&] { return entry ? ent(entry)->getHint().c_str() : nullptr; });
}

// A plain read of a field has nothing that could throw, so this getter and the similar ones below
// do without apiGuard. -1 stands for a null handle.
QSF5_API long long get_file_size(qsf5_entry* entry)
{
    return entry ? (long long)ent(entry)->m_nFileSize : -1;
}

QSF5_API long long get_pack_size(qsf5_entry* entry)
{
    return entry ? (long long)ent(entry)->m_nPackSize : -1;
}

QSF5_API long long get_extent_size(qsf5_entry* entry)
{
    return entry ? (long long)ent(entry)->extentSize() : -1;
}

QSF5_API long long get_extent_count(qsf5_entry* entry)
{
    return entry ? (long long)ent(entry)->m_vExtents.size() : -1;
}

QSF5_API long long enum_extents(qsf5_entry* entry, qsf5_extent_cb callback, void* user)
{
    return apiGuard(-1LL, [&] {
        if (!entry || !callback)
            return -1LL;
        // Copied so that the callback may change the entry, and with it its chain, without
        // upsetting the walk.
        const _CExtents v = ent(entry)->m_vExtents;
        long long n = 0;
        for (const _CExtent& x : v) {
            ++n;
            if (!callback(x.m_nPosition, x.m_nLength, user))
                break;
        }
        return n;
    });
}

QSF5_API long long get_create_time(qsf5_entry* entry)
{
    return entry ? (long long)ent(entry)->m_nCreateTime : -1;
}

QSF5_API long long get_modify_time(qsf5_entry* entry)
{
    return entry ? (long long)ent(entry)->m_nModifyTime : -1;
}

// Null gives 0, which reads as no attribute set; -1 would read as every bit set. get_appattr does
// the same.
QSF5_API int64_t get_attr(qsf5_entry* entry)
{
    return entry ? ent(entry)->m_nAttr : 0;
}

QSF5_API int64_t get_appattr(qsf5_entry* entry)
{
    return entry ? ent(entry)->m_nAppAttr : 0;
}

// On false, info is left exactly as it was; get_files_info relies on this function to fill one
// element of its array.
QSF5_API bool get_entry_info(qsf5_entry* entry, qsf5_entry_info* info)
{
    if (!entry || !info)
        return false;
    const _CFileEntry* p = ent(entry);
    info->attr = p->m_nAttr;
    info->appattr = p->m_nAppAttr;
    info->modify_time = (long long)p->m_nModifyTime;
    info->file_size = (long long)p->m_nFileSize;
    return true;
}

// Resolves all paths in one call to the tree. A path that is not found gets a null entry and its
// info is not written, so entries must be looked at before infos: three paths with the second
// missing give 2. With count 0 the arrays may be null.
QSF5_API long long get_files_info(qsf5_storage* storage, const char* const* paths, long long count,
                                  qsf5_entry** entries, qsf5_entry_info* infos)
{
    return apiGuard(-1LL, [&]() -> long long {
        _CFolderTree* t = treeOf(storage);
        if (!t || count < 0 || (count > 0 && (!paths || !entries || !infos)))
            return -1;
        std::vector<_CFileEntry*> vFound(size_t(count), nullptr);
        t->getFiles(paths, size_t(count), vFound.data());
        long long nFound = 0;
        for (long long i = 0; i < count; ++i) {
            entries[i] = handleOf(vFound[size_t(i)]);
            if (entries[i] && get_entry_info(entries[i], &infos[i]))
                ++nFound;
        }
        return nFound;
    });
}

QSF5_API long long read_files_info(qsf5_storage* storage, const char* const* paths, long long count,
                                   bool* found, qsf5_entry_info* infos)
{
    return apiGuard(-1LL, [&]() -> long long {
        _CFolderTree* t = treeOf(storage);
        if (!t || count < 0 || (count > 0 && (!paths || !found || !infos)))
            return -1;
        // The tree's callback only ever sets an element to true, so all must start as false. infos
        // is written just for the paths found; the rest keeps what the caller had there.
        std::fill(found, found + count, false);
        long long nFound = 0;
        t->peekFiles(paths, size_t(count), [&](size_t i, const _CFolderTree::_CFileValues& x) {
            infos[i].attr = x.nAttr;
            infos[i].appattr = x.nAppAttr;
            infos[i].modify_time = (long long)x.nModifyTime;
            infos[i].file_size = (long long)x.nFileSize;
            found[i] = true;
            ++nFound;
        });
        return nFound;
    });
}

QSF5_API long long get_appdata_count(qsf5_entry* entry)
{
    return entry ? (long long)ent(entry)->m_vAppData.size() : -1;
}

// Copies the smaller of count and the number of values held: 5 values with a count of 3 give the
// first 3 and return 3. get_appdata_count tells the size needed. A count below 1 gives 0, a null
// pointer -1.
QSF5_API long long get_appdata(qsf5_entry* entry, long long* buffer, long long count)
{
    if (!entry || !buffer)
        return -1;
    if (count < 1)
        return 0;
    const _CAppData& v = ent(entry)->m_vAppData;
    const long long n = count < (long long)v.size() ? count : (long long)v.size();
    for (long long i = 0; i < n; ++i)
        buffer[i] = v[size_t(i)];
    return n;
}

QSF5_API uint32_t get_auth_digest(qsf5_entry* entry)
{
    return entry ? ent(entry)->m_nAuthDigest : 0;
}

QSF5_API uint32_t get_checksum(qsf5_entry* entry)
{
    return entry ? ent(entry)->m_nChecksum : 0;
}

QSF5_API long get_position(qsf5_entry* entry)
{
    return apiGuard(-1L, [&] {
        if (!entry || !ent(entry)->getParent())
            return -1L;
        _CFolderEntry* pParent = ent(entry)->getParent();
        // Files and folders are kept in separate lists, each counted from 0, so a file and a
        // folder of one parent can both be at position 0. The typed pointer makes indexOf look
        // among the folders. The root has no parent and so no position.
        if (_CFolderEntry* pFolder = folderOf(entry))
            return long(pParent->indexOf(pFolder));
        return long(pParent->indexOf(ent(entry)));
    });
}

// A folder whose table is not read yet gives -1, so it is not mistaken for an empty one. Without a
// storage argument the table cannot be loaded from here. get_folder_count keeps the same rule.
QSF5_API long long get_file_count(qsf5_entry* folder)
{
    return apiGuard(-1LL, [&] {
        _CFolderEntry* p = folderOf(folder);
        return p && !p->hasUnreadTable() ? (long long)p->files().size() : -1LL;
    });
}

QSF5_API long long get_folder_count(qsf5_entry* folder)
{
    return apiGuard(-1LL, [&] {
        _CFolderEntry* p = folderOf(folder);
        return p && !p->hasUnreadTable() ? (long long)p->folders().size() : -1LL;
    });
}

QSF5_API long long enum_files_in(qsf5_storage* storage, qsf5_entry* folder, qsf5_entry_cb callback,
                                 void* user)
{
    return apiGuard(-1LL, [&] { return enumFolderIn(storage, folder, callback, user, false); });
}

QSF5_API long long enum_folders_in(qsf5_storage* storage, qsf5_entry* folder, qsf5_entry_cb callback,
                                   void* user)
{
    return apiGuard(-1LL, [&] { return enumFolderIn(storage, folder, callback, user, true); });
}

QSF5_API qsf5_entry* get_subfolder(qsf5_storage* storage, qsf5_entry* folder, const char* name)
{
    return apiGuard<qsf5_entry*>(nullptr, [&]() -> qsf5_entry* {
        if (!name)
            return nullptr;
        // Only one name: what a path walk would read otherwise ("..", "a/b") is not looked for.
        const std::string sName(name);
        if (sName.empty() || sName == "." || sName == ".." || sName.find_first_of("/\\") != std::string::npos)
            return nullptr;
        // The parent's table is kept (the handle lies in it); the sub-folder's is read to
        // tell whether it reads, and kept only once something asks inside it.
        _CFolderEntry* pParent = loadedFolderOf(storage, folder);
        _CFolderEntry* pFolder = pParent ? pParent->findFolder(sName) : nullptr;
        // treeOf cannot be null at this point, because a parent was loaded through it. A
        // sub-folder that is listed but whose table does not read gives null, as a missing one
        // does. Since the peek does not keep the table, get_file_count may still answer -1 for the
        // new handle.
        if (!pFolder || !treeOf(storage)->_peekFolder(stg(storage)->storage(), pFolder))
            return nullptr;
        return handleOf(pFolder);
    });
}

// Holds are counted, so each call with true needs its own call with false; the copy lasts until
// the last hold is let go. The result says only that there was a storage to ask.
QSF5_API bool hold_table_copy(qsf5_storage* storage, bool on)
{
    return apiGuard(false, [&] {
        _CStorage* pStorage = storage ? stg(storage)->storage() : nullptr;
        if (!pStorage)
            return false;
        pStorage->_holdTableCopy(on);
        return true;
    });
}

QSF5_API long long get_folder_stat(qsf5_entry* folder, const char* key, long long def)
{
    return apiGuard(def, [&] {
        _CFolderEntry* p = folderOf(folder);
        // With the table unread the figures are not given, and def is returned instead of numbers
        // that might not be those of the folder.
        if (!p || !key || p->hasUnreadTable())
            return def;
        const std::string k = trimmed(key);
        static const char* const kKeys[] = {"nCountOfFiles",      "nCountOfFolders", "nSizeOfFiles",
                                            "nSizeOfFilesPacked", "nSizeOfFolders",  "nSizeOfFoldersPacked"};
        const _CStatInfo& v = p->getStatInfo();
        for (size_t i = 0; i < 6; ++i)
            if (k == kKeys[i])
                return i < v.size() ? (long long)v[i] : def;
        return def;
    });
}

QSF5_API bool set_hint(qsf5_entry* entry, const char* hint)
{
    return apiGuard(false, [&] {
        // When setHint answers false nothing is marked changed, so the tables are not rewritten on
        // account of this call.
        if (!entry || !hint || !ent(entry)->setHint(hint))
            return false;
        markChanged(ent(entry));
        return true;
    });
}

QSF5_API bool set_create_time(qsf5_entry* entry, long long time)
{
    return apiGuard(false, [&] { return setField(entry, &_CEntry::m_nCreateTime, time); });
}

QSF5_API bool set_modify_time(qsf5_entry* entry, long long time)
{
    return apiGuard(false, [&] { return setField(entry, &_CEntry::m_nModifyTime, time); });
}

QSF5_API bool set_attr(qsf5_entry* entry, uint64_t attr)
{
    return apiGuard(false, [&] { return setField(entry, &_CEntry::m_nAttr, attr); });
}

QSF5_API bool set_appattr(qsf5_entry* entry, uint64_t attr)
{
    return apiGuard(false, [&] { return setField(entry, &_CEntry::m_nAppAttr, attr); });
}

// Replaces the whole list. Null values or a count of 0 empties it, whatever the other argument
// says, and only a negative count is refused. There is no comparison with the old list, so the
// entry is marked changed even when the values are equal.
QSF5_API bool set_appdata(qsf5_entry* entry, const long long* values, long long count)
{
    return apiGuard(false, [&] {
        if (!entry || count < 0)
            return false;
        _CAppData v;
        if (values && count > 0)
            v.assign(values, values + count);
        ent(entry)->m_vAppData = std::move(v);
        markChanged(ent(entry));
        return true;
    });
}

// The parent finds the entry by name within the list of its own kind, so the kind has to be
// settled first. The position is meant within that list, as get_position reports it, and the root
// gives -1.
QSF5_API long set_position(qsf5_entry* entry, long position)
{
    return apiGuard(-1L, [&] {
        if (!entry || !ent(entry)->getParent())
            return -1L;
        _CFolderEntry* pParent = ent(entry)->getParent();
        if (folderOf(entry))
            return long(pParent->setFolderPos(ent(entry)->getName(), position));
        return long(pParent->setFilePos(ent(entry)->getName(), position));
    });
}

} // extern "C"
