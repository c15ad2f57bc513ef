// The extended tree widget: its own mouse, key, drag-hover and scroll handling over
// QTreeWidget, and the item base that keeps the tree's item pointers from dangling.
#include "widgets/QTreeWidgetEx.h"

#include "core/Clock.h"
#include "core/KeyModifiers.h"
#include "widgets/QStyleTreeWidgetBranchLines.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <climits>
#include <functional>

// --- items ---

QTreeWidgetEx::_CTreeWidgetItemBase::_CTreeWidgetItemBase(QTreeWidgetEx* pTree)
    : QTreeWidgetItem(pTree), m_pTreeWidgetEx(pTree)
{
}

// An item made without a tree leaves m_pTreeWidgetEx unset; the destructor then looks the tree up.
QTreeWidgetEx::_CTreeWidgetItemBase::_CTreeWidgetItemBase(int nType) : QTreeWidgetItem(nType) {}

QTreeWidgetEx::_CTreeWidgetItemBase::_CTreeWidgetItemBase(QTreeWidgetEx* pTree, int nType)
    : QTreeWidgetItem(pTree, nType), m_pTreeWidgetEx(pTree)
{
}

QTreeWidgetEx::_CTreeWidgetItemBase::_CTreeWidgetItemBase(QTreeWidgetItem* pParent, int nType)
    : QTreeWidgetItem(pParent, nType)
{
}

QTreeWidgetEx::_CTreeWidgetItemBase::~_CTreeWidgetItemBase()
{
    // Runs before the QTreeWidgetItem part goes, so the branch below is still intact.
    QTreeWidgetEx* pTree = m_pTreeWidgetEx.data();
    // Items made by type alone or under a parent item carry no tree pointer of their own.
    // treeWidget() finds the tree they are in by now, or gives null for an item outside any tree,
    // which then has nobody to tell.
    if (!pTree)
        pTree = qobject_cast<QTreeWidgetEx*>(treeWidget());
    if (pTree)
        pTree->itemDestroyed(this);
}

// --- construction and settings ---

QTreeWidgetEx::QTreeWidgetEx(QWidget* pParent) : QTreeWidget(pParent), m_tLastEditEnd(_CClock::now())
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pTimerAutoExpand = new QTimer(this);
    m_pTimerAutoExpand->setInterval(m_nIntervalAutoExpand);
    m_pTimerAutoScroll = new QTimer(this);
    m_pTimerAboutToEdit = new QTimer(this);
    m_pTimerAboutToEdit->setSingleShot(true);
    // The addresses of the fields that hold an item. itemDestroyed and onModelAboutToBeReset null
    // them through this list, so a new field that holds an item must be added here or it will
    // dangle.
    m_vTrackedItemPtrs << &m_pLastTriggered << &m_pEditCandidate << &m_pItemInEdit << &m_pAutoExpandItem
                       << &m_pDragHoverItem;

    connect(m_pTimerAutoExpand, &QTimer::timeout, this, &QTreeWidgetEx::onAutoExpand);
    connect(m_pTimerAutoScroll, &QTimer::timeout, this, &QTreeWidgetEx::onAutoScroll);
    connect(m_pTimerAboutToEdit, &QTimer::timeout, this, &QTreeWidgetEx::onAboutToEdit);
    connect(this, &QTreeWidget::currentItemChanged, this, &QTreeWidgetEx::onCurItemChanged);
    // Tied to the delegate present now. After setItemDelegate the new one needs this connection
    // too, or edits end without onCloseEditor.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, &QTreeWidgetEx::onCloseEditor);
    // Every item that leaves the model, whatever its class, is forgotten before it dies.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &QTreeWidgetEx::onRowsAboutToBeRemoved);
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, &QTreeWidgetEx::onModelAboutToBeReset);
}

QTreeWidgetEx::~QTreeWidgetEx()
{
    m_pTimerAutoExpand->stop();
    m_pTimerAutoScroll->stop();
    m_pTimerAboutToEdit->stop();
    // The items must die while this class still exists: their destructors call itemDestroyed,
    // which uses the lists and timers here. Left to the base destructor, the items would outlive
    // those members.
    clear();
    m_vDragItems.clear();
    m_vTrackedItemPtrs.clear();
}

void QTreeWidgetEx::setDragDropEnabled(bool bEnable)
{
    setAcceptDrops(bEnable);
    viewport()->setAcceptDrops(bEnable); // drags arrive at the viewport
    // The flag also governs drags that start here: without it a press collects no drag items and
    // mouseMoveEvent does nothing.
    m_bDragDropEnabled = bEnable;
}

void QTreeWidgetEx::showLines(bool bShow)
{
    if (bShow) {
        if (!m_pBranchLinesStyle) {
            m_pBranchLinesStyle = new QStyleTreeWidgetBranchLines(this);
            m_pBranchLinesStyle->setParent(this); // dies with the tree
        }
        setStyle(m_pBranchLinesStyle);
    } else {
        // The tree drops the style before it is deleted, so it is never left painting with a
        // deleted one.
        setStyle(nullptr);
        delete m_pBranchLinesStyle.data();
    }
}

void QTreeWidgetEx::setDblClickAction(QTreeWidgetItem* pItem, int nAction)
{
    // Kept in column 0 whatever column is clicked, and takes precedence over m_nDblClickAction in
    // mouseDoubleClickEvent: 1 emits itemDoubleClicked, 0 toggles the branch, other values are
    // just logged.
    if (pItem)
        pItem->setData(0, s_nRoleDblClickAction, nAction);
}

void QTreeWidgetEx::setUserCheckable(QTreeWidgetItem* pItem, int nColumn)
{
    if (!pItem || nColumn < 0)
        return;
    Qt::ItemFlags nFlags = pItem->flags();
    nFlags.setFlag(Qt::ItemIsUserCheckable, m_bUserCheckable);
    nFlags.setFlag(Qt::ItemIsAutoTristate, m_bAutoTristate);
    // The tree reports every setFlags as a change of the row, also of flags it had.
    if (nFlags != pItem->flags())
        pItem->setFlags(nFlags);
    // Qt draws a check box only for a cell that has a check state. Writing the state back gives
    // one to a cell without it: the missing value converts to 0, which is unchecked, while an
    // existing state is kept.
    if (m_bUserCheckable || m_bAutoTristate)
        pItem->setData(nColumn, Qt::CheckStateRole, pItem->data(nColumn, Qt::CheckStateRole).toInt());
}

bool QTreeWidgetEx::isCtrlDown()
{
    return _CKeyModifiers::current() & Qt::ControlModifier;
}

bool QTreeWidgetEx::isShiftDown()
{
    return _CKeyModifiers::current() & Qt::ShiftModifier;
}

bool QTreeWidgetEx::isAltDown()
{
    return _CKeyModifiers::current() & Qt::AltModifier;
}

bool QTreeWidgetEx::isMetaDown()
{
    return _CKeyModifiers::current() & Qt::MetaModifier;
}

// --- geometry and hit tests ---

int QTreeWidgetEx::depthOf(QTreeWidgetItem* pItem) const
{
    // Counts the ancestors: 0 for a top-level item and also for null.
    int nDepth = 0;
    for (QTreeWidgetItem* p = pItem ? pItem->parent() : nullptr; p; p = p->parent())
        ++nDepth;
    return nDepth;
}

int QTreeWidgetEx::indentationOfItem(QTreeWidgetItem* pItem) const
{
    const int nDepth = depthOf(pItem);
    // With an indentation of 20, an item at depth 2 starts at 60 when root items have arrows and
    // at 40 when they do not.
    return indentation() * (rootIsDecorated() ? nDepth + 1 : nDepth);
}

// Rebuilds the square in which the style draws the expand arrow and tests the point against it.
// That square is the last indentation step before the item's content: with an indentation of 20,
// decorated roots and an item at depth 1, nLevels is 2 and the step begins 20 right of column 0
// and is 20 wide. An item without children counts as having no arrow, even if it shows one to
// promise children.
bool QTreeWidgetEx::testBranchIndicatorAtPos(const QPoint& pt) const
{
    QTreeWidgetItem* pItem = itemAt(pt);
    if (!pItem || pItem->childCount() == 0)
        return false;
    const int nInd = indentation();
    const int nLevels = rootIsDecorated() ? depthOf(pItem) + 1 : depthOf(pItem);
    const QRect rcItem = visualItemRect(pItem);
    QStyleOption xOpt;
    xOpt.initFrom(this);
    xOpt.rect = QRect(header()->sectionViewportPosition(0) + nLevels * nInd - nInd, rcItem.top(), nInd,
                      rcItem.height());
    const QRect rc = style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &xOpt, this);
    return rc.contains(pt, false);
}

bool QTreeWidgetEx::testChkIndicatorAtPos(const QPoint& pt) const
{
    QTreeWidgetItem* pItem = itemAt(pt);
    if (!pItem)
        return false;
    const int nCol = header()->logicalIndexAt(pt.x());
    const QModelIndex xIndex = indexFromItem(pItem, nCol);
    // A cell without a check state has no box to hit.
    const QVariant v = model()->data(xIndex, Qt::CheckStateRole);
    if (!v.isValid() || v.isNull())
        return false;
    const QRect rcCell = visualRect(xIndex);
    const QStyle* pStyle = style();
    // The box is taken to lie at the cell's top left corner, inside the style's focus margins,
    // with the style's indicator size.
    const QRect rc(rcCell.left() + pStyle->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this),
                   rcCell.top() + pStyle->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this),
                   pStyle->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                   pStyle->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this));
    return !rc.isEmpty() && rc.contains(pt);
}

// --- selection and current item ---

bool QTreeWidgetEx::currentItemAlwaysSelected() const
{
    // In single selection the rule holds without the flag. The mouse handlers ask this before they
    // leave the tree with nothing selected.
    return m_bCurItemAlwaysSelected || selectionMode() == QAbstractItemView::SingleSelection;
}

void QTreeWidgetEx::deselectAll()
{
    const QList<QTreeWidgetItem*> vSel = selectedItems();
    for (QTreeWidgetItem* p : vSel)
        p->setSelected(false);
}

// Selects the new items before it deselects the old ones, so the selection does not pass through
// empty on the way. Null entries are skipped. The result is the number of items really selected,
// which can differ from the size of the list.
int QTreeWidgetEx::setSelectedItems(const QList<QTreeWidgetItem*>& vItems)
{
    const QList<QTreeWidgetItem*> vBefore = selectedItems();
    for (QTreeWidgetItem* p : vItems) {
        if (p && !p->isSelected())
            p->setSelected(true);
    }
    const bool bExtended = selectionMode() == QAbstractItemView::ExtendedSelection;
    for (QTreeWidgetItem* p : vBefore) {
        if (vItems.contains(p))
            continue;
        // Outside extended selection the current item stays selected even when the list lacks it.
        if (!bExtended && p == currentItem())
            continue;
        p->setSelected(false);
    }
    return selectedItems().size();
}

void QTreeWidgetEx::invertSelection()
{
    // Must be taken before selectAll, which would make every item look selected.
    const QList<QTreeWidgetItem*> vSel = selectedItems();
    selectAll();
    for (QTreeWidgetItem* p : vSel)
        p->setSelected(false);
}

QList<QTreeWidgetItem*> QTreeWidgetEx::getSelItems() const
{
    // Outside extended selection the list always has one entry, and that entry is null when there
    // is no current item; callers must check it.
    QList<QTreeWidgetItem*> v;
    if (selectionMode() == QAbstractItemView::ExtendedSelection)
        v = selectedItems();
    else
        v << currentItem();
    // A multi-selection is never dropped onto one of its own members.
    if (m_bDragging && m_bDragDropEnabled && v.size() >= 2 && m_pDragHoverItem &&
        m_pDragHoverItem != currentItem())
        v.removeAll(m_pDragHoverItem);
    return v;
}

bool QTreeWidgetEx::setCurItem(QTreeWidgetItem* pItem, bool bTrigger)
{
    // When the item changes, setCurrentItem leads to onCurItemChanged, which emits itemTrigger
    // whatever bTrigger says. For an item that is current already no such change comes, so
    // bTrigger decides here, and just for an item that was not the last one triggered.
    const bool bWasCurrent = pItem && pItem == currentItem();
    setCurrentItem(pItem);
    if (!pItem)
        m_pLastTriggered = nullptr;
    if (bWasCurrent && bTrigger && pItem != m_pLastTriggered) {
        m_pLastTriggered = pItem;
        emit itemTrigger(pItem, pItem);
    }
    return true;
}

bool QTreeWidgetEx::triggerItem(QTreeWidgetItem* pItem, QTreeWidgetItem* pPrevious)
{
    // Announces an item without making it current. A repeat of the last one is refused with false.
    if (pItem == m_pLastTriggered)
        return false;
    QTreeWidgetItem* pFormer = m_pLastTriggered;
    // Recorded before the signal, so a slot that comes back with the same item does not trigger it
    // again.
    m_pLastTriggered = pItem;
    emit itemTrigger(pItem, pPrevious ? pPrevious : pFormer);
    return true;
}

void QTreeWidgetEx::selectInitially(QTreeWidgetItem* pItem)
{
    if (pItem)
        setCurrentItem(pItem);
    // Falls back to the first top-level item when none was given and none is current.
    if (!currentItem() && topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
    QTreeWidgetItem* pCur = currentItem();
    // Opens the current branch, except a top-level one that has siblings: a lone root unfolds, one
    // of several roots stays as it is.
    if (pCur && pCur->childCount() > 0 && !(!pCur->parent() && topLevelItemCount() > 1))
        pCur->setExpanded(true);
}

void QTreeWidgetEx::onCurItemChanged(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious)
{
    // A new current item always reduces the selection to itself. Callers that want to keep several
    // rows selected must restore them afterwards, as the right-click branch of mouseReleaseEvent
    // does.
    deselectAll();
    if (pCurrent)
        pCurrent->setSelected(true);
    // An item that triggerItem has announced already is not announced a second time when it
    // becomes current.
    if (pCurrent != m_pLastTriggered) {
        QTreeWidgetItem* pFormer = m_pLastTriggered;
        m_pLastTriggered = pCurrent;
        emit itemTrigger(pCurrent, pPrevious ? pPrevious : pFormer);
    }
}

// --- structure and navigation ---

int QTreeWidgetEx::posOf(QTreeWidgetItem* pItem) const
{
    if (!pItem)
        return -1;
    return pItem->parent() ? pItem->parent()->indexOfChild(pItem) : indexOfTopLevelItem(pItem);
}

int QTreeWidgetEx::countOfChildren(QTreeWidgetItem* pItem, bool bRecursive)
{
    // Null stands for the whole tree. The item itself is not counted: with two children, one of
    // which has three, the result is 2, or 2 + 3 = 5 when recursive.
    const int nCount = pItem ? pItem->childCount() : topLevelItemCount();
    int nTotal = nCount;
    if (bRecursive) {
        for (int i = 0; i < nCount; ++i)
            nTotal += countOfChildren(pItem ? pItem->child(i) : topLevelItem(i), true);
    }
    return nTotal;
}

void QTreeWidgetEx::expandedItems(QTreeWidgetItem* pItem, QList<QTreeWidgetItem*>& vOut) const
{
    // Only open branches are followed, so an expanded item under a collapsed one is not listed.
    // Parents come before their children in the result.
    auto isOpenBranch = [](QTreeWidgetItem* p) { return p->childCount() > 0 && p->isExpanded(); };
    if (!pItem) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            if (isOpenBranch(topLevelItem(i)))
                expandedItems(topLevelItem(i), vOut);
        }
        return;
    }
    if (!isOpenBranch(pItem))
        return;
    vOut << pItem;
    for (int i = 0; i < pItem->childCount(); ++i) {
        if (isOpenBranch(pItem->child(i)))
            expandedItems(pItem->child(i), vOut);
    }
}

void QTreeWidgetEx::expandItems(const QList<QTreeWidgetItem*>& vItems)
{
    for (QTreeWidgetItem* p : vItems) {
        if (p)
            p->setExpanded(true);
    }
}

void QTreeWidgetEx::expandItem(QTreeWidgetItem* pItem, bool bExpand, bool bRecursive)
{
    if (!pItem) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            expandItem(topLevelItem(i), bExpand, bRecursive);
        return;
    }
    pItem->setExpanded(bExpand); // a lazily filled pane loads the branch here
    if (bRecursive) {
        // The child count is read after the expansion above, so children loaded by it are
        // included.
        for (int i = 0; i < pItem->childCount(); ++i)
            expandItem(pItem->child(i), bExpand, true);
    }
}

void QTreeWidgetEx::expandToLevel(int nLevel)
{
    std::function<void(QTreeWidgetItem*, int)> fnChildren;
    std::function<void(QTreeWidgetItem*, int)> fnItem = [&](QTreeWidgetItem* p, int nDepth) {
        // Level 0 closes everything, level 1 opens the top-level items alone, level 2 their
        // children too. The walk also enters closed branches, so deeper items that were open get
        // closed.
        p->setExpanded(nDepth < nLevel);
        fnChildren(p, nDepth + 1);
    };
    fnChildren = [&](QTreeWidgetItem* pParent, int nDepth) {
        for (int i = 0; i < pParent->childCount(); ++i)
            fnItem(pParent->child(i), nDepth);
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        fnItem(topLevelItem(i), 0);
}

QTreeWidgetItem* QTreeWidgetEx::previousSibling(QTreeWidgetItem* pItem) const
{
    const int nPos = posOf(pItem);
    // Covers the first sibling, and also null and items outside the tree, for which posOf gives
    // -1.
    if (nPos <= 0)
        return nullptr;
    return pItem->parent() ? pItem->parent()->child(nPos - 1) : topLevelItem(nPos - 1);
}

QTreeWidgetItem* QTreeWidgetEx::nextSibling(QTreeWidgetItem* pItem) const
{
    const int nPos = posOf(pItem);
    if (nPos < 0)
        return nullptr;
    // Past the last sibling both calls return null, so no upper check is needed.
    return pItem->parent() ? pItem->parent()->child(nPos + 1) : topLevelItem(nPos + 1);
}

QTreeWidgetItem* QTreeWidgetEx::firstSiblingOf(QTreeWidgetItem* pItem) const
{
    // Null is treated like a top-level item: the answer is the first item of the tree, and in
    // lastSiblingOf the last.
    if (!pItem || !pItem->parent())
        return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    return pItem->parent()->child(0);
}

QTreeWidgetItem* QTreeWidgetEx::lastSiblingOf(QTreeWidgetItem* pItem) const
{
    if (!pItem || !pItem->parent())
        return topLevelItemCount() > 0 ? topLevelItem(topLevelItemCount() - 1) : nullptr;
    return pItem->parent()->child(pItem->parent()->childCount() - 1);
}

QTreeWidgetItem* QTreeWidgetEx::lastChildOfBranch(QTreeWidgetItem* pItem) const
{
    // Follows the last child down to a leaf; an item without children is its own answer, and null
    // gives null.
    QTreeWidgetItem* p = pItem;
    while (p && p->childCount() > 0)
        p = p->child(p->childCount() - 1);
    return p;
}

QTreeWidgetItem* QTreeWidgetEx::adjacentItemAbove(QTreeWidgetItem* pItem)
{
    if (!pItem || topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem* pPrev = previousSibling(pItem);
    // The result is the row above as if every branch were open. A first child is preceded by its
    // parent, any other item by the deepest last item of the sibling before it.
    if (!pPrev)
        return pItem->parent();
    return lastChildOfLoadedBranch(pPrev);
}

QTreeWidgetItem* QTreeWidgetEx::lastChildOfLoadedBranch(QTreeWidgetItem* pItem)
{
    if (pItem && !pItem->isExpanded()) {
        // Opening the branch recursively loads it; then its top is closed again, while the
        // branches inside stay open. A branch that is open already is not loaded any further.
        expandItem(pItem, true, true);
        pItem->setExpanded(false);
    }
    return lastChildOfBranch(pItem);
}

QTreeWidgetItem* QTreeWidgetEx::adjacentItemBelow(QTreeWidgetItem* pItem)
{
    if (!pItem || topLevelItemCount() == 0)
        return nullptr;
    // A collapsed branch, or one that only promises children, is opened once to load it.
    if (!pItem->isExpanded() &&
        (pItem->childCount() > 0 || pItem->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)) {
        pItem->setExpanded(true);
        pItem->setExpanded(false);
    }
    // Asked after the load above. An item still without children hands over to its next sibling,
    // or to that of the nearest ancestor that has one; at the end of the tree the result is null.
    if (pItem->childCount() > 0)
        return pItem->child(0);
    for (QTreeWidgetItem* p = pItem; p; p = p->parent()) {
        if (QTreeWidgetItem* pNext = nextSibling(p))
            return pNext;
    }
    return nullptr;
}

// --- in-place editing ---

bool QTreeWidgetEx::goEditMode(QTreeWidgetItem* pItem, int nColumn)
{
    if (!pItem || !m_bEditable)
        return false;
    QString sText = pItem->text(nColumn);
    bool bCancel = false;
    // Slots may change the text to start with or set bCancel, both passed by reference.
    emit itemEditBegin(pItem, nColumn, sText, bCancel);
    if (bCancel)
        return false;
    pItem->setText(nColumn, sText);
    // The flag is lent for this one edit; onCloseEditor takes it away again, so rows are not
    // editable by Qt's own means in between.
    if (!(pItem->flags() & Qt::ItemIsEditable))
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    m_pItemInEdit = pItem;
    editItem(pItem, nColumn);
    return true;
}

bool QTreeWidgetEx::exitEditMode()
{
    if (state() != QAbstractItemView::EditingState)
        return false;
    // Moving the focus to the tree makes the delegate commit and close the editor, which leads to
    // onCloseEditor.
    setFocus(Qt::OtherFocusReason);
    return true;
}

void QTreeWidgetEx::onCloseEditor(QWidget*)
{
    if (!m_bEditable)
        return;
    if (QTreeWidgetItem* pItem = m_pItemInEdit) {
        pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
        QString sText = pItem->text(0);
        emit itemEditEnd(pItem, sText);
        // A slot of itemEditEnd may have deleted the item. itemDestroyed then nulled
        // m_pItemInEdit, so the first test must come before pItem is touched. The text is written
        // back only if a slot changed it.
        if (m_pItemInEdit == pItem && pItem->text(0) != sText)
            pItem->setText(0, sText);
    }
    m_pItemInEdit = nullptr;
    emit itemEditFinished(nullptr);
    m_tLastEditEnd = _CClock::now();
}

bool QTreeWidgetEx::justFinishedEditing() const
{
    // A press that closes the editor arrives right after the edit ended. mousePressEvent uses this
    // so that such a press does not arm a new edit: 40 ms later it counts as part of the old one,
    // 150 ms later it does not.
    return m_tLastEditEnd.msecsTo(_CClock::now()) <= 100;
}

void QTreeWidgetEx::onAboutToEdit()
{
    // Runs one double-click interval after the first click. A count of 1 means a single click and
    // starts the edit; a double-click has brought the count to 2 by its second release and does
    // not. If the candidate was deleted meanwhile, goEditMode refuses the null.
    if (m_nClicksToEdit == 1) {
        QTreeWidgetItem* pItem = m_pEditCandidate;
        const int nCol = m_nEditCandidateCol;
        m_pEditCandidate = nullptr;
        m_nEditCandidateCol = -1;
        goEditMode(pItem, nCol);
    }
    m_nClicksToEdit = 0;
}

bool QTreeWidgetEx::isEditPending() const
{
    return m_pTimerAboutToEdit->isActive();
}

// --- drag support ---

void QTreeWidgetEx::indicateItemDragHover(QTreeWidgetItem* pItem)
{
    // The old row is repainted as well, or its highlight would stay behind.
    if (m_pDragHoverItem)
        viewport()->update(visualItemRect(m_pDragHoverItem));
    m_pDragHoverItem = pItem;
    if (m_pDragHoverItem)
        viewport()->update(visualItemRect(m_pDragHoverItem));
}

void QTreeWidgetEx::stopAutoScrolling()
{
    m_pTimerAutoScroll->stop();
}

int QTreeWidgetEx::autoScrollInterval() const
{
    // 0 means that no scrolling is under way.
    return m_pTimerAutoScroll->isActive() ? m_pTimerAutoScroll->interval() : 0;
}

bool QTreeWidgetEx::isAutoExpandArmed() const
{
    return m_pTimerAutoExpand->isActive();
}

void QTreeWidgetEx::itemDestroyed(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    for (QTreeWidgetItem** pp : qAsConst(m_vTrackedItemPtrs)) {
        // Deleting an item deletes its branch, so a field is cleared if it points at the item or
        // at anything below it. If the field holds C, under B, under A, and A goes, the walk C, B,
        // A finds the match.
        for (QTreeWidgetItem* p = *pp; p; p = p->parent()) {
            if (p == pItem) {
                *pp = nullptr;
                break;
            }
        }
    }
    m_vDragItems.removeAll(pItem);
    // With no item left to open, the timer would tick for nothing.
    if (!m_pAutoExpandItem)
        m_pTimerAutoExpand->stop();
}

void QTreeWidgetEx::onRowsAboutToBeRemoved(const QModelIndex& xParent, int nFirst, int nLast)
{
    for (int i = nFirst; i <= nLast; ++i) {
        // The rows are still in the model at this point, so the index can be turned into its item.
        if (QTreeWidgetItem* p = itemFromIndex(model()->index(i, 0, xParent)))
            itemDestroyed(p);
    }
}

void QTreeWidgetEx::onModelAboutToBeReset()
{
    // A reset takes every item at once, so the fields are cleared without looking at what they
    // point to.
    for (QTreeWidgetItem** pp : qAsConst(m_vTrackedItemPtrs))
        *pp = nullptr;
    m_vDragItems.clear();
    m_pTimerAutoExpand->stop();
}

void QTreeWidgetEx::toggleExpanded(QTreeWidgetItem* pItem)
{
    pItem->setExpanded(!pItem->isExpanded());
}

// --- mouse ---

void QTreeWidgetEx::mousePressEvent(QMouseEvent* pEvent)
{
    // The base class is not called, so selection, drag start and edit triggers by mouse are all
    // handled here and in mouseReleaseEvent and mouseMoveEvent.
    m_vDragItems.clear();
    const QPoint pt = pEvent->pos();
    m_ptPressed = pt;
    QTreeWidgetItem* pItem = itemAt(pt);
    if (!pItem)
        return;
    const int nCol = header()->logicalIndexAt(pt.x());
    const bool bLeft = pEvent->button() == Qt::LeftButton;
    const bool bExtended = selectionMode() == QAbstractItemView::ExtendedSelection;

    if (bLeft && pEvent->modifiers() == Qt::NoModifier && m_bDragDropEnabled) {
        const QList<QTreeWidgetItem*> vSel = selectedItems();
        // A press on a selected row drags the whole selection, a press elsewhere just the pressed
        // row, without selecting it first.
        if (vSel.contains(pItem))
            m_vDragItems = vSel;
        else
            m_vDragItems << pItem;
    }

    if (isCtrlDown() && bExtended && bLeft) {
        pItem->setSelected(!pItem->isSelected());
        // Toggling off the last selected row gives the selection back to the current item where
        // one must remain selected.
        if (selectedItems().isEmpty() && currentItem() && currentItemAlwaysSelected())
            currentItem()->setSelected(true);
        return;
    }
    if (isShiftDown() && bExtended && bLeft) {
        QTreeWidgetItem* pCur = currentItem();
        if (!pCur || pItem == pCur) {
            (pCur ? pCur : pItem)->setSelected(true);
            return;
        }
        // The range runs from the current item to the pressed one. The current item does not move,
        // so it stays the anchor: with row 3 current, Shift on row 6 selects 3 to 6, and Shift on
        // row 1 after that selects 1 to 3.
        deselectAll();
        pCur->setSelected(true);
        const bool bUp = pt.y() < visualItemRect(pCur).top();
        for (QTreeWidgetItem* p = pCur; p;) {
            // Steps over the rows on display, so children of closed branches are left out.
            p = bUp ? itemAbove(p) : itemBelow(p);
            if (!p)
                break;
            p->setSelected(true);
            if (p == pItem)
                break;
        }
        return;
    }
    if (testBranchIndicatorAtPos(pt) || testChkIndicatorAtPos(pt))
        return; // the release acts

    // Read before the signal, whose slots may change the selection.
    const bool bWasSelected = pItem->isSelected();
    const bool bOnlyOne = selectedItems().size() == 1;
    QTreeWidgetItem* pCur = currentItem();
    emit itemPressed(pItem, nCol);
    // Only a press on the row that was already current and alone in the selection can lead to an
    // edit; the first click on a row merely selects it.
    if (bOnlyOne && bWasSelected && pItem == pCur && !justFinishedEditing()) {
        m_pEditCandidate = pItem;
        m_nEditCandidateCol = nCol;
    } else {
        m_pEditCandidate = nullptr;
        m_nEditCandidateCol = -1;
    }
}

void QTreeWidgetEx::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // A negative point means no button press is pending, and mouseMoveEvent then starts no drag.
    m_ptPressed = QPoint(-1, -1);
    m_vDragItems.clear();
    const QPoint pt = pEvent->pos();
    QTreeWidgetItem* pItem = itemAt(pt);
    const bool bNoMod = pEvent->modifiers() == Qt::NoModifier;

    if (!pItem) {
        deselectAll();
        if (currentItem() && currentItemAlwaysSelected())
            currentItem()->setSelected(true);
        if (pEvent->button() == Qt::RightButton)
            emit itemContextMenuRequest(nullptr);
    } else if (!m_bDragging) {
        const bool bOnBranch = testBranchIndicatorAtPos(pt);
        const bool bOnChk = !bOnBranch && testChkIndicatorAtPos(pt);
        if (pEvent->button() == Qt::RightButton && bNoMod && !bOnBranch && !bOnChk) {
            // setCurrentItem cuts the selection down to one row. Saving it first lets a right
            // click inside a multi-selection open the menu for all of it; a click outside selects
            // the clicked row alone.
            const QList<QTreeWidgetItem*> vSel = selectedItems();
            setCurrentItem(pItem);
            if (vSel.contains(pItem))
                setSelectedItems(vSel);
            emit itemContextMenuRequest(pItem);
        } else if (pEvent->button() == Qt::LeftButton && bNoMod) {
            const int nCol = header()->logicalIndexAt(pt.x());
            if (bOnBranch) {
                toggleExpanded(pItem);
            } else if (bOnChk) {
                const int nState = pItem->data(nCol, Qt::CheckStateRole).toInt();
                // A partly checked box becomes checked; only a fully checked one is unchecked.
                pItem->setData(nCol, Qt::CheckStateRole, nState == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            } else {
                deselectAll();
                pItem->setSelected(true);
                if (currentItem() != pItem)
                    setCurrentItem(pItem);
                emit itemClicked(pItem, nCol);
                if (pItem == m_pEditCandidate && nCol == m_nEditCandidateCol) {
                    // The first click starts the timer, and further ones within the interval
                    // merely raise the count that onAboutToEdit reads.
                    if (m_nClicksToEdit++ == 0)
                        m_pTimerAboutToEdit->start(QApplication::doubleClickInterval());
                } else {
                    m_nClicksToEdit = 0;
                }
            }
        }
    }
    // Reset last, since the branches above must still see that this release ends a drag and ignore
    // it.
    m_bDragging = false;
}

void QTreeWidgetEx::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->pos();
    QTreeWidgetItem* pItem = itemAt(pt);
    // The arrow and the check box already act on each release, so the double-click adds nothing
    // there.
    if (!pItem || testBranchIndicatorAtPos(pt) || testChkIndicatorAtPos(pt))
        return;
    const int nCol = header()->logicalIndexAt(pt.x());
    const QVariant vAction = pItem->data(0, s_nRoleDblClickAction);
    const int nAction = vAction.isValid() ? vAction.toInt() : m_nDblClickAction;
    if (nAction == 1)
        emit itemDoubleClicked(pItem, nCol);
    else if (nAction == 0) {
        if (pItem->childCount() > 0)
            toggleExpanded(pItem);
    } else
        qDebug() << "Invalid action ID for double-clicks:" << nAction;
}

void QTreeWidgetEx::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_bDragDropEnabled || m_vDragItems.isEmpty() || m_ptPressed.x() < 0 || m_ptPressed.y() < 0)
        return;
    if (pEvent->buttons() != Qt::LeftButton || pEvent->modifiers() != Qt::NoModifier || !itemAt(m_ptPressed))
        return;
    // The distance is the sum of both directions: with a start distance of 10, going 6 right and 4
    // down is enough.
    if ((pEvent->pos() - m_ptPressed).manhattanLength() >= QApplication::startDragDistance()) {
        m_bDragging = true;
        performDrag();
        // An empty list keeps later moves of the same press from starting another drag.
        m_vDragItems.clear();
    }
}

// Does nothing here. When it is called, m_vDragItems holds the items to drag and m_bDragging is
// set.
void QTreeWidgetEx::performDrag() {}

// --- keys ---

void QTreeWidgetEx::keyPressEvent(QKeyEvent* pEvent)
{
    // Arrow keys on macOS and the keys of the number pad carry the keypad flag, which must not
    // count as a modifier.
    const bool bNoMod = (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QTreeWidgetItem* pCur = currentItem();
    // Left on a leaf or a closed branch goes to the parent; on an open branch the base class gets
    // the key.
    if (pEvent->key() == Qt::Key_Left && bNoMod && !m_bDragging && pCur && pCur->parent() &&
        (pCur->childCount() == 0 || !pCur->isExpanded())) {
        setCurrentItem(pCur->parent());
        return;
    }
    QTreeView::keyPressEvent(pEvent);
}

// A row nested deeper than its column is wide has its visual rect (indent included) right of
// every column, where no index is found; the base then clears the selection together with the
// current item, so a key that moves onto such a row would leave no row current. When whole rows
// are selected the x of the rect only has to fall on some column: it is held within the columns.
void QTreeWidgetEx::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags nCommand)
{
    QHeaderView* pHeader = header();
    if (selectionBehavior() != QAbstractItemView::SelectRows || !pHeader || pHeader->count() == 0) {
        QTreeWidget::setSelection(rect, nCommand);
        return;
    }
    // Finds the span of the visible columns. With columns at 0 to 99 and 100 to 199, a rect from
    // 240 to 300 shrinks to the single x 199, which still lies on a column.
    int xMin = INT_MAX, xMax = INT_MIN;
    for (int c = 0; c < pHeader->count(); ++c) {
        if (pHeader->isSectionHidden(c) || columnWidth(c) <= 0)
            continue;
        xMin = qMin(xMin, columnViewportPosition(c));
        xMax = qMax(xMax, columnViewportPosition(c) + columnWidth(c) - 1);
    }
    // No column is visible, so there is nothing to hold the rect within.
    if (xMin > xMax) {
        QTreeWidget::setSelection(rect, nCommand);
        return;
    }
    QRect r = rect.normalized();
    r.setLeft(qBound(xMin, r.left(), xMax));
    r.setRight(qBound(xMin, r.right(), xMax));
    QTreeWidget::setSelection(r, nCommand);
}

void QTreeWidgetEx::keyReleaseEvent(QKeyEvent* pEvent)
{
    const bool bNoMod = (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int nKey = pEvent->key();
    if ((nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_Space) && bNoMod &&
        !m_pItemInEdit && state() != QAbstractItemView::EditingState && currentItem()) {
        // The keys act on release and always emit the signal; a double-click action set on the
        // item is not consulted.
        emit itemDoubleClicked(currentItem(), 0);
        return;
    }
    QWidget::keyReleaseEvent(pEvent);
}

// --- drag over the tree ---

void QTreeWidgetEx::updateHoverAt(const QPoint& pt, bool bKeepOnEmpty)
{
    QTreeWidgetItem* pItem = itemAt(pt);
    // bKeepOnEmpty keeps the last highlighted row when there is no row under the point.
    if (pItem || !bKeepOnEmpty)
        indicateItemDragHover(pItem);
}

void QTreeWidgetEx::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Also set for drags that come from outside the tree, so the flag does not tell who started
    // the drag.
    m_bDragging = true;
    updateHoverAt(pEvent->pos(), false);
}

void QTreeWidgetEx::dragMoveEvent(QDragMoveEvent* pEvent)
{
    pEvent->ignore();
    const QPoint pt = pEvent->pos();
    QTreeWidgetItem* pItem = itemAt(pt);
    indicateItemDragHover(pItem);

    // Only the expand arrow expands; hovering elsewhere on a row never does.
    if (pItem && testBranchIndicatorAtPos(pt)) {
        // The timer starts only when the arrow's item changes. Restarted by every move, it would
        // not run out while the pointer trembles on the arrow.
        if (pItem != m_pAutoExpandItem) {
            m_pTimerAutoExpand->start(m_nIntervalAutoExpand);
            m_pAutoExpandItem = pItem;
        }
    } else {
        m_pTimerAutoExpand->stop();
        m_pAutoExpandItem = nullptr;
    }

    // Two bands at the top and two at the bottom scroll, the outer ones at the fast interval. With
    // a margin of 16 and a height of 200, y 0 to 15 scrolls up fast, 16 to 31 up slowly, 168 to
    // 183 down slowly and 184 to 199 down fast. The top is tested first and wins in a very low
    // viewport.
    const int m = autoScrollMargin();
    const int y = pt.y();
    const int nFromBottom = viewport()->height() - 1 - y;
    int nDir = 0, nInterval = 0;
    if (y < m) {
        nDir = -1;
        nInterval = m_nIntervalScrollFast;
    } else if (y < 2 * m) {
        nDir = -1;
        nInterval = m_nIntervalScrollSlow;
    } else if (nFromBottom < m) {
        nDir = 1;
        nInterval = m_nIntervalScrollFast;
    } else if (nFromBottom < 2 * m) {
        nDir = 1;
        nInterval = m_nIntervalScrollSlow;
    }
    if (nDir == 0) {
        m_pTimerAutoScroll->stop();
    } else {
        m_nAutoScrollDir = nDir;
        m_pTimerAutoScroll->start(nInterval);
    }
}

void QTreeWidgetEx::onAutoExpand()
{
    if (m_pAutoExpandItem) {
        // One toggle per visit: the item stays recorded, so dragMoveEvent does not arm the timer
        // again until the pointer has left the arrow. An open branch is closed in the same way.
        m_pTimerAutoExpand->stop();
        toggleExpanded(m_pAutoExpandItem);
    }
}

void QTreeWidgetEx::onAutoScroll()
{
    QScrollBar* pBar = verticalScrollBar();
    if (!pBar || m_nAutoScrollDir == 0)
        return;
    pBar->setValue(pBar->value() + pBar->singleStep() * m_nAutoScrollDir);
    // The rows move under a resting pointer, so the hovered row is looked up again from the
    // cursor; over empty space the old one is kept.
    updateHoverAt(viewport()->mapFromGlobal(QCursor::pos()), true);
}

void QTreeWidgetEx::dragLeaveEvent(QDragLeaveEvent*)
{
    indicateItemDragHover(nullptr);
    // A leave into one of the tree's own children keeps the drag going.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        m_bDragging = false;
    m_pTimerAutoExpand->stop();
    m_pAutoExpandItem = nullptr;
    m_pTimerAutoScroll->stop();
}

void QTreeWidgetEx::dropEvent(QDropEvent*)
{
    // Just ends the drag state. The base class is not called, so its own moving of items does not
    // take place.
    indicateItemDragHover(nullptr);
    m_bDragging = false;
    m_pTimerAutoExpand->stop();
    m_pTimerAutoScroll->stop();
    m_pAutoExpandItem = nullptr;
}
