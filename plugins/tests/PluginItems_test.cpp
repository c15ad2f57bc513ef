// The plug-in catalogue: reading two folders, order, placement in menus and tool bars,
// enabling by status words and look-ups.
#include "ScriptFixture.h"
#include "testsupport/BuildPaths.h"

#include "plugins/PluginItems.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;

namespace {
// Adds one line of ordinary code after the header lines, so that every file written with it looks
// like a complete script.
QString header(const QStringList& vLines)
{
    return vLines.join(QLatin1Char('\n')) + QStringLiteral("\nlogi('body');\n");
}

// Two plug-in folders with the cases the catalogue must tell apart.
class PluginCatalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test works on
        // folders that do not exist.
        ASSERT_TRUE(m_xA.isValid() && m_xB.isValid());
        const QString a = m_xA.path(), b = m_xB.path();
        // The second caption must lose: the first value given for a key is the one that counts.
        write(a + "/a.js", {"//sValidation=kvxjs", "//sCaption=Alpha", "//sHint=First", "//sID=p.A",
                            "//sCategory=MainMenu.Tools", "//sCaption=Ignored"});
        // The blank before "kvxjs" makes the validation fail, so Bravo is absent from the expected
        // rows. The blank after it in the next file does no harm.
        write(a + "/b.js", {"//sValidation= kvxjs", "//sCaption=Bravo"});
        // The empty sID leaves room for sLocaleID to supply the id "p.C". The categories are split
        // at the blank and the conditions at the semicolon.
        write(a + "/c.js",
              {"//sValidation=kvxjs ", "//sCaption=Charlie", "//sID=", "//sLocaleID=p.C",
               "//sCategory=/MainMenu.Tools/ Context.Outline", "//sCondition=curdb;DBRW", "//sRevision=2.1"});
        // The upper-case extension is accepted, and the tab separates the two platforms.
        write(a + "/d.JS", {"//sValidation=kvxjs", "//sCaption=Delta", "//sCategory=MainMenu.Tools",
                            "//sPlatform=WIN\tLINUX"});
        // A valid header is not enough: without the script extension the file is passed over.
        write(a + "/notjs.txt", {"//sValidation=kvxjs", "//sCaption=Text"});
        // the hint line crosses character 2048: only its first ten value characters count
        QString sLong = QStringLiteral("//sValidation=kvxjs\n//sCaption=Long\n");
        // A full round adds 40 characters. From 36 the text grows to 1996 in 49 rounds, then the
        // last piece is cut to 33 characters plus a line break, which lands exactly on 2030.
        while (sLong.size() < 2030)
            sLong +=
                QStringLiteral("// filler line to push the header down\n").left(2030 - sLong.size() - 1) +
                "\n";
        sLong += QStringLiteral("//sHint=0123456789ABCDEF\n//sAuthor=late\n");
        // The key "//sHint=" takes 8 characters, so its value starts at 2038 and ten characters
        // remain before 2048. If this offset moves, the expected hint "0123456789" no longer fits.
        ASSERT_EQ(sLong.indexOf("//sHint="), 2030);
        ASSERT_TRUE(_CScriptFixture::writeFile(a + "/long.js", sLong));
        // The 2100 blanks push the whole header past the part that is read, so the file has no
        // validation and is not listed.
        QString sLate =
            QString(2100, QLatin1Char(' ')) + QStringLiteral("\n//sValidation=kvxjs\n//sCaption=Late\n");
        ASSERT_TRUE(_CScriptFixture::writeFile(a + "/late.js", sLate));
        // The two ids differ only in case and lie in different folders, which makes them
        // duplicates for the look-up test.
        write(a + "/same.js", {"//sValidation=kvxjs", "//sCaption=Same A", "//sID=p.Same"});
        write(b + "/same.js", {"//sValidation=kvxjs", "//sCaption=Same B", "//sID=P.SAME"});
        write(b + "/e.js", {"//sValidation=kvxjs", "//sCaption=zeta", "//sPosition=1a",
                            "//sCategory=MainMenu.Tools|;ToolBar.Misc", "//sPlatform=mac win",
                            "//sShortcutKey=Ctrl+Alt+Z"});
        // Subfolders are not searched, so this otherwise valid plug-in must not appear.
        QDir(a).mkdir("sub");
        write(a + "/sub/inner.js", {"//sValidation=kvxjs", "//sCaption=Inner"});

        m_sSaved = g_xOpt.m_sAppPathPluginFiles;
        // The folders are separated by a semicolon, and the blanks around it are not part of the
        // paths.
        g_xOpt.m_sAppPathPluginFiles = a + " ; " + b;
        _CPluginItems::s_vItems.clear();
        // The event log is shared by the process. Remembering its length lets a test count the
        // messages added since this point.
        m_nLogStart = _CEventLogItems::s_vEventLogs.size();
        m_nLoaded = _CPluginItems::loadEntries();
    }
    void TearDown() override
    {
        // The actions have no parent, so nobody else deletes them, and it must happen before the
        // list with the pointers is cleared. Entries without an action hold null, which delete
        // ignores.
        for (_CPluginItem& x : _CPluginItems::s_vItems)
            delete x.m_pAction;
        _CPluginItems::s_vItems.clear();
        g_xOpt.m_sAppPathPluginFiles = m_sSaved;
    }
    void write(const QString& sPath, const QStringList& vLines)
    {
        // A failed assertion returns from this helper alone; SetUp carries on, but the test is
        // already marked as failed.
        ASSERT_TRUE(_CScriptFixture::writeFile(sPath, header(vLines)));
    }
    // Gives every entry with a category an action named by its caption.
    void makeActions()
    {
        for (_CPluginItem& x : _CPluginItems::s_vItems)
            if (!x.m_vCategories.isEmpty())
                x.m_pAction = new QAction(x.m_sCaption, nullptr);
    }
    // Writes the actions as one line, with "|" for a separator, so that order and grouping can be
    // compared as text.
    static QString layout(const QList<QAction*>& v)
    {
        QStringList vOut;
        for (QAction* p : v)
            vOut << (p->isSeparator() ? QStringLiteral("|") : p->text());
        return vOut.join(QLatin1Char(','));
    }

    QTemporaryDir m_xA, m_xB;
    QString m_sSaved;
    int m_nLoaded = 0;
    int m_nLogStart = 0;
};
} // namespace

TEST_F(PluginCatalogue, RecordsInOrder)
{
    struct Row
    {
        const char* pszCaption;
        const char* pszFile; // relative to folder A or B
        const char* pszId;
        const char* pszHint;
        const char* pszCategories;
        const char* pszPlatforms;
        const char* pszConditions;
        const char* pszPosition;
        const char* pszRevision;
    };
    const Row vExpected[] = {
        {"zeta", "B/e.js", "", "", "MAINMENU.TOOLS|,TOOLBAR.MISC", "MAC,WIN", "", "1A", "1.0.0.0"},
        {"Alpha", "A/a.js", "p.A", "First", "MAINMENU.TOOLS", "", "", "", "1.0.0.0"},
        {"Charlie", "A/c.js", "p.C", "", "/MAINMENU.TOOLS/,CONTEXT.OUTLINE", "", "CURDB,DBRW", "", "2.1"},
        {"Delta", "A/d.JS", "", "", "MAINMENU.TOOLS", "WIN,LINUX", "", "", "1.0.0.0"},
        {"Long", "A/long.js", "", "0123456789", "", "", "", "", "1.0.0.0"},
        {"Same A", "A/same.js", "p.Same", "", "", "", "", "", "1.0.0.0"},
        {"Same B", "B/same.js", "P.SAME", "", "", "", "", "", "1.0.0.0"},
    };
    const auto& v = _CPluginItems::s_vItems;
    ASSERT_EQ(m_nLoaded, static_cast<int>(std::size(vExpected)));
    ASSERT_EQ(v.size(), std::size(vExpected));
    for (size_t i = 0; i < v.size(); ++i) {
        const Row& r = vExpected[i];
        const _CPluginItem& x = v[i];
        SCOPED_TRACE(r.pszCaption);
        const QString sFile = QString::fromLatin1(r.pszFile);
        // The first letter of the row's file picks the folder, and mid(1) drops it: "B/e.js"
        // becomes folder B plus "/e.js".
        EXPECT_EQ(x.m_sFilePath, (sFile.startsWith('A') ? m_xA.path() : m_xB.path()) + sFile.mid(1));
        EXPECT_EQ(x.m_sCaption, QString::fromUtf8(r.pszCaption));
        EXPECT_EQ(x.m_sID, QString::fromLatin1(r.pszId));
        EXPECT_EQ(x.m_sHint, QString::fromLatin1(r.pszHint));
        EXPECT_EQ(x.m_vCategories.join(','), QString::fromLatin1(r.pszCategories));
        EXPECT_EQ(x.m_vPlatforms.join(','), QString::fromLatin1(r.pszPlatforms));
        EXPECT_EQ(x.m_vConditions.join(','), QString::fromLatin1(r.pszConditions));
        EXPECT_EQ(x.m_sPosition, QString::fromLatin1(r.pszPosition));
        EXPECT_EQ(x.m_sRevision, QString::fromLatin1(r.pszRevision));
        // Loading only fills in records; the actions are attached later by other code, here by
        // makeActions.
        EXPECT_EQ(x.m_pAction, nullptr);
    }
    EXPECT_EQ(v[0].m_sShortcutKey, "Ctrl+Alt+Z");
    EXPECT_TRUE(v[4].m_sAuthor.isEmpty()); // past the window
}

TEST_F(PluginCatalogue, MenuAndToolBarPlacement)
{
    makeActions();
    QMenu xMenu;
    // An entry of the menu's own makes the separator in front of the plug-ins visible in the
    // result.
    xMenu.addAction(QStringLiteral("Own"));
    // Delta has no MAC platform; the empty category is skipped; Charlie, in both
    // categories, moves to the end the second time
    EXPECT_EQ(_CPluginItems::s_vItems._addToMenu(&xMenu, "mainmenu.tools;; Context.Outline "), 4);
    // After "Own" comes the separator that sets the plug-ins off. The bar behind zeta's category
    // gives the next one, and Charlie's two slashes give one on each side of it. When Charlie
    // moves to the end, both remain next to each other. The count of 4 includes Charlie twice.
    EXPECT_EQ(layout(xMenu.actions()), "Own,|,zeta,|,Alpha,|,|,Charlie");

    // The same entry shows no separator here, because its bar belongs to the MainMenu category and
    // not to this one.
    QToolBar xBar;
    EXPECT_EQ(_CPluginItems::s_vItems._addToToolBar(&xBar, "ToolBar.Misc"), 1);
    EXPECT_EQ(layout(xBar.actions()), "zeta");

    // Without a match the menu stays completely empty; not even a separator is added.
    QMenu xEmpty;
    EXPECT_EQ(_CPluginItems::s_vItems._addToMenu(&xEmpty, "MainMenu.Nothing"), 0);
    EXPECT_TRUE(xEmpty.actions().isEmpty());
}

TEST_F(PluginCatalogue, EnabledByStatusWords)
{
    makeActions();
    const auto& v = _CPluginItems::s_vItems;
    // The indexes rely on the sort order checked in RecordsInOrder: 1 is Alpha and 2 is Charlie.
    QAction* pCharlie = v[2].m_pAction;
    QAction* pAlpha = v[1].m_pAction;
    // Charlie needs both CURDB and DBRW. Their order and the extra word "E" do not matter, but the
    // status words must be in upper case, because they are compared exactly with the stored ones.
    const struct
    {
        QStringList vStatus;
        bool bCharlie;
    } vCases[] = {
        {{}, false},
        {{"CURDB"}, false},
        {{"DBRW", "E", "CURDB"}, true},
        {{"curdb", "dbrw"}, false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.vStatus.join(' ').toStdString());
        v._setEnabled(c.vStatus);
        EXPECT_EQ(pCharlie->isEnabled(), c.bCharlie);
        // Alpha has no condition, so it stays enabled whatever the status is.
        EXPECT_TRUE(pAlpha->isEnabled());
    }
}

TEST_F(PluginCatalogue, LookUps)
{
    // The caption serves as a marker: it must survive every failed look-up, which shows that the
    // output is written only on success.
    _CPluginItem x;
    x.m_sCaption = "untouched";
    EXPECT_FALSE(_CPluginItems::getPluginItem(-1, x));
    // The number of loaded entries is one past the last index, so together with -1 both ends of
    // the range are tested.
    EXPECT_FALSE(_CPluginItems::getPluginItem(m_nLoaded, x));
    EXPECT_FALSE(_CPluginItems::getPluginItem(QString(), x));
    EXPECT_FALSE(_CPluginItems::getPluginItem("p.none", x));
    EXPECT_EQ(x.m_sCaption, "untouched");
    // Ids are found regardless of case: "P.c" finds "p.C".
    ASSERT_TRUE(_CPluginItems::getPluginItem("P.c", x));
    EXPECT_EQ(x.m_sCaption, "Charlie");
    ASSERT_TRUE(_CPluginItems::getPluginItem(1, x));
    EXPECT_EQ(x.m_sCaption, "Alpha");

    // one id in two folders: the entry that sorts first answers, and it is said once
    ASSERT_TRUE(_CPluginItems::getPluginItem("p.same", x));
    EXPECT_EQ(x.m_sCaption, "Same A");
    int nDup = 0;
    const auto& vLogs = _CEventLogItems::s_vEventLogs;
    // Starting at the remembered length skips messages from earlier tests. The duplicate must be
    // reported exactly once, although several look-ups by id have run by now.
    for (int i = m_nLogStart; i < vLogs.size(); ++i)
        nDup += vLogs.at(i).sText.contains("Duplicate plugin ID:") ? 1 : 0;
    EXPECT_EQ(nDup, 1);
}

TEST(PluginItem, CategoryMarkers)
{
    _CPluginItem x;
    // The markers are part of the stored text. A bar in front asks for a separator before the
    // entry, a backslash at the end for one after it, and a backslash inside the word is ignored
    // when comparing.
    x.m_vCategories = QStringList{"|MAINMENU.TO\\OLS", "CONTEXT.OUTLINE\\", "TOOLBAR.MISC"};
    // The wanted category is trimmed and compared without regard to case. It must match as a
    // whole, so "MainMenu" does not match MAINMENU.TOOLS, and an empty name matches nothing.
    const struct
    {
        const char* pszCategory;
        bool bMatch, bBefore, bAfter;
    } vCases[] = {
        {"MainMenu.Tools", true, true, false}, {" context.outline ", true, false, true},
        {"ToolBar.Misc", true, false, false},  {"", false, false, false},
        {"MainMenu", false, false, false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCategory);
        bool bBefore = false, bAfter = false;
        EXPECT_EQ(x.matchCategory(QString::fromLatin1(c.pszCategory), bBefore, bAfter), c.bMatch);
        EXPECT_EQ(bBefore, c.bBefore);
        EXPECT_EQ(bAfter, c.bAfter);
    }
}

// The shipped plug-ins come first in the default folder list; a user's plug-in positioned
// at "!0" (which every shipped one sorts after) replaces one of the same id.
TEST(PluginCatalogueShipped, AUserPluginOfTheSameIdReplacesAShippedOne)
{
    QTemporaryDir xUser;
    ASSERT_TRUE(xUser.isValid());
    // The id differs from the shipped one in case alone, which still makes it the same plug-in.
    ASSERT_TRUE(_CScriptFixture::writeFile(
        xUser.path() + "/mypaste.js",
        header({"//sValidation=kvxjs", "//sID=P.PasteMimeData", "//sCaption=My paste", "//sPosition=!0"})));
    const QString sSaved = g_xOpt.m_sAppPathPluginFiles;
    g_xOpt.m_sAppPathPluginFiles = tarnel_test::qBuildPath("PLUGINS_BUILTIN_DIR", ";") + xUser.path();
    _CPluginItems::s_vItems.clear();
    const int n = _CPluginItems::loadEntries();
    // Makes sure that the shipped folder was really read; with the user's file alone the loop
    // below would check nothing.
    ASSERT_GT(n, 10);
    for (const _CPluginItem& x : _CPluginItems::s_vItems) {
        if (x.m_sFilePath.startsWith(xUser.path()))
            continue;
        SCOPED_TRACE(x.m_sFilePath.toStdString());
        // The same key the list is sorted by: the position, or the caption if there is none. Each
        // shipped plug-in must sort after "!0", or a user's file could not get in front of it.
        const QString sKey = x.m_sPosition.isEmpty() ? x.m_sCaption : x.m_sPosition;
        EXPECT_GT(sKey, QStringLiteral("!0"));
        EXPECT_TRUE(x.m_sID.startsWith(QLatin1String("p.")));
        // Those the program runs itself have no menu entry; those a user runs by hand have one.
        static const QStringList s_vByProgram = {"p.DocParser", "p.PasteMimeData", "p.CopyCurSel",
                                                 "p.OpenExternally", "p.CaptureWebpages"};
        // This checks both directions: a listed id must have no category, and an id that is not
        // listed must have one. A new shipped plug-in without a menu entry has to be added to the
        // list.
        EXPECT_EQ(x.m_vCategories.isEmpty(), s_vByProgram.contains(x.m_sID));
    }
    _CPluginItem x;
    ASSERT_TRUE(_CPluginItems::getPluginItem(QStringLiteral("p.PasteMimeData"), x));
    EXPECT_EQ(x.m_sFilePath, xUser.path() + "/mypaste.js");
    // Replacing one id leaves the others alone, so this one still comes from the shipped folder.
    ASSERT_TRUE(_CPluginItems::getPluginItem(QStringLiteral("p.CopyCurSel"), x));
    EXPECT_EQ(x.m_sFilePath, tarnel_test::qBuildPath("PLUGINS_BUILTIN_DIR", "/CopyCurSel.js"));
    // There is no fixture here to tidy up, so the shared list and the shared folder setting are
    // put back by hand.
    _CPluginItems::s_vItems.clear();
    g_xOpt.m_sAppPathPluginFiles = sSaved;
}
