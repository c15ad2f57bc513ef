// A walk of the outline over its rows: the loads of branches on one stack, the expansions of
// "*" and of the selected branches, the wait cursor, the log line and the status text.
#include "panes/OutlineWalk.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "panes/QDbOutlineView.h"
#include "widgets/WaitCursor.h"

#include <QDebug>
#include <QTreeWidgetItem>

#include <utility>

_COutlineWalk::_COutlineWalk(QDbOutlineView* pView, _CProgressIndicator* pProgress, bool bHoldStatus)
    : m_pView(pView), m_pOuter(pView->m_pWalk), m_pProgress(pProgress), m_bHoldStatus(bHoldStatus)
{
    pView->m_pWalk = this;
    if (m_pProgress)
        m_pProgress->setBeforeEvents([this] { beforeEvents(); });
    // A walk reads the tables of the branches it loads one after another: through the
    // storage's copy of the stretch around them, instead of a read of the file for each.
    if (!m_pOuter && pView->m_pDb) {
        m_pHeldDb = pView->m_pDb;
        m_pHeldDb->holdTableCopy(true);
    }
}

_COutlineWalk::~_COutlineWalk()
{
    if (m_pProgress) {
        m_pProgress->setBeforeEvents(nullptr);
        // One line for the walk's loads, however many branches they were.
        if (m_nLoads > 0)
            qDebug().noquote() << "Load child info items:" << m_sFirst
                               << QStringLiteral("nBranches=%1").arg(m_nLoads);
    }
    m_pWait.reset();
    if (!m_pView)
        return;
    if (m_pHeldDb && m_pView->m_pDb == m_pHeldDb)
        m_pHeldDb->holdTableCopy(false);
    m_pView->m_pWalk = m_pOuter;
    flushStatus();
}

// ---- loads ----

void _COutlineWalk::load(_CBranchLoad&& xBranch)
{
    const size_t nBase = m_vLoads.size();
    m_vLoads.emplace_back(std::move(xBranch));
    runLoads(nBase);
}

void _COutlineWalk::loadExpansion(QTreeWidgetItem* pItem, const _CExpanding& xKnown)
{
    // The loader running now (lower on the call stack) takes it from the stack next.
    m_vLoads.emplace_back(
        _CBranchLoad{_CBranchLoad::kExpansion, pItem, xKnown.sPath, false, xKnown.pNode, xKnown.hFolder});
}

void _COutlineWalk::runLoads(size_t nBase)
{
    while (m_vLoads.size() > nBase) {
        _CLoading& x = m_vLoads.back();
        if (!x.bStarted) {
            if (startLoad(x))
                loadStarting(x.pParent);
            listSubFolders(x);
        } else if (x.iNext < x.vEntries.size()) {
            loadNextRow();
        } else {
            _CLoading xDone = std::move(x);
            m_vLoads.pop_back();
            finishLoad(xDone);
        }
    }
}

void _COutlineWalk::loadStarting(const QTreeWidgetItem* pBranch)
{
    if (!m_pWait)
        m_pWait = std::make_unique<_CWaitCursor>();
    if (m_nLoads++ > 0)
        return;
    m_sFirst = pBranch ? QStringLiteral("<%1>").arg(pBranch->text(0)) : QStringLiteral("[Root]");
    if (!m_pProgress)
        qDebug().noquote() << "Load child info items:" << m_sFirst;
}

bool _COutlineWalk::startLoad(_CLoading& x)
{
    QDbOutlineView& v = *m_pView;
    x.bStarted = true;
    QTreeWidgetItem* pItem = x.pParent;
    if (x.nKind == _CBranchLoad::kRows)
        return false;
    if (pItem) {
        // Only a loaded row below the branch lies inside it: a branch that holds nothing
        // but its placeholder (whose path is the branch's own) has none, and the current
        // row's path is not needed.
        if (pItem->childCount() > 0 && v.childrenLoaded(pItem)) {
            const QString sCurPath = v.curPath();
            if (!sCurPath.isEmpty() && _CLocalFile::isAncestorOf(x.sPath, sCurPath))
                v.setCurItem(nullptr, false);
        }
        const int n = v.countOfChildren(pItem, true);
        if (pItem->childCount() == 1 && !v.childrenLoaded(pItem))
            x.pReused = pItem->child(0);
        else
            qDeleteAll(pItem->takeChildren());
        emit v.infoItemsCountChanged(-n);
    } else {
        v.setCurItem(nullptr, false);
        v.clearIndicatedItems();
        v.clear();
        emit v.infoItemsCountSet(0);
    }
    return true;
}

void _COutlineWalk::listSubFolders(_CLoading& x)
{
    QDbOutlineView& v = *m_pView;
    if (!v.m_pDb)
        return;
    x.bListed = true;
    // The new rows whose paths the expanded branches hold are expanded: each is tested
    // through the branch's node, by its name (pNode: the node of the path, if known).
    x.bReexpand = !x.bRecursive && !v.m_xExpandedBranches.isEmpty();
    if (x.bReexpand && !x.pNode)
        x.pNode = v.m_xExpandedBranches.nodeOf(x.sPath, false);
    // The branch's folder is looked up by its path once (unless the caller found it); its
    // sub-folders are listed, found and asked about through the handles, so that a deep
    // branch gives the storage library no long paths to walk. The handles live only as long
    // as the walk: it expands these rows next, while nothing else runs.
    const _CDbItem& xDb = *v.m_pDb;
    if (!x.hFolder)
        x.hFolder = xDb.getFolder(x.sPath);
    xDb.listFolders(x.hFolder, x.sPath, x.vEntries, v.m_bInclTrashed);
}

void _COutlineWalk::loadNextRow()
{
    QDbOutlineView& v = *m_pView;
    const _CDbItem& xDb = *v.m_pDb;
    _CLoading& x = m_vLoads.back();
    const QString sName = x.vEntries[x.iNext++].sName;
    bool bPlain = false;
    const QString sChild = QDbOutlineView::listedChildPath(x.sPath, sName, bPlain);
    // The rows get the path made here: walking up from each row to the top would cost as
    // much as the branch is deep, for every row of it.
    _CDbEntry hChild = xDb.getSubFolder(x.hFolder, sName, sChild);
    const QDbOutlineView::_CItemData xData{sName};
    QTreeWidgetItem* pItem = nullptr;
    if (QTreeWidgetItem* pReused = sName.isEmpty() ? nullptr : std::exchange(x.pReused, nullptr)) {
        // The placeholder becomes the branch's first row (a row without a name would be
        // taken for one).
        v.exitEditMode();
        pReused->setData(0, Qt::UserRole, QVariant::fromValue(xData));
        v.refreshRow(pReused, sChild, hChild);
        emit v.infoItemsCountChanged(1);
        pItem = pReused;
    } else {
        pItem = v.createRow(x.pParent, -1, xData, &sChild, nullptr, hChild);
    }
    if (!pItem)
        return;
    if (x.bRecursive) {
        // The row's own rows next, then the branch's next row (its sub-folder found now).
        m_vLoads.emplace_back(_CBranchLoad{_CBranchLoad::kRows, pItem, sChild, true, nullptr, hChild});
        return;
    }
    x.vLoaded.push_back({pItem, bPlain ? sChild : QString(), hChild});
    // A placeholder has its parent's path, and so the look the parent was given just now.
    if (xDb.hasChildFolders(hChild, sChild, v.m_bInclTrashed))
        v.createRow(pItem, -1, QDbOutlineView::_CItemData(), &sChild, pItem);
    if (!x.bReexpand)
        return;
    _CExpandedBranches::_CNode* pChildNode = bPlain ? v.m_xExpandedBranches.childOf(x.pNode, sName, false)
                                                    : v.m_xExpandedBranches.nodeOf(sChild, false);
    if (!_CExpandedBranches::contains(pChildNode))
        return;
    // While a layout is pending the expansion only records the row and reports it: the rows
    // are laid out once when the load is done, not once per re-expanded level (see
    // expandAllBelow). The expansion puts the row's branch on this stack (loadExpansion): it
    // loads next.
    v.scheduleDelayedItemsLayout();
    expandKnown(pItem, sChild, pChildNode, true, hChild, true);
}

void _COutlineWalk::finishLoad(_CLoading& x)
{
    if (x.bListed && !x.bRecursive) {
        m_pLastLoaded = x.pParent;
        m_vLastLoad = std::move(x.vLoaded);
    }
    if (x.nKind == _CBranchLoad::kRows)
        return;
    delete x.pReused; // no row came: the branch is empty now
    if (x.nKind == _CBranchLoad::kExpansion)
        m_pView->finishExpansion(x.sPath, x.pNode);
}

_CDbEntry _COutlineWalk::folderOfLoadedRow(const QTreeWidgetItem* pParent, int iRow,
                                           const QTreeWidgetItem* pRow) const
{
    if (!pParent || pParent != m_pLastLoaded || iRow < 0 || size_t(iRow) >= m_vLastLoad.size() ||
        m_vLastLoad[size_t(iRow)].pItem != pRow)
        return nullptr;
    return m_vLastLoad[size_t(iRow)].hFolder;
}

// ---- expansions ----

void _COutlineWalk::expandKnown(QTreeWidgetItem* pItem, const QString& sPath,
                                _CExpandedBranches::_CNode* pNode, bool bExpand, _CDbEntry hFolder,
                                bool bByLoader)
{
    const _CExpanding xOuter = m_xExpanding;
    m_xExpanding = {pItem, sPath, pNode, hFolder, bByLoader};
    pItem->setExpanded(bExpand);
    m_xExpanding = xOuter;
}

template <class F> bool _COutlineWalk::step(F&& fnText)
{
    const quint64 nDeleted = QDbOutlineView::_CTreeWidgetItem::deletedRows();
    m_bAway = true;
    const bool bGoOn = m_pProgress->stepWith(std::forward<F>(fnText));
    m_bAway = false;
    // The pane, or rows the walk holds, may have gone while events ran.
    return bGoOn && m_pView && QDbOutlineView::_CTreeWidgetItem::deletedRows() == nDeleted;
}

bool _COutlineWalk::expandAllBelow(QTreeWidgetItem* pItem)
{
    QDbOutlineView& v = *m_pView;
    // While a layout is pending an expansion only records the row and reports it (which
    // loads its branch): the rows are laid out once at the end, as the tree view's own
    // expansion does. Events run at the steps may do that layout; it is asked for again.
    v.scheduleDelayedItemsLayout();
    // Each row is expanded with its path and its node in the expanded branches, made from
    // its parent's: a walk up from a deep row, or a path looked up from the top, would cost
    // as much as the row is deep.
    // A branch's rows come with the paths and folders its load made for them, while no
    // step has let other code run since (nRounds: the steps' count of those when loaded).
    struct _CBranch
    {
        QTreeWidgetItem* pItem;
        QString sPath;
        _CExpandedBranches::_CNode* pNode;
        std::vector<_CLoadedRow> vRows;
        long nRounds;
    };
    auto fnTakeLoad = [&](_CBranch& x) {
        if (m_pLastLoaded != x.pItem)
            return; // loaded before, or nothing loaded
        x.vRows = std::move(m_vLastLoad);
        x.nRounds = m_pProgress->eventRounds();
        m_pLastLoaded = nullptr;
        m_vLastLoad.clear();
    };
    QString sPath = v.pathOf(pItem);
    _CExpandedBranches::_CNode* pNode = v.m_xExpandedBranches.nodeOf(sPath, true);
    const bool bExpandTop = !pItem->isExpanded();
    if (bExpandTop)
        expandKnown(pItem, sPath, pNode);
    // The tree view's order: a row's children are expanded in turn, then the branches of
    // the last one first.
    std::vector<_CBranch> vBranches;
    vBranches.push_back({pItem, std::move(sPath), pNode, {}, 0});
    if (bExpandTop)
        fnTakeLoad(vBranches.back());
    while (!vBranches.empty()) {
        const _CBranch xParent = std::move(vBranches.back());
        vBranches.pop_back();
        QTreeWidgetItem* pParent = xParent.pItem;
        const bool bFresh = xParent.nRounds == m_pProgress->eventRounds();
        for (int i = 0; i < pParent->childCount(); ++i) {
            QTreeWidgetItem* pChild = pParent->child(i);
            const QString sName = QDbOutlineView::nameOf(pChild);
            const _CLoadedRow* pLoaded = nullptr;
            if (bFresh && size_t(i) < xParent.vRows.size() && xParent.vRows[size_t(i)].pItem == pChild &&
                !xParent.vRows[size_t(i)].sPath.isNull())
                pLoaded = &xParent.vRows[size_t(i)];
            if (sName.isEmpty())
                vBranches.push_back({pChild, xParent.sPath, xParent.pNode, {}, 0});
            else
                vBranches.push_back(
                    {pChild,
                     pLoaded ? pLoaded->sPath : QDbOutlineView::childPath(xParent.sPath, sName),
                     v.m_xExpandedBranches.childOf(xParent.pNode, sName, true),
                     {},
                     0});
            if (pChild->isExpanded())
                continue;
            expandKnown(pChild, vBranches.back().sPath, vBranches.back().pNode, true,
                        pLoaded ? pLoaded->hFolder : nullptr);
            fnTakeLoad(vBranches.back());
            if (!step([&] { return v.titleOf(pChild); }))
                return false;
            v.scheduleDelayedItemsLayout();
        }
    }
    return true;
}

bool _COutlineWalk::walkBranch(QTreeWidgetItem* pItem, bool bExpand)
{
    QDbOutlineView& v = *m_pView;
    // The order of QTreeWidgetEx::expandItem: the row, then each of its children's branches
    // in turn, the children counted as each one comes (a row expanded gets its children
    // then). Each row comes with its path and node in the expanded branches, made from its
    // parent's.
    struct _CLevel
    {
        QTreeWidgetItem* pItem;
        QString sPath;
        _CExpandedBranches::_CNode* pNode;
        int iNext;
    };
    std::vector<_CLevel> vStack;
    // While a layout is pending a row only records its new state and reports it: the rows
    // are laid out once at the end (see expandAllBelow).
    auto fnVisit = [&](QTreeWidgetItem* p, QString sPath, _CExpandedBranches::_CNode* pNode) {
        v.scheduleDelayedItemsLayout();
        expandKnown(p, sPath, pNode, bExpand);
        if (!step([&] { return v.titleOf(p); }))
            return false;
        vStack.push_back({p, std::move(sPath), pNode, 0});
        return true;
    };
    const QString sPath = v.pathOf(pItem);
    if (!fnVisit(pItem, sPath, v.m_xExpandedBranches.nodeOf(sPath, true)))
        return false;
    while (!vStack.empty()) {
        _CLevel& x = vStack.back();
        if (x.iNext >= x.pItem->childCount()) {
            vStack.pop_back();
            continue;
        }
        QTreeWidgetItem* pChild = x.pItem->child(x.iNext++);
        const QString sName = QDbOutlineView::nameOf(pChild);
        QString sChildPath = sName.isEmpty() ? x.sPath : QDbOutlineView::childPath(x.sPath, sName);
        _CExpandedBranches::_CNode* pNode =
            sName.isEmpty() ? x.pNode : v.m_xExpandedBranches.childOf(x.pNode, sName, true);
        if (!fnVisit(pChild, std::move(sChildPath), pNode))
            return false;
    }
    return true;
}

bool _COutlineWalk::expandAncestors(QTreeWidgetItem* pItem)
{
    QDbOutlineView& v = *m_pView;
    // The rows above, the parent first, each with the length of its path: the parent's path
    // cut there. The nodes of the rows above are the parent's node and the nodes above it.
    struct _CUp
    {
        QTreeWidgetItem* pItem;
        int nLength;
    };
    std::vector<_CUp> vUp;
    for (QTreeWidgetItem* p = pItem->parent(); p; p = p->parent()) {
        const QDbOutlineView::_CTreeWidgetItem* pRow = QDbOutlineView::_CTreeWidgetItem::of(p);
        if (!pRow || pRow->folderName().isEmpty() || pRow->folderName().contains(QLatin1Char('/')))
            return false;
        vUp.push_back({p, 0});
    }
    if (vUp.empty())
        return true;
    int nLength = _CDbLayout::sDataRoot.size();
    for (auto it = vUp.rbegin(); it != vUp.rend(); ++it) {
        nLength += QDbOutlineView::_CTreeWidgetItem::of(it->pItem)->folderName().size() + 1;
        it->nLength = nLength;
    }
    const QString sPath = v.pathOf(vUp.front().pItem);
    _CExpandedBranches::_CNode* pNode = v.m_xExpandedBranches.nodeOf(sPath, true);
    // While a layout is pending an expansion only records the row and reports it: the rows
    // are laid out once when the tree view scrolls, not the whole branch below each row
    // again as it opens (see expandAllBelow).
    v.scheduleDelayedItemsLayout();
    const QModelIndex xRoot = v.rootIndex();
    const quint64 nDeleted = QDbOutlineView::_CTreeWidgetItem::deletedRows();
    for (const _CUp& x : vUp) {
        // What the tree view tests before each row; the rows held must all be there still.
        if (!m_pView || QDbOutlineView::_CTreeWidgetItem::deletedRows() != nDeleted ||
            v.indexFromItem(x.pItem) == xRoot || v.state() != QAbstractItemView::NoState ||
            !v.itemsExpandable())
            break;
        if (!x.pItem->isExpanded())
            expandKnown(x.pItem, x.nLength == sPath.size() ? sPath : sPath.left(x.nLength), pNode);
        pNode = pNode->pParent;
    }
    return true;
}

// ---- what the walk shows ----

void _COutlineWalk::beforeEvents()
{
    m_pWait.reset();
    flushStatus();
}

void _COutlineWalk::flushStatus()
{
    if (m_pView && m_bStatusDue)
        m_pView->updateStatusMsg();
}
