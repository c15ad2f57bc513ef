// A flat table of the attachment files of one info item, with their sizes, dates,
// comments, packing ratio and file types; dialogs point it at an item and reload it. Files
// are renamed, trashed and deleted here; drops only name what the embedding code is to add.
#pragma once

#include "widgets/QTreeWidgetEx.h"

#include <QString>
#include <QStringList>

class _CDbItem;

// Rows are identified by file name and looked up by walking them. A read-only database
// is never changed: renaming, trashing and deleting refuse there.
class QDbAttachmentList : public QTreeWidgetEx
{
    Q_OBJECT

public:
    enum _TColumn { ColName = 0, ColSize, ColDate, ColComment, ColPacked, ColRatio, ColType };

    // A row: tooltips and sorting by the list's sort column.
    class _CTreeWidgetItem : public QTreeWidgetEx::_CTreeWidgetItemBase
    {
    public:
        using _CTreeWidgetItemBase::_CTreeWidgetItemBase;
        QVariant data(int nColumn, int nRole) const override;
        bool operator<(const QTreeWidgetItem& xOther) const override;
    };

    // pDb must outlive the list (not owned). bInclTrashed: trashed files are listed too;
    // bModifiable: in-place renaming, dragging out and choosing drop actions.
    QDbAttachmentList(QWidget* pParent, _CDbItem* pDb, bool bInclTrashed, bool bModifiable);
    ~QDbAttachmentList() override;

    // The item folder whose files are listed; set by the embedding code before reloadItems.
    QString m_sQsfPath;

    // ---- rows ----
    void reloadItems(bool bShowDefNote);
    void updateRow(QTreeWidgetItem* pItem);
    void setItemNameData(QTreeWidgetItem* pItem, const QString& sName);
    QString nameOf(const QTreeWidgetItem* pItem) const;
    QString pathOf(const QTreeWidgetItem* pItem) const;
    // By the last component of a path or a bare name (case-sensitive).
    QTreeWidgetItem* itemOf(const QString& sPathOrName) const;
    int posOf(const QString& sPathOrName) const;
    QString curQsfName() const;
    QString curQsfFn() const;
    void setCurAttachmentItem(QTreeWidgetItem* pItem);
    bool highlightFile(const QString& sPathOrName);
    // Appends paths (bFullPath) or names of the selected rows; the number appended.
    int getSelectedItems(QStringList& vOut, bool bFullPath) const;
    QString getTooltipForAttachment(const QTreeWidgetItem* pItem, int nColumn) const;
    void updateStatusMsg();
    void refreshInterface() {}
    bool isReadonly() const;

    // ---- trashing, deleting, renaming ----
    void trashAttachments(const QStringList& vNames);
    void trashAttachments();
    void delAttachmentsPermanently(const QStringList& vNames);
    void delAttachmentsPermanently();
    using QTreeWidgetEx::goEditMode;
    bool goEditMode(QTreeWidgetItem* pItem);
    bool goEditMode(const QString& sPathOrName);

signals:
    void attachmentAboutToTrash(const QString& sQsfFn, bool& bCancel);
    void attachmentTrashed(const QString& sQsfFn);
    void attachmentRenamed(const QString& sOldFn, const QString& sNewFn);
    void statusMsgChanged(const QString& sMsg);
    void itemPressed(const QString& sQsfFn, int nCol);
    void itemDoubleClicked(const QString& sQsfFn);
    void addAttachments(const QString& sQsfPath, const QStringList& vFiles);
    void addShortcuts(const QString& sQsfPath, const QStringList& vFiles);
    void keepImageDataAsAttachment(const QStringList& vImgData);

public slots:
    void onItemSelectionChanged();
    void onItemPressed(QTreeWidgetItem* pItem, int nCol);
    void onItemDoubleClicked(QTreeWidgetItem* pItem, int nCol);
    void onAboutToRenameAttachment(QTreeWidgetItem* pItem, int nCol, QString& sText, bool& bCancel);
    void onRenameAttachment(QTreeWidgetItem* pItem, QString& sText);
    void onHeaderSectionClicked(int iLogicalIndex);
    void onHeaderSectionDoubleClicked(int iLogicalIndex);
    void onHeaderSectionResized();
    void onHeaderSectionMoved();
    void onHeaderContextMenu();
    void onToggleHeaderSection();

protected:
    void focusInEvent(QFocusEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void performDrag() override;

private:
    // Trashes (or removes for good) the files, each under the item folder by its last
    // component, with progress that lets events run; Esc stops before the next file.
    void removeAttachments(const QStringList& vNames, bool bPermanently);
    // The names of the selected rows after a confirmation with sKey/sDefault; empty when
    // the user did not confirm.
    bool confirmSelected(const QString& sKey, const QString& sDefault, QStringList& vNames) const;

    _CDbItem* m_pDb; // not owned
    QString m_sCaptions;
    QString m_sDefWidths;
    bool m_bInclTrashed;
};
