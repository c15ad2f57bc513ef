// The tree widget every list and tree pane derives from: hand-made selection, one signal
// for every change of the current item, click-to-rename, and drag hover with auto-expand
// and auto-scroll.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <climits>

class QStyle;
class QTimer;

class QTreeWidgetEx : public QTreeWidget
{
    Q_OBJECT

public:
    // Items that tell their tree when they die, so that no pointer the tree keeps dangles.
    // Only the constructors taking the tree set the owner; an item without one reports to
    // the tree it is in. (The tree also forgets items removed from its model, so plain
    // QTreeWidgetItem children never dangle either.)
    class _CTreeWidgetItemBase : public QTreeWidgetItem
    {
    public:
        _CTreeWidgetItemBase() = default;
        explicit _CTreeWidgetItemBase(QTreeWidgetEx* pTree);
        explicit _CTreeWidgetItemBase(int nType);
        _CTreeWidgetItemBase(QTreeWidgetEx* pTree, int nType);
        _CTreeWidgetItemBase(QTreeWidgetItem* pParent, int nType);
        ~_CTreeWidgetItemBase() override;

        // Not owned; null unless given, and null again once that tree is gone.
        QPointer<QTreeWidgetEx> m_pTreeWidgetEx;
    };

    // Where a new item goes relative to a given one.
    enum _TNewItemPos { NewItemAsChild = 0, NewItemBefore = 1, NewItemAfter = 2 };

    // Column-0 role of an item's own double-click action (overrides m_nDblClickAction).
    static constexpr int s_nRoleDblClickAction = INT_MAX;

    explicit QTreeWidgetEx(QWidget* pParent = nullptr);
    ~QTreeWidgetEx() override;

    // --- construction and settings ---
    void setDragDropEnabled(bool bEnable);
    void showLines(bool bShow);
    void setDblClickAction(QTreeWidgetItem* pItem, int nAction);
    void setUserCheckable(QTreeWidgetItem* pItem, int nColumn);
    static bool isCtrlDown();
    static bool isShiftDown();
    static bool isAltDown();
    static bool isMetaDown();

    // --- geometry and hit tests (viewport coordinates) ---
    int indentationOfItem(QTreeWidgetItem* pItem) const;
    bool testBranchIndicatorAtPos(const QPoint& pt) const;
    bool testChkIndicatorAtPos(const QPoint& pt) const;

    // --- selection and current item ---
    bool currentItemAlwaysSelected() const;
    void deselectAll();
    int setSelectedItems(const QList<QTreeWidgetItem*>& vItems);
    void invertSelection();
    QList<QTreeWidgetItem*> getSelItems() const;
    bool setCurItem(QTreeWidgetItem* pItem, bool bTrigger);
    bool triggerItem(QTreeWidgetItem* pItem, QTreeWidgetItem* pPrevious);
    void selectInitially(QTreeWidgetItem* pItem);

    // --- structure and navigation (none changes the selection) ---
    int posOf(QTreeWidgetItem* pItem) const;
    virtual int countOfChildren(QTreeWidgetItem* pItem, bool bRecursive);
    void expandedItems(QTreeWidgetItem* pItem, QList<QTreeWidgetItem*>& vOut) const;
    void expandItems(const QList<QTreeWidgetItem*>& vItems);
    void expandItem(QTreeWidgetItem* pItem, bool bExpand, bool bRecursive);
    void expandToLevel(int nLevel);
    QTreeWidgetItem* previousSibling(QTreeWidgetItem* pItem) const;
    QTreeWidgetItem* nextSibling(QTreeWidgetItem* pItem) const;
    QTreeWidgetItem* firstSiblingOf(QTreeWidgetItem* pItem) const;
    QTreeWidgetItem* lastSiblingOf(QTreeWidgetItem* pItem) const;
    QTreeWidgetItem* lastChildOfBranch(QTreeWidgetItem* pItem) const;
    // Depth-first neighbours over the whole tree; collapsed branches are expanded and
    // collapsed once on the way so that lazily filled panes load them.
    QTreeWidgetItem* adjacentItemAbove(QTreeWidgetItem* pItem);
    QTreeWidgetItem* adjacentItemBelow(QTreeWidgetItem* pItem);
    // The deepest last row of the branch, loading it first the same way when collapsed.
    QTreeWidgetItem* lastChildOfLoadedBranch(QTreeWidgetItem* pItem);

    // --- in-place editing ---
    bool goEditMode(QTreeWidgetItem* pItem, int nColumn);
    bool exitEditMode();
    bool justFinishedEditing() const;
    QTreeWidgetItem* itemInEdit() const { return m_pItemInEdit; }

    // --- drag support ---
    void indicateItemDragHover(QTreeWidgetItem* pItem);
    void stopAutoScrolling();
    // The drop-target item under a drag (the delegates paint its highlight); null if none.
    QTreeWidgetItem* dragHoverItem() const { return m_pDragHoverItem; }
    QTreeWidgetItem* autoExpandItem() const { return m_pAutoExpandItem; }
    QTreeWidgetItem* lastTriggered() const { return m_pLastTriggered; }
    bool isDragging() const { return m_bDragging; }
    // Auto-scroll state: -1 up, +1 down, 0 none; and the running period in ms (0: stopped).
    int autoScrollDir() const { return m_nAutoScrollDir; }
    int autoScrollInterval() const;
    bool isAutoExpandArmed() const;
    // A click-to-rename waiting for the double-click interval to pass.
    bool isEditPending() const;

    // Clears every tracked pointer (last triggered, edit candidate, item in edit,
    // auto-expand, drag hover) equal to pItem or inside its branch, which dies with it,
    // and stops auto-expand when its item went.
    void itemDestroyed(QTreeWidgetItem* pItem);

    // Plain settings that the panes set.
    bool m_bEditable = false;
    bool m_bCurItemAlwaysSelected = false;
    int m_nDblClickAction = 0; // 0 toggle the branch, 1 emit itemDoubleClicked
    bool m_bUserCheckable = false;
    bool m_bAutoTristate = false;

signals:
    void itemTrigger(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious);
    void itemEditBegin(QTreeWidgetItem* pItem, int nColumn, QString& sText, bool& bCancel);
    void itemEditEnd(QTreeWidgetItem* pItem, QString& sText);
    void itemEditFinished(QTreeWidgetItem* pItem);
    void itemContextMenuRequest(QTreeWidgetItem* pItem);

public slots:
    void onAutoExpand();
    void onAutoScroll();
    void onCurItemChanged(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious);
    void onCloseEditor(QWidget* pEditor);
    void onAboutToEdit();

protected:
    // Starts a drag of m_vDragItems; the base does nothing.
    virtual void performDrag();

    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags nCommand) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

    QTreeWidgetItem* m_pLastTriggered = nullptr;
    QTreeWidgetItem* m_pEditCandidate = nullptr;
    int m_nEditCandidateCol = -1;
    int m_nClicksToEdit = 0;
    QTreeWidgetItem* m_pItemInEdit = nullptr;
    QDateTime m_tLastEditEnd;             // from the clock seam
    QTimer* m_pTimerAutoExpand = nullptr; // child of the tree
    QTreeWidgetItem* m_pAutoExpandItem = nullptr;
    int m_nIntervalAutoExpand = 500;
    QTimer* m_pTimerAutoScroll = nullptr;  // child of the tree
    QTimer* m_pTimerAboutToEdit = nullptr; // single shot, child of the tree
    int m_nAutoScrollDir = 0;
    int m_nIntervalScrollSlow = 500;
    int m_nIntervalScrollFast = 100;
    QTreeWidgetItem* m_pDragHoverItem = nullptr;
    QPoint m_ptPressed{-1, -1};
    QList<QTreeWidgetItem*> m_vDragItems;
    bool m_bDragging = false;
    bool m_bDragDropEnabled = false;
    QList<QTreeWidgetItem**> m_vTrackedItemPtrs;

private slots:
    void onRowsAboutToBeRemoved(const QModelIndex& xParent, int nFirst, int nLast);
    void onModelAboutToBeReset();

private:
    QPointer<QStyle> m_pBranchLinesStyle; // child of the tree while lines are shown

    void updateHoverAt(const QPoint& pt, bool bKeepOnEmpty);
    void toggleExpanded(QTreeWidgetItem* pItem);
    int depthOf(QTreeWidgetItem* pItem) const;
};
