// Test helper: loads the built qsf5.so from the run-time folder with dlopen and resolves
// its exports by name, as the program does, into one table of function pointers.
#pragma once

#include "storage/qsf5.h"
#include "testsupport/BuildPaths.h"

#include <dlfcn.h>
#include <string>
#include <vector>

// Every storage and entry export, plus the stream exports the storage tests drive.
// clang-format off
#define QSF5_TEST_STORAGE_EXPORTS(X)                                                        \
    X(open_storage) X(commit_changes) X(close_storage)                                      \
    X(dump_storage) X(optimize_for_size) X(get_dirty)                                       \
    X(get_readonly) X(get_default_compress_method) X(get_default_compress_level)            \
    X(get_default_encrypt_algorithm) X(get_default_encrypt_mode) X(get_default_auth_digest) \
    X(set_default_compression) X(set_encrypt_passwd) X(set_auth_passwd)                     \
    X(get_app_signature) X(set_app_signature) X(get_storage_stat)                           \
    X(enum_recycle_reallocatable) X(enum_recycle_rewritable) X(enum_recycle_protected)      \
    X(get_file) X(get_folder) X(remove_file)                                                \
    X(remove_folder) X(move_entry) X(set_name)                                              \
    X(enum_files) X(enum_folders) X(check_folder_tables)                                    \
    X(check_folder_tables_step) X(set_damage_callback) X(prove_free_space_step)             \
    X(check_free_space) X(drop_free_space) X(import_file_from_stream)                                           \
    X(import_file_from_memory) X(export_file_to_stream) X(export_file_to_memory)            \
    X(get_name) X(get_hint) X(get_file_size)                                                \
    X(get_pack_size) X(get_extent_size) X(get_extent_count)                                 \
    X(enum_extents) X(get_create_time) X(get_modify_time)                                   \
    X(get_attr) X(get_appattr) X(get_appdata_count)                                         \
    X(get_appdata) X(get_auth_digest) X(get_checksum)                                       \
    X(get_position) X(get_file_count) X(get_folder_count)                                   \
    X(get_folder_stat) X(set_hint) X(set_create_time)                                       \
    X(set_modify_time) X(set_attr) X(set_appattr)                                           \
    X(set_appdata) X(set_position) X(enum_files_in)                                        \
    X(enum_folders_in) X(get_subfolder) X(get_entry_info)                                  \
    X(get_files_info) X(read_files_info) X(hold_table_copy)
// clang-format on

// clang-format off
#define QSF5_TEST_STREAM_EXPORTS(X)                                                         \
    X(create_stream_local_file_path) X(create_stream_memory_buffer) X(create_stream_custom) \
    X(destroy_stream) X(stream_read) X(stream_write)                                        \
    X(stream_get_size) X(stream_set_position) X(stream_get_position)                        \
    X(stream_set_size) X(copy_stream)
// clang-format on

struct Qsf5Api
{
// The type comes from the declaration in qsf5.h, so a changed signature there reaches the member
// without an edit here. The leading :: names the global function rather than the member of the
// same name, and decltype does not evaluate its operand, so the test needs no link to the library.
#define QSF5_TEST_DECLARE(name) decltype(&::name) name = nullptr;
    // The same lists drive the declarations here and the lookups in the constructor, so a name
    // added to a list gets both.
    QSF5_TEST_STORAGE_EXPORTS(QSF5_TEST_DECLARE)
    QSF5_TEST_STREAM_EXPORTS(QSF5_TEST_DECLARE)
#undef QSF5_TEST_DECLARE

    void* pLib = nullptr;
    std::vector<std::string> vMissing; // exports that did not resolve

    // A failed load returns early with every function pointer null and vMissing empty, which is
    // why an empty vMissing alone does not mean success.
    Qsf5Api()
    {
        // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call, and
        // RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
        pLib =
            dlopen(tarnel_test::buildPath("TARNEL_RUNTIME_DIR", "/qsf5.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!pLib)
            return;
// The member name doubles as the lookup string, so the library must export it unmangled. A failed
// lookup is recorded and the next one still runs, so vMissing ends up naming all absent exports at
// once.
#define QSF5_TEST_RESOLVE(name)                                                                              \
    name = reinterpret_cast<decltype(name)>(dlsym(pLib, #name));                                             \
    if (!name)                                                                                               \
        vMissing.push_back(#name);
        QSF5_TEST_STORAGE_EXPORTS(QSF5_TEST_RESOLVE)
        QSF5_TEST_STREAM_EXPORTS(QSF5_TEST_RESOLVE)
#undef QSF5_TEST_RESOLVE
    }
    ~Qsf5Api()
    {
        // After a failed load there is no handle to close. Once the library is closed, the
        // function pointers must not be called.
        if (pLib)
            dlclose(pLib);
    }
    // The object owns one dlopen reference; a copy would release it a second time in its
    // destructor.
    Qsf5Api(const Qsf5Api&) = delete;
    Qsf5Api& operator=(const Qsf5Api&) = delete;

    bool ok() const
    {
        // Both conditions are needed: the handle rules out a failed load, the empty list rules out
        // null members. Check this before calling through the table.
        return pLib && vMissing.empty();
    }

    // One process-wide instance: the library stays loaded for all tests.
    static Qsf5Api& get()
    {
        // Built on the first call and kept until the process exits. A failed load is kept as well:
        // later calls return the same instance and do not try again.
        static Qsf5Api s_xApi;
        return s_xApi;
    }
};

// The shared instance, as the tests call it.
inline Qsf5Api& api()
{
    return Qsf5Api::get();
}
