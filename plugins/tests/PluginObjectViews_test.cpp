// The plugin object over real database views: tabs, commits and closing, the state and
// the panes of a view, selections, queries and the results list, the run's progress display
// and the jobs handed to the view.
#include "ScriptViewsFixture.h"

#include "plugins/PluginContext.h"
#include "plugins/PluginScriptable.h"
#include "search/QSearchResList.h"
#include "widgets/CalendarItem.h"
#include "widgets/ProgressHook.h"
#include "widgets/ProgressIndicator.h"

#include <QDate>
#include <QDir>
#include <QJSEngine>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

using namespace plugins_test;

namespace {
// The file's titles of the top-level items A and B as a fresh open reads them.
QString hintOf(const QString& sDb, const char* pszItem)
{
    // Reads through a second database object, so a title changed in an open tab shows up here
    // after it was committed to the file. A failed open comes back as text with its error number,
    // which then appears in the failed comparison.
    _CDbItem x;
    int nErr = 0;
    if (!x.open(sDb, true, 0, QString(), nErr))
        return QStringLiteral("<open failed %1>").arg(nErr);
    const QString s = x.getHint(_CDbLayout::sDataRoot + QLatin1String(pszItem) + QLatin1Char('/'));
    x.close();
    return s;
}
} // namespace

TEST_F(ScriptViewsTest, NothingOpen)
{
    // Without a tab the calls must still give a plain answer instead of throwing: false, 0, -1,
    // undefined or an empty text, depending on the method. In the chain joined with || a script
    // yields the last value when the ones before it are falsy, so "false" there also proves that
    // isDirty, isReadonly and getDbLock gave nothing truthy.
    _CScriptFixture::expectResults(
        QString(),
        {
            {"plugin.closeDb()", "false"},
            {"plugin.getDbCount()", "0"},
            {"plugin.getCurDbIndex()", "-1"},
            {"[plugin.refreshDocViews(), plugin.refreshRelationPane(), plugin.refreshOutline(), "
             "plugin.refreshLabels(),"
             " plugin.refreshCalendar(), plugin.refreshOverview(), plugin.refreshTagResList(),"
             " plugin.clearContentEditors()].join()",
             "-1,-1,-1,-1,-1,-1,-1,-1"},
            {"JSON.stringify(plugin.getCurNavigationTab())", "\"\""},
            {"String(plugin.getSelectedInfoItems())", "undefined"},
            {"String(plugin.getCurCalendarDate())", "undefined"},
            {"plugin.getWatchListLength()", "0"},
            {"plugin.isDirty() || plugin.isReadonly() || plugin.getDbLock() || plugin.commitChanges()",
             "false"},
            {"plugin.print(-1, '/tmp/x.pdf')", "false"},
            {"plugin.openQsfFileInplace(-1, 'a.txt')", "false"},
        });
}

TEST_F(ScriptViewsTest, OpeningAndAddressingTabs)
{
    // The two files differ in name, so an index or path in a result tells which tab answered.
    const QString sA = makeItemsDb("a.kvx"), sB = makeItemsDb("b.kvx");
    const QString P = quoted(sA), Q = quoted(sB);
    EXPECT_EQ(eval(QStringLiteral("plugin.openDb(%1)").arg(quoted(m_xDir.path().c_str()))),
              "false"); // a folder
    EXPECT_EQ(eval(QStringLiteral("plugin.openDb(%1)").arg(quoted(path("missing.kvx")))), "false");
    EXPECT_EQ(eval("plugin.openDb('')"), "false");
    // The opening order fixes the positions used below: a.kvx becomes tab 0 and b.kvx tab 1, the
    // current one. An empty or unknown path has the index -1.
    EXPECT_EQ(eval(QStringLiteral("plugin.openDb(%1) && plugin.openDb(%2)").arg(P, Q)), "true");
    EXPECT_EQ(eval(QStringLiteral("[plugin.getDbCount(), plugin.getCurDbIndex(), plugin.getDbIndex(%1),"
                                  " plugin.getDbIndex(''), plugin.getDbIndex('/no/such.kvx')].join()")
                       .arg(Q)),
              "2,1,1,-1,-1");
    // An open file makes its tab current again.
    EXPECT_EQ(
        eval(QStringLiteral("plugin.openDb(%1) + ',' + plugin.getDbCount() + ',' + plugin.getCurDbIndex()")
                 .arg(P)),
        "true,2,0");

    // Position 0 asks the first tab; a position beyond the tabs means the current one, for
    // queries, but is a failure for closing and committing.
    m_pWnd->m_iCurrent = 1;
    // The first tab gets an uncommitted change while the second one is current and unchanged. So
    // isDirty(0) is true, and the false for 7 and -5 is the answer of the current tab, not of the
    // first.
    _CDbItem* pFirst = m_pWnd->m_vViews.at(0)->db();
    ASSERT_TRUE(pFirst->setHint(_CDbLayout::sDataRoot + QStringLiteral("A/"), QStringLiteral("changed")));
    EXPECT_EQ(
        eval("[plugin.isDirty(0), plugin.isDirty(7), plugin.isModified(-1), plugin.isDirty(-5)].join()"),
        "true,false,false,false");
    // With two tabs, 2 is already the first position past the end. A fallback to the current tab
    // would close or commit the wrong database here, so the count is checked again afterwards.
    EXPECT_EQ(eval("[plugin.closeDb(7), plugin.reopenDb(2), plugin.commitChanges(7), plugin.saveDb(2),"
                   " plugin.commitCurrentChanges(9)].join()"),
              "false,false,false,false,false");
    EXPECT_EQ(m_pWnd->m_vViews.size(), 2);
    // Eight characters cover "Outline" and the bar, so the item after it is left out of the
    // comparison.
    EXPECT_EQ(eval("plugin.getCurNavigationTab() + '|' + plugin.getCurInfoItem(0)").left(8), "Outline|");

    // Reopening keeps the file and the count.
    EXPECT_EQ(eval("plugin.reopenDb(1, true) + ',' + plugin.getDbCount()"), "true,2");
    // The reopened file has to come back at its old position, or indexes a script holds would
    // point to another database.
    EXPECT_EQ(m_pWnd->m_vViews.at(1)->dbFile(), sB);
}

TEST_F(ScriptViewsTest, ClosingCommitsOnlyWhenAsked)
{
    const QString sA = makeItemsDb("a.kvx");
    ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
    const QString sItemA = _CDbLayout::sDataRoot + QStringLiteral("A/");
    // setHint changes the open database alone; hintOf() further down tells whether the change got
    // into the file.
    ASSERT_TRUE(m_pWnd->m_vViews.at(0)->db()->setHint(sItemA, QStringLiteral("kept")));
    EXPECT_EQ(eval("plugin.closeDb(-1, true)"), "true");
    EXPECT_EQ(m_pWnd->m_vCalls.last(), "close:0:1"); // closed without the save question
    EXPECT_EQ(hintOf(sA, "A"), "kept");

    ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
    // The same file is used again on purpose: it holds "kept" from the first round, so finding
    // "kept" once more shows that "lost" was dropped with the tab.
    ASSERT_TRUE(m_pWnd->m_vViews.at(0)->db()->setHint(sItemA, QStringLiteral("lost")));
    EXPECT_EQ(eval("plugin.closeDb(-1, false)"), "true");
    EXPECT_EQ(hintOf(sA, "A"), "kept");

    // commitAllDbs commits every writable tab with changes; closeAllDbs closes them all.
    ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
    ASSERT_TRUE(m_pWnd->m_vViews.at(0)->db()->setHint(sItemA, QStringLiteral("all")));
    // closeAllDbs gets no commit flag, so the new title in the file must come from commitAllDbs
    // before it. Turning the two calls round would leave nothing to commit.
    EXPECT_EQ(eval("plugin.commitAllDbs(); plugin.closeAllDbs(); plugin.getDbCount()"), "0");
    EXPECT_EQ(hintOf(sA, "A"), "all");
}

TEST_F(ScriptViewsTest, BusyWindowRefusesClosingButNotForTheRunsOwnProgress)
{
    const QString sA = makeItemsDb("a.kvx");
    ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
    m_pWnd->setBusy(true);
    EXPECT_EQ(eval("plugin.closeDb()"), "false");
    // The outside mark has to go first, otherwise the next run would be refused for it and say
    // nothing about the run's own progress display.
    m_pWnd->setBusy(false);
    // The run's own progress display marks the window busy; that does not refuse the run.
    EXPECT_EQ(eval("plugin.initProgressRange('Work', 3); plugin.closeDb()"), "true");
    // The script never takes its progress display down, so the end of the run must have lifted the
    // busy mark.
    EXPECT_FALSE(m_pWnd->isBusy());

    // The busy state a script sets does not outlive its run.
    eval("plugin.setAppBusy(true);");
    EXPECT_FALSE(m_pWnd->isBusy());
    // Now the mark comes from outside the run. setAppBusy(false) in a script must not leave it
    // lifted, since the work that set it may still be going on; the test clears it itself.
    m_pWnd->setBusy(true);
    eval("plugin.setAppBusy(false);");
    EXPECT_TRUE(m_pWnd->isBusy());
    m_pWnd->setBusy(false);
}

TEST_F(ScriptViewsTest, StateOfAViewAndItsCalendar)
{
    const QString sA = makeItemsDb("a.kvx");
    ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
    _CDbItem* pDb = m_pWnd->m_vViews.at(0)->db();
    const QString sItemA = _CDbLayout::sDataRoot + QStringLiteral("A/");
    // The end date is an invalid QDate and the two numbers are 0, which gives an entry with a
    // start day and nothing else.
    ASSERT_TRUE(pDb->linkWithCalendar(sItemA, QDate(2024, 3, 5), QDate(), 0, 0));
    // The item id first, then start, end, repeat, reminder and last reminded.
    const QStringList vFields =
        eval(QStringLiteral("plugin.getCalendarAttr(-1, '%1')").arg(sItemA)).split('\t');
    ASSERT_EQ(vFields.size(), 6);
    // The id is given by the database, so the test asks for no more than a non-negative number.
    EXPECT_GE(vFields.at(0).toLongLong(), 0);
    // The start is written without leading zeros, 2024-3-5, and the missing end and last reminder
    // come out as empty fields. They keep their tabs, so the split still finds six parts.
    EXPECT_EQ(vFields.mid(1), (QStringList{"2024-3-5", "", "0", "0", ""}));
    // Item B was not linked with the calendar, so it has no attributes; an empty path is answered
    // in the same way.
    EXPECT_EQ(eval(QStringLiteral("String(plugin.getCalendarAttr(-1, '%1B/'))").arg(_CDbLayout::sDataRoot)),
              "undefined");
    EXPECT_EQ(eval("String(plugin.getCalendarAttr(-1, ''))"), "undefined");
    // With a view open the refresh calls give 0, where the test without tabs gets -1 from them.
    EXPECT_EQ(
        eval("[plugin.isReadonly(), plugin.getDbLock(), plugin.isLocked(), plugin.refreshOutline(-1, '"
             "/Viduruvid/data/'), plugin.refreshLabels(), plugin.clearContentEditors(-1, true)].join()"),
        "false,false,false,0,0,0");
    // The closing slash is cut on both sides, so the check holds whether or not getCurInfoItem
    // gives one.
    EXPECT_EQ(eval(QStringLiteral("plugin.openInfoItem(-1, '%1', '', true) + '|' +"
                                  " plugin.getCurInfoItem().replace(/\\/$/, '')")
                       .arg(sItemA)),
              QStringLiteral("true|") + sItemA.chopped(1));
    EXPECT_EQ(eval("plugin.getCurDocFile()"), QString()); // no document opened by an empty item
    EXPECT_EQ(eval("plugin.getCurCalendarDate() instanceof Date"), "true");
    EXPECT_EQ(eval("plugin.watchPeerFile(-1, '', '/tmp/x')"), "false");

    // The window records these calls as name and flag. The last three entries are compared, so
    // their order counts as well.
    eval("plugin.showEventLogView(true); plugin.showReminderPane(false, {}); plugin.showSearchForm(true);");
    EXPECT_EQ(m_pWnd->m_vCalls.mid(m_pWnd->m_vCalls.size() - 3),
              (QStringList{"eventlog:1", "remind:0", "searchform:1"}));
}

TEST_F(ScriptViewsTest, SelectionsAndTheResultsList)
{
    const QString sA = makeItemsDb("a.kvx");
    ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
    // The delimiter decides the type of the result: an empty one gives an array, another one a
    // joined text. JSON.stringify keeps the two apart when nothing is selected, as [] and "".
    _CScriptFixture::expectResults(QString(),
                                   {
                                       {"JSON.stringify(plugin.getSelectedInfoItems(-1, ''))", "[]"},
                                       {"JSON.stringify(plugin.getSelectedInfoItems(-1, ';'))", "\"\""},
                                       {"Array.isArray(plugin.getSelectedLabels())", "true"},
                                       {"JSON.stringify(plugin.getSearchResults(0))", "[]"},
                                       {"plugin.appendToResults('', '/x/')", "false"},
                                   });

    const QString sItemA = _CDbLayout::sDataRoot + QStringLiteral("A/");
    // The results in order: the first begin opens an update, and the second is refused while it is
    // open. The item is taken once, its duplicate is refused, and so is a row for a database that
    // is not open. One row was accepted, and ending the update gives 1.
    const QString sRun =
        QStringLiteral(
            "plugin.showResultsPane(true, false);"
            "var r = [plugin.beginUpdateResultsList('', true), plugin.beginUpdateResultsList('x')];"
            "r.push(plugin.appendToResults(%1, '%2'), plugin.appendToResults(%1, '%2'),"
            " plugin.appendToResults('/not/open.kvx', '%2'));"
            "r.push(plugin.endUpdateResultsList('A', true)); r.join();")
            .arg(quoted(sA), sItemA);
    EXPECT_EQ(eval(sRun), "true,false,true,false,false,1");
    EXPECT_FALSE(m_pWnd->m_pResPane->isUpdating());
    EXPECT_EQ(m_pWnd->m_pResPane->history().size(), 1u);
    // The row names an item and no file in it, so sQsfName is empty and the text ends with the
    // bar. In the delimited form below, the same empty field leaves a closing tab.
    EXPECT_EQ(eval("var h = plugin.getSearchResults(); h.length + '|' + h[0].sQsfPath + '|' + h[0].sQsfName"),
              QStringLiteral("1|") + sItemA + QLatin1Char('|'));
    EXPECT_EQ(eval("plugin.getSearchResults(-1, '\\t')"),
              sA + QLatin1Char('\t') + sItemA + QLatin1Char('\t'));

    // An update the script leaves open ends with its run.
    EXPECT_EQ(eval("plugin.beginUpdateResultsList('left open')"), "true");
    EXPECT_FALSE(m_pWnd->m_pResPane->isUpdating());

    // A query that lists finds the busy pane refused; one that does not list gives the hits.
    EXPECT_EQ(eval("String(plugin.runQuery('A'))"), "undefined");
    // With bListOut false the hits come back as an array and the results pane is not needed.
    EXPECT_EQ(eval("var h = plugin.runQuery({sFindStr: 'A', bPartialWords: true, bListOut: false});"
                   " h.length + '|' + h[0].sDbFn"),
              QStringLiteral("1|") + sA);
    // Position -2 stands for the whole set of open databases, and sFindPhrase is accepted in place
    // of sFindStr.
    EXPECT_EQ(eval("plugin.runQuery({sFindPhrase: 'B', bPartialWords: true, iDbPos: -2})"), "true");
    EXPECT_EQ(m_pWnd->m_pResPane->getCount(false), 1);
    // Here the test holds the update and not a script, so no run ends it. The listing query is
    // refused with undefined, and the test has to close the update itself.
    m_pWnd->m_pResPane->beginUpdate(QStringLiteral("busy"), false);
    EXPECT_EQ(eval("String(plugin.runQuery({sFindStr: 'B', bPartialWords: true}))"), "undefined");
    m_pWnd->m_pResPane->endUpdate(QString(), false);
}

TEST_F(ScriptViewsTest, QueryCancelledInOneDatabaseGoesOnWithTheNext)
{
    // Both databases hold an item A, so an uncancelled search would find two hits. A single hit
    // from b.kvx shows that the first search was cut short and the second was not.
    const QString sA = makeItemsDb("a.kvx"), sB = makeItemsDb("b.kvx");
    ASSERT_TRUE(m_pWnd->openMountDb(sA, false) && m_pWnd->openMountDb(sB, false));
    struct Case
    {
        bool bListOut;
        const char* pszResult;
    };
    // Esc confirmed at the first step: the run over a.kvx ends there, b.kvx is still searched.
    const Case vCases[] = {{false, "1|b.kvx"}, {true, "true"}};
    for (const Case& c : vCases) {
        // Declared inside the loop, so that the second case starts with a hook of its own and is
        // cancelled at its first step too.
        _CProgressHook::_CScope xEsc(1, true);
        // A listing query gives true and the other an array of hits. The script turns both into
        // text, with the folder cut from the path, so "1|b.kvx" means one hit, found in b.kvx.
        const QString sRun =
            QStringLiteral("var h = plugin.runQuery({sFindStr: 'A', bPartialWords: true,"
                           " iDbPos: -2, bListOut: %1});"
                           " h === true ? 'true' : h.length + '|' + h[0].sDbFn.replace(/.*\\//, '')")
                .arg(c.bListOut ? "true" : "false");
        EXPECT_EQ(eval(sRun), QLatin1String(c.pszResult)) << c.bListOut;
        // Makes sure the search did report progress, since without a step there would be nothing
        // for the cancel to act on.
        EXPECT_GE(_CProgressHook::stepsSeen(), 1) << c.bListOut;
    }
    // The rows left by the listing case: a.kvx must have added none before it was cancelled.
    std::vector<_CQueryResult2> vListed;
    m_pWnd->m_pResPane->getSearchResults(nullptr, vListed);
    ASSERT_EQ(vListed.size(), 1u);
    EXPECT_EQ(vListed.at(0).m_sDbPath, sB);
}

TEST_F(ScriptViewsTest, ResultRowsOfADatabaseTheScriptClosesKeepTheirCells)
{
    // More items than the pane reads before it shows them.
    const QString sDb = path("many.kvx");
    {
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.create(sDb, 0, QString(), true, nErr)) << nErr;
        for (int i = 0; i < 40; ++i) {
            // The items are N0 to N39 with the titles "Note 0" to "Note 39". The titles differ
            // from the folder names, so a cell filled from the path alone would be noticed below.
            const QString s = _CDbLayout::sDataRoot + QStringLiteral("N%1/").arg(i);
            ASSERT_TRUE(x.getFolder(s, true));
            ASSERT_TRUE(x.setHint(s, QStringLiteral("Note %1").arg(i)));
        }
        // The script opens the file with an object of its own and sees what was committed.
        ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
        x.close();
    }
    // The script opens the database itself and not as a tab, and closes it after the update has
    // ended. From then on the pane cannot read a missing cell from it, so the rows must be
    // complete by the time of close().
    const QString sRun =
        QStringLiteral("var x = new CDbItem(); x.open(%1);"
                       "plugin.beginUpdateResultsList('many', true);"
                       "for (var i = 0; i < 40; ++i) plugin.appendToResults(%1, %2 + 'N' + i + '/');"
                       "plugin.endUpdateResultsList('', false);"
                       "[x.close(), x.isOpen(), plugin.getSearchResults().length].join()")
            .arg(quoted(sDb), quoted(_CDbLayout::sDataRoot));
    EXPECT_EQ(eval(sRun), "true,false,40");
    const QTreeWidgetItem* pDbRow = m_pWnd->m_pResPane->list()->dbItemOf(sDb);
    ASSERT_TRUE(pDbRow);
    ASSERT_EQ(pDbRow->childCount(), 40);
    // Goes through the whole list, because the rows beyond the first ones shown are those that
    // could have been left without text.
    for (int k = 0; k < pDbRow->childCount(); ++k) {
        const QString sTitle = pDbRow->child(k)->text(QSearchResList::ColTitle);
        EXPECT_TRUE(sTitle.startsWith(QLatin1String("Note "))) << sTitle.toStdString();
        // The items lie directly under the root, so the location has no parent to show and equals
        // the title.
        EXPECT_EQ(pDbRow->child(k)->text(QSearchResList::ColLocation), sTitle);
    }
}

TEST(ScriptQueryOptions, QueryItemsFromOptionObjects)
{
    QJSEngine e;
    // The round brackets make the script engine read the braces as an object; without them a
    // statement starting with a brace is a block.
    const auto q = [&e](const char* psz) {
        return _CPluginScriptable::scriptQueryOf(e.evaluate(QStringLiteral("(%1)").arg(QLatin1String(psz))));
    };
    // One object with many options set at once. The text is trimmed and its inner spaces are
    // reduced to one, giving "two words", and position -2 also sets the range to the open
    // databases together.
    const auto x =
        q("{sFindStr: '  two  words ', iDbPos: -2, sDelimiter: '\\t', bTitles: false, bRE: false,"
          " tCalendarStart: new Date(Date.UTC(2024, 0, 1)), tCalendarEnd: new Date(Date.UTC(2024, 0, 2)),"
          " tModifyStart: new Date(Date.UTC(2024, 0, 1)), bListOut: false, bLabels: true,"
          " sLabels: ';a;;b;', sLabelLogic: ' Any ', bDeepScan: false, bMergeTitles: false}");
    EXPECT_EQ(x.iDbPos, -2);
    EXPECT_TRUE(x.xQuery.m_bRangeAllDbs);
    EXPECT_EQ(x.sDelimiter, "\t");
    EXPECT_FALSE(x.bListOut);
    EXPECT_EQ(x.xQuery.findPhrase(false), "two words");
    EXPECT_FALSE(x.xQuery.m_bScopeTitles);
    // Turning titles off leaves the other two scopes at their defaults.
    EXPECT_TRUE(x.xQuery.m_bScopeNotes && x.xQuery.m_bScopeAttachments);
    EXPECT_TRUE(x.xQuery.m_bCalendar);
    // Script dates arrive as seconds since 1970 in UTC: 1704067200 is the start of 1 January 2024,
    // and the end is 86400 more, one day later.
    EXPECT_EQ(x.xQuery.m_tCalendarStart, 1704067200);
    EXPECT_EQ(x.xQuery.m_tCalendarEnd, 1704153600);
    EXPECT_FALSE(x.xQuery.m_bLastModified); // only one of the two dates
    EXPECT_TRUE(x.xQuery.m_bLabels);
    // Empty parts between the semicolons are dropped, so ';a;;b;' gives two labels.
    EXPECT_EQ(x.xQuery.m_vLabels, (QStringList{"a", "b"}));
    // The word ' Any ' is trimmed and compared without regard to case.
    EXPECT_EQ(x.xQuery.m_nLabelsLogicOpr, 1);
    EXPECT_FALSE(x.xQuery.m_bTweakMergeTitles);

    // Logic words, and labels without a logic word keep "any".
    for (const auto& c :
         {std::make_pair("'all'", 0), std::make_pair("'NOT'", 2), std::make_pair("'-'", 2),
          std::make_pair("'|'", 1), std::make_pair("'whatever'", 1), std::make_pair("undefined", 1)}) {
        SCOPED_TRACE(c.first);
        // The numbers are 0 for all, 1 for any and 2 for not. An unknown word falls back to 1 like
        // a missing one, so a misspelt 'all' widens the search instead of failing.
        EXPECT_EQ(q(QStringLiteral("{sLabels: 'a', sLabelLogic: %1}").arg(QLatin1String(c.first)).toUtf8())
                      .xQuery.m_nLabelsLogicOpr,
                  c.second);
    }
    // An empty object shows the defaults: the current database, a listed result, titles searched
    // and merged, and no calendar or label condition.
    const auto d = q("{}");
    EXPECT_EQ(d.iDbPos, -1);
    EXPECT_TRUE(d.bListOut);
    EXPECT_FALSE(d.xQuery.m_bRangeAllDbs || d.xQuery.m_bCalendar || d.xQuery.m_bLabels);
    EXPECT_TRUE(d.xQuery.m_bScopeTitles && d.xQuery.m_bTweakMergeTitles);
    EXPECT_EQ(q("{sFindPhrase: 'alias'}").xQuery.findPhrase(false), "alias");
}

TEST_F(ScriptViewsTest, ProgressOfTheRun)
{
    // The progress display belongs to the run, so it is looked at in the callback, which reaches
    // it through the context of the run's engine. An empty title becomes "Untitled task", and 20
    // steps in a range of 10 stop at 10.
    const auto x =
        _CScriptFixture::evaluate("plugin.initProgressRange('', 10) + ',' + plugin.ctrlProgressBar('m', 20)",
                                  QJSValue(), nullptr, {}, QString(), [](QJSEngine& e) {
                                      _CProgressIndicator* p =
                                          _CPluginContext::context(&e)->progressIndicator();
                                      EXPECT_EQ(p->caption(), "Untitled task");
                                      EXPECT_EQ(p->done(), 10);
                                  });
    EXPECT_EQ(x.sResult, "0,true");
    // This run set no range first; showing a message and removing the display must succeed all the
    // same.
    EXPECT_EQ(eval("[plugin.showProgressMsg('a'), plugin.destroyProgressBar()].join()"), "true,true");
}

TEST_F(ScriptViewsTest, JobsHandedToTheView)
{
    const QString sA = makeItemsDb("a.kvx");
    ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
    // A path of blanks counts as empty for printing, and a transfer needs both the file and the
    // item. The watch call stands last, because the check below reads the last recorded call.
    _CScriptFixture::expectResults(QString(), {
                                                  {"plugin.print(-1, '   ')", "false"},
                                                  {"plugin.importKvxFile(-1, '', '/x/')", "false"},
                                                  {"plugin.importKvxFile(-1, '/x.kvx', '')", "false"},
                                                  {"plugin.exportKvxFile(-1, '/x.kvx', '')", "false"},
                                                  {"plugin.openQsfFileInplace(-1, '')", "false"},
                                                  {"plugin.watchClipnestCacheDir(true)", "1"},
                                              });
    EXPECT_EQ(m_pWnd->m_vCalls.last(), "watch:1");
    EXPECT_EQ(eval("plugin.getClipnestCacheDir()"), QDir::homePath() + QStringLiteral("/.clipnest"));

    // Cancelled, the new-database form gives undefined (the dialog was shown).
    const auto x = _CScriptFixture::evaluate("String(plugin.newDbForm('New'))");
    EXPECT_EQ(x.sResult, "undefined");
    EXPECT_FALSE(x.vBoxes.isEmpty());
}

// Branch transfer and printing run the view's own operations: an import from a file that
// is not open, refused for the open one or while the window is busy; the current document
// printed to a PDF file of the asked paper.
TEST_F(ScriptViewsTest, BranchTransferAndPrintingThroughTheView)
{
    const QString sA = makeItemsDb("ta.kvx"), sB = makeItemsDb("tb.kvx");
    ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
    QDbView* pView = m_pWnd->m_vViews.at(0);
    _CDbItem* pDb = pView->db();
    const QString sRoot = _CDbLayout::sDataRoot;
    ASSERT_EQ(pDb->getFolderCount(sRoot), 2);
    ASSERT_TRUE(pView->setCurInfoItem(sRoot + QStringLiteral("A/"), QString(), false));
    // A template: arg() returns a new text and leaves this one as it is, so it serves the refused
    // and the accepted imports alike.
    const QString sImport = QStringLiteral("plugin.importKvxFile(-1, %1, %2, false, false)");
    EXPECT_EQ(eval(sImport.arg(quoted(sA), quoted(sRoot + QStringLiteral("B/")))), "false");
    m_pWnd->setBusy(true);
    EXPECT_EQ(eval(sImport.arg(quoted(sB), quoted(sRoot + QStringLiteral("B/")))), "false");
    EXPECT_EQ(eval(QStringLiteral("plugin.exportKvxFile(-1, %1, %2)").arg(quoted(sB), quoted(sRoot))),
              "false");
    m_pWnd->setBusy(false);
    // The refused calls must not have changed the tree, so the count of 2 is checked before the
    // import that is allowed.
    EXPECT_EQ(pDb->getFolderCount(sRoot), 2);
    EXPECT_EQ(eval(sImport.arg(quoted(sB), quoted(sRoot + QStringLiteral("B/")))), "true");
    // The path given is that of B, yet the count at the root goes from 2 to 3: the branch arrives
    // beside the existing items.
    EXPECT_EQ(pDb->getFolderCount(sRoot), 3);
    // The target is the file open in this very tab, so the export is refused even though the
    // window is no longer busy.
    EXPECT_EQ(eval(QStringLiteral("plugin.exportKvxFile(-1, %1, %2)").arg(quoted(sA), quoted(sRoot))),
              "false");

    // The current document printed to a PDF file.
    tarnel_test::TempDir xOut;
    const QString sPdf = QString::fromStdString(xOut.file("page.pdf"));
    const QString sPrint = QStringLiteral("plugin.print(-1, %1, 'pdf', 'letter')").arg(quoted(sPdf));
    // The size 7 is the length of "printed"; a negative result means that the import failed.
    ASSERT_GE(pDb->importFileFromMem(sRoot + QStringLiteral("A/_~_~_notes.txt"), "printed", 7, false), 0);
    // A was made current before it had a document. Going to B and back makes the view open the one
    // just added, which printing needs as its current document.
    ASSERT_TRUE(pView->setCurInfoItem(sRoot + QStringLiteral("B/"), QString(), false));
    ASSERT_TRUE(pView->setCurInfoItem(sRoot + QStringLiteral("A/"), QString(), false));
    ASSERT_TRUE(pView->curContentEditor());
    EXPECT_EQ(eval(sPrint), "true");
    const QString sInfo = pdfInfo(sPdf);
    const QSizeF sz = pdfPageSize(sInfo);
    // Letter paper in points: 8.5 by 11 inches at 72 points an inch is 612 by 792.
    EXPECT_NEAR(sz.width(), 612, 1.0) << sInfo.toStdString();
    EXPECT_NEAR(sz.height(), 792, 1.0) << sInfo.toStdString();
}

TEST(PluginPrintWords, PapersAndEditorWords)
{
    struct _CCase
    {
        const char* psz;
        QPageSize::PageSizeId n;
    };
    // Names match in either case. An empty or unlisted word gives A4 instead of an error, and
    // "ansia" is among the unlisted ones.
    for (const _CCase& c : {_CCase{"letter", QPageSize::Letter}, _CCase{"LETTER", QPageSize::Letter},
                            _CCase{"Letter", QPageSize::Letter}, _CCase{"b10", QPageSize::B10},
                            _CCase{"comm10e", QPageSize::Comm10E}, _CCase{"", QPageSize::A4},
                            _CCase{"A11", QPageSize::A4}, _CCase{"ansia", QPageSize::A4}}) {
        SCOPED_TRACE(c.psz);
        EXPECT_EQ(_CPluginScriptable::pageSizeIdOf(QLatin1String(c.psz)), int(c.n));
    }
    // Words are trimmed and compared without regard to case, but must match as a whole:
    // "richtexts" gives 0, the same as an empty or unknown word.
    for (const auto& c :
         {std::make_pair(" Rich ", 2), std::make_pair("HTMLVIEW", 1), std::make_pair("txt", 3),
          std::make_pair("markdown", 0), std::make_pair("", 0), std::make_pair("richtexts", 0)}) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(_CPluginScriptable::editorKindOfWord(QLatin1String(c.first)), c.second);
    }
}

TEST(PluginPrintWords, PrinterSetUp)
{
    struct _CCase
    {
        const char *pszFn, *pszFmt, *pszPaper, *pszMode;
        QPrinter::OutputFormat nFormat;
        QPageSize::PageSizeId nPage;
        bool bHighRes;
    };
    // The extension .PDF counts in capitals and with blanks around the name, while the format word
    // must be lower-case "pdf": "PDF" with out.txt stays native. An empty mode and "Normal" give
    // the high resolution, "screenres" and "PRINTER" do not.
    const _CCase vCases[] = {
        {" out.PDF ", "", "", "", QPrinter::PdfFormat, QPageSize::A4, true},
        {"out.txt", "pdf", "letter", "screenres", QPrinter::PdfFormat, QPageSize::Letter, false},
        {"out.txt", "PDF", "", "", QPrinter::NativeFormat, QPageSize::A4, true},
        {"x.pdf", "", "b10", "Normal", QPrinter::PdfFormat, QPageSize::B10, true},
        {"x.pdf", "", "Tabloid", "PRINTER", QPrinter::PdfFormat, QPageSize::Tabloid, false},
    };
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszFn + std::string("/") + c.pszFmt + "/" + c.pszPaper + "/" + c.pszMode);
        const auto p = _CPluginScriptable::printerFor(c.pszFn, c.pszFmt, c.pszPaper, c.pszMode);
        // Without a printer here, Qt's native format is PDF as well.
        const bool bNoPrinters = QPrinterInfo::availablePrinterNames().isEmpty();
        EXPECT_EQ(p->outputFormat(), bNoPrinters ? QPrinter::PdfFormat : c.nFormat);
        EXPECT_EQ(p->pageLayout().pageSize().id(), c.nPage);
        // Compares two truth values: high resolution means exactly 1200 dpi, and for the other
        // modes the test asks just that it is something else.
        EXPECT_EQ(p->resolution() == 1200, c.bHighRes) << p->resolution();
        EXPECT_EQ(p->outputFileName(), QString::fromLatin1(c.pszFn).trimmed());
        // The left margin is 10 mm whatever the paper, with a small tolerance for the conversion
        // between units.
        EXPECT_NEAR(p->pageLayout().margins(QPageLayout::Millimeter).left(), 10.0, 0.01);
    }
    // What a document printed with it measures.
    tarnel_test::TempDir xDir;
    for (const auto& c :
         {std::make_pair("A4", QSizeF(595.28, 841.89)), std::make_pair("letter", QSizeF(612, 792))}) {
        const QString sFn = QString::fromStdString(xDir.file(std::string(c.first) + ".pdf"));
        {
            // The inner block ends the printer's life before the file is measured, so that the PDF
            // is finished when pdfInfo() reads it.
            const auto p = _CPluginScriptable::printerFor(sFn, QString(), QLatin1String(c.first), QString());
            QTextDocument xDoc;
            xDoc.setPlainText(QStringLiteral("page"));
            xDoc.print(p.get());
        }
        const QSizeF sz = pdfPageSize(pdfInfo(sFn));
        // A4 is 210 by 297 mm, which is 595.28 by 841.89 points; one point of difference is
        // allowed for rounding in the file.
        EXPECT_NEAR(sz.width(), c.second.width(), 1.0) << c.first;
        EXPECT_NEAR(sz.height(), c.second.height(), 1.0) << c.first;
    }
}
