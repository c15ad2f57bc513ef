// Finding rows by title through unloaded and collapsed branches.
#include "panes/tests/PanesTestEnv.h"

#include "editors/FindOptions.h"
#include "widgets/ProgressHook.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"

#include <QTimer>

using namespace panes_test;

namespace {
class OutlineFind : public OutlineTest
{
protected:
    // a "Alpha" (a1 "Report.txt", a2 "Beta" (x "Target deep")), b "Reportxtxt", c untitled,
    // d "last"
    void SetUp() override
    {
        OutlineTest::SetUp();
        m_sA = addItem(*m_pDb, root(), QStringLiteral("a"), QStringLiteral("Alpha"));
        m_sA1 = addItem(*m_pDb, m_sA, QStringLiteral("a1"), QStringLiteral("Report.txt"));
        m_sA2 = addItem(*m_pDb, m_sA, QStringLiteral("a2"), QStringLiteral("Beta"));
        m_sX = addItem(*m_pDb, m_sA2, QStringLiteral("x"), QStringLiteral("Target deep"));
        m_sB = addItem(*m_pDb, root(), QStringLiteral("b"), QStringLiteral("Reportxtxt"));
        m_sC = addItem(*m_pDb, root(), QStringLiteral("c"));
        m_sD = addItem(*m_pDb, root(), QStringLiteral("d"), QStringLiteral("last"));
        m_pView->ensureChildItems(nullptr, false);
        _CUiChoices::resetBeepCount();
    }
    // The path of the current row after the find, and whether it beeped.
    QString find(const QString& sText, bool bBackward = false, bool bCase = false)
    {
        _CFindOptions x;
        x.bBackward = bBackward;
        x.bCaseSensitive = bCase;
        x.bWrapAround = true; // never consulted
        _CUiChoices::resetBeepCount();
        EXPECT_TRUE(m_pView->seekToNextMatch(sText, x));
        return m_pView->curPath();
    }
    bool beeped() const { return _CUiChoices::beepCount() > 0; }
    _CUiResponder::_CScope m_xUi;
    QString m_sA, m_sA1, m_sA2, m_sX, m_sB, m_sC, m_sD;
};
} // namespace

TEST_F(OutlineFind, FindsInsideUnloadedBranchesAndLeavesThemCollapsed)
{
    QSignalSpy xExpanded(m_pView.get(), &QDbOutlineView::itemExpanded);
    // Through the branch of "a": loaded on the way, collapsed again.
    EXPECT_EQ(find(QStringLiteral("xtxt")), m_sB);
    EXPECT_FALSE(m_pView->itemOf(m_sA, false)->isExpanded());
    EXPECT_FALSE(m_pView->itemOf(m_sA2, false)->isExpanded());
    EXPECT_NE(m_pView->itemOf(m_sX, false), nullptr);
    EXPECT_GE(xExpanded.count(), 2);
    // A match inside a branch that was never loaded: the row is found and shown.
    m_pView->ensureChildItems(nullptr, false);
    EXPECT_EQ(find(QStringLiteral("Target")), m_sX);
    EXPECT_FALSE(beeped());
    // Onwards from there: no wrap-around, the row stays and it beeps.
    EXPECT_EQ(find(QStringLiteral("Alpha")), m_sX);
    EXPECT_TRUE(beeped());
    // Backward from there.
    EXPECT_EQ(find(QStringLiteral("Alpha"), true), m_sA);
}

TEST_F(OutlineFind, PatternsAndLiteralTextFollowTheFindOptions)
{
    const struct
    {
        const char* pszText;
        bool bCase;
        const QString& sWant; // empty: no match, the first row stays
    } vCases[] = {
        {"t.t", false, m_sA1},                              // a literal dot matches only a dot
        {"xtxt", false, m_sB},     {"/t.t/", false, m_sA1}, // as a pattern, the first match in order
        {"/^rep/i", false, m_sA1},                          // ignoring case
        {"/^rep/", false, m_sC},                            // case counts
        {"report", true, m_sC},    {"report", false, m_sA1},
    };
    for (const auto& x : vCases) {
        m_pView->setCurItem(m_pView->topLevelItem(0), false);
        const bool bNone = x.sWant == m_sC;
        EXPECT_EQ(find(QLatin1String(x.pszText), false, x.bCase), bNone ? m_sA : x.sWant) << x.pszText;
        EXPECT_EQ(beeped(), bNone) << x.pszText;
    }
}

TEST_F(OutlineFind, WithoutACurrentRowTheFirstRowIsExaminedAndUntitledRowsNeverMatch)
{
    EXPECT_EQ(find(QStringLiteral("Alpha")), m_sA);
    m_pView->setCurItem(nullptr, false);
    EXPECT_EQ(find(QStringLiteral("last"), true), m_sD);
    m_pView->setCurItem(nullptr, false);
    // The pattern matches an empty title, but untitled rows are not tested ("...." is shown).
    EXPECT_EQ(find(QStringLiteral("/^$/")), QString());
    EXPECT_TRUE(beeped());
    EXPECT_EQ(find(QStringLiteral("....")), QString());
    m_pView->setCurItem(m_pView->itemOf(m_sD, false), false);
    EXPECT_EQ(find(QStringLiteral("last")), m_sD); // the only match is the current row
    EXPECT_TRUE(beeped());

    // Backward without a current row the walk begins with the deepest last row of the
    // loaded rows, collapsed ones included, and examines it: the last top-level row comes
    // after its descendants.
    const QString sDz = addItem(*m_pDb, m_sD, QStringLiteral("dz"), QStringLiteral("later"));
    const QString sDzz = addItem(*m_pDb, sDz, QStringLiteral("dzz"), QStringLiteral("last of all"));
    m_pView->ensureChildItems(nullptr, false);
    ASSERT_NE(m_pView->itemOf(sDzz, true), nullptr);
    m_pView->setCurItem(nullptr, false);
    EXPECT_EQ(find(QStringLiteral("last"), true), sDzz);
    // The same with the last branch not loaded yet: it is loaded and walked.
    m_pView->expandItem(nullptr, false, true);
    m_pView->clear();
    m_pView->ensureChildItems(nullptr, false);
    ASSERT_EQ(m_pView->itemOf(sDzz, false), nullptr);
    EXPECT_EQ(find(QStringLiteral("last"), true), sDzz);

    // An empty tree beeps.
    m_pView->clear();
    EXPECT_EQ(find(QStringLiteral("x")), QString());
    EXPECT_TRUE(beeped());
}

TEST_F(OutlineFind, EscAtAProgressStepEndsTheWalk)
{
    m_pView->setCurItem(m_pView->topLevelItem(0), false);
    _CProgressHook::_CScope xEsc(1, true);
    EXPECT_EQ(find(QStringLiteral("last")), m_sA);
    EXPECT_TRUE(beeped());
    EXPECT_GE(_CProgressHook::stepsSeen(), 1);
}

// Each progress step lets events run; a timer that reloads the whole tree meanwhile leaves
// the walk going from the same paths, loading again what the reload left unloaded.
TEST_F(OutlineFind, EventsRunAtTheStepsAndATreeReloadedMeanwhileIsWalkedOn)
{
    const struct
    {
        const char* pszCase;
        QString sFrom;
        const char* pszText;
        QString sWant;
    } vCases[] = {
        {"top-level rows", m_sB, "last", m_sD},
        {"rows of an unloaded branch", m_sA, "Target", m_sX},
    };
    for (const auto& x : vCases) {
        m_pView->ensureChildItems(nullptr, false);
        m_pView->setCurItem(m_pView->itemOf(x.sFrom, false), false);
        bool bRan = false;
        QTimer::singleShot(0, m_pView.get(), [&] {
            bRan = true;
            m_pView->ensureChildItems(nullptr, false);
        });
        EXPECT_EQ(find(QLatin1String(x.pszText)), x.sWant) << x.pszCase;
        EXPECT_TRUE(bRan) << x.pszCase;
        EXPECT_FALSE(beeped()) << x.pszCase;
    }
}
