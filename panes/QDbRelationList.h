// The relation pane of a database view: for the info item whose document is open, its
// attachments, the labels applied to it, the items linked with it, the symbolic links
// that point at it and the threads it belongs to, in five groups. Entries are removed and
// attachments renamed here; opening, searching and adding files go to the view by signal.
#pragma once

#include "widgets/QTreeWidgetEx.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <vector>

class QMimeData;
class _CDbItem;

// Rows are described by their payload (kind and name) and looked up by it; nothing holds a
// row across a message box, a progress step or a drag. A read-only database is never
// changed: renaming and removing refuse there.
class QDbRelationList : public QTreeWidgetEx
{
    Q_OBJECT

public:
    // Row kinds; also the rows' QTreeWidgetItem types. The view passes them to the
    // selection queries and receives them with itemContextMenuRequest.
    enum _TItemType : int {
        _Placeholder = -1,
        _GroupProperties = 1001,
        _GroupAttachments = 1002,
        _Attachment = 1003,
        _GroupLabels = 1004,
        _Label = 1005,
        _LabeledItem = 1006,
        _GroupItemLinks = 1007,
        _ItemLink = 1008,
        _GroupSymLinks = 1009,
        _SymLink = 1010,
        _GroupThreads = 1011,
        _Thread = 1012,
        _ThreadedItem = 1013,
    };

    // Payload of column 0 under Qt::UserRole. sName: the file name of an attachment, the
    // path of a label, the storage path of an item, the names of a thread joined by ",".
    struct _CItemData
    {
        int iType = -1;
        QString sName;
        QColor xColor; // label rows: the label's colour; invalid elsewhere
    };

    class _CTreeWidgetItem : public QTreeWidgetEx::_CTreeWidgetItemBase
    {
    public:
        using _CTreeWidgetItemBase::_CTreeWidgetItemBase;
        QVariant data(int nColumn, int nRole) const override;
        // Group rows keep their order; other rows compare by the sort column.
        bool operator<(const QTreeWidgetItem& xOther) const override;
    };

    // pDb must outlive the pane (not owned).
    QDbRelationList(QWidget* pParent, _CDbItem* pDb);
    ~QDbRelationList() override;

    // The item whose relations are shown; the view sets it before reloading.
    QString m_sQsfPath;
    // The items linked directly with it (rebuilt by reloadItemLinks).
    std::vector<QString> m_vDirectLinks;

    bool isReadonly() const;

    // ---- groups and reloading ----
    QTreeWidgetItem* addGroupItem(int nKind);
    void addGroupItems();
    QTreeWidgetItem* createItem(QTreeWidgetItem* pParent, const _CItemData& xData);
    QList<QTreeWidgetItem*> addSubItem(const QStringList& vNames, int nKind);
    static int groupOf(int nKind);
    static QString nameOf(int nKind);
    QTreeWidgetItem* groupItemOf(int nKind) const;
    void reloadProperties() {}
    void reloadAttachments(bool bRevealDefNote);
    void reloadLabels();
    void reloadItemLinks();
    void reloadSymbolicLinks();
    void reloadThreads();
    void autoResizeColumns();
    void updateAttachmentItem(const QString&) {}

    // ---- row data, tooltips, selection ----
    void refreshItem(QTreeWidgetItem* pItem);
    QString getTooltipForRelationItem(const QTreeWidgetItem* pItem, int nColumn) const;
    _CItemData itemDataOf(const QTreeWidgetItem* pItem) const;
    int typeOfItem(const QTreeWidgetItem* pItem) const;
    _CItemData curItemData() const;
    _CItemData curItemData(int nKind) const;
    QString curQsfFn() const;
    QList<QTreeWidgetItem*> listItemsByType(int nKind) const;
    QList<QTreeWidgetItem*> getSelectedItems(int nKind) const;
    int getSelectedItems(QStringList& vNames, int nKind) const;
    int getSelectedAttachments(QStringList& vList, bool bFullPath) const;
    int countOfSelectedItems(int nKind) const;
    int countOfSubItemsAtLevel1(int nKind) const;
    int countOfSubItemsAtLevel1(const QList<int>& vKinds) const;
    void selectAllItems();
    void invertSelection();
    bool highlightFile(const QString& sName);
    using QTreeWidgetEx::goEditMode;
    void goEditMode(const QString& sPath);

    // ---- removing ----
    void trashItems();
    void delAttachmentsPermanently();
    void delAttachmentsPermanently(const QStringList& vNames);

    // ---- status ----
    void updateStatusMsg();
    void refreshInterface() {}

signals:
    void itemContextMenuRequest(int iType);
    void statusMsgChanged(const QString& sMsg);
    void attachmentDoubleClicked(const QString& sQsfFn);
    void labelDoubleClicked(const QString& sLabel);
    void itemLinkDoubleClicked(const QString& sQsfPath);
    void symLinkDoubleClicked(const QString& sQsfPath);
    void threadDoubleClicked(const QString& sThread);
    void addAttachments(const QString& sQsfPath, const QStringList& vFiles);
    void addShortcuts(const QString& sQsfPath, const QStringList& vFiles);
    void keepImageDataAsAttachment(const QStringList& vImgData);
    void attachmentAboutToTrash(const QString& sFn, bool& bCancel);
    void attachmentTrashed(const QString& sFn);
    void attachmentRenamed(const QString& sOldFn, const QString& sNewFn);
    void unlabelDone(const QString& sLabel, const QString& sQsfPath);
    void unlinkDone(const QString& sSrc, const QString& sDst);
    void unsymlinkDone(const QString& sSrc, const QString& sDst);

public slots:
    void onItemSelectionChanged();
    void onItemDoubleClicked(QTreeWidgetItem* pItem, int nCol);
    void onItemContextMenuRequest(QTreeWidgetItem* pItem);
    void onAboutToRenameAttachment(QTreeWidgetItem* pItem, int nCol, QString& sText, bool& bCancel);
    void onRenameAttachment(QTreeWidgetItem* pItem, QString& sText);
    void onHeaderSectionClicked(int iLogicalIndex);
    void onHeaderSectionDoubleClicked(int iLogicalIndex);
    void onHeaderSectionResized() {}
    void onHeaderSectionMoved() {}

protected:
    void focusInEvent(QFocusEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void performDrag() override;

private:
    // Loads the items of a label or thread row when it is expanded the first time after
    // a reload.
    void onExpanded(QTreeWidgetItem* pItem);
    // Empties the group and fills it with rows of nKind for the names.
    void reloadGroup(int nGroup, int nKind, const QStringList& vNames);
    // The first row of that kind and name in tree order, or null.
    QTreeWidgetItem* findRow(int nKind, const QString& sName) const;
    // Files and image data URLs of a drag, sorted out.
    void sortDropped(const QMimeData* pData, QStringList& vFiles, QStringList& vImages, bool bLog) const;
    QString attachmentPathOf(const QString& sName) const;

    _CDbItem* m_pDbItem; // not owned
};

Q_DECLARE_METATYPE(QDbRelationList::_CItemData)
