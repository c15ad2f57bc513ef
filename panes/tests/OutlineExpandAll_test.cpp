// The "*" key on the outline: every row below the current one expanded, each branch loaded
// as it opens, in the tree view's own order; progress on the status bar, and Esc (through
// the progress hook) stops it with what was expanded so far left as it is.
#include "panes/ExpandedBranches.h"
#include "panes/tests/PanesTestEnv.h"

#include "widgets/QMsgBox.h"
#include "widgets/ProgressHook.h"
#include "widgets/QMainWndBase.h"
#include "testsupport/LogCapture.h"
#include "widgets/UiResponder.h"

#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace panes_test;

namespace {
// Each row below the parent in display pre-order: its path, "+" when expanded, and "?" for
// a placeholder (an unloaded branch).
void dumpRows(QDbOutlineView& xView, QTreeWidgetItem* pParent, QStringList& v)
{
    for (int i = 0; i < pParent->childCount(); ++i) {
        QTreeWidgetItem* p = pParent->child(i);
        const bool bPlaceholder = rowNames(xView, pParent).value(i).isEmpty();
        v << (bPlaceholder ? QStringLiteral("?") : xView.pathOf(p)) +
                 (p->isExpanded() ? QStringLiteral("+") : QString());
        dumpRows(xView, p, v);
    }
}

QStringList dump(QDbOutlineView& xView)
{
    QStringList v;
    for (int i = 0; i < xView.topLevelItemCount(); ++i) {
        QTreeWidgetItem* p = xView.topLevelItem(i);
        v << xView.pathOf(p) + (p->isExpanded() ? QStringLiteral("+") : QString());
        dumpRows(xView, p, v);
    }
    return v;
}

// Depth of the deepest loaded row along the chain below the first top-level row (the top
// row is 0; the chain goes on through the last child of each row).
int loadedDepth(QDbOutlineView& xView)
{
    int n = 0;
    for (QTreeWidgetItem* p = xView.topLevelItem(0); p && xView.childrenLoaded(p) && p->childCount() > 0;
         p = p->child(p->childCount() - 1))
        ++n;
    return n;
}

void makeTree(_CDbItem& xDb, const QStringList& vPaths);

class OutlineExpandAll : public OutlineTest
{
protected:
    // A fresh database and outline holding the tree given as item paths (see makeTree).
    void freshTree(const QStringList& vPaths)
    {
        TearDown();
        SetUp();
        makeTree(*m_pDb, vPaths);
    }
    // Top item "top" over a chain of nLevels items ("c0/c1/..."), the item at depth 3 with
    // two more children, one of which holds a leaf; "other" beside "top".
    void fill(int nLevels)
    {
        const QString sTop = addItem(*m_pDb, root(), QStringLiteral("top"), QStringLiteral("Top"));
        QString sParent = sTop;
        for (int i = 0; i < nLevels; ++i) {
            sParent =
                addItem(*m_pDb, sParent, QStringLiteral("c%1").arg(i), QStringLiteral("Level %1").arg(i));
            if (i == 3) {
                addItem(*m_pDb, sParent, QStringLiteral("s1"), QStringLiteral("Side one"));
                const QString s2 = addItem(*m_pDb, sParent, QStringLiteral("s2"), QStringLiteral("Side two"));
                addItem(*m_pDb, s2, QStringLiteral("leaf"), QStringLiteral("Leaf"));
            }
        }
        addItem(*m_pDb, root(), QStringLiteral("other"), QStringLiteral("Other"));
        m_pView->ensureChildItems(nullptr, false);
        m_pView->setCurItem(m_pView->topLevelItem(0), false);
        m_pView->setFocus();
    }
    void pressStar() { QTest::keyClick(m_pView.get(), Qt::Key_Asterisk); }
    // The path of the chain's item at that depth below "top" (0: "top" itself).
    static QString chainPath(int nDepth)
    {
        QString s = root() + QStringLiteral("top/");
        for (int i = 0; i < nDepth; ++i)
            s += QStringLiteral("c%1/").arg(i);
        return s;
    }
};

// The paths an outline's signal gave, in turn (its first argument).
QStringList pathsOf(const QSignalSpy& xSpy)
{
    QStringList v;
    for (const QList<QVariant>& x : xSpy)
        v << x.at(0).toString();
    return v;
}
} // namespace

// The same rows, expanded states, signals and expanded-branches list as the tree view's own
// expansion of "*", on an outline of its own over the same database.
TEST_F(OutlineExpandAll, StarGivesTheTreeOfTheTreeViewsOwnExpansion)
{
    fill(60);
    QDbOutlineView xOld(nullptr, m_pDb.get(), false);
    xOld.ensureChildItems(nullptr, false);
    xOld.setCurItem(xOld.topLevelItem(0), false);
    QSignalSpy xOldSignals(&xOld, &QDbOutlineView::itemExpanded);
    xOld.QTreeView::expandRecursively(xOld.currentIndex());

    // A placeholder carries its parent's look (it has the parent's path).
    QTreeWidgetItem* pTop = m_pView->topLevelItem(0);
    ASSERT_EQ(rowNames(*m_pView, pTop), QStringList{QString()});
    for (int nRole : {int(Qt::DisplayRole), int(Qt::FontRole), int(Qt::DecorationRole)})
        EXPECT_EQ(pTop->child(0)->data(0, nRole).isValid(), pTop->data(0, nRole).isValid()) << nRole;
    EXPECT_EQ(pTop->child(0)->text(0), QStringLiteral("Top"));

    QSignalSpy xSignals(m_pView.get(), &QDbOutlineView::itemExpanded);
    pressStar();

    const QStringList vRows = dump(*m_pView);
    EXPECT_EQ(vRows, dump(xOld));
    EXPECT_EQ(vRows.size(), 2 + 60 + 3); // nothing left unloaded below "top", "other" as it was
    EXPECT_FALSE(vRows.contains(QStringLiteral("?")));
    EXPECT_EQ(loadedDepth(*m_pView), 60);
    EXPECT_EQ(m_pView->expandedBranches(), xOld.expandedBranches());
    ASSERT_EQ(xSignals.count(), xOldSignals.count());
    for (int i = 0; i < xSignals.count(); ++i)
        EXPECT_EQ(xSignals.at(i).at(0), xOldSignals.at(i).at(0)) << i;
    // The current row and the focus stay.
    EXPECT_EQ(m_pView->curPath(), root() + QStringLiteral("top/"));
}

// Esc at a step (confirmed at once, or through the box answered Yes) stops the expansion
// there; answered No, the expansion goes on to the end. What was expanded stays, and every
// expanded row has its children loaded.
TEST_F(OutlineExpandAll, EscStopsTheExpansionWhereItIsUnlessTheUserGoesOn)
{
    const int nLevels = 120;
    const struct
    {
        const char* pszWhat;
        bool bConfirmed;
        int nAnswer; // the box's answer when not confirmed at once
        bool bStops;
    } aCases[] = {
        {"confirmed", true, 0, true},
        {"box, yes", false, QMsgBox::BtnYes, true},
        {"box, no", false, QMsgBox::BtnNo, false},
    };
    fill(nLevels);
    for (const auto& c : aCases) {
        makeView();
        m_pView->ensureChildItems(nullptr, false);
        m_pView->setCurItem(m_pView->topLevelItem(0), false);
        QMainWndBase xMain;
        QStringList vStatus;
        QObject::connect(xMain.statusBar(), &QStatusBar::messageChanged,
                         [&](const QString& s) { vStatus << s; });
        _CUiResponder::_CScope xResponder;
        if (!c.bConfirmed)
            _CUiResponder::push(_CUiResponder::_CAnswer::button(c.nAnswer));
        _CProgressHook::_CInterval xEveryStep(0);
        _CProgressHook::_CScope xEsc(30, c.bConfirmed);
        pressStar();
        QCoreApplication::processEvents(); // a layout or load left pending would show now

        EXPECT_EQ(_CUiResponder::shown().size(), c.bConfirmed ? 0 : 1) << c.pszWhat;
        const int nDepth = loadedDepth(*m_pView);
        if (c.bStops) {
            // One step per row expanded, the top row's own expansion before the first.
            EXPECT_EQ(_CProgressHook::stepsSeen(), 30) << c.pszWhat;
            EXPECT_GT(nDepth, 3) << c.pszWhat;
            EXPECT_LT(nDepth, 40) << c.pszWhat;
        } else {
            EXPECT_EQ(nDepth, nLevels) << c.pszWhat;
        }
        // No row is expanded over a placeholder: expanded means loaded.
        const QStringList vRows = dump(*m_pView);
        for (int i = 0; i + 1 < vRows.size(); ++i) {
            if (vRows[i].endsWith(QLatin1Char('+')))
                EXPECT_NE(vRows[i + 1], QStringLiteral("?")) << c.pszWhat << " " << qPrintable(vRows[i]);
        }
        // The progress: the caption first, then steps with the rows' titles, then cleared.
        ASSERT_GE(vStatus.size(), 3) << c.pszWhat;
        EXPECT_EQ(vStatus.first(), QStringLiteral("Expand all...")) << c.pszWhat;
        EXPECT_TRUE(vStatus.contains(QStringLiteral("Expand all: Level 0"))) << qPrintable(vStatus.join('|'));
        EXPECT_EQ(vStatus.last(), QString()) << c.pszWhat;
        EXPECT_FALSE(xMain.isBusy()) << c.pszWhat;
    }
}

// Events running at every step of "*" lay none of the rows out: the rows are laid out once,
// when the expansion ends, and then all of them (a layout at each step would lay out every
// row expanded so far again, for a deep chain a pass up the chain from each of its levels).
TEST_F(OutlineExpandAll, EventsAtTheStepsLayNoRowsOutUntilTheEnd)
{
    fill(60);
    _CProgressHook::_CInterval xEveryStep(0);
    QScrollBar* pBar = m_pView->verticalScrollBar();
    const int nRangeBefore = pBar->maximum();
    // The depth loaded when the rows' layout changed the scroll range.
    std::vector<int> vLaidOutAt;
    QObject::connect(pBar, &QScrollBar::rangeChanged, [&] { vLaidOutAt.push_back(loadedDepth(*m_pView)); });
    int nPaints = 0;
    QTimer xDuring;
    QObject::connect(&xDuring, &QTimer::timeout, [&] {
        m_pView->viewport()->repaint(); // a paint lays out what is pending
        ++nPaints;
    });
    xDuring.start(0);
    pressStar();
    xDuring.stop();
    QCoreApplication::processEvents();

    EXPECT_GT(nPaints, 10); // the steps let events run
    EXPECT_EQ(loadedDepth(*m_pView), 60);
    EXPECT_EQ(vLaidOutAt, std::vector<int>{60});
    EXPECT_GT(pBar->maximum(), nRangeBefore);
    // Every row is laid out: the deepest one is reached by scrolling to it.
    QTreeWidgetItem* pDeepest = m_pView->topLevelItem(0);
    while (pDeepest->childCount() > 0)
        pDeepest = pDeepest->child(pDeepest->childCount() - 1);
    m_pView->scrollToItem(pDeepest);
    EXPECT_TRUE(m_pView->viewport()->rect().intersects(m_pView->visualItemRect(pDeepest)));
}

namespace {
// The rows below the row (itself included) whose branch is loaded and holds rows.
int loadedBranches(QTreeWidgetItem* p)
{
    int n = p->childCount() > 0 && !QDbOutlineView::_CTreeWidgetItem::of(p->child(0))->folderName().isEmpty();
    for (int i = 0; i < p->childCount(); ++i)
        n += loadedBranches(p->child(i));
    return n;
}
} // namespace

// A walk logs its loads in one line, however many branches it loads: "*" and the command
// at their end with the number of branches (also when Esc stops them), a load of its own
// at its start (a reload of the tree, which re-expands every branch, included). A load that
// other code makes while a walk lets events run is a load of its own. Each load shows the
// wait cursor while it runs, and none is left when it ends.
TEST_F(OutlineExpandAll, AWalkLogsItsLoadsInOneLineAndLeavesNoWaitCursor)
{
    fill(40);
    const QString sLine = QStringLiteral("Load child info items: ");
    const struct
    {
        const char* pszWhat;
        std::function<void()> fnDo;
        QStringList vLines; // "%n": the branches loaded below the top row after the walk
    } aCases[] = {
        {"*", [this] { pressStar(); }, {"<Top> nBranches=%n"}},
        {"command",
         [this] { m_pView->expandCollapse(root() + QStringLiteral("top/"), true); },
         {"<Top> nBranches=%n"}},
        {"* stopped by Esc",
         [this] {
             _CProgressHook::_CScope xEsc(12, true);
             pressStar();
         },
         {"<Top> nBranches=%n"}},
        {"reload after *",
         [this] {
             pressStar();
             m_pView->ensureChildItems(nullptr, false);
         },
         {"<Top> nBranches=%n", "[Root]"}},
        {"one row opened", [this] { QTest::keyClick(m_pView.get(), Qt::Key_Right); }, {"<Top>"}},
        {"a row looked up down the chain", [this] { EXPECT_TRUE(row(chainPath(40))); }, {"<Top>"}},
        {"a reload while * lets events run",
         [this] {
             bool bDone = false;
             QTimer::singleShot(0, m_pView.get(), [&] {
                 if (!std::exchange(bDone, true))
                     m_pView->ensureChildItems(nullptr, false);
             });
             pressStar();
             EXPECT_TRUE(bDone);
         },
         {"[Root]", "<Top> nBranches=%n"}},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszWhat);
        makeView();
        m_pView->ensureChildItems(nullptr, false);
        m_pView->setCurItem(m_pView->topLevelItem(0), false);
        m_pView->setFocus();
        // The cursor as each branch's rows come.
        QStringList vCursors;
        QObject::connect(m_pView.get(), &QDbOutlineView::infoItemsCountChanged, [&](int n) {
            if (n <= 0)
                return; // a reload's removal of rows, before it loads
            const QCursor* p = QGuiApplication::overrideCursor();
            vCursors << (p && p->shape() == Qt::WaitCursor ? QStringLiteral("wait") : QStringLiteral("none"));
        });
        _CProgressHook::_CInterval xEveryStep(0);
        tarnel_test::LogCapture xLog;
        c.fnDo();
        QStringList vLines;
        for (const QString& s : xLog.texts()) {
            if (s.startsWith(sLine))
                vLines << s.mid(sLine.size());
        }
        QStringList vExpected = c.vLines;
        vExpected.replaceInStrings(QStringLiteral("%n"),
                                   QString::number(loadedBranches(m_pView->topLevelItem(0))));
        EXPECT_EQ(vLines, vExpected);
        EXPECT_FALSE(vCursors.isEmpty());
        EXPECT_FALSE(vCursors.contains(QStringLiteral("none"))) << qPrintable(vCursors.join(' '));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// The row the user left deep in a chain, shown again when the database opens (found by its
// path, each branch on the way loaded, made current): the same rows, expansions in the same
// order, expanded branches, status and trigger as the tree view's own way, on an outline of
// its own over the same database whose branches are loaded one by one.
TEST_F(OutlineExpandAll, ARowShownAgainDeepInAChainOpensTheBranchesAsTheTreeViewDoes)
{
    fill(60);
    const QString sDeep = chainPath(60);
    QDbOutlineView xOld(nullptr, m_pDb.get(), false);
    xOld.ensureChildItems(nullptr, false);
    QTreeWidgetItem* pOld = xOld.topLevelItem(0);
    for (int i = 0; i < 60; ++i) {
        if (!xOld.childrenLoaded(pOld))
            xOld.ensureChildItems(pOld, false);
        pOld = pOld->child(rowNames(xOld, pOld).indexOf(QStringLiteral("c%1").arg(i)));
        ASSERT_TRUE(pOld) << i;
    }
    QSignalSpy xOldExpanded(&xOld, &QDbOutlineView::itemExpanded);
    QSignalSpy xOldStatus(&xOld, &QDbOutlineView::statusMsgChanged);
    xOld.setCurrentItem(pOld); // not shown: the tree view's own scrolling comes next
    xOld.QTreeView::scrollTo(xOld.currentIndex());

    QSignalSpy xExpanded(m_pView.get(), &QDbOutlineView::itemExpanded);
    QSignalSpy xStatus(m_pView.get(), &QDbOutlineView::statusMsgChanged);
    QSignalSpy xTrigger(m_pView.get(), &QDbOutlineView::itemTrigger);
    m_pView->selectInitially(row(sDeep));

    EXPECT_EQ(m_pView->curPath(), sDeep);
    EXPECT_EQ(dump(*m_pView), dump(xOld));
    EXPECT_EQ(pathsOf(xExpanded), pathsOf(xOldExpanded));
    EXPECT_EQ(xExpanded.size(), 60);
    EXPECT_EQ(m_pView->expandedBranches(), xOld.expandedBranches());
    ASSERT_FALSE(xStatus.isEmpty());
    ASSERT_FALSE(xOldStatus.isEmpty());
    EXPECT_EQ(xStatus.last().at(0).toString(), xOldStatus.last().at(0).toString());
    ASSERT_EQ(xTrigger.size(), 1);
    EXPECT_EQ(xTrigger.at(0).at(0).toString(), sDeep);
    EXPECT_EQ(xTrigger.at(0).at(1).toString(), chainPath(0));
}

// Up, Down, End and Home deep in a chain give the paths of the rows they reach and leave;
// after the branch holding the current row moved under another item, the keys give the
// rows' new paths, and the old path names no row.
TEST_F(OutlineExpandAll, KeysDeepInAChainGiveThePathsOfTheRowsTheyReach)
{
    fill(60);
    m_pView->selectInitially(row(chainPath(60)));
    m_pView->setFocus();
    QSignalSpy xTrigger(m_pView.get(), &QDbOutlineView::itemTrigger);
    const QString sOther = root() + QStringLiteral("other/");
    const struct
    {
        Qt::Key nKey;
        QString sTo, sFrom;
    } aKeys[] = {
        {Qt::Key_Up, chainPath(59), chainPath(60)},   {Qt::Key_Up, chainPath(58), chainPath(59)},
        {Qt::Key_Down, chainPath(59), chainPath(58)}, {Qt::Key_End, sOther, chainPath(59)},
        {Qt::Key_Up, chainPath(60), sOther},          {Qt::Key_Home, chainPath(0), chainPath(60)},
    };
    for (const auto& k : aKeys) {
        QTest::keyClick(m_pView.get(), k.nKey);
        ASSERT_FALSE(xTrigger.isEmpty());
        EXPECT_EQ(xTrigger.last().at(0).toString(), k.sTo) << k.nKey;
        EXPECT_EQ(xTrigger.last().at(1).toString(), k.sFrom) << k.nKey;
        EXPECT_EQ(m_pView->curPath(), k.sTo) << k.nKey;
    }

    // The branch from level 30 down moves under "other"; the current row goes with it.
    m_pView->selectInitially(row(chainPath(60)));
    m_pView->moveItemsTo({chainPath(31)}, sOther);
    const QString sMoved = sOther + chainPath(60).mid(chainPath(30).size());
    EXPECT_EQ(m_pView->curPath(), sMoved);
    EXPECT_EQ(row(chainPath(60)), nullptr);
    ASSERT_NE(row(sMoved), nullptr);
    EXPECT_EQ(row(sMoved), m_pView->currentItem());
    xTrigger.clear();
    QTest::keyClick(m_pView.get(), Qt::Key_Up);
    ASSERT_EQ(xTrigger.size(), 1);
    EXPECT_EQ(xTrigger.at(0).at(0).toString(), sOther + chainPath(59).mid(chainPath(30).size()));
    EXPECT_EQ(xTrigger.at(0).at(1).toString(), sMoved);
}

// A row removed while the steps let events run ends the expansion (the rows it still had to
// visit may be gone); the pane stays usable and the next "*" expands the rest.
TEST_F(OutlineExpandAll, RowsRemovedWhileEventsRunEndTheExpansion)
{
    fill(80);
    _CProgressHook::_CInterval xEveryStep(0);
    bool bReloaded = false;
    QTimer::singleShot(0, m_pView.get(), [&] {
        m_pView->ensureChildItems(nullptr, false);
        m_pView->setCurItem(m_pView->topLevelItem(0), false);
        bReloaded = true;
    });
    pressStar();
    EXPECT_TRUE(bReloaded);
    EXPECT_LT(loadedDepth(*m_pView), 80);
    pressStar();
    EXPECT_EQ(loadedDepth(*m_pView), 80);
}

namespace {
// A tree given as item paths below the data root ("a/", "a/b/", ...), each item titled
// after its name, parents before their children.
void makeTree(_CDbItem& xDb, const QStringList& vPaths)
{
    for (const QString& s : vPaths) {
        const int i = s.lastIndexOf(QLatin1Char('/'), -2);
        const QString sParent = root() + s.left(i + 1);
        const QString sName = s.mid(i + 1).chopped(1);
        addItem(xDb, sParent, sName, sName.toUpper());
    }
}

// Every itemExpanded and itemCollapsed of an outline, in order, as "+path" and "-path".
struct _CExpansionLog
{
    QStringList v;
    explicit _CExpansionLog(QDbOutlineView& xView)
    {
        QObject::connect(&xView, &QDbOutlineView::itemExpanded, [this](const QString& s) { v << "+" + s; });
        QObject::connect(&xView, &QDbOutlineView::itemCollapsed, [this](const QString& s) { v << "-" + s; });
    }
};

// The last status text an outline emitted (null before the first) while this lives.
struct _CLastStatus
{
    QString s;
    QMetaObject::Connection xConnection;
    explicit _CLastStatus(QDbOutlineView& xView)
    {
        xConnection = QObject::connect(&xView, &QDbOutlineView::statusMsgChanged,
                                       [this](const QString& sMsg) { s = sMsg; });
    }
    ~_CLastStatus() { QObject::disconnect(xConnection); }
    _CLastStatus(const _CLastStatus&) = delete;
    _CLastStatus& operator=(const _CLastStatus&) = delete;
};

// The expanded-branches list those signals make: each expansion appends its path, each
// collapse removes every copy of it.
QStringList branchesOf(const QStringList& vLog)
{
    QStringList v;
    for (const QString& s : vLog) {
        if (s.startsWith(QLatin1Char('+')))
            v << s.mid(1);
        else
            v.removeAll(s.mid(1));
    }
    return v;
}

const struct
{
    const char* pszShape;
    QStringList vPaths;
} s_aTrees[] = {
    {"chain", {"a/", "a/b/", "a/b/c/", "a/b/c/d/", "a/b/c/d/e/"}},
    {"wide", {"a/", "a/x/", "a/y/", "a/z/", "a/x/1/", "a/x/2/", "a/z/1/", "a/z/1/deep/", "b/", "b/q/"}},
    {"names with dots and blanks",
     {"a/", "a/v1.2/", "a/v1.2/. x/", "a/v1.2/. x/..y/", "a/two words/", "a/two words/end./"}},
    {"a leaf top and a branch", {"a/", "b/", "b/c/", "b/c/d/", "b/e/"}},
};
} // namespace

// On a table of small trees, from the first top-level row: "*" gives the rows, states,
// signals and expanded branches of the tree view's own expansion; reloading the tree opens
// the same branches again; collapsing a branch drops it from the list as the old way did.
TEST_F(OutlineExpandAll, TreesExpandReloadAndCollapseAsTheTreeViewsOwnWay)
{
    for (const auto& t : s_aTrees) {
        SCOPED_TRACE(t.pszShape);
        freshTree(t.vPaths);
        QDbOutlineView xOld(nullptr, m_pDb.get(), false);
        for (QDbOutlineView* p : {m_pView.get(), &xOld}) {
            p->ensureChildItems(nullptr, false);
            p->setCurItem(p->topLevelItem(p->topLevelItemCount() - 1), false);
        }
        _CExpansionLog xLog(*m_pView), xOldLog(xOld);
        _CLastStatus xStatus(*m_pView), xOldStatus(xOld);
        m_pView->setFocus();
        xStatus.s = QString(); // the focus gave the status of the row before the expansion
        pressStar();
        xOld.QTreeView::expandRecursively(xOld.currentIndex());
        EXPECT_EQ(dump(*m_pView), dump(xOld));
        EXPECT_EQ(xLog.v, xOldLog.v);
        // The status the expansion leaves is the one the old way's last expansion gave.
        EXPECT_FALSE(xOldStatus.s.isEmpty());
        EXPECT_EQ(xStatus.s, xOldStatus.s);
        EXPECT_EQ(m_pView->expandedBranches(), xOld.expandedBranches());
        EXPECT_EQ(m_pView->expandedBranches(), branchesOf(xLog.v));
        EXPECT_FALSE(m_pView->expandedBranches().isEmpty());

        for (QDbOutlineView* p : {m_pView.get(), &xOld})
            p->ensureChildItems(nullptr, false);
        EXPECT_EQ(dump(*m_pView), dump(xOld));
        EXPECT_EQ(xLog.v, xOldLog.v);
        EXPECT_EQ(m_pView->expandedBranches(), xOld.expandedBranches());

        // The deepest expanded row of the last top-level branch, collapsed by the user.
        for (QDbOutlineView* p : {m_pView.get(), &xOld}) {
            QTreeWidgetItem* pRow = p->topLevelItem(p->topLevelItemCount() - 1);
            while (pRow->childCount() > 0 && pRow->child(0)->isExpanded())
                pRow = pRow->child(0);
            pRow->setExpanded(false);
            p->topLevelItem(p->topLevelItemCount() - 1)->setExpanded(false);
        }
        EXPECT_EQ(xLog.v, xOldLog.v);
        EXPECT_EQ(m_pView->expandedBranches(), xOld.expandedBranches());
        EXPECT_EQ(m_pView->expandedBranches(), branchesOf(xLog.v));
    }
}

namespace {
// The outline's "expand selected branches" command as the view gives it: each selected
// row toggled with every row below it.
void expandSelected(QDbOutlineView& xView)
{
    xView.expandCollapse(QString(), true);
}
} // namespace

// The command walks each selected branch in the order of the tree widget's own recursive
// expansion (a row, then each child's branch in turn), with the same rows, signals and
// expanded branches, and toggles back with the same collapse.
TEST_F(OutlineExpandAll, ExpandSelectedBranchesKeepsTheRecursiveOrder)
{
    for (const auto& t : s_aTrees) {
        SCOPED_TRACE(t.pszShape);
        freshTree(t.vPaths);
        QDbOutlineView xOld(nullptr, m_pDb.get(), false);
        for (QDbOutlineView* p : {m_pView.get(), &xOld}) {
            p->setSelectionMode(QAbstractItemView::ExtendedSelection);
            p->ensureChildItems(nullptr, false);
            p->setCurItem(p->topLevelItem(0), false);
            p->setSelectedItems({p->topLevelItem(0), p->topLevelItem(p->topLevelItemCount() - 1)});
        }
        _CExpansionLog xLog(*m_pView), xOldLog(xOld);
        _CLastStatus xStatus(*m_pView), xOldStatus(xOld);
        for (int nRound = 0; nRound < 2; ++nRound) { // expand, then collapse again
            expandSelected(*m_pView);
            QStringList vPaths;
            xOld.selectedInfoItems(vPaths);
            for (const QString& s : vPaths) {
                QTreeWidgetItem* p = xOld.itemOf(s, true);
                xOld.expandItem(p, !p->isExpanded(), true);
            }
            EXPECT_EQ(dump(*m_pView), dump(xOld)) << nRound;
            EXPECT_EQ(xLog.v, xOldLog.v) << nRound;
            // The expansion's status (a collapse refreshes none), as the old way left it.
            EXPECT_FALSE(xOldStatus.s.isNull()) << nRound;
            EXPECT_EQ(xStatus.s, xOldStatus.s) << nRound;
            EXPECT_EQ(m_pView->expandedBranches(), xOld.expandedBranches()) << nRound;
            EXPECT_EQ(m_pView->expandedBranches(), branchesOf(xLog.v)) << nRound;
        }
    }
}

// Whenever a walk lets other code run (each step here) the status already tells of the
// expansion so far, as it did when every expansion refreshed it; at the end, also when Esc
// stopped the walk, it is the text the tree gives then. For "*" and the command alike.
TEST_F(OutlineExpandAll, StatusIsCurrentWheneverTheWalkLetsEventsRunAndAtItsEnd)
{
    const struct
    {
        const char* pszWhat;
        bool bStar;
        int nRow;    // the top-level row current: 0 the chain, 1 a leaf (no step at all)
        long nEscAt; // 0: no Esc
        int nRounds; // at least this many rounds of events
    } aCases[] = {
        {"*", true, 0, 0, 20},                // a step per row, each letting events run
        {"* stopped", true, 0, 12, 5},        // Esc at the 12th step
        {"* on a leaf", true, 1, 0, 0},       // the row's own expansion only
        {"command", false, 0, 0, 20},         // "Expand branches" on the selected row
        {"command stopped", false, 0, 12, 5}, // the same stopped
    };
    fill(40);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszWhat);
        makeView();
        m_pView->ensureChildItems(nullptr, false);
        m_pView->setCurItem(m_pView->topLevelItem(c.nRow), false);
        _CLastStatus xStatus(*m_pView);
        m_pView->updateStatusMsg();
        const QString sBefore = xStatus.s; // the row's children not loaded yet
        ASSERT_FALSE(sBefore.isEmpty());
        xStatus.s = QString();
        // What each round of events sees, and what the tree says at that moment.
        QStringList vSeen, vTree;
        QTimer xRound;
        xRound.setInterval(0);
        QObject::connect(&xRound, &QTimer::timeout, [&] {
            vSeen << xStatus.s;
            const QString sSeen = xStatus.s;
            m_pView->updateStatusMsg();
            vTree << xStatus.s;
            xStatus.s = sSeen;
        });
        xRound.start();
        _CProgressHook::_CInterval xEveryStep(0);
        {
            std::unique_ptr<_CProgressHook::_CScope> pEsc;
            if (c.nEscAt > 0)
                pEsc = std::make_unique<_CProgressHook::_CScope>(c.nEscAt, true);
            if (c.bStar)
                pressStar();
            else
                expandSelected(*m_pView);
        }
        xRound.stop();
        ASSERT_GE(vSeen.size(), c.nRounds);
        EXPECT_EQ(vSeen, vTree);
        if (c.nRow == 0) {
            EXPECT_NE(vSeen.first(), sBefore);
            EXPECT_EQ(loadedDepth(*m_pView) < 40, c.nEscAt > 0);
        }
        const QString sEnd = xStatus.s;
        EXPECT_FALSE(sEnd.isNull());
        m_pView->updateStatusMsg();
        EXPECT_EQ(sEnd, xStatus.s);
    }
}

// Esc during the command stops it at that step with the rows done so far as they are;
// progress shows on the status bar and the window is not left busy.
TEST_F(OutlineExpandAll, EscStopsExpandSelectedBranches)
{
    fill(120);
    QMainWndBase xMain;
    QStringList vStatus;
    QObject::connect(xMain.statusBar(), &QStatusBar::messageChanged, [&](const QString& s) { vStatus << s; });
    _CProgressHook::_CInterval xEveryStep(0);
    {
        _CProgressHook::_CScope xEsc(25, true);
        expandSelected(*m_pView);
        EXPECT_EQ(_CProgressHook::stepsSeen(), 25);
    }
    QCoreApplication::processEvents();
    const int nDepth = loadedDepth(*m_pView);
    EXPECT_GT(nDepth, 3);
    EXPECT_LT(nDepth, 30);
    const QStringList vRows = dump(*m_pView);
    for (int i = 0; i + 1 < vRows.size(); ++i) {
        if (vRows[i].endsWith(QLatin1Char('+')))
            EXPECT_NE(vRows[i + 1], QStringLiteral("?")) << qPrintable(vRows[i]);
    }
    ASSERT_GE(vStatus.size(), 3);
    EXPECT_EQ(vStatus.first(), QStringLiteral("Expand branches..."));
    EXPECT_TRUE(vStatus.contains(QStringLiteral("Expand branches: Level 0")))
        << qPrintable(vStatus.join('|'));
    EXPECT_EQ(vStatus.last(), QString());
    EXPECT_FALSE(xMain.isBusy());
    // Without Esc the command goes to the end of the chain.
    m_pView->topLevelItem(0)->setExpanded(false);
    expandSelected(*m_pView);
    EXPECT_EQ(loadedDepth(*m_pView), 120);
}

// The list as a tree of names holds any string as given: paths of rows, empty names, names
// with "/" or "\\", strings outside the data root; a path once per add, every copy gone at
// a remove, the order of the adds kept across many removes.
TEST(ExpandedBranches, HoldsEveryStringAsAListOfPathsWould)
{
    const QString r = root();
    const QStringList vStrings{r + "a/",  r + "a/b/",    r + "a//", r + "a\\b/",   r,
                               r + "a/b", "/elsewhere/", "",        r + "a/b/c d/"};
    _CExpandedBranches x;
    QStringList vList; // the same adds and removes on a plain list
    auto fnAdd = [&](const QString& s) {
        x.add(x.nodeOf(s, true));
        vList << s;
    };
    auto fnRemove = [&](const QString& s) {
        x.removeAll(x.nodeOf(s, false));
        vList.removeAll(s);
    };
    for (int nRound = 0; nRound < 40; ++nRound) {
        for (int i = 0; i < vStrings.size(); ++i) {
            if ((i + nRound) % 3 != 0)
                fnAdd(vStrings[i]);
        }
        fnRemove(vStrings[nRound % vStrings.size()]);
        fnRemove(r + "never/added/");
        ASSERT_EQ(x.paths(), vList) << nRound;
    }
    for (const QString& s : vStrings)
        EXPECT_EQ(_CExpandedBranches::contains(x.nodeOf(s, false)), vList.contains(s)) << qPrintable(s);
    // A child found from its parent's node is the node of the joined path.
    _CExpandedBranches::_CNode* pA = x.nodeOf(r + "a/", true);
    EXPECT_EQ(x.childOf(pA, "b", false), x.nodeOf(r + "a/b/", false));
    EXPECT_EQ(x.childOf(pA, "b/c d", false), x.nodeOf(r + "a/b/c d/", false));
    _CExpandedBranches::_CNode* pOutside = x.childOf(x.nodeOf("/elsewhere/", false), "z", true);
    EXPECT_EQ(pOutside, x.nodeOf("/elsewhere/z/", false));
    EXPECT_NE(pOutside, nullptr);
    EXPECT_EQ(x.childOf(nullptr, "b", true), nullptr);
}

namespace {
// Every signal of a load, in order: "+n" and "=n" for the loaded-items count changed and
// set, "x path" for itemExpanded, "s text" for the status text.
struct _CLoadLog
{
    QStringList v;
    explicit _CLoadLog(QDbOutlineView& xView)
    {
        QObject::connect(&xView, &QDbOutlineView::infoItemsCountChanged,
                         [this](int n) { v << QStringLiteral("+%1").arg(n); });
        QObject::connect(&xView, &QDbOutlineView::infoItemsCountSet,
                         [this](int n) { v << QStringLiteral("=%1").arg(n); });
        QObject::connect(&xView, &QDbOutlineView::itemExpanded, [this](const QString& s) { v << "x " + s; });
        QObject::connect(&xView, &QDbOutlineView::statusMsgChanged,
                         [this](const QString& s) { v << "s " + s; });
    }
};

// The signals of a root load as a load on the call stack gives them: per sub-folder in
// stored order its row (+1), and when its path is listed as expanded, its own load (the
// removal of nothing, +0, then its rows) followed by its expansion (status, itemExpanded).
void expectedLoad(const _CDbItem& xDb, const QString& sPath, const QStringList& vExpanded, QStringList& v)
{
    for (const QString& sName : storedNames(xDb, sPath)) {
        const QString sChild = sPath + sName + QLatin1Char('/');
        v << QStringLiteral("+1");
        if (!vExpanded.contains(sChild) || storedNames(xDb, sChild).isEmpty()) {
            if (vExpanded.contains(sChild))
                v << "s "
                  << "x " + sChild; // expanded with nothing to load
            continue;
        }
        v << QStringLiteral("+0");
        expectedLoad(xDb, sChild, vExpanded, v);
        v << "s "
          << "x " + sChild;
    }
}
} // namespace

// Reloading the tree re-expands the branches listed as expanded in the order a load on the
// call stack gives: the same rows, the same expanded states, the same signals and the same
// list afterwards, on a table of small trees expanded with "*".
TEST_F(OutlineExpandAll, ReloadReexpandsInTheOrderOfARecursiveLoad)
{
    for (const auto& t : s_aTrees) {
        SCOPED_TRACE(t.pszShape);
        freshTree(t.vPaths);
        m_pView->ensureChildItems(nullptr, false);
        for (int i = m_pView->topLevelItemCount() - 1; i >= 0; --i) {
            m_pView->setCurItem(m_pView->topLevelItem(i), false);
            m_pView->setFocus();
            pressStar();
        }
        const QStringList vBefore = m_pView->expandedBranches();
        const QStringList vRows = dump(*m_pView);
        ASSERT_FALSE(vBefore.isEmpty());

        _CLoadLog xLog(*m_pView);
        m_pView->ensureChildItems(nullptr, false);
        // The current row goes first (the status follows it), then the count is set.
        QStringList vExpected{QStringLiteral("s "), QStringLiteral("=0")};
        expectedLoad(*m_pDb, root(), vBefore, vExpected);
        EXPECT_EQ(xLog.v, vExpected);
        EXPECT_EQ(dump(*m_pView), vRows);
        // Each re-expansion lists its path once more, in the order of the expansions.
        QStringList vAfter = vBefore;
        for (const QString& s : qAsConst(vExpected)) {
            if (s.startsWith(QLatin1String("x ")))
                vAfter << s.mid(2);
        }
        EXPECT_EQ(m_pView->expandedBranches(), vAfter);
    }
}

namespace {
// A chain deeper than a load on the call stack could re-expand in the default 8 MB stack
// (it gave out between 6,000 and 10,000 levels).
constexpr int kDeepLevels = 10000;

// The itemExpanded signals of an outline counted, the first and the last path kept (a spy
// would keep every path, as long as the chain is deep).
struct _CExpansionCount
{
    int n = 0;
    QString sFirst, sLast;
    QMetaObject::Connection xConnection;
    explicit _CExpansionCount(QDbOutlineView& xView)
    {
        xConnection = QObject::connect(&xView, &QDbOutlineView::itemExpanded, [this](const QString& s) {
            if (n++ == 0)
                sFirst = s;
            sLast = s;
        });
    }
    ~_CExpansionCount() { QObject::disconnect(xConnection); }
    _CExpansionCount(const _CExpansionCount&) = delete;
    _CExpansionCount& operator=(const _CExpansionCount&) = delete;
};

// Every row of the chain below the top row expanded, except the last (it has no children).
bool chainExpanded(QDbOutlineView& xView)
{
    for (QTreeWidgetItem* p = xView.topLevelItem(0); p && p->childCount() > 0; p = p->child(0)) {
        if (!p->isExpanded())
            return false;
    }
    return true;
}
} // namespace

// A deep chain expanded with "*" is loaded again, every level re-expanded, when the tree is
// reloaded (the view's reload after deleting, undeleting or picking items), and when its top
// row, collapsed by the user before the reload, is opened again with the Right key.
TEST_F(OutlineExpandAll, DeepExpandedChainReloadsAndOpensAgain)
{
    // Made through the storage directly: the deepest path in one call, one name per level.
    addItem(*m_pDb, root(), QStringLiteral("top"), QStringLiteral("Top"));
    const QString sDeepest = root() + QStringLiteral("top/") + QStringLiteral("c/").repeated(kDeepLevels);
    ASSERT_TRUE(m_pDb->getFolder(sDeepest, true));
    m_pView->ensureChildItems(nullptr, false);
    m_pView->setCurItem(m_pView->topLevelItem(0), false);
    m_pView->setFocus();
    pressStar();
    ASSERT_EQ(loadedDepth(*m_pView), kDeepLevels);

    {
        _CExpansionCount xCount(*m_pView);
        m_pView->ensureChildItems(nullptr, false);
        EXPECT_EQ(loadedDepth(*m_pView), kDeepLevels);
        EXPECT_TRUE(chainExpanded(*m_pView));
        // The deepest level's expansion is reported first, the top row's last.
        EXPECT_EQ(xCount.n, kDeepLevels + 1);
        EXPECT_EQ(xCount.sFirst, sDeepest);
        EXPECT_EQ(xCount.sLast, root() + QStringLiteral("top/"));
    }

    m_pView->setCurItem(m_pView->topLevelItem(0), false);
    QTest::keyClick(m_pView.get(), Qt::Key_Left);
    ASSERT_FALSE(m_pView->topLevelItem(0)->isExpanded());
    m_pView->ensureChildItems(nullptr, false);
    EXPECT_EQ(loadedDepth(*m_pView), 0);
    m_pView->setCurItem(m_pView->topLevelItem(0), false);
    _CExpansionCount xCount(*m_pView);
    QTest::keyClick(m_pView.get(), Qt::Key_Right);
    EXPECT_TRUE(chainExpanded(*m_pView));
    EXPECT_EQ(loadedDepth(*m_pView), kDeepLevels);
    EXPECT_EQ(xCount.n, kDeepLevels + 1);
    EXPECT_EQ(xCount.sLast, root() + QStringLiteral("top/"));
    EXPECT_EQ(m_pView->countOfChildren(m_pView->topLevelItem(0), true), kDeepLevels);

    // A recursive reload of the branch (the view's reload of a branch, an import) makes
    // every level again and re-expands none of them.
    xCount.n = 0;
    m_pView->ensureChildItems(root() + QStringLiteral("top/"), true);
    EXPECT_EQ(loadedDepth(*m_pView), kDeepLevels);
    EXPECT_EQ(m_pView->countOfChildren(m_pView->topLevelItem(0), true), kDeepLevels);
    EXPECT_EQ(xCount.n, 0);
    EXPECT_FALSE(m_pView->topLevelItem(0)->child(0)->isExpanded());
}
