// The saved searches of one database as a list of eight columns: run (double-click),
// rename in place, reorder, delete, custom icons, sorting by a column and dragging to the
// results pane. Every change goes through the database's saved-search table and is refused
// on a read-only database.
#pragma once

#include "core/QueryItem.h"
#include "widgets/QTreeWidgetEx.h"

#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>

class QMimeData;
class _CDbItem;

class QDbSavedSearchesList : public QTreeWidgetEx
{
    Q_OBJECT

public:
    enum {
        ColName = 0,
        ColPhrase,
        ColOptions,
        ColScope,
        ColLabels,
        ColLogic,
        ColLastModified,
        ColCalendar,
    };

    // A row; column 0 holds the search's id. Sorted by the range starts (columns 6, 7),
    // the label paths (4) or the display texts, in the local 8-bit encoding byte by byte.
    class _CTreeWidgetItem : public QTreeWidgetEx::_CTreeWidgetItemBase
    {
    public:
        bool operator<(const QTreeWidgetItem& xOther) const override;
    };

    // pDb must outlive the list. bEditable: renaming in place is allowed (the view passes
    // true exactly when the database is writable and the view not locked).
    QDbSavedSearchesList(QWidget* pParent, _CDbItem* pDb, bool bEditable);

    void loadSavedSearches();
    QTreeWidgetItem* addSavedSearch(const _CQueryItem& xQuery);
    void refreshItem(QTreeWidgetItem* pRow);
    void refreshItems();
    void refreshInterface();

    // The search of the row's id in the table; a default query when it is gone.
    _CQueryItem queryItemOf(const QTreeWidgetItem* pRow) const;
    QTreeWidgetItem* itemOf(const _CQueryItem& xQuery) const;
    QTreeWidgetItem* curSearchItem() const { return currentItem(); }
    _CQueryItem curSearch() const { return queryItemOf(currentItem()); }
    void setCurrentSavedSearch(QTreeWidgetItem* pRow);
    int getCount() const { return topLevelItemCount(); }
    int getSelCount() const { return selectedItems().size(); }
    QList<QTreeWidgetItem*> selectedSearches() const { return selectedItems(); }

    // Starts renaming column 0; false when the list is not editable.
    bool goEditMode(QTreeWidgetItem* pRow);
    bool goEditMode(const _CQueryItem& xQuery);
    // Sets the icon id of the row's search; false when unchanged or refused.
    bool setItemIcon(QTreeWidgetItem* pRow, qint64 nIcon);
    // setItemIcon for every selected row; the number changed.
    int applyCustomIcon(qint64 nIcon);
    // Asks first when "App.Prompt.OnSearchesDeletion" is on; the number deleted.
    int deleteSelectedSearches();
    // Moves the current search one place in the table and its row with it.
    bool moveItemUp();
    bool moveItemDown();
    void updateStatusMsg();

    // "application/kvx-queryitem" for the rows (ids and this database's path); the names
    // and icons of the picture go to vPicture. Null when nothing may be dragged: no rows,
    // the main window busy, or "Nav.SavedSearches.DragDrop" off.
    QMimeData* makeDragData(const QList<QTreeWidgetItem*>& vRows,
                            QList<QPair<QString, QIcon>>& vPicture) const;

    bool isEditableList() const { return m_bEditable; }
    _CDbItem* db() const { return m_pDb; }

signals:
    void itemSelected(const _CQueryItem& xCurrent, const _CQueryItem& xPrevious);
    void runSavedSearch(const _CQueryItem& xQuery);
    void savedSearchSelectionChanged();
    void statusMsgChanged(const QString& sText);

public slots:
    // Stores the search, replacing one of the same name; its row becomes current.
    void saveSearch(const _CQueryItem& xQuery);
    void onRunSavedSearch(QTreeWidgetItem* pRow);
    void onItemSelectionChanged();
    void onAboutToRename(QTreeWidgetItem* pRow, int nColumn, QString& sText, bool& bCancel);
    void onRenameSaveSearch(QTreeWidgetItem* pRow, QString& sText);
    void onHeaderSectionClicked(int nColumn);
    void onHeaderSectionDoubleClicked(int nColumn);

protected:
    void performDrag() override;
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    bool moveItem(int nDelta);

    _CDbItem* m_pDb;
};
