// The saved searches list.
#include "search/QDbSavedSearchesList.h"

#include "model/DbItem.h"
#include "model/DbLabelDispAttr.h"
#include "model/DbTableOps.h"
#include "model/QueryItems.h"
#include "search/QueryItemDrag.h"
#include "search/SearchUtils_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/StandardPixmapMaker.h"
#include "widgets/UiChoices.h"

#include <QDateTime>
#include <QDebug>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>

namespace {

// The table when the database may be changed, else null.
_CQueryItems* writableQueries(_CDbItem* pDb)
{
    // Null also covers a missing or read-only database, so callers that write need one test
    // instead of three.
    return pDb && !pDb->isReadonly() ? _CDbTableOps::queries(*pDb) : nullptr;
}

// A row stores just its query id, in column 0 under UserRole; everything else is looked up in the
// table by that id. A null row gives -1, the value that also marks a query without a record.
qint64 idOf(const QTreeWidgetItem* pRow)
{
    return pRow ? pRow->data(0, Qt::UserRole).toLongLong() : -1;
}

// An empty period shows as "--", while "a - b" shows as "[a - b]".
QString bracketedOrNone(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("--") : QStringLiteral("[%1]").arg(s);
}

} // namespace

// The date columns compare the QDateTime that refreshItem keeps under UserRole, because their cell
// text is formatted for reading. Other columns compare as local 8-bit bytes, so case counts: in an
// ASCII-based encoding "Zoo" (Z is 0x5A) sorts before "apple" (a is 0x61).
bool QDbSavedSearchesList::_CTreeWidgetItem::operator<(const QTreeWidgetItem& xOther) const
{
    // An item outside a tree has no sort column, so the first column is used.
    const int nCol = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (nCol == ColLastModified || nCol == ColCalendar)
        return data(nCol, Qt::UserRole).toDateTime() < xOther.data(nCol, Qt::UserRole).toDateTime();
    QString a = text(nCol), b = xOther.text(nCol);
    // Labels are compared from the stored queries, in their stored order and joined as the cell
    // shows them, so the result doesn't depend on what the cell currently holds.
    if (nCol == ColLabels) {
        const auto* pList = qobject_cast<const QDbSavedSearchesList*>(treeWidget());
        if (pList) {
            a = pList->queryItemOf(this).m_vLabels.join(QStringLiteral("; "));
            b = pList->queryItemOf(&xOther).m_vLabels.join(QStringLiteral("; "));
        }
    }
    return qstrcmp(a.toLocal8Bit(), b.toLocal8Bit()) < 0;
}

QDbSavedSearchesList::QDbSavedSearchesList(QWidget* pParent, _CDbItem* pDb, bool bEditable)
    : QTreeWidgetEx(pParent), m_pDb(pDb)
{
    // Queries travel as signal arguments; Qt can deliver them through queued connections only once
    // the type is registered.
    qRegisterMetaType<_CQueryItem>("_CQueryItem");
    m_bEditable = bEditable;
    m_nDblClickAction = 1;

    const QStringList vHeaders =
        searchMsg("List.Header.SavedSearch", "Name|Phrase|Options|Scope|Labels|Logic|Last Modified|Calendar")
            .split(QLatin1Char('|'));
    setColumnCount(vHeaders.size());
    setHeaderLabels(vHeaders);
    const QStringList vWidths = QStringLiteral("150,150,100,200,300,60,200,200").split(QLatin1Char(','));
    // The header text decides how many columns there are, so the loop stops at the shorter of the
    // two lists and a shorter header text can't address a missing section.
    for (int i = 0; i < vWidths.size() && i < vHeaders.size(); ++i)
        header()->resizeSection(i, vWidths.at(i).toInt());

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::WheelFocus);
    setAlternatingRowColors(false);
    setAllColumnsShowFocus(true);
    // sectionClicked comes only from clickable sections, and the first click has to arrive while
    // sorting is still off.
    header()->setSectionsClickable(true);
    // Rows stay in table order until a header section is clicked.
    setSortingEnabled(false);

    connect(this, &QTreeWidget::itemDoubleClicked, this, &QDbSavedSearchesList::onRunSavedSearch);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &QDbSavedSearchesList::onItemSelectionChanged);
    connect(this, &QTreeWidgetEx::itemEditBegin, this, &QDbSavedSearchesList::onAboutToRename);
    connect(this, &QTreeWidgetEx::itemEditEnd, this, &QDbSavedSearchesList::onRenameSaveSearch);
    // Rows are turned into query copies before they leave the list, so receivers hold no row
    // pointers. A null row, such as a missing previous one, becomes a default query.
    connect(this, &QTreeWidgetEx::itemTrigger, this, [this](QTreeWidgetItem* pCur, QTreeWidgetItem* pPrev) {
        emit itemSelected(queryItemOf(pCur), queryItemOf(pPrev));
    });
    connect(header(), &QHeaderView::sectionClicked, this, &QDbSavedSearchesList::onHeaderSectionClicked);
    connect(header(), &QHeaderView::sectionDoubleClicked, this,
            &QDbSavedSearchesList::onHeaderSectionDoubleClicked);
    refreshInterface();
}

// Rebuilds the rows in table order. Row pointers held from before are invalid afterwards, as
// clear() deletes the items. Without a database or table the list stays empty.
void QDbSavedSearchesList::loadSavedSearches()
{
    clear();
    const _CQueryItems* pTable =
        m_pDb ? _CDbTableOps::queries(static_cast<const _CDbItem&>(*m_pDb)) : nullptr;
    if (!pTable)
        return;
    const QList<_CQueryItem> vItems = pTable->m_vItems; // a copy: filling reads the table again
    for (const _CQueryItem& x : vItems)
        addSavedSearch(x);
}

QTreeWidgetItem* QDbSavedSearchesList::addSavedSearch(const _CQueryItem& xQuery)
{
    auto* p = new _CTreeWidgetItem;
    // The id has to be set before the row joins the tree: refreshItem and the label comparison
    // both find the query through it.
    p->setData(0, Qt::UserRole, xQuery.m_nID);
    addTopLevelItem(p);
    refreshItem(p);
    return p;
}

// Writes all columns again from the stored query, so a change goes into the table first and the
// row is refreshed after it.
void QDbSavedSearchesList::refreshItem(QTreeWidgetItem* pRow)
{
    if (!pRow)
        return;
    const _CQueryItem q = queryItemOf(pRow);
    // Stays empty when custom icons are switched off, which also clears an icon set by an earlier
    // refresh.
    QIcon xIcon;
    if (g_xOpt.m_bNavSavedSearchesShowCustomIcons)
        xIcon = m_pDb ? m_pDb->loadCustomIcon(q.m_nIcon, commonIcons().m_icoListQuery)
                      : commonIcons().m_icoListQuery;
    pRow->setIcon(ColName, xIcon);
    pRow->setText(ColName, q.m_sName);
    pRow->setText(ColPhrase, q.findPhrase(false));
    pRow->setText(ColOptions, QStringLiteral("[%1]").arg(q.toString(0, QString())));
    pRow->setText(ColScope, QStringLiteral("[%1]").arg(q.toString(1, QStringLiteral(", "))));
    pRow->setText(ColLabels, q.m_vLabels.join(QStringLiteral("; ")));
    QList<_CLabelDispAttr> vAttrs;
    for (const QString& s : q.m_vLabels)
        vAttrs << getLabelDispAttr(m_pDb, s);
    // The display attributes lie beside the text, in the same order as the labels.
    pRow->setData(ColLabels, Qt::UserRole, QVariant::fromValue(vAttrs));
    const QString sLogic = q.toString(2, QStringLiteral("/"));
    pRow->setText(ColLogic, sLogic.isEmpty() ? QStringLiteral("--") : sLogic);
    pRow->setText(ColLastModified, bracketedOrNone(q.toString(3, QStringLiteral(" - "))));
    // The start of the range is the sort key; a range that is switched off stores an invalid date,
    // whatever time the query still carries.
    pRow->setData(ColLastModified, Qt::UserRole,
                  q.m_bLastModified ? QDateTime::fromSecsSinceEpoch(q.m_tLastModifiedStart) : QDateTime());
    pRow->setText(ColCalendar, bracketedOrNone(q.toString(4, QStringLiteral(" - "))));
    pRow->setData(ColCalendar, Qt::UserRole,
                  q.m_bCalendar ? QDateTime::fromSecsSinceEpoch(q.m_tCalendarStart) : QDateTime());
}

void QDbSavedSearchesList::refreshItems()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        refreshItem(topLevelItem(i));
}

void QDbSavedSearchesList::refreshInterface()
{
    // The zoom is a percentage and the fraction is cut off: 16 at 150 gives 24, 15 at 125 gives
    // 18.
    const int n = int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    setIconSize(QSize(n, n));
    setRootIsDecorated(g_xOpt.m_nAppUITreeLinePenStyle > 0);
    // Cell icons depend on the options too, so the rows are filled again.
    refreshItems();
}

// Returns a copy read from the table at each call; changing it doesn't change the stored query. A
// null row, an unknown id or a missing database gives a default query, which callers recognise by
// its id -1.
_CQueryItem QDbSavedSearchesList::queryItemOf(const QTreeWidgetItem* pRow) const
{
    const _CQueryItems* pTable =
        m_pDb ? _CDbTableOps::queries(static_cast<const _CDbItem&>(*m_pDb)) : nullptr;
    const int i = pTable && pRow ? pTable->indexOf(idOf(pRow)) : -1;
    return i >= 0 ? pTable->m_vItems.at(i) : _CQueryItem();
}

// Searches from the top and returns the first row whose stored query equals the given one, or
// null.
QTreeWidgetItem* QDbSavedSearchesList::itemOf(const _CQueryItem& xQuery) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (queryItemOf(topLevelItem(i)) == xQuery)
            return topLevelItem(i);
    }
    return nullptr;
}

void QDbSavedSearchesList::setCurrentSavedSearch(QTreeWidgetItem* pRow)
{
    setCurrentItem(pRow);
}

// Editing always opens in the name column, the one column that onAboutToRename lets through.
bool QDbSavedSearchesList::goEditMode(QTreeWidgetItem* pRow)
{
    return m_bEditable && QTreeWidgetEx::goEditMode(pRow, ColName);
}

bool QDbSavedSearchesList::goEditMode(const _CQueryItem& xQuery)
{
    return goEditMode(itemOf(xQuery));
}

// True means the table really changed. An icon that is already set returns false and leaves the
// table unmarked, so applyCustomIcon counts changed queries, not selected ones.
bool QDbSavedSearchesList::setItemIcon(QTreeWidgetItem* pRow, qint64 nIcon)
{
    _CQueryItems* pTable = writableQueries(m_pDb);
    const int i = pTable && pRow ? pTable->indexOf(idOf(pRow)) : -1;
    if (i < 0 || pTable->m_vItems.at(i).m_nIcon == nIcon)
        return false;
    pTable->m_vItems[i].m_nIcon = nIcon;
    pTable->setModified();
    refreshItem(pRow);
    return true;
}

int QDbSavedSearchesList::applyCustomIcon(qint64 nIcon)
{
    int n = 0;
    for (QTreeWidgetItem* p : selectedItems())
        n += setItemIcon(p, nIcon) ? 1 : 0;
    return n;
}

int QDbSavedSearchesList::deleteSelectedSearches()
{
    const QList<QTreeWidgetItem*> vRows = selectedItems();
    // Tested before the prompt, so the user isn't asked to confirm a deletion that can't happen.
    if (vRows.isEmpty() || !writableQueries(m_pDb))
        return 0;
    if (g_xOpt.m_bAppPromptOnSearchesDeletion) {
        QMsgBox xBox(
            searchMsg("Prompt.Confirm.DeleteQueryItems", "Deleting the selected query items; Are you sure?"));
        if (!QMsgBox::isYes(xBox.confirm()))
            return 0;
    }
    int n = 0;
    for (QTreeWidgetItem* p : vRows) {
        // A row goes only after its record is removed. With three rows selected and one removal
        // failing, that row stays and the result is 2. Deleting the item takes it out of the tree;
        // vRows is a separate list, so the loop isn't disturbed.
        if (_CDbTableOps::removeQuery(*m_pDb, idOf(p))) {
            delete p;
            ++n;
        }
    }
    return n;
}

// Moves the current query by one place in the table and then its row in the tree; callers pass -1
// or +1. For such a step, swapping neighbours and taking out and reinserting the row give the same
// order: the row at 2 moved by -1 is taken from 2 and inserted at 1.
bool QDbSavedSearchesList::moveItem(int nDelta)
{
    QTreeWidgetItem* pRow = currentItem();
    _CQueryItems* pTable = writableQueries(m_pDb);
    if (!pRow || !pTable)
        return false;
    const int p = pTable->indexOf(idOf(pRow));
    const int q = p + nDelta;
    // p needs its own test: an unknown id gives -1, and -1 + 1 is 0, which would pass as a target.
    if (p < 0 || q < 0 || q >= pTable->m_vItems.size())
        return false;
    pTable->m_vItems.swapItemsAt(p, q);
    pTable->setModified();
    const int r = indexOfTopLevelItem(pRow);
    if (r + nDelta >= 0 && r + nDelta < topLevelItemCount()) {
        takeTopLevelItem(r);
        insertTopLevelItem(r + nDelta, pRow);
        // Taking the row out made another one current; restoring it lets repeated moves act on the
        // same query.
        setCurrentItem(pRow);
    }
    return true;
}

bool QDbSavedSearchesList::moveItemUp()
{
    return moveItem(-1);
}

bool QDbSavedSearchesList::moveItemDown()
{
    return moveItem(+1);
}

void QDbSavedSearchesList::updateStatusMsg()
{
    const int nTotal = getCount(), nSel = getSelCount();
    QString s = searchMsg("Info.Status.SavedSearches", "Saved Searches");
    // With 12 searches the suffix is ": 12", or ": 3 / 12" when three are selected; an empty list
    // shows the title alone.
    if (nTotal > 0)
        s += nSel == 0 ? QStringLiteral(": %1").arg(nTotal)
                       : QStringLiteral(": %1 / %2").arg(nSel).arg(nTotal);
    emit statusMsgChanged(s);
}

void QDbSavedSearchesList::saveSearch(const _CQueryItem& xQuery)
{
    if (!m_pDb)
        return;
    // The rows of a search of the same name, which the save replaces. Found before the
    // save: the new search may take the freed id.
    QList<QTreeWidgetItem*> vReplaced;
    if (const _CQueryItems* pTable = _CDbTableOps::queries(*m_pDb)) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            const int k = pTable->indexOf(idOf(topLevelItem(i)));
            if (k >= 0 && pTable->m_vItems.at(k).m_sName == xQuery.m_sName)
                vReplaced << topLevelItem(i);
        }
    }
    const _CQueryItem xStored = _CDbTableOps::addQuery(*m_pDb, xQuery, true);
    // A failed save returns here, before any row is deleted, so the list keeps showing the old
    // search.
    if (xStored.m_nID == -1)
        return;
    qDeleteAll(vReplaced);
    setCurrentItem(addSavedSearch(xStored));
}

void QDbSavedSearchesList::onRunSavedSearch(QTreeWidgetItem* pRow)
{
    if (pRow)
        emit runSavedSearch(queryItemOf(pRow));
}

void QDbSavedSearchesList::onItemSelectionChanged()
{
    updateStatusMsg();
    emit savedSearchSelectionChanged();
}

void QDbSavedSearchesList::onAboutToRename(QTreeWidgetItem*, int nColumn, QString&, bool& bCancel)
{
    // Cancels editing in the other columns, whose text is derived from the query and has no way
    // back into it.
    if (nColumn != ColName)
        bCancel = true;
}

// sText is both input and result: the empty, duplicate and failed cases put the old name back into
// it. An empty or unchanged name is dropped without a message.
void QDbSavedSearchesList::onRenameSaveSearch(QTreeWidgetItem* pRow, QString& sText)
{
    if (!m_bEditable || !pRow)
        return;
    _CQueryItems* pTable = _CDbTableOps::queries(*m_pDb);
    const int i = pTable ? pTable->indexOf(idOf(pRow)) : -1;
    const QString sOld = i >= 0 ? pTable->m_vItems.at(i).m_sName : QString();
    if (sText.isEmpty() || sText == sOld) {
        sText = sOld;
        return;
    }
    // Names are compared exactly, case included, and the row's own record is skipped by id.
    // qAsConst keeps the loop from detaching the shared list.
    for (const _CQueryItem& x : qAsConst(pTable->m_vItems)) {
        if (x.m_nID != idOf(pRow) && x.m_sName == sText) {
            QMsgBox xBox(searchMsg("Prompt.Warn.QueryItemExists", "The query item already exists."));
            xBox.m_vMsgLines << sText;
            xBox.warning();
            sText = sOld;
            return;
        }
    }
    if (i < 0 || m_pDb->isReadonly()) {
        QMsgBox(searchMsg("Prompt.Warn.RenameQueryItem", "Failed to rename the query item.")).warning();
        sText = sOld;
        return;
    }
    pTable->m_vItems[i].m_sName = sText;
    pTable->setModified();
}

void QDbSavedSearchesList::onHeaderSectionClicked(int nColumn)
{
    // Once sorting is on, the view handles header clicks itself, including the change of
    // direction.
    if (isSortingEnabled())
        return;
    setSortingEnabled(true);
    sortByColumn(nColumn, Qt::AscendingOrder);
}

// Returns to table order. Switching sorting off leaves the rows where they were, so they have to
// be loaded again, which also drops the selection. The first click of the pair may have just
// switched sorting on.
void QDbSavedSearchesList::onHeaderSectionDoubleClicked(int)
{
    if (!isSortingEnabled())
        return;
    setSortingEnabled(false);
    loadSavedSearches();
}

// Returns null when nothing can be dragged; otherwise the caller owns the data. vPicture receives
// one name and icon for each query in the payload, in the same order.
QMimeData* QDbSavedSearchesList::makeDragData(const QList<QTreeWidgetItem*>& vRows,
                                              QList<QPair<QString, QIcon>>& vPicture) const
{
    vPicture.clear();
    if (vRows.isEmpty() || !m_pDb || !g_xOpt.m_bNavSavedSearchesDragDrop ||
        (QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->isBusy()))
        return nullptr;
    QList<QPair<_TQueryID, QString>> vPayload;
    for (const QTreeWidgetItem* p : vRows) {
        const _CQueryItem q = queryItemOf(p);
        // A row whose query is no longer in the table is left out of both lists.
        if (q.m_nID == -1)
            continue;
        // An id has meaning only within its database, so the file path goes with it.
        vPayload << qMakePair(_TQueryID(q.m_nID), m_pDb->dbFilePath());
        vPicture << qMakePair(p->text(ColName), p->icon(ColName));
    }
    if (vPayload.isEmpty())
        return nullptr;
    auto* pData = new QMimeData;
    pData->setData(c_sMimeQueryItem, queryItemDragData(vPayload));
    return pData;
}

void QDbSavedSearchesList::performDrag()
{
    QList<QPair<QString, QIcon>> vPicture;
    QMimeData* pData = makeDragData(m_vDragItems, vPicture);
    if (!pData)
        return;
    auto* pDrag = new QDrag(this);
    // The drag object takes ownership of pData here.
    pDrag->setMimeData(pData);
    pDrag->setPixmap(
        _CStandardPixmapMaker::makeItemsImg(vPicture, font(),
                                            searchMsg("Info.Hint.SearchesToDrag", "Saved Searches") +
                                                QStringLiteral(": ") + QString::number(m_vDragItems.size()),
                                            iconSize(), 10, 0.7));
    pDrag->setHotSpot(QPoint(0, 0));
    // Logged before the drag runs, since pData belongs to the drag object and may be gone once it
    // ends.
    qDebug().noquote() << "Searches/DragStart/MimeTypes:"
                       << QLatin1Char('(') + pData->formats().join(QStringLiteral(", ")) + QLatin1Char(')');
    _CUiChoices::execDrag(pDrag, Qt::MoveAction);
}

void QDbSavedSearchesList::focusInEvent(QFocusEvent* pEvent)
{
    QTreeWidgetEx::focusInEvent(pEvent);
    // Gaining focus announces this list's counts again, even though the selection hasn't changed.
    updateStatusMsg();
}
