// The script folder object: construction, separator styles, listings, and changes that
// stay below the folder.
#include "ScriptFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;

namespace {
// The fixture fills a temporary folder with a few entries, and the tests run scripts on a
// CLocalDir for it, built by the text from dirPrefix(). Results come back as text, so a list of
// names reads as "a.txt,B.md". Where a call could change the disk, the test also looks at the
// files from C++, because a returned false does not prove that nothing happened. Two tests need no
// such entries and do without the fixture.
class LocalDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This must come before put(), which builds its paths from it.
        m_sDir = m_xDir.path();
        // The names differ in case and the sizes are 1, 5 and 2 bytes, so that order by name and
        // order by size give different lists.
        put("a.txt", "1");
        put("B.md", "12345");
        put(".hidden", "12");
        QDir(m_sDir).mkdir("c");
    }
    void put(const QString& sName, const QByteArray& x)
    {
        QFile f(m_sDir + "/" + sName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(x);
    }
    // Script lines that name the folder (base) and its object (d).
    QString dirPrefix() const
    {
        // The path is pasted between single quotes as it is, so it must not hold a quote or a
        // backslash.
        return QStringLiteral("var base = '%1'; var d = new CLocalDir(base); ").arg(m_sDir);
    }
    QString dirEval(const QString& sCalls) const
    {
        return _CScriptFixture::evaluate(dirPrefix() + sCalls).sResult;
    }
    // The folder is deleted with the fixture, and googletest makes a new fixture for each test, so
    // changes in one test do not reach the next.
    QTemporaryDir m_xDir;
    QString m_sDir;
};
} // namespace

TEST(LocalDirObject, ConstructionAndStyles)
{
    // A file object given to the constructor leaves the path empty and logs a line, while
    // initWithPath() accepts it and starts from the folder of the file: '/p/a.txt' with 'sub'
    // gives /p/sub. The style 'dos' works in either case but not with blanks around it; a single
    // backslash means the same. The other words tried keep forward slashes.
    const auto x = _CScriptFixture::evaluate(
        "var f = new CLocalFile('/p/a.txt');"
        "var inCtor = new CLocalDir(f).toStr();"
        "var d = new CLocalDir(); d.initWithPath(f, 'sub');"
        "var q = new CLocalDir('/p/q');"
        "[inCtor, d.toStr(), q.toStr('dos'), q.toStr('Dos'), q.toStr('auto'), q.toStr('windows'),"
        " q.toStr(' dos '), q.toStr('\\\\'), q.getLeafName(), q.getParent()].join('|')");
    EXPECT_EQ(x.sResult, "|/p/sub|\\p\\q|\\p\\q|/p/q|/p/q|/p/q|\\p\\q|q|/p");
    EXPECT_EQ(x.logLines("Cannot call qjsEngine(this) from within CLocalDir::ctor;", 2).size(), 1);
}

TEST_F(LocalDir, Listings)
{
    // Names are sorted without regard to case by default, so a.txt comes before B.md. 'Size' puts
    // the largest first, and an unknown sort word puts B.md first, as an order that heeds case
    // would. Filter words add to what listFiles() returns: 'Dirs NoDotAndDotDot' still lists the
    // files, followed by c. Two semicolons separate patterns.
    _CScriptFixture::expectResults(dirPrefix(),
                                   {
                                       {"d.listFiles()", "a.txt,B.md"},
                                       {"d.listFiles('*.TXT')", "a.txt"},
                                       {"d.listFiles('*.TXT', 'CaseSensitive')", ""},
                                       {"d.listFiles('*.txt;;*.md')", "a.txt,B.md"},
                                       {"d.listFiles('*', 'Hidden')", ".hidden,a.txt,B.md"},
                                       {"d.listFolders()", ".,..,c"},
                                       {"d.listDirs('*', 'NoDotAndDotDot')", "c"},
                                       {"d.listFiles('*', 'Dirs NoDotAndDotDot')", "a.txt,B.md,c"},
                                       {"d.listFiles('*', '', 'Size')", "B.md,a.txt"},
                                       {"d.listFiles('*', '', 'Size Reversed')", "a.txt,B.md"},
                                       {"d.listFiles('*', '', 'xyz')", "B.md,a.txt"},
                                       {"new CLocalDir(base + '/missing').listFiles().length", "0"},
                                   });
}

TEST_F(LocalDir, EntriesStayBelowTheFolder)
{
    QTemporaryDir xOutside;
    // This file lies in a different temporary folder, so its absolute path is a real target
    // outside the folder under test.
    const QString sOutsideFile = xOutside.filePath("victim.txt");
    {
        QFile f(sOutsideFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The rows build on each other and must keep their order: n is created, gets f.txt, which is
    // renamed to g.txt, and n can be removed once g.txt is gone. A leading slash means the folder
    // itself, not the root. An empty name has size -1, a missing entry 0. create() does not make
    // missing parents, so c/r/s fails while c/r is not there.
    _CScriptFixture::expectResults(dirPrefix(), {
                                                    {"d.isFile('/a.txt')", "true"},
                                                    {"d.isFile('c')", "false"},
                                                    {"d.isDirectory('c')", "true"},
                                                    {"d.isDirectory()", "true"},
                                                    {"d.getFileSize('')", "-1"},
                                                    {"d.getFileSize('missing')", "0"},
                                                    {"d.getFileSize('B.md')", "5"},
                                                    {"isNaN(d.getModifyTime('').getTime())", "true"},
                                                    {"d.getModifyTime('a.txt').getFullYear() > 2000", "true"},
                                                    {"d.createDirectory('c')", "false"},
                                                    {"d.createDirectory('n')", "true"},
                                                    {"d.createFile('/n/f.txt')", "true"},
                                                    {"d.rename('n/f.txt', 'n/g.txt')", "true"},
                                                    {"d.removeDirectory('n')", "false"},
                                                    {"d.removeFile('n/g.txt')", "true"},
                                                    {"d.removeDirectory('/n')", "true"},
                                                    {"d.createFile('../escape.txt')", "false"},
                                                    {"d.setHidden(true) || d.setReadonly(true)", "false"},
                                                    {"new CLocalDir(base + '/c/r/s').create()", "false"},
                                                    {"new CLocalDir(base + '/c/r').mkdir()", "true"},
                                                    {"new CLocalDir(base + '/c/r').remove()", "true"},
                                                });
    // an absolute name is an entry below the folder, never the file of that path
    EXPECT_EQ(dirEval(QStringLiteral("d.removeFile('%1')").arg(sOutsideFile)), "false");
    EXPECT_TRUE(QFile::exists(sOutsideFile));
    // The name '../escape.txt' would have ended up in the parent of the folder, so that is where
    // to look.
    EXPECT_FALSE(QFile::exists(QFileInfo(m_sDir).dir().filePath("escape.txt")));

    // a folder with an entry is not removed
    EXPECT_EQ(dirEval("new CLocalDir(base + '/c').createFile('x'); new CLocalDir(base + '/c').remove()"),
              "false");
    EXPECT_TRUE(QFile::exists(m_sDir + "/c/x"));
}

TEST(LocalDirObject, EmptyPathChangesNothing)
{
    // The current folder becomes an empty one, so that an empty path taken for the current folder
    // would leave f or g where the test can see it.
    QTemporaryDir xCwd;
    const QString sSaved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(xCwd.path()));
    const auto x = _CScriptFixture::evaluate(
        "var d = new CLocalDir('');"
        "[d.exists(), d.launch(), d.createFile('f'), d.createDirectory('g'), d.create(), d.remove(),"
        " d.rename('a', 'b'), d.removeFile('f'), d.removeDirectory('g')].join()");
    // exists() is true even for the empty path, so it cannot serve as a check before a change; the
    // eight calls after it all return false.
    EXPECT_EQ(x.sResult, "true,false,false,false,false,false,false,false,false");
    EXPECT_TRUE(QDir(xCwd.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // The current folder belongs to the whole process, so it is put back for later tests, and
    // before xCwd deletes the folder it points to.
    QDir::setCurrent(sSaved);
}
