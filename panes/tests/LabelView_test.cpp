// The label tree pane: rows, counts and icons, path lookups, reloading, status and
// find-next.
#include "panes/tests/NavPanesTestEnv.h"

#include "editors/FindOptions.h"
#include "panes/QDbLabelView.h"
#include "settings/AppSettings.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QSignalSpy>

using namespace panes_test;

namespace {
// Runs the label tree widget against a fresh database in each test and compares its rows, icons,
// lookups and signals with the labels stored there. The fixture builds the view on the first
// view() call and loads its root level then, so labels made earlier appear by themselves, while
// labels made later need an explicit reload. The options the view reads are global, so SetUp saves
// the two that tests change and TearDown puts them back. Tests mostly compare the flattened text
// from rows() or look rows up by path.
class LabelView : public NavDbTest
{
protected:
    void SetUp() override
    {
        NavDbTest::SetUp();
        m_bSavedCounting = g_xOpt.m_bNavLabelCountingItems;
        m_bSavedIcons = g_xOpt.m_bNavLabelShowCustomIcons;
    }
    void TearDown() override
    {
        g_xOpt.m_bNavLabelCountingItems = m_bSavedCounting;
        g_xOpt.m_bNavLabelShowCustomIcons = m_bSavedIcons;
        // The view was given a raw pointer to the database, so it must go before the base class
        // resets m_pDb.
        m_pView.reset();
        NavDbTest::TearDown();
    }
    QDbLabelView& view()
    {
        // A test that needs the empty tree calls view() before it makes labels. The null item
        // stands for the root level here; the cast picks the overload, as there is also one that
        // takes a path.
        if (!m_pView) {
            m_pView = std::make_unique<QDbLabelView>(nullptr, m_pDb.get());
            m_pView->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
        }
        return *m_pView;
    }
    // Every row's text in pre-order, indented by depth.
    QStringList rows()
    {
        QStringList v;
        // Held in a std::function so that the lambda can call itself. The indent is two blanks per
        // level, so the label a under work reads "  a (1)".
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* p, int nDepth) {
            v << QString(nDepth * 2, QLatin1Char(' ')) + p->text(0);
            for (int i = 0; i < p->childCount(); ++i)
                walk(p->child(i), nDepth + 1);
        };
        for (int i = 0; i < view().topLevelItemCount(); ++i)
            walk(view().topLevelItem(i), 0);
        return v;
    }

    std::unique_ptr<QDbLabelView> m_pView;
    bool m_bSavedCounting = true;
    bool m_bSavedIcons = true;
};
} // namespace

TEST_F(LabelView, RowsFollowTheLabelTreeWithCountForms)
{
    const QString x = item(QStringLiteral("x")), y = item(QStringLiteral("y"));
    tag(QStringLiteral("work/a"), x);
    tag(QStringLiteral("work"), y);
    tag(QStringLiteral("work/b"), y);
    label(QStringLiteral("home"));
    // The label work holds y itself, a holds x and b holds y. The second number of work is 2, not
    // the 3 assignments in that branch, and home, which has no items, shows no number at all.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("work (1/2)"), QStringLiteral("  a (1)"),
                                   QStringLiteral("  b (1)"), QStringLiteral("home")}));

    g_xOpt.m_bNavLabelCountingItems = false;
    // The option is changed behind the view's back, so the rows are made to take it over here. The
    // tree must stay the same but for the numbers.
    view().refreshInterface();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("work"), QStringLiteral("  a"), QStringLiteral("  b"),
                                   QStringLiteral("home")}));
}

TEST_F(LabelView, IconsFollowTheCustomIconSetting)
{
    label(QStringLiteral("plain"));
    label(QStringLiteral("red"));
    const qint64 nIcon = icon(Qt::red, QStringLiteral("Red"));
    QTreeWidgetItem* pRed = view().itemOf(QStringLiteral("red"));
    ASSERT_TRUE(pRed);
    EXPECT_TRUE(view().setItemIcon(pRed, nIcon));
    EXPECT_FALSE(view().setItemIcon(pRed, nIcon)) << "the same id changes nothing";
    EXPECT_FALSE(view().iconOf(QStringLiteral("red")).isNull());
    EXPECT_GT(view().iconSize().width(), 0);

    g_xOpt.m_bNavLabelShowCustomIcons = false;
    view().refreshInterface();
    // With the option off the icon size must be zero too, not just the icon missing.
    EXPECT_TRUE(view().iconOf(QStringLiteral("red")).isNull());
    EXPECT_EQ(view().iconSize(), QSize(0, 0));
}

TEST_F(LabelView, ItemOfSkipsMissingComponents)
{
    label(QStringLiteral("work/a"));
    label(QStringLiteral("home"));
    // Components without a row are passed over: "work/missing" ends at work, and "missing/work"
    // still finds work at the top level. Empty components from outer or doubled slashes do not
    // count, and case matters, so "Work" finds nothing.
    struct
    {
        const char* pszPath;
        const char* pszRow; // null: no row
    } vCases[] = {
        {"work/missing", "work"}, {"missing/work", "work"}, {"", nullptr},        {"/", nullptr},
        {"/work/a/", "work/a"},   {"work//a", "work/a"},    {"nothing", nullptr}, {"Work", nullptr},
    };
    for (const auto& c : vCases) {
        QTreeWidgetItem* p = view().itemOf(QLatin1String(c.pszPath));
        if (!c.pszRow)
            EXPECT_EQ(p, nullptr) << c.pszPath;
        else
            EXPECT_EQ(view().pathOf(p), QLatin1String(c.pszRow)) << c.pszPath;
    }
    // The exact lookup gives null as soon as one component has no row, where itemOf() would answer
    // work. A leading slash is still accepted.
    EXPECT_EQ(view().exactItemOf(QStringLiteral("work/missing")), nullptr);
    EXPECT_EQ(view().pathOf(view().exactItemOf(QStringLiteral("/work/a"))), QStringLiteral("work/a"));
}

TEST_F(LabelView, ReloadsLogAndKeepTheTreeInStep)
{
    tarnel_test::LogCapture xLog;
    // Creates the view while the database has no labels, so the root load is logged although it
    // yields no rows.
    view();
    EXPECT_EQ(view().topLevelItemCount(), 0);
    EXPECT_EQ(xLog.count(QStringLiteral("Load label items: [Root]")), 1);

    label(QStringLiteral("a/b"));
    view().ensureChildLabels(QStringLiteral("a/missing")); // not the label a: nothing
    EXPECT_EQ(view().topLevelItemCount(), 0);
    // The label a was made after the first load and shows up only through this reload of the root
    // level.
    view().ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
    ASSERT_EQ(view().topLevelItemCount(), 1);
    label(QStringLiteral("a/c"));
    view().ensureChildLabels(QStringLiteral("a"));
    EXPECT_EQ(view().topLevelItem(0)->childCount(), 2);
    // One line for the whole test: only the reload of a by its path may write it, not the call for
    // a/missing before.
    EXPECT_EQ(xLog.count(QStringLiteral("Load label items:  (a)")), 1);
}

TEST_F(LabelView, RefreshChildItemsLeavesTheRowItself)
{
    label(QStringLiteral("a/b/c"));
    QTreeWidgetItem* pA = view().itemOf(QStringLiteral("a"));
    QTreeWidgetItem* pB = view().itemOf(QStringLiteral("a/b"));
    QTreeWidgetItem* pC = view().itemOf(QStringLiteral("a/b/c"));
    // Marks each row with a text that no label has, so that the rows rewritten by a refresh can be
    // told from those left alone.
    for (QTreeWidgetItem* p : {pA, pB, pC})
        p->setText(0, QStringLiteral("stale"));
    // Without recursion just the direct children are rewritten: b changes, while a itself and the
    // grandchild c stay stale. The later call with a null item and recursion starts at the top and
    // reaches c.
    view().refreshChildItems(pA, false);
    EXPECT_EQ(pA->text(0), QStringLiteral("stale"));
    EXPECT_EQ(pB->text(0), QStringLiteral("b"));
    EXPECT_EQ(pC->text(0), QStringLiteral("stale"));
    view().refreshChildItems(nullptr, true);
    EXPECT_EQ(pC->text(0), QStringLiteral("c"));
}

TEST_F(LabelView, StatusTextAndExpandCollapse)
{
    label(QStringLiteral("a/b/c"));
    label(QStringLiteral("a/d"));
    label(QStringLiteral("e"));
    QSignalSpy xStatus(&view(), &QDbLabelView::statusMsgChanged);
    view().setCurItem(view().itemOf(QStringLiteral("a")), true);
    ASSERT_FALSE(xStatus.isEmpty());
    // The label a has two children, b and d, and three labels below it in all, so c is not
    // counted. A label without children, such as e, gives the bare word.
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Labels: 2 / 2"));
    view().setCurItem(view().itemOf(QStringLiteral("e")), true);
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Labels"));

    view().setCurItem(view().itemOf(QStringLiteral("a")), false);
    // Collapses the whole tree first, so that the open rows checked below come from
    // expandCollapse() alone. That a/b is open too shows that it works below the first level.
    view().expandItem(nullptr, false, true);
    view().expandCollapse(QString(), true);
    EXPECT_TRUE(view().itemOf(QStringLiteral("a"))->isExpanded());
    EXPECT_TRUE(view().itemOf(QStringLiteral("a/b"))->isExpanded());
}

TEST_F(LabelView, FindNextWalksPreOrderWithoutTestingTheStart)
{
    label(QStringLiteral("alpha/beta"));
    label(QStringLiteral("gamma"));
    label(QStringLiteral("alpha2"));
    view().expandItem(nullptr, false, true);
    _CUiResponder::_CScope xResponder;
    // The beep counter is shared by all tests of the program, so it starts from zero here.
    _CUiChoices::resetBeepCount();
    _CFindOptions xFwd, xBack;
    xBack.bBackward = true;

    // The rows in pre-order are alpha, alpha/beta, gamma, alpha2. The start row alpha would match
    // too, but it is not tested, so the search ends at alpha2.
    view().seekToNextMatch(QStringLiteral("alpha"), xFwd); // the first row is the start
    EXPECT_EQ(view().curLabelPath(), QStringLiteral("alpha2"));
    // No row follows alpha2, so the current row stays and one beep tells of the failure.
    view().seekToNextMatch(QStringLiteral("beta"), xFwd); // no wrap-around
    EXPECT_EQ(view().curLabelPath(), QStringLiteral("alpha2"));
    EXPECT_EQ(_CUiChoices::beepCount(), 1);
    // Going back from alpha2 the search passes gamma and reaches alpha/beta, though its parent is
    // collapsed. The beep count stays at 1, as this search succeeds.
    view().seekToNextMatch(QStringLiteral("beta"), xBack); // into a collapsed branch
    EXPECT_EQ(view().curLabelPath(), QStringLiteral("alpha/beta"));
    EXPECT_EQ(_CUiChoices::beepCount(), 1);
}
