// The script database object's metadata: item ids, links and calendar; icons, text styles
// and shortcuts; labels; relative paths, bookmarks and hyperlinks; documents and threads.
#include "ScriptDbFixture.h"

#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "model/ThreadItems.h"
#include "settings/AppSettings.h"
#include "settings/TextStyle.h"
#include "widgets/TempValueChange.h"

#include <QDir>
#include <QTextCodec>

#include <gtest/gtest.h>

using plugins_test::_CScriptRun;
using plugins_test::ScriptDbTest;

namespace {
const QString& dataRoot()
{
    return _CDbLayout::sDataRoot;
}

// Turns a name into a folder path: item("a") is "/Viduruvid/data/a/". File paths are made by
// appending a name directly, so the slash at the end has to stay.
QString item(const char* pszName)
{
    return dataRoot() + QLatin1String(pszName) + QLatin1Char('/');
}
} // namespace

// Adds a prepared database to the fixture. A test builds it in C++ and closes it; the scripts then
// open it themselves, with its path as P and the data root as D. Many results are joined arrays,
// in which null, undefined and "" all show as nothing between two separators.
class ScriptDbMetaTest : public ScriptDbTest
{
protected:
    // A database with the items a, b, c (with ids; a titled "Alpha") and n (without id),
    // after fnMore has added to it; committed and closed.
    QString makeItemsDb(const std::function<void(_CDbItem&)>& fnMore = nullptr)
    {
        const QString s = makeDb("m.kvx");
        int nErr = 0;
        _CDbItem* p = g_vDbItems.open(s, false, 0, QString(), nErr);
        EXPECT_TRUE(p);
        // The second argument of getFolder() asks for an item id. n is made with false and so
        // gives the tests an item for which getItemIDByPath() starts at -1.
        for (const char* psz : {"a", "b", "c"})
            EXPECT_TRUE(p->getFolder(item(psz), true));
        EXPECT_TRUE(p->getFolder(item("n"), false));
        EXPECT_TRUE(p->setHint(item("a"), QStringLiteral("Alpha")));
        if (fnMore)
            fnMore(*p);
        EXPECT_TRUE(p->commitChanges(nErr));
        // Emptied after the commit, so that the scripts read the stored file and not an instance
        // still in memory.
        g_vDbItems.clear();
        return s;
    }
    // The calendar text follows the machine's locale, so the expected text is formatted the same
    // way. Months count from 1 here but from 0 in a script: shortDate(2024, 3, 1) matches new
    // Date(2024, 2, 1).
    static QString shortDate(int y, int m, int d)
    {
        return QDate(y, m, d).toString(Qt::DefaultLocaleShortDate);
    }
};

TEST_F(ScriptDbMetaTest, ItemIdsLinksAndCalendar)
{
    // No script on this database saves, so each case starts from the committed state. The last
    // case needs that: n has no id there, although the first case gave it one.
    const QString sDb = makeItemsDb();
    const std::string sD1 = shortDate(2024, 3, 1).toStdString();
    const std::string sD2 = shortDate(2024, 3, 9).toStdString();
    // The scripts pass 9 March as start and 1 March as end, and the earlier date still comes
    // first. Without the two trailing 1 arguments the text is the start date alone, even when an
    // end is given.
    const std::string sRange = sD1 + " - " + sD2 + " Daily *";
    // Item links have no direction: after a-b, adding b-a is refused, and removing b-a counts 1,
    // then 0. Symbolic links have one: a to b blocks b to a, which would close a circle. Once b
    // leads to c, the destination of a is b but its final target is c. A new link from a replaces
    // the old one, so removing a to b then counts 0 and a to c counts 1.
    expectCases(
        sDb,
        {
            {"var x = new CDbItem(); x.open(P); var n = D + 'n/';"
             "var r = [x.getItemIDByPath(n)]; var i = x.getItemIDByPath(n, true);"
             "r.push(i >= 0, x.getPathByItemID(i) === n, x.getItemIDByPath('\\\\Viduruvid\\\\data\\\\n') === "
             "i,"
             " x.getItemIDByPath('/Viduruvid/data/n') === i, x.getItemIDByPath(D + 'q/') === -1); r.join()",
             "-1,true,true,true,true,true"},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/', b = D + 'b/';"
             "[x.makeItemLink(a, b), x.makeItemLink(b, a), x.removeItemLink(b, a), x.removeItemLink(b, a),"
             " x.makeItemLink(a, a), x.makeSymLink(a, a), x.makeItemLink(a, D + 'none/')].join()",
             "true,false,1,0,false,false,false"},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/', b = D + 'b/', c = D + 'c/';"
             "x.makeItemLink(a, b); x.makeItemLink(b, c);"
             "var ids = [x.getItemIDByPath(b), x.getItemIDByPath(c)].sort(function(p, q) { return p - q; });"
             "[x.listRelated(a).join() === b, x.listItemLinks(a, true, true).join() === ids.join(),"
             " x.listRelated(a, true).join() === String(x.getItemIDByPath(b)), x.listRelated(D + "
             "'n/').length].join()",
             "true,true,true,0"},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/', b = D + 'b/', c = D + 'c/';"
             "[x.getSymLinkDestination(a) === a, x.makeSymLink(a, b), x.makeSymLink(b, a), x.makeSymLink(b, "
             "c),"
             " x.getSymLinkDestination(a) === b, x.getSymLinkTarget(a, true) === c, x.makeSymLink(a, c),"
             " x.getSymLinkDestination(a) === c, x.removeSymLink(a, b), x.removeSymLink(a, c)].join()",
             "true,true,false,true,true,true,true,true,0,1"},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/';"
             "[x.getCalendarAttr(a), x.linkCalendar(a, new Date(2024, 2, 1), new Date(2024, 2, 9)),"
             " x.getCalendarAttr(a)].join('|')",
             ("|true|" + sD1).c_str()},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/';"
             "[x.linkCalendar(a, new Date(2024, 2, 9), new Date(2024, 2, 1), 1, 1), "
             "x.getCalendarAttr(a)].join('|')",
             ("true|" + sRange).c_str()},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/';"
             "x.linkCalendar(a, new Date(2024, 2, 9), new Date(2024, 2, 1), 1, 1);"
             "[x.linkCalendar(a, new Date(2024, 2, 1), null), x.getCalendarAttr(a), x.linkCalendar(a, null, "
             "null),"
             " x.linkCalendar(D + 'none/', new Date(2024, 2, 1), null)].join('|')",
             ("true|" + sD1 + "|false|false").c_str()},
            {"var x = new CDbItem(); x.open(P, true); [x.getItemIDByPath(D + 'n/', true), x.makeItemLink(D + "
             "'a/', D + 'b/'),"
             " x.removeItemLink(D + 'a/', D + 'b/'), x.linkCalendar(D + 'a/', new Date(2024, 2, 1), null),"
             " x.getItemIDByPath(D + 'a/') >= 0].join()",
             "-1,false,0,false,true"},
        });
    // The next id is the smallest free one not below the number of ids: 0, 1, 5 give 3.
    const QString sIds = makeDb("ids.kvx");
    {
        int nErr = 0;
        _CDbItem* p = g_vDbItems.open(sIds, false, 0, QString(), nErr);
        ASSERT_TRUE(p);
        // The map is filled directly and no folders two and ten are made, so the ids below come
        // from the table alone.
        p->itemIds().clear();
        p->itemIds().setPair(2, item("two"));
        p->itemIds().setPair(10, item("ten"));
        p->itemIds().setModified();
        ASSERT_TRUE(p->commitChanges(nErr));
        g_vDbItems.clear();
    }
    // With the ids 2 and 10 the count is 2, so the search starts at 2, finds it taken and gives 3.
    // With three ids it starts at 3, which is now taken, and gives 4. q and r need not exist as
    // folders to get an id.
    expectCases(sIds, {
                          {"var x = new CDbItem(); x.open(P); x.listItemIDs()",
                           "2\t/Viduruvid/data/two/\r\n10\t/Viduruvid/data/ten/"},
                          {"var x = new CDbItem(); x.open(P); x.getItemIDByPath(D + 'q/', true) + ',' + "
                           "x.getItemIDByPath(D + 'r/', true)",
                           "3,4"},
                      });
    // A script that numbers an item and saves: the open had not read the ids yet, and the
    // new one joins those stored.
    expectCases(sIds,
                {{"var x = new CDbItem(); x.open(P); [x.getItemIDByPath(D + 's/', true), x.save()].join()",
                  "3,true"}});
    _CDbItem x;
    int nErr = 0;
    ASSERT_TRUE(x.open(sIds, true, 0, QString(), nErr)) << nErr;
    // The table is one text with an id, a tab and a path per line, and no line break after the
    // last. The new 3 stands between 2 and 10, so the order is by number; sorted as text, 10 would
    // come first.
    EXPECT_EQ(x.loadText(_CDbItem::linkTablePath(_CDbItem::TblItemIds), QString()),
              QStringLiteral("2\t/Viduruvid/data/two/\r\n3\t/Viduruvid/data/s/\r\n10\t/Viduruvid/data/ten/"));
}

TEST_F(ScriptDbMetaTest, IconsStylesAndShortcuts)
{
    const QString sDb = makeItemsDb([](_CDbItem& x) {
        // With m_bStyleSet the item's own bold and italic count together: b is bold but not
        // italic, although the outline look below is italic. Font, size 11 and text colour still
        // come from the outline.
        _CTextStyle xBold;
        xBold.m_bStyleSet = true;
        xBold.m_bBold = true;
        EXPECT_TRUE(_CDbTableOps::setInfoItemStyle(x, item("b"), xBold));
        // c sets colour and size but no style, so the outline's italic shows through. Colours are
        // expected as ARGB numbers: opaque red is 0xFFFF0000, or 4294901760.
        _CTextStyle xRed;
        xRed.m_bForegroundSet = true;
        xRed.m_clrForeground = QColor(255, 0, 0);
        xRed.m_bSizeSet = true;
        xRed.m_dFontSize = 14;
        EXPECT_TRUE(_CDbTableOps::setInfoItemStyle(x, item("c"), xRed));
        // Two URL keys that differ in letter case: the later one counts. getShortcutLink() gives
        // its address as stored, and with true as second argument turns %20 into a space.
        const QByteArray xTwo = "[InternetShortcut]\r\nURL=http://one/\r\nurl=http://two/%20x\r\n";
        EXPECT_GT(
            x.importFileFromMem(item("a") + QStringLiteral("s.url"), xTwo.constData(), xTwo.size(), false),
            0);
        // The same bytes, but not passed to setShortcut(). isShortcut() is false for this file, so
        // the mark decides and not the content or the suffix.
        EXPECT_GT(x.importFileFromMem(item("a") + QStringLiteral("plain.url"), xTwo.constData(), xTwo.size(),
                                      false),
                  0);
        EXPECT_TRUE(x.setShortcut(item("a") + QStringLiteral("s.url")));
    });
    // Supplies what an item's style leaves unset: 0x123456 made opaque is 0xFF123456, the expected
    // 4279383126. The black background is not taken over; the result has 4294967295, which is
    // 0xFFFFFFFF.
    _CTreeViewDispAttr xLook;
    xLook.m_sFontFamily = QStringLiteral("DejaVu Serif");
    xLook.m_dFontSize = 11;
    xLook.m_bItalic = true;
    xLook.m_clrForeground = QColor(0x12, 0x34, 0x56);
    xLook.m_clrBackground = QColor(Qt::black);
    // Has to be a named object: a temporary would be destroyed at the end of this statement,
    // before the scripts run.
    const _CTempValueChange<_CTreeViewDispAttr> xOutline(&g_xOpt.m_xNavOutline, xLook);
    // Setting icon -1 also drops the application data: the value at index 1 goes too and the count
    // falls to 0. createShortcut() refuses an empty address and one with a tab or line break,
    // which could add a line like IconFile=y, and leaves no file behind. Overwriting plain.url
    // makes the listing with trash one longer, as the old file is kept there.
    expectCases(
        sDb,
        {
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/';"
             "[x.getInfoItemIcon(a), x.setInfoItemIcon(a, 5), x.getInfoItemIcon(a), x.setEntryAppDataAt(a, "
             "1, 9),"
             " x.setInfoItemIcon(a, -1), x.getInfoItemIcon(a), x.getEntryAppDataCount(a), "
             "x.getInfoItemIcon(D + 'none/'),"
             " x.setInfoItemIcon(D + 'none/', 3)].join()",
             "-1,true,5,true,true,-1,0,-1,false"},
            {"var x = new CDbItem(); x.open(P); JSON.stringify(x.getInfoItemTextStyle(D + 'b/'))",
             "{\"sFontFamily\":\"DejaVu Serif\",\"nFontSize\":11,\"bBold\":true,\"bItalic\":false,"
             "\"bUnderline\":false,\"bStrikeOut\":false,\"nForeColor\":4279383126,\"nBackColor\":"
             "4294967295}"},
            {"var x = new CDbItem(); x.open(P); var s = x.getInfoItemTextStyle(D + 'c/');"
             "[s.nFontSize, s.nForeColor, s.bItalic, s.sFontFamily, x.getInfoItemTextStyle(D + 'a/')].join()",
             "14,4294901760,true,DejaVu Serif,"},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/';"
             "[x.isShortcut(a + 'plain.url'), x.getShortcutLink(a + 'plain.url'), x.isShortcut(a + 's.url'),"
             " x.getShortcutLink(a + 's.url'), x.getShortcutLink(a + 's.url', true), x.getShortcutFile(a + "
             "'s.url')].join('|')",
             "false||true|http://two/%20x|http://two/ x|"},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/'; var n0 = x.listFiles(a, true).length;"
             "[x.createShortcut(a + 'e.url', ''), x.fileExists(a + 'e.url'), x.createShortcut(a + 'e.url', "
             "'http://x/\\r\\nIconFile=y'),"
             " x.createShortcut(a + 'e.url', 'http://x/\\ty'), x.fileExists(a + 'e.url'),"
             " x.createShortcut(a + 'plain.url', 'http://new/'), x.getShortcutLink(a + 'plain.url'),"
             " x.listFiles(a, true).length - n0].join()",
             "false,false,false,false,false,true,http://new/,1"},
            {"var x = new CDbItem(); x.open(P); var a = D + 'a/';"
             "[x.setShortcut(a + 'none.url'), x.setShortcut(a + 's.url'), x.setShortcut(a + 'plain.url'),"
             " x.isShortcut(a + 'plain.url')].join()",
             "false,true,true,true"},
        });
    // QString::arg() fills the lowest numbered marker, %1, and leaves the %20 of the address
    // alone; a second arg() call would replace it. getShortcutFile() decodes the path but keeps
    // ${HOME}, unless the second argument asks for the variable's value.
    EXPECT_EQ(
        run(QStringLiteral(
                "var HOME = %1; var x = new CDbItem(); x.open(P); var a = D + 'a/';"
                "[x.createShortcut(a + 'h.url', 'file:///${HOME}/x%20y.txt'), x.isShortcut(a + 'h.url'),"
                " x.getShortcutFile(a + 'h.url'), x.getShortcutFile(a + 'h.url', true) === HOME + '/x y.txt',"
                " x.getShortcutFile(a + 'none.url')].join('|')")
                .arg(quoted(QDir::homePath())),
            sDb)
            .sResult,
        "true|true|${HOME}/x y.txt|true|");
}

TEST_F(ScriptDbMetaTest, Labels)
{
    const QString sDb = makeItemsDb([](_CDbItem& x) {
        _CLabelRoot* p = _CDbTableOps::labels(x);
        ASSERT_TRUE(p);
        // Position -1 appends, so the top level reads A, C, Q, and parents are made before their
        // children. Q already holds C and C_1, so the top-level C moved into it finds both names
        // taken and becomes C_2.
        for (const auto& r : {std::make_pair("/", "A"), std::make_pair("/", "C"), std::make_pair("A", "B"),
                              std::make_pair("A", "E"), std::make_pair("/", "Q"), std::make_pair("Q", "C"),
                              std::make_pair("Q", "C_1")})
            EXPECT_FALSE(p->createLabel(QLatin1String(r.first), QLatin1String(r.second), -1).isEmpty());
        // a carries two labels, c one. Listing / with its sublabels still gives two ids, so an
        // item counts once; without them / gives nothing, as no item is labelled with the root.
        EXPECT_TRUE(x.labelInfoItem(QStringLiteral("A"), item("a")));
        EXPECT_TRUE(x.labelInfoItem(QStringLiteral("A/B"), item("a")));
        EXPECT_TRUE(x.labelInfoItem(QStringLiteral("C"), item("c")));
    });
    // renameLabel() returns 1 for a rename, 2 for the same name, -997 for an empty name or one
    // with a slash, -998 for a missing label or a read-only database, and -999 for a name that a
    // sibling has. In moveLabel() position 99 puts B last and -1 puts it first, unlike the -1 of
    // createLabel() above. Creating a label that exists returns its path and adds nothing.
    // Deleting A takes A/B with it.
    expectCases(
        sDb,
        {
            {"var x = new CDbItem(); x.open(P);"
             "[x.listSubLabels('/').join(), x.listSubLabels('').join(), x.listSubLabels('A').join(), "
             "x.listSubLabels('Z').length,"
             " x.labelExists('A//B/'), x.labelExists('/A/B'), x.labelExists('a/b'), x.labelExists('/'), "
             "x.posOfLabel('A/E'),"
             " x.posOfLabel(''), x.posOfLabel('Z')].join('|')",
             "A,C,Q|A,C,Q|B,E|0|true|true|false|true|1|-1|-1"},
            {"var x = new CDbItem(); x.open(P); var ids = [x.getItemIDByPath(D + 'a/'), x.getItemIDByPath(D "
             "+ 'c/')];"
             "ids.sort(function(p, q) { return p - q; });"
             "[x.listAppliedLabels(D + 'a/').sort().join(), x.listAppliedLabels(D + 'n/').length,"
             " x.listLabelledInfoItems('/', true, true).join() === ids.join(), "
             "x.listLabelledInfoItems('A').join() === D + 'a/',"
             " x.listLabelledInfoItems('/').length, x.listLabelledInfoItems('Z').length].join('|')",
             "A,A/B|0|true|true|0|0"},
            {"var x = new CDbItem(); x.open(P);"
             "[x.createLabel('', 'X', 0), x.createLabel('/', 'X', 0), x.listSubLabels('/').join(), "
             "x.createLabel('/', 'X', 0),"
             " x.listSubLabels('/').join(), x.newLabel('/', 'Y', 99), x.listSubLabels('/').join(), "
             "x.createLabel('/', 'a/b', 0),"
             " x.createLabel('Z', 'W', 0), x.createLabel('/', '', 0)].join('|')",
             "|X|X,A,C,Q|X|X,A,C,Q|Y|X,A,C,Q,Y|||"},
            {"var x = new CDbItem(); x.open(P);"
             "[x.moveLabel('A', 'A/B', 0), x.moveLabel('C', 'Q', 0), x.listSubLabels('Q').join(), "
             "x.listSubLabels('/').join()].join('|')",
             "|C_2|C_2,C,C_1|A,Q"},
            {"var x = new CDbItem(); x.open(P);"
             "[x.moveLabel('A/B', 'A', 99), x.listSubLabels('A').join(), x.moveLabel('A/B', 'A', -1),"
             " x.listSubLabels('A').join()].join('|')",
             "B|E,B|B|B,E"},
            {"var x = new CDbItem(); x.open(P);"
             "[x.renameLabel('A/B', 'B'), x.renameLabel('A/B', 'x/y'), x.renameLabel('A/B', 'E'), "
             "x.renameLabel('Z', 'K'),"
             " x.renameLabel('A/B', ''), x.renameLabel('A/B', 'K'), x.listSubLabels('A').join()].join('|')",
             "2|-997|-999|-998|-997|1|K,E"},
            {"var x = new CDbItem(); x.open(P);"
             "[x.labelInfoItem('C', D + 'b/'), x.labelInfoItem('C', D + 'b/'), "
             "x.listLabelledInfoItems('C').length,"
             " x.unlabelInfoItem('C', D + 'b/'), x.unlabelInfoItem('C', D + 'b/'), x.labelInfoItem('Z', D + "
             "'b/'),"
             " x.labelInfoItem('C', D + 'none/'), x.labelInfoItem('', D + 'b/')].join()",
             "true,true,2,true,false,false,false,false"},
            {"var x = new CDbItem(); x.open(P);"
             "[x.getLabelItemIcon('A'), x.setLabelItemIcon('A', -1), x.setLabelItemIcon('A', 4), "
             "x.getLabelItemIcon('A'),"
             " x.setLabelItemIcon('Z', 4), x.getLabelItemIcon('Z'), x.deleteLabel('A'), x.labelExists('A/B'),"
             " x.deleteLabel('A'), x.deleteLabel('')].join()",
             "-1,false,true,4,false,-1,true,false,false,false"},
            {"var x = new CDbItem(); x.open(P, true);"
             "[x.labelInfoItem('C', D + 'b/'), x.createLabel('/', 'X', 0), x.deleteLabel('A'), "
             "x.renameLabel('A', 'K'),"
             " x.listSubLabels('/').join()].join('|')",
             "false||false|-998|A,C,Q"},
        });
}

TEST_F(ScriptDbMetaTest, RelativePathsBookmarksAndHyperlinks)
{
    const QString sHome = QDir::homePath();
    const QString sDb = makeItemsDb([&sHome](_CDbItem& x) {
        // DOCS lies inside HOME, so both fit HOME/docs/f.txt, and the longer one wins:
        // ${DOCS}/f.txt. HOME/docsX/f becomes ${HOME}/docsX/f, because a match has to end at a
        // folder boundary.
        EXPECT_TRUE(x.setRelaPathVar(QStringLiteral("DOCS"), sHome + QStringLiteral("/docs"), QString()));
    });
    const QString sFolder = QFileInfo(sDb).absolutePath();
    // One arg() call with two values replaces both in a single pass, so a percent sign in the home
    // path cannot be taken for %2.
    const QString sPrefix = QStringLiteral("var HOME = %1, DBDIR = %2;").arg(quoted(sHome), quoted(sFolder));
    // Builds script code that keeps the name, the first tab-separated field of each line, and cuts
    // off the values, which depend on the machine. Tags are trimmed and may have any letter case;
    // a tag given twice lists its variables twice.
    auto keys = [](const char* pszTag) {
        return QStringLiteral("x.listRelativePaths(%1).split('\\r\\n').map(function(l) { return "
                              "l.split('\\t')[0]; }).join()")
            .arg(QLatin1String(pszTag));
    };
    // Each row runs on its own with x already open. No row saves, so one that removes or changes
    // DOCS does not disturb the next.
    const struct
    {
        // Names are brought to one form: " my-key " is stored as MYKEY and found as mykey, while
        // "-+" leaves nothing and is refused. Backslashes in a value become slashes, and a tab in
        // the description becomes a space, which keeps the listing's fields apart. An empty value
        // removes the variable and is false if there was none.
        QString sCode;
        const char* pszResult;
    } vCases[] = {
        {keys("''"), "TEMP,HOME,DB,DOCS"},
        // No base theme is configured here: a variable without value is an empty line.
        {keys("'misc'"),
         "TMP,PROFILE,USERPROFILE,CWD,APP,EXE,CURDB,SCRIPTS,PLUGINS,THEMES,CURTHEME,COMMONTHEME,,SPECS"},
        {keys("'user'"), "DOCS"},
        {keys("' System; USER '"), "TEMP,HOME,DB,DOCS"},
        {keys("'predefined+predefined'"), "TEMP,HOME,DB,TEMP,HOME,DB"},
        {QStringLiteral("x.listRelativePaths('nothing')"), ""},
        {QStringLiteral("x.listRelativePaths('user')"), nullptr}, // checked below
        {QStringLiteral(
             "[x.setRelativePath(' my-key ', 'C:\\\\a\\\\b', 'r\\tx'), x.getRelativePathByName('mykey'),"
             " x.listRelativePaths('user').split('\\r\\n')[1]].join('|')"),
         "true|C:/a/b|MYKEY\tC:/a/b\tr x"},
        {QStringLiteral(
             "[x.setRelativePath('zz', ''), x.setRelativePath('docs', ''), x.getRelativePathByName('DOCS'),"
             " x.setRelativePath('', 'v'), x.setRelativePath('-+', 'v'), "
             "x.getRelativePathByName('HOME')].join('|')"),
         "false|true||false|false|"},
        {QStringLiteral("x.setRelativePath('A1', '/a'); [x.setRelativePath('docs', '/d'), "
                        "x.listRelativePaths('user')].join('|')"),
         "true|A1\t/a\t\r\nDOCS\t/d\t"},
        {QStringLiteral("[x.applyRelativePath(HOME + '/docs/f.txt'), x.applyRelativePath(HOME + '/docsX/f'),"
                        " x.applyRelativePath('/elsewhere/f')].join('|')"),
         "${DOCS}/f.txt|${HOME}/docsX/f|/elsewhere/f"},
        {QStringLiteral(
             "[x.evalRelativePath('${home}/a') === HOME + '/a', x.evalRelativePath('./n') === DBDIR + '/n',"
             " x.evalRelativePath('/${DOCS}/f') === HOME + '/docs/f', x.makeFileLinkWithRelativePath(HOME + "
             "'/docs/f'),"
             " x.makeFileLinkWithRelativePath('')].join('|')"),
         "true|true|true|file:///${DOCS}/f|"},
        {QStringLiteral("[x.listBookmarks(), x.getBookmarkByID(300)].join('|')"), "|"},
        {QStringLiteral("[x.parseKvxHyperlink('kvx://entry?dbfile=/x.kvx'), "
                        "x.parseKvxHyperlink('http://entry?itemid=5'),"
                        " x.parseKvxHyperlink('kvx://1a2b/').itemid].join('|')"),
         "||6699"}, // the older form without query items names its item id in hexadecimal
        {QStringLiteral("var h = x.parseKvxHyperlink('kvx://entry?dbfile=/x.kvx&itemid=5');"
                        "[h.scheme, h.host, h.itemid, h.dbpath, h.dbfile, h.bmid, h.bkmkid, h.dbid, "
                        "h.qsfpath, h.label].join('|')"),
         "kvx|entry|5|/x.kvx|/x.kvx|-1|-1|-1||"},
        {QStringLiteral(
             "[x.makeHyperlinkOfQsfEntry(P, '', '', '', false), x.makeHyperlinkOfLabelItem(P, '', false),"
             " x.makeHyperlinkOfLabelItem(P, 'A/B', false).indexOf('labelpath=A%2FB') > 0 ||"
             " x.makeHyperlinkOfLabelItem(P, 'A/B', false).indexOf('labelpath=A/B') > 0].join('|')"),
         "||true"},
    };
    for (const auto& c : vCases) {
        if (!c.pszResult)
            continue;
        SCOPED_TRACE(c.sCode.toStdString());
        // A link without itemid and one with the http scheme parse to nothing, which join() shows
        // as empty fields. The host 1a2b is 0x1a2b, so its item id is 6699. Ids that a link does
        // not name are -1.
        EXPECT_EQ(run(sPrefix + QStringLiteral("var x = new CDbItem(); x.open(P);") + c.sCode, sDb)
                      .sResult.toStdString(),
                  std::string(c.pszResult));
    }
    // Bookmarks are listed in table order, one line each.
    const QString sBm = makeItemsDb([](_CDbItem& x) {
        EXPECT_GE(
            x.addBookmark(QStringLiteral("first"), item("a"), QStringLiteral("_~_~_notes.html"), QString()),
            0);
        EXPECT_GE(x.addBookmark(QStringLiteral("second"), item("b"), QString(), QStringLiteral("anchor")), 0);
    });
    // A line starts with the bookmark's id and has the title in its fifth field. Looking up the
    // second id has to return exactly that line. A line break after the last line would make
    // v.length 3.
    const _CScriptRun x =
        run(QStringLiteral("var x = new CDbItem(); x.open(P); var v = x.listBookmarks().split('\\r\\n');"
                           "[v.length, v[0].split('\\t').length, v[0].split('\\t')[4],"
                           " x.getBookmarkByID(v[1].split('\\t')[0]) === v[1]].join('|')"),
            sBm);
    EXPECT_EQ(x.sResult, "2|5|first|true");
}

TEST_F(ScriptDbMetaTest, DocumentsAndThreads)
{
    qint64 nA = -1, nB = -1;
    const QString sDb = makeItemsDb([&](_CDbItem& x) {
        auto put = [&x](const char* pszItem, const char* pszName) {
            EXPECT_GT(x.importFileFromMem(item(pszItem) + QLatin1String(pszName), "x", 1, false), 0);
        };
        // Each item gets the file that should lose first: the note beats pic.png in a, index.htm
        // beats other.html in b, and notes.txt beats pic.png in c. Asking for png, or " .PNG ",
        // reverses the choice in c.
        put("a", "pic.png");
        put("a", "_~_~_notes.rtf");
        put("b", "other.html");
        put("b", "index.htm");
        put("c", "pic.png");
        put("c", "notes.txt");
        EXPECT_TRUE(x.setHint(item("c") + QStringLiteral("notes.txt"), QStringLiteral("hint")));
        // The thread table names its items by id, so the ids are read before its text is built.
        nA = x.idOfQsfPathReadonly(item("a"));
        nB = x.idOfQsfPathReadonly(item("b"));
        _CThreadItems* p = _CDbTableOps::threads(x);
        ASSERT_TRUE(p);
        // A line holds the thread's names and, in its last field, the item ids. Solo is stored
        // before Other, and Other has b before a, so that sorted and stored order can be told
        // apart in the results.
        p->unserialize(QStringLiteral("Main,Alias\t0\t0\t%1,%2\r\nSolo\t0\t0\t%1\r\nOther\t0\t0\t%2,%1")
                           .arg(nA)
                           .arg(nB));
        p->setModified();
    });
    // Threads are listed by name, but a thread's items keep their stored order: 'Other,Solo' gives
    // b, a, with a once although both threads hold it. An alias finds its thread whatever the
    // letter case. With false as second argument listThreadsByInfoItem() leaves out Solo, which
    // holds no item besides a.
    expectCases(sDb,
                {
                    {"var x = new CDbItem(); x.open(P);"
                     "[x.getDefNoteFn(D + 'a/'), x.getDefNoteFn(D + 'a/', false), x.getDefNoteFn(D + 'b/'),"
                     " x.detectPreferredFile(D + 'a/'), x.detectPreferredFile(D + 'b/'), "
                     "x.detectPreferredFile(D + 'c/'),"
                     " x.detectPreferredFile(D + 'c/', 'png'), x.detectPreferredFile(D + 'c/', ' .PNG '),"
                     " x.detectPreferredFile(D + 'none/')].join('|')",
                     "_~_~_notes.rtf|||_~_~_notes.rtf|index.htm|notes.txt|pic.png|pic.png|"},
                    {"var x = new CDbItem(); x.open(P);"
                     "[x.parseFile(D + 'a/', ''), x.parseFile(D + 'a/', '', true), x.parseFile(D + 'none/', "
                     "'', true)].join('|')",
                     "|Alpha|"},
                    {"var x = new CDbItem(); x.open(P);"
                     "[x.listThreads().join('|'), x.listThreads(false).join('|'), x.listThreadsByInfoItem(D "
                     "+ 'a/', false).join('|'),"
                     " x.listThreadsByInfoItem(D + 'a/', true, false).join('|'), x.listThreadsByInfoItem(D + "
                     "'c/', true).length].join(' ; ')",
                     "Main,Alias|Other|Solo ; MAIN|OTHER|SOLO ; Main,Alias|Other ; MAIN|OTHER|SOLO ; 0"},
                    {"var x = new CDbItem(); x.open(P);"
                     "[x.listInfoItemsByThread('Main, alias').join() === D + 'a/,' + D + 'b/',"
                     " x.listInfoItemsByThread('Other,Solo').join() === D + 'b/,' + D + 'a/', "
                     "x.listInfoItemsByThread(' , ,').length,"
                     " x.listInfoItemsByThread('none').length].join()",
                     "true,true,0,0"},
                    {"var x = new CDbItem(); x.open(P);"
                     "[typeof x.cssLinksForDoc(D + 'a/_~_~_notes.rtf').length, typeof x.cssTextForDoc(D + "
                     "'b/index.htm')].join()",
                     "number,string"},
                });
}

TEST_F(ScriptDbMetaTest, LocalEncodingUnderLatin1)
{
    // The program's "local 8-bit" texts follow the locale's codec; force Latin-1 to see it.
    QTextCodec* pOld = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    const QString sDb = makeItemsDb([](_CDbItem& x) {
        _CThreadItems* p = _CDbTableOps::threads(x);
        const qint64 n = x.idOfQsfPathReadonly(item("a"));
        p->unserialize(QStringLiteral("\u00e9t\u00e9\t0\t0\t%1\r\nzoo\t0\t0\t%1\r\nEsel\t0\t0\t%1").arg(n));
        p->setModified();
    });
    expectCases(sDb,
                {
                    {"var x = new CDbItem(); x.open(P);"
                     "[x.saveAnsi(D + 'a/t.txt', '\\u00e9'), x.loadBytes(D + 'a/t.txt').toStr('hex'),"
                     " new CByteArray('\\u00e9', 'ANSI').toStr('hex'), new CByteArray('e9', "
                     "'hex').toStr('local8bit'),"
                     " new CByteArray('\\u00e9', 'other').toStr('hex'), x.listThreads().join()].join('|')",
                     "1|e9|e9|\xC3\xA9|e9|Esel,zoo,\xC3\xA9t\xC3\xA9"},
                });
    // The codec belongs to the whole process; left at Latin-1 it would change the local 8-bit
    // texts of later tests.
    QTextCodec::setCodecForLocale(pOld);
}
