// The C exports of index.so: each body runs in one catch-all, and every handle is checked
// against the set of open ones, so a stale or foreign pointer fails instead of crashing.
#include "indexer/IndexFile.h"
#include "indexer/index.h"

#include <mutex>
#include <set>

using tarnel_index::_CIndexFile;

namespace {
// Presents the C++ index class to C callers as functions on an opaque handle, which is the
// object's own address. Opening records that address in a shared set, the other handle calls look
// it up there before they reach the object, and closing removes it and destroys the object. The
// mutex covers only the set, not the work on the file, so a handle must not be closed while
// another thread is still using it.
std::mutex s_xHandlesLock;
std::set<const idx_db*> s_vHandles;

// The file of an open handle, or null with the last error set.
_CIndexFile* fileOf(idx_db* db)
{
    std::lock_guard<std::mutex> x(s_xHandlesLock);
    // The pointer is only compared here, so a closed handle's address is rejected without being
    // dereferenced.
    if (!db || !s_vHandles.count(db)) {
        tarnel_index::setLastError("index: not an open index handle");
        return nullptr;
    }
    return reinterpret_cast<_CIndexFile*>(db);
}

// Runs body(file) for an open handle; failure when the handle is not open or anything throws.
template <typename R, typename F> R guarded(idx_db* db, R failure, F&& body) noexcept
{
    try {
        _CIndexFile* p = fileOf(db);
        return p ? body(*p) : failure;
    } catch (...) {
        // Storing the message may itself allocate and throw; in a noexcept function that would end
        // the process.
        try {
            tarnel_index::setLastError("index: out of memory");
        } catch (...) {
        }
        return failure;
    }
}
} // namespace

extern "C" {

IDX_API idx_db* idx_open(const char* path, bool read_only)
{
    try {
        std::unique_ptr<_CIndexFile> p = _CIndexFile::open(path, read_only);
        if (!p)
            return nullptr;
        auto* db = reinterpret_cast<idx_db*>(p.get());
        std::lock_guard<std::mutex> x(s_xHandlesLock);
        s_vHandles.insert(db);
        // Ownership is given up only after the insert, so an insert that throws still destroys the
        // object and closes the file.
        p.release();
        return db;
    } catch (...) {
        return nullptr;
    }
}

IDX_API bool idx_save(idx_db* db)
{
    return guarded(db, false, [](_CIndexFile& x) { return x.save(); });
}

IDX_API bool idx_close(idx_db* db)
{
    return guarded(db, false, [db](_CIndexFile& x) {
        {
            // fileOf has already released this non-recursive mutex, so locking it again cannot
            // deadlock. The handle leaves the set before the delete, whose destructor rolls back
            // unsaved changes.
            std::lock_guard<std::mutex> xLock(s_xHandlesLock);
            s_vHandles.erase(db);
        }
        delete &x;
        return true;
    });
}

IDX_API int idx_index(idx_db* db, int id, const char* tokens, const char* sep)
{
    return guarded(db, -1, [&](_CIndexFile& x) { return x.index(id, tokens, sep); });
}

IDX_API int idx_discard(idx_db* db, int id)
{
    return guarded(db, -1, [&](_CIndexFile& x) { return x.discard(id); });
}

IDX_API int idx_id_of(idx_db* db, const char* path, bool create)
{
    return guarded(db, -1, [&](_CIndexFile& x) { return x.idOf(path, create); });
}

IDX_API const char* idx_path_of(idx_db* db, int id)
{
    // The text lives in the object and lasts until the next idx_path_of on this handle or its
    // close.
    return guarded(db, "", [&](_CIndexFile& x) { return x.pathOf(id); });
}

IDX_API int64_t idx_time_of(idx_db* db, int id)
{
    return guarded(db, int64_t(0), [&](_CIndexFile& x) { return x.timeOf(id); });
}

IDX_API int idx_count_of(idx_db* db, int id)
{
    return guarded(db, -1, [&](_CIndexFile& x) { return x.countOf(id); });
}

IDX_API bool idx_get_modify(idx_db* db)
{
    return guarded(db, false, [](_CIndexFile& x) { return x.isModified(); });
}

IDX_API bool idx_adjust_cache(idx_db* db, int entries, int paths)
{
    // The sizes are added as KiB and clamped: 1000 and 500 give 1500, raised to 2048.
    return guarded(db, false, [&](_CIndexFile& x) { return x.adjustCache(entries, paths); });
}

IDX_API const char* idx_query(idx_db* db, const char* word, const char* sep)
{
    // With "," as separator, a word found twice in entry 7 alone gives "7,2,".
    return guarded(db, "", [&](_CIndexFile& x) { return x.query(word, sep); });
}

IDX_API int idx_enum_path(idx_db* db, idx_enum_cb callback, void* user)
{
    return guarded(db, -1, [&](_CIndexFile& x) { return x.enumPaths(callback, user); });
}

IDX_API int idx_paths_of(idx_db* db, const int* ids, int count, idx_enum_cb callback, void* user)
{
    return guarded(db, -1, [&](_CIndexFile& x) { return x.pathsOf(ids, count, callback, user); });
}

IDX_API int idx_read_ahead(idx_db* db, int after_id, int max_rows, int64_t max_bytes)
{
    // The result is the last id read, to be passed as the next after_id; 0 means no rows were left
    // or the cache was already full.
    return guarded(db, -1, [&](_CIndexFile& x) { return x.readAhead(after_id, max_rows, max_bytes); });
}

IDX_API const char* idx_get_meta(idx_db* db, const char* key)
{
    return guarded(db, "", [&](_CIndexFile& x) { return x.meta(key); });
}

IDX_API bool idx_set_meta(idx_db* db, const char* key, const char* value)
{
    return guarded(db, false, [&](_CIndexFile& x) { return x.setMeta(key, value); });
}

IDX_API const char* _get_err_msg(void)
{
    // The message is kept per thread and a later success does not clear it, so read it only after
    // a failure.
    return tarnel_index::lastError();
}

} // extern "C"
