// Commits through the C exports at the edges of a tree: emptying the root (the old root
// table is freed, so the stored descriptor must follow it) and a folder whose table was
// never read staying intact while its parent changes.
#include "storage/tests/EngineTestUtil_p.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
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
