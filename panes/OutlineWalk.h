// One walk of the outline over its rows, from its start to its end: a load of a branch with
// the branches it re-expands, or an expansion of many rows ("*" below a row, expanding the
// selected branches) with the loads it makes. The walk owns what it knows of the rows it
// goes through (their paths, their nodes in the expanded branches, their folders' storage
// handles, the branches waiting to load) for exactly its run, and shows what it shows once
// for the whole walk: one wait cursor from its first load to its end, one log line.
#pragma once

#include "model/DbEntry.h"
#include "model/QsfEntryEx.h"
#include "panes/ExpandedBranches.h"
#include "widgets/ProgressIndicator.h"

#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class QDbOutlineView;
class QTreeWidgetItem;
class _CDbItem;
class _CWaitCursor;

// Cache: docs/caches.md, outline walk.
class _COutlineWalk
{
public:
    // One branch on the walk's stack of loads. Its steps are those a load on the call stack
    // would take: the start (for a reload the removal of the old rows, then the listing),
    // one row per sub-folder, the end (and for a row a load re-expanded, the rest of its
    // expansion).
    struct _CBranchLoad
    {
        enum _TKind {
            kRows,      // rows made under the parent
            kReload,    // the branch's rows removed first, then made
            kExpansion, // a reload for a row a load re-expanded, finished as its expansion
        };
        _TKind nKind;
        QTreeWidgetItem* pParent;
        QString sPath; // the parent's storage path
        bool bRecursive;
        _CExpandedBranches::_CNode* pNode; // node of sPath in the expanded branches (null: looked up)
        _CDbEntry hFolder;                 // the parent's folder (null: looked up by the path)
    };

    // The row the walk is expanding (or collapsing) now, with its path, its node in the
    // expanded branches and its folder (null: looked up), for the pane's reaction to the
    // expansion. bByLoader: a load re-expands the row; its branch goes on the walk's stack.
    struct _CExpanding
    {
        QTreeWidgetItem* pItem = nullptr;
        QString sPath;
        _CExpandedBranches::_CNode* pNode = nullptr;
        _CDbEntry hFolder = nullptr;
        bool bByLoader = false;
    };

    // A walk of the view, running until it is destroyed; the walk the view ran before it
    // (if any) runs again then. With pProgress (the walk's own steps, which let other code
    // run), the walk is an expansion: its loads are logged in one line at its end, and the
    // status text, which tells of the current row, is worked out only when something can
    // show it (before each step that lets other code run, and at the end). Without, it is
    // a load: logged at its first load, the status as each expansion asks, unless
    // bHoldStatus: then worked out once, at the end.
    _COutlineWalk(QDbOutlineView* pView, _CProgressIndicator* pProgress = nullptr, bool bHoldStatus = false);
    // The pane may be gone by then (events ran in a step).
    ~_COutlineWalk();
    _COutlineWalk(const _COutlineWalk&) = delete;
    _COutlineWalk& operator=(const _COutlineWalk&) = delete;

    // Loads the branch, with the branches it puts on the walk's stack: a row the load
    // re-expands, and a row of a recursive load, puts its own branch on top, and the
    // branches below wait while it loads, as callers up the call stack would. So a deep tree
    // takes no call stack as deep as itself, and the rows, expansions and signals come in
    // the same order.
    void load(_CBranchLoad&& xBranch);
    // The expansion of a row a load of this walk re-expands (see _CExpanding): its branch
    // loads next and the load finishes the expansion.
    void loadExpansion(QTreeWidgetItem* pItem, const _CExpanding& xKnown);

    // "*": the row and every row below it expanded, each branch loaded as it opens, in the
    // order of the tree view's own "*", a step of progress per row; false when the user
    // cancelled, or rows were removed or the pane went while a step let events run.
    bool expandAllBelow(QTreeWidgetItem* pItem);
    // The row and every row below it given the state, in QTreeWidgetEx::expandItem's order,
    // a step per row; false as for expandAllBelow.
    bool walkBranch(QTreeWidgetItem* pItem, bool bExpand);
    // The collapsed rows above the row expanded, from its parent up, as the tree view
    // expands them before it scrolls to the row (it stops at its root index, or when it is
    // no longer idle or rows can no longer be expanded); each with its path cut from the
    // parent's and its node in the expanded branches. False, with nothing done, when a row
    // above is not one of the pane's own or its name is empty or holds "/".
    bool expandAncestors(QTreeWidgetItem* pItem);

    const _CExpanding& expanding() const { return m_xExpanding; }
    // The folder of the row pRow, the iRow-th child of pParent, as the walk's last load
    // found it, while that load was the branch of pParent and nothing has run since; null
    // when the walk does not know it.
    _CDbEntry folderOfLoadedRow(const QTreeWidgetItem* pParent, int iRow, const QTreeWidgetItem* pRow) const;
    // Whether the walk is a step letting other code run just now: what that code loads is
    // not the walk's (a load then makes a walk of its own).
    bool isAway() const { return m_bAway; }
    // An expansion under a walk that holds the status asks for the status text.
    bool holdsStatus() const { return m_pProgress != nullptr || m_bHoldStatus; }
    // Whether a layout of the view waits for the walk now: an expansion asks for one layout
    // at each row and has the rows laid out when it ends, so a layout the events of one of
    // its steps would make (of all the rows expanded so far, each time) stays pending.
    bool holdsLayout() const { return m_bAway && m_pProgress != nullptr; }
    void setStatusDue(bool bDue) { m_bStatusDue = bDue; }
    _COutlineWalk* outer() const { return m_pOuter; }

private:
    // A row a load made, with the path the load made for it (null where the name did not
    // join plainly) and its folder.
    struct _CLoadedRow
    {
        QTreeWidgetItem* pItem;
        QString sPath;
        _CDbEntry hFolder;
    };
    // A branch on the stack with what its load has done so far.
    struct _CLoading : _CBranchLoad
    {
        explicit _CLoading(_CBranchLoad&& x) : _CBranchLoad(std::move(x)) {}
        bool bStarted = false;
        bool bListed = false; // the start listed the sub-folders (a database was there)
        bool bReexpand = false;
        std::vector<_CQsfEntryEx> vEntries;
        size_t iNext = 0;
        std::vector<_CLoadedRow> vLoaded;
        // The branch's placeholder, kept to become its first row: removing rows makes Qt
        // walk every persistent index, which would cost a full pass per branch expanded.
        QTreeWidgetItem* pReused = nullptr;
    };
    // Loads the branches of the stack above nBase, the top one first.
    void runLoads(size_t nBase);
    // The first steps of a branch's load: for a reload its old rows removed (true: the load
    // shows the wait cursor and is logged), then its sub-folders listed. The last one: the
    // branch done, and for a re-expanded row its expansion.
    bool startLoad(_CLoading& x);
    void listSubFolders(_CLoading& x);
    void finishLoad(_CLoading& x);
    // Makes the row of the top branch's next sub-folder; may put that row's branch on top.
    void loadNextRow();
    // A branch's load starts (null: the top level): the first one shows the wait cursor
    // and names the walk's loads in the log.
    void loadStarting(const QTreeWidgetItem* pBranch);
    // Expands (or collapses) the row with setExpanded, what the walk knows of it given.
    void expandKnown(QTreeWidgetItem* pItem, const QString& sPath, _CExpandedBranches::_CNode* pNode,
                     bool bExpand = true, _CDbEntry hFolder = nullptr, bool bByLoader = false);
    // One step of the walk's progress (stepWith with the text fnText gives). False when the
    // user cancelled, or rows were removed or the pane went while it let events run.
    template <class F> bool step(F&& fnText);
    // Before a step lets other code run: the status text worked out if an expansion asked
    // for it, and the wait cursor lifted (the next load shows it again).
    void beforeEvents();
    void flushStatus();

    QPointer<QDbOutlineView> m_pView;
    // The database whose table copy the walk holds (an outermost walk holds it), or null.
    const _CDbItem* m_pHeldDb = nullptr;
    _COutlineWalk* m_pOuter;
    _CProgressIndicator* m_pProgress;
    std::deque<_CLoading> m_vLoads; // a deque: a branch pushed on top leaves the others in place
    // The rows the last load of a branch made: the walk expands them next, while no step has
    // let other code run since.
    QTreeWidgetItem* m_pLastLoaded = nullptr;
    std::vector<_CLoadedRow> m_vLastLoad;
    _CExpanding m_xExpanding;
    std::unique_ptr<_CWaitCursor> m_pWait;
    int m_nLoads = 0; // branches loaded so far
    QString m_sFirst; // the first one as the log names it
    bool m_bAway = false;
    bool m_bHoldStatus;
    bool m_bStatusDue = false;
};
