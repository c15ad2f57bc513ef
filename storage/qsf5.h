/* The C interface of the qsf5 storage library: streams, filters, digests, SHA functions
 * and (below the marked place) the storage and entry functions.
 *
 * Conventions:
 * - Every function has an unmangled name and is meant to be resolved by name at run time.
 * - A stream handle (qsf5_stream*) is an opaque pointer owned by whoever created it; it is
 *   released with destroy_stream and nothing else. A stream that wraps another (filters)
 *   never owns the wrapped stream: destroy the wrapper first.
 * - No function throws or lets an exception out. Failure comes back as the function's
 *   failure value: null for handles and names, -1 for counts, sizes and positions, false
 *   for truth values. A null handle or required pointer gives that value at once.
 * - read/write functions return the bytes moved (0..count); a short count is not an error.
 * - Flush modes: -1 do nothing, 0 complete the logical stream (filters finish, digests are
 *   finalised), 1 as 0 and files also push their buffers to the operating system, 2 as 1
 *   and files also have the system put their data on the medium (fdatasync). A commit
 *   flushes its container stream with 2 before and after it writes the header; a stream
 *   that fails that flush fails the commit.
 * - SHA contexts are allocated by the caller with the layouts below; digests are big-endian.
 */
#ifndef QSF5_H
#define QSF5_H

#include <stdint.h>
#include <stdio.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#define QSF5_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qsf5_stream qsf5_stream;

/* Callbacks of create_stream_custom; each gets the user data last. Origin 0/1/2. */
typedef int (*qsf5_read_cb)(void* buffer, int count, void* user);
typedef int (*qsf5_write_cb)(const void* data, int count, void* user);
typedef bool (*qsf5_flush_cb)(int mode, void* user);
typedef bool (*qsf5_seek_cb)(long long offset, int origin, void* user);
typedef long long (*qsf5_get_size_cb)(void* user);
typedef bool (*qsf5_set_size_cb)(long long size, void* user);
typedef long long (*qsf5_get_position_cb)(void* user);

/* ---- streams ---- */

/* Read-only opens "rb"; otherwise "r+b" (the file must exist; never created or
 * truncated). Null for a null or empty path or a file that cannot be opened. */
QSF5_API qsf5_stream* create_stream_local_file_path(const char* path, bool read_only);
/* Takes the handle over (closed on destroy). Null for a null handle or name. */
QSF5_API qsf5_stream* create_stream_local_file_handle(FILE* file, const char* name);
/* Data and size >= 0: a read-only view of the caller's buffer (not copied; it must
 * outlive the stream). Otherwise an empty memory stream that grows on write. */
QSF5_API qsf5_stream* create_stream_memory_buffer(const void* data, long long size);
/* Null when both read and write are null. A null callback gives its failure value
 * (flush: true). The user data is never touched. */
QSF5_API qsf5_stream* create_stream_custom(qsf5_read_cb read, qsf5_write_cb write, qsf5_flush_cb flush,
                                           qsf5_seek_cb seek, qsf5_get_size_cb get_size,
                                           qsf5_set_size_cb set_size, qsf5_get_position_cb get_position,
                                           void* user);
/* True after destroying the stream; false for null. */
QSF5_API bool destroy_stream(qsf5_stream* stream);
/* Copies count bytes (all when negative) through a buffer of buffer_size bytes (1 MiB
 * unless 1..1 GiB); flushes the target with flush_mode when anything was copied. Returns
 * the bytes copied, -1 on a read error, a short target write or a failed flush. */
QSF5_API long long copy_stream(qsf5_stream* source, qsf5_stream* target, long long count, int buffer_size,
                               int flush_mode);
QSF5_API int stream_read(qsf5_stream* stream, void* buffer, int count);
QSF5_API int stream_write(qsf5_stream* stream, const void* data, int count);
QSF5_API long long stream_get_position(qsf5_stream* stream);
QSF5_API bool stream_set_position(qsf5_stream* stream, long long position);
QSF5_API long long stream_get_size(qsf5_stream* stream);
QSF5_API bool stream_set_size(qsf5_stream* stream, long long size);
QSF5_API bool stream_flush(qsf5_stream* stream, int mode);
/* The stream's name (owned by the stream); null for a null stream. */
QSF5_API const char* stream_get_name(qsf5_stream* stream);

/* ---- filters (write-only; they write into a target they do not own) ---- */

/* Null when the target is null. buffer_size 0 gives 64 KiB. */
QSF5_API qsf5_stream* create_ostream_zlib_deflate(qsf5_stream* target, int level, int buffer_size);
QSF5_API qsf5_stream* create_ostream_zlib_inflate(qsf5_stream* target, int buffer_size);
/* There is no AES filter: both always return null. */
QSF5_API qsf5_stream* create_ostream_aes_encrypt(qsf5_stream* target, const void* key, int key_length);
QSF5_API qsf5_stream* create_ostream_aes_decrypt(qsf5_stream* target, const void* key, int key_length);

/* ---- digest streams: write the data, stream_flush(0), stream_set_position(0), then
 * stream_read the digest size (4, 20 or the SHA-2 length) ---- */

QSF5_API qsf5_stream* create_stream_digest_adler32(int initial);
/* Size in bytes or bits: 28/224, 32/256, 48/384, 64/512. Any other size gives a stream
 * of size 0 whose reads and writes return -1. */
QSF5_API qsf5_stream* create_stream_digest_sha2(int size);
QSF5_API qsf5_stream* create_stream_digest_sha1(void);

/* ---- SHA functions (FIPS 180-2) ---- */

/* Byte count (low, high), hash words, the current block as raw bytes. */
typedef struct sha1_ctx_s
{
    uint32_t count[2];
    uint32_t hash[5];
    uint32_t wbuf[16];
} sha1_ctx; /* 92 bytes */

typedef struct sha256_ctx_s
{
    uint32_t count[2];
    uint32_t hash[8];
    uint32_t wbuf[16];
} sha256_ctx; /* 104 bytes; also SHA-224 */

typedef struct sha512_ctx_s
{
    uint64_t count[2];
    uint64_t hash[8];
    uint64_t wbuf[16];
} sha512_ctx; /* 208 bytes; also SHA-384 */

typedef struct sha2_ctx_s
{
    union {
        sha256_ctx ctx256[1];
        sha512_ctx ctx512[1];
    } uu[1];
    uint32_t sha2_len; /* digest size in bytes */
} sha2_ctx;            /* 216 bytes */

QSF5_API void sha1_begin(sha1_ctx* ctx);
QSF5_API void sha1_hash(const unsigned char* data, unsigned long len, sha1_ctx* ctx);
QSF5_API void sha1_end(unsigned char hval[], sha1_ctx* ctx);
QSF5_API void sha1(unsigned char hval[], const unsigned char* data, unsigned long len);
QSF5_API void sha1_compile(sha1_ctx* ctx);

QSF5_API void sha224_begin(sha256_ctx* ctx);
QSF5_API void sha224_end(unsigned char hval[], sha256_ctx* ctx);
QSF5_API void sha224(unsigned char hval[], const unsigned char* data, unsigned long len);
QSF5_API void sha256_begin(sha256_ctx* ctx);
QSF5_API void sha256_hash(const unsigned char* data, unsigned long len, sha256_ctx* ctx);
QSF5_API void sha256_end(unsigned char hval[], sha256_ctx* ctx);
QSF5_API void sha256(unsigned char hval[], const unsigned char* data, unsigned long len);
QSF5_API void sha256_compile(sha256_ctx* ctx);

QSF5_API void sha384_begin(sha512_ctx* ctx);
QSF5_API void sha384_end(unsigned char hval[], sha512_ctx* ctx);
QSF5_API void sha384(unsigned char hval[], const unsigned char* data, unsigned long len);
QSF5_API void sha512_begin(sha512_ctx* ctx);
QSF5_API void sha512_hash(const unsigned char* data, unsigned long len, sha512_ctx* ctx);
QSF5_API void sha512_end(unsigned char hval[], sha512_ctx* ctx);
QSF5_API void sha512(unsigned char hval[], const unsigned char* data, unsigned long len);
QSF5_API void sha512_compile(sha512_ctx* ctx);

/* 0 on success, 1 for an unsupported size (nothing written). */
QSF5_API int sha2_begin(unsigned long size, sha2_ctx* ctx);
QSF5_API void sha2_hash(const unsigned char* data, unsigned long len, sha2_ctx* ctx);
QSF5_API void sha2_end(unsigned char hval[], sha2_ctx* ctx);
QSF5_API int sha2(unsigned char hval[], unsigned long size, const unsigned char* data, unsigned long len);

/* ==== storage and entry functions: appended below this line ==== */

/* Storage and entry functions.
 * - A storage handle (qsf5_storage*) comes from open_storage and is released only with
 *   close_storage, which never commits. The stream it was opened on stays the caller's
 *   and must outlive it.
 * - An entry handle (qsf5_entry*) names a file or a folder of an open storage; it is
 *   valid until that entry is removed or the storage is closed, and is never freed by the
 *   caller. A folder handle is accepted wherever a file handle is.
 * - Paths are '/'-separated (a backslash counts as '/'), names compare without regard to
 *   ASCII case, and the bytes of names are stored unchanged.
 * - Status codes (open_storage, commit_changes): 1 nothing to commit, 0 success, -1 bad
 *   argument or internal failure, -2 read-only, -20 wrong password, -21 the password
 *   callback returned null, -22 a password is needed and no callback was given, -23 bad
 *   access-check settings, -30 no container header, -31 unreadable tree descriptor (also
 *   when a header describing data holds none), -32 unreadable root table, -33 the
 *   container is damaged (a record read so far claims space outside the data area or space
 *   the stored free-space table calls free, or that table lists space outside the data, over
 *   the header or twice: it stays readable, but stores and commits are refused), -34 the
 *   header names a later format version than this library reads (a file of a newer
 *   program: nothing past the version byte is read, nothing is written), -41..-45 the commit could not write
 * its descriptor, header or free-space table, -80 the stream size or position could not be used.
 * - The password is an access check on opening; contents are scrambled, not encrypted.
 */
typedef struct qsf5_storage qsf5_storage;
typedef struct qsf5_entry qsf5_entry;

/* Returns the password (zero-terminated) or null. */
typedef const char* (*qsf5_password_cb)(void* user);
/* Caption, entry path ("" before the first), user data, cancel flag to set. */
typedef void (*qsf5_progress_cb)(const char* caption, const char* path, void* user, bool* cancel);
/* One extent (position, length); return false to stop. */
typedef bool (*qsf5_extent_cb)(long long position, int length, void* user);
/* One entry of a folder (name, hint, attribute); return false to stop. */
typedef bool (*qsf5_entry_cb)(const char* name, const char* hint, int64_t attr, void* user);

/* ---- storage ---- */

/* Null on failure; *status (when given) receives the status. A stream of size 0, or a
 * base offset at or past its end, gives a new container written by the first commit. */
QSF5_API qsf5_storage* open_storage(qsf5_stream* stream, bool read_only, long long base,
                                    qsf5_password_cb password, void* user, int* status);
/* True when the status is 0 (committed) or 1 (nothing to commit). */
QSF5_API bool commit_changes(qsf5_storage* storage, int* status);
/* Destroys the handle without committing. */
QSF5_API bool close_storage(qsf5_storage* storage);
/* Copies the container up to its data end into target; bytes copied or -1. */
QSF5_API long long dump_storage(qsf5_storage* storage, qsf5_stream* target);
/* Status of the final commit; -1 for a null handle. */
QSF5_API int optimize_for_size(qsf5_storage* storage, qsf5_progress_cb progress, void* user);
QSF5_API bool get_dirty(qsf5_storage* storage);
QSF5_API bool get_readonly(qsf5_storage* storage);
QSF5_API int get_default_compress_method(qsf5_storage* storage);
QSF5_API int get_default_compress_level(qsf5_storage* storage);
QSF5_API int get_default_encrypt_algorithm(qsf5_storage* storage);
QSF5_API int get_default_encrypt_mode(qsf5_storage* storage);
QSF5_API uint32_t get_default_auth_digest(qsf5_storage* storage);
QSF5_API bool set_default_compression(qsf5_storage* storage, int method, int level);
/* There is no encryption: always false. */
QSF5_API bool set_encrypt_passwd(qsf5_storage* storage, const char* password);
/* Sets the access-check password once in the life of a container; false for an empty
 * password, a read-only storage or when one is set already. */
QSF5_API bool set_auth_passwd(qsf5_storage* storage, const char* password);
QSF5_API bool get_app_signature(qsf5_storage* storage, void* buffer, int size);
QSF5_API bool set_app_signature(qsf5_storage* storage, const void* data, int size);
/* The statistic named by key (blanks around it ignored), else def. */
QSF5_API long long get_storage_stat(qsf5_storage* storage, const char* key, long long def);
/* Callbacks made (the stopping one included), or -1. */
QSF5_API long long enum_recycle_reallocatable(qsf5_storage* storage, qsf5_extent_cb callback, void* user);
QSF5_API long long enum_recycle_rewritable(qsf5_storage* storage, qsf5_extent_cb callback, void* user);
QSF5_API long long enum_recycle_protected(qsf5_storage* storage, qsf5_extent_cb callback, void* user);

/* ---- entries by path ---- */

QSF5_API qsf5_entry* get_file(qsf5_storage* storage, const char* path, bool create);
QSF5_API qsf5_entry* get_folder(qsf5_storage* storage, const char* path, bool create);
QSF5_API bool remove_file(qsf5_storage* storage, const char* path);
QSF5_API bool remove_folder(qsf5_storage* storage, const char* path);
/* Null when not found or refused (a folder into itself or below itself). */
QSF5_API qsf5_entry* move_entry(qsf5_storage* storage, const char* path, const char* folder, long position);
/* *status: 1 unchanged, 0 renamed, -61 invalid name, -62 empty leaf, -3 no such entry,
 * -4 name taken, -1 bad argument. */
QSF5_API bool set_name(qsf5_storage* storage, const char* path, const char* new_name, int* status);
QSF5_API long long enum_files(qsf5_storage* storage, const char* folder, qsf5_entry_cb callback, void* user);
QSF5_API long long enum_folders(qsf5_storage* storage, const char* folder, qsf5_entry_cb callback,
                                void* user);
/* Loads every folder table that a walk of the sub-folder names from the top folder reaches
 * (breadth first, as listings with enum_folders would, with the same checks; names that are
 * empty, "." or ".." or hold '/' or '\\' are not followed), reading the container in large
 * pieces. 0 when every table reads; 1 when one does not: the callback gets that folder's path
 * ("" for the top folder) as its name. -1 for a bad argument or a name the walk cannot follow
 * by itself (blank, or holding a zero byte): list the folders then. */
QSF5_API long long check_folder_tables(qsf5_storage* storage, qsf5_entry_cb callback, void* user);
/* The same walk in steps: reads at most max_tables more folder tables (below 0: all that are
 * left; 0: none, the state is only told) and keeps its place between calls. 2 while tables are
 * left, else what check_folder_tables ends with (and the same again on every later call). A
 * table that a lookup or a listing could not read before the walk came to it ends the walk with
 * that folder; check_folder_tables goes on from where the steps are. A folder removed, moved or
 * renamed between two calls makes the walk begin again at the top folder (tables read stay read). */
QSF5_API long long check_folder_tables_step(qsf5_storage* storage, int max_tables, qsf5_entry_cb callback,
                                            void* user);
/* Who is told of damage the moment it is met: the first folder table that a lookup, a listing,
 * a change or the walk above cannot read calls the callback once with that folder's path as the
 * name ("" for the top folder), "folder" as the hint and 0 as the attribute (its result is not
 * used). Damage of the container (status -33) calls it once for each kind when that kind is
 * first found, with "" as the name and as the hint "free space" (the free-space table lists
 * space outside the data, over the header, twice, or space an entry holds) or "outside data"
 * (an entry claims space outside the data), whichever read, allocation, commit or walk found
 * it. A storage that met any of these before tells the new callback at once. Null stops the
 * telling. The callback comes in the middle of the call that met the damage: it must not call
 * any function of this library. False for a null storage. */
QSF5_API bool set_damage_callback(qsf5_storage* storage, qsf5_entry_cb callback, void* user);
/* The free space the container's stored table lists is not used while some folder table has
 * not been read (the table could list space a file of that folder holds: stores go to space
 * freed since the open or to the end). Once a store had to go to the end so, a proof is due:
 * this walk reads the folder tables not read yet, max_tables more per call (0: none, the state
 * is only told), checks where their entries lie, keeps none of them in memory and keeps its
 * place between calls. 2 while a proof is due and tables are left; 0 when none is due or the
 * free space is proven (stores use it from then on); 1 when a folder table cannot be read (told
 * as any unreadable table is; no proof then); -33 when the container is damaged (its free-space
 * table lists space an entry holds, or an entry claims space outside the data: commits answer
 * -33 too); -1 for a bad argument. */
QSF5_API long long prove_free_space_step(qsf5_storage* storage, int max_tables);
/* Reads the stored free-space table now (once per open; the first store or trash would read it)
 * and checks it against the data area and every entry read so far, so that damage is found
 * before anything is stored: 0 when nothing is found (yet), -33 when the container is damaged
 * (told through set_damage_callback), -1 for a bad argument. Writes nothing; also on a
 * read-only storage. */
QSF5_API int check_free_space(qsf5_storage* storage);
/* For a container found damaged in its free space that goes on in a copy of its stream: the
 * free space is let go. Nothing its stored table lists, nothing freed since the open and not the
 * table's own extent is handed out again (that space stays unused in the file); what was stored
 * since the last commit stays. The next commit stores a free-space table without it. Changes
 * only memory. 0 when the container is sound then (stores and commits work again); -33 when it
 * stays damaged because an entry claims space outside the data (nothing changed); -2 for a
 * read-only storage; -1 for a bad argument. */
QSF5_API int drop_free_space(qsf5_storage* storage);
/* Bytes stored (size -1: up to the end of the source), or -1. */
QSF5_API long long import_file_from_stream(qsf5_storage* storage, const char* path, qsf5_stream* source,
                                           long long size);
QSF5_API long long import_file_from_memory(qsf5_storage* storage, const char* path, const void* data,
                                           long long size);
/* Length of the contents written, 0 for none, -1 on failure (also when the contents fail
 * their checks: discard what was written then). */
QSF5_API long long export_file_to_stream(qsf5_storage* storage, const char* path, qsf5_stream* target);
/* The first min(length, capacity) bytes; their count, 0 for none, -1 on failure. */
QSF5_API long long export_file_to_memory(qsf5_storage* storage, const char* path, void* buffer,
                                         long long capacity);

/* ---- entry handles ---- */

/* Owned by the entry; valid until it changes. */
QSF5_API const char* get_name(qsf5_entry* entry);
QSF5_API const char* get_hint(qsf5_entry* entry);
QSF5_API long long get_file_size(qsf5_entry* entry);
QSF5_API long long get_pack_size(qsf5_entry* entry);
QSF5_API long long get_extent_size(qsf5_entry* entry);
QSF5_API long long get_extent_count(qsf5_entry* entry);
QSF5_API long long enum_extents(qsf5_entry* entry, qsf5_extent_cb callback, void* user);
QSF5_API long long get_create_time(qsf5_entry* entry);
QSF5_API long long get_modify_time(qsf5_entry* entry);
QSF5_API int64_t get_attr(qsf5_entry* entry);
QSF5_API int64_t get_appattr(qsf5_entry* entry);
/* What a listing reads of an entry in one call: the values get_attr, get_appattr,
 * get_modify_time and get_file_size give for it. True when filled; false for a null entry or
 * info, the info then left as it was. */
typedef struct qsf5_entry_info
{
    int64_t attr;
    int64_t appattr;
    long long modify_time;
    long long file_size;
} qsf5_entry_info;
QSF5_API bool get_entry_info(qsf5_entry* entry, qsf5_entry_info* info);
/* What a listing of many files reads of them, in one call: for each i below count, entries[i]
 * is what get_file(storage, paths[i], false) gives (null for a null path) and, when it is not
 * null, infos[i] what get_entry_info gives for it; infos[i] of a null entry is left as it was.
 * The number of entries found, or -1 for a bad argument (the arrays then left as they were, or
 * filled in part). */
QSF5_API long long get_files_info(qsf5_storage* storage, const char* const* paths, long long count,
                                  qsf5_entry** entries, qsf5_entry_info* infos);
/* The same answers without handing out entries and without keeping what was read for them:
 * for each i below count, found[i] tells whether get_file(storage, paths[i], false) finds a
 * file (false for a null path) and, when it does, infos[i] is what get_entry_info gives for
 * it; infos[i] of a file not found is left as it was. A folder table read for the answers
 * that was not in memory is read with the checks of any read (a table that does not read is
 * told as there) and not kept, so that a listing of many hits leaves memory as it found it.
 * The number found, or -1 for a bad argument (the arrays then left as they were, or filled
 * in part). */
QSF5_API long long read_files_info(qsf5_storage* storage, const char* const* paths, long long count,
                                   bool* found, qsf5_entry_info* infos);
QSF5_API long long get_appdata_count(qsf5_entry* entry);
QSF5_API long long get_appdata(qsf5_entry* entry, long long* buffer, long long count);
QSF5_API uint32_t get_auth_digest(qsf5_entry* entry);
QSF5_API uint32_t get_checksum(qsf5_entry* entry);
QSF5_API long get_position(qsf5_entry* entry);
QSF5_API long long get_file_count(qsf5_entry* folder);
QSF5_API long long get_folder_count(qsf5_entry* folder);
QSF5_API long long get_folder_stat(qsf5_entry* folder, const char* key, long long def);
/* The same for a folder handle: a walk down a deep branch lists and looks up each folder
 * from its parent's handle, with no path from the top. enum_files_in / enum_folders_in: as
 * enum_files / enum_folders; the folder's table is read (a table that does not read is told
 * as there) but, when it was not in memory, not kept: a later look at the same folder is
 * answered from it, and a call that gives handles inside the folder keeps it. get_subfolder:
 * the sub-folder of that name (ASCII case ignored), read in the same way (the parent's table
 * is kept); null when there is none, its table does not read, or the name is not one name
 * (empty, "." or "..", or holding '/' or '\\'). get_file_count, get_folder_count and
 * get_folder_stat of a folder whose table is not kept answer failure (-1, the default). */
QSF5_API long long enum_files_in(qsf5_storage* storage, qsf5_entry* folder, qsf5_entry_cb callback,
                                 void* user);
QSF5_API long long enum_folders_in(qsf5_storage* storage, qsf5_entry* folder, qsf5_entry_cb callback,
                                   void* user);
QSF5_API qsf5_entry* get_subfolder(qsf5_storage* storage, qsf5_entry* folder, const char* name);
/* A walk that reads many folder tables one call after another (down a deep branch) holds
 * the table copy while it runs: with on, a small table is read from a copy of the stretch of
 * the container read last, when it lies there (the tables of one commit lie side by side);
 * what it reads is checked as every table read is, and a table that does not read from it
 * is read from the container. Holds nest; the copy goes when the last one is let go (off).
 * A table read from the copy does not see what another program wrote over the file since
 * the copy was made, as a table in memory does not. False for no storage. */
QSF5_API bool hold_table_copy(qsf5_storage* storage, bool on);
QSF5_API bool set_hint(qsf5_entry* entry, const char* hint);
QSF5_API bool set_create_time(qsf5_entry* entry, long long time);
QSF5_API bool set_modify_time(qsf5_entry* entry, long long time);
QSF5_API bool set_attr(qsf5_entry* entry, uint64_t attr);
QSF5_API bool set_appattr(qsf5_entry* entry, uint64_t attr);
QSF5_API bool set_appdata(qsf5_entry* entry, const long long* values, long long count);
/* The new index among the entry's siblings, or -1. */
QSF5_API long set_position(qsf5_entry* entry, long position);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QSF5_H */
