// Test helper: loads the built index.so from the run-time folder with dlopen and resolves
// its exports by name, as the program does; plus small file helpers.
#pragma once

#include "indexer/index.h"
#include "testsupport/BuildPaths.h"

#include <dlfcn.h>
#include <string>
#include <vector>

// clang-format off
#define INDEX_TEST_EXPORTS(X)                                          \
    X(idx_open) X(idx_save) X(idx_close) X(idx_index)                  \
    X(idx_discard) X(idx_id_of) X(idx_path_of) X(idx_time_of)          \
    X(idx_count_of) X(idx_get_modify) X(idx_adjust_cache) X(idx_query) \
    X(idx_enum_path) X(idx_paths_of) X(idx_read_ahead)                \
    X(idx_get_meta) X(idx_set_meta) X(_get_err_msg)
// clang-format on

struct IndexApi
{
// The leading :: names the function declared in index.h, not the member of the same name; decltype
// only takes its type, so the tests need no link to the library.
#define INDEX_TEST_DECLARE(name) decltype(&::name) name = nullptr;
    INDEX_TEST_EXPORTS(INDEX_TEST_DECLARE)
#undef INDEX_TEST_DECLARE

    void* pLib = nullptr;
    // Stays empty when the load itself fails, so ok() tests pLib as well.
    std::vector<std::string> vMissing;

    IndexApi()
    {
        // RTLD_NOW makes an unresolved symbol fail here instead of at a later call.
        pLib =
            dlopen(tarnel_test::buildPath("TARNEL_RUNTIME_DIR", "/index.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!pLib)
            return;
// Goes on after a missing export, so vMissing collects every absent name.
#define INDEX_TEST_RESOLVE(name)                                                                             \
    name = reinterpret_cast<decltype(name)>(dlsym(pLib, #name));                                             \
    if (!name)                                                                                               \
        vMissing.push_back(#name);
        INDEX_TEST_EXPORTS(INDEX_TEST_RESOLVE)
#undef INDEX_TEST_RESOLVE
    }
    ~IndexApi()
    {
        if (pLib)
            dlclose(pLib);
    }
    // A copy would dlclose the same handle a second time.
    IndexApi(const IndexApi&) = delete;
    IndexApi& operator=(const IndexApi&) = delete;

    bool ok() const
    {
        return pLib && vMissing.empty();
    }
    std::string err() const
    {
        // The pointer is null after a failed load, and err() then gives an empty string.
        const char* psz = _get_err_msg ? _get_err_msg() : nullptr;
        return psz ? psz : "";
    }

    static IndexApi& get()
    {
        // Loaded on the first call and kept until the program exits.
        static IndexApi s_xApi;
        return s_xApi;
    }
};

// The shared instance, as the tests call it.
inline IndexApi& api()
{
    return IndexApi::get();
}
