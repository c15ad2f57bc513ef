// The script database object's outline walk, outline browser and whole-file text and bytes.
#include "ScriptDbFixture.h"

#include "dialogs/QDlgBrowseOutline.h"
#include "model/DbLayout.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QLabel>

#include <gtest/gtest.h>

using plugins_test::_CScriptRun;
using plugins_test::ScriptDbTest;

// Each test builds a small database file, runs short scripts on it through run() or expectCases(),
// and compares the text the script yields with the expected one. The scripts open the file
// themselves by the path in P and address items below the data root in D, so whatever C++ sets up
// has to be committed and released from g_vDbItems first. Results are joined into one string, so a
// return value and the calls or sizes that go with it are checked together. Where the outcome is a
// message or a dialog, the run's log or the recorded dialogs are checked as well.
class ScriptDbContentTest : public ScriptDbTest
{
protected:
    // A, with B (holding D) and C, and a trashed T (holding U) below the data root.
    QString makeTree()
    {
        const QString s = makeDb("tree.kvx");
        int nErr = 0;
        _CDbItem* p = g_vDbItems.open(s, false, 0, QString(), nErr);
        EXPECT_TRUE(p);
        const QString sA = _CDbLayout::sDataRoot + QStringLiteral("A/");
        for (const char* psz : {"B/", "B/D/", "C/", "T/", "T/U/"})
            EXPECT_TRUE(p->getFolder(sA + QLatin1String(psz), true));
        // This leaves the branch in the tree as T.~.1 with U below it, which the walk shows only
        // when its fourth argument is true.
        EXPECT_TRUE(p->trashFolder(sA + QStringLiteral("T/"), false));
        EXPECT_TRUE(p->commitChanges(nErr));
        // The scripts read the file afresh, so this has to come after the commit; folders not yet
        // committed would be missing from their walk.
        g_vDbItems.clear();
        return s;
    }
};

// Only false from the callback ends the walk: null, undefined, 0, 1 and true let it go on. A
// thrown plain value counts like a returned one, so throwing 5 continues and throwing false stops,
// while a thrown Error object stops it too. Closing the database inside the callback ends the walk
// with false after that call.
TEST_F(ScriptDbContentTest, TraverseOutline)
{
    const QString sDb = makeTree();
    // A function that records each call; R(...) names what it returns at which path.
    const QString sPrefix =
        QStringLiteral("var x = new CDbItem(); x.open(P); var A = D + 'A'; var calls = [];"
                       "function rec(ret) { return function(p, l) { calls.push(p.replace(D, '') + ':' + l);"
                       " return typeof ret === 'function' ? ret(p) : ret; }; }\n");
    // An expected text is the return value followed by one path:level per call. With the start
    // item included, A is level 0 and A/B/D/ level 2; without it, A/B/ is level 0 and A/B/D/ level
    // 1. A start path that does not exist still gives true, with no calls, or with the single call
    // none:0 when the start item is included.
    const struct
    {
        const char* pszCall;
        const char* pszResult;
    } vCases[] = {
        {"x.traverseOutline(A, true, rec())", "true A:0 A/B/:1 A/B/D/:2 A/C/:1"},
        {"x.traverseOutline(A + '/', false, rec(true))", "true A/B/:0 A/B/D/:1 A/C/:0"},
        {"x.traverseOutline(A, false, rec(function(p) { return p.slice(-2) === 'B/' ? false : 0; }))",
         "false A/B/:0"},
        {"x.traverseOutline(A, false, rec(null))", "true A/B/:0 A/B/D/:1 A/C/:0"},
        {"x.traverseOutline(A, false, rec(undefined))", "true A/B/:0 A/B/D/:1 A/C/:0"},
        {"x.traverseOutline(A, false, rec(function(p) { throw 5; }))", "true A/B/:0 A/B/D/:1 A/C/:0"},
        {"x.traverseOutline(A, false, rec(function(p) { throw false; }))", "false A/B/:0"},
        {"x.traverseOutline(A, false, rec(function(p) { throw new TypeError('bad'); }))", "false A/B/:0"},
        {"x.traverseOutline(A, false, rec(1), true)", "true A/B/:0 A/B/D/:1 A/C/:0 A/T.~.1/:0 A/T.~.1/U/:1"},
        {"x.traverseOutline(A, false, 'no function')", "false"},
        {"x.traverseOutline(D + 'none', false, rec())", "true"},
        {"x.traverseOutline(D + 'none', true, rec())", "true none:0"},
        {"x.traverseOutline(A, false, rec(function(p) { x.close(); }))", "false A/B/:0"},
        {"new CDbItem().traverseOutline(A, false, rec())", "false"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCall);
        // The array literal is evaluated before concat reads its argument, so calls is already
        // filled by the walk.
        const _CScriptRun r =
            run(sPrefix + QStringLiteral("[%1].concat(calls).join(' ')").arg(QLatin1String(c.pszCall)), sDb);
        EXPECT_FALSE(r.bError) << r.sResult.toStdString();
        const std::string s = r.sResult.toStdString();
        // The trashed folder's name carries the recycle-bin marker and its number.
        EXPECT_EQ(s, std::string(c.pszResult)) << s;
    }
    const _CScriptRun xStop = run(sPrefix + QStringLiteral("x.traverseOutline(A, false, rec(false))"), sDb);
    EXPECT_EQ(xStop.logLines("User abort by Esc during CDbItem::traverseOutline();", 1).size(), 1);
    const _CScriptRun xThrow = run(sPrefix + QStringLiteral("x.traverseOutline(A, false, function(p, l) {\n"
                                                            "  throw new TypeError('bad');\n});"),
                                   sDb);
    EXPECT_EQ(xThrow.sResult, "false");
    EXPECT_EQ(xThrow.logLines("Script exception thrown during CDbItem::traverseOutline();", 1).size(), 1);
    const QStringList vCrit = xThrow.logLines("sName=[TypeError]", 2);
    ASSERT_EQ(vCrit.size(), 1);
    EXPECT_TRUE(vCrit[0].contains("sMsg=[bad]")) << vCrit[0].toStdString();
    // The throw stands on the second line after the prefix and the fixture's own first line.
    const QString sLine = QStringLiteral("iLine=%1").arg(sPrefix.count(QLatin1Char('\n')) + 3);
    // The prefix holds one line break, so the expected number is 1 + 3 = 4: the fixture's line,
    // the prefix, the line of the call, then the throw.
    EXPECT_TRUE(vCrit[0].contains(sLine)) << vCrit[0].toStdString();
    EXPECT_TRUE(vCrit[0].contains("sFn=[")) << vCrit[0].toStdString();
}

// A walk that used a stack frame or more per level could run out of stack on a chain this deep.
TEST_F(ScriptDbContentTest, TraverseTenThousandLevels)
{
    const QString sDb = makeDb("deep.kvx");
    {
        int nErr = 0;
        _CDbItem* p = g_vDbItems.open(sDb, false, 0, QString(), nErr);
        ASSERT_TRUE(p);
        QString sPath = _CDbLayout::sDataRoot;
        // Each pass adds one level below the folder made just before, so a parent exists before
        // its child; the assertion stops at the first level that fails.
        for (int i = 0; i < 10000; ++i) {
            sPath += QStringLiteral("a/");
            ASSERT_TRUE(p->getFolder(sPath, false)) << i;
        }
        ASSERT_TRUE(p->commitChanges(nErr));
        g_vDbItems.clear();
    }
    const _CScriptRun r =
        run(QStringLiteral("var x = new CDbItem(); x.open(P); var n = 0, m = 0;"
                           "[x.traverseOutline(D, false, function(p, l) { ++n; m = l; }), n, m].join()"),
            sDb);
    // The callback returns undefined, so nothing stops the walk: 10000 calls, with levels counted
    // from 0 and the last one 9999.
    EXPECT_EQ(r.sResult, "true,10000,9999");
}

// browseOutline shows the outline dialog of the bound database, read-only and in the plain
// look, starting at the given item; the item current at confirming is the result.
TEST_F(ScriptDbContentTest, BrowseOutlineShowsTheOutlineDialogOfItsDatabase)
{
    const QString sDb = makeTree();
    _CTreeViewDispAttr xLook;
    xLook.m_sFontFamily = QStringLiteral("DejaVu Serif");
    xLook.m_bAlternatingColors = true;
    // The look differs from the plain one in font and row colours, so the test can tell whether
    // the dialog replaced it and whether it was put back.
    const _CTempValueChange<_CTreeViewDispAttr> xUser(&g_xOpt.m_xNavOutline, xLook);
    _CUiResponder::_CScope xUi;
    QStringList vSeen; // the description, the starting item and the look, per dialog
    enum _TPick { Cancel, PickB, AsItIs };
    const auto answer = [&](_TPick nPick) {
        // The answer is queued before the script runs and used when the dialog opens, after this
        // lambda has returned; hence the pick is captured by value and the list, which outlives
        // it, by reference.
        _CUiResponder::push(_CUiResponder::_CAnswer::interact([&vSeen, nPick](QDialog* pDlg) {
            auto* pBrowse = qobject_cast<QDlgBrowseOutline*>(pDlg);
            ASSERT_TRUE(pBrowse && pBrowse->curOutline());
            QDbOutlineView* pTree = pBrowse->curOutline();
            vSeen << pDlg->findChild<QLabel*>(QStringLiteral("Descr"))->text() + QLatin1Char('|') +
                         QString(pTree->curPath()).remove(_CDbLayout::sDataRoot) + QLatin1Char('|') +
                         g_xOpt.m_xNavOutline.m_sFontFamily + QLatin1Char('|') +
                         (pTree->selectionMode() == QAbstractItemView::ExtendedSelection ? "multi"
                                                                                         : "single");
            // The starting path was recorded above, so moving to A/B/ here changes the script's
            // result but not the entry in vSeen.
            if (nPick == PickB)
                pTree->setCurrentItem(pTree->itemOf(pTree->curPath() + QStringLiteral("B/"), true));
            if (nPick == Cancel)
                pDlg->reject();
            else
                pDlg->accept();
        }));
    };
    // String() turns the undefined of a cancelled dialog into text that can be compared.
    const QString sCall =
        QStringLiteral("var x = new CDbItem(); x.open(P); String(x.browseOutline('Pick one', D + 'A/'))");
    answer(Cancel);
    EXPECT_EQ(run(sCall, sDb).sResult, "undefined");
    answer(PickB);
    EXPECT_EQ(run(sCall, sDb).sResult.toStdString(), "/Viduruvid/data/A/B/");
    answer(AsItIs);
    EXPECT_EQ(run(sCall, sDb).sResult.toStdString(), "/Viduruvid/data/A/");
    EXPECT_EQ(run(QStringLiteral("String(new CDbItem().browseOutline('', ''))"), sDb).sResult, "undefined");

    const QString sSeen = QStringLiteral("Pick one|A/||single");
    // The empty third field is the font while the dialog is open: the user's DejaVu Serif is not
    // in force there.
    EXPECT_EQ(vSeen, QStringList({sSeen, sSeen, sSeen}));
    ASSERT_EQ(_CUiResponder::shown().size(), 3); // none for the object without a database
    EXPECT_EQ(_CUiResponder::shown()[0].sClass, "QDlgBrowseOutline");
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    // The user's look is back afterwards.
    EXPECT_EQ(g_xOpt.m_xNavOutline.m_sFontFamily, "DejaVu Serif");
    EXPECT_TRUE(g_xOpt.m_xNavOutline.m_bAlternatingColors);
}

// Saves return the bytes written or a negative number, as for an empty path, a string given to
// saveBytes, or a database opened read-only. An empty file loads as undefined bytes just like a
// missing one, so only fileExists tells them apart.
TEST_F(ScriptDbContentTest, TextAndBytes)
{
    const QString sDb = makeTree();
    // By default saveUtf8 puts the three bytes efbbbf before the text, so abc takes 6 bytes, and 3
    // when the fourth argument is false. The listing of D grows by two although both saves name
    // f.txt. In the last case the page's meta tag makes loadText read the latin1 byte as é, while
    // an encoding named by the caller overrides the tag and the é is not found.
    expectCases(
        sDb,
        {
            {"var x = new CDbItem(); x.open(P); var f = D + 'f.txt'; var n0 = x.listFiles(D, true).length;"
             "[x.saveUtf8(f, 'abc'), x.getFileSize(f), x.loadBytes(f).toStr('hex'), x.saveUtf8(f, 'abc', "
             "true, false),"
             " x.getFileSize(f), x.loadText(f), x.listFiles(D, true).length - n0].join()",
             "6,6,efbbbf616263,3,3,abc,2"},
            {"var x = new CDbItem(); x.open(P); var f = D + 'f.txt';"
             "[x.saveUtf8('', 'a'), x.saveAnsi('', 'a'), x.loadText(''), x.saveAnsi(f, 'abc', false), "
             "x.loadText(f, 'latin1'),"
             " x.saveBytes(f, 'text'), x.saveBytes('', new CByteArray('a')), x.saveBytes(f, new "
             "CByteArray('00ff', 'hex'), false),"
             " x.loadBytes(f).toStr('hex'), String(x.loadBytes('')), String(x.loadBytes(D + 'none'))].join()",
             "-1,-1,,3,abc,-1,-1,2,00ff,undefined,undefined"},
            {"var x = new CDbItem(); x.open(P); var f = D + 'e.txt'; x.saveBytes(f, new CByteArray());"
             "[x.fileExists(f), x.getFileSize(f), String(x.loadBytes(f)), x.loadText(f)].join()",
             "true,0,undefined,"},
            {"var x = new CDbItem(); x.open(P, true); var f = D + 'f.txt';"
             "[x.saveUtf8(f, 'abc') < 0, x.saveAnsi(f, 'abc') < 0, x.saveBytes(f, new CByteArray('a')) < 0,"
             " x.fileExists(f)].join()",
             "true,true,true,false"},
            {"var x = new CDbItem(); x.open(P); var f = D + 'h.html';"
             "x.saveBytes(f, new CByteArray('<meta charset=\"iso-8859-1\"><p>\\u00e9', 'latin1'));"
             "[x.loadText(f).slice(-1), x.loadText(f, 'utf-8').indexOf('\\u00e9') < 0].join()",
             "\xC3\xA9,true"},
        });
}
