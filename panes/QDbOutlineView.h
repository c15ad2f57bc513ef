// The outline pane of one open database: a lazily loaded tree whose rows mirror the info
// items (the folders below the data root), where items are created, renamed, given icons,
// moved, trashed, deleted, found by title, dragged and dropped.
#pragma once

#include "model/DbEntry.h"
#include "panes/ExpandedBranches.h"
#include "panes/OutlineWalk.h"
#include "widgets/QTreeWidgetEx.h"

#include <QHash>
#include <QDate>
#include <QIcon>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QAction;
class QMimeData;
class _CDbItem;
class _CFindOptions;
class _CProgressIndicator;

// A custom icon id of a database (-1: the default icon).
using _TIconID = qint64;

// Rows never store paths: a row's storage path follows from the folder names held by its
// payload and those of its ancestors (pathOf). Signals carry storage paths, never rows.
// Every change refuses on a read-only database and then calls no storage function,
// changes no row and emits nothing.
//
// Nested event loops (menus, message boxes, progress steps, drags) let timers run that may
// reload the tree; across them the pane holds rows by path and looks them up again.
class QDbOutlineView : public QTreeWidgetEx
{
    Q_OBJECT

public:
    // Payload of column 0 under Qt::UserRole: the item's folder name in its parent; an
    // empty name marks the placeholder of a branch that is not loaded yet.
    struct _CItemData
    {
        QString m_sName;
    };
    // Payloads of the indicator cells of columns 1 and 2; this one-column tree never
    // writes them.
    struct _CItemLinkIndicatorData
    {
        bool m_bCollapsed = false;
        QString m_sPath;
    };
    struct _CAttachmentIndicatorData
    {
        bool m_bAttached = false;
    };

    // What a conflict test appends for each conflicting item.
    enum _TConflictsInfo { ciPaths = 0, ciTitles = 1, ciLocations = 2 };

    // A row of the outline; answers tooltips itself.
    class _CTreeWidgetItem : public QTreeWidgetEx::_CTreeWidgetItemBase
    {
    public:
        // Rows carry a type of their own, so that telling a row from another item reads the
        // item itself (no run-time type lookup per row in walks over large selections).
        static constexpr int s_nType = QTreeWidgetItem::UserType + 1;
        _CTreeWidgetItem() : _CTreeWidgetItemBase(s_nType) {}
        ~_CTreeWidgetItem() override;
        // Rows of any outline deleted so far: a walk that lets events run tells by it that
        // rows it holds may be gone.
        static quint64 deletedRows() { return s_nDeleted; }
        // Changes so far to the names and places of the rows of any outline (a name set, a
        // row deleted, rows put in, taken out, moved or reordered): what was worked out from
        // the rows' names and places holds while this count stays.
        static quint64 rowChanges() { return s_nChanges; }
        static void noteRowChange() { ++s_nChanges; }
        static const _CTreeWidgetItem* of(const QTreeWidgetItem* pItem)
        {
            return pItem && pItem->type() == s_nType ? static_cast<const _CTreeWidgetItem*>(pItem) : nullptr;
        }
        QVariant data(int nColumn, int nRole) const override;
        void setData(int nColumn, int nRole, const QVariant& xValue) override;
        // The folder name of the payload, also kept in the row itself: walks over many rows
        // (the paths of a large selection) read it there, not from Qt's role table, which
        // lies in blocks of its own and hands out copies of its values.
        const QString& folderName() const { return m_sName; }

    private:
        // Cache: docs/caches.md, outline row's name.
        QString m_sName;
        static quint64 s_nDeleted;
        static quint64 s_nChanges;
    };

    // Delegate of the columns after the first: the base painting, even row heights.
    class _CItemDelegateOutlineTree : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        QSize sizeHint(const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const override;
    };

    // pDb must outlive the pane (not owned). bInclTrashed: listings, tests and icons take
    // trashed entries too (the recycle-bin browser).
    QDbOutlineView(QWidget* pParent, _CDbItem* pDb, bool bInclTrashed);
    ~QDbOutlineView() override;

    _CDbItem* db() const { return m_pDb; }
    bool includesTrashed() const { return m_bInclTrashed; }
    // The storage library says the database is read-only (a missing export: writable), or
    // the database was opened read-only or is locked.
    bool isReadonly() const;

    // ---- rows and paths ----
    QString pathOf(QTreeWidgetItem* pItem) const;
    QString curPath() const;
    // The row of a storage path; with bLoad unloaded branches on the way are loaded. Null
    // for the data root, a path outside it, and when a part matches no row.
    QTreeWidgetItem* itemOf(const QString& sQsfPath, bool bLoad);
    QString titleOf(QTreeWidgetItem* pItem) const;
    QString titleOf(const QString& sQsfPath);
    QString curTitle() const;
    QIcon iconOf(QTreeWidgetItem* pItem) const;
    QIcon iconOf(const QString& sQsfPath);
    bool childrenLoaded(QTreeWidgetItem* pItem) const;
    // Loaded rows below the row (placeholders never count); null: the top level.
    int countOfChildren(QTreeWidgetItem* pItem, bool bRecursive) override;
    // (Re)loads the row's children; null: clears the tree and loads the top level.
    void ensureChildItems(QTreeWidgetItem* pItem, bool bRecursive);
    // A path without a row reloads the whole tree.
    void ensureChildItems(const QString& sQsfPath, bool bRecursive);
    void loadChildItems(QTreeWidgetItem* pParent, const QString& sParentPath, bool bRecursive,
                        _CProgressIndicator* pProgress = nullptr);
    // Appended for a negative index. Null when nothing was made.
    QTreeWidgetItem* createItem(QTreeWidgetItem* pParent, int nIndex, const _CItemData& xData);
    // Appends the paths of the selected rows; the number appended.
    int selectedInfoItems(QStringList& vPaths) const;
    void refreshChildItems(QTreeWidgetItem* pItem, bool bRecursive, bool bLoad);
    void refreshInterface();
    void adjustColumnsWidth() {}
    // Selects every row shown (the rows of expanded branches), as QTreeView does, in one
    // range per branch: Qt's own way merges the ranges pairwise.
    void selectAll() override;
    // The tree view's layout of the rows, unless an expansion walk is letting events run at
    // one of its steps: the walk has its rows laid out once, when it ends.
    void doItemsLayout() override;

    // ---- display ----
    // False for no row or a row whose folder is gone (the row is left as it was).
    bool refreshItem(QTreeWidgetItem* pItem);
    // The same for a row whose storage path the caller has at hand.
    bool refreshItem(QTreeWidgetItem* pItem, const QString& sPath);
    void refreshInfoItems(const QStringList& vQsfPaths);
    int clearIndicatedItems();
    QString getInfoItemToolTipInfo(QTreeWidgetItem* pItem) const;
    QString getTooltipForItemLinks(QTreeWidgetItem* pItem) const;
    QString getTooltipForAttachments(QTreeWidgetItem* pItem) const;
    void updateStatusMsg();

    // ---- creating, renaming, icons, trashing, deleting ----
    // The storage path of the new item; empty whenever no row was made.
    QString newItem(QTreeWidgetItem* pRef, QTreeWidgetEx::_TNewItemPos nPos, const QString& sTitle);
    QString newItem(const QString& sRefPath, QTreeWidgetEx::_TNewItemPos nPos, const QString& sTitle);
    QString newItem(QTreeWidgetEx::_TNewItemPos nPos, const QString& sTitle);
    QString newItem(QTreeWidgetEx::_TNewItemPos nPos);
    bool setItemTitle(QTreeWidgetItem* pItem, const QString& sTitle);
    bool setItemIcon(QTreeWidgetItem* pItem, _TIconID nID);
    void setItemsIcon(const QStringList& vQsfPaths, _TIconID nID);
    void applyCustomIcon(_TIconID nID);
    void trashItem(QTreeWidgetItem* pItem);
    void trashItems(const QStringList& vQsfPaths);
    void trashSelectedItems();
    void deleteItemPermanently(QTreeWidgetItem* pItem);
    void deleteItemPermanently();
    void centerInfoItem(QTreeWidgetItem* pItem);
    void centerInfoItem(const QString& sQsfPath);
    // Keeps only the outermost paths, in order (empty paths dropped).
    static void _excludeNestedPaths(QStringList& vPaths);

    // ---- moving and promoting ----
    // Into the destination row (null: the top level) as its last child; the folder name
    // the item has now, empty when nothing moved.
    QString moveItem(QTreeWidgetItem* pItem, QTreeWidgetItem* pDst);
    // To that index among its sibling rows, its folder to the stored position of the row
    // that stood there.
    void moveItem(QTreeWidgetItem* pItem, int nNewIndex);
    void moveItemsUp();
    void moveItemsDown();
    // Append one entry per outermost item that cannot go there (nothing else changes;
    // titles may load branches).
    void detectConflictsOnMovingTo(const QStringList& vPaths, const QString& sDst, QStringList& vConflicts,
                                   _TConflictsInfo nInfo);
    void detectConflictsOnMovingBeforeAfter(const QStringList& vPaths, const QString& sRef,
                                            QStringList& vConflicts, _TConflictsInfo nInfo);
    void moveItemsBefore(const QStringList& vPaths, const QString& sRef);
    void moveItemsAfter(const QStringList& vPaths, const QString& sRef);
    // Only an empty path or the data root stands for the top level.
    void moveItemsTo(const QStringList& vPaths, const QString& sDst);
    void moveSelItemsTo(const QString& sDst);
    void promoteItemsToTopLevel();
    // The paths, all siblings, sorted by stored position; false (list unchanged) when
    // their parents differ.
    static bool _sortSiblingsByPosition(const _CDbItem& xDb, QStringList& vPaths);

    // ---- indicators, expansion, editing, find ----
    void markLinkedItem(QTreeWidgetItem* pItem, bool bMark, const QString& sQsfPath);
    void indicateLinkedItems(QTreeWidgetItem* pItem);
    void indicateLinkedItems(const QString& sQsfPath);
    bool expandBranch(const QString& sQsfPath, bool bExpand, bool bRecursive);
    // Expands the row and every row below it, loading each branch as it opens, in the order
    // of the "*" key of a tree view, showing its progress; stops when the user cancels (Esc)
    // or rows are removed meanwhile, leaving what was expanded so far. False when stopped.
    bool expandAllBelow(QTreeWidgetItem* pItem);
    // Recursive: each branch walked with progress; Esc stops the walk where it is.
    void expandCollapse(const QString& sQsfPath, bool bRecursive);
    bool goEditMode(const QString& sQsfPath);
    using QTreeWidgetEx::goEditMode;
    // Finds the next (Backward: previous) row whose stored title matches and makes it
    // current; beeps when the current row stays. Always true.
    bool seekToNextMatch(const QString& sFindText, const _CFindOptions& xOptions);

    // The branches the user expanded (paths ending in "/"; a path once per expansion).
    QStringList expandedBranches() const { return m_xExpandedBranches.paths(); }
    const QStringList& indicatedItems() const { return m_vIndicatedItems; }

    // Copied from the settings by the view.
    bool m_bIndicateItemLinks = false;
    bool m_bIndicateAttachments = false;
    bool m_bIndicateNewItems = false;

signals:
    void infoItemRenamed(const QString& sQsfPath, const QString& sNewName);
    void infoItemTrashed(const QString& sQsfPath);
    void infoItemIconChanged(const QString& sQsfPath, _TIconID nID);
    void infoItemMoved(const QString& sFrom, const QString& sTo);
    void infoItemsCountChanged(int nChange);
    void infoItemsCountSet(int nCount);
    void statusMsgChanged(const QString& sMsg);
    void itemExpanded(const QString& sQsfPath);
    void itemCollapsed(const QString& sQsfPath);
    void itemDoubleClicked(const QString& sQsfPath, int nCol);
    void itemPressed(const QString& sQsfPath, int nCol);
    void itemChanged(const QString& sQsfPath, int nCol, Qt::CheckState nCheckState);
    void itemTrigger(const QString& sCurItem, const QString& sPrevItem);
    void addAttachments(const QString& sQsfPath, const QStringList& vFiles);
    void addShortcuts(const QString& sQsfPath, const QStringList& vFiles);
    void moveAttachments(const QStringList& vAttachments, const QString& sQsfPath);
    void linkInfoItems(const QStringList& vSrcQsfPath, const QString& sDstQsfPath);
    void symlinkInfoItem(const QStringList& vSrcQsfPath, const QString& sDstQsfPath);
    void labelInfoItems(const QStringList& vQsfPath, const QStringList& vLabelPath);
    void openAttachmentPane();

public slots:
    void onItemExpanded(QTreeWidgetItem* pItem);
    void onItemCollapsed(QTreeWidgetItem* pItem);
    void onItemPressed(QTreeWidgetItem* pItem, int nCol);
    void onItemChanged(QTreeWidgetItem* pItem, int nCol);
    void onItemSingleClicked(QTreeWidgetItem* pItem, int nCol);
    void onItemDoubleClicked(QTreeWidgetItem* pItem, int nCol);
    void onItemTrigger(QTreeWidgetItem* pCur, QTreeWidgetItem* pPrev);
    void onItemEditBegin(QTreeWidgetItem* pItem, int nCol, QString& sItemText, bool& bCancel);
    void onItemEditEnd(QTreeWidgetItem* pItem, QString& sItemText);

protected:
    void focusInEvent(QFocusEvent* pEvent) override;
    // "*" expands below the current row through expandAllBelow.
    void keyPressEvent(QKeyEvent* pEvent) override;
    // The tree view's scrolling to a row, which first expands each collapsed branch above
    // it from the row's parent up: those expansions run as one walk, in the same order.
    void scrollTo(const QModelIndex& xIndex, ScrollHint nHint = EnsureVisible) override;
    // The tree view's branches of a row, only those that can show: it draws one for each
    // level, and a row deep in a chain has thousands far outside the view.
    void drawBranches(QPainter* pPainter, const QRect& rc, const QModelIndex& xIndex) const override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void performDrag() override;

private:
    // The names of a storage path below the data root (none for a path outside it).
    static QStringList partsBelowDataRoot(const QString& sPath);
    // The path of a child folder: the parent's path, the name and "/", in one block.
    static QString childPath(const QString& sParentPath, const QString& sName);
    // The path ends in one "/" and no other separator before it.
    static bool endsInOneSlash(const QString& s);
    // The path of a listed sub-folder as joining the parent's path, the name and a trailing
    // "/" with _CLocalFile gives it, made in one block where the parts join plainly (bPlain:
    // the path is then the parent's, the name and "/").
    static QString listedChildPath(const QString& sParentPath, const QString& sName, bool& bPlain);
    static _CItemData itemDataOf(const QTreeWidgetItem* pItem);
    // The path of a row of this pane that is the parent, a child or a sibling of the row
    // m_xPathOf keeps (which must hold); false when it is none of them.
    bool nearPathOf(const QTreeWidgetItem* pItem, QString& sPath) const;
    static QString nameOf(const QTreeWidgetItem* pItem) { return itemDataOf(pItem).m_sName; }
    void applyIconSize();
    // ensureChildItems with the row's storage path given, and its node in the expanded
    // branches when the caller has it.
    // hFolder: the branch's folder when the caller found it (null: looked up by the path).
    void ensureChildItemsAt(QTreeWidgetItem* pItem, const QString& sParentPath, bool bRecursive,
                            _CExpandedBranches::_CNode* pNode = nullptr, _CDbEntry hFolder = nullptr);
    // ---- walks (panes/OutlineWalk.cpp does the walking) ----
    friend class _COutlineWalk;
    // The walk loads run in: the one running, unless it is letting other code run (a load
    // then makes a walk of its own). Null: none.
    _COutlineWalk* loadingWalk() const;
    // What the running walk knows of the row it is expanding or collapsing now; null when
    // it is not that row.
    const _COutlineWalk::_CExpanding* knownRow(const QTreeWidgetItem* pItem) const;
    // The walk that holds the status text back; null: none.
    _COutlineWalk* statusHolder() const;
    // Loads the branch in the walk loads run in, or in a walk of its own.
    void loadBranch(_COutlineWalk::_CBranchLoad&& xBranch);
    // What an expansion does once the row's children are there: the path listed as
    // expanded, the status refreshed, itemExpanded emitted.
    void finishExpansion(const QString& sPath, _CExpandedBranches::_CNode* pNode);
    // createItem with the row's storage path given (null: made from the rows above it).
    // pLookOf: a row of the same path refreshed just now, whose look the new row takes.
    // hFolder: the folder of the path when the caller found it (null: looked up).
    QTreeWidgetItem* createRow(QTreeWidgetItem* pParent, int nIndex, const _CItemData& xData,
                               const QString* pPath, const QTreeWidgetItem* pLookOf = nullptr,
                               _CDbEntry hFolder = nullptr);
    // refreshItem with the row's folder given when the caller found it (null: looked up).
    bool refreshRow(QTreeWidgetItem* pItem, const QString& sPath, _CDbEntry hFolder);
    // Gives the row the display data of the other one, as refreshItem would for its path.
    static bool copyLook(QTreeWidgetItem* pItem, const QTreeWidgetItem* pFrom);
    // Takes the row out of its parent or the top level (not deleted).
    void takeOut(QTreeWidgetItem* pItem);
    // The rows of the paths found again (with loading), vanished ones left out.
    QList<QTreeWidgetItem*> itemsOf(const QStringList& vPaths);
    QStringList pathsOf(const QList<QTreeWidgetItem*>& vItems) const;
    // The current row and the selection held by path across a change, put back after it.
    struct _CSelectionByPath
    {
        QString sCurrent;
        QStringList vSelected;
    };
    _CSelectionByPath holdSelection() const;
    void restoreSelection(const _CSelectionByPath& xHeld);
    // While it lives, every move of this pane re-roots the paths of the held selection.
    class _CHeldSelection
    {
    public:
        _CHeldSelection(QDbOutlineView* pView, _CSelectionByPath& xHeld)
            : m_pView(pView), m_pPrev(pView->m_pHeld)
        {
            pView->m_pHeld = &xHeld;
        }
        ~_CHeldSelection() { m_pView->m_pHeld = m_pPrev; }
        _CHeldSelection(const _CHeldSelection&) = delete;
        _CHeldSelection& operator=(const _CHeldSelection&) = delete;

    private:
        QDbOutlineView* m_pView;
        _CSelectionByPath* m_pPrev;
    };
    // Takes the row out and puts it back with fnInsert, keeping its branch expanded as it
    // was and, when the current row lies in it, the current row and selection unchanged.
    void rehang(QTreeWidgetItem* pItem, const std::function<void()>& fnInsert);
    void moveItemsUpDown(bool bDown);
    QString conflictEntry(const QString& sPath, _TConflictsInfo nInfo);
    // Titles for a confirmation: at most 25, then "... ...".
    QStringList titlesForPrompt(const QList<QTreeWidgetItem*>& vItems) const;
    // Removes the row after its folder was trashed or deleted.
    void removeRowOfRemovedItem(QTreeWidgetItem* pItem, const QString& sPath);
    void removeItems(const QList<QTreeWidgetItem*>& vItems, bool bPermanently);
    // Places one item relative to the reference; false when its re-parenting failed.
    bool placeRelativeTo(QTreeWidgetItem* pItem, const QString& sRef, bool bAfter);
    void moveItemsBeforeAfter(const QStringList& vPaths, const QString& sRef, bool bAfter);
    void startEditingNewItem(const QString& sPath);

    // Drag and drop.
    bool hasForeignData(const QMimeData* pData) const;
    void dropAttachments(QDropEvent* pEvent, const QString& sDropPath);
    void dropInfoItems(QDropEvent* pEvent, const QString& sDropPath);
    void dropFiles(QDropEvent* pEvent, const QString& sDropPath);
    QStringList droppedAttachments(const QMimeData* pData) const;
    QPoint dropMenuPos(const QDropEvent* pEvent) const;

    _CDbItem* m_pDb; // not owned
    bool m_bInclTrashed;
    QStringList m_vIndicatedItems;
    // Cache: docs/caches.md, expanded branches.
    _CExpandedBranches m_xExpandedBranches;
    _CSelectionByPath* m_pHeld = nullptr; // see _CHeldSelection
    // The walk running now, set by the walk for its life (what a walk knows of rows and
    // folders lives in the walk, and goes with it).
    // Cache: docs/caches.md, outline walk.
    _COutlineWalk* m_pWalk = nullptr;
    // A row and its path as pathOf (m_xPathOf) or itemOf (m_xItemOf, the path as asked)
    // found them last, taken again while the rows' names and places have not changed since
    // (_CTreeWidgetItem::rowChanges): the view and the panes ask for the current row's path,
    // and for the row of that path, at every turn, and for a row deep in a chain each answer
    // worked out again costs as much as the row is deep. Rows of this pane only.
    struct _CRowPath
    {
        quint64 nChanges = 0;
        const QTreeWidgetItem* pRow = nullptr; // null: nothing kept
        QString sPath;
    };
    // Cache: docs/caches.md, outline row paths.
    mutable _CRowPath m_xPathOf;
    // Cache: docs/caches.md, outline row paths.
    _CRowPath m_xItemOf;
    // True from the destructor on: the tree's own destruction, after this class's members
    // are gone, still reports the change of the current row (its paths are asked for then,
    // and the view may scroll to the new one): none of those members is used then.
    bool m_bDestroying = false;
    // The status text's time of change, as last worked out (see timeText).
    // Cache: docs/caches.md, outline status time.
    struct _CTimeText
    {
        bool bValid = false;
        qint64 nTime = 0;
        QDate dToday;
        QLocale xLocale;
        QString sText;
    };
    _CTimeText m_xStatusTime;
    // The time (seconds since the epoch) as the status text shows it.
    const QString& timeText(qint64 nTime);

    QAction* m_pActDropBefore = nullptr;
    QAction* m_pActDropAfter = nullptr;
    QAction* m_pActDropAsChild = nullptr;
    QAction* m_pActDropAsItemLink = nullptr;
    QAction* m_pActDropAsSymLink = nullptr;
    QAction* m_pActDropAsAttachment = nullptr;
    QAction* m_pActDropCancel = nullptr;
};

// one QString: a QVariant holds it in place rather than in a block of its own
Q_DECLARE_TYPEINFO(QDbOutlineView::_CItemData, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(QDbOutlineView::_CItemData)
Q_DECLARE_METATYPE(QDbOutlineView::_CItemLinkIndicatorData)
Q_DECLARE_METATYPE(QDbOutlineView::_CAttachmentIndicatorData)
