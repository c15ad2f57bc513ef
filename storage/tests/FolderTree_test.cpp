// The folder tree on an in-memory container: path normalisation, names compared without
// regard to ASCII case, lookups and creation, rename, move, reorder and the branch
// counters they keep.
#include "storage/FolderTree.h"
#include "storage/Storage.h"
#include "storage/StructStroage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace kestrow_qsf5;

namespace {

// An open, new container in memory.
struct FolderTreeContainer
{
    _CMemFile xStream;
    _CStructStroage xStg;
    FolderTreeContainer() { EXPECT_EQ(xStg.open(&xStream, false, 0, nullptr, nullptr), 0); }
    _CFolderTree& tree() { return *xStg.tree(); }
    long long put(const std::string& sPath, const std::string& s)
    {
        _CMemFile xView(s.data(), (long long)s.size());
        return tree().streamIn(sPath, &xView, -1);
    }
    std::string get(const std::string& sPath)
    {
        _CMemFile x;
        const long long n = tree().streamOut(sPath, &x);
        if (n < 0)
            return "<failed>";
        return std::string(reinterpret_cast<const char*>(x.getData()), size_t(x.getStoredLength()));
    }
    std::vector<std::string> names(const std::string& sFolder, bool bFolders = false)
    {
        std::vector<std::string> v;
        _CFolderEntry* p = tree().getFolder(sFolder, false);
        if (!p)
            return {"<no folder>"};
        if (bFolders)
            for (const auto& f : p->folders())
                v.push_back(f->getName());
        else
            for (const auto& f : p->files())
                v.push_back(f->getName());
        return v;
    }
    int64_t stat(size_t i) { return tree().root().getStatInfo()[i]; }
};

} // namespace

TEST(FolderTree, NormalisePath)
{
    const std::pair<const char*, const char*> kCases[] = {
        {"", ""},
        {"/", ""},
        {"a/b", "a/b"},
        {"\\a\\b\\", "a/b"},
        {"a//b///c", "a/b/c"},
        {"a/./b/../c", "a/c"},
        {"../../a", "a"},
        {"a/ /b", "a/b"},
        {" a / b ", " a / b "},
        {"a/b/..", "a"},
        {"./.", ""},
        {"a\\..\\..\\b", "b"},
        {"/a/b/", "a/b"},
        {"//a/b//", "a/b"},
        {"/a/./b/", "a/b"},
        {"/a/../", ""},
        {"/a\\b/", "a/b"},
        {"/ /a/", "a"},
        {"a/.b/..c", "a/.b/..c"},
        {"/...", "..."},
    };
    for (const auto& [pszIn, pszOut] : kCases)
        EXPECT_EQ(_CFolderTree::_normalizePath(pszIn), pszOut) << '"' << pszIn << '"';
}

// getFolder goes on from the folder it found last when the next path lies below it; a
// rename, move or removal on the way there must never leave it pointing at the old place.
TEST(FolderTree, TheFolderFoundLastNeverOutlivesItsPath)
{
    FolderTreeContainer c;
    ASSERT_NE(c.tree().getFolder("/a/b/c/", true), nullptr);
    ASSERT_NE(c.tree().getFolder("x", true), nullptr);
    _CFolderEntry* pC = c.tree().getFolder("a/b/c", false);
    ASSERT_NE(pC, nullptr);
    EXPECT_EQ(c.tree().getFolder("/a/b/c/", false), pC);
    EXPECT_EQ(c.tree().getFolder("a/b/c/../c", false), pC);
    ASSERT_NE(c.tree().getFolder("a/b/c/d", true), nullptr);
    EXPECT_EQ(c.tree().getFolder("a/b/c/d", false)->getParent(), pC);
    // A prefix of a name is not a parent.
    EXPECT_EQ(c.tree().getFolder("a/b/cd", false), nullptr);

    EXPECT_EQ(c.tree().setName("a/b", "B2"), 0);
    EXPECT_EQ(c.tree().getFolder("a/b/c", false), nullptr);
    EXPECT_EQ(c.tree().getFolder("a/B2/c", false), pC);
    ASSERT_NE(c.tree().moveEntry("a/B2", "x", -1), nullptr);
    EXPECT_EQ(c.tree().getFolder("a/B2/c/d", false), nullptr);
    EXPECT_EQ(c.tree().getFolder("x/B2/c", false), pC);
    ASSERT_TRUE(c.tree().removeFolder("x/B2"));
    EXPECT_EQ(c.tree().getFolder("x/B2/c", false), nullptr);
    EXPECT_EQ(c.tree().getFolder("x/B2/c/d", false), nullptr);
    EXPECT_NE(c.tree().getFolder("x", false), nullptr);
}

// Asked for a folder above the one found last (an item's parent, the folder of an item's
// files), getFolder goes up from there; the answers are those of a walk from the root, and
// a change on the way leaves nothing stale.
TEST(FolderTree, FoldersAboveTheOneFoundLastAreItsAncestors)
{
    FolderTreeContainer c;
    ASSERT_EQ(c.put("a/b/f.txt", "f"), 1);
    ASSERT_NE(c.tree().getFolder("a/bc", true), nullptr);
    _CFolderEntry* pD = c.tree().getFolder("a/b/c/d", true);
    ASSERT_NE(pD, nullptr);
    _CFolderEntry* pC = pD->getParent();
    _CFolderEntry* pB = pC->getParent();
    _CFolderEntry* pA = pB->getParent();
    const struct
    {
        const char* pszPath;
        _CFolderEntry* pExpected;
    } kCases[] = {
        {"a/b/c", pC},  {"/a/b/", pB}, {"a", pA},         {"//a//", pA}, {"a/b/c/d", pD},
        {"a/b/c/", pC}, {"A/B", pB},   {"a/bc", nullptr}, {"a/b/", pB},  {"", &c.tree().root()},
    };
    for (const auto& k : kCases) {
        ASSERT_NE(c.tree().getFolder("a/b/c/d", false), nullptr); // the deep one found last
        _CFolderEntry* p = c.tree().getFolder(k.pszPath, false);
        if (k.pExpected) {
            EXPECT_EQ(p, k.pExpected) << k.pszPath;
        } else { // "a/bc" is a folder of its own, not b
            EXPECT_NE(p, nullptr) << k.pszPath;
            EXPECT_NE(p, pB) << k.pszPath;
            EXPECT_EQ(p->getParent(), pA) << k.pszPath;
        }
    }
    // A file beside the deep folder's ancestors, by every spelling of its path.
    ASSERT_NE(c.tree().getFolder("a/b/c/d", false), nullptr);
    _CFileEntry* pF = c.tree().getFile("a/b/f.txt", false);
    ASSERT_NE(pF, nullptr);
    for (const char* psz : {"/a/b/f.txt", "a/b/./f.txt", "a\\b\\f.txt", "a/b/c/../f.txt", "A/b/F.TXT"}) {
        ASSERT_NE(c.tree().getFolder("a/b/c/d", false), nullptr);
        EXPECT_EQ(c.tree().getFile(psz, false), pF) << psz;
    }
    EXPECT_EQ(c.tree().getFile("a/b/c/d/f.txt", false), nullptr);
    // Renamed on the way: the old spelling finds nothing, the new one the same folders.
    ASSERT_NE(c.tree().getFolder("a/b/c/d", false), nullptr);
    EXPECT_EQ(c.tree().setName("a/b", "B2"), 0);
    EXPECT_EQ(c.tree().getFolder("a/b/c", false), nullptr);
    ASSERT_EQ(c.tree().getFolder("a/B2/c/d", false), pD);
    EXPECT_EQ(c.tree().getFolder("a/B2", false), pB);
    EXPECT_EQ(c.tree().getFolder("a/b", false), nullptr);
    ASSERT_NE(c.tree().moveEntry("a/B2/c", "a", -1), nullptr);
    EXPECT_EQ(c.tree().getFolder("a/B2/c", false), nullptr);
    ASSERT_EQ(c.tree().getFolder("a/c/d", false), pD);
    EXPECT_EQ(c.tree().getFolder("a/c", false), pC);
    EXPECT_EQ(c.tree().getFolder("a", false), pA);
}

// Each path, asked for right after the one before it, finds the folder a walk from the
// root finds: beside the folder found last, above it, in another branch, through a name it
// only begins with, in other letter case, or through "..".
TEST(FolderTree, TheFolderFoundLastLeadsOnlyToItsOwnBranch)
{
    FolderTreeContainer c;
    for (const char* psz : {"a/b/c", "a/b/d", "a/bc/e", "a/x", "ab/c", "b"})
        ASSERT_NE(c.tree().getFolder(psz, true), nullptr) << psz;
    // The folder of a clean path, found name by name from the root without getFolder.
    auto fnWalk = [&](const std::string& sPath) -> _CFolderEntry* {
        _CFolderEntry* p = &c.tree().root();
        size_t i = 0;
        while (p && i <= sPath.size()) {
            const size_t j = std::min(sPath.find('/', i), sPath.size());
            p = p->findFolder(sPath.substr(i, j - i));
            i = j + 1;
        }
        return p;
    };
    const struct
    {
        const char* pszAsk;
        const char* pszFound; // null: no such folder
    } kSteps[] = {
        {"a/b/c", "a/b/c"}, {"a/b/d", "a/b/d"},   {"/a/b/c/", "a/b/c"},    {"a/b", "a/b"},
        {"a/b/c", "a/b/c"}, {"a/bc/e", "a/bc/e"}, {"a/b/c", "a/b/c"},      {"a/x", "a/x"},
        {"a/b/c", "a/b/c"}, {"ab/c", "ab/c"},     {"a/b/c", "a/b/c"},      {"a", "a"},
        {"a/b/c", "a/b/c"}, {"A/B/D", "a/b/d"},   {"a/b/d/../c", "a/b/c"}, {"a/b/cd", nullptr},
        {"a/b/c", "a/b/c"}, {"a/b/c/x", nullptr}, {"a/b/c", "a/b/c"},      {"a/b\\d", "a/b/d"},
        {"a/b/c", "a/b/c"}, {"a/./x", "a/x"},     {"a/b/c", "a/b/c"},      {"b", "b"},
        {"a/b/c", "a/b/c"}, {"a//b/d", "a/b/d"},  {"a/bc/e", "a/bc/e"},    {"a/b", "a/b"},
        {"ab/c", "ab/c"},   {"a", "a"},
    };
    for (const auto& x : kSteps) {
        _CFolderEntry* pWant = x.pszFound ? fnWalk(x.pszFound) : nullptr;
        if (x.pszFound)
            ASSERT_NE(pWant, nullptr) << x.pszFound;
        EXPECT_EQ(c.tree().getFolder(x.pszAsk, false), pWant) << x.pszAsk;
    }
    // Created beside the folder found last, a folder counts in its own parent.
    ASSERT_NE(c.tree().getFolder("a/b/c", false), nullptr);
    _CFolderEntry* pNew = c.tree().getFolder("a/b/n", true);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->getParent(), fnWalk("a/b"));
    EXPECT_EQ(c.names("a/b", true), (std::vector<std::string>{"c", "d", "n"}));
}

TEST(FolderTree, CreateFoldersOnThePathAndCountThem)
{
    FolderTreeContainer c;
    _CFolderEntry* p = c.tree().getFolder("a/./b/../c", true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getName(), "c");
    EXPECT_EQ(c.names("", true), (std::vector<std::string>{"a"}));
    EXPECT_EQ(c.names("a", true), (std::vector<std::string>{"c"}));
    EXPECT_EQ(c.stat(_CFolderEntry::statCountOfFolders), 2);
    EXPECT_TRUE(c.tree().root().isDirty());
    EXPECT_TRUE(c.tree().getFolder("a", false)->isDirty());
}

TEST(FolderTree, NamesIgnoreAsciiCaseOnly)
{
    FolderTreeContainer c;
    ASSERT_EQ(c.put("a/X.TXT", "x"), 1);
    EXPECT_NE(c.tree().getFile("A/x.txt", false), nullptr);
    EXPECT_EQ(c.tree().getFile("A/x.txt", false), c.tree().getFile("a/X.TXT", false));
    // A file and a folder never share a name, whatever the case.
    ASSERT_NE(c.tree().getFolder("dir", true), nullptr);
    EXPECT_EQ(c.tree().getFile("DIR", true), nullptr);
    ASSERT_NE(c.tree().getFile("file", true), nullptr);
    EXPECT_EQ(c.tree().getFolder("FILE", true), nullptr);
    // Bytes above 127 are not folded.
    ASSERT_NE(c.tree().getFile("\xC3\xA4", true), nullptr);
    EXPECT_EQ(c.tree().getFile("\xC3\x84", false), nullptr);
    for (const char* psz : {"a:b", "a*b", "q?", "\"x\"", "<", ">", "|"}) {
        EXPECT_EQ(c.tree().getFile(psz, true), nullptr) << psz;
        EXPECT_EQ(c.tree().getFolder(std::string("ok/") + psz, true), nullptr) << psz;
        EXPECT_EQ(c.tree().setName("file", psz), -61) << psz;
    }
    // The last name of every path is checked, whatever the path before it named.
    ASSERT_NE(c.tree().getFolder("dir/sub", true), nullptr);
    const struct
    {
        const char* pszPath;
        bool bFound;
    } kSteps[] = {
        {"dir/n.txt", true},   {"dir/sub/n.txt", true}, {"dir/a:b", false},    {"dir/sub/a:b", false},
        {"dir/N.TXT", true},   {"dir/sub/n.txt", true}, {"dir/sub/..", false}, {"dir/n.txt", true},
        {"dir/sub/q?", false}, {"dir/sub/N.txt", true}, {"dir/sub/<", false},  {"dir/sub/n.txt/", true},
    };
    for (const auto& k : kSteps)
        EXPECT_EQ(c.tree().getFile(k.pszPath, true) != nullptr, k.bFound) << k.pszPath;
    EXPECT_EQ(c.names("dir"), (std::vector<std::string>{"n.txt"}));
    EXPECT_EQ(c.names("dir/sub"), (std::vector<std::string>{"n.txt"}));
    EXPECT_NE(c.tree().getFile("dir/n.txt", false), c.tree().getFile("dir/sub/n.txt", false));
    // "." and ".." can never be reached through a path, so nothing gets those names.
    const std::string s = "x";
    _CMemFile xView(s.data(), 1);
    EXPECT_EQ(c.tree().streamIn("dir/..", &xView, -1), -1);
    EXPECT_EQ(c.tree().setName("file", "."), -61);
}

TEST(FolderTree, SetName)
{
    FolderTreeContainer c;
    ASSERT_EQ(c.put("a/readme", "r"), 1);
    ASSERT_EQ(c.put("a/other", "o"), 1);
    struct Case
    {
        const char* pszPath;
        const char* pszName;
        int iResult;
    };
    const Case kCases[] = {{"a/readme", "README", 0}, {"a/README", "README", 1},
                           {"a/readme", "other", -4}, {"a/readme", "OTHER", -4},
                           {"a/missing", "x", -3},    {"", "x", -62},
                           {"a/readme", "", -61},     {"a", "b", 0}};
    for (const Case& k : kCases)
        EXPECT_EQ(c.tree().setName(k.pszPath, k.pszName), k.iResult) << k.pszPath << " -> " << k.pszName;
    EXPECT_EQ(c.names("b"), (std::vector<std::string>{"README", "other"}));
    EXPECT_EQ(c.get("b/readme"), "r");
}

// Large folders find names through an index kept in step with the lists: the same steps
// give the same answers in a folder of a few entries and in one of hundreds, before and
// after a reopen, and with clashing names written without checks.
TEST(FolderTree, LargeFoldersFindNamesAsSmallOnesDo)
{
    for (int nPad : {3, 300}) {
        SCOPED_TRACE(nPad);
        FolderTreeContainer c;
        for (int i = 0; i < nPad; ++i) {
            ASSERT_EQ(c.put("d/pad" + std::to_string(i), "p"), 1);
            ASSERT_NE(c.tree().getFolder("d/sub" + std::to_string(i), true), nullptr);
        }
        ASSERT_EQ(c.put("d/Readme.TXT", "r"), 1);
        EXPECT_EQ(c.tree().getFile("d/README.txt", false), c.tree().getFile("d/Readme.TXT", false));
        EXPECT_EQ(c.tree().getFolder("d/readme.txt", true), nullptr);
        ASSERT_NE(c.tree().getFolder("d/Notes", true), nullptr);
        EXPECT_EQ(c.tree().getFile("d/NOTES", true), nullptr);
        EXPECT_EQ(c.tree().getFile("d/SUB1", true), nullptr);

        // renames: another name, a change of case only, a folder, a name taken
        EXPECT_EQ(c.tree().setName("d/readme.txt", "Guide.txt"), 0);
        EXPECT_EQ(c.tree().getFile("d/readme.txt", false), nullptr);
        EXPECT_EQ(c.tree().setName("d/guide.txt", "GUIDE.txt"), 0);
        EXPECT_EQ(c.get("d/Guide.TXT"), "r");
        EXPECT_EQ(c.tree().setName("d/notes", "Book"), 0);
        EXPECT_EQ(c.tree().getFolder("d/notes", false), nullptr);
        EXPECT_NE(c.tree().getFolder("d/BOOK", false), nullptr);
        EXPECT_EQ(c.tree().setName("d/book", "guide.TXT"), -4);
        EXPECT_EQ(c.tree().setName("d/pad2", "SUB2"), -4);

        // moves out and back, removals, a name used again
        ASSERT_NE(c.tree().getFolder("e", true), nullptr);
        ASSERT_NE(c.tree().moveEntry("d/guide.txt", "e", -1), nullptr);
        EXPECT_EQ(c.tree().getFile("d/guide.txt", false), nullptr);
        EXPECT_EQ(c.get("e/guide.txt"), "r");
        ASSERT_NE(c.tree().moveEntry("d/book", "e", 0), nullptr);
        EXPECT_EQ(c.tree().getFolder("d/Book", false), nullptr);
        ASSERT_NE(c.tree().moveEntry("e/GUIDE.txt", "d", 0), nullptr);
        ASSERT_NE(c.tree().moveEntry("e/BOOK", "d", 0), nullptr);
        EXPECT_EQ(c.get("d/guide.txt"), "r");
        EXPECT_NE(c.tree().getFolder("d/book", false), nullptr);
        ASSERT_TRUE(c.tree().removeFile("d/GUIDE.TXT"));
        ASSERT_TRUE(c.tree().removeFolder("d/BOOK"));
        EXPECT_EQ(c.tree().getFile("d/guide.txt", false), nullptr);
        EXPECT_EQ(c.tree().getFolder("d/book", false), nullptr);
        ASSERT_EQ(c.put("d/guide.txt", "new"), 3);
        ASSERT_GE(c.xStg.commit(), 0);

        _CStructStroage xReopened;
        ASSERT_EQ(xReopened.open(&c.xStream, false, 0, nullptr, nullptr), 0);
        _CFolderTree& t = *xReopened.tree();
        ASSERT_NE(t.getFile("D/GUIDE.TXT", false), nullptr);
        EXPECT_EQ(t.getFile("D/GUIDE.TXT", false)->getName(), "guide.txt");
        EXPECT_NE(t.getFile("d/PAD" + std::to_string(nPad - 1), false), nullptr);
        EXPECT_NE(t.getFolder("d/Sub0", false), nullptr);
        EXPECT_EQ(t.getFolder("d/book", false), nullptr);

        // Clashing names (no checks): the first in list order is found, as by a scan.
        _CFolderEntry* d = t.getFolder("d", false);
        _CFileEntry* pFirst = d->_newFile("Twin");
        _CFileEntry* pSecond = d->_newFile("TWIN");
        EXPECT_EQ(d->findFile("twin"), pFirst);
        EXPECT_EQ(d->indexOfFile("TWIN", true), d->indexOf(pSecond));
        EXPECT_EQ(d->indexOfFile("twin", true), -1);
        EXPECT_EQ(d->setFilePos("TWIN", 0), 0); // moves pFirst to the front
        EXPECT_EQ(d->files().front().get(), pFirst);
        ASSERT_TRUE(d->_removeFile(pFirst));
        EXPECT_EQ(d->findFile("twin"), pSecond);
        EXPECT_TRUE(d->hasName("tWiN"));
        // The clash gone, the one left is found by either case rule; made again by a new
        // entry or by a rename, it is seen again, and gone again when one of the two goes.
        EXPECT_EQ(d->indexOfFile("TWIN", true), d->indexOf(pSecond));
        EXPECT_EQ(d->indexOfFile("twin", true), -1);
        _CFileEntry* pThird = d->_newFile("twin");
        EXPECT_EQ(d->findFile("TwIn"), pSecond);
        EXPECT_EQ(d->indexOfFile("twin", true), d->indexOf(pThird));
        ASSERT_TRUE(d->_removeFile(pSecond));
        EXPECT_EQ(d->findFile("TWIN"), pThird);
        EXPECT_EQ(d->indexOfFile("TWIN", true), -1);
        _CFileEntry* pFourth = d->_newFile("solo");
        ASSERT_EQ(pFourth->_setName("TWIN"), 0);
        EXPECT_EQ(d->findFile("twin"), pThird);
        EXPECT_EQ(d->indexOfFile("TWIN", true), d->indexOf(pFourth));
        EXPECT_EQ(d->findFile("solo"), nullptr);
        ASSERT_TRUE(d->_removeFile(pThird));
        EXPECT_EQ(d->findFile("twin"), pFourth);
        EXPECT_EQ(d->indexOfFile("twin", true), -1);
    }
}

TEST(FolderTree, MoveGivesUniqueNames)
{
    FolderTreeContainer c;
    for (const char* psz :
         {"a/readme.txt", "a/readme", "a/.txt", "b/README.TXT", "b/README", "b/.TXT", "b/readme_0.txt"})
        ASSERT_EQ(c.put(psz, psz), (long long)strlen(psz));
    ASSERT_NE(c.tree().moveEntry("a/readme.txt", "b", -1), nullptr);
    ASSERT_NE(c.tree().moveEntry("a/readme", "b", -1), nullptr);
    ASSERT_NE(c.tree().moveEntry("a/.txt", "b", -1), nullptr);
    EXPECT_EQ(c.names("b"), (std::vector<std::string>{"README.TXT", "README", ".TXT", "readme_0.txt",
                                                      "readme_1.txt", "readme_0", "file_0.txt"}));
    EXPECT_EQ(c.get("b/readme_1.txt"), "a/readme.txt");
    EXPECT_EQ(c.names("a"), std::vector<std::string>{});
    // A folder moved next to a file of its name becomes the first free number.
    ASSERT_NE(c.tree().getFolder("x/f", true), nullptr);
    ASSERT_EQ(c.put("y/f", "file"), 4);
    ASSERT_EQ(c.put("y/0", "zero"), 4);
    _CFileEntry* p = c.tree().moveEntry("x/f", "y", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getName(), "1"); // "0" is a file there
    EXPECT_EQ(c.names("y", true), (std::vector<std::string>{"1"}));
}

TEST(FolderTree, MoveFolderIntoItselfOrBelowIsRefused)
{
    FolderTreeContainer c;
    ASSERT_EQ(c.put("p/q/r/file", "data"), 4);
    EXPECT_EQ(c.tree().moveEntry("p", "p", 0), nullptr);
    EXPECT_EQ(c.tree().moveEntry("p", "p/q", 0), nullptr);
    EXPECT_EQ(c.tree().moveEntry("p", "P/Q/R", 0), nullptr);
    EXPECT_EQ(c.tree().moveEntry("p/q", "p/q/r", 0), nullptr);
    EXPECT_EQ(c.get("p/q/r/file"), "data");
    // Within its own parent a move is a reorder; up the tree it is fine.
    EXPECT_NE(c.tree().moveEntry("p/q/r", "p", 0), nullptr);
    EXPECT_EQ(c.get("p/r/file"), "data");
    EXPECT_EQ(c.tree().moveEntry("", "p", 0), nullptr); // the root
}

TEST(FolderTree, ReorderFilesAndFolders)
{
    struct Case
    {
        long nPosition;
        std::vector<std::string> vExpected;
        int iIndex;
    };
    const Case kCases[] = {{5, {"b", "c", "a"}, 2},
                           {1, {"b", "a", "c"}, 1},
                           {-1, {"b", "c", "a"}, 2},
                           {0, {"a", "b", "c"}, 0},
                           {2, {"b", "c", "a"}, 2}};
    for (const Case& k : kCases) {
        FolderTreeContainer c;
        for (const char* psz : {"a", "b", "c"})
            ASSERT_EQ(c.put(std::string("d/") + psz, psz), 1);
        _CFolderEntry* d = c.tree().getFolder("d", false);
        EXPECT_EQ(d->setFilePos("A", k.nPosition), k.iIndex) << k.nPosition;
        EXPECT_EQ(c.names("d"), k.vExpected) << k.nPosition;
        EXPECT_EQ(d->setFilePos("zz", 0), -1);
    }
}

// The root's counters equal a recount of the tree after every kind of change, and stay so
// across commits and a reopen.
TEST(FolderTree, CountersFollowAddRemoveAndMove)
{
    auto recount = [](_CFolderEntry& f, int64_t a[6], bool bSelf, auto& self) -> void {
        for (const auto& p : f.files()) {
            a[0] += 1;
            a[2] += p->m_nFileSize;
            a[3] += p->m_nPackSize;
        }
        if (bSelf) {
            a[4] += f.m_nFileSize;
            a[5] += f.m_nPackSize;
        }
        for (const auto& p : f.folders()) {
            a[1] += 1;
            self(*p, a, true, self);
        }
    };
    auto check = [&](FolderTreeContainer& c, const char* pszWhen) {
        int64_t a[6] = {};
        recount(c.tree().root(), a, true, recount);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(c.stat(i), a[i]) << pszWhen << ", counter " << i;
    };
    FolderTreeContainer c;
    for (int i = 0; i < 30; ++i)
        ASSERT_GT(c.put("t" + std::to_string(i % 3) + "/u" + std::to_string(i % 2) + "/f" + std::to_string(i),
                        std::string(size_t(100 + i * 10), char('a' + i % 26))),
                  0);
    check(c, "after adding");
    ASSERT_GE(c.xStg.commit(), 0);
    check(c, "after the first commit");
    ASSERT_NE(c.tree().moveEntry("t1/u0", "t2", 0), nullptr);
    ASSERT_NE(c.tree().moveEntry("t0/u1/f3", "", 0), nullptr);
    check(c, "after moves");
    ASSERT_TRUE(c.tree().removeFolder("t2"));
    ASSERT_TRUE(c.tree().removeFile("t0/u0/f0"));
    check(c, "after removals");
    ASSERT_GE(c.xStg.commit(), 0);
    check(c, "after the second commit");
    _CStructStroage xReopened;
    ASSERT_EQ(xReopened.open(&c.xStream, false, 0, nullptr, nullptr), 0);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(xReopened.tree()->root().getStatInfo()[i], c.stat(i)) << "reopened, counter " << i;
}

TEST(FolderTree, CommitOfAnUntouchedTreeWritesNothing)
{
    FolderTreeContainer c;
    ASSERT_EQ(c.put("a/b", "x"), 1);
    ASSERT_EQ(c.xStg.commit(), 0);
    const std::string sBefore(reinterpret_cast<const char*>(c.xStream.getData()),
                              size_t(c.xStream.getStoredLength()));
    EXPECT_EQ(c.tree()._commitChanges(), 1);
    EXPECT_EQ(c.xStg.commit(), 1);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(c.xStream.getData()), size_t(c.xStream.getStoredLength())),
        sBefore);
    // Emptying the root frees its table, and the descriptor still goes out.
    ASSERT_TRUE(c.tree().removeFolder("a"));
    ASSERT_EQ(c.xStg.commit(), 0);
    _CStructStroage xReopened;
    ASSERT_EQ(xReopened.open(&c.xStream, false, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(xReopened.tree()->root().folders().empty());
    EXPECT_TRUE(xReopened.tree()->root().m_vExtents.empty());
}

// A stored digest with an access-check algorithm other than 127 is refused at open.
TEST(FolderTree, DigestWithoutAuthAlgorithmFailsOpen)
{
    _CMemFile xStream;
    {
        _CStructStroage xStg;
        ASSERT_EQ(xStg.open(&xStream, false, 0, nullptr, nullptr), 0);
        _CFtDescriptor xDesc;
        xDesc.m_nAuthDigest = 0x1234;
        ASSERT_TRUE(_CFolderTree::_commitDescriptor(xStg.storage(), xDesc));
        ASSERT_EQ(xStg.storage()->_commit(), 0);
    }
    _CStructStroage xStg;
    EXPECT_EQ(xStg.open(&xStream, false, 0, nullptr, nullptr), -23);
    EXPECT_EQ(xStg.storage(), nullptr);
}
