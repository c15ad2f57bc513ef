// The label tree pane of one open database: one row per label in label-tree order, with
// counts and icons, lookups by label path, find-next, editing (new, rename, delete, icon,
// reorder, re-parent) and dragging labels and dropping labels or info items onto them.
#pragma once

#include "widgets/QTreeWidgetEx.h"

#include <QIcon>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QAction;
class _CDbItem;
class _CFindOptions;
class _CLabelItem;
class _CProgressIndicator;

// Rows keep only the label's own name; a row's label path follows from the names of the
// row and its ancestors (pathOf). The label tree of the database is changed first, the rows
// follow. Operations that change or mark a label act only on an exact hit of its path.
class QDbLabelView : public QTreeWidgetEx
{
    Q_OBJECT

public:
    // Payload of column 0 under Qt::UserRole.
    struct _CItemData
    {
        QString m_sName;
    };

    // pDb must outlive the pane (not owned).
    QDbLabelView(QWidget* pParent, _CDbItem* pDb);
    ~QDbLabelView() override;

    _CDbItem* db() const { return m_pDb; }
    // Neither opened read-only nor reported read-only by the storage library.
    bool isWritable() const;

    // ---- construction and refresh ----
    void refreshInterface();

    // ---- lookups ----
    QString curLabelPath() const;
    QString pathOf(QTreeWidgetItem* pItem) const;
    // The payload name of a row (empty for null).
    static QString nameOf(const QTreeWidgetItem* pItem);
    // The deepest row matched along the path: components without a match are skipped, so
    // an unknown path can give another label's row; null when nothing matched.
    QTreeWidgetItem* itemOf(const QString& sLabelPath);
    // itemOf only when the row's path is the path itself; null otherwise.
    QTreeWidgetItem* exactItemOf(const QString& sLabelPath);
    QIcon iconOf(const QString& sLabelPath);

    // ---- loading and refreshing ----
    void ensureChildLabels(QTreeWidgetItem* pItem);
    void ensureChildLabels(const QString& sLabelPath);
    void loadChildItems(QTreeWidgetItem* pParent, const QString& sLabelPath, _CProgressIndicator* pProgress);
    QTreeWidgetItem* createItem(QTreeWidgetItem* pParent, const QString& sName, int nPos);
    void refreshItem(QTreeWidgetItem* pItem);
    void refreshLabelItems(const QStringList& vLabelPaths);
    void refreshChildItems(QTreeWidgetItem* pItem, bool bRecursive);
    // The text a row shows for the label at the path: its name ("...." when empty) and
    // " (count)"; empty when the label is missing.
    QString rowTextOf(const QString& sLabelPath) const;
    static QString rowTextOf(const _CLabelItem& xLabel);

    // ---- navigation ----
    void expandCollapse(const QString& sLabelPath, bool bRecursive);
    bool seekToNextMatch(const QString& sPhrase, const _CFindOptions& xOptions);
    void updateStatusMsg();

    // ---- editing ----
    void newItem(QTreeWidgetItem* pItem, QTreeWidgetEx::_TNewItemPos nPos);
    void goEditMode(const QString& sLabelPath);
    bool removeItem(QTreeWidgetItem* pItem);
    void removeSelectedItems();
    bool renameLabelItem(QTreeWidgetItem* pItem, const QString& sNewName);
    bool setItemIcon(QTreeWidgetItem* pItem, qint64 nIconId);
    void applyCustomIcon(qint64 nIconId);
    void setCheckedItems(const QStringList& vLabelPaths, Qt::CheckState nState);
    void moveItem(QTreeWidgetItem* pItem, int nPos);
    void moveItemUp();
    void moveItemDown();
    QString moveItem(QTreeWidgetItem* pItem, QTreeWidgetItem* pNewParent);
    void moveItemsTo(const QString& sLabelPath);
    void promoteItemsToTopLevel();

    // ---- drop menu (built by the constructor; children of the pane) ----
    QAction* dropBeforeAction() const { return m_pActDropBefore; }
    QAction* dropAfterAction() const { return m_pActDropAfter; }
    QAction* dropAsChildAction() const { return m_pActDropAsChild; }
    QAction* dropCancelAction() const { return m_pActDropCancel; }

signals:
    void statusMsgChanged(const QString& sMsg);
    void labelItemRenamed(const QString& sOldPath, const QString& sNewPath);
    void labelItemRemoved(const QString& sLabelPath);
    void labelItemMoved(const QString& sSrcPath, const QString& sNewPath);
    // The string is the row's label path.
    void itemPressed(const QString& sQsfPath, int nCol);
    void itemChanged(const QString& sLabelPath, int nCol, Qt::CheckState nCheckState);
    void itemTrigger(const QString& sCurItem, const QString& sPrevItem);
    void labelInfoItems(const QStringList& vQsfPath, const QStringList& vLabelPath);

protected slots:
    void onItemExpanded(QTreeWidgetItem* pItem);
    void onItemCollapsed(QTreeWidgetItem* pItem);
    void onItemPressed(QTreeWidgetItem* pItem, int nCol);
    void onItemChanged(QTreeWidgetItem* pItem, int nCol);
    void onItemTrigger(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious);
    void onItemEditBegin(QTreeWidgetItem* pItem, int nCol, QString& sItemText, bool& bCancel);
    void onItemEditEnd(QTreeWidgetItem* pItem, QString& sItemText);
    void onItemEditFinished(QTreeWidgetItem* pItem);

protected:
    void focusInEvent(QFocusEvent* pEvent) override;
    void performDrag() override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    // A row with its payload, not yet showing its label.
    QTreeWidgetItem* createRow(QTreeWidgetItem* pParent, const QString& sName, int nPos);
    void loadChildRows(QTreeWidgetItem* pParent, const _CLabelItem& xLabel, _CProgressIndicator* pProgress);
    // Text and icon of the row from its label node.
    void showLabel(QTreeWidgetItem* pItem, const _CLabelItem& xLabel);
    // Takes the row out of its parent (or the top level); it is not deleted.
    void takeRow(QTreeWidgetItem* pItem);
    // Whether a drop of this data may be taken here at all: a writable database and data
    // stamped with it; label data only from this very pane.
    bool acceptsData(const QMimeData* pData) const;
    void dropLabel(QDropEvent* pEvent, QTreeWidgetItem* pTarget);
    int iconEdge() const;

    _CDbItem* m_pDb; // not owned
    QAction* m_pActDropBefore = nullptr;
    QAction* m_pActDropAfter = nullptr;
    QAction* m_pActDropAsChild = nullptr;
    QAction* m_pActDropCancel = nullptr;
};

Q_DECLARE_METATYPE(QDbLabelView::_CItemData)
