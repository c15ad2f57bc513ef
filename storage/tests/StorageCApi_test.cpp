// The storage exports driven as the program drives them: qsf5.so loaded with dlopen and
// every export resolved by name; containers on real files.
#include "storage/tests/EngineTestUtil_p.h"
#include "testsupport/ContainerBytes.h"
#include "testsupport/MemContainer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>

using engine_test::Container;
using engine_test::makeContents;
using tarnel_test::TempDir;

namespace {

uint32_t adler(const std::string& s)
{
    return uint32_t(adler32(1L, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

} // namespace

TEST(StorageCApi, EveryExportResolvesByName)
{
    ASSERT_NE(api().pLib, nullptr) << dlerror();
    for (const std::string& s : api().vMissing)
        ADD_FAILURE() << "unresolved export: " << s;
}

TEST(StorageCApi, ThousandFilesInThreeLevelsCommitAndReopen)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "big.kvx");
    std::map<std::string, std::vector<std::string>> mNames; // folder -> names in order
    std::map<std::string, std::string> mData;
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        for (int i = 0; i < 1000; ++i) {
            const std::string sFolder = "level" + std::to_string(i % 4) + "/mid" + std::to_string(i % 3) +
                                        "/leaf" + std::to_string(i % 5);
            const std::string sName = "File-" + std::to_string(999 - i) + ".txt";
            size_t nSize = size_t((i * 7919) % 30000);
            if (i % 97 == 0)
                nSize = 0;
            if (i % 333 == 5)
                nSize = 5 * 1024 * 1024;
            // Alternate deflated and stored contents.
            ASSERT_TRUE(api().set_default_compression(c.pStorage, i % 2 ? 0 : 1, 6));
            const std::string s = makeContents(nSize, uint32_t(i), i % 10 == 3);
            ASSERT_EQ(c.put(sFolder + "/" + sName, s), (long long)nSize) << i;
            mNames[sFolder].push_back(sName);
            mData[sFolder + "/" + sName] = s;
        }
        EXPECT_EQ(c.commit(), 0);
        EXPECT_EQ(c.stat("nCountOfFiles"), 1000);
        EXPECT_EQ(c.commit(), 1);
    }
    const std::string sBefore = tarnel_test::readFileBytes(sFile);
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        EXPECT_EQ(c.stat("nCountOfFiles"), 1000);
        EXPECT_EQ(c.stat("nCountOfFolders"), 4 + 12 + 60);
        for (const auto& [sFolder, vNames] : mNames)
            EXPECT_EQ(c.files(sFolder), vNames) << sFolder;
        for (const auto& [sPath, sData] : mData) {
            ASSERT_EQ(c.get(sPath), sData) << sPath;
            qsf5_entry* e = api().get_file(c.pStorage, sPath.c_str(), false);
            EXPECT_EQ(api().get_checksum(e), adler(sData)) << sPath;
        }
        EXPECT_FALSE(api().get_dirty(c.pStorage));
        EXPECT_EQ(c.commit(), 1);
    }
    EXPECT_EQ(tarnel_test::readFileBytes(sFile), sBefore);
}

namespace {

const char* passwordFrom(void* pUser)
{
    return static_cast<const char*>(pUser);
}

// Flips one byte of a file.
void damageByte(const std::string& sFile, size_t nOffset)
{
    std::string s = tarnel_test::readFileBytes(sFile);
    ASSERT_LT(nOffset, s.size());
    s[nOffset] = char(s[nOffset] ^ 0x5A);
    ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, s));
}

// A chain of folders top/L0/L1/... nLevels deep, each holding "note.txt".
void putChain(Container& c, int nLevels)
{
    std::string sPath = "top";
    for (int i = 0; i < nLevels; ++i) {
        sPath += "/L" + std::to_string(i);
        ASSERT_EQ(c.put(sPath + "/note.txt", "n"), 1) << i;
    }
}

long long firstExtentPosition(Container& c, qsf5_entry* e)
{
    long long nPos = -1;
    api().enum_extents(
        e,
        [](long long p, int, void* u) {
            *static_cast<long long*>(u) = p;
            return false;
        },
        &nPos);
    return nPos;
}

} // namespace

TEST(StorageCApi, PasswordGatesOpeningAndContentsAreScrambled)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "pw.kvx");
    const std::string sText = makeContents(5000, 7);
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        ASSERT_EQ(c.put("before.txt", sText), 5000);
        EXPECT_FALSE(api().set_auth_passwd(c.pStorage, "")); // refused: would block later ones
        EXPECT_FALSE(api().set_auth_passwd(c.pStorage, nullptr));
        EXPECT_TRUE(api().set_auth_passwd(c.pStorage, "s3cret"));
        EXPECT_FALSE(api().set_auth_passwd(c.pStorage, "other")); // only once
        EXPECT_EQ(api().get_default_encrypt_algorithm(c.pStorage), 127);
        EXPECT_NE(api().get_default_auth_digest(c.pStorage), 0u);
        EXPECT_FALSE(api().set_encrypt_passwd(c.pStorage, "x"));
        ASSERT_EQ(c.put("after.txt", sText), 5000);
        EXPECT_EQ(c.commit(), 0);
        qsf5_entry* eBefore = api().get_file(c.pStorage, "before.txt", false);
        qsf5_entry* eAfter = api().get_file(c.pStorage, "after.txt", false);
        EXPECT_EQ(api().get_auth_digest(eBefore), 0u);
        EXPECT_EQ(api().get_auth_digest(eAfter), api().get_default_auth_digest(c.pStorage));
        EXPECT_EQ(c.stat("nDigestOfAuthKey"), (long long)api().get_default_auth_digest(c.pStorage));
    }
    struct Case
    {
        qsf5_password_cb pCb;
        const char* pszPassword;
        int iStatus;
    };
    const Case kCases[] = {{nullptr, nullptr, -22},
                           {&passwordFrom, nullptr, -21},
                           {&passwordFrom, "wrong", -20},
                           {&passwordFrom, "S3CRET", -20},
                           {&passwordFrom, "s3cret", 0}};
    for (const Case& k : kCases) {
        Container c(sFile, false, k.pCb, const_cast<char*>(k.pszPassword));
        EXPECT_EQ(c.iStatus, k.iStatus) << (k.pszPassword ? k.pszPassword : "(null)");
        if (k.iStatus == 0) {
            EXPECT_EQ(c.get("before.txt"), sText);
            EXPECT_EQ(c.get("after.txt"), sText);
            EXPECT_FALSE(api().set_auth_passwd(c.pStorage, "again"));
        }
    }
    // The scrambled contents do not show the plain zlib stream; the earlier ones do.
    const std::string sRaw = tarnel_test::readFileBytes(sFile);
    EXPECT_NE(sRaw.find(std::string("\\DAT\x01\x09\x00\x00", 8)), std::string::npos);
    EXPECT_NE(sRaw.find(std::string("\\DAT\x01\x09\x7f\x00", 8)), std::string::npos);
}

TEST(StorageCApi, BadFilesFailOpenWithTheirStatus)
{
    TempDir dir;
    const std::string sGood = engine_test::newContainerFile(dir, "good.kvx");
    long long nRootPos = -1, nFilePos = -1;
    {
        Container c(sGood);
        ASSERT_TRUE(c.pStorage);
        for (int i = 0; i < 20; ++i)
            ASSERT_GT(c.put("d/f" + std::to_string(i), makeContents(3000, uint32_t(i))), 0);
        ASSERT_EQ(c.commit(), 0);
        nRootPos = firstExtentPosition(c, api().get_folder(c.pStorage, "", false));
        nFilePos = firstExtentPosition(c, api().get_file(c.pStorage, "d/f3", false));
    }
    ASSERT_GT(nRootPos, 0);
    const std::string sBytes = tarnel_test::readFileBytes(sGood);

    const std::string sCut = dir.file("cut.kvx");
    tarnel_test::writeFileBytes(sCut, sBytes.substr(0, 300));
    EXPECT_EQ(Container(sCut).iStatus, -30);

    // A header of a later format version has a status of its own, a bad magic keeps the
    // header's; opened for writing, neither file changes by a byte.
    const struct
    {
        const char* pszName;
        size_t nAt;
        char cByte;
        int iStatus;
    } aHeaders[] = {
        {"version 2", 8, '\2', -34},
        {"version 0", 8, '\0', -30},
        {"bad magic", 1, 'q', -30},
    };
    for (const auto& h : aHeaders) {
        const std::string sFile = dir.file("header.kvx");
        std::string sChanged = sBytes;
        sChanged[h.nAt] = h.cByte;
        tarnel_test::writeFileBytes(sFile, sChanged);
        {
            Container c(sFile);
            EXPECT_EQ(c.iStatus, h.iStatus) << h.pszName;
            EXPECT_EQ(c.pStorage, nullptr) << h.pszName;
        }
        EXPECT_TRUE(tarnel_test::readFileBytes(sFile) == sChanged) << h.pszName;
    }

    const std::string sApp = dir.file("app.kvx");
    tarnel_test::writeFileBytes(sApp, sBytes);
    damageByte(sApp, 103 + 8);
    EXPECT_EQ(Container(sApp).iStatus, -31);

    const std::string sRoot = dir.file("root.kvx");
    tarnel_test::writeFileBytes(sRoot, sBytes);
    damageByte(sRoot, size_t(nRootPos) + 14 + 28 + 10);
    EXPECT_EQ(Container(sRoot).iStatus, -32);

    // Damaged contents fail their checks on export instead of giving wrong bytes.
    const std::string sData = dir.file("data.kvx");
    tarnel_test::writeFileBytes(sData, sBytes);
    damageByte(sData, size_t(nFilePos) + 14 + 28 + 100);
    Container c(sData);
    ASSERT_EQ(c.iStatus, 0);
    EXPECT_EQ(c.get("d/f3"), "<failed>");
    EXPECT_EQ(c.get("d/f4"), makeContents(3000, 4));
}

// Every damaged byte and every cut of a small container: opening and reading either work
// or fail by value; nothing crashes or hangs.
TEST(StorageCApi, DamagedAndTruncatedContainersNeverCrash)
{
    TempDir dir;
    const std::string sGood = engine_test::newContainerFile(dir, "good.kvx");
    {
        Container c(sGood);
        ASSERT_TRUE(c.pStorage);
        ASSERT_GT(c.put("a/x.txt", makeContents(700, 1)), 0);
        ASSERT_GT(c.put("a/b/y.txt", makeContents(90, 2, true)), 0);
        ASSERT_TRUE(api().set_default_compression(c.pStorage, 0, 0));
        ASSERT_GT(c.put("z.bin", makeContents(200, 3, true)), 0);
        ASSERT_EQ(c.commit(), 0);
        ASSERT_TRUE(api().remove_file(c.pStorage, "z.bin"));
        ASSERT_EQ(c.commit(), 0);
    }
    const std::string sBytes = tarnel_test::readFileBytes(sGood);
    const std::string sWork = dir.file("work.kvx");
    auto exercise = [&](const std::string& sWhat) {
        Container c(sWork);
        if (!c.pStorage)
            return;
        for (const char* psz : {"a/x.txt", "a/b/y.txt", "z.bin"})
            (void)c.get(psz);
        (void)c.files("a");
        (void)c.folders("a/b");
        (void)api().remove_folder(c.pStorage, "a");
        (void)c.put("new.txt", "n");
        (void)c.commit();
        (void)c.stat("nCountOfRecycleRealloc");
        SUCCEED() << sWhat;
    };
    for (size_t n = 0; n < sBytes.size(); n += (n < 600 ? 1 : 7)) {
        std::string s = sBytes;
        s[n] = char(s[n] ^ 0xFF);
        tarnel_test::writeFileBytes(sWork, s);
        exercise("flip " + std::to_string(n));
    }
    for (size_t n = 0; n < sBytes.size(); n += 13) {
        tarnel_test::writeFileBytes(sWork, sBytes.substr(0, n));
        exercise("cut " + std::to_string(n));
    }
}

TEST(StorageCApi, RemovedSpaceIsReusedAndOptimiseShrinksTheFile)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "opt.kvx");
    std::map<std::string, std::string> mKept;
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        ASSERT_TRUE(api().set_default_compression(c.pStorage, 0, 0));
        for (int i = 0; i < 120; ++i) {
            const std::string sPath = "f" + std::to_string(i % 6) + "/file" + std::to_string(i);
            const std::string s = makeContents(size_t(20000 + 37 * i), uint32_t(i), true);
            ASSERT_EQ(c.put(sPath, s), (long long)s.size());
            if (i % 2)
                mKept[sPath] = s;
        }
        ASSERT_EQ(c.commit(), 0);
        for (int i = 0; i < 120; i += 2)
            ASSERT_TRUE(api().remove_file(
                c.pStorage, ("f" + std::to_string(i % 6) + "/file" + std::to_string(i)).c_str()));
        ASSERT_EQ(c.commit(), 0);
        EXPECT_EQ(c.stat("nCountOfFiles"), 60);
        const long long nEnd = c.stat("nPosOfDataEnd");
        const long long nFree = c.stat("nSizeOfRecycleRealloc");
        EXPECT_GT(nFree, 60 * 20000);
        // Freed space is taken again before the container grows.
        const std::string sReuse = makeContents(25000, 4242, true);
        ASSERT_EQ(c.put("reuse.bin", sReuse), 25000);
        ASSERT_EQ(c.commit(), 0);
        EXPECT_LE(c.stat("nPosOfDataEnd"), nEnd);
        EXPECT_LT(c.stat("nSizeOfRecycleRealloc"), nFree);
        mKept["reuse.bin"] = sReuse;
    }
    const long long nBefore = (long long)tarnel_test::readFileBytes(sFile).size();
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        std::vector<std::string> vCaptions;
        auto cb = [](const char* pszCaption, const char*, void* u, bool*) {
            static_cast<std::vector<std::string>*>(u)->push_back(pszCaption);
        };
        EXPECT_GE(api().optimize_for_size(c.pStorage, cb, &vCaptions), 0);
        ASSERT_FALSE(vCaptions.empty());
        EXPECT_EQ(vCaptions[0], "Commit changes ...");
        EXPECT_EQ(std::count(vCaptions.begin(), vCaptions.end(), "Optimize entry: ") > 0, true);
    }
    const long long nAfter = (long long)tarnel_test::readFileBytes(sFile).size();
    EXPECT_LT(nAfter, nBefore * 3 / 4);
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    EXPECT_EQ(c.stat("nCountOfFiles"), 61);
    for (const auto& [sPath, s] : mKept)
        ASSERT_EQ(c.get(sPath), s) << sPath;
}

TEST(StorageCApi, OptimiseCancelledAtDetermineEntriesCommitsTwice)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "cancel.kvx");
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    ASSERT_GT(c.put("a/x", makeContents(50000, 1)), 0);
    std::vector<std::string> vCaptions;
    auto cb = [](const char* pszCaption, const char*, void* u, bool* pbCancel) {
        static_cast<std::vector<std::string>*>(u)->push_back(pszCaption);
        if (std::string(pszCaption) == "Determine entries ...")
            *pbCancel = true;
    };
    // The first commit writes the pending change; the final one has nothing left (1).
    EXPECT_EQ(api().optimize_for_size(c.pStorage, cb, &vCaptions), 1);
    EXPECT_EQ(vCaptions, (std::vector<std::string>{"Commit changes ...", "Determine entries ..."}));
    EXPECT_FALSE(api().get_dirty(c.pStorage));
    EXPECT_EQ(api().optimize_for_size(nullptr, cb, &vCaptions), -1);
}

TEST(StorageCApi, DumpGivesAContainerThatOpensOnItsOwn)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "dump.kvx");
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    ASSERT_GT(c.put("x/y/z.txt", makeContents(12345, 3)), 0);
    ASSERT_EQ(c.commit(), 0);
    qsf5_stream* pMem = api().create_stream_memory_buffer(nullptr, 0);
    const long long n = api().dump_storage(c.pStorage, pMem);
    EXPECT_EQ(n, c.stat("nPosOfDataEnd"));
    int iStatus = -999;
    qsf5_storage* h = api().open_storage(pMem, true, 0, nullptr, nullptr, &iStatus);
    ASSERT_NE(h, nullptr) << iStatus;
    EXPECT_TRUE(api().get_readonly(h));
    char buf[12345];
    EXPECT_EQ(api().export_file_to_memory(h, "x/y/z.txt", buf, sizeof buf), 12345);
    EXPECT_EQ(std::string(buf, sizeof buf), makeContents(12345, 3));
    // Read-only: stores and commits are refused.
    EXPECT_EQ(api().import_file_from_memory(h, "n", "a", 1), -1);
    EXPECT_FALSE(api().remove_file(h, "x/y/z.txt"));
    EXPECT_FALSE(api().set_default_compression(h, 0, 0));
    int iCommit = 0;
    EXPECT_FALSE(api().commit_changes(h, &iCommit));
    EXPECT_EQ(iCommit, -2);
    api().close_storage(h);
    api().destroy_stream(pMem);
}

TEST(StorageCApi, StatisticsKeysAndFreeSpaceEnumerations)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "stat.kvx");
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    ASSERT_GT(c.put("a/one", makeContents(9000, 1)), 0);
    ASSERT_GT(c.put("a/b/two", makeContents(5000, 2)), 0);
    ASSERT_GT(c.put("three", makeContents(100, 3)), 0);
    ASSERT_EQ(c.commit(), 0);
    ASSERT_TRUE(api().remove_file(c.pStorage, "three"));
    ASSERT_EQ(c.commit(), 0);

    struct Key
    {
        const char* pszKey;
        long long nExpected; // -1: only "not the default"
    };
    const Key kKeys[] = {{"nSizeOfStorageHeader", 512},
                         {" nPosOfDataStart ", 512},
                         {"nPosOfDataEnd", -1},
                         {"nSizeOfRecycleTable", -1},
                         {"nCountOfDataExtents", -1},
                         {"nSizeOfDataExtents", -1},
                         {"nCountOfSuperBlocks", 1},
                         {"nSizeOfSuperBlocks", 44},
                         {"nSuperBlockSpacing", 64},
                         {"bWriteExtentTag", 1},
                         {"bWriteSuperBlock", 1},
                         {"bPackTableData", 1},
                         {"bPackAppData", 1},
                         {"bWipeTrashData", 1},
                         {"nDigestOfAuthKey", 0},
                         {"nCountOfFiles", 2},
                         {"nCountOfFolders", 2},
                         {"nSizeOfFiles", 14000},
                         {"nSizeOfFilesPacked", -1},
                         {"nSizeOfFolders", -1},
                         {"nSizeOfFoldersPacked", -1},
                         {"nCountOfRecycleProtected", -1},
                         {"nSizeOfRecycleProtected", -1},
                         {"nCountOfRecycleRealloc", -1},
                         {"nSizeOfRecycleRealloc", -1},
                         {"nCountOfRecycleRewrite", 0},
                         {"nSizeOfRecycleRewrite", 0}};
    for (const Key& k : kKeys) {
        const long long n = c.stat(k.pszKey);
        if (k.nExpected >= 0)
            EXPECT_EQ(n, k.nExpected) << k.pszKey;
        else
            EXPECT_NE(n, -7777) << k.pszKey;
    }
    for (const char* psz : {"", "  ", "nosuch", "nCountOfFilesX"})
        EXPECT_EQ(c.stat(psz), -7777) << psz;
    EXPECT_EQ(api().get_storage_stat(nullptr, "nPosOfDataEnd", -5), -5);

    // Folder statistics cover the branch.
    qsf5_entry* a = api().get_folder(c.pStorage, "a", false);
    EXPECT_EQ(api().get_folder_stat(a, "nCountOfFiles", -1), 2);
    EXPECT_EQ(api().get_folder_stat(a, " nCountOfFolders", -1), 1);
    EXPECT_EQ(api().get_folder_stat(a, "nSizeOfFiles", -1), 14000);
    EXPECT_EQ(api().get_folder_stat(a, "bogus", -1), -1);

    // The enumerations walk their set in position order and count the stopping call.
    const long long nRealloc = c.stat("nCountOfRecycleRealloc");
    std::vector<long long> vPos;
    auto collect = [](long long p, int, void* u) {
        static_cast<std::vector<long long>*>(u)->push_back(p);
        return true;
    };
    EXPECT_EQ(api().enum_recycle_reallocatable(c.pStorage, collect, &vPos), nRealloc);
    EXPECT_TRUE(std::is_sorted(vPos.begin(), vPos.end()));
    EXPECT_EQ(api().enum_recycle_protected(c.pStorage, collect, &vPos), c.stat("nCountOfRecycleProtected"));
    EXPECT_EQ(api().enum_recycle_rewritable(c.pStorage, collect, &vPos), 0);
    if (nRealloc > 1) {
        EXPECT_EQ(api().enum_recycle_reallocatable(
                      c.pStorage, [](long long, int, void*) { return false; }, nullptr),
                  1);
    }
    EXPECT_EQ(api().enum_recycle_protected(nullptr, collect, &vPos), -1);
    ASSERT_GT(c.put("fresh", makeContents(3000, 9)), 0);
    EXPECT_GT(c.stat("nCountOfRecycleRewrite"), 0);
}

TEST(StorageCApi, EntryFunctionsAndTheirFailureValues)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "entry.kvx");
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    ASSERT_EQ(c.put("d/one", "1"), 1);
    ASSERT_EQ(c.put("d/two", "22"), 2);
    ASSERT_EQ(c.put("d/three", "333"), 3);
    qsf5_entry* e = api().get_file(c.pStorage, "D/TWO", false);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(api().get_name(e), "two");
    EXPECT_EQ(api().get_position(e), 1);
    EXPECT_TRUE(api().set_hint(e, "a hint"));
    EXPECT_FALSE(api().set_hint(e, "a hint"));
    EXPECT_STREQ(api().get_hint(e), "a hint");
    EXPECT_TRUE(api().set_attr(e, 0x8000000000000001ull));
    EXPECT_FALSE(api().set_attr(e, 0x8000000000000001ull));
    EXPECT_EQ((uint64_t)api().get_attr(e), 0x8000000000000001ull);
    EXPECT_TRUE(api().set_create_time(e, 1000));
    EXPECT_EQ(api().get_create_time(e), 1000);
    const long long aValues[] = {7, -8, 9};
    EXPECT_TRUE(api().set_appdata(e, aValues, 3));
    long long aOut[5] = {};
    EXPECT_EQ(api().get_appdata(e, aOut, 5), 3);
    EXPECT_EQ(aOut[1], -8);
    EXPECT_EQ(api().get_appdata(e, aOut, 0), 0);
    EXPECT_EQ(api().get_appdata(e, nullptr, 3), -1);
    EXPECT_FALSE(api().set_appdata(e, aValues, -1));
    EXPECT_EQ(api().set_position(e, -1), 2);
    EXPECT_EQ(c.files("d"), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_EQ(api().get_extent_count(e), 1);
    EXPECT_GT(api().get_extent_size(e), 28);
    EXPECT_EQ(api().get_file_size(e), 2);
    EXPECT_EQ(api().enum_files(
                  c.pStorage, "d", [](const char*, const char*, int64_t, void*) { return false; }, nullptr),
              1);
    EXPECT_EQ(api().enum_files(c.pStorage, "nope", &Container::collect, nullptr), -1);
    qsf5_entry* d = api().get_folder(c.pStorage, "d", false);
    EXPECT_EQ(api().get_file_count(d), 3);
    EXPECT_EQ(api().get_folder_count(d), 0);
    EXPECT_EQ(api().get_file_count(e), -1); // a file is not a folder
    qsf5_entry* root = api().get_folder(c.pStorage, "", false);
    EXPECT_EQ(api().get_position(root), -1);
    EXPECT_EQ(api().set_position(root, 0), -1);
    char buf[2];
    EXPECT_EQ(api().export_file_to_memory(c.pStorage, "d/three", buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "33");
    EXPECT_EQ(api().export_file_to_memory(c.pStorage, "d/three", buf, 0), -1);
    EXPECT_EQ(api().import_file_from_memory(c.pStorage, "d/neg", "x", -1), -1);
    unsigned char sig[4] = {};
    EXPECT_FALSE(api().set_app_signature(c.pStorage, "ABCDE", 5));
    EXPECT_TRUE(api().set_app_signature(c.pStorage, "AB", 2));
    EXPECT_TRUE(api().get_app_signature(c.pStorage, sig, 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sig), 4), std::string("AB\0\0", 4));
    ASSERT_EQ(c.commit(), 0);
    // Null handles and arguments give the failure values.
    EXPECT_EQ(api().get_name(nullptr), nullptr);
    EXPECT_EQ(api().get_file_size(nullptr), -1);
    EXPECT_EQ(api().get_checksum(nullptr), 0u);
    EXPECT_EQ(api().get_file(nullptr, "d/one", false), nullptr);
    EXPECT_EQ(api().get_file(c.pStorage, nullptr, false), nullptr);
    EXPECT_FALSE(api().commit_changes(nullptr, nullptr));
    EXPECT_FALSE(api().close_storage(nullptr));
    int iStatus = 0;
    EXPECT_EQ(api().open_storage(c.pStream, false, -1, nullptr, nullptr, &iStatus), nullptr);
    EXPECT_EQ(iStatus, -1);
    EXPECT_EQ(api().open_storage(nullptr, false, 0, nullptr, nullptr, &iStatus), nullptr);
    EXPECT_EQ(iStatus, -1);
}

// A walk down by folder handles sees what the walk by paths sees: the same listings, the
// same folders (names in any ASCII case), each table read when first reached and kept once
// something asks inside it.
TEST(StorageCApi, HandleWalkListsAndFindsWhatPathsDo)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "walk.kvx");
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        ASSERT_NO_FATAL_FAILURE(putChain(c, 40));
        ASSERT_EQ(c.put("top/side/file", "f"), 1);
        ASSERT_EQ(c.commit(), 0);
    }
    Container c(sFile); // reopened: no table below the root is read yet
    ASSERT_TRUE(c.pStorage);
    auto fnList = [&](bool bFolders, qsf5_entry* h) {
        std::vector<std::string> v;
        const auto fn = bFolders ? api().enum_folders_in : api().enum_files_in;
        EXPECT_GE(fn(c.pStorage, h, &Container::collect, &v), 0);
        return v;
    };
    qsf5_entry* h = api().get_subfolder(c.pStorage, api().get_folder(c.pStorage, "", false), "TOP");
    ASSERT_EQ(h, api().get_folder(c.pStorage, "top", false));
    std::string sPath = "top";
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(fnList(true, h), c.folders(sPath)) << sPath;
        EXPECT_EQ(fnList(false, h), c.files(sPath)) << sPath;
        const std::string sName = "L" + std::to_string(i);
        qsf5_entry* hNext = api().get_subfolder(c.pStorage, h, sName.c_str());
        sPath += "/" + sName;
        ASSERT_NE(hNext, nullptr) << sPath;
        // Found, its table read but not kept: its counts are not known, rather than zero.
        EXPECT_EQ(api().get_file_count(hNext), -1) << sPath;
        EXPECT_EQ(api().get_folder_stat(hNext, "nCountOfFiles", -7), -7) << sPath;
        EXPECT_EQ(hNext, api().get_folder(c.pStorage, sPath.c_str(), false)) << sPath;
        EXPECT_EQ(api().get_file_count(hNext), 1) << sPath;
        EXPECT_EQ(api().get_folder_count(hNext), i < 39 ? 1 : 0) << sPath;
        h = hNext;
    }
    EXPECT_EQ(fnList(true, h), std::vector<std::string>());
    EXPECT_EQ(fnList(false, h), std::vector<std::string>{"note.txt"});
    // Only one name is looked for; files, missing names and bad arguments give nothing.
    qsf5_entry* hTop = api().get_folder(c.pStorage, "top", false);
    for (const char* psz : {"", ".", "..", "L0/L1", "L0\\L1", "side/..", "nope", "file"})
        EXPECT_EQ(api().get_subfolder(c.pStorage, hTop, psz), nullptr) << psz;
    qsf5_entry* hFile = api().get_file(c.pStorage, "top/side/file", false);
    EXPECT_EQ(api().get_subfolder(c.pStorage, hFile, "x"), nullptr);
    EXPECT_EQ(api().enum_folders_in(c.pStorage, hFile, &Container::collect, nullptr), -1);
    EXPECT_EQ(api().enum_files_in(c.pStorage, nullptr, &Container::collect, nullptr), -1);
    EXPECT_EQ(api().enum_files_in(c.pStorage, hTop, nullptr, nullptr), -1);
    EXPECT_EQ(api().enum_files_in(nullptr, hTop, &Container::collect, nullptr), -1);
    EXPECT_EQ(api().get_subfolder(nullptr, hTop, "L0"), nullptr);
    EXPECT_EQ(api().get_subfolder(c.pStorage, hTop, nullptr), nullptr);
}

// One call gives what the per-value calls give, for every kind of entry a listing meets:
// before the commit and after the container is opened again.
TEST(StorageCApi, EntryInfoGivesWhatThePerValueCallsGive)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "info.kvx");
    struct Case
    {
        const char* pszName;
        const char* pszPath;
        bool bFolder;
        uint64_t nAttr, nAppAttr;
        long long tModify;
    };
    const Case aCases[] = {
        {"file", "a/note.txt", false, 0, 0, 1700000000},
        {"folder", "a/sub", true, 0, 0, 1600000000},
        {"trashed file", "a/old.txt", false, 4, 0, 1500000000},
        {"trashed folder", "a/gone", true, 0x8000000000000004ull, 0, 1400000000},
        {"shortcut", "a/link.lnk", false, 0, 1, 1300000000},
        {"missing", "a/nope.txt", false, 0, 0, 0},
    };
    auto fnEntry = [](Container& c, const Case& x) {
        return x.bFolder ? api().get_folder(c.pStorage, x.pszPath, false)
                         : api().get_file(c.pStorage, x.pszPath, false);
    };
    auto fnCheck = [&](Container& c, const char* pszWhen) {
        for (const Case& x : aCases) {
            const std::string sCase = std::string(x.pszName) + ", " + pszWhen;
            qsf5_entry* h = fnEntry(c, x);
            qsf5_entry_info xInfo{-7, -7, -7, -7};
            if (!x.tModify) {
                EXPECT_EQ(h, nullptr) << sCase;
                EXPECT_FALSE(api().get_entry_info(h, &xInfo)) << sCase;
                EXPECT_EQ(xInfo.attr, -7) << sCase;
                EXPECT_EQ(xInfo.file_size, -7) << sCase;
                continue;
            }
            ASSERT_NE(h, nullptr) << sCase;
            ASSERT_TRUE(api().get_entry_info(h, &xInfo)) << sCase;
            EXPECT_EQ(xInfo.attr, api().get_attr(h)) << sCase;
            EXPECT_EQ(xInfo.appattr, api().get_appattr(h)) << sCase;
            EXPECT_EQ(xInfo.modify_time, api().get_modify_time(h)) << sCase;
            EXPECT_EQ(xInfo.file_size, api().get_file_size(h)) << sCase;
            // The values set, so that the two readings are not wrong alike.
            EXPECT_EQ(uint64_t(xInfo.attr), x.nAttr) << sCase;
            EXPECT_EQ(uint64_t(xInfo.appattr), x.nAppAttr) << sCase;
            EXPECT_EQ(xInfo.modify_time, x.tModify) << sCase;
            if (!x.bFolder)
                EXPECT_EQ(xInfo.file_size, (long long)strlen(x.pszName)) << sCase;
            EXPECT_FALSE(api().get_entry_info(h, nullptr)) << sCase;
        }
    };
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        for (const Case& x : aCases) {
            if (!x.tModify)
                continue;
            if (x.bFolder)
                ASSERT_NE(api().get_folder(c.pStorage, x.pszPath, true), nullptr) << x.pszName;
            else
                ASSERT_EQ(c.put(x.pszPath, x.pszName), (long long)strlen(x.pszName)) << x.pszName;
            qsf5_entry* h = fnEntry(c, x);
            ASSERT_NE(h, nullptr) << x.pszName;
            api().set_attr(h, x.nAttr);
            api().set_appattr(h, x.nAppAttr);
            api().set_modify_time(h, x.tModify);
        }
        fnCheck(c, "not committed");
        ASSERT_EQ(c.commit(), 0);
    }
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    fnCheck(c, "reopened");
}

// Many files in one call read as each one by get_file and get_entry_info: every kind of path
// a listing of hits may hand it, in an order that walks up, across and down the tree.
TEST(StorageCApi, FilesInfoGivesWhatEachFileAndItsInfoGive)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "files.kvx");
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        for (const char* psz :
             {"top/a/note.html", "top/a/b.txt", "top/b/note.html", "top/b/deep/x.txt", "other/y.txt"})
            ASSERT_EQ(c.put(psz, psz), (long long)strlen(psz)) << psz;
        // A folder that looks its names up through an index, and one just past a few files.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(c.put("top/many/f" + std::to_string(i), "m"), 1);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(c.put("top/six/e" + std::to_string(i) + ".txt", "s"), 1);
        ASSERT_NE(api().get_folder(c.pStorage, "top/c", true), nullptr);
        qsf5_entry* h = api().get_file(c.pStorage, "top/a/b.txt", false);
        ASSERT_TRUE(h && api().set_attr(h, 4) && api().set_appattr(h, 1) &&
                    api().set_modify_time(h, 1700000000));
        ASSERT_EQ(c.commit(), 0);
    }
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    // Each path with whether it names a file; a path that needs cleaning names the file its
    // clean form names.
    struct _CCase
    {
        const char* pszPath;
        bool bFound;
    };
    const _CCase vCases[] = {
        {"top/a/note.html", true},
        {"top/a/b.txt", true},
        {"top/b/note.html", true},
        {"top/b/deep/x.txt", true},
        {"top/a/note.html", true}, // again, after others
        {"other/y.txt", true},
        {"/top/b//note.html/", true},     // outer and doubled separators
        {"top\\b\\deep\\x.txt", true},    // backslashes
        {"top/./a/../b/note.html", true}, // "." and ".."
        {"TOP/A/B.TXT", true},            // other letter case
        {"top/c", false},                 // a folder is no file
        {"top/a", false},
        {"top/a/", false},
        {"top/a/nope.txt", false},
        {"nope/x.txt", false},
        {"", false},
        {"/", false},
        {"top/a/note.html/..", false}, // cleans to a folder
        {nullptr, false},
        {"top/a/b.txt/x", false}, // below a file
        {"other/y.txt", true},
        {"top/many/f7", true},
        {"top/many/F39", true},
        {"top/many/f40", false},
        {"top/six/e5.txt", true},
        {"top/six/E0.TXT", true},
        {"top/a/note.html", true},
        {"top/a/a:b", false}, // names no file can have, between two of one name
        {"top/b/a:b", false},
        {"top/b/note.html", true},
        {"top/b/q?", false},
        {"top/b/..", false},
        {"top/a/note.html", true},
    };
    std::vector<const char*> vPaths;
    long long nFound = 0;
    for (const _CCase& x : vCases) {
        vPaths.push_back(x.pszPath);
        nFound += x.bFound ? 1 : 0;
    }
    const long long n = (long long)vPaths.size();
    // First without handles, in the container as opened: the answers are the same, and no
    // table it read is kept (a folder whose table is not kept tells no count of its files).
    std::unique_ptr<bool[]> pFound(new bool[vPaths.size()]);
    std::vector<qsf5_entry_info> vRead(vPaths.size(), qsf5_entry_info{-7, -7, -7, -7});
    EXPECT_EQ(api().read_files_info(c.pStorage, vPaths.data(), n, pFound.get(), vRead.data()), nFound);
    for (const char* pszTop : {"top", "other"}) {
        qsf5_entry* h = api().get_subfolder(c.pStorage, api().get_folder(c.pStorage, "", false), pszTop);
        ASSERT_NE(h, nullptr) << pszTop;
        EXPECT_EQ(api().get_file_count(h), -1) << pszTop;
    }
    std::vector<qsf5_entry*> vEntries(vPaths.size(), reinterpret_cast<qsf5_entry*>(1));
    std::vector<qsf5_entry_info> vInfos(vPaths.size(), qsf5_entry_info{-7, -7, -7, -7});
    EXPECT_EQ(api().get_files_info(c.pStorage, vPaths.data(), n, vEntries.data(), vInfos.data()), nFound);
    for (size_t i = 0; i < vPaths.size(); ++i) {
        const std::string sCase = vPaths[i] ? vPaths[i] : "(null)";
        EXPECT_EQ(vEntries[i] != nullptr, vCases[i].bFound) << sCase;
        EXPECT_EQ(pFound[i], vCases[i].bFound) << sCase;
        qsf5_entry* h = vPaths[i] ? api().get_file(c.pStorage, vPaths[i], false) : nullptr;
        EXPECT_EQ(vEntries[i], h) << sCase;
        qsf5_entry_info xOne{-7, -7, -7, -7};
        if (h) {
            ASSERT_TRUE(api().get_entry_info(h, &xOne)) << sCase;
        }
        for (const qsf5_entry_info* p : {&vInfos[i], &vRead[i]}) {
            EXPECT_EQ(p->attr, xOne.attr) << sCase;
            EXPECT_EQ(p->appattr, xOne.appattr) << sCase;
            EXPECT_EQ(p->modify_time, xOne.modify_time) << sCase;
            EXPECT_EQ(p->file_size, xOne.file_size) << sCase;
        }
    }
    // The values read, so that the two readings are not wrong alike.
    EXPECT_EQ(vInfos[1].attr, 4);
    EXPECT_EQ(vInfos[1].appattr, 1);
    EXPECT_EQ(vInfos[1].modify_time, 1700000000);
    EXPECT_EQ(vInfos[3].file_size, (long long)strlen("top/b/deep/x.txt"));
    // Bad arguments; no count reads nothing.
    EXPECT_EQ(api().get_files_info(nullptr, vPaths.data(), n, vEntries.data(), vInfos.data()), -1);
    EXPECT_EQ(api().get_files_info(c.pStorage, nullptr, n, vEntries.data(), vInfos.data()), -1);
    EXPECT_EQ(api().get_files_info(c.pStorage, vPaths.data(), n, nullptr, vInfos.data()), -1);
    EXPECT_EQ(api().get_files_info(c.pStorage, vPaths.data(), n, vEntries.data(), nullptr), -1);
    EXPECT_EQ(api().get_files_info(c.pStorage, vPaths.data(), -1, vEntries.data(), vInfos.data()), -1);
    EXPECT_EQ(api().get_files_info(c.pStorage, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(api().read_files_info(nullptr, vPaths.data(), n, pFound.get(), vRead.data()), -1);
    EXPECT_EQ(api().read_files_info(c.pStorage, nullptr, n, pFound.get(), vRead.data()), -1);
    EXPECT_EQ(api().read_files_info(c.pStorage, vPaths.data(), n, nullptr, vRead.data()), -1);
    EXPECT_EQ(api().read_files_info(c.pStorage, vPaths.data(), n, pFound.get(), nullptr), -1);
    EXPECT_EQ(api().read_files_info(c.pStorage, vPaths.data(), -1, pFound.get(), vRead.data()), -1);
    EXPECT_EQ(api().read_files_info(c.pStorage, nullptr, 0, nullptr, nullptr), 0);
}

// A stream whose size cannot be read must not make a container look new.
TEST(StorageCApi, UnknownStreamSizeFailsOpen)
{
    auto rd = [](void*, int, void*) { return -1; };
    auto wr = [](const void*, int n, void*) { return n; };
    auto sz = [](void*) { return -1LL; };
    qsf5_stream* s = api().create_stream_custom(rd, wr, nullptr, nullptr, sz, nullptr, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    int iStatus = 0;
    EXPECT_EQ(api().open_storage(s, false, 0, nullptr, nullptr, &iStatus), nullptr);
    EXPECT_EQ(iStatus, -80);
    api().destroy_stream(s);
}

TEST(StorageCApi, NewContainerAtTheEndOfAStreamAndEmptyCommit)
{
    TempDir dir;
    const std::string sFile = dir.file("prefixed.bin");
    tarnel_test::writeFileBytes(sFile, std::string(1000, 'P'));
    {
        qsf5_stream* s = api().create_stream_local_file_path(sFile.c_str(), false);
        int iStatus = -999;
        qsf5_storage* h = api().open_storage(s, false, 1000, nullptr, nullptr, &iStatus);
        ASSERT_NE(h, nullptr) << iStatus;
        EXPECT_TRUE(api().get_dirty(h));
        EXPECT_TRUE(api().commit_changes(h, &iStatus));
        EXPECT_EQ(iStatus, 0);
        api().close_storage(h);
        api().destroy_stream(s);
    }
    const std::string sBytes = tarnel_test::readFileBytes(sFile);
    ASSERT_EQ(sBytes.size(), 1512u);
    EXPECT_EQ(sBytes.substr(0, 1000), std::string(1000, 'P'));
    EXPECT_EQ(sBytes.substr(1000, 4), "\\QSF");
    qsf5_stream* s = api().create_stream_local_file_path(sFile.c_str(), true);
    int iStatus = -999;
    qsf5_storage* h = api().open_storage(s, true, 1000, nullptr, nullptr, &iStatus);
    EXPECT_EQ(iStatus, 0);
    EXPECT_EQ(api().get_storage_stat(h, "nCountOfFiles", -1), 0);
    EXPECT_FALSE(api().commit_changes(h, &iStatus));
    EXPECT_EQ(iStatus, -2); // read-only
    api().close_storage(h);
    api().destroy_stream(s);
}

// A container whose stored free list calls a live file's bytes free, driven through the
// exports as the program drives them: a new file is stored, the damaged file's folder is
// removed and the changes committed. The commit used to succeed and a later optimisation cut
// the file. Now the file's table shows the damage when it is read: the commit and the
// optimisation answer -33 and the file, reopened, reads as it was committed.
TEST(StorageCApi, FreeListOverALiveFileFailsTheCommitAndKeepsTheFile)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "freelist.kvx");
    const std::string sVictim = makeContents(1500, 11, true);
    long long nVictimAt = -1, nVictimLength = 0;
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        ASSERT_GT(c.put("keep.txt", makeContents(1000, 12)), 0);
        ASSERT_EQ(c.put("d/victim.bin", sVictim), (long long)sVictim.size());
        ASSERT_EQ(c.commit(), 0);
        qsf5_entry* e = api().get_file(c.pStorage, "d/victim.bin", false);
        nVictimAt = firstExtentPosition(c, e);
        nVictimLength = api().get_extent_size(e);
        ASSERT_EQ(api().get_extent_count(e), 1);
    }
    const std::string sDamaged = container_test::withStoredFreeList(
        tarnel_test::readFileBytes(sFile), {kestrow_qsf5::_CExtent(nVictimAt + 20, int(nVictimLength) - 20)});
    ASSERT_FALSE(sDamaged.empty());
    ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, sDamaged));
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        EXPECT_EQ(c.iStatus, 0);
        EXPECT_EQ(c.put("new.bin", makeContents(3210, 13)), 3210);
        EXPECT_TRUE(api().remove_folder(c.pStorage, "d"));
        int iStatus = 0;
        EXPECT_FALSE(api().commit_changes(c.pStorage, &iStatus));
        EXPECT_EQ(iStatus, -33);
        EXPECT_EQ(api().optimize_for_size(c.pStorage, nullptr, nullptr), -33);
    }
    EXPECT_TRUE(tarnel_test::readFileBytes(sFile).substr(0, sDamaged.size()) == sDamaged)
        << "what the committed header reaches was written to";
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        EXPECT_EQ(c.get("d/victim.bin"), sVictim);
        EXPECT_EQ(c.get("new.bin"), "<missing>");
    }
    // Saved before the folder was opened: the store went to the end, the commit succeeds,
    // and the proving walk the program runs when idle then tells the damage. No later
    // commit goes through, and both files read back after a reopen.
    ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, sDamaged));
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        EXPECT_EQ(api().prove_free_space_step(c.pStorage, 0), 0) << "nothing to prove yet";
        EXPECT_EQ(c.put("new.bin", makeContents(3210, 13)), 3210);
        ASSERT_EQ(c.commit(), 0);
        EXPECT_EQ(api().prove_free_space_step(c.pStorage, 0), 2) << "a proof is due";
        long long n = 2;
        for (int i = 0; i < 100 && n == 2; ++i)
            n = api().prove_free_space_step(c.pStorage, 1);
        EXPECT_EQ(n, -33);
        EXPECT_EQ(c.put("later.bin", makeContents(100, 14)), -1);
        int iStatus = 0;
        EXPECT_FALSE(api().commit_changes(c.pStorage, &iStatus));
        EXPECT_EQ(iStatus, -33);
    }
    Container c(sFile);
    ASSERT_TRUE(c.pStorage) << c.iStatus;
    EXPECT_EQ(c.get("d/victim.bin"), sVictim);
    EXPECT_EQ(c.get("new.bin"), makeContents(3210, 13));
    EXPECT_EQ(api().prove_free_space_step(c.pStorage, 0), 0);
}

// Free space at the end of the file after a reopen, while a table nothing read ("keep") holds
// the free space the file listed apart as unproven: space freed in the session, with that
// older free space between, up to the end; and free space an earlier writer left at the end
// (below its free-space table). No commit cut it until every table had been read, and a store
// went past it. It is cut by the commits of the session: the file holds what it holds.
TEST(StorageCApi, FreeSpaceAtTheEndIsCutByTheCommitsAfterAReopen)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    auto fnName = [](int i) { return "f" + std::to_string(i); };
    // The free bytes that end where the data ends, as the stored free list tells them.
    auto fnFreeAtEnd = [](Container& c) {
        std::vector<kestrow_qsf5::_CExtent> v;
        api().enum_recycle_reallocatable(
            c.pStorage,
            [](long long p, int n, void* u) {
                static_cast<std::vector<kestrow_qsf5::_CExtent>*>(u)->emplace_back(p, n);
                return true;
            },
            &v);
        long long nAt = c.stat("nPosOfDataEnd");
        for (auto it = v.rbegin(); it != v.rend() && it->getEnd() == nAt; ++it)
            nAt = it->m_nPosition;
        return c.stat("nPosOfDataEnd") - nAt;
    };
    auto fnCheck = [&](const std::string& sFile, long long nHolds) {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        EXPECT_EQ((long long)tarnel_test::readFileBytes(sFile).size(), c.stat("nPosOfDataEnd"));
        EXPECT_LT(fnFreeAtEnd(c), 1000);
        EXPECT_LT(c.stat("nPosOfDataEnd"), nHolds) << "the file is longer than what it holds";
        EXPECT_EQ(c.get("f0"), makeContents(20000, 10, true));
        EXPECT_EQ(c.get("keep/k.bin"), makeContents(2000, 1, true));
        EXPECT_EQ(c.get("small.txt"), "small");
    };
    {
        SCOPED_TRACE("freed in the session");
        const std::string sFile = engine_test::newContainerFile(dir, "freed.kvx");
        {
            Container c(sFile);
            ASSERT_TRUE(c.pStorage) << c.iStatus;
            ASSERT_GT(c.put("keep/k.bin", makeContents(2000, 1, true)), 0);
            ASSERT_EQ(c.commit(), 0);
            for (int i = 0; i < 10; ++i)
                ASSERT_GT(c.put(fnName(i), makeContents(20000, uint32_t(10 + i), true)), 0);
            ASSERT_EQ(c.commit(), 0);
            for (int i = 1; i < 10; i += 2)
                ASSERT_TRUE(api().remove_file(c.pStorage, fnName(i).c_str()));
            ASSERT_EQ(c.commit(), 0);
        }
        {
            Container c(sFile);
            ASSERT_TRUE(c.pStorage) << c.iStatus;
            for (int i = 2; i < 10; i += 2)
                ASSERT_TRUE(api().remove_file(c.pStorage, fnName(i).c_str()));
            ASSERT_EQ(c.commit(), 0);
            ASSERT_GT(c.put("small.txt", "small"), 0);
            ASSERT_EQ(c.commit(), 0);
        }
        // f0 and keep/k.bin, their tables and at most a hole of the size of f1 below them.
        fnCheck(sFile, 3 * 20000);
    }
    {
        SCOPED_TRACE("left by an earlier writer");
        const std::string sFile = engine_test::newContainerFile(dir, "left.kvx");
        std::vector<kestrow_qsf5::_CExtent> vFree;
        {
            Container c(sFile);
            ASSERT_TRUE(c.pStorage) << c.iStatus;
            ASSERT_GT(c.put("keep/k.bin", makeContents(2000, 1, true)), 0);
            ASSERT_GT(c.put(fnName(0), makeContents(20000, 10, true)), 0);
            ASSERT_EQ(c.commit(), 0);
            // What is free once the header no longer points at the free-space table.
            auto fnAdd = [](long long p, int n, void* u) {
                static_cast<std::vector<kestrow_qsf5::_CExtent>*>(u)->emplace_back(p, n);
                return true;
            };
            api().enum_recycle_reallocatable(c.pStorage, fnAdd, &vFree);
            api().enum_recycle_protected(c.pStorage, fnAdd, &vFree);
        }
        std::string sBytes = tarnel_test::readFileBytes(sFile);
        const long long nHolds = (long long)sBytes.size();
        vFree.emplace_back(nHolds, 160000);
        std::sort(vFree.begin(), vFree.end());
        sBytes = container_test::withStoredFreeList(sBytes + makeContents(160000, 5, true), vFree);
        ASSERT_FALSE(sBytes.empty());
        ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, sBytes));
        {
            Container c(sFile);
            ASSERT_TRUE(c.pStorage) << c.iStatus;
            ASSERT_GT(c.put("small.txt", "small"), 0);
            ASSERT_EQ(c.commit(), 0);
        }
        fnCheck(sFile, nHolds + 1000);
    }
}

// The overview asks for the free-space figures right after an open. They come then from a
// scan of the stored table that builds no free list, and must be what the built list says:
// for a plain list (with freed neighbours longer together than one joined extent may be),
// and for lists the scan leaves to the full read: out of order, overlapping one another, or
// over a folder table read at open (damage, found before anything is stored).
TEST(StorageCApi, FreeFiguresAtOpenAreThoseOfTheBuiltFreeList)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "figures.kvx");
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        ASSERT_TRUE(api().set_default_compression(c.pStorage, 0, 0));
        for (int i = 0; i < 40; ++i) {
            const std::string s = makeContents(size_t(i < 8 ? 300000 : 2000 + i), uint32_t(i), true);
            ASSERT_EQ(c.put("f/" + std::to_string(i), s), (long long)s.size());
        }
        ASSERT_EQ(c.commit(), 0);
        for (int i = 0; i < 40; ++i)
            if (i < 8 || i % 3 == 0)
                ASSERT_TRUE(api().remove_file(c.pStorage, ("f/" + std::to_string(i)).c_str()));
        ASSERT_EQ(c.commit(), 0);
    }
    const std::string sPlain = tarnel_test::readFileBytes(sFile);
    std::vector<kestrow_qsf5::_CExtent> vFree;
    long long nTableAt = -1;
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        auto collect = [](long long p, int n, void* u) {
            static_cast<std::vector<kestrow_qsf5::_CExtent>*>(u)->emplace_back(p, n);
            return true;
        };
        ASSERT_GT(api().enum_recycle_reallocatable(c.pStorage, collect, &vFree), 2);
        nTableAt = firstExtentPosition(c, api().get_folder(c.pStorage, "f", false));
        ASSERT_GT(nTableAt, 0);
    }
    const kestrow_qsf5::_CExtent xA = vFree[0], xB = vFree[1];
    struct Case
    {
        const char* pszWhat;
        std::vector<kestrow_qsf5::_CExtent> vList; // empty: the file as committed
        bool bDamaged;
    };
    const Case kCases[] = {
        {"as committed", {}, false},
        {"out of order", {xB, xA}, false},
        {"overlapping", {xA, kestrow_qsf5::_CExtent(xA.m_nPosition + 1, xA.m_nLength)}, true},
        {"over a folder table", {xA, kestrow_qsf5::_CExtent(nTableAt, 64)}, true},
    };
    const char* const kKeys[] = {"nCountOfRecycleRealloc",   "nSizeOfRecycleRealloc",
                                 "nCountOfRecycleProtected", "nSizeOfRecycleProtected",
                                 "nCountOfRecycleRewrite",   "nSizeOfRecycleRewrite"};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.pszWhat);
        const std::string sBytes =
            k.vList.empty() ? sPlain : container_test::withStoredFreeList(sPlain, k.vList);
        ASSERT_FALSE(sBytes.empty());
        std::vector<long long> vFigures[2];
        int iStatus[2] = {0, 0};
        for (int iRoad = 0; iRoad < 2; ++iRoad) {
            ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, sBytes));
            Container c(sFile);
            ASSERT_TRUE(c.pStorage);
            ASSERT_EQ(c.iStatus, 0);
            // Road 1 builds the list first, as an enumeration does.
            if (iRoad == 1)
                (void)api().enum_recycle_protected(
                    c.pStorage, [](long long, int, void*) { return true; }, nullptr);
            for (const char* psz : kKeys)
                vFigures[iRoad].push_back(c.stat(psz));
            (void)c.put("new.bin", makeContents(5000, 99, true));
            iStatus[iRoad] = c.commit();
        }
        EXPECT_EQ(vFigures[0], vFigures[1]);
        EXPECT_GT(vFigures[0][1], 0);
        EXPECT_EQ(iStatus[0], k.bDamaged ? -33 : 0);
        EXPECT_EQ(iStatus[1], iStatus[0]);
    }
}

namespace {

// Collects what the damage callback tells, as "name|hint".
bool noteTold(const char* pszName, const char* pszHint, int64_t, void* pUser)
{
    static_cast<std::vector<std::string>*>(pUser)->push_back(std::string(pszName ? pszName : "") + "|" +
                                                             (pszHint ? pszHint : ""));
    return true;
}

} // namespace

// The proving walk runs in idle slices while the user goes on: opens folders, renames,
// moves and removes them, commits. None of that is damage, and none of it may make the walk
// pass over a table. The tree: "x" with 200 items whose tables (their titles) make most of
// the file, and a chain "y/z/..."; freed space listed. Each scene runs between slices of the
// walk, on the sound file (the walk ends with the free space proven, nothing told, and the
// next store reuses it) and on one whose free list covers a file of x/150, large enough to be
// worth a proof (the walk finds that, whatever came between). A table the user opened while
// the walk was about to read it used to be told as unreadable (the database then went
// read-only), and so did the next table once the user had opened those the walk had read,
// when tables were most of the file.
TEST(StorageCApi, ProvingWalkKeepsGoingWhileTheUserWorks)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "walk.kvx");
    long long nVictimAt = -1, nVictimLength = 0;
    {
        Container c(sBase);
        ASSERT_TRUE(c.pStorage);
        ASSERT_NE(api().get_folder(c.pStorage, "y/z/w/v/u/t/s", true), nullptr);
        for (int i = 0; i < 200; ++i) {
            qsf5_entry* e = api().get_folder(c.pStorage, ("x/" + std::to_string(i) + "/e").c_str(), true);
            ASSERT_NE(e, nullptr);
            std::string sTitle = makeContents(300, uint32_t(i), true);
            for (char& ch : sTitle)
                ch = char('a' + static_cast<unsigned char>(ch) % 26);
            ASSERT_TRUE(api().set_hint(e, sTitle.c_str()));
        }
        ASSERT_GT(c.put("x/150/f.bin", makeContents(12000, 3, true)), 0);
        ASSERT_GT(c.put("gone/a.bin", makeContents(9000, 1, true)), 0);
        ASSERT_EQ(c.commit(), 0);
        qsf5_entry* e = api().get_file(c.pStorage, "x/150/f.bin", false);
        nVictimAt = firstExtentPosition(c, e);
        nVictimLength = api().get_extent_size(e);
        ASSERT_TRUE(api().remove_folder(c.pStorage, "gone"));
        ASSERT_EQ(c.commit(), 0);
    }
    const std::string sSound = tarnel_test::readFileBytes(sBase);
    const std::string sDamaged = container_test::withStoredFreeList(
        sSound, {kestrow_qsf5::_CExtent(nVictimAt + 20, int(nVictimLength) - 20)});
    ASSERT_FALSE(sDamaged.empty());

    using Scene = std::function<void(Container&)>;
    const struct
    {
        const char* pszScene;
        int nTablesBefore; // read by the walk before the scene
        Scene fn;
    } kScenes[] = {
        {"nothing", 1, [](Container&) {}},
        {"a folder the walk is in opened", 1,
         [](Container& c) { ASSERT_NE(api().get_folder(c.pStorage, "x/5/e", false), nullptr); }},
        {"every folder the walk read opened", 201,
         [](Container& c) {
             for (int i = 0; i < 200; ++i)
                 ASSERT_NE(api().get_folder(c.pStorage, ("x/" + std::to_string(i) + "/e").c_str(), false),
                           nullptr);
         }},
        {"a folder the walk is in renamed", 2,
         [](Container& c) {
             int i = 0;
             ASSERT_TRUE(api().set_name(c.pStorage, "x", "x2", &i));
         }},
        {"a folder moved out of it", 2,
         [](Container& c) { ASSERT_NE(api().move_entry(c.pStorage, "x/3", "y/z", 0), nullptr); }},
        {"a folder removed from it", 2,
         [](Container& c) { ASSERT_TRUE(api().remove_folder(c.pStorage, "x/4")); }},
        {"a commit that frees space", 2,
         [](Container& c) {
             ASSERT_TRUE(api().remove_file(c.pStorage, "new.bin"));
             ASSERT_GT(c.put("newer.bin", makeContents(700, 5, true)), 0);
             ASSERT_EQ(c.commit(), 0);
         }},
    };
    const std::string sWork = dir.file("walk-work.kvx");
    for (const bool bDamaged : {false, true}) {
        SCOPED_TRACE(bDamaged ? "free list over a file" : "sound");
        for (const auto& k : kScenes) {
            SCOPED_TRACE(k.pszScene);
            ASSERT_TRUE(tarnel_test::writeFileBytes(sWork, bDamaged ? sDamaged : sSound));
            Container c(sWork);
            ASSERT_TRUE(c.pStorage);
            std::vector<std::string> vTold;
            ASSERT_TRUE(api().set_damage_callback(c.pStorage, &noteTold, &vTold));
            ASSERT_GT(c.put("new.bin", makeContents(5000, 2, true)), 0);
            const long long nEnd = firstExtentPosition(c, api().get_file(c.pStorage, "new.bin", false));
            ASSERT_EQ(c.commit(), 0);
            ASSERT_EQ(api().prove_free_space_step(c.pStorage, 0), 2);
            // The walk may find the damage before the scene comes.
            long long n = api().prove_free_space_step(c.pStorage, k.nTablesBefore);
            ASSERT_TRUE(n == 2 || (bDamaged && n == -33)) << n;
            ASSERT_NO_FATAL_FAILURE(k.fn(c));
            for (int i = 0; i < 1000 && n == 2; ++i)
                n = api().prove_free_space_step(c.pStorage, 3);
            // The damaged free list is told once, as what it is; no table is told unreadable.
            EXPECT_EQ(vTold, bDamaged ? std::vector<std::string>{"|free space"} : std::vector<std::string>{});
            if (bDamaged) {
                EXPECT_EQ(n, -33);
                EXPECT_EQ(c.commit(), -33);
                continue;
            }
            EXPECT_EQ(n, 0);
            ASSERT_GT(c.put("reuse.bin", makeContents(5000, 4, true)), 0);
            EXPECT_LT(firstExtentPosition(c, api().get_file(c.pStorage, "reuse.bin", false)), nEnd)
                << "the proven free space was not used";
            ASSERT_EQ(c.commit(), 0);
            c.close();
            Container again(sWork);
            ASSERT_TRUE(again.pStorage);
            EXPECT_EQ(again.get("reuse.bin"), makeContents(5000, 4, true));
            EXPECT_EQ(again.get(std::string(k.pszScene).find("renamed") != std::string::npos ? "x2/150/f.bin"
                                                                                             : "x/150/f.bin"),
                      makeContents(12000, 3, true));
        }
    }
}

// A damaged free list that calls the last file of the file free, in a folder no look-up read:
// free space at the end is cut only once proven, so the store that would go past it proves
// it first, finds the damage and is refused; nothing is cut and the file reads back.
TEST(StorageCApi, FreeSpaceAtTheEndThatALiveFileUsesIsNeverCut)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "victim.kvx");
    const std::string sVictim = makeContents(20000, 3, true);
    kestrow_qsf5::_CExtent xVictim;
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        ASSERT_GT(c.put("pad.bin", makeContents(3000, 1, true)), 0);
        ASSERT_GT(c.put("d/victim.bin", sVictim), 0);
        ASSERT_EQ(c.commit(), 0);
        ASSERT_TRUE(api().remove_file(c.pStorage, "pad.bin"));
        ASSERT_EQ(c.commit(), 0);
        // The tables go into the space of pad.bin; the end is cut down to the victim.
        qsf5_entry* e = api().get_file(c.pStorage, "d/victim.bin", false);
        ASSERT_TRUE(api().set_hint(e, "changed"));
        ASSERT_EQ(c.commit(), 0);
        xVictim = kestrow_qsf5::_CExtent(firstExtentPosition(c, e), int(api().get_extent_size(e)));
        ASSERT_EQ(api().get_extent_count(e), 1);
        ASSERT_EQ(xVictim.getEnd(), c.stat("nPosOfDataEnd"));
    }
    const std::string sDamaged =
        container_test::withStoredFreeList(tarnel_test::readFileBytes(sFile), {xVictim});
    ASSERT_FALSE(sDamaged.empty());
    ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, sDamaged));
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        std::vector<std::string> vTold;
        ASSERT_TRUE(api().set_damage_callback(c.pStorage, &noteTold, &vTold));
        EXPECT_EQ(c.put("new.bin", makeContents(500, 4, true)), -1);
        EXPECT_EQ(vTold, std::vector<std::string>{"|free space"});
        EXPECT_EQ(c.commit(), -33);
    }
    EXPECT_TRUE(tarnel_test::readFileBytes(sFile).substr(0, sDamaged.size()) == sDamaged)
        << "what the committed header reaches was written to or cut";
    Container c(sFile);
    ASSERT_TRUE(c.pStorage) << c.iStatus;
    EXPECT_EQ(c.get("d/victim.bin"), sVictim);
}

// The overview asks for the free figures right after an open, and they are read from the
// stored table: a hostile table (a count far beyond its bytes, extents out of the data, over
// the header or the table itself, of no length, a version not known, a table that inflates
// far beyond what the container could list) gives figures of zero or more, or the default,
// and no crash; stores after it either commit and read back, or are refused as damage and
// the file is not written.
TEST(StorageCApi, FreeFiguresOfAHostileTableAreBounded)
{
    ASSERT_TRUE(api().ok());
    using container_test::le;
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "hostile.kvx");
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        for (int i = 0; i < 8; ++i)
            ASSERT_GT(c.put("d/f" + std::to_string(i), makeContents(2000, uint32_t(i), true)), 0);
        ASSERT_EQ(c.commit(), 0);
    }
    const std::string sSound = tarnel_test::readFileBytes(sFile);
    const long long nSize = (long long)sSound.size();
    auto fnExtent = [](unsigned long long nPos, uint32_t nLength) { return le(nPos, 8) + le(nLength, 4); };
    std::string sBomb = std::string(1, '\1') + le(2000000, 8) + std::string(24000000, '\0') + le(0, 8);
    const struct
    {
        const char* pszCase;
        std::string sTable;
    } kCases[] = {
        {"a count beyond its bytes", std::string(1, '\1') + le(~0ULL, 8) + fnExtent(600, 100)},
        {"a count of a million, two extents",
         std::string(1, '\1') + le(1000000, 8) + fnExtent(600, 100) + fnExtent(900, 100)},
        {"over the header", std::string(1, '\1') + le(1, 8) + fnExtent(0, 600) + le(0, 8)},
        {"past the data", std::string(1, '\1') + le(1, 8) + fnExtent(uint64_t(nSize) + 10, 100) + le(0, 8)},
        {"the longest length", std::string(1, '\1') + le(1, 8) + fnExtent(600, 0x7fffffffu) + le(0, 8)},
        {"a negative position", std::string(1, '\1') + le(1, 8) + fnExtent(~0ULL - 5, 100) + le(0, 8)},
        {"over its own table", std::string(1, '\1') + le(1, 8) + fnExtent(uint64_t(nSize), 40) + le(0, 8)},
        {"no length", std::string(1, '\1') + le(2, 8) + fnExtent(600, 0) + fnExtent(700, 0) + le(0, 8)},
        {"descending and overlapping", std::string(1, '\1') + le(3, 8) + fnExtent(2000, 500) +
                                           fnExtent(1000, 1500) + fnExtent(600, 100) + le(0, 8)},
        {"a version not known", std::string(1, '\2') + le(1, 8) + fnExtent(600, 100) + le(0, 8)},
        {"cut short", std::string(1, '\1') + le(3, 8) + fnExtent(600, 100) + "\x10\x20"},
        {"empty", std::string()},
        {"inflating past what the container could list", sBomb},
    };
    const char* const kKeys[] = {"nCountOfRecycleRealloc",   "nSizeOfRecycleRealloc",
                                 "nCountOfRecycleProtected", "nSizeOfRecycleProtected",
                                 "nCountOfRecycleRewrite",   "nSizeOfRecycleRewrite"};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.pszCase);
        const std::string sBytes = container_test::withStoredRecycleTable(sSound, k.sTable);
        ASSERT_FALSE(sBytes.empty());
        ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, sBytes));
        int iCommit = -999;
        {
            Container c(sFile);
            ASSERT_TRUE(c.pStorage);
            for (const char* psz : kKeys) {
                const long long n = c.stat(psz);
                EXPECT_TRUE(n >= 0 || n == -7777) << psz << " " << n;
            }
            (void)c.put("new.bin", makeContents(3000, 9, true));
            iCommit = c.commit();
            EXPECT_TRUE(iCommit == 0 || iCommit == -33) << iCommit;
        }
        if (iCommit == -33) {
            EXPECT_TRUE(tarnel_test::readFileBytes(sFile).substr(0, sBytes.size()) == sBytes);
            continue;
        }
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        EXPECT_EQ(c.get("new.bin"), makeContents(3000, 9, true));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(c.get("d/f" + std::to_string(i)), makeContents(2000, uint32_t(i), true)) << i;
    }
}

namespace {

// Whether any extent of e overlaps [nAt, nAt + nLength).
bool overlapsExtent(qsf5_entry* e, long long nAt, long long nLength)
{
    struct _CFind
    {
        long long nAt, nEnd;
        bool bFound = false;
    } x{nAt, nAt + nLength};
    api().enum_extents(
        e,
        [](long long p, int n, void* u) {
            auto* pFind = static_cast<_CFind*>(u);
            pFind->bFound = pFind->bFound || (p < pFind->nEnd && p + n > pFind->nAt);
            return true;
        },
        &x);
    return x.bFound;
}

} // namespace

// A container whose stored free list calls bytes of a live file free, met as the program meets
// it: the free list checked before the first store (the file's record read at open), or the
// file's folder listed later. The damage is told once, as "free space", however many stores and
// commits are refused after it. Let go of its free list (the program does so in the copy a
// save-as makes), the container stores and commits again, never into the listed space, and
// reopens sound with every file whole.
TEST(StorageCApi, DamagedFreeListIsToldOnceAndLetGoLeavesASoundContainer)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sBase = engine_test::newContainerFile(dir, "freelist.kvx");
    {
        Container c(sBase);
        ASSERT_TRUE(c.pStorage);
        ASSERT_GT(c.put("top.bin", makeContents(1500, 1, true)), 0);
        ASSERT_GT(c.put("d/victim.bin", makeContents(1500, 2, true)), 0);
        ASSERT_GT(c.put("d/other.bin", makeContents(800, 3, true)), 0);
        ASSERT_EQ(c.commit(), 0);
    }
    const std::string sSound = tarnel_test::readFileBytes(sBase);
    const struct
    {
        const char* pszVictim;
        bool bFoundByCheck; // the record is read at open; else when its folder is listed
    } kCases[] = {{"top.bin", true}, {"d/victim.bin", false}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.pszVictim);
        long long nAt = -1, nLength = 0;
        {
            Container c(sBase, true);
            qsf5_entry* e = api().get_file(c.pStorage, k.pszVictim, false);
            nAt = firstExtentPosition(c, e);
            nLength = api().get_extent_size(e);
        }
        ASSERT_GT(nLength, 40);
        const std::string sDamaged =
            container_test::withStoredFreeList(sSound, {kestrow_qsf5::_CExtent(nAt + 20, int(nLength) - 20)});
        ASSERT_FALSE(sDamaged.empty());
        const std::string sWork = dir.file("freelist-work.kvx");
        ASSERT_TRUE(tarnel_test::writeFileBytes(sWork, sDamaged));
        {
            Container c(sWork);
            ASSERT_TRUE(c.pStorage);
            ASSERT_EQ(c.iStatus, 0);
            std::vector<std::string> vTold;
            ASSERT_TRUE(api().set_damage_callback(c.pStorage, &noteTold, &vTold));
            EXPECT_EQ(api().check_free_space(c.pStorage), k.bFoundByCheck ? -33 : 0);
            if (!k.bFoundByCheck) {
                EXPECT_TRUE(vTold.empty());
                std::vector<std::string> vNames;
                EXPECT_EQ(api().enum_files(c.pStorage, "d", &Container::collect, &vNames), 2);
            }
            EXPECT_EQ(vTold, std::vector<std::string>{"|free space"});
            EXPECT_LT(c.put("refused.bin", makeContents(3210, 4, true)), 0);
            EXPECT_EQ(c.commit(), -33);
            EXPECT_EQ(api().check_free_space(c.pStorage), -33);
            EXPECT_EQ(vTold.size(), 1u) << "told again";
            EXPECT_TRUE(tarnel_test::readFileBytes(sWork) == sDamaged) << "the damaged container was written";

            ASSERT_EQ(api().drop_free_space(c.pStorage), 0);
            EXPECT_EQ(api().check_free_space(c.pStorage), 0);
            ASSERT_EQ(c.put("new.bin", makeContents(3210, 5, true)), 3210);
            EXPECT_FALSE(overlapsExtent(api().get_file(c.pStorage, "new.bin", false), nAt, nLength))
                << "stored over the file the damaged list called free";
            ASSERT_TRUE(api().remove_file(c.pStorage, "d/other.bin"));
            ASSERT_EQ(c.commit(), 0);
            EXPECT_EQ(vTold.size(), 1u);
        }
        Container c(sWork);
        ASSERT_TRUE(c.pStorage);
        std::vector<std::string> vTold;
        ASSERT_TRUE(api().set_damage_callback(c.pStorage, &noteTold, &vTold));
        EXPECT_EQ(api().check_free_space(c.pStorage), 0);
        std::vector<std::string> vUnreadable;
        EXPECT_EQ(api().check_folder_tables_step(c.pStorage, -1, &Container::collect, &vUnreadable), 0);
        EXPECT_EQ(api().check_free_space(c.pStorage), 0);
        EXPECT_TRUE(vTold.empty()) << vTold.front();
        EXPECT_EQ(c.get("top.bin"), makeContents(1500, 1, true));
        EXPECT_EQ(c.get("d/victim.bin"), makeContents(1500, 2, true));
        EXPECT_EQ(c.get("new.bin"), makeContents(3210, 5, true));
        // What the commit freed is free space of a sound list: the next store may use it.
        ASSERT_GT(c.put("later.bin", makeContents(700, 6, true)), 0);
        EXPECT_FALSE(overlapsExtent(api().get_file(c.pStorage, "later.bin", false), nAt, nLength));
        EXPECT_EQ(c.commit(), 0);
        EXPECT_EQ(c.get("d/victim.bin"), makeContents(1500, 2, true));
    }
}

// A record that claims space past the data end (the header's data end, or the record, is
// wrong: which one cannot be told) is damage of another kind: told once as "outside data", also
// to a callback set after the open found it. Its free list cannot be let go to go on: the next
// stores at the data end could land in the space the record claims.
TEST(StorageCApi, RecordOutsideTheDataIsToldAndCannotBeLetGo)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    std::string sBytes;
    {
        container_test::MemContainer c;
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_EQ(c.put("keep.txt", std::string(4000, 'k')), 4000);
        ASSERT_EQ(c.put("claims", "c"), 1);
        ASSERT_EQ(c.xStg.commit(), 0);
        const long long nEnd =
            c.xStg.storage()->getHeader().getParam(kestrow_qsf5::_CStgDescriptor::paramDataEnd);
        c.tree().getFile("claims", false)->m_vExtents = {kestrow_qsf5::_CExtent(nEnd + 4096, 8192)};
        c.tree().root()._setDirtyUp();
        ASSERT_EQ(c.xStg.commit(), 0);
        sBytes = c.bytes();
    }
    const std::string sFile = dir.file("outside.kvx");
    ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, sBytes));
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    ASSERT_EQ(c.iStatus, 0);
    std::vector<std::string> vTold;
    ASSERT_TRUE(api().set_damage_callback(c.pStorage, &noteTold, &vTold));
    EXPECT_EQ(vTold, std::vector<std::string>{"|outside data"});
    EXPECT_EQ(api().check_free_space(c.pStorage), -33);
    EXPECT_EQ(api().drop_free_space(c.pStorage), -33);
    EXPECT_LT(c.put("new.bin", makeContents(500, 1, true)), 0);
    EXPECT_EQ(c.commit(), -33);
    EXPECT_EQ(vTold.size(), 1u);
    EXPECT_EQ(c.get("keep.txt"), std::string(4000, 'k'));
    EXPECT_TRUE(tarnel_test::readFileBytes(sFile) == sBytes) << "the damaged container was written";
}

// The outline's looks through handles (a sub-folder found, its lists read, its record changed
// through the handle) in any order with stores, removals, renames, moves, commits, optimising
// and steps of the proof and the table check: nothing stored is lost or damaged, and what
// was committed reads back with sound tables and free space.
TEST(StorageCApi, LooksThroughHandlesMixedWithChangesLoseNothing)
{
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        TempDir dir;
        const std::string sFile = engine_test::newContainerFile(dir, "pk.kvx");
        std::map<std::string, std::string> mWant;
        // What was below sFrom is below sTo now.
        auto fnRerooted = [&mWant](const std::string& sFrom, const std::string& sTo) {
            std::map<std::string, std::string> m;
            for (auto& [k, d] : mWant)
                m[k.rfind(sFrom + "/", 0) == 0 ? sTo + k.substr(sFrom.size()) : k] = std::move(d);
            mWant.swap(m);
        };
        {
            Container c(sFile);
            ASSERT_TRUE(c.pStorage);
            for (int g = 0; g < 5; ++g)
                for (int s = 0; s < 3; ++s)
                    for (int f = 0; f < 3; ++f) {
                        const std::string p =
                            "g" + std::to_string(g) + "/s" + std::to_string(s) + "/f" + std::to_string(f);
                        const std::string d = makeContents(size_t(900 + 131 * (g * 9 + s * 3 + f)),
                                                           uint32_t(g * 100 + s * 10 + f), true);
                        ASSERT_GT(c.put(p, d), 0);
                        mWant[p] = d;
                    }
            for (int g = 0; g < 5; ++g) {
                const std::string p = "g" + std::to_string(g) + "/top.txt";
                mWant[p] = "top" + std::to_string(g);
                ASSERT_GT(c.put(p, mWant[p]), 0);
            }
            ASSERT_GT(c.put("junk/a", makeContents(30000, 5, true)), 0);
            ASSERT_EQ(c.commit(), 0);
            ASSERT_TRUE(api().remove_folder(c.pStorage, "junk"));
            ASSERT_EQ(c.commit(), 0);
        }
        for (int round = 0; round < 3; ++round) {
            Container c(sFile);
            ASSERT_TRUE(c.pStorage);
            std::mt19937 rng(seed * 7 + unsigned(round));
            qsf5_entry* hRoot = api().get_folder(c.pStorage, "", false);
            int nDamage = 0;
            api().set_damage_callback(
                c.pStorage,
                [](const char*, const char*, int64_t, void* pUser) {
                    ++*static_cast<int*>(pUser);
                    return true;
                },
                &nDamage);
            int nNew = 0;
            for (int step = 0; step < 40; ++step) {
                const int g = int(rng() % 5);
                const std::string sG = "g" + std::to_string(g);
                std::vector<std::string> v;
                switch (rng() % 13) {
                case 0:
                case 1:
                case 2: {
                    qsf5_entry* h = api().get_subfolder(c.pStorage, hRoot, sG.c_str());
                    if (!h)
                        break;
                    api().enum_folders_in(c.pStorage, h, &Container::collect, &v);
                    api().enum_files_in(c.pStorage, h, &Container::collect, &v);
                    if (rng() % 2) {
                        qsf5_entry* hs = api().get_subfolder(c.pStorage, h, "s1");
                        if (hs) {
                            api().enum_files_in(c.pStorage, hs, &Container::collect, &v);
                            if (rng() % 2)
                                api().set_attr(hs, api().get_attr(hs) ^ 4);
                        }
                    }
                    if (rng() % 3 == 0)
                        api().set_attr(h, api().get_attr(h) ^ 8);
                    if (rng() % 4 == 0)
                        api().set_position(h, long(rng() % 5));
                    break;
                }
                case 3: {
                    const std::string p = sG + "/s" + std::to_string(rng() % 3) + "/new" +
                                          std::to_string(nNew++) + "_" + std::to_string(round);
                    mWant[p] = makeContents(500 + rng() % 3000, rng(), true);
                    ASSERT_GT(c.put(p, mWant[p]), 0);
                    break;
                }
                case 4:
                    c.commit();
                    break;
                case 5:
                    api().prove_free_space_step(c.pStorage, 1);
                    break;
                case 6: {
                    std::vector<std::string> vBad;
                    api().check_folder_tables_step(c.pStorage, 1, &Container::collect, &vBad);
                } break;
                case 7: {
                    const std::string sTo = "h" + std::to_string(rng() % 100);
                    int st = 0;
                    if (api().set_name(c.pStorage, sG.c_str(), sTo.c_str(), &st) && st == 0) {
                        fnRerooted(sG, sTo);
                        int st2 = 0;
                        ASSERT_TRUE(api().set_name(c.pStorage, sTo.c_str(), sG.c_str(), &st2));
                        fnRerooted(sTo, sG);
                    }
                    break;
                }
                case 8: {
                    const std::string p =
                        sG + "/s" + std::to_string(rng() % 3) + "/f" + std::to_string(rng() % 3);
                    if (mWant.count(p) && api().remove_file(c.pStorage, p.c_str()))
                        mWant.erase(p);
                    break;
                }
                case 9:
                    if (rng() % 4 == 0)
                        api().optimize_for_size(c.pStorage, nullptr, nullptr);
                    break;
                case 10: {
                    // move a sub-folder to another group
                    const int g2 = int(rng() % 5);
                    if (g2 == g)
                        break;
                    const std::string sFrom = sG + "/s2";
                    const std::string sTo = "g" + std::to_string(g2);
                    qsf5_entry* e = api().move_entry(c.pStorage, sFrom.c_str(), sTo.c_str(), -1);
                    if (e)
                        fnRerooted(sFrom, sTo + "/" + api().get_name(e));
                    break;
                }
                case 12: {
                    // The listing's callback stores into the folder it lists.
                    struct Store
                    {
                        Container* pC;
                        std::string sPath, sData;
                        int nCalls;
                    } x{&c, sG + "/cb" + std::to_string(nNew++) + "_" + std::to_string(round),
                        makeContents(700 + rng() % 2000, rng(), true), 0};
                    qsf5_entry* h = api().get_subfolder(c.pStorage, hRoot, sG.c_str());
                    if (!h)
                        break;
                    auto cb = [](const char*, const char*, int64_t, void* pUser) {
                        Store& y = *static_cast<Store*>(pUser);
                        if (y.nCalls++ == 0)
                            EXPECT_GT(y.pC->put(y.sPath, y.sData), 0);
                        return true;
                    };
                    EXPECT_GT(api().enum_files_in(c.pStorage, h, cb, &x), 0);
                    mWant[x.sPath] = x.sData;
                    break;
                }
                case 11: {
                    qsf5_entry* h = api().get_subfolder(c.pStorage, hRoot, sG.c_str());
                    if (h) {
                        api().get_file_count(h);
                        qsf5_entry* hs = api().get_subfolder(c.pStorage, h, "s0");
                        if (hs)
                            api().enum_folders_in(c.pStorage, hs, &Container::collect, &v);
                    }
                    break;
                }
                }
                ASSERT_EQ(nDamage, 0) << step;
            }
            ASSERT_GE(c.commit(), 0);
        }
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        {
            std::vector<std::string> vBad;
            EXPECT_EQ(api().check_folder_tables(c.pStorage, &Container::collect, &vBad), 0);
        }
        EXPECT_EQ(api().check_free_space(c.pStorage), 0);
        EXPECT_EQ(api().prove_free_space_step(c.pStorage, -1), 0);
        for (const auto& [p, d] : mWant)
            ASSERT_EQ(c.get(p), d) << p;
        EXPECT_EQ(c.stat("nCountOfFiles"), (long long)mWant.size());
    }
}

// A listing's many files in one call: their folders' tables, side by side in the file,
// are read as the file holds them. One damaged there is told once and its file is not
// found; the tables around it read whole.
TEST(StorageCApi, FilesInfoTellsADamagedTableAndReadsTheOthers)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "listed.kvx");
    constexpr int kItems = 30, kDamaged = 17;
    const auto fnPath = [](int i) { return "top/i" + std::to_string(i) + "/note.html"; };
    long long nDamagedAt = -1;
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        for (int i = 0; i < kItems; ++i)
            ASSERT_EQ(c.put(fnPath(i), std::string(size_t(i + 1), 'n')), i + 1) << i;
        ASSERT_EQ(c.commit(), 0);
        nDamagedAt = firstExtentPosition(
            c, api().get_folder(c.pStorage, ("top/i" + std::to_string(kDamaged)).c_str(), false));
        ASSERT_GT(nDamagedAt, 0);
    }
    damageByte(sFile, size_t(nDamagedAt) + 14 + 28 + 4);
    std::vector<std::string> vPaths;
    std::vector<const char*> vArgs;
    for (int i = 0; i < kItems; ++i)
        vPaths.push_back(fnPath(i));
    for (const std::string& sPath : vPaths)
        vArgs.push_back(sPath.c_str());
    // With handles, and without them (the tables read aside, none kept).
    for (const bool bHandles : {true, false}) {
        SCOPED_TRACE(bHandles ? "get_files_info" : "read_files_info");
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        std::vector<std::string> vTold;
        ASSERT_TRUE(api().set_damage_callback(c.pStorage, &noteTold, &vTold));
        std::vector<qsf5_entry*> vEntries(vArgs.size(), nullptr);
        std::unique_ptr<bool[]> pFound(new bool[vArgs.size()]());
        std::vector<qsf5_entry_info> vInfos(vArgs.size(), qsf5_entry_info{-7, -7, -7, -7});
        EXPECT_EQ(bHandles
                      ? api().get_files_info(c.pStorage, vArgs.data(), kItems, vEntries.data(), vInfos.data())
                      : api().read_files_info(c.pStorage, vArgs.data(), kItems, pFound.get(), vInfos.data()),
                  kItems - 1);
        for (int i = 0; i < kItems; ++i) {
            EXPECT_EQ(bHandles ? vEntries[size_t(i)] != nullptr : pFound[size_t(i)], i != kDamaged) << i;
            if (i != kDamaged) {
                EXPECT_EQ(vInfos[size_t(i)].file_size, i + 1) << i;
            }
        }
        EXPECT_EQ(vTold, std::vector<std::string>{"top/i" + std::to_string(kDamaged) + "|folder"});
    }
}

// A walk down a deep branch that holds the table copy reads each table as the file holds it:
// a table the copy holds damaged while the file holds it whole again (put right after the
// copy was made) is read from the file, and one damaged in the file is told with its path
// and found by no handle, as without the copy.
TEST(StorageCApi, HeldTableCopyReadsEachTableAsTheFileHoldsIt)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "copy.kvx");
    std::vector<long long> vTableAt; // of L0 to L19
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        ASSERT_NO_FATAL_FAILURE(putChain(c, 20));
        ASSERT_EQ(c.commit(), 0);
        std::string sPath = "top";
        for (int i = 0; i < 20; ++i) {
            sPath += "/L" + std::to_string(i);
            vTableAt.push_back(firstExtentPosition(c, api().get_folder(c.pStorage, sPath.c_str(), false)));
            ASSERT_GT(vTableAt.back(), 0) << i;
        }
    }
    const std::string sSound = tarnel_test::readFileBytes(sFile);
    damageByte(sFile, size_t(vTableAt[8]) + 14 + 28 + 4);
    damageByte(sFile, size_t(vTableAt[14]) + 14 + 28 + 4);
    std::string sRightAgain = tarnel_test::readFileBytes(sFile);
    sRightAgain[size_t(vTableAt[8]) + 14 + 28 + 4] = sSound[size_t(vTableAt[8]) + 14 + 28 + 4];

    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    std::vector<std::string> vTold;
    ASSERT_TRUE(api().set_damage_callback(c.pStorage, &noteTold, &vTold));
    ASSERT_TRUE(api().hold_table_copy(c.pStorage, true));
    qsf5_entry* h = api().get_subfolder(c.pStorage, api().get_folder(c.pStorage, "", false), "top");
    ASSERT_NE(h, nullptr);
    std::string sPath = "top";
    for (int i = 0; i < 14; ++i) {
        // The tables below L0 lie before it: its read copies them, L8's damaged.
        if (i == 1)
            ASSERT_TRUE(tarnel_test::writeFileBytes(sFile, sRightAgain));
        const std::string sName = "L" + std::to_string(i);
        h = api().get_subfolder(c.pStorage, h, sName.c_str());
        sPath += "/" + sName;
        ASSERT_NE(h, nullptr) << sPath;
        std::vector<std::string> vFolders;
        EXPECT_EQ(api().enum_folders_in(c.pStorage, h, &Container::collect, &vFolders), 1) << sPath;
        EXPECT_EQ(vFolders, std::vector<std::string>{"L" + std::to_string(i + 1)}) << sPath;
    }
    EXPECT_TRUE(vTold.empty()) << vTold.front();
    EXPECT_EQ(api().get_subfolder(c.pStorage, h, "L14"), nullptr);
    EXPECT_EQ(vTold, std::vector<std::string>{sPath + "/L14|folder"});
    EXPECT_TRUE(api().hold_table_copy(c.pStorage, false));
    EXPECT_FALSE(api().hold_table_copy(nullptr, true));
}
