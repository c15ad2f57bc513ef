// The outline's moves: up and down among siblings, into another item, before or after a
// reference item, and up to the top level. Storage changes first; the existing rows are
// then re-hung, so loaded branches, their expansion and the row objects survive.
#include "panes/QDbOutlineView.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"

#include <QItemSelectionModel>
#include <QMap>
#include <QSignalBlocker>

namespace {
// Carries out moves of info items in the database and in the tree rows together. Two methods do
// the work: moveItem with a destination row changes the parent, and with it the path of the whole
// branch, while moveItem with an index changes the order among siblings; both hang the row
// elsewhere through rehang. The public moves first drop paths nested in other listed ones, or
// check that all are siblings, and then call these two item by item. Since a storage move can let
// events run, items are carried from step to step as paths, and rows are looked up anew.
bool isInBranch(QTreeWidgetItem* pItem, QTreeWidgetItem* pBranch)
{
    for (QTreeWidgetItem* p = pItem; p; p = p->parent()) {
        if (p == pBranch)
            return true;
    }
    return false;
}

// With "/r/1" moved to "/r/5/2", a held "/r/1/3" becomes "/r/5/2/3". The trailing slashes end the
// prefix at a component, so that "/r/10" is not taken for a part of "/r/1". If changeRoot gives
// nothing, the path is kept as it was.
QString rerooted(const QString& sPath, const QString& sFrom, const QString& sTo)
{
    const QString s = _CLocalFile::changeRoot(sPath, _CLocalFile::ensureTrailingSlash(sFrom),
                                              _CLocalFile::ensureTrailingSlash(sTo));
    return s.isEmpty() ? sPath : s;
}
} // namespace

// ---- re-hanging rows ----

// Takes the row out and puts it back with fnInsert, keeping the expansion of its branch.
// When the current row lies in the branch, Qt's passing change of the current row is kept
// from the view (it would open another item in the middle of a move) and the row stays
// current and selected.
void QDbOutlineView::rehang(QTreeWidgetItem* pItem, const std::function<void()>& fnInsert)
{
    // Taking a row out of the tree loses the expansion and selection of its branch, so both are
    // noted before and applied again after the insertion.
    QList<QTreeWidgetItem*> vExpanded;
    expandedItems(pItem, vExpanded);
    QTreeWidgetItem* pCur = currentItem();
    const bool bKeepCurrent = pCur && isInBranch(pCur, pItem);
    QTreeWidgetItem* pLastTriggered = m_pLastTriggered;
    QList<QTreeWidgetItem*> vSelected;
    for (QTreeWidgetItem* p : selectedItems()) {
        if (isInBranch(p, pItem))
            vSelected << p;
    }
    {
        // With a null pointer the blocker does nothing, so signals are held back only when the
        // current row travels along.
        QSignalBlocker xBlock(bKeepCurrent ? selectionModel() : nullptr);
        takeOut(pItem);
        fnInsert();
        if (bKeepCurrent) {
            // NoUpdate moves the current index without touching the selection, which the loop
            // below restores row by row.
            selectionModel()->setCurrentIndex(indexFromItem(pCur), QItemSelectionModel::NoUpdate);
            m_pLastTriggered = pLastTriggered;
        }
        for (QTreeWidgetItem* p : qAsConst(vSelected))
            p->setSelected(true);
    }
    // The view heard nothing of the changes made while signals were blocked, so it has to be told
    // to repaint.
    if (bKeepCurrent)
        viewport()->update();
    expandItems(vExpanded);
}

// ---- one item ----

QString QDbOutlineView::moveItem(QTreeWidgetItem* pItem, QTreeWidgetItem* pDst)
{
    if (!pItem || !m_pDb || isReadonly())
        return QString();
    const QString sFrom = pathOf(pItem);
    QString sDst = pathOf(pDst);
    if (sDst.isEmpty())
        sDst = _CDbLayout::sDataRoot;
    const QString sOldParent = pathOf(pItem->parent());
    // An item can go neither into its own branch nor to the parent it already has. The empty
    // result tells callers that nothing was moved.
    if (_CLocalFile::contains(sFrom, sDst) || _CLocalFile::isParentOf(sDst, sFrom))
        return QString();
    _CDbEntry hDst = m_pDb->getFolder(sDst);
    if (!hDst)
        return QString();
    // The destination's children are loaded while the moved folder is not yet among them. Loaded
    // later, they would include it, and the row hung in below would be its second.
    if (pDst) {
        pDst->setExpanded(true);
        if (!childrenLoaded(pDst))
            ensureChildItems(pDst, false);
    }
    // The count of folders already there is the position behind the last one, matching the row,
    // which is also added at the end.
    const long long nPos = m_pDb->getFolderCount(hDst);
    _CDbEntry hMoved = m_pDb->moveEntry(_CLocalFile::ensureTrailingSlash(sFrom), sDst, int(nPos));
    if (!hMoved)
        return QString();
    // The name is read back from the moved entry, not taken from the old path, and the new path is
    // built from it. Callers get this name to find the item again.
    const QString sName = m_pDb->getName(hMoved);
    const QString sTo = _CLocalFile::concatenate(sDst, sName, QStringLiteral("/"));

    // moveEntry has re-rooted the ids and the outside copies of the branch.
    if (m_pHeld) {
        m_pHeld->sCurrent = rerooted(m_pHeld->sCurrent, sFrom, sTo);
        for (QString& s : m_pHeld->vSelected)
            s = rerooted(s, sFrom, sTo);
    }
    emit infoItemMoved(sFrom, sTo);

    // The rows are found again: the storage move may have let events run.
    pItem = itemOf(sFrom, false);
    pDst = sDst == _CDbLayout::sDataRoot ? nullptr : itemOf(sDst, false);
    // A null destination row is right only for the top level; otherwise the row has gone. The
    // storage move stands even then, so the name is still returned as a sign of success.
    if (!pItem || (!pDst && sDst != _CDbLayout::sDataRoot))
        return sName;
    // The row takes its new name only now, because the lookup above had to find it by the old
    // path.
    pItem->setData(0, Qt::UserRole, QVariant::fromValue(_CItemData{sName}));
    rehang(pItem, [this, pItem, pDst] {
        if (pDst)
            pDst->addChild(pItem);
        else
            addTopLevelItem(pItem);
    });
    if (pDst)
        refreshItem(pDst);
    refreshItem(pItem);
    if (QTreeWidgetItem* pOld = itemOf(sOldParent, false))
        refreshItem(pOld);
    return sName;
}

// The index counts after the row has been taken out. With A B C D, moving A to 2 leaves B C D and
// inserts at 2, giving B C A D; in storage A gets the position C had. Moving D to 1 gives A D B C,
// with the position of B. The reference row is therefore picked before anything moves.
void QDbOutlineView::moveItem(QTreeWidgetItem* pItem, int nNewIndex)
{
    if (!pItem || !m_pDb || isReadonly())
        return;
    _CDbEntry hItem = m_pDb->getFolder(pathOf(pItem));
    if (!hItem)
        return;
    QTreeWidgetItem* pParent = pItem->parent();
    const int nCount = pParent ? pParent->childCount() : topLevelItemCount();
    QTreeWidgetItem* pRef = nullptr;
    if (nNewIndex >= 0 && nNewIndex < nCount)
        pRef = pParent ? pParent->child(nNewIndex) : topLevelItem(nNewIndex);
    const int nOldIndex = posOf(pItem);
    rehang(pItem, [this, pItem, pParent, nNewIndex] {
        if (pParent)
            pParent->insertChild(nNewIndex, pItem);
        else
            insertTopLevelItem(nNewIndex, pItem);
    });
    if (!pRef || nOldIndex < 0)
        return;
    if (_CDbEntry hRef = m_pDb->getFolder(pathOf(pRef)))
        (void)m_pDb->setPosition(hItem, m_pDb->getPosition(hRef));
}

// ---- up and down ----

bool QDbOutlineView::_sortSiblingsByPosition(const _CDbItem& xDb, QStringList& vPaths)
{
    // A list with different parents returns false and stays untouched. Otherwise the map's
    // ascending keys put the paths into stored order, whatever the order of selection; paths whose
    // folder cannot be opened drop out.
    QString sParent;
    for (int i = 0; i < vPaths.size(); ++i) {
        const QString s = _CLocalFile::parentOf(_CLocalFile::qualifyFilePath(vPaths.at(i), QLatin1Char('/')));
        if (i == 0)
            sParent = s;
        else if (!_CLocalFile::isEquivalent(s, sParent))
            return false;
    }
    QMap<long, QString> mByPos;
    for (const QString& s : qAsConst(vPaths)) {
        if (_CDbEntry h = xDb.getFolder(s))
            mByPos.insert(xDb.getPosition(h), s);
    }
    vPaths = mByPos.values();
    return true;
}

void QDbOutlineView::moveItemsUpDown(bool bDown)
{
    if (!m_pDb || isReadonly())
        return;
    QStringList vPaths;
    if (selectedInfoItems(vPaths) == 0)
        return;
    if (!_sortSiblingsByPosition(*m_pDb, vPaths)) {
        QMsgBox(g_xOpt.msgOf(
                    QStringLiteral("Prompt.Warn.SiblingsRequired"),
                    QStringLiteral("Please be sure to select sibling items located under the same item.")))
            .info();
        return;
    }
    // Reordering siblings leaves their paths alone, so the held selection needs no following here.
    const _CSelectionByPath xHeld = holdSelection();
    // Going down, the lowest item must move first. With A and B selected in A B C D, B then A
    // gives C A B D; A first would swap with B, and B would then swap back.
    if (bDown)
        std::reverse(vPaths.begin(), vPaths.end());
    for (const QString& s : qAsConst(vPaths)) {
        QTreeWidgetItem* pItem = itemOf(s, true);
        if (!pItem)
            continue;
        // The first item that cannot move stops the rest too. With A and B selected at the top,
        // going on would lift B over A.
        const int nIndex = posOf(pItem);
        const int nCount = pItem->parent() ? pItem->parent()->childCount() : topLevelItemCount();
        if (!bDown && nIndex > 0)
            moveItem(pItem, nIndex - 1);
        else if (bDown && nIndex >= 0 && nIndex < nCount - 1)
            moveItem(pItem, nIndex + 1);
        else
            break; // the block already stands at the end
    }
    restoreSelection(xHeld);
    setFocus(Qt::OtherFocusReason);
}

void QDbOutlineView::moveItemsUp()
{
    moveItemsUpDown(false);
}

void QDbOutlineView::moveItemsDown()
{
    moveItemsUpDown(true);
}

// ---- conflict tests ----

QString QDbOutlineView::conflictEntry(const QString& sPath, _TConflictsInfo nInfo)
{
    switch (nInfo) {
    case ciTitles:
        return titleOf(sPath);
    case ciLocations:
        return m_pDb ? m_pDb->getLocationText(sPath, QStringLiteral("/")) : QString();
    case ciPaths:
        break;
    }
    return sPath;
}

// Adds to vConflicts without clearing it. An item conflicts when the destination lies in its
// branch, or when it is already a direct child there and the move would change nothing.
void QDbOutlineView::detectConflictsOnMovingTo(const QStringList& vPaths, const QString& sDst,
                                               QStringList& vConflicts, _TConflictsInfo nInfo)
{
    QStringList v = vPaths;
    _excludeNestedPaths(v);
    for (const QString& s : qAsConst(v)) {
        if (_CLocalFile::contains(s, sDst) || _CLocalFile::isParentOf(sDst, s))
            vConflicts << conflictEntry(s, nInfo);
    }
}

void QDbOutlineView::detectConflictsOnMovingBeforeAfter(const QStringList& vPaths, const QString& sRef,
                                                        QStringList& vConflicts, _TConflictsInfo nInfo)
{
    QStringList v = vPaths;
    _excludeNestedPaths(v);
    const QString sRefParent = _CLocalFile::parentOf(sRef);
    for (const QString& s : qAsConst(v)) {
        // What counts is the parent of the reference, since the item will land there: "/r/1"
        // cannot go beside "/r/1/2/3". Sharing that parent is no conflict but a plain reorder.
        if (_CLocalFile::contains(s, sRefParent) || _CLocalFile::isEquivalent(s, sRef))
            vConflicts << conflictEntry(s, nInfo);
    }
}

// ---- before and after ----

bool QDbOutlineView::placeRelativeTo(QTreeWidgetItem* pItem, const QString& sRef, bool bAfter)
{
    QTreeWidgetItem* pRef = itemOf(sRef, true);
    if (!pItem || !pRef)
        return false;
    // Among siblings, taking out an item that stands above the reference shifts the reference up
    // by one. In A B C D, A after C goes to index 2 (B C A D) and A before C to 1 (B A C D); D
    // after B goes to 2 (A B D C) and D before B to 1 (A D B C).
    if (pItem->parent() == pRef->parent()) {
        const int nRef = posOf(pRef);
        const int nItem = posOf(pItem);
        if (bAfter)
            moveItem(pItem, nItem > nRef ? nRef + 1 : nRef);
        else
            moveItem(pItem, nItem > nRef ? nRef : nRef - 1);
        return true;
    }
    QTreeWidgetItem* pRefParent = pRef->parent();
    const QString sRefParent = pRefParent ? pathOf(pRefParent) : _CDbLayout::sDataRoot;
    const QString sName = moveItem(pItem, pRefParent);
    if (sName.isEmpty())
        return false; // not re-parented: it is not placed among its old siblings either
    // The item is found under its new path, with the name moveItem returned. The reference keeps
    // its path, as the conflict test has ruled out that it travels in the moved branch.
    pItem = itemOf(_CLocalFile::concatenate(sRefParent, sName, QStringLiteral("/")), false);
    pRef = itemOf(sRef, false);
    if (!pItem || !pRef)
        return false;
    // The item now stands last, below the reference, so taking it out does not shift the reference
    // and the index needs no correction.
    moveItem(pItem, bAfter ? posOf(pRef) + 1 : posOf(pRef));
    return true;
}

void QDbOutlineView::moveItemsBeforeAfter(const QStringList& vPaths, const QString& sRef, bool bAfter)
{
    if (!m_pDb || isReadonly() || vPaths.isEmpty() || !itemOf(sRef, true))
        return;
    QStringList vConflicts;
    detectConflictsOnMovingBeforeAfter(vPaths, sRef, vConflicts, ciPaths);
    // One conflict refuses the whole list, so no part of it is moved alone. Restoring a held
    // selection is left to the caller, as in dropInfoItems.
    if (!vConflicts.isEmpty())
        return;
    // An item inside another listed one goes along with it.
    QStringList v = vPaths;
    _excludeNestedPaths(v);
    for (const QString& s : qAsConst(v)) {
        if (QTreeWidgetItem* pItem = itemOf(s, true))
            placeRelativeTo(pItem, sRef, bAfter);
    }
    setFocus(Qt::OtherFocusReason);
}

void QDbOutlineView::moveItemsBefore(const QStringList& vPaths, const QString& sRef)
{
    moveItemsBeforeAfter(vPaths, sRef, false);
}

void QDbOutlineView::moveItemsAfter(const QStringList& vPaths, const QString& sRef)
{
    moveItemsBeforeAfter(vPaths, sRef, true);
}

// ---- into another item ----

void QDbOutlineView::moveItemsTo(const QStringList& vPaths, const QString& sDst)
{
    if (!m_pDb || isReadonly())
        return;
    const bool bTop = sDst.isEmpty() || _CLocalFile::isEquivalent(sDst, _CDbLayout::sDataRoot);
    if (!bTop && !itemOf(sDst, true))
        return; // only the data root stands for the top level
    QStringList v = vPaths;
    _excludeNestedPaths(v);
    if (v.isEmpty())
        return;
    QStringList vConflicts;
    // Tested here although callers may have done so, because a drop with the preset action arrives
    // without regard to its own test.
    detectConflictsOnMovingTo(v, sDst, vConflicts, ciPaths);
    if (!vConflicts.isEmpty())
        return;
    for (const QString& s : qAsConst(v)) {
        QTreeWidgetItem* pItem = itemOf(s, true);
        if (!pItem)
            continue;
        // Looked up in every round, since the move before may have let events run that replaced
        // the rows. Each item goes to the end, so the items keep the order of the list.
        QTreeWidgetItem* pDst = bTop ? nullptr : itemOf(sDst, true);
        if (!bTop && !pDst)
            break;
        moveItem(pItem, pDst);
    }
}

void QDbOutlineView::moveSelItemsTo(const QString& sDst)
{
    if (!m_pDb || isReadonly())
        return;
    _CSelectionByPath xHeld = holdSelection();
    QStringList vPaths;
    selectedInfoItems(vPaths);
    QStringList vConflicts;
    detectConflictsOnMovingTo(vPaths, sDst, vConflicts, ciTitles);
    if (!vConflicts.isEmpty()) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Warn.MoveToSubItems"),
                         QStringLiteral("Cannot move the following info item(s) down to their sub items.")));
        xBox.m_vMsgLines << vConflicts;
        xBox.warning();
        return;
    }
    {
        // Held for the moves only: moveItem can rewrite the paths in xHeld as the items change
        // place, and restoreSelection then finds them where they are now.
        _CHeldSelection xFollow(this, xHeld);
        moveItemsTo(vPaths, sDst);
    }
    restoreSelection(xHeld);
}

void QDbOutlineView::promoteItemsToTopLevel()
{
    if (!m_pDb || isReadonly())
        return;
    QStringList v;
    selectedInfoItems(v);
    _excludeNestedPaths(v);
    const QList<QTreeWidgetItem*> vItems = itemsOf(v);
    QStringList vPromote, vPromoteTitles, vTopTitles;
    for (QTreeWidgetItem* p : vItems) {
        const QString sTitle = titleOf(p);
        if (!p->parent()) {
            vTopTitles << sTitle;
            continue;
        }
        // Paths rather than rows are kept across the message box. The list holds every item to
        // promote; only the titles shown are limited.
        vPromote << pathOf(p);
        if (vPromote.size() <= 25)
            vPromoteTitles << sTitle;
        if (vPromote.size() == 25)
            vPromoteTitles << QStringLiteral("... ...");
    }
    if (!vPromote.isEmpty()) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.PromoteInfoItems"),
                         QStringLiteral("Promoting the selected info item(s) to top level; Proceed?")));
        xBox.m_vMsgLines << vPromoteTitles;
        if (QMsgBox::isYes(xBox.confirm())) {
            _CSelectionByPath xHeld = holdSelection();
            {
                _CHeldSelection xFollow(this, xHeld);
                moveItemsTo(vPromote, _CDbLayout::sDataRoot);
            }
            restoreSelection(xHeld);
        }
    }
    // Shown whether or not the promotion was confirmed, and also when all selected items were at
    // the top already.
    if (!vTopTitles.isEmpty()) {
        QMsgBox xBox(g_xOpt.msgOf(
            QStringLiteral("Prompt.Warn.PromoteInfoItems"),
            QStringLiteral("Can not promote the following item(s) that are already in top level.")));
        xBox.m_vMsgLines << vTopTitles;
        xBox.warning();
    }
}
