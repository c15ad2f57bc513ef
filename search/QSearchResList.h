// The list of search hits inside the results pane: one row per database, under it one row
// per hit (an item's title, its default note or an attachment) with seven columns read
// from the open database. Sorts, keeps its header layout in the settings, shows rich
// tooltips, drags hits out, takes dropped items and saved searches, and follows moves.
#pragma once

#include "core/PredCollectors.h"
#include "model/DbItem.h"
#include "search/QueryResult.h"
#include "widgets/QTreeWidgetEx.h"

#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QMimeData;
class _CProgressIndicator;

class QSearchResList : public QTreeWidgetEx
{
    Q_OBJECT

public:
    enum {
        ItemTypeDb = 1000,
        ItemTypeResult = 1001,
    };
    // Columns by logical index.
    enum {
        ColTitle = 0,
        ColOccurrence,
        ColModified,
        ColSize,
        ColLabels,
        ColCalendar,
        ColLocation,
    };

    // A hit row: column 0 holds the _CQueryResult; tooltips and sorting by column.
    // A row a listing adds holds its hit, time and size at first; the other cells
    // are read from its database when they are first asked for (the row shown, sorted by
    // such a column, or read), so that a listing of thousands of hits reads only the rows
    // that show.
    class _CTreeWidgetItem : public QTreeWidgetEx::_CTreeWidgetItemBase
    {
    public:
        _CTreeWidgetItem() : _CTreeWidgetItemBase(ItemTypeResult) {}
        QVariant data(int nColumn, int nRole) const override;
        void setData(int nColumn, int nRole, const QVariant& xValue) override;
        // Column 2 by time, 3 by size, 5 by calendar date; any other column by the display
        // texts in the local 8-bit encoding, byte by byte.
        bool operator<(const QTreeWidgetItem& xOther) const override;
        // Its cells other than the hit, time and size are not read yet.
        bool isPending() const { return m_bPending; }

    private:
        friend class QSearchResList;
        // What setData does with these values in the user role (the hit in column 0, the
        // time and size in columns 2 and 3), without a value made for each.
        void setResult(const _CQueryResult& x);
        void setSortTime(quint64 t);
        void setSortSize(qint64 n);
        // Cache: docs/caches.md, pending result cells.
        mutable bool m_bPending = false;
        bool m_bFile = false; // the hit names a file (set with m_bPending)
        // The user data of columns 2 and 3 as sorting reads them (0 where none converts).
        quint64 m_tSortTime = 0;
        qint64 m_nSortSize = 0;
        // The hit (column 0) and the time and size (columns 2 and 3, as 64-bit numbers) in
        // the user role are kept here rather than in the item's lists of values, which a
        // row would allocate for each: data and setData answer for them from these.
        _CQueryResult m_xResult;
        bool m_bHasResult = false, m_bHasTime = false, m_bHasSize = false;
    };

    explicit QSearchResList(QWidget* pParent = nullptr);
    ~QSearchResList() override;

    // --- listing and removing ---
    // Every hit of one database's set, in the set's order, under its database row; sorting
    // is off while listing and applied once at the end. A progress step per hit ("(n/N)
    // <entry path> [ listOut ]"); a confirmed cancel stops after the current row. The rows
    // added (rows already listed are not checked).
    int listOut(const _CDbItem* pDb, const _CQueryResults& vResults, _CProgressIndicator* pProgress);
    // One hit unless it is listed already ("Entry already listed:" logged); true when added.
    bool listOut(const _CDbItem* pDb, const _CQueryResult& xResult);
    QTreeWidgetItem* addDbItem(const QString& sDbFile);
    bool addResultItem(const _CDbItem* pDb, const _CQueryResult& xResult, QTreeWidgetItem* pDbRow);
    bool hasEntry(const _CDbItem* pDb, const _CQueryResult& xResult) const;
    // Removes the rows of the entries, and for an entry without a name every row of the
    // items below its item; database rows stay. The number removed.
    int delist(const _CDbItem* pDb, const _CQueryResults& vResults);
    int delist(const _CDbItem* pDb, const std::vector<_CQueryResult>& vResults);
    // Fills every cell of a hit row anew (pDb null: the open database of its parent row);
    // false, with the old cells kept, for an entry gone or trashed ("Entry no longer
    // existing:"), a database not open, or a row without a hit.
    bool refreshResultItem(QTreeWidgetItem* pRow, const _CDbItem* pDb);
    // Refills the rows of the open databases (only pDb's when given) whose item path is in
    // vQsfPath (all when it is empty); the number of database rows visited. Rows not read
    // yet stay so: they are read as they are when first shown.
    int refreshResultItems(const _CDbItem* pDb, const QStringList& vQsfPath);
    // Reads now the rows of pDb (of every database when null) that a listing added and that
    // were not read yet; called before the database closes, so that its rows keep their
    // cells as filled rows do. The number of rows read.
    int fillPendingRows(const _CDbItem* pDb);

    // --- reading ---
    int posOf(const QString& sDbFile) const;
    QTreeWidgetItem* dbItemOf(const QString& sDbFile) const;
    QTreeWidgetItem* dbItemOf(const _CDbItem* pDb) const;
    static bool isDbItem(const QTreeWidgetItem* pItem);
    static bool isResultItem(const QTreeWidgetItem* pItem);
    static bool getResultData(const QTreeWidgetItem* pRow, _CQueryResult& xOut);
    static bool getResultData(const QTreeWidgetItem* pRow, _CQueryResult2& xOut);
    int getCount(bool bInclDbItems) const;
    bool getCurrentSearchResult(_CQueryResult2& xOut) const;
    int getSelectedSearchResults(std::vector<_CQueryResult2>& vOut) const;
    // pDb null: every database row in list order.
    int getSearchResults(const _CDbItem* pDb, std::vector<_CQueryResult2>& vOut) const;
    bool previousQueryResult();
    bool nextQueryResult();
    QString getTooltipForResultEntry(const QTreeWidgetItem* pRow, int nColumn) const;
    void updateStatusMsg();

    // The words tooltips mark ("alpha|beta"), set by the pane at the end of an update.
    const QString& highlightText() const { return m_sHighlight; }
    void setHighlightText(const QString& s) { m_sHighlight = s; }
    const QStringList& headerTexts() const { return m_vHeaderTexts; }

    // The drag data of rows of the current view's database: "application/kvx-infoitems"
    // (item paths), the HTML anchors and "application/kvx-attachments" (file paths); the
    // labels and icons of the picture go to vPicture. Null when no drag may start (no
    // current view, "Results.List.DragDrop" off, no row of that database).
    QMimeData* makeDragData(const QList<QTreeWidgetItem*>& vRows,
                            QList<QPair<QString, QIcon>>& vPicture) const;

signals:
    void dragDropSearch(_TQueryID nID, const QString& sDbFile);
    void triggerSearchResultItem(const _CQueryResult2& xResult);
    void statusMsgChanged(const QString& sText);

public slots:
    void onInfoItemMoved(const QString& sDbFile, const QString& sFrom, const QString& sTo);
    void onAttachmentMoved(const QString& sDbFile, const QString& sFnOld, const QString& sFnNew);
    void onItemClicked(QTreeWidgetItem* pItem, int nColumn);
    void onItemDoubleClicked(QTreeWidgetItem* pItem, int nColumn);
    void onItemSelectionChanged();
    void onTriggerSearchResultItem(QTreeWidgetItem* pItem);
    void onHeaderSectionResized();
    void onHeaderSectionMoved();
    void onHeaderContextMenu();
    void onToggleHeaderSection();

protected:
    void performDrag() override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    // Moves to the nearest result row above (-1) or below (+1).
    bool stepQueryResult(int nDir);
    // The rows of one database row (visited by the follow-ups).
    QList<QTreeWidgetItem*> resultRowsOf(const QString& sDbFile) const;
    void storeResult(QTreeWidgetItem* pRow, const _CQueryResult& x);
    // A new hit row filled from the database, not yet in the list; null when
    // refreshResultItem refuses it.
    QTreeWidgetItem* makeResultItem(const _CDbItem* pDb, const _CQueryResult& xResult);
    // The same for a listing, from its entry as readListedHits read it: the entry is checked
    // as refreshResultItem checks it, but only the title, time and size are set; the rest
    // waits until the row is first asked for.
    QTreeWidgetItem* makeListedItem(const _CDbItem* pDb, const _CQueryResult& xResult,
                                    const _CDbItem::_CListedHit& xRead);
    // Every cell of a row from its entry as readHitEntry read it.
    void fillRow(QTreeWidgetItem* pRow, const _CDbItem* pDb, const _CQueryResult& x,
                 const _CDbItem::_CHitEntry& xEntry);
    // Reads the cells of a row that a listing added, as refreshResultItem does, with the
    // time and size it was sorted by and without telling the model (it runs while the view
    // reads the row). Where the database is closed or the entry went meanwhile, the cells
    // come from what the listing read (and the item's title and location while pDb is open).
    void fillPendingRow(_CTreeWidgetItem* pRow);
    void fillFromListed(_CTreeWidgetItem* pRow, const _CDbItem* pDb);
    // The modification-time text of a row.
    QString timeText(quint64 tTime) const;
    // A database row that a listing added and that got no hit row goes again: a hit whose
    // entry the database does not hold leaves no row behind.
    void dropEmptyDbRow(const QString& sDbFile);

    // Cache: docs/caches.md, listing (these two).
    struct _CListing;                // what one listing of a result set reads once
    _CListing* m_pListing = nullptr; // set while listOut lists a set
    // What the rows read in one round of events share (the titles of their folders), made by
    // the first of them and dropped when the events of that round are done.
    std::unique_ptr<_CListing> m_pShownRows;

    QString m_sHighlight;
    QStringList m_vHeaderTexts;
    QString m_sDefaultWidths;
};
