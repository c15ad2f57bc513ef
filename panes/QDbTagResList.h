// The flat list of info items that a database view shows below its label, thread and
// calendar tabs: the items of a label, of threads, of calendar periods, or any given list;
// it remembers how it was last filled so that the view can repeat the listing. The list
// changes nothing in the database: renames and drops come out as signals.
#pragma once

#include "panes/CalendarPeriod.h"
#include "widgets/QTreeWidgetEx.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QMimeData;
class _CDbItem;

class QDbTagResList : public QTreeWidgetEx
{
    Q_OBJECT

public:
    // Payload of column 0 under Qt::UserRole.
    struct _CItemData
    {
        QString sQsfPath;
    };

    class _CTreeWidgetItem : public QTreeWidgetEx::_CTreeWidgetItemBase
    {
    public:
        using _CTreeWidgetItemBase::_CTreeWidgetItemBase;
        QVariant data(int nColumn, int nRole) const override;
        bool operator<(const QTreeWidgetItem& xOther) const override;
    };

    // How the list was last filled.
    enum _TListKind { ListNone = 0, ListInfoItems = 1, ListLabel = 2, ListThreads = 3, ListPeriods = 4 };
    enum _TColumn { ColTitle = 0, ColDate, ColLabels, ColCalendar, ColLocation };

    // pDb must outlive the list (not owned); bEditable allows renaming in place.
    QDbTagResList(QWidget* pParent, _CDbItem* pDb, bool bEditable);
    ~QDbTagResList() override;

    // ---- listings: each clears the list and remembers its kind and argument ----
    void loadInfoItems(const QStringList& vQsfPaths);
    void loadLabelledItems(const QString& sLabelPath);
    void loadThreadedItems(const QString& sThreads);
    void loadDatedItems(const QList<_CCalendarPeriod>& vPeriods);
    void reloadItems();

    int listKind() const { return m_nKind; }
    const QStringList& listedPaths() const { return m_vPaths; }
    const QString& listedLabel() const { return m_sLabelPath; }
    const QString& listedThreads() const { return m_sThreads; }
    const QList<_CCalendarPeriod>& listedPeriods() const { return m_vPeriods; }

    // ---- rows ----
    // Null when the path names no entry.
    QTreeWidgetItem* appendItem(const QString& sQsfPath);
    // False, the row unchanged, when its folder is gone.
    bool refreshItem(QTreeWidgetItem* pItem);
    void refreshItems();
    void refreshItems(const QStringList& vQsfPaths);
    QString pathOf(const QTreeWidgetItem* pItem) const;
    QTreeWidgetItem* itemOf(const QString& sQsfPath) const;
    QString curInfoItem() const;
    // Appends the selected paths; the size of the list afterwards.
    int getSelectedInfoItems(QStringList& vPaths) const;
    // The row leaves the list and belongs to the caller.
    QTreeWidgetItem* takeItem(QTreeWidgetItem* pItem);
    QTreeWidgetItem* takeItem(const QString& sQsfPath);
    void updateStatusMsg();
    QString getTooltipForResultEntry(const QTreeWidgetItem* pItem) const;
    void refreshInterface() {}
    bool isReadonly() const;

    using QTreeWidgetEx::goEditMode;
    bool goEditMode(QTreeWidgetItem* pItem);
    bool goEditMode(const QString& sQsfPath);

    // "[first]" or "[first-last]" in the default locale's short format (the drop menu).
    static QString periodText(const _CCalendarPeriod& xPeriod);

signals:
    void statusMsgChanged(const QString& sMsg);
    void itemTrigger(const QString& sQsfPath);
    void infoItemRenamed(const QString& sQsfPath, const QString& sNewName);
    void labelInfoItems(const QStringList& vQsfPath, const QStringList& vLabelPath);
    void calendarInfoItems(const QStringList& vQsfPath, const _CCalendarPeriod& xCalendarPeriod);
    void linkInfoItems(const QStringList& vSrcQsfPath, const QString& sDstQsfPath);

public slots:
    void onItemSelectionChanged();
    void onItemClicked(QTreeWidgetItem* pItem, int nCol);
    void onItemDoubleClicked(QTreeWidgetItem* pItem, int nCol);
    void onTriggerTagResultItem(QTreeWidgetItem* pItem);
    void onAboutToRenameInfoItem(QTreeWidgetItem* pItem, int nCol, QString& sText, bool& bCancel);
    void onRenameInfoItem(QTreeWidgetItem* pItem, QString& sText);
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
    // Sets the kind, clears the rows; false when there is nothing to list.
    void beginListing(_TListKind nKind);
    void appendItems(const QStringList& vPaths);
    // Data of this database only, carrying info items.
    bool takesInfoItems(const QMimeData* pData) const;
    // A label is listed, or calendar periods with exactly one period.
    bool tagCondition() const;

    _CDbItem* m_pDb; // not owned
    QString m_sCaptions;
    QString m_sDefWidths;
    int m_nKind = ListNone;
    QStringList m_vPaths;
    QString m_sLabelPath;
    QString m_sThreads;
    QList<_CCalendarPeriod> m_vPeriods;
};

Q_DECLARE_METATYPE(QDbTagResList::_CItemData)
