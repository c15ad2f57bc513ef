// Commits through the C exports at the edges of a tree: emptying the root (the old root
// table is freed, so the stored descriptor must follow it) and a folder whose table was
// never read staying intact while its parent changes; the recycle table as an outside
// reader finds it.
#include "storage/tests/EngineTestUtil_p.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/ContainerBytes.h"
#include "testsupport/CommandOutput.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

using engine_test::Container;
using engine_test::makeContents;
using tarnel_test::TempDir;

// Removing every entry and committing frees the root table; the header must then record
// an empty root, or the space reused by the next stores would be read as the root table.
TEST(EngineCommit, EmptiedRootStoresItsDescriptor)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "empty.kvx");
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        for (int i = 0; i < 5; ++i)
            ASSERT_GT(c.put("f" + std::to_string(i), makeContents(3000, uint32_t(i))), 0);
        ASSERT_GT(c.put("sub/x", "x"), 0);
        ASSERT_EQ(c.commit(), 0);
    }
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(api().remove_file(c.pStorage, ("f" + std::to_string(i)).c_str()));
        ASSERT_TRUE(api().remove_folder(c.pStorage, "sub"));
        EXPECT_EQ(c.commit(), 0);
        EXPECT_EQ(api().get_extent_count(api().get_folder(c.pStorage, "", false)), 0);
        EXPECT_EQ(c.stat("nCountOfFiles"), 0);
    }
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage) << c.iStatus;
        EXPECT_TRUE(c.files("").empty());
        EXPECT_TRUE(c.folders("").empty());
        EXPECT_EQ(c.commit(), 1);
        // New contents take the freed space, the old root table's included.
        ASSERT_GT(c.put("again.txt", makeContents(20000, 9)), 0);
        EXPECT_EQ(c.commit(), 0);
    }
    Container c(sFile);
    ASSERT_TRUE(c.pStorage) << c.iStatus;
    EXPECT_EQ(c.files(""), (std::vector<std::string>{"again.txt"}));
    EXPECT_EQ(c.get("again.txt"), makeContents(20000, 9));
    EXPECT_EQ(c.stat("nCountOfFiles"), 1);
}

// A sub-folder that is never entered keeps its stored table through commits of its
// parent (renames, new siblings, reorders, hints); its contents are intact afterwards.
TEST(EngineCommit, UnreadFolderTablesSurviveCommitsOfTheirParent)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "lazy.kvx");
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        ASSERT_GT(c.put("top/deep/a.txt", makeContents(5000, 1)), 0);
        ASSERT_GT(c.put("top/deep/more/b.txt", makeContents(6000, 2)), 0);
        ASSERT_EQ(c.commit(), 0);
    }
    {
        Container c(sFile);
        ASSERT_TRUE(c.pStorage);
        // Only "top" is entered; "top/deep" stays unread.
        ASSERT_GT(c.put("top/side.txt", "side"), 0);
        int iStatus = 0;
        ASSERT_TRUE(api().set_name(c.pStorage, "top/deep", "Deeper", &iStatus));
        ASSERT_NE(api().move_entry(c.pStorage, "top/side.txt", "top", 0), nullptr);
        ASSERT_TRUE(api().set_hint(api().get_folder(c.pStorage, "top", false), "hint"));
        EXPECT_EQ(c.commit(), 0);
    }
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    EXPECT_EQ(c.folders("top"), (std::vector<std::string>{"Deeper"}));
    EXPECT_EQ(c.get("top/deeper/a.txt"), makeContents(5000, 1));
    EXPECT_EQ(c.get("top/Deeper/more/b.txt"), makeContents(6000, 2));
    EXPECT_EQ(c.stat("nCountOfFiles"), 3);
}

// The built library as the program loads it: every defined dynamic symbol is a plain C
// name (no C++ mangling leaks out), the storage and stream exports are among them, and
// it depends on no Qt library.
TEST(EngineCommit, LibraryExportsOnlyCNamesAndNeedsNoQt)
{
    const std::string sLib = tarnel_test::buildPath("TARNEL_RUNTIME_DIR", "/qsf5.so");
    const std::string sSymbols =
        tarnel_test::commandOutput("nm -D --defined-only '" + sLib + "' 2>/dev/null");
    if (sSymbols == "<failed>")
        GTEST_SKIP() << "nm is not available";
    std::set<std::string> setNames;
    std::istringstream xLines(sSymbols);
    for (std::string sLine; std::getline(xLines, sLine);) {
        const size_t n = sLine.rfind(' ');
        const std::string sName = n == std::string::npos ? sLine : sLine.substr(n + 1);
        EXPECT_NE(sName.rfind("_Z", 0), 0u) << "mangled export: " << sName;
        setNames.insert(sName);
    }
    for (const char* psz : {"open_storage", "commit_changes", "close_storage", "optimize_for_size",
                            "enum_files", "export_file_to_memory", "create_stream_custom",
                            "create_ostream_zlib_deflate", "create_stream_digest_sha2"})
        EXPECT_EQ(setNames.count(psz), 1u) << psz;
    const std::string sNeeded = tarnel_test::commandOutput("ldd '" + sLib + "' 2>/dev/null");
    if (sNeeded != "<failed>") {
        EXPECT_EQ(sNeeded.find("Qt"), std::string::npos) << sNeeded;
        EXPECT_NE(sNeeded.find("libz"), std::string::npos) << sNeeded;
    }
}

// The program's database lives in a local file stream, and a commit that releases space
// at the end truncates it right after buffered writes: the truncation must come after
// those bytes reach the file, or they would land past the new end.
TEST(EngineCommit, FileStreamTruncatesAfterItsBufferedWrites)
{
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "trunc.bin");
    qsf5_stream* s = api().create_stream_local_file_path(sFile.c_str(), false);
    ASSERT_NE(s, nullptr);
    const std::string sData(3000, 'q');
    ASSERT_EQ(api().stream_write(s, sData.data(), int(sData.size())), int(sData.size()));
    ASSERT_TRUE(api().stream_set_size(s, 1000));
    EXPECT_EQ(api().stream_get_size(s), 1000);
    api().destroy_stream(s);
    EXPECT_EQ(tarnel_test::readFileBytes(sFile), std::string(1000, 'q'));
}

namespace {
// Little-endian integer of nWidth bytes at nAt.
long long leAt(const std::string& s, size_t nAt, int nWidth)
{
    unsigned long long n = 0;
    for (int i = nWidth - 1; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(s[nAt + size_t(i)]);
    if (nWidth < 8 && (n >> (8 * nWidth - 1)) != 0)
        n |= ~0ull << (8 * nWidth); // sign
    return static_cast<long long>(n);
}

// The 14-byte tag: kind, value, Adler-32 of the value's 16 hex digits, kind.
std::string tagBytes(char cKind, long long nValue)
{
    char aHex[17];
    std::snprintf(aHex, sizeof aHex, "%08x%08x", unsigned(static_cast<unsigned long long>(nValue) >> 32),
                  unsigned(static_cast<unsigned long long>(nValue) & 0xffffffffu));
    const unsigned long nSum = adler32(1, reinterpret_cast<const Bytef*>(aHex), 16);
    return cKind + container_test::le(static_cast<unsigned long long>(nValue), 8) +
           container_test::le(nSum, 4) + cKind;
}

struct _CStoredTable
{
    long long nPosition = -1;
    int nLength = 0;
    long long nStored = 0;
};

// The recycle table of a container file as its header describes it, checked as an outside
// reader takes it: the head tag at the extent's start, the deflated bytes after it, the tail
// tag right after them, inside the extent; the inflated table is whole (version, two sets of
// extents in ascending order) with nothing after it. Empty when there is no table.
std::string checkStoredRecycleTable(const std::string& sFile, _CStoredTable& xOut)
{
    const std::string s = tarnel_test::readFileBytes(sFile);
    if (s.size() < 512 || s.compare(0, 4, "\\QSF") != 0)
        return "no header";
    xOut.nPosition = leAt(s, 9, 8);
    xOut.nLength = int(leAt(s, 17, 4));
    if (leAt(s, 21, 8) < 5)
        return "short parameter list";
    xOut.nStored = leAt(s, 29 + 8 * 4, 8);
    if (xOut.nPosition < 0)
        return std::string();
    const size_t p = size_t(xOut.nPosition);
    if (xOut.nStored <= 0 || xOut.nStored + 28 > xOut.nLength || p + size_t(xOut.nLength) > s.size())
        return "stored count does not fit the extent";
    if (s.compare(p, 14, tagBytes('@', 0)) != 0)
        return "no head tag";
    if (s.compare(p + 14 + size_t(xOut.nStored), 14, tagBytes('@', -1)) != 0)
        return "no tail tag right after the stored bytes (at " +
               std::to_string(p + 14 + size_t(xOut.nStored)) + ")";
    const std::optional<std::string> oPlain =
        container_test::zlibInflated(s.substr(p + 14, size_t(xOut.nStored)), 1 << 20);
    if (!oPlain)
        return "stored bytes do not inflate";
    const std::string& sPlain = *oPlain;
    if (sPlain.size() < 17 || sPlain[0] != 1)
        return "bad version";
    size_t nAt = 1;
    for (int nSet = 0; nSet < 2; ++nSet) {
        if (nAt + 8 > sPlain.size())
            return "cut short";
        const long long nCount = leAt(sPlain, nAt, 8);
        nAt += 8;
        long long nLast = -1;
        for (long long i = 0; i < nCount; ++i, nAt += 12) {
            if (nAt + 12 > sPlain.size())
                return "cut short";
            const long long nPos = leAt(sPlain, nAt, 8);
            if (nPos <= nLast || leAt(sPlain, nAt + 8, 4) <= 0)
                return "extents out of order";
            nLast = nPos;
        }
    }
    return nAt == sPlain.size() ? std::string() : "bytes after the table";
}
} // namespace

// Commits that shrink the free list (the extent the table takes is cut out of it) leave the
// table smaller than the extent it was given: the tail tag still follows the stored bytes.
TEST(EngineCommit, RecycleTableTailTagFollowsItsStoredBytes)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    const std::string sFile = engine_test::newContainerFile(dir, "recycle.kvx");
    Container c(sFile);
    ASSERT_TRUE(c.pStorage);
    uint32_t x = 2024;
    auto next = [&x](uint32_t n) {
        x = x * 1103515245u + 12345u;
        return (x >> 8) % n;
    };
    std::set<std::string> vLive;
    int nLarger = 0;
    for (int nRound = 0; nRound < 120; ++nRound) {
        for (int i = 0; i < 12; ++i) {
            const std::string sName = "f" + std::to_string(next(60));
            if (vLive.count(sName) && next(3) == 0) {
                ASSERT_TRUE(api().remove_file(c.pStorage, sName.c_str()));
                vLive.erase(sName);
            } else {
                ASSERT_GT(c.put(sName, makeContents(200 + next(3000), x, next(2) == 0)), 0);
                vLive.insert(sName);
            }
        }
        ASSERT_GE(c.commit(), 0);
        _CStoredTable xTable;
        const std::string sWrong = checkStoredRecycleTable(sFile, xTable);
        ASSERT_EQ(sWrong, "") << "round " << nRound;
        if (xTable.nPosition >= 0 && xTable.nLength > xTable.nStored + 28)
            ++nLarger;
    }
    EXPECT_GT(nLarger, 0) << "no commit gave the table a larger extent than it needed";
    // The library reads back what it wrote.
    c.close();
    Container again(sFile);
    ASSERT_TRUE(again.pStorage) << again.iStatus;
    EXPECT_EQ(again.files("").size(), vLive.size());
}

namespace {

const char* roadPassword(void*)
{
    return "road";
}

// Everything the exports tell of a branch, its contents included: names in their order,
// hints, times, attributes and app data of files and folders.
void describeBranch(Container& c, const std::string& sFolder, std::string& sOut)
{
    auto fnEntry = [&](qsf5_entry* e, const std::string& sPath) {
        std::vector<long long> vData(size_t(std::max(0LL, api().get_appdata_count(e))));
        if (!vData.empty())
            api().get_appdata(e, vData.data(), (long long)vData.size());
        sOut += sPath + " hint=" + api().get_hint(e) + " c=" + std::to_string(api().get_create_time(e)) +
                " m=" + std::to_string(api().get_modify_time(e)) + " a=" + std::to_string(api().get_attr(e)) +
                " aa=" + std::to_string(api().get_appattr(e)) +
                " at=" + std::to_string(api().get_position(e)) + " data=";
        for (long long n : vData)
            sOut += std::to_string(n) + ",";
        sOut += "\n";
    };
    const std::string sPrefix = sFolder.empty() ? std::string() : sFolder + "/";
    for (const std::string& s : c.files(sFolder)) {
        const std::string sPath = sPrefix + s;
        fnEntry(api().get_file(c.pStorage, sPath.c_str(), false), sPath);
        const std::string sData = c.get(sPath);
        sOut +=
            "  adler=" +
            std::to_string(adler32(1L, reinterpret_cast<const Bytef*>(sData.data()), uInt(sData.size()))) +
            " size=" + std::to_string(sData.size()) + "\n";
    }
    for (const std::string& s : c.folders(sFolder)) {
        const std::string sPath = sPrefix + s;
        fnEntry(api().get_folder(c.pStorage, sPath.c_str(), false), sPath + "/");
        describeBranch(c, sPath, sOut);
    }
}

// The first line where two descriptions part, from each.
std::string firstDifference(const std::string& a, const std::string& b)
{
    std::istringstream xA(a), xB(b);
    std::string sA, sB;
    while (std::getline(xA, sA) && std::getline(xB, sB))
        if (sA != sB)
            return "committed: " + sA + "\nreopened:  " + sB;
    return "one description ends before the other";
}

std::string describe(Container& c)
{
    std::string s;
    qsf5_entry* pRoot = api().get_folder(c.pStorage, "", false);
    s += "root a=" + std::to_string(api().get_attr(pRoot)) +
         " aa=" + std::to_string(api().get_appattr(pRoot)) + "\n";
    describeBranch(c, "", s);
    return s;
}

} // namespace

// A commit stores only the folders marked changed, and a folder is marked with its
// ancestors, or a changed table deep in the tree would be left out of its parent's store and
// lost at the reopen. Every export that changes an entry is one road: each runs on a tree
// committed and reopened before (so that every folder above the change was clean), deep
// below a folder large enough to be stored in pieces, in a plain and in a scrambled
// container; what the exports show after the commit is what a reopen shows.
TEST(EngineCommit, EveryRoadThatChangesATableIsStoredByTheCommit)
{
    ASSERT_TRUE(api().ok());
    TempDir dir;
    using Road = std::function<void(Container&)>;
    auto fnEntry = [](Container& c, const char* psz, bool bFolder) {
        qsf5_entry* e =
            bFolder ? api().get_folder(c.pStorage, psz, false) : api().get_file(c.pStorage, psz, false);
        EXPECT_NE(e, nullptr) << psz;
        return e;
    };
    const long long aData[] = {7, -1, 1LL << 40};
    const struct
    {
        const char* pszRoad;
        Road fn;
    } kRoads[] = {
        {"new file",
         [](Container& c) { ASSERT_GT(c.put("top/mid/f7/deep/new.txt", makeContents(900, 9)), 0); }},
        {"rewritten file",
         [](Container& c) { ASSERT_GT(c.put("top/mid/f7/deep/leaf.txt", makeContents(1900, 19)), 0); }},
        {"empty file made",
         [](Container& c) { ASSERT_NE(api().get_file(c.pStorage, "top/mid/f7/deep/empty", true), nullptr); }},
        {"folder made",
         [](Container& c) {
             ASSERT_NE(api().get_folder(c.pStorage, "top/mid/f7/deep/sub/subsub", true), nullptr);
         }},
        {"file removed",
         [](Container& c) { ASSERT_TRUE(api().remove_file(c.pStorage, "top/mid/f7/deep/leaf.txt")); }},
        {"folder removed",
         [](Container& c) { ASSERT_TRUE(api().remove_folder(c.pStorage, "top/mid/f7/deep")); }},
        {"file moved to another parent",
         [](Container& c) {
             ASSERT_NE(api().move_entry(c.pStorage, "top/mid/f7/deep/leaf.txt", "top/mid/f300", 0), nullptr);
         }},
        {"folder moved to another parent",
         [](Container& c) {
             ASSERT_NE(api().move_entry(c.pStorage, "top/mid/f7/deep", "top/other", -1), nullptr);
         }},
        {"branch trashed",
         [](Container& c) { ASSERT_NE(api().move_entry(c.pStorage, "top/mid/f7", "trash", 0), nullptr); }},
        {"file renamed",
         [](Container& c) {
             int i = 0;
             ASSERT_TRUE(api().set_name(c.pStorage, "top/mid/f7/deep/leaf.txt", "Leaf2.txt", &i));
         }},
        {"folder renamed",
         [](Container& c) {
             int i = 0;
             ASSERT_TRUE(api().set_name(c.pStorage, "top/mid/f7/deep", "Deep2", &i));
         }},
        {"file hint",
         [&](Container& c) {
             ASSERT_TRUE(api().set_hint(fnEntry(c, "top/mid/f7/deep/leaf.txt", false), "h"));
         }},
        {"folder hint",
         [&](Container& c) { ASSERT_TRUE(api().set_hint(fnEntry(c, "top/mid/f7/deep", true), "h")); }},
        {"file times",
         [&](Container& c) {
             ASSERT_TRUE(api().set_create_time(fnEntry(c, "top/mid/f7/deep/leaf.txt", false), 1000));
             ASSERT_TRUE(api().set_modify_time(fnEntry(c, "top/mid/f7/deep/leaf.txt", false), 2000));
         }},
        {"folder times",
         [&](Container& c) { ASSERT_TRUE(api().set_modify_time(fnEntry(c, "top/mid/f7/deep", true), 3)); }},
        {"file attributes",
         [&](Container& c) {
             ASSERT_TRUE(api().set_attr(fnEntry(c, "top/mid/f7/deep/leaf.txt", false), 5));
             ASSERT_TRUE(api().set_appattr(fnEntry(c, "top/mid/f7/deep/leaf.txt", false), 6));
         }},
        {"folder attributes",
         [&](Container& c) { ASSERT_TRUE(api().set_appattr(fnEntry(c, "top/mid/f7/deep", true), 8)); }},
        {"file app data",
         [&](Container& c) {
             ASSERT_TRUE(api().set_appdata(fnEntry(c, "top/mid/f7/deep/leaf.txt", false), aData, 3));
         }},
        {"folder app data",
         [&](Container& c) {
             ASSERT_TRUE(api().set_appdata(fnEntry(c, "top/mid/f7/deep", true), aData, 2));
         }},
        {"file position",
         [&](Container& c) {
             ASSERT_EQ(api().set_position(fnEntry(c, "top/mid/f7/deep/leaf.txt", false), 1), 1);
         }},
        {"folder position",
         [&](Container& c) { ASSERT_EQ(api().set_position(fnEntry(c, "top/mid/f9", true), 0), 0); }},
        {"root attributes",
         [&](Container& c) {
             ASSERT_TRUE(api().set_attr(fnEntry(c, "", true), 11));
             ASSERT_TRUE(api().set_appdata(fnEntry(c, "", true), aData, 1));
         }},
        {"item-id table at the top",
         [](Container& c) { ASSERT_GT(c.put("ids.tbl", makeContents(3000, 30)), 0); }},
        {"another compression level",
         [](Container& c) {
             ASSERT_TRUE(api().set_default_compression(c.pStorage, 1, 9));
             ASSERT_GT(c.put("top/mid/f7/deep/leaf.txt", makeContents(2500, 25)), 0);
         }},
        {"optimised",
         [](Container& c) { ASSERT_GE(api().optimize_for_size(c.pStorage, nullptr, nullptr), 0); }},
    };
    for (const bool bScrambled : {false, true}) {
        SCOPED_TRACE(bScrambled ? "scrambled" : "plain");
        const std::string sBase =
            engine_test::newContainerFile(dir, bScrambled ? "roads-s.kvx" : "roads.kvx");
        void* pUser = nullptr;
        const qsf5_password_cb pCb = bScrambled ? &roadPassword : nullptr;
        {
            Container c(sBase);
            ASSERT_TRUE(c.pStorage);
            if (bScrambled)
                ASSERT_TRUE(api().set_auth_passwd(c.pStorage, "road"));
            // Four hundred items with titles: the middle folder's table is stored in pieces.
            for (int i = 0; i < 400; ++i) {
                const std::string sItem = "top/mid/f" + std::to_string(i);
                ASSERT_GT(c.put(sItem + "/note.txt", makeContents(200, uint32_t(i))), 0);
                ASSERT_TRUE(api().set_hint(fnEntry(c, sItem.c_str(), true),
                                           ("Item title " + std::to_string(i)).c_str()));
            }
            ASSERT_GT(c.put("top/mid/f7/deep/leaf.txt", makeContents(1200, 12)), 0);
            ASSERT_GT(c.put("top/mid/f7/deep/other.txt", makeContents(100, 13)), 0);
            ASSERT_GT(c.put("top/other/x.txt", makeContents(700, 14)), 0);
            ASSERT_NE(api().get_folder(c.pStorage, "trash", true), nullptr);
            ASSERT_GT(c.put("ids.tbl", makeContents(2000, 15)), 0);
            ASSERT_GT(c.put("gone.bin", makeContents(8000, 16, true)), 0);
            ASSERT_EQ(c.commit(), 0);
            ASSERT_TRUE(api().remove_file(c.pStorage, "gone.bin"));
            ASSERT_EQ(c.commit(), 0);
            const qsf5_entry* pMid = fnEntry(c, "top/mid", true);
            ASSERT_GE(api().get_file_size(const_cast<qsf5_entry*>(pMid)), 32768);
        }
        const std::string sBaseBytes = tarnel_test::readFileBytes(sBase);
        std::string sBefore;
        {
            Container c(sBase, false, pCb, pUser);
            ASSERT_TRUE(c.pStorage) << c.iStatus;
            sBefore = describe(c);
        }
        const std::string sWork = dir.file("road-work.kvx");
        for (const auto& r : kRoads) {
            SCOPED_TRACE(r.pszRoad);
            ASSERT_TRUE(tarnel_test::writeFileBytes(sWork, sBaseBytes));
            std::string sCommitted;
            {
                Container c(sWork, false, pCb, pUser);
                ASSERT_TRUE(c.pStorage) << c.iStatus;
                ASSERT_NO_FATAL_FAILURE(r.fn(c));
                ASSERT_GE(c.commit(), 0);
                sCommitted = describe(c);
            }
            Container c(sWork, false, pCb, pUser);
            ASSERT_TRUE(c.pStorage) << c.iStatus;
            const std::string sReopened = describe(c);
            if (std::string(r.pszRoad) != "optimised")
                EXPECT_TRUE(sCommitted != sBefore) << "the road changed nothing";
            EXPECT_TRUE(sReopened == sCommitted) << firstDifference(sCommitted, sReopened);
        }
    }
}
