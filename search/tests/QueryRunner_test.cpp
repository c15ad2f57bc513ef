// Running queries on the fixture database: one table of phrases through both routes with
// the same rows, the direct scan's edge cases, the index route's stages and combining,
// the deep scan, a closed index, and the cancel matrix through the progress hook.
#include "search/QueryRunner.h"

#include "SearchFixture.h"
#include "core/QueryItem.h"
#include "model/IndexEngine.h"
#include "search/MatchIndex.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressHook.h"
#include "widgets/ProgressIndicator.h"
#include "testsupport/LogCapture.h"

#include <QDateTime>

namespace {

using namespace search_test;

class QueryRunnerTest : public SearchDbTest
{
protected:
    void SetUp() override
    {
        SearchDbTest::SetUp();
        if (!HasFatalFailure())
            buildIndex();
    }
    void TearDown() override
    {
        g_xIndexEngine.setParserRunner(_TDocParserRunner());
        SearchDbTest::TearDown();
    }

    // The query's rows; nRun receives how the run ended.
    QString run(const _CQueryItem& q, _TQueryRun* pnRun = nullptr, _CProgressIndicator* pProgress = nullptr,
                const QStringList& vBranches = QStringList(), const _CQueryResults& vLast = _CQueryResults())
    {
        _CQueryResults v;
        const _TQueryRun n = runQuery(*m_pDb, q, v, vBranches, vLast, pProgress);
        if (pnRun)
            *pnRun = n;
        return rowsText(v);
    }
    // A query of the phrase; bDirect matches parts of words (the direct scan).
    static _CQueryItem query(const QString& sPhrase, bool bDirect = false)
    {
        _CQueryItem q;
        q.m_bMatchPartialWords = bDirect;
        q.findPhrase(sPhrase, 0);
        return q;
    }
    // Counts the texts the document parser reads (the cache is off meanwhile).
    void countParses()
    {
        g_xOpt.m_bParserCacheParsedDocuments = false;
        g_xIndexEngine.setParserRunner([this](const _CDocParserArgs& x) {
            ++m_nParses;
            return g_xIndexEngine.runBuiltInParser(x);
        });
    }
    int m_nParses = 0;
};

TEST_F(QueryRunnerTest, BothRoutesGiveTheSameRows)
{
    // Words that occur only as whole words in the texts, under the one boolean rule.
    const struct
    {
        const char* pszPhrase;
        const char* pszRows;
    } vCases[] = {
        {"alpha", "1/_~_~_notes.html 2/list.txt"},
        {"gamma", "1/plan.txt 2/_~_~_notes.txt 2/3/_~_~_notes.md"},
        {"alpha beta", "1/_~_~_notes.html"},
        {"alpha and report", "1/_~_~_notes.html"},
        {"kappa", "1/link.url"}, // the shortcut's target text
        {"delta", "1/plan.txt 4/_~_~_notes.rtf"},
        {"zeta or kappa", "1/link.url 2/3/_~_~_notes.md"},
        {"or zeta or kappa", "1/link.url 2/3/_~_~_notes.md"},
        {"epsilon -alpha", "4/_~_~_notes.rtf"},
        {"epsilon not alpha", "4/_~_~_notes.rtf"},
        {"alpha or zeta -beta", "1 2/list.txt 2/3/_~_~_notes.md"},
        {"beta gamma or epsilon", "2/_~_~_notes.txt 2/list.txt 4/_~_~_notes.rtf"},
        {"nosuchword or zeta", "2/3/_~_~_notes.md"},
        {"-gamma -theta -alpha", "1/link.url 2 4/_~_~_notes.rtf 5 7 8"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "7/_~_~_notes.txt"}, // deep-scanned on the index route
    };
    for (const auto& c : vCases) {
        const QString sPhrase = QString::fromUtf8(c.pszPhrase);
        const QString sIndex = run(query(sPhrase));
        const QString sDirect = run(query(sPhrase, true));
        EXPECT_EQ(sIndex, sDirect) << c.pszPhrase;
        EXPECT_EQ(sIndex, QString::fromUtf8(c.pszRows)) << c.pszPhrase;
    }
}

TEST_F(QueryRunnerTest, DirectScan)
{
    const QString sEverything =
        QStringLiteral("1/_~_~_notes.html 1/link.url 1/plan.txt 2/_~_~_notes.txt 2/list.txt "
                       "2/3/_~_~_notes.md 4/_~_~_notes.rtf 5 7/_~_~_notes.txt 8/_~_~_notes.txt");
    EXPECT_EQ(run(_CQueryItem()), sEverything); // a wildcard: every entry, titles merged
    _CQueryItem qNoMerge;
    qNoMerge.m_bTweakMergeTitles = false;
    EXPECT_EQ(run(qNoMerge).split(' ').size(), 16);
    _CQueryItem qNoScope;
    qNoScope.m_bScopeTitles = qNoScope.m_bScopeNotes = qNoScope.m_bScopeAttachments = false;
    EXPECT_EQ(run(qNoScope), QString());
    _CQueryItem qIndexNoScope = query(QStringLiteral("delta"));
    qIndexNoScope.m_bScopeTitles = qIndexNoScope.m_bScopeNotes = qIndexNoScope.m_bScopeAttachments = false;
    EXPECT_EQ(run(qIndexNoScope), QStringLiteral("1/plan.txt 4/_~_~_notes.rtf")); // no scope stage

    EXPECT_EQ(run(query(QStringLiteral("lph"), true)), QStringLiteral("1/_~_~_notes.html 2/list.txt"));
    EXPECT_EQ(run(query(QStringLiteral("/Alpha p/"))), QStringLiteral("1"));  // case matters
    EXPECT_EQ(run(query(QStringLiteral("/ALPHA P/i"))), QStringLiteral("1")); // case ignored
    EXPECT_EQ(run(query(QStringLiteral("/^gamma d/i"))), QStringLiteral("1/plan.txt"));

    // Labels first, then the item scan: files matched (an attachment also by its name),
    // the title only when no file matched.
    _CQueryItem qLabels = query(QStringLiteral("gamma"), true);
    qLabels.m_bLabels = true;
    qLabels.m_vLabels = QStringList{QStringLiteral("Work")};
    EXPECT_EQ(run(qLabels), QStringLiteral("1/plan.txt 2/_~_~_notes.txt"));
    qLabels.m_bLabelsInclSub = true;
    EXPECT_EQ(run(qLabels), QStringLiteral("1/plan.txt 2/_~_~_notes.txt 2/3/_~_~_notes.md"));
    qLabels.findPhrase(QStringLiteral("list"), 0);
    EXPECT_EQ(run(qLabels), QStringLiteral("2/list.txt")); // matched by its name
    qLabels.findPhrase(QStringLiteral("child"), 0);
    EXPECT_EQ(run(qLabels), QStringLiteral("2/3")); // the title, no file matched
    _CQueryItem qLabelsOnly;
    qLabelsOnly.m_bLabels = true;
    qLabelsOnly.m_vLabels = QStringList{QStringLiteral("Work")};
    EXPECT_EQ(run(qLabelsOnly), QStringLiteral("1 2")); // the labels stage's rows, untouched

    // Labels and calendar fill; the calendar keeps the labelled rows in the period.
    qLabelsOnly.m_bCalendar = true;
    qLabelsOnly.m_tCalendarStart = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).toSecsSinceEpoch();
    qLabelsOnly.m_tCalendarEnd = QDateTime(QDate(2024, 3, 31), QTime(0, 0)).toSecsSinceEpoch();
    EXPECT_EQ(run(qLabelsOnly), QStringLiteral("1"));

    // Branches and last results.
    _CQueryItem qBranch;
    qBranch.m_bRangeCurBranch = true;
    EXPECT_EQ(run(qBranch, nullptr, nullptr, QStringList{itemPath(QStringLiteral("2"))}),
              QStringLiteral("2/_~_~_notes.txt 2/list.txt 2/3/_~_~_notes.md"));
    _CQueryItem qWithin = query(QStringLiteral("gamma"));
    qWithin.m_bRangeWithinResults = true;
    EXPECT_EQ(run(qWithin, nullptr, nullptr, QStringList(), rowsOf(QStringLiteral("2 4"))),
              QStringLiteral("2/_~_~_notes.txt"));
}

TEST_F(QueryRunnerTest, DateOnlyQueryReadsNoText)
{
    countParses();
    const QDate dToday = QDate::currentDate();
    _CQueryItem q;
    q.m_bLastModified = true;
    q.m_tLastModifiedStart = q.m_tLastModifiedEnd = QDateTime(dToday, QTime(0, 0)).toSecsSinceEpoch();
    EXPECT_EQ(run(q).split(' ').size(), 10);
    EXPECT_EQ(m_nParses, 0);
    q.m_tLastModifiedStart = q.m_tLastModifiedEnd =
        QDateTime(dToday.addDays(-3), QTime(0, 0)).toSecsSinceEpoch();
    EXPECT_EQ(run(q), QString());

    // With a phrase the filter comes first, then the text.
    _CQueryItem qPhrase = query(QStringLiteral("alpha"), true);
    qPhrase.m_bLastModified = true;
    qPhrase.m_tLastModifiedStart = qPhrase.m_tLastModifiedEnd =
        QDateTime(dToday, QTime(0, 0)).toSecsSinceEpoch();
    EXPECT_EQ(run(qPhrase), QStringLiteral("1/_~_~_notes.html 2/list.txt"));
}

TEST_F(QueryRunnerTest, IndexRouteStagesAndCombining)
{
    tarnel_test::LogCapture xLog;
    EXPECT_EQ(run(query(QStringLiteral("... ;;"))), QString()); // nothing to look up
    EXPECT_TRUE(xLog.contains(QStringLiteral("ignoredToken: ...")));
    EXPECT_TRUE(xLog.contains(QStringLiteral("ignoredToken: ;;")));

    // A term the tokenizer cuts in two needs both words in one entry, whatever its operator.
    EXPECT_EQ(run(query(QStringLiteral("beta.report"))), QStringLiteral("1/_~_~_notes.html"));
    EXPECT_EQ(run(query(QStringLiteral("zeta or beta.gamma"))),
              QStringLiteral("2/_~_~_notes.txt 2/3/_~_~_notes.md"));
    // A title hit is the item's title row; a file hit its file row.
    _CQueryItem qTitles = query(QStringLiteral("rich"));
    EXPECT_EQ(run(qTitles), QStringLiteral("4"));

    // Stages after the index stage.
    _CQueryItem q = query(QStringLiteral("gamma"));
    q.m_bLabels = true;
    q.m_vLabels = QStringList{QStringLiteral("Work")};
    EXPECT_EQ(run(q), QStringLiteral("1/plan.txt 2/_~_~_notes.txt"));
    q.m_bScopeAttachments = false;
    EXPECT_EQ(run(q), QStringLiteral("2/_~_~_notes.txt"));
    q.m_nLabelsLogicOpr = 2;
    EXPECT_EQ(run(q), QStringLiteral("2/3/_~_~_notes.md"));

    // AND terms from the fewest hits up; an empty one ends the intersection, OR terms
    // still add theirs.
    xLog.clear();
    EXPECT_EQ(run(query(QStringLiteral("gamma zeta nosuch or kappa"))), QStringLiteral("1/link.url"));
    EXPECT_TRUE(xLog.contains(QStringLiteral("searchIndex: nosuch nRes=0")));
}

TEST_F(QueryRunnerTest, DeepScanCounted)
{
    countParses();
    const QString sTerm = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    tarnel_test::LogCapture xLog;
    _CQueryItem qOn = query(sTerm);
    ASSERT_TRUE(qOn.m_bTweakDeepScan);
    EXPECT_EQ(run(qOn), QStringLiteral("7/_~_~_notes.txt"));
    EXPECT_EQ(m_nParses, 2); // both candidates read once
    EXPECT_TRUE(xLog.contains(QStringLiteral("deepScan: [%1] 2 --> 1").arg(sTerm)));

    m_nParses = 0;
    _CQueryItem qOff;
    qOff.findPhrase(sTerm, 2);
    EXPECT_EQ(run(qOff), QStringLiteral("7/_~_~_notes.txt 8/_~_~_notes.txt"));
    EXPECT_EQ(m_nParses, 0);

    // One non-ASCII character is never deep-scanned.
    _CQueryItem qOne;
    qOne.findPhrase(QString::fromUtf8("\xe8\xaa\x9e"), 1);
    ASSERT_TRUE(qOne.m_bTweakDeepScan);
    EXPECT_EQ(run(qOne), QStringLiteral("7/_~_~_notes.txt 8/_~_~_notes.txt"));
    EXPECT_EQ(m_nParses, 0);

    // NOT terms are deep-scanned too: only the entry holding the whole term goes.
    EXPECT_EQ(run(query(QStringLiteral("theta -") + sTerm)), QStringLiteral("8/_~_~_notes.txt"));
}

TEST_F(QueryRunnerTest, ClosedIndex)
{
    ASSERT_TRUE(m_pDb->m_xIndexDb.close());
    tarnel_test::LogCapture xLog;
    _TQueryRun nRun = _TQueryRun::Completed;
    EXPECT_EQ(run(query(QStringLiteral("alpha")), &nRun), QString());
    EXPECT_EQ(nRun, _TQueryRun::Failed);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Index not open.")));
    EXPECT_TRUE(xLog.contains(
        QStringLiteral("Search criteria: [Indexes: alpha] & [Scope: Titles+Contents+Attachments] @DB=")));
    // The direct scan needs no index.
    EXPECT_EQ(run(query(QStringLiteral("alpha"), true), &nRun),
              QStringLiteral("1/_~_~_notes.html 2/list.txt"));
    EXPECT_EQ(nRun, _TQueryRun::Completed);
}

TEST_F(QueryRunnerTest, CancelMatrix)
{
    // The number of steps a run takes, with Esc armed far away.
    auto stepsOf = [this](const _CQueryItem& q) {
        _CProgressIndicator xProgress(QStringLiteral("Search"), 0);
        _CProgressHook::_CScope xEsc(1000000);
        run(q, nullptr, &xProgress);
        return _CProgressHook::stepsSeen();
    };
    auto cancelledAt = [this](const _CQueryItem& q, long nStep, _TQueryRun& nRun) {
        _CProgressIndicator xProgress(QStringLiteral("Search"), 0);
        _CProgressHook::_CScope xEsc(nStep);
        return run(q, &nRun, &xProgress);
    };
    _TQueryRun nRun = _TQueryRun::Completed;

    // Preload and test: the rows found before the cancel stay. The last steps test the
    // notes of items 7 and 8 and merge the titles.
    const _CQueryItem qScan = query(QStringLiteral("e"), true);
    const QString sAll = run(qScan);
    const long nScan = stepsOf(qScan);
    _CQueryItem qNoMerge = qScan;
    qNoMerge.m_bTweakMergeTitles = false;
    _CQueryResults vExpected = rowsOf(run(qNoMerge));
    vExpected.erase(_CQueryResult(itemPath(QStringLiteral("7")), QStringLiteral("_~_~_notes.txt")));
    vExpected.erase(_CQueryResult(itemPath(QStringLiteral("8")), QStringLiteral("_~_~_notes.txt")));
    EXPECT_EQ(cancelledAt(qScan, nScan - 3, nRun), rowsText(vExpected)); // not merged: merging comes last
    EXPECT_EQ(nRun, _TQueryRun::Cancelled);
    EXPECT_NE(rowsText(vExpected), sAll);
    // A cancel inside the preload leaves nothing.
    EXPECT_EQ(cancelledAt(qScan, 3, nRun), QString());

    // The item scan after the labels stage keeps the labels stage's rows.
    _CQueryItem qLabels = query(QStringLiteral("gamma"), true);
    qLabels.m_bLabels = true;
    qLabels.m_vLabels = QStringList{QStringLiteral("Work")};
    EXPECT_EQ(cancelledAt(qLabels, 3, nRun), QStringLiteral("1 2")); // 1 caption, 2 item 1, 3 its note
    EXPECT_EQ(nRun, _TQueryRun::Cancelled);

    // An index-route stage keeps the rows of the stages before it.
    _CQueryItem qIndex = query(QStringLiteral("gamma"));
    qIndex.m_bLabels = true;
    qIndex.m_vLabels = QStringList{QStringLiteral("Work")};
    EXPECT_EQ(cancelledAt(qIndex, 2, nRun),
              QStringLiteral("1/plan.txt 2/_~_~_notes.txt 2/3 2/3/_~_~_notes.md"));
    EXPECT_EQ(cancelledAt(qIndex, 1, nRun), QString());
    // A cancel inside the deep scan leaves the set untouched.
    EXPECT_EQ(cancelledAt(query(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e")), 2, nRun),
              QString());
    EXPECT_EQ(nRun, _TQueryRun::Cancelled);
}

TEST(MatchIndexStage, Caption)
{
    EXPECT_EQ(_CMatchIndex(nullptr, false, nullptr).stageName(), QStringLiteral("Match indexes"));
}

} // namespace
