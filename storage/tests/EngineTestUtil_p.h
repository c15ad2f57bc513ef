// Test helpers for the engine tests: deterministic contents, files as byte strings, and a
// container opened through the C exports that closes itself.
#pragma once

#include "storage/tests/Qsf5Api_p.h"
#include "testsupport/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine_test {

// nSize bytes of text-like contents, different for each seed; bRandom makes them
// incompressible.
inline std::string makeContents(size_t nSize, uint32_t nSeed, bool bRandom = false)
{
    static const char* const kWords[] = {"storage ",   "folder ", "entry ", "table ", "the ",
                                         "knowledge ", "item ",   "note\n", "of ",    "and "};
    std::string s;
    // The longest word has 10 characters and the loop stops once nSize is reached, so the text
    // overshoots by at most 9 and the 16 spare bytes avoid a reallocation.
    s.reserve(nSize + 16);
    // Unsigned 32-bit arithmetic wraps, so a seed gives the same sequence on every run.
    uint32_t x = nSeed * 2654435761u + 12345u;
    while (s.size() < nSize) {
        // The low bits of such a generator repeat after short periods, so both branches draw from
        // bit 16 upwards.
        x = x * 1103515245u + 12345u;
        if (bRandom)
            s += char((x >> 16) & 0xFF);
        else
            s += kWords[(x >> 16) % 10];
    }
    // Cuts the last word to the exact size: with nSize 5 and "knowledge " drawn first, the result
    // is "knowl".
    s.resize(nSize);
    return s;
}

// A container file opened through the exports; closes the storage and the stream.
struct Container
{
    Qsf5Api& api = Qsf5Api::get();
    qsf5_stream* pStream = nullptr;
    qsf5_storage* pStorage = nullptr;
    // Stays -999 until an open gets as far as open_storage; close() leaves it alone, so the last
    // status can still be read afterwards.
    int iStatus = -999;

    Container() = default;
    Container(const std::string& sPath, bool bReadOnly = false, qsf5_password_cb pCb = nullptr,
              void* pUser = nullptr)
    {
        open(sPath, bReadOnly, pCb, pUser);
    }
    ~Container() { close(); }
    // A copy would hold the same two handles and close them a second time.
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    bool open(const std::string& sPath, bool bReadOnly = false, qsf5_password_cb pCb = nullptr,
              void* pUser = nullptr)
    {
        // Lets one object be reopened: handles from an earlier open are released before being
        // overwritten.
        close();
        pStream = api.create_stream_local_file_path(sPath.c_str(), bReadOnly);
        if (!pStream)
            return false;
        // On failure the stream stays held until close(), the next open() or the destructor
        // releases it.
        pStorage = api.open_storage(pStream, bReadOnly, 0, pCb, pUser, &iStatus);
        return pStorage != nullptr;
    }
    void close()
    {
        // The storage was opened on the stream, so it goes first.
        if (pStorage)
            api.close_storage(pStorage);
        if (pStream)
            api.destroy_stream(pStream);
        // Cleared handles make a repeated close() harmless, such as the destructor's after an
        // explicit one.
        pStorage = nullptr;
        pStream = nullptr;
    }
    int commit()
    {
        int i = -999;
        api.commit_changes(pStorage, &i);
        return i;
    }
    long long put(const std::string& sPath, const std::string& sData)
    {
        return api.import_file_from_memory(pStorage, sPath.c_str(), sData.data(), (long long)sData.size());
    }
    // The contents, or "<failed>" when the export fails.
    std::string get(const std::string& sPath)
    {
        qsf5_entry* e = api.get_file(pStorage, sPath.c_str(), false);
        if (!e)
            return "<missing>";
        const long long n = api.get_file_size(e);
        // An empty file returns here, so an empty result is told apart from "<missing>" and
        // "<failed>".
        if (n == 0)
            return std::string();
        std::string s(size_t(n), '\0');
        const long long r = api.export_file_to_memory(pStorage, sPath.c_str(), &s[0], n);
        // A partial export counts as failed too: 90 bytes out of 100 give "<failed>".
        return r == n ? s : "<failed>";
    }
    long long stat(const char* pszKey, long long nDef = -7777)
    {
        return api.get_storage_stat(pStorage, pszKey, nDef);
    }
    std::vector<std::string> files(const std::string& sFolder)
    {
        std::vector<std::string> v;
        // The vector's address travels through the user pointer, and collect() appends each name
        // to it.
        api.enum_files(pStorage, sFolder.c_str(), &collect, &v);
        return v;
    }
    std::vector<std::string> folders(const std::string& sFolder)
    {
        std::vector<std::string> v;
        api.enum_folders(pStorage, sFolder.c_str(), &collect, &v);
        return v;
    }
    static bool collect(const char* pszName, const char*, int64_t, void* pUser)
    {
        // Builds a std::string from the name, so the list does not depend on the caller's buffer
        // afterwards.
        static_cast<std::vector<std::string>*>(pUser)->push_back(pszName);
        return true;
    }
};

// A new, empty container file in the folder.
inline std::string newContainerFile(const tarnel_test::TempDir& dir, const std::string& sName)
{
    const std::string s = dir.file(sName);
    tarnel_test::writeFileBytes(s, std::string());
    return s;
}

} // namespace engine_test
