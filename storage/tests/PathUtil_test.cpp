// Path splitting and joining, text splitting and trimming.
#include "storage/PathBase.h"
#include "storage/StdStringUtil.h"
#include "storage/TextSplitter.h"

#include <gtest/gtest.h>

// The constructor turns both slash kinds into the chosen separator, even one that is neither, as
// '|' shows. With the trailing flag set, a run at the end becomes a single separator, so a/b
// followed by two backslashes gives "a/b/", while empty text stays empty.
TEST(PathUtil, InitUnifiesSeparators)
{
    struct Row
    {
        const char* pszIn;
        char cSep;
        bool bTrailing;
        const char* pszExpect;
    };
    const Row aRows[] = {
        {"a\\b/c", '/', false, "a/b/c"}, {"a\\b/c", '/', true, "a/b/c/"},    {"", '/', true, ""},
        {"a/b\\\\", '/', true, "a/b/"},  {"a/b\\c", '\\', false, "a\\b\\c"}, {"a/b\\c", '|', false, "a|b|c"},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pszIn);
        EXPECT_EQ(_CPathBase(r.pszIn, r.cSep, r.bTrailing, true).getPath(), r.pszExpect);
    }
}

TEST(PathUtil, Parts)
{
    struct Row
    {
        const char* pszPath;
        // A colon ends the directory just as a separator does: "C:name" gives "C:" here and "C:/"
        // when the trailing separator is forced. An empty directory stays empty either way.
        const char* pszDir; // without forcing a trailing separator
        const char* pszDirTrailing;
        const char* pszLeaf;
        const char* pszTitle;
        const char* pszExt;
        const char* pszExtDot;
    };
    // The last dot splits title from extension, so "file.tar.gz" gives "file.tar" and "gz", and
    // ".profile" has an empty title. A dot with nothing after it leaves both extension forms
    // empty. A path ending in a separator yields empty parts throughout, the directory included.
    const Row aRows[] = {
        {"dir/sub/file.tar.gz", "dir/sub/", "dir/sub/", "file.tar.gz", "file.tar", "gz", ".gz"},
        {"C:name", "C:", "C:/", "name", "name", "", ""},
        {"readme", "", "", "readme", "readme", "", ""},
        {".profile", "", "", ".profile", "", "profile", ".profile"},
        {"dir/", "", "", "", "", "", ""},
        {"a/b.", "a/", "a/", "b.", "b", "", ""},
        {"", "", "", "", "", "", ""},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pszPath);
        const _CPathBase p(r.pszPath, '/', false, true);
        EXPECT_EQ(p.getDirectory(false), r.pszDir);
        EXPECT_EQ(p.getDirectory(true), r.pszDirTrailing);
        EXPECT_EQ(p.getLeafName(), r.pszLeaf);
        EXPECT_EQ(p.getTitle(), r.pszTitle);
        EXPECT_EQ(p.getExtensionName(false), r.pszExt);
        EXPECT_EQ(p.getExtensionName(true), r.pszExtDot);
    }
}

TEST(PathUtil, Append)
{
    struct Row
    {
        const char* pszBase;
        const char* pszOther;
        const char* pszExpect;
    };
    // The seam gets exactly one separator however many either side brings, and none when one side
    // is empty.
    const Row aRows[] = {
        {"a//", "b/c", "a/b/c"}, {"a", "/b", "a/b"}, {"", "x", "x"}, {"a", "", "a"}, {"a\\", "\\\\b", "a/b"},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(std::string(r.pszBase) + " + " + r.pszOther);
        _CPathBase p(r.pszBase, '/', false, true);
        EXPECT_EQ(p._append(_CPathBase(r.pszOther, '/', false, true)).getPath(), r.pszExpect);
        _CPathBase q(r.pszBase, '/', false, true);
        EXPECT_EQ(q.append(r.pszOther).getPath(), r.pszExpect);
    }
    // An empty path takes the other's text unconverted and reports its separator, so the backslash
    // survives.
    _CPathBase empty;
    empty._append(_CPathBase("x\\y", '\\', false, false));
    EXPECT_EQ(empty.getPath(), "x\\y");
    EXPECT_EQ(empty.getSeparator(), '\\');
    EXPECT_FALSE(empty.getFlag());
}

TEST(PathUtil, SlashHelpers)
{
    EXPECT_EQ(_CPathBase::__replace("a.b.c", '.', '-'), "a-b-c");
    EXPECT_EQ(_CPathBase::__ensure_trailing_slash("", '/'), "");
    EXPECT_EQ(_CPathBase::__ensure_trailing_slash("a\\/", '/'), "a/");
    EXPECT_EQ(_CPathBase::__remove_trailing_slash("a/\\/"), "a");
    EXPECT_EQ(_CPathBase::__remove_leading_slash("\\/a/"), "a/");
}

TEST(PathUtil, SplitPackJoin)
{
    struct Row
    {
        const char* pszText;
        std::vector<std::string> vParts;
    };
    // Leading and doubled separators produce empty parts, but a trailing one does not: "a/b/" has
    // two parts. Blanks inside parts are kept.
    const Row aRows[] = {
        {"a/b/", {"a", "b"}},           {"/a", {"", "a"}}, {"", {}}, {"a//b", {"a", "", "b"}},
        {" a / /b", {" a ", " ", "b"}},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pszText);
        EXPECT_EQ(_CTextSplitter(r.pszText, '/').parts(), r.vParts);
    }

    _CTextSplitter t(" a / /b", '/');
    // Packing drops the blank middle part, going from three parts to two, and leaves the spaces of
    // " a " alone.
    EXPECT_EQ(t.pack(), -1);
    EXPECT_EQ(t.parts(), (std::vector<std::string>{" a ", "b"}));
    EXPECT_EQ(t.toString(), " a /b");
    EXPECT_EQ(t.toString(", "), " a , b");

    _CTextSplitter u;
    u._split("x::y", "::");
    EXPECT_EQ(u.parts(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(u.toString(), "x::y");
    // An empty separator splits nothing, so the whole text becomes one part.
    u._split("x::y", "");
    EXPECT_EQ(u.parts(), std::vector<std::string>{"x::y"});
}

TEST(PathUtil, Trim)
{
    EXPECT_EQ(_CStdStringUtil("\t x \n").trim(), "x");
    // Byte 0xA0 is no blank to trim, so bytes above ASCII survive.
    EXPECT_EQ(_CStdStringUtil("x\xA0").trim(), "x\xA0");
    // The explicit length keeps the leading NUL in the string; trimming leaves it there, although
    // \x01 below is removed.
    EXPECT_EQ(_CStdStringUtil(std::string("\0x", 2)).trim(), std::string("\0x", 2));
    EXPECT_EQ(_CStdStringUtil::_trim_left("\x01\x20y "), "y ");
    EXPECT_EQ(_CStdStringUtil::_trim_right(" y\x1f"), " y");
    EXPECT_TRUE(_CTextSplitter::_CPredBlankLine()(" \t"));
    EXPECT_FALSE(_CTextSplitter::_CPredBlankLine()(" .\t"));
}
