// Relative-path variables: normalising and the table file, the table as the database's
// link-entry table 11 in a real container, and applying and evaluating references.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "settings/AppSettings.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace model_test;

// Follows path variables from a bare table to their use in a database. The first tests use
// _CRelaPathVars alone, for setting, removing and reading its tab-separated text. The next one
// commits the table in a container and opens it again read-only. The RelaPathEval tests then turn
// paths into ${NAME} references and references into paths, with the variables of the open database
// next to built-in ones such as DB and HOME. Names are normalised on storing and on lookup alike,
// so different spellings can meet the same entry.
TEST(RelaPathVars, SettingNormalisesReplacesAtTheEndAndRemoves)
{
    _CRelaPathVars x;
    EXPECT_TRUE(x.setVar(QStringLiteral(" my-var "), QStringLiteral(" C:\\Data\\ "), QStringLiteral(" r ")));
    EXPECT_TRUE(x.setVar(QStringLiteral("b"), QStringLiteral("a\tb\r\nc"), QStringLiteral("x\r\n\ty")));
    // Tabs separate the fields and line breaks the entries, so neither may stay inside a value:
    // "a<tab>b<break>c" becomes "abc", while in a remark the whole run turns into one blank, "x
    // y". The name " my-var " loses its blanks and hyphen and is upper-cased, and backslashes in a
    // path become slashes.
    EXPECT_EQ(x._serialize(QStringLiteral("|")), QStringLiteral("MYVAR\tC:/Data/\tr|B\tabc\tx y"));
    // An underscore is kept in a name, so MY_VAR is another variable than MYVAR, while dots are
    // dropped like hyphens.
    EXPECT_EQ(x.valOf(QStringLiteral("my_var")), QString());
    EXPECT_EQ(x.valOf(QStringLiteral("m.y.v.a.r")), QStringLiteral("C:/Data/"));

    EXPECT_TRUE(x.setVar(QStringLiteral("MYVAR"), QStringLiteral("/new"), QString()));
    EXPECT_EQ(x.items().back().m_sKey, QStringLiteral("MYVAR")); // moved to the end
    // An empty remark still leaves its tab at the end of the line.
    EXPECT_TRUE(x.items().back().serialize().endsWith(QLatin1Char('\t')));

    // The flag is cleared first so that it can show that the two refused calls leave the table
    // unmodified.
    x.setModified(false);
    // An empty value asks for removal, and there is nothing of that name to remove.
    EXPECT_FALSE(x.setVar(QStringLiteral("missing"), QString(), QString()));
    // The name "-.-" has nothing left after normalising, so it cannot be stored.
    EXPECT_FALSE(x.setVar(QStringLiteral("-.-"), QStringLiteral("/x"), QString()));
    EXPECT_FALSE(x.isModified());
    // A value of blanks is trimmed to nothing and so removes B.
    EXPECT_TRUE(x.setVar(QStringLiteral("b"), QStringLiteral("  "), QString()));
    EXPECT_TRUE(x.isModified());
    EXPECT_FALSE(x.exists(QStringLiteral("B")));
    EXPECT_EQ(x.remove(QStringLiteral("myvar")), 1);
    EXPECT_EQ(x.remove(QStringLiteral("myvar")), 0);

    EXPECT_EQ(_CRelaPathVar::varName(QStringLiteral(" DB ")), QStringLiteral("${DB}"));
    EXPECT_EQ(_CRelaPathVar::varName(QStringLiteral("  ")), QString());
    EXPECT_TRUE(_CRelaPathVar::existIn(QStringLiteral("see ${My-Var_1}/x")));
    // Empty braces and a name with a blank inside do not count as references.
    EXPECT_FALSE(_CRelaPathVar::existIn(QStringLiteral("${}") + QStringLiteral("${a b}")));
}

TEST(RelaPathVars, TheFileReaderSkipsBadAndDuplicateLinesWithWarnings)
{
    // Each line is read into a table that already holds TWO. The last case shows that the reader
    // normalises the name "two" before it looks for duplicates and keeps the first entry, whereas
    // setVar would replace it. Blank lines and a fourth field are dropped without a warning.
    struct
    {
        const char* pszLine;
        const char* pszWarning; // null: loaded or skipped silently
    } const vCases[] = {
        {"ONE\t/one", nullptr},
        {"THREE\t/three\tremark\textra", nullptr},
        {"   ", nullptr},
        {"", nullptr},
        {"NOTAB", "Invalid relative-path variable:"},
        {"\t/noname", "Invalid relative-path variable:"},
        {"NOVALUE\t", "Invalid relative-path variable:"},
        {"two\t/again", "Duplicate variable detected;"},
    };
    for (const auto& c : vCases) {
        _CRelaPathVars x;
        x.setVar(QStringLiteral("TWO"), QStringLiteral("/first"), QString());
        // Reading must not mark the table as modified, which could be seen only with the flag
        // cleared after setVar.
        x.setModified(false);
        tarnel_test::LogCapture xSpy;
        x._unserialize(QString::fromUtf8(c.pszLine), QStringLiteral("\r\n"));
        SCOPED_TRACE(c.pszLine);
        // The total is compared as well as the text, so an extra warning of another kind fails the
        // case too.
        EXPECT_EQ(xSpy.texts(QtWarningMsg).size(), c.pszWarning ? 1 : 0);
        if (c.pszWarning) {
            EXPECT_EQ(xSpy.count(QtWarningMsg, QString::fromLatin1(c.pszWarning)), 1);
        }
        EXPECT_EQ(x.valOf(QStringLiteral("TWO")), QStringLiteral("/first"));
        EXPECT_FALSE(x.isModified());
    }
    _CRelaPathVars x;
    x._unserialize(QStringLiteral("THREE\t/three\tremark\textra\r\nK\tV"), QStringLiteral("\r\n"));
    _CRelaPathVar v;
    ASSERT_TRUE(x.itemOf(QStringLiteral("three"), v));
    EXPECT_EQ(v.m_sRemark, QStringLiteral("remark"));
    ASSERT_TRUE(x.itemOf(QStringLiteral("k"), v));
    // A line with one tab is complete: the remark is simply empty.
    EXPECT_EQ(v.m_sRemark, QString());
}

TEST(RelaPathVars, TableElevenIsTheVariablesAndRefusesChangesWhenReadOnly)
{
    ASSERT_TRUE(loadQsf5());
    tarnel_test::TempDir xDir;
    const QString s = qs(xDir.file("v.kvx"));
    {
        auto p = createDb(s);
        ASSERT_TRUE(p);
        // The addresses are compared because changes through the table number and through the
        // member have to reach the same object, not a copy.
        EXPECT_EQ(p->linkEntryTable(_CDbItem::TblRelaPaths), &p->m_xRelaPaths);
        ASSERT_TRUE(
            p->setRelaPathVar(QStringLiteral("pics"), QStringLiteral("/data/pics"), QStringLiteral("mine")));
        ASSERT_TRUE(p->setRelaPathVar(QStringLiteral("docs"), QStringLiteral("/data/docs"), QString()));
        int nErr = 0;
        ASSERT_TRUE(p->commitChanges(nErr));
        QByteArray xBytes;
        ASSERT_GT(p->catchFileToMem(_CDbItem::linkTablePath(_CDbItem::TblRelaPaths), xBytes), 0);
        // The stored file starts with the UTF-8 byte order mark, and its lines are separated by a
        // carriage return and line feed, with none after the last. DOCS ends in a tab for its
        // empty remark.
        EXPECT_EQ(xBytes, QByteArray("\xEF\xBB\xBF"
                                     "PICS\t/data/pics\tmine\r\nDOCS\t/data/docs\t"));
        EXPECT_FALSE(p->m_xRelaPaths.isModified());
    }
    // The writing database was closed at the end of the block above, so the values checked here
    // come from the file.
    auto p = openDb(s, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_xRelaPaths.valOf(QStringLiteral("PICS")), QStringLiteral("/data/pics"));
    EXPECT_EQ(p->listRelativePaths(1), QStringLiteral("PICS\t/data/pics\tmine\r\nDOCS\t/data/docs\t"));
    EXPECT_FALSE(p->setRelaPathVar(QStringLiteral("x"), QStringLiteral("/x"), QString()));
    // PICS exists, yet the count is 0: a read-only database refuses the removal rather than
    // dropping the entry in memory.
    EXPECT_EQ(p->removeRelaPathVar(QStringLiteral("pics")), 0);
    EXPECT_FALSE(p->m_xRelaPaths.isModified());
    EXPECT_EQ(p->m_xRelaPaths.items().size(), 2u);
}

namespace {
// A database in <tmp>/Notes with HOME at <tmp>/home (HOME is its parent's sibling).
class RelaPathEval : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadQsf5());
        m_sRoot = qs(m_xDir.path());
        // The folder has to exist before createDb puts the file into it.
        ASSERT_TRUE(QDir().mkpath(m_sRoot + QStringLiteral("/Notes")));
        m_sDbFolder = m_sRoot + QStringLiteral("/Notes");
        m_pDb = createDb(m_sDbFolder + QStringLiteral("/x.kvx"));
        ASSERT_TRUE(m_pDb);
    }
    tarnel_test::TempDir m_xDir;
    QString m_sRoot, m_sDbFolder;
    // Members are destroyed in reverse order, so the database closes before the scratch folder
    // object goes.
    std::unique_ptr<_CDbItem> m_pDb;
};
} // namespace

TEST_F(RelaPathEval, ApplyTakesTheLongestValueOnAPathBoundary)
{
    _CDbItem& x = *m_pDb;
    ASSERT_TRUE(x.setRelaPathVar(QStringLiteral("ROOT"), m_sRoot, QString()));
    // For Notes/pics/a.png both ROOT and DB match, and DB wins as the longer value. Notes2/a.png
    // also begins with the text of DB, but the match would end inside a name, so ROOT is used. The
    // upper-cased path stays as it is because letter case counts, and backslashes are turned into
    // slashes before the comparison.
    const struct
    {
        QString sIn, sOut;
    } vCases[] = {
        {m_sDbFolder + QStringLiteral("/pics/a.png"), QStringLiteral("${DB}/pics/a.png")},
        {m_sDbFolder, QStringLiteral("${DB}")},
        {m_sDbFolder + QStringLiteral("2/a.png"), QStringLiteral("${ROOT}/Notes2/a.png")},
        {QString(m_sDbFolder).replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral("\\b"),
         QStringLiteral("${DB}/b")},
        {m_sDbFolder.toUpper() + QStringLiteral("/x"), m_sDbFolder.toUpper() + QStringLiteral("/x")},
        {QDir::homePath() + QStringLiteral("/h.txt"), QStringLiteral("${HOME}/h.txt")},
        {QStringLiteral("/elsewhere/x"), QStringLiteral("/elsewhere/x")},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(x.applyRelativePath(c.sIn), c.sOut) << qPrintable(c.sIn);

    // Equal values: the database's own variable comes before DB.
    ASSERT_TRUE(x.setRelaPathVar(QStringLiteral("NOTES"), m_sDbFolder, QString()));
    EXPECT_EQ(x.applyRelativePath(m_sDbFolder + QStringLiteral("/a")), QStringLiteral("${NOTES}/a"));
    // The blank in the file name is encoded as %20, but the "${" and "}" stay readable so that the
    // reference can still be found in the link.
    EXPECT_EQ(x.makeFileLinkWithRelativePath(m_sDbFolder + QStringLiteral("/docs/a b.pdf")),
              QStringLiteral("file:///${NOTES}/docs/a%20b.pdf"));
    EXPECT_EQ(x.makeFileLinkWithRelativePath(QString()), QString());
}

TEST_F(RelaPathEval, EvalResolvesOneLeadingReferenceAndDecodesNothing)
{
    _CDbItem& x = *m_pDb;
    ASSERT_TRUE(x.setRelaPathVar(QStringLiteral("OWN"), QStringLiteral("/own"), QString()));
    // A variable of the database named HOME does not hide the built-in one: the case with ${HOME}
    // below still expects the home folder.
    ASSERT_TRUE(x.setRelaPathVar(QStringLiteral("HOME"), QStringLiteral("/shadowed"), QString()));
    g_xOpt.m_sHtmlEditSyntaxHighlightStyleName = QStringLiteral("dusk");
    // A slash before the leading reference is dropped, and "./" stands for the database's folder.
    // A reference further on stays, as in "a/${DB}/x" or the second one of "${CURDB}${DB}". The
    // style name is the exception: it is filled in behind ${SCRIPTS} as well. Percent codes pass
    // through as they are, so %41 does not become "A".
    const struct
    {
        QString sIn, sOut;
    } vCases[] = {
        {QStringLiteral("/${db}/x"), m_sDbFolder + QStringLiteral("/x")},
        {QStringLiteral("${DB}/x"), m_sDbFolder + QStringLiteral("/x")},
        {QStringLiteral("${scripts}/a.css"), g_xOpt.getPathToScripts() + QStringLiteral("/a.css")},
        {QStringLiteral("a/${DB}/x"), QStringLiteral("a/${DB}/x")},
        {QStringLiteral("./sub/./a.txt"), m_sDbFolder + QStringLiteral("/sub/a.txt")},
        {QStringLiteral(".\\sub\\a.txt"), m_sDbFolder + QStringLiteral("/sub/a.txt")},
        {QStringLiteral("${HOME}/my%20file"), QDir::homePath() + QStringLiteral("/my%20file")},
        {QStringLiteral("${own}/a%41.txt"), QStringLiteral("/own/a%41.txt")},
        {QStringLiteral("${CURDB}${DB}"), m_sDbFolder + QStringLiteral("${DB}")},
        {QStringLiteral("${NOPE}/x"), QStringLiteral("${NOPE}/x")},
        {QStringLiteral("${SCRIPTS}/${SyntaxHighlightStyleName}.css"),
         g_xOpt.getPathToScripts() + QStringLiteral("/dusk.css")},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(x.evalRelativePath(c.sIn), c.sOut) << qPrintable(c.sIn);
    // With no style set the variable gives "default", not an empty name.
    g_xOpt.m_sHtmlEditSyntaxHighlightStyleName.clear();
    EXPECT_EQ(x.evalRelativePath(QStringLiteral("${SyntaxHighlightStyleName}")), QStringLiteral("default"));

    EXPECT_EQ(x.listRelativePaths(2), QString());
    EXPECT_EQ(x.listRelativePaths(0).split(QStringLiteral("\r\n")).size(), 3);
    // The five lines are the three built-in variables that 0 lists plus OWN and HOME of this
    // database.
    EXPECT_EQ(x.listRelativePaths(-1).split(QStringLiteral("\r\n")).size(), 5);
    EXPECT_TRUE(x.listRelativePaths(0).endsWith(QStringLiteral("DB\t") + m_sDbFolder + QLatin1Char('\t')));
}
