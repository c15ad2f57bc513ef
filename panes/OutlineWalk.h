// One walk of the outline over its rows, from its start to its end: a load of a branch with
// the branches it re-expands, or an expansion of many rows ("*" below a row, expanding the
// selected branches) with the loads it makes. What the walk shows, it shows once for the
// whole walk: one wait cursor from its first load to its end, one log line for its loads.
#pragma once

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
class _CWaitCursor;
struct qsf5_entry;

class _COutlineWalk
{
public:
    // A row a load made, with the path the load made for it (null where the name did not
    // join plainly) and its folder.
    struct _CLoadedRow
    {
        QTreeWidgetItem* pItem;
        QString sPath;
        qsf5_entry* hFolder;
    };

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
        qsf5_entry* hFolder;               // the parent's folder (null: looked up by the path)

        bool bStarted = false;
        bool bListed = false; // the start listed the sub-folders (a database was there)
        bool bReexpand = false;
        std::vector<_CQsfEntryEx> vEntries{};
        size_t iNext = 0;
        std::vector<_CLoadedRow> vLoaded{};
    };

    // A walk of the view, running until it is destroyed; the walk the view ran before it
    // (if any) runs again then. With pProgress (the walk's own steps, which let other code
    // run), the walk is an expansion: its loads are logged in one line at its end, and the
    // status text, which tells of the current row, is worked out only when something can
    // show it (before each step that lets other code run, and at the end). Without, it is
    // a load: logged at its first load, the status as each expansion asks.
    _COutlineWalk(QDbOutlineView* pView, _CProgressIndicator* pProgress = nullptr);
    // The pane may be gone by then (events ran in a step).
    ~_COutlineWalk();
    _COutlineWalk(const _COutlineWalk&) = delete;
    _COutlineWalk& operator=(const _COutlineWalk&) = delete;

    // The branches waiting to load, the top one first. A deque: a load pushing a branch on
    // top leaves the ones below where they are.
    std::deque<_CBranchLoad>& loads() { return m_vLoads; }

    // A branch's load starts (null: the top level): the first one shows the wait cursor
    // and names the walk's loads in the log.
    void loadStarting(const QTreeWidgetItem* pBranch);

    // One step of the walk's progress (stepWith with the text fnText gives). While the step
    // lets other code run, what that code loads is not the walk's: a load then makes a
    // walk of its own. False when the user cancelled.
    template <class F> bool step(F&& fnText);
    // Whether the walk is a step letting other code run just now.
    bool isAway() const { return m_bAway; }

    // An expansion under a walk that holds the status asks for the status text.
    bool holdsStatus() const { return m_pProgress != nullptr; }
    void setStatusDue(bool bDue) { m_bStatusDue = bDue; }
    _COutlineWalk* outer() const { return m_pOuter; }

private:
    // Before a step lets other code run: the status text worked out if an expansion asked
    // for it, and the wait cursor lifted (the next load shows it again).
    void beforeEvents();
    void flushStatus();

    QPointer<QDbOutlineView> m_pView;
    _COutlineWalk* m_pOuter;
    _CProgressIndicator* m_pProgress;
    std::deque<_CBranchLoad> m_vLoads;
    std::unique_ptr<_CWaitCursor> m_pWait;
    int m_nLoads = 0; // branches loaded so far
    QString m_sFirst; // the first one as the log names it
    bool m_bAway = false;
    bool m_bStatusDue = false;
};

template <class F> bool _COutlineWalk::step(F&& fnText)
{
    m_bAway = true;
    const bool bGoOn = m_pProgress->stepWith(std::forward<F>(fnText));
    m_bAway = false;
    return bGoOn;
}
