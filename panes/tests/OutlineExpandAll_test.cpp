// The "*" key on the outline: every row below the current one expanded, each branch loaded
// as it opens, in the tree view's own order; progress on the status bar, and Esc (through
// the progress hook) stops it with what was expanded so far left as it is.
#include "panes/tests/PanesTestEnv.h"

#include "widgets/QMsgBox.h"
#include "widgets/ProgressHook.h"
#include "widgets/QMainWndBase.h"
#include "widgets/UiResponder.h"

#include <QStatusBar>
#include <QTest>
#include <QTimer>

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

class OutlineExpandAll : public OutlineTest
{
protected:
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
};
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
