// Path algebra: one table of path operations with their expected results.
#include "core/LocalFile.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace {

using S = QString;

// Test texts go through UTF-8, so a row may hold any character. An empty literal gives an empty
// QString and S() a null one; QString compares the two as equal, so an expected "" accepts either.
S q(const char* psz)
{
    return QString::fromUtf8(psz);
}

// Holds the call itself, not its result, so operations with different parameters and defaults fit
// one table. A call runs when the loop reaches its row.
struct LocalPathCase
{
    const char* pszWhat;
    std::function<QString()> fn;
    const char* pszExpected;
};

TEST(LocalFile, StringOperationsTable)
{
    using F = _CLocalFile;
    // Passed as the slash to add where none is present. One that is already there stays even if it
    // is of the other kind: \abc is returned unchanged, and a\/ shrinks to a\, keeping the one
    // next to the name.
    const QChar sl = QLatin1Char('/');
    // An extension starts at the last dot of the last path part: b.tar.gz splits into b.tar and
    // gz, while the dot in a.b/c belongs to a folder and gives none. For .profile the title is the
    // whole name and the extension is profile, so the two do not add up to the name.
    // qualifyFilePath drops inner . parts and doubled slashes but keeps a leading ./, any .. and
    // exactly two leading slashes, as in //srv/share; three become one. changeRoot gives an empty
    // text for a path outside the old root or equal to it.
    const LocalPathCase vCases[] = {
        {"concatenate a/ /b", [] { return F::concatenate(q("a/"), q("/b")); }, "a/b"},
        {"concatenate '' x", [] { return F::concatenate(S(), q("x")); }, "/x"},
        {"concatenate a ''", [] { return F::concatenate(q("a"), S()); }, "a/"},
        {"concatenate a\\ \\b", [] { return F::concatenate(q("a\\"), q("\\b")); }, "a/b"},
        {"concatenate keeps inner", [] { return F::concatenate(q("a\\x//"), q("//y\\z")); }, "a\\x/y\\z"},
        {"dirOf /a", [] { return F::dirOf(q("/a")); }, ""},
        {"dirOf /a with", [] { return F::dirOf(q("/a"), true); }, "/"},
        {"dirOf a\\b\\c", [] { return F::dirOf(q("a\\b\\c")); }, "a/b"},
        {"dirOf a\\b\\c with", [] { return F::dirOf(q("a\\b\\c"), true); }, "a/b/"},
        {"dirOf no sep", [] { return F::dirOf(q("abc"), true); }, ""},
        {"parentOf a/b/", [] { return F::parentOf(q("a/b/")); }, "a"},
        {"parentOf /a", [] { return F::parentOf(q("/a")); }, ""},
        {"parentOf a", [] { return F::parentOf(q("a")); }, ""},
        {"parentOf a//b", [] { return F::parentOf(q("a//b")); }, "a"},
        {"leafOf a/b/", [] { return F::leafOf(q("a/b/")); }, ""},
        {"leafOf a\\b", [] { return F::leafOf(q("a\\b")); }, "b"},
        {"leafOf plain", [] { return F::leafOf(q("abc")); }, "abc"},
        {"titleOf x/b.tar.gz", [] { return F::titleOf(q("x/b.tar.gz")); }, "b.tar"},
        {"titleOf x/.profile", [] { return F::titleOf(q("x/.profile")); }, ".profile"},
        {"titleOf empty", [] { return F::titleOf(S()); }, ""},
        {"extOf x/b.tar.gz", [] { return F::extOf(q("x/b.tar.gz")); }, "gz"},
        {"extOf with dot", [] { return F::extOf(q("x/b.tar.gz"), true); }, ".gz"},
        {"extOf a.b/c", [] { return F::extOf(q("a.b/c")); }, ""},
        {"extOf x.", [] { return F::extOf(q("x.")); }, ""},
        {"extOf x. with dot", [] { return F::extOf(q("x."), true); }, "."},
        {"extOf .profile", [] { return F::extOf(q("x/.profile")); }, "profile"},
        {"extOf keeps case", [] { return F::extOf(q("A.HTM")); }, "HTM"},
        {"qualify a//b/./c/", [] { return F::qualifyFilePath(q("a//b/./c/")); }, "a/b/c/"},
        {"qualify ./a", [] { return F::qualifyFilePath(q("./a")); }, "./a"},
        {"qualify a/../b", [] { return F::qualifyFilePath(q("a/../b")); }, "a/../b"},
        {"qualify share", [] { return F::qualifyFilePath(q("\\\\srv\\share")); }, "//srv/share"},
        {"qualify ///", [] { return F::qualifyFilePath(q("///")); }, "/"},
        {"qualify empty", [] { return F::qualifyFilePath(S()); }, ""},
        {"qualify ./x/./y", [] { return F::qualifyFilePath(q("./x/./y")); }, "./x/y"},
        {"qualify to \\", [] { return F::qualifyFilePath(q("/a/b/"), QLatin1Char('\\')); }, "\\a\\b\\"},
        {"qualify to :", [] { return F::qualifyFilePath(q("a\\b/c"), QLatin1Char(':')); }, "a:b:c"},
        {"changeRoot below", [] { return F::changeRoot(q("/a/b/c.txt"), q("/a"), q("/x/y")); },
         "/x/y/b/c.txt"},
        {"changeRoot itself", [] { return F::changeRoot(q("/a/b"), q("/a/b"), q("/c")); }, ""},
        {"changeRoot itself with /", [] { return F::changeRoot(q("/a/b/"), q("/a/b"), q("/c")); }, "/c/"},
        {"changeRoot outside", [] { return F::changeRoot(q("/q/b"), q("/a"), q("/c")); }, ""},
        {"changeRoot keeps trailing", [] { return F::changeRoot(q("/a/b/"), q("/a"), q("/c")); }, "/c/b/"},
        {"changeExtension md", [] { return F::changeExtension(q("a/b.txt"), q("md")); }, "a/b.md"},
        {"changeExtension .md", [] { return F::changeExtension(q("a/b.txt"), q(".md")); }, "a/b.md"},
        {"changeExtension none", [] { return F::changeExtension(q("a/b.txt"), S()); }, "a/b"},
        {"changeExtension bare", [] { return F::changeExtension(q("b.txt"), q("md")); }, "b.md"},
        {"changeExtension backslash", [] { return F::changeExtension(q("a\\b.txt"), q("md")); }, "a/b.md"},
        {"changeExtension folder", [] { return F::changeExtension(q("a/"), q("md")); }, ""},
        {"relativePath", [] { return F::relativePath(q("/a/b/c"), q("/a")); }, "b/c"},
        {"relativePath base /", [] { return F::relativePath(q("/a/b/c"), q("/a/")); }, "b/c"},
        {"relativePath equal", [] { return F::relativePath(q("/a"), q("/a")); }, ""},
        {"relativePath equal /", [] { return F::relativePath(q("/a/"), q("/a")); }, ""},
        {"relativePath case", [] { return F::relativePath(q("/A/b"), q("/a")); }, ""},
        {"relativePath backslashes", [] { return F::relativePath(q("C:\\x\\y"), q("C:\\x")); }, "y"},
        {"ensureLeading abc", [=] { return F::ensureLeadingSlash(q("abc"), sl); }, "/abc"},
        {"ensureLeading \\abc", [=] { return F::ensureLeadingSlash(q("\\abc"), sl); }, "\\abc"},
        {"ensureLeading //abc", [=] { return F::ensureLeadingSlash(q("//abc"), sl); }, "/abc"},
        {"ensureLeading empty", [=] { return F::ensureLeadingSlash(S(), sl); }, "/"},
        {"ensureLeading ///", [=] { return F::ensureLeadingSlash(q("///"), sl); }, "/"},
        {"ensureTrailing a//", [=] { return F::ensureTrailingSlash(q("a//"), sl); }, "a/"},
        {"ensureTrailing a", [=] { return F::ensureTrailingSlash(q("a"), QLatin1Char('\\')); }, "a\\"},
        {"ensureTrailing a\\/", [=] { return F::ensureTrailingSlash(q("a\\/"), sl); }, "a\\"},
        {"eliminateBegining", [] { return F::eliminateBeginingSlashes(q("\\//a/")); }, "a/"},
        {"eliminateTrailing", [] { return F::eliminateTrailingSlashes(q("/a\\//")); }, "/a"},
    };
    // A mismatch is reported and the loop goes on, so one run shows each failing row. The label is
    // needed because all rows fail at the same source line.
    for (const LocalPathCase& c : vCases)
        EXPECT_EQ(c.fn(), q(c.pszExpected)) << c.pszWhat;
}

// The relations share one signature, so a row needs only the function and its two paths. The paths
// are passed in the order A, B: A is the upper path for ancestor, parent and contains, and the
// lower one for child and descendant.
struct RelationCase
{
    const char* pszWhat;
    // A plain function pointer fits because the relations are static members. The type must match
    // exactly: adding a parameter to one of them, even one with a default, stops this table from
    // compiling.
    bool (*fn)(const QString&, const QString&);
    const char* pszA;
    const char* pszB;
    bool bExpected;
};

TEST(LocalFile, RelationsTable)
{
    using F = _CLocalFile;
    // Paths are compared part by part, not as text, so /a/b is no ancestor of /a/bc. Outer and
    // doubled slashes and inner . parts do not count: a\b is the parent of /a/b//c/. Case does
    // count, a leading ./ makes ./a differ from a, and .. is not resolved, so /a/../b is not /b.
    // Two empty paths are not equivalent, though / and // are. Ancestor and parent are false for a
    // path and itself, where contains is true; parent also demands exactly one level between the
    // two.
    const RelationCase vCases[] = {
        {"equiv case", &F::isEquivalent, "/A/b", "/a/b", false},
        {"equiv slashes", &F::isEquivalent, "/a/b/", "a/b", true},
        {"equiv roots", &F::isEquivalent, "/", "//", true},
        {"equiv empty", &F::isEquivalent, "", "", false},
        {"equiv dot", &F::isEquivalent, "/a/./b", "/a/b", true},
        {"ancestor deep", &F::isAncestorOf, "/a", "/a/b/c", true},
        {"ancestor prefix only", &F::isAncestorOf, "/a/b", "/a/bc", false},
        {"ancestor itself", &F::isAncestorOf, "/a", "/a", false},
        {"ancestor root", &F::isAncestorOf, "/", "/x", true},
        {"ancestor backslash", &F::isAncestorOf, "\\a", "/a/b", true},
        {"ancestor longer", &F::isAncestorOf, "/a/b/c", "/a/b", false},
        {"ancestor dots inside", &F::isAncestorOf, "/a/./", "/a/b/.", true},
        {"equiv leading dot kept", &F::isEquivalent, "./a", "a", false},
        {"equiv leading dot", &F::isEquivalent, "./a/.", ".//a/", true},
        {"equiv dot-dot kept", &F::isEquivalent, "/a/../b", "/b", false},
        {"parent mixed slashes", &F::isParentOf, "a\\b", "/a/b//c/", true},
        {"parent of itself", &F::isParentOf, "/a/b", "/a/b", false},
        {"contains itself", &F::contains, "/a", "/a", true},
        {"contains below", &F::contains, "/a", "/a/b", true},
        {"contains above", &F::contains, "/a/b", "/a", false},
        {"parent direct", &F::isParentOf, "/a", "/a/b", true},
        {"parent deep", &F::isParentOf, "/a", "/a/b/c", false},
        {"parent root", &F::isParentOf, "/", "/x", true},
        {"child", &F::isChildOf, "/a/b", "/a", true},
        {"child reversed", &F::isChildOf, "/a", "/a/b", false},
        {"descendant", &F::isDescendantOf, "/a/b/c", "/a", true},
        {"descendant reversed", &F::isDescendantOf, "/a", "/a/b/c", false},
    };
    for (const RelationCase& c : vCases)
        EXPECT_EQ(c.fn(q(c.pszA), q(c.pszB)), c.bExpected) << c.pszWhat;
}

// The check is for a single name, not a path, so both separators are refused. An empty name is
// refused too, while a space or a tab inside a name is accepted.
TEST(LocalFile, FileNameValidity)
{
    EXPECT_FALSE(_CLocalFile::isFileNameValid(S()));
    EXPECT_FALSE(_CLocalFile::isFileNameValid(q("a:b")));
    EXPECT_TRUE(_CLocalFile::isFileNameValid(q("a b")));
    EXPECT_TRUE(_CLocalFile::isFileNameValid(q("tab\there")));
    // One bad character per name, so that a character dropped from the check fails on its own and
    // is printed.
    for (const char* psz : {"a\\b", "a/b", "a*", "a?", "a\"", "a<", "a>", "a|"})
        EXPECT_FALSE(_CLocalFile::isFileNameValid(q(psz))) << psz;
}

// The type text is built from the extension, with or without its leading dot, followed by " File".
// The temp folder is listed before and after to show that no file stays there.
TEST(LocalFile, FileTypeLeavesNoFileBehind)
{
    const QDir xTmp(QDir::tempPath());
    // Hidden and System widen the listing to dot files and to entries such as broken links, which
    // a listing of plain files would pass over.
    const QStringList vBefore = xTmp.entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(_CLocalFile::fileType(q("txt")), q("txt File"));
    EXPECT_EQ(_CLocalFile::fileType(q(".png")), q("png File"));
    EXPECT_EQ(xTmp.entryList(QDir::Files | QDir::Hidden | QDir::System), vBefore);
}

} // namespace
