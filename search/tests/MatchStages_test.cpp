// The match stages on the fixture database: labels (all, any, none), calendar, last
// modified with shortcuts, the preload of entries in range, branches, last results,
// merged titles and scope, their captions and log lines, and a cancelled preload.
#include "search/MatchStages.h"

#include "SearchFixture.h"
#include "core/QueryItem.h"
#include "model/UserAbort.h"
#include "widgets/ProgressHook.h"
#include "widgets/ProgressIndicator.h"
#include "testsupport/LogCapture.h"

#include <QFile>
#include <QFileDevice>

#include <functional>

namespace {

using namespace search_test;
using MatchStagesTest = SearchDbTest;

// Sends the rows named in sRows through one stage and gives the resulting set back as text. The
// text follows the order of the set, not of the input, so expected rows must be written in set
// order. An empty sRows makes an empty set, which the labels and calendar stages fill with
// matching items instead of narrowing it.
QString run(const _CDbItem* pDb, const _CMatchEntryBase& xStage, const QString& sRows)
{
    _CQueryResults v = rowsOf(sRows);
    xStage.runStage(pDb, v);
    return rowsText(v);
}

// Logic 0 asks for all the labels, 1 for at least one and 2 for none of them; 7 stands for an
// unknown value, which must empty the set whether or not it held rows.
TEST_F(MatchStagesTest, Labels)
{
    const QStringList vWork{QStringLiteral("Work")};
    const QStringList vWorkHome{QStringLiteral("Work"), QStringLiteral("Home")};
    const QStringList vBlanks{QString(), QStringLiteral("Work"), QStringLiteral("  ")};
    // The unknown label comes first on purpose: it empties the set at once, and the log check at
    // the end relies on Work never being reached.
    const QStringList vUnknownFirst{QStringLiteral("Nope"), QStringLiteral("Work")};
    // Items 1 and 4 are present only through note or attachment rows, and item 2 is missing. With
    // Work and its sub labels (1, 2, 2/3) the two rows of 1 and the row 2/3 stay; 2 is not added,
    // because a filled set is only narrowed.
    const QString sFilled = QStringLiteral("1/_~_~_notes.html 1/plan.txt 2/3 4/_~_~_notes.rtf 5");
    const struct
    {
        // The stage is given this address, so the lists are named variables that outlive the
        // table.
        const QStringList* pLabels;
        bool bInclSub;
        int nLogic;
        QString sIn, sOut;
    } vCases[] = {
        {&vWork, false, 0, QString(), QStringLiteral("1 2")},
        {&vWorkHome, false, 0, QString(), QString()},
        {&vBlanks, false, 0, QString(), QStringLiteral("1 2")}, // blank labels are skipped
        {&vUnknownFirst, false, 0, QString(), QString()},
        {&vWorkHome, false, 1, QString(), QStringLiteral("1 2 4")},
        {&vWork, true, 1, QString(), QStringLiteral("1 2 2/3")},
        // None of the labels: every untrashed item without them (6 is trashed).
        {&vWork, false, 2, QString(), QStringLiteral("2/3 4 5 7 8")},
        {&vWork, true, 2, QString(), QStringLiteral("4 5 7 8")},
        // A filled set keeps the rows of the items that qualify, note and attachment rows too.
        {&vWork, true, 1, sFilled, QStringLiteral("1/_~_~_notes.html 1/plan.txt 2/3")},
        {&vWork, false, 2, sFilled, QStringLiteral("2/3 4/_~_~_notes.rtf 5")},
        {&vWork, false, 7, QString(), QString()},
        {&vWork, false, 7, sFilled, QString()},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(run(m_pDb.get(), _CMatchLabels(c.pLabels, c.bInclSub, c.nLogic), c.sIn), c.sOut)
            << c.pLabels->join(',').toStdString() << " logic " << c.nLogic << " in [" << c.sIn.toStdString()
            << "]";

    // The capture starts after the table because the cases above look up Work as well, and their
    // lines would spoil the negative check below.
    tarnel_test::LogCapture xLog;
    run(m_pDb.get(), _CMatchLabels(&vUnknownFirst, false, 0), QString());
    EXPECT_TRUE(xLog.contains(QStringLiteral("AND-Label: Nope --> 0")));
    EXPECT_FALSE(xLog.contains(QStringLiteral("AND-Label: Work"))); // stopped at the empty set
    // The text stops before the number, since the elapsed time differs from run to run.
    EXPECT_TRUE(xLog.contains(QStringLiteral("matchLabels: 0 --> 0 nMsecs=")));
}

TEST_F(MatchStagesTest, Calendar)
{
    const QDate d1(2024, 3, 1), d2(2024, 3, 31);
    EXPECT_EQ(run(m_pDb.get(), _CMatchCalendar(d1, d2), QString()), QStringLiteral("1 2/3"));
    EXPECT_EQ(run(m_pDb.get(), _CMatchCalendar(d2, d1), QString()), QStringLiteral("1 2/3")); // swapped
    // The earlier start brings in item 4 and nothing else.
    EXPECT_EQ(run(m_pDb.get(), _CMatchCalendar(QDate(2023, 1, 1), d2), QString()), QStringLiteral("1 2/3 4"));
    // An invalid start date switches the stage off: 5 lies in none of the periods above, yet it
    // stays.
    EXPECT_EQ(run(m_pDb.get(), _CMatchCalendar(QDate(), d2), QStringLiteral("5")), QStringLiteral("5"));
    // A filled set keeps the rows of the items in the period, as the labels stage does.
    EXPECT_EQ(run(m_pDb.get(), _CMatchCalendar(d1, d2),
                  QStringLiteral("1/_~_~_notes.html 1/plan.txt 1/link.url 2 4/_~_~_notes.rtf")),
              QStringLiteral("1/_~_~_notes.html 1/link.url 1/plan.txt"));
}

TEST_F(MatchStagesTest, LastModifiedWithShortcuts)
{
    const QDate dToday = QDate::currentDate(); // the storage library stamps system time
    const QDate dOld(2020, 1, 1);
    // Setting a file time needs an open file. ReadWrite keeps the contents, and the target now
    // looks years older than the shortcut entry that points to it.
    QFile f(m_sTarget);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(dOld, QTime(12, 0)), QFileDevice::FileModificationTime));
    f.close();

    const QString sRows = QStringLiteral("1 1/plan.txt 1/link.url 1/gone.txt 5");
    // A day of margin on both sides keeps the fresh rows in range even if the date changes around
    // midnight.
    EXPECT_EQ(run(m_pDb.get(), _CMatchDateModified(dToday.addDays(-1), dToday.addDays(1)), sRows),
              QStringLiteral("1 1/plan.txt 5")); // the shortcut is judged by its target
    // Both ends count, so a single day is a valid range; noon of that day falls inside it.
    EXPECT_EQ(run(m_pDb.get(), _CMatchDateModified(dOld, dOld), sRows), QStringLiteral("1/link.url"));
    // Unlike the calendar stage, this one does not swap reversed dates: nothing can match, and the
    // set ends empty.
    EXPECT_EQ(run(m_pDb.get(), _CMatchDateModified(dToday.addDays(1), dToday.addDays(-1)), sRows), QString());

    // A shortcut to a missing file keeps the stored entry's own time.
    ASSERT_TRUE(QFile::remove(m_sTarget));
    // The same row matched only 2020 while its target existed; now it matches today.
    EXPECT_EQ(run(m_pDb.get(), _CMatchDateModified(dToday, dToday), QStringLiteral("1/link.url")),
              QStringLiteral("1/link.url"));
    // Asked directly, without a set, the stage answers false for an empty item path and for item
    // 99, which is not among the rows the preload test lists.
    const _CMatchDateModified x(dToday, dToday);
    EXPECT_FALSE(x.matchEntry(m_pDb.get(), QString(), QString()));
    EXPECT_FALSE(x.matchEntry(m_pDb.get(), itemPath(QStringLiteral("99")), QString()));
}

TEST_F(MatchStagesTest, PreloadEntriesInRange)
{
    // Everything a default query may search: item, note and attachment rows. The trashed item 6 is
    // left out.
    const QString sAll =
        QStringLiteral("1 1/_~_~_notes.html 1/link.url 1/plan.txt 2 2/_~_~_notes.txt 2/list.txt 2/3 "
                       "2/3/_~_~_notes.md 4 4/_~_~_notes.rtf 5 7 7/_~_~_notes.txt 8 8/_~_~_notes.txt");
    _CQueryItem q;
    const QStringList vBranch2{itemPath(QStringLiteral("2"))};
    const _CQueryResults vLast = rowsOf(QStringLiteral("1/plan.txt 2/list.txt 2/3 4"));
    // The incoming 9 is missing from the result, so the preload replaces the set and does not add
    // to it.
    EXPECT_EQ(
        run(m_pDb.get(), _CMatchPreloadEntriesInRange(&q, nullptr, nullptr, nullptr), QStringLiteral("9")),
        sAll);
    // A branch covers its own item as well as everything beneath it.
    EXPECT_EQ(run(m_pDb.get(), _CMatchPreloadEntriesInRange(&q, &vBranch2, nullptr, nullptr), QString()),
              QStringLiteral("2 2/_~_~_notes.txt 2/list.txt 2/3 2/3/_~_~_notes.md"));
    // Branches and last results both apply: of the four earlier rows only 2/list.txt and 2/3 lie
    // under 2.
    EXPECT_EQ(run(m_pDb.get(), _CMatchPreloadEntriesInRange(&q, &vBranch2, &vLast, nullptr), QString()),
              QStringLiteral("2/list.txt 2/3"));

    _CQueryItem qTitles;
    qTitles.m_bScopeNotes = qTitles.m_bScopeAttachments = false;
    EXPECT_EQ(run(m_pDb.get(), _CMatchPreloadEntriesInRange(&qTitles, nullptr, &vLast, nullptr), QString()),
              QStringLiteral("1/plan.txt 2/list.txt 2/3 4")); // last results whatever the scope
    _CQueryItem qNotes;
    qNotes.m_bScopeTitles = qNotes.m_bScopeAttachments = false;
    // Without last results the scope does count, leaving just the two note rows of the branch.
    EXPECT_EQ(run(m_pDb.get(), _CMatchPreloadEntriesInRange(&qNotes, &vBranch2, nullptr, nullptr), QString()),
              QStringLiteral("2/_~_~_notes.txt 2/3/_~_~_notes.md"));
    _CQueryItem qNone;
    qNone.m_bScopeTitles = qNone.m_bScopeNotes = qNone.m_bScopeAttachments = false;
    EXPECT_EQ(run(m_pDb.get(), _CMatchPreloadEntriesInRange(&qNone, nullptr, nullptr, nullptr), QString()),
              QString());
}

TEST_F(MatchStagesTest, CancelledPreloadLeavesTheSet)
{
    _CQueryItem q;
    _CProgressIndicator xProgress(QStringLiteral("Search"), 0);
    // Esc is reported at the fifth step, in the middle of the preload.
    _CProgressHook::_CScope xEsc(5);
    // A completed preload would have replaced this row, so finding it afterwards shows that an
    // aborted one does not touch the caller's set.
    _CQueryResults v = rowsOf(QStringLiteral("9"));
    const char* pszThrown = nullptr;
    try {
        _CMatchPreloadEntriesInRange(&q, nullptr, nullptr, &xProgress).runStage(m_pDb.get(), v);
    } catch (const _CUserAbort& x) {
        pszThrown = x.what();
    }
    ASSERT_NE(pszThrown, nullptr);
    EXPECT_STREQ(pszThrown, "User abort by Esc.");
    EXPECT_EQ(rowsText(v), QStringLiteral("9"));
    // The run stops at the very step that saw Esc; a sixth would mean that the answer of a step
    // was ignored.
    EXPECT_EQ(_CProgressHook::stepsSeen(), 5);
}

TEST_F(MatchStagesTest, NarrowingStages)
{
    // The stages of this test get a null database, since they decide from the rows alone.
    const QStringList vBranches{itemPath(QStringLiteral("2"))};
    // No branches means no restriction, whereas an empty list of last results lets nothing
    // through.
    const QStringList vNone;
    // The attachment row admits only itself, so 1 and its note are dropped. The note row of 2
    // admits item 2 and 2/list.txt, but not the child item 2/3.
    const _CQueryResults vLast = rowsOf(QStringLiteral("1/plan.txt 2/_~_~_notes.txt"));
    const _CQueryResults vLastEmpty;
    const QString sRows = QStringLiteral("1 1/_~_~_notes.html 1/plan.txt 2 2/list.txt 2/3 20 4");
    const struct
    {
        // Each stage has its own constructor arguments, so a case wraps building and running it in
        // one call.
        std::function<void(_CQueryResults&)> fn;
        const char* pszWhat;
        QString sIn, sOut;
    } vCases[] = {
        {[&](_CQueryResults& v) { _CMatchBranches(&vBranches).runStage(nullptr, v); }, "branches", sRows,
         QStringLiteral("2 2/list.txt 2/3")}, // "20" only starts with the same characters
        {[&](_CQueryResults& v) { _CMatchBranches(&vNone).runStage(nullptr, v); }, "no branches", sRows,
         sRows},
        {[&](_CQueryResults& v) { _CMatchLastResults(&vLast).runStage(nullptr, v); }, "last results", sRows,
         QStringLiteral("1/plan.txt 2 2/list.txt")},
        {[&](_CQueryResults& v) { _CMatchLastResults(&vLastEmpty).runStage(nullptr, v); }, "empty last",
         sRows, QString()},
        {[&](_CQueryResults& v) { _CMatchMergeTitles().runStage(nullptr, v); }, "merge",
         QStringLiteral("1 1/_~_~_notes.html 5"), QStringLiteral("1/_~_~_notes.html 5")},
        {[&](_CQueryResults& v) { _CMatchScope(true, false, false).runStage(nullptr, v); }, "titles", sRows,
         QStringLiteral("1 2 2/3 20 4")},
        {[&](_CQueryResults& v) { _CMatchScope(false, true, false).runStage(nullptr, v); }, "notes",
         QStringLiteral("1/_~_~_notes.html 1/sub/_~_~_notes.md 1/_~_~_notes.rtf 1/plan.txt"),
         QStringLiteral("1/_~_~_notes.html 1/_~_~_notes.rtf 1/sub/_~_~_notes.md")},
        {[&](_CQueryResults& v) { _CMatchScope(false, false, true).runStage(nullptr, v); }, "attachments",
         sRows, QStringLiteral("1/plan.txt 2/list.txt")},
        {[&](_CQueryResults& v) { _CMatchScope(false, false, false).runStage(nullptr, v); }, "nothing", sRows,
         QString()},
        {[&](_CQueryResults& v) { _CMatchScope(true, true, true).runStage(nullptr, v); }, "every kind", sRows,
         sRows},
    };
    // In the merge case the row of item 1 goes because its note row is there too, while 5 has no
    // note row and stays.
    for (const auto& c : vCases) {
        _CQueryResults v = rowsOf(c.sIn);
        c.fn(v);
        EXPECT_EQ(rowsText(v), c.sOut) << c.pszWhat;
    }

    tarnel_test::LogCapture xLog;
    _CQueryResults v = rowsOf(QStringLiteral("1 1/plan.txt 2"));
    _CMatchScope(true, false, false).runStage(nullptr, v);
    EXPECT_TRUE(xLog.contains(QStringLiteral("matchScope: 3 --> 2 nMsecs=")));
    // Works on the two rows the titles scope left. A stage that removes nothing still writes its
    // log line.
    _CMatchScope(true, true, true).runStage(nullptr, v);
    EXPECT_TRUE(xLog.contains(QStringLiteral("matchScope: 2 --> 2 nMsecs=")));
}

// Needs no fixture: the stages are built with empty or null arguments and asked only for their
// captions.
TEST(MatchStageNames, Captions)
{
    const QStringList vNone;
    const _CQueryResults vEmpty;
    _CQueryItem q;
    EXPECT_EQ(_CMatchLabels(&vNone, false, 0).stageName(), QStringLiteral("Match labels"));
    EXPECT_EQ(_CMatchCalendar(QDate(), QDate()).stageName(), QStringLiteral("Match calendar"));
    EXPECT_EQ(_CMatchDateModified(QDate(), QDate()).stageName(), QStringLiteral("Match last-modified"));
    EXPECT_EQ(_CMatchPreloadEntriesInRange(&q, nullptr, nullptr, nullptr).stageName(),
              QStringLiteral("Preload entries in range"));
    EXPECT_EQ(_CMatchBranches(&vNone).stageName(), QStringLiteral("Match sub branches"));
    EXPECT_EQ(_CMatchLastResults(&vEmpty).stageName(), QStringLiteral("Search in results"));
    EXPECT_EQ(_CMatchMergeTitles().stageName(), QStringLiteral("Merge titles"));
    EXPECT_EQ(_CMatchScope(true, true, true).stageName(), QStringLiteral("Match scope"));
}

} // namespace
