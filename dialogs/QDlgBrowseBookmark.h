// The bookmarks of one database: reorder, delete and rename them in place, and in pick
// mode choose one. Every change goes to the database's bookmark table at once.
#pragma once

#include "model/BookmarkItem.h"
#include "widgets/QDialogEx.h"

#include <QString>

class QTreeWidgetItem;
class QTreeWidgetEx;
class QPushButtonEx;
class _CDbItem;

class QDlgBrowseBookmark : public QDialogEx
{
    Q_OBJECT

public:
    // pDb: not owned, must outlive the dialog; sTitle applied when not empty; bPickMode:
    // OK and Cancel with a chosen bookmark as result, otherwise Close only.
    QDlgBrowseBookmark(QWidget* pParent, _CDbItem* pDb, const QString& sTitle, bool bPickMode);
    // The list dies after the buttons: its last signals must not reach the dialog.
    ~QDlgBrowseBookmark() override;

    // Rebuilds the list from the database's bookmarks, in table order.
    void reloadBookmarks();
    // One row: name, item title, file (or the default-content text), anchor; the id
    // under the user role of column 0.
    QTreeWidgetItem* appendBookmark(const _CBookmarkItem& xBookmark);
    // The bookmark of a row as the database holds it now; ids -1 and empty strings when
    // there is none.
    _CBookmarkItem bookmarkOfItem(QTreeWidgetItem* pItem) const;
    _CBookmarkItem curBookmarkItem() const;

    // The id chosen at OK; -1 before, or when no bookmark was current.
    qint64 chosenBookmarkId() const { return m_nChosenBookmarkId; }
    QTreeWidgetEx* list() const { return m_pList; }

public slots:
    void onUpdateButtons();
    void onMoveUp();
    void onMoveDown();
    void onDelete();
    void onRename();
    void onBookmarkItemClicked(QTreeWidgetItem* pItem, int nCol);
    void onBookmarksSelectionChanged();
    void onCompleteRename();
    void accept() override;

private:
    // After a move: the list again, the bookmark's row current, the focus on the list.
    void reloadAndSelect(qint64 nID);

    _CDbItem* m_pDb;                         // not owned
    QTreeWidgetEx* m_pList = nullptr;        // "Bookmarks"
    QPushButtonEx* m_pBtnMoveUp = nullptr;   // "MoveUp"
    QPushButtonEx* m_pBtnMoveDown = nullptr; // "MoveDown"
    QPushButtonEx* m_pBtnDelete = nullptr;   // "Delete"
    QPushButtonEx* m_pBtnRename = nullptr;   // "Rename"
    QPushButtonEx* m_pBtnOk = nullptr;       // "OK"; null in manage mode
    QTreeWidgetItem* m_pLastClicked = nullptr;
    qint64 m_nChosenBookmarkId = -1;
};

// The same list in manage mode, titled "Manage bookmarks"; its result is not read.
class QDlgBookmarkManage : public QDlgBrowseBookmark
{
    Q_OBJECT

public:
    QDlgBookmarkManage(QWidget* pParent, _CDbItem* pDb);
};
