/* The C interface of the full-text indexer library "index" (index.so): one index file per
 * database, mapping index paths to entry ids and entry ids to the words of their text.
 * The file is an SQLite database; its layout is described in docs/index-format.md.
 *
 * Conventions:
 * - Every function has an unmangled name and is meant to be resolved by name at run time.
 * - Strings are zero-terminated UTF-8. Flags and truth values are one byte (bool).
 * - An index handle comes from idx_open and stays valid until idx_close returns true; a
 *   handle is used by one thread at a time. A null or closed handle gives the failure
 *   value at once.
 * - No function throws or lets an exception out. Failure comes back as the function's
 *   failure value (null, false, a negative number); _get_err_msg then describes it.
 * - Changes (idx_index, idx_discard, idx_id_of creating an id) form one transaction:
 *   idx_save commits it, idx_close drops whatever was not saved. A handle opened
 *   read-only refuses every change.
 * - Returned strings belong to the handle and stay valid until the next call of the same
 *   function on that handle, or until it is closed.
 * - Ids are positive 32-bit numbers, stored in the file: a path keeps its id every time
 *   the file is opened, and an id is never given to another path.
 */
#ifndef TARNEL_INDEX_H
#define TARNEL_INDEX_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#define IDX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct idx_db idx_db;

/* Called once per stored path by idx_enum_path: the id, the path, the time the entry was
 * last indexed (0 when it was not indexed since it got its id or was discarded) and the
 * user data; false stops the walk. */
typedef bool (*idx_enum_cb)(int id, const char* path, int64_t time, void* user);

/* Opens an existing index file. A file of zero bytes opens as an empty index (read-only
 * or writable; a writable one is written at the first idx_save). A missing file, a file
 * that is not an index or is damaged (garbage, truncated, another program's database)
 * gives null and leaves the file as it was. A journal that a write cut short left beside
 * the file (a process killed before idx_save) is rolled back first, for a read-only handle
 * too, which gives the file the state of its last save; where that cannot be written (a
 * read-only file or folder), the open fails with an error that says so. */
IDX_API idx_db* idx_open(const char* path, bool read_only);
/* Commits every change to the file; false on a read-only handle or when writing failed. */
IDX_API bool idx_save(idx_db* db);
/* Drops unsaved changes and releases the handle; true when released. */
IDX_API bool idx_close(idx_db* db);
/* Replaces the words of the entry by the words of tokens (each followed by sep; empty
 * words are skipped) and stamps the entry with the current time. The number of words, or
 * -1 (unknown id, read-only handle, null tokens, empty separator). */
IDX_API int idx_index(idx_db* db, int id, const char* tokens, const char* sep);
/* Removes the entry's words (its path and id stay); 0, or -1 for an unknown id. */
IDX_API int idx_discard(idx_db* db, int id);
/* The id of the path; with create a path the index does not hold gets a new id. -1 when
 * it does not hold it (and create is false), for an empty path, or on failure. */
IDX_API int idx_id_of(idx_db* db, const char* path, bool create);
/* The path of the id; empty (never null) for an id the index does not hold. */
IDX_API const char* idx_path_of(idx_db* db, int id);
/* When the entry was last indexed, in seconds since 1970-01-01 UTC; 0 for an entry not
 * indexed since it got its id or was discarded, and for an unknown id. */
IDX_API int64_t idx_time_of(idx_db* db, int id);
/* The entry's number of words at its last indexing; -1 for an unknown id. */
IDX_API int idx_count_of(idx_db* db, int id);
/* Whether there are changes that idx_save has not written yet. */
IDX_API bool idx_get_modify(idx_db* db);
/* Sets the page cache of the handle from the two sizes (see docs/index-format.md);
 * false for a negative size. */
IDX_API bool idx_adjust_cache(idx_db* db, int entries, int paths);
/* The entries holding the word (matched exactly, as indexed) as "id", sep, "count", sep,
 * ... in ascending id order, count being the number of occurrences in that entry; empty
 * when none does or on failure. */
IDX_API const char* idx_query(idx_db* db, const char* word, const char* sep);
/* Calls back once per stored path in ascending id order; the number of calls made, or
 * -1 on failure. */
IDX_API int idx_enum_path(idx_db* db, idx_enum_cb callback, void* user);
/* Looks up the paths of count ids in one call: calls back once per id, in the order given
 * (repeats included), with the id, its path and the time it was last indexed; an id the
 * index does not hold gets an empty path and time 0. False from the callback stops the
 * walk. The callback may use the handle, but not close it. The number of calls made (0 for
 * count 0), or -1 for a null callback, null ids with a positive count, a negative count,
 * or on failure. Added after the first fourteen functions: callers resolve it optionally
 * and fall back to idx_path_of per id. */
IDX_API int idx_paths_of(idx_db* db, const int* ids, int count, idx_enum_cb callback, void* user);
/* Reads the stored paths of the ids after after_id, in ascending id order, into the handle's
 * page cache, so that a later look-up of them (a common word's hit list, see idx_paths_of)
 * finds their pages in memory: at most max_rows paths, and none once the cache holds
 * max_bytes or its own size, when that is smaller; ids outside 1..INT_MAX (a damaged file)
 * are passed over. The last id read, for the next call; 0 when none was read (no path after
 * after_id, or the cache at its bound); -1 for max_rows below 1, a negative max_bytes, or
 * on failure. Nothing is written. The paths and times read from id 1 on are also kept by
 * the handle, within max_bytes, and idx_paths_of answers them from there while the file and
 * the handle stay unchanged (docs/index-format.md). Added after idx_paths_of: callers
 * resolve it optionally. */
IDX_API int idx_read_ahead(idx_db* db, int after_id, int max_rows, int64_t max_bytes);
/* The value stored under key in the index's own record (idx_meta): what its user keeps
 * there about the data the index was made from (docs/index-format.md); empty (never null)
 * for a key that is not there. */
IDX_API const char* idx_get_meta(idx_db* db, const char* key);
/* Stores value under key as part of the pending change (idx_save commits it, idx_close
 * drops it). False on a read-only handle, for an empty key, a null value, and for the
 * keys "format" and "version", which describe the file and are the library's own. Added
 * after idx_read_ahead: callers resolve both optionally. */
IDX_API bool idx_set_meta(idx_db* db, const char* key, const char* value);
/* The last error of the calling thread, or null when there was none. */
IDX_API const char* _get_err_msg(void);

#ifdef __cplusplus
}
#endif

#endif
