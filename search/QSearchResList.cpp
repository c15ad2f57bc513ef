// The search results list.
#include "search/QSearchResList.h"

#include "core/Clock.h"
#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "model/FolderTitles.h"
#include "model/LabelRoot.h"
#include "model/MainWndDb.h"
#include "search/QSearchResList_p.h"
#include "search/QueryItemDrag.h"
#include "search/SearchUtils_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/CalendarItem.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"
#include "widgets/StandardPixmapMaker.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QTimer>

#include <memory>
#include <typeinfo>

namespace {

const QString c_sMimeInfoItems = QStringLiteral("application/kvx-infoitems");
const QString c_sMimeAttachments = QStringLiteral("application/kvx-attachments");

int listIconSide()
{
    // The product is cut down to a whole pixel: a size of 16 at a zoom level of 130 gives 20.8 and
    // so 20.
    return int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
}

bool hasOurFormat(const QMimeData* p)
{
    return p && (p->hasFormat(c_sMimeQueryItem) || p->hasFormat(c_sMimeInfoItems) ||
                 p->hasFormat(c_sMimeAttachments));
}

QString formatsText(const QMimeData* p)
{
    return QLatin1Char('(') + p->formats().join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Whether a row can show a hit whose entry read so; false (with the warning for a gone or
// trashed entry) when none can.
bool acceptHit(_CDbItem::_THitEntry nRead, const _CQueryResult& x)
{
    switch (nRead) {
    case _CDbItem::_THitEntry::Gone:
        qWarning().noquote() << "Entry no longer existing:"
                             << _CLocalFile::concatenate(x.m_sItemPath, x.m_sEntryName);
        return false;
    case _CDbItem::_THitEntry::NoItem:
        return false;
    case _CDbItem::_THitEntry::Found:
        break;
    }
    return true;
}

// The entry of a hit as a row needs it; false when no row can show it.
bool readHit(const _CDbItem& xDb, const _CQueryResult& x, _CDbItem::_CHitEntry& xEntry, bool bTitle = true)
{
    return acceptHit(xDb.readHitEntry(x.m_sItemPath, x.m_sEntryName, xEntry, bTitle), x);
}

// What a listing sets of a row at once: the hit and the values the list sorts by at first.
bool isSetWhenListed(int nColumn, int nRole)
{
    // These values are set by makeListedItem, so reading them leaves a pending row as it is. A
    // read of anything else, such as a text, an icon or the calendar date, makes data fill the row
    // first.
    return nRole == Qt::UserRole &&
           (nColumn == QSearchResList::ColTitle || nColumn == QSearchResList::ColModified ||
            nColumn == QSearchResList::ColSize);
}

// The cells of a result row.
struct _CRowCells
{
    // Indexed by the list's column numbers. The members below the icons are the values their
    // columns sort by; a time of 0 and a size of -1 mean that there is none.
    QString vText[7];
    QIcon xItemIcon, xFileIcon;
    quint64 tTime = 0;
    qint64 nSize = -1;
    QDate dCalendar;
};

void applyCells(QTreeWidgetItem* pRow, const _CRowCells& x)
{
    for (int i = 0; i < 7; ++i)
        pRow->setText(i, x.vText[i]);
    pRow->setTextAlignment(QSearchResList::ColSize, Qt::AlignRight | Qt::AlignVCenter);
    pRow->setTextAlignment(QSearchResList::ColModified, Qt::AlignCenter);
    pRow->setTextAlignment(QSearchResList::ColLabels, Qt::AlignLeft | Qt::AlignVCenter);
    // The values are wrapped as exactly quint64 and qint64 because setData goes by the type: these
    // reach the row's members, while a value of another type ends in the base item.
    pRow->setData(QSearchResList::ColModified, Qt::UserRole, QVariant::fromValue<quint64>(x.tTime));
    pRow->setData(QSearchResList::ColSize, Qt::UserRole, QVariant::fromValue<qint64>(x.nSize));
    pRow->setData(QSearchResList::ColCalendar, Qt::UserRole, x.dCalendar);
    pRow->setIcon(QSearchResList::ColTitle, x.xItemIcon);
    pRow->setIcon(QSearchResList::ColOccurrence, x.xFileIcon);
}

// Where a hit occurred: the title, the default note, or the file of that name.
QString occurrenceText(bool bFile, const QString& sName)
{
    if (!bFile)
        return searchMsg("Info.Results.Occur.Title", "<Title>");
    if (isDefNoteFn(sName, true))
        return searchMsg("Info.Results.Occur.DefContent", "<Default Content>");
    return sName;
}

QString sizeCellText(qint64 nSize)
{
    return nSize > 0 ? _CFileSizeScale(nSize, QString(), true)._format() : QStringLiteral("--");
}

} // namespace

// Read once per listing instead of once per row: today's date, the local time zone's
// offsets and the titles of the folders, so that a row's texts cost no look-up of the
// clock, no call into the C library's local time (which checks the zone file on every
// call) and no look-up of an ancestor already met.
struct QSearchResList::_CListing
{
    explicit _CListing(const _CDbItem& xDb) : pDb(&xDb), sDbFile(xDb.dbFilePath()), xTitles(xDb) {}
    // The address alone is not enough: a database object created later may lie where a former one
    // was, and the titles kept here would then be those of another file.
    bool isOf(const _CDbItem* p) const { return p == pDb && p->dbFilePath() == sDbFile; }
    const _CDbItem* pDb; // the titles are this database's
    QString sDbFile;
    QDate dToday = _CClock::currentDate();
    _CZoneOffsets xZone{QTimeZone::systemTimeZone()};
    _CFolderTitles xTitles;
    QHash<QString, bool> mRootChild; // parent folder -> it is the data root (item icons)
};

QString QSearchResList::timeText(quint64 tTime) const
{
    if (!m_pListing || !m_pListing->xZone.isValid())
        return _CDateTimeSmart(QDateTime::fromSecsSinceEpoch(qint64(tTime))).smartString();
    return _CDateTimeSmart(m_pListing->xZone.localTime(qint64(tTime))).smartString(m_pListing->dToday);
}

// --- rows ---

QVariant QSearchResList::_CTreeWidgetItem::data(int nColumn, int nRole) const
{
    // The row fills itself on the first read of a value it does not have yet, for example when the
    // view paints it. Rows that are never looked at thus cost no further reading of their entries.
    // A row that is not in a list yet has no treeWidget and is not filled.
    if (m_bPending && !isSetWhenListed(nColumn, nRole)) {
        if (const auto* pList = qobject_cast<const QSearchResList*>(treeWidget()))
            const_cast<QSearchResList*>(pList)->fillPendingRow(const_cast<_CTreeWidgetItem*>(this));
    }
    // A raised flag means that the member holds the value; otherwise the base item is asked, where
    // setData puts a value of another type.
    if (nRole == Qt::UserRole) {
        if (nColumn == ColTitle && m_bHasResult)
            return QVariant::fromValue(m_xResult);
        if (nColumn == ColModified && m_bHasTime)
            return QVariant::fromValue<quint64>(m_tSortTime);
        if (nColumn == ColSize && m_bHasSize)
            return QVariant::fromValue<qint64>(m_nSortSize);
    }
    if (nRole != Qt::ToolTipRole)
        return _CTreeWidgetItemBase::data(nColumn, nRole);
    QString sText;
    const auto* pList = qobject_cast<const QSearchResList*>(treeWidget());
    // The detailed tooltip may be empty, for instance when the database is not open; then the
    // cell's own text serves, encoded because Qt shows a tooltip that looks like HTML as rich
    // text.
    if (pList && g_xOpt.m_bResultsListTooltipDetailed)
        sText = pList->getTooltipForResultEntry(this, nColumn);
    if (sText.isEmpty())
        sText = _CHtmlUtils::encode(text(nColumn));
    return sText.isEmpty() ? QVariant() : QVariant(sText);
}

void QSearchResList::_CTreeWidgetItem::setData(int nColumn, int nRole, const QVariant& xValue)
{
    // The values kept in members; a change is told as the item's own lists tell one.
    if (nRole == Qt::UserRole) {
        const int nType = xValue.userType();
        if (nColumn == ColTitle && nType == qMetaTypeId<_CQueryResult>()) {
            setResult(xValue.value<_CQueryResult>());
            return;
        }
        if (nColumn == ColModified && nType == QMetaType::ULongLong) {
            setSortTime(xValue.toULongLong());
            return;
        }
        if (nColumn == ColSize && nType == QMetaType::LongLong) {
            setSortSize(xValue.toLongLong());
            return;
        }
    }
    _CTreeWidgetItemBase::setData(nColumn, nRole, xValue);
    if (nRole != Qt::UserRole)
        return;
    // A value of another type went to the base item. Lowering the flag makes data read it from
    // there, and the sort members still take the converted number, since operator< reads them
    // without looking at the flags.
    if (nColumn == ColTitle) {
        m_bHasResult = false;
    } else if (nColumn == ColModified) {
        m_tSortTime = xValue.toULongLong();
        m_bHasTime = false;
    } else if (nColumn == ColSize) {
        m_nSortSize = xValue.toLongLong();
        m_bHasSize = false;
    }
}

void QSearchResList::_CTreeWidgetItem::setResult(const _CQueryResult& x)
{
    m_xResult = x;
    m_bHasResult = true;
    emitDataChanged();
}

void QSearchResList::_CTreeWidgetItem::setSortTime(quint64 t)
{
    // The first value is announced even when it equals the member's initial content, because the
    // flag is still down; after that only a real change is. An announced change can make the
    // sorted list move the row.
    if (!m_bHasTime || t != m_tSortTime) {
        m_tSortTime = t;
        m_bHasTime = true;
        emitDataChanged();
    }
}

void QSearchResList::_CTreeWidgetItem::setSortSize(qint64 n)
{
    if (!m_bHasSize || n != m_nSortSize) {
        m_nSortSize = n;
        m_bHasSize = true;
        emitDataChanged();
    }
}

bool QSearchResList::_CTreeWidgetItem::operator<(const QTreeWidgetItem& xOther) const
{
    const int nCol = treeWidget() ? treeWidget()->sortColumn() : 0;
    // A sort compares each row many times: a row of this very class is told by its type
    // alone (any other item answers through data, as it would anyway).
    const auto* pOther =
        typeid(xOther) == typeid(_CTreeWidgetItem) ? static_cast<const _CTreeWidgetItem*>(&xOther) : nullptr;
    switch (nCol) {
    case ColModified:
        // Comparing the members reads no text, so a list sorted by date or by size is put in order
        // while its rows are still pending.
        if (pOther)
            return m_tSortTime < pOther->m_tSortTime;
        return data(nCol, Qt::UserRole).toULongLong() < xOther.data(nCol, Qt::UserRole).toULongLong();
    case ColSize:
        if (pOther)
            return m_nSortSize < pOther->m_nSortSize;
        return data(nCol, Qt::UserRole).toLongLong() < xOther.data(nCol, Qt::UserRole).toLongLong();
    case ColCalendar: {
        const QDate a = data(nCol, Qt::UserRole).toDate(), b = xOther.data(nCol, Qt::UserRole).toDate();
        // A row without a calendar date gets the smallest possible number and so stands before the
        // dated ones in ascending order. Reading the date fills pending rows, unlike the member
        // comparisons of the two cases above.
        const qint64 ja = a.isValid() ? a.toJulianDay() : std::numeric_limits<qint64>::min();
        const qint64 jb = b.isValid() ? b.toJulianDay() : std::numeric_limits<qint64>::min();
        return ja < jb;
    }
    default:
        // Byte order, not the order of a dictionary: "Zebra" comes before "apple", since "Z" is 90
        // and "a" is 97. text goes through data, so sorting by one of these columns fills each
        // pending row it compares.
        return qstrcmp(text(nCol).toLocal8Bit(), xOther.text(nCol).toLocal8Bit()) < 0;
    }
}

// --- construction ---

QSearchResList::QSearchResList(QWidget* pParent) : QTreeWidgetEx(pParent)
{
    qRegisterMetaType<_CQueryResult>("_CQueryResult");
    qRegisterMetaType<_CQueryResult2>("_CQueryResult2");
    qRegisterMetaType<_TQueryID>("_TQueryID");

    m_vHeaderTexts = searchMsg("List.Header.SearchResults",
                               "Info Item|Occurrence|Date Modified|Size|Label|Calendar|Location")
                         .split(QLatin1Char('|'), Qt::KeepEmptyParts);
    m_sDefaultWidths = QStringLiteral("300,150,150,100,300,150,450");

    setFocusPolicy(Qt::WheelFocus);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSortingEnabled(true);
    setIconSize(QSize(listIconSide(), listIconSide()));

    const QStringList vDefWidths = m_sDefaultWidths.split(QLatin1Char(','), Qt::KeepEmptyParts);
    QStringList vWidths = g_xOpt.m_sResultsListColWidth.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // A stored list is used only when it has as many widths as the default list; with a different
    // number the defaults apply as a whole.
    if (vWidths.size() != vDefWidths.size())
        vWidths = vDefWidths;
    const QStringList vPositions =
        g_xOpt.m_sResultsListColPosition.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const QStringList vHidden = g_xOpt.m_sResultsListHiddenCols.split(QLatin1Char(','), Qt::KeepEmptyParts);

    setColumnCount(m_vHeaderTexts.size());
    QHeaderView* pHeader = header();
    for (int i = 0; i < pHeader->count(); ++i) {
        if (i < m_vHeaderTexts.size())
            headerItem()->setText(i, m_vHeaderTexts.at(i));
        if (i < vWidths.size() - 1) {
            // A hidden section reports a size of 0, and onHeaderSectionResized stores that number.
            // It gives way to the column's default here, as does a text that is no number, so that
            // the column has a width when it is shown again.
            const int n = vWidths.at(i).toInt();
            pHeader->resizeSection(i, n >= 1 ? n : vDefWidths.value(i).toInt());
        }
        const int k = vPositions.indexOf(QString::number(i));
        if (k >= 0 && k < pHeader->count())
            pHeader->moveSection(pHeader->visualIndex(i), k);
        pHeader->setSectionHidden(i, vHidden.contains(QString::number(i)));
    }
    sortByColumn(ColModified, Qt::DescendingOrder);

    connect(this, &QTreeWidget::itemClicked, this, &QSearchResList::onItemClicked);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &QSearchResList::onItemDoubleClicked);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &QSearchResList::onItemSelectionChanged);
    pHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    // Connected after the loop above, because these slots write the options: connected earlier,
    // the first resize would overwrite the stored widths with those of a half-restored header.
    connect(pHeader, &QHeaderView::sectionResized, this, &QSearchResList::onHeaderSectionResized);
    connect(pHeader, &QHeaderView::sectionMoved, this, &QSearchResList::onHeaderSectionMoved);
    connect(pHeader, &QWidget::customContextMenuRequested, this, &QSearchResList::onHeaderContextMenu);
}

QSearchResList::~QSearchResList() = default;

// --- listing and removing ---

int QSearchResList::listOut(const _CDbItem* pDb, const _CQueryResults& vResults,
                            _CProgressIndicator* pProgress)
{
    if (!pDb || vResults.empty())
        return 0;
    const QString sDbFile = pDb->dbFilePath();
    // Noted before addDbItem can create the row: at the end an empty row is removed only if this
    // call made it.
    const bool bDbRowThere = dbItemOf(sDbFile) != nullptr;
    QTreeWidgetItem* pDbRow = addDbItem(sDbFile);
    if (!pDbRow)
        return 0;
    // One sort at the end instead of one sorted insert per row.
    const bool bSorting = isSortingEnabled();
    // An inner listing that runs from an event finds sorting off already and leaves it off; the
    // outer one sorts at its end.
    setSortingEnabled(false);
    _CListing xListing(*pDb);
    // Listings can nest, as events run in the loop: the former pointer is put back at the end, so
    // that an outer listing goes on with its own data. xListing lives on the stack, so m_pListing
    // must not keep its address past this call.
    _CListing* pOuter = m_pListing;
    m_pListing = &xListing;
    // Rows go in by batches, each before the events run and the last at the end: one
    // insertion into the model per batch instead of one per row.
    QList<QTreeWidgetItem*> vBatch;
    auto fnFlush = [&] {
        // addChildren hands the rows over to the database row. Without a database row nobody owns
        // them, and they are deleted.
        if (!vBatch.isEmpty() && pDbRow)
            pDbRow->addChildren(vBatch);
        else
            qDeleteAll(vBatch);
        vBatch.clear();
    };
    int n = 0, i = 0;
    const int nTotal = int(vResults.size());
    long nRounds = pProgress ? pProgress->eventRounds() : 0;
    // The hits' entries are read by chunks, each in one call to the storage: a chunk read
    // before a round of events is read again after it, so that every row shows its entry as
    // it is when the row is made.
    constexpr size_t nChunkMax = 64;
    std::vector<std::pair<QString, QString>> vChunkHits;
    std::vector<_CDbItem::_CListedHit> vChunk;
    size_t iInChunk = 0;
    long nChunkRounds = nRounds;
    for (auto it = vResults.begin(); it != vResults.end(); ++it) {
        const _CQueryResult& r = *it;
        ++i;
        // The text is made only for the steps that show it; the rows made so far go in
        // before it shows.
        if (pProgress && !pProgress->stepWith(
                             [&] {
                                 fnFlush();
                                 return QStringLiteral("(%1/%2) %3 [ listOut ]")
                                     .arg(i)
                                     .arg(nTotal)
                                     .arg(_CLocalFile::concatenate(r.m_sItemPath, r.m_sEntryName));
                             },
                             true, 1))
            break;
        // When the step let events run, take the row again, in case the list was cleared;
        // rows made for a database row that went go with it. Without a round of events
        // nothing else ran, and the row is the one taken before.
        if (pProgress && pProgress->eventRounds() != nRounds) {
            nRounds = pProgress->eventRounds();
            QTreeWidgetItem* pNow = dbItemOf(sDbFile);
            // The old pointer is only compared here, not followed, because its row may have been
            // deleted. A null result means that the list has lost this database's row, and the
            // listing ends.
            if (pNow != pDbRow) {
                qDeleteAll(vBatch);
                vBatch.clear();
            }
            pDbRow = pNow;
            if (!pDbRow)
                break;
        }
        const long nNow = pProgress ? pProgress->eventRounds() : 0;
        // A new chunk starts at the present hit when the last one is used up or events ran since
        // it was read. Without events, 150 hits are read as 64, 64 and 22. If events ran before
        // hit 11, the chunk read at hit 1 is dropped and hits 11 to 74 are read.
        if (iInChunk >= vChunk.size() || nChunkRounds != nNow) {
            vChunkHits.clear();
            for (auto itNext = it; itNext != vResults.end() && vChunkHits.size() < nChunkMax; ++itNext)
                vChunkHits.emplace_back(itNext->m_sItemPath, itNext->m_sEntryName);
            pDb->readListedHits(vChunkHits, vChunk);
            iInChunk = 0;
            nChunkRounds = nNow;
        }
        // The index moves on for a rejected hit too, which keeps vChunk in step with vResults; n
        // counts only the rows made.
        if (QTreeWidgetItem* pRow = makeListedItem(pDb, r, vChunk[iInChunk++])) {
            vBatch.append(pRow);
            ++n;
        }
    }
    fnFlush();
    m_pListing = pOuter;
    // Sorted before the row opens: the sort asks the view for a new layout, which the
    // opening then joins, instead of laying the opened rows out once in their listed order
    // and again in the sorted one. The list is laid out when it returns, as an opening
    // lays it out at once.
    setSortingEnabled(bSorting);
    // A database row that was there before and got nothing new stays as it was; one made by this
    // call is removed again when no hit could be shown.
    if (n > 0 && (pDbRow = dbItemOf(sDbFile)))
        pDbRow->setExpanded(true);
    else if (n == 0 && !bDbRowThere)
        dropEmptyDbRow(sDbFile);
    executeDelayedItemsLayout();
    return n;
}

bool QSearchResList::listOut(const _CDbItem* pDb, const _CQueryResult& xResult)
{
    if (!pDb)
        return false;
    // The single-hit version refuses a hit that is already listed, comparing it with the
    // database's rows one by one; the version for many hits adds its rows without this search.
    if (hasEntry(pDb, xResult)) {
        const QString sPath = _CLocalFile::concatenate(xResult.m_sItemPath, xResult.m_sEntryName);
        const QString sHint = xResult.m_sEntryName.isEmpty() || isDefNoteFn(xResult.m_sEntryName, true)
                                  ? pDb->getLocationText(xResult.m_sItemPath, QStringLiteral("/"))
                                  : xResult.m_sEntryName;
        qDebug() << "Entry already listed:" << _CNamedVar<QString>("sQsfPath", sPath)
                 << _CNamedVar<QString>("sHint", sHint);
        return false;
    }
    const bool bDbRowThere = dbItemOf(pDb) != nullptr;
    QTreeWidgetItem* pDbRow = addDbItem(pDb->dbFilePath());
    if (!pDbRow)
        return false;
    // The database row is made before it is known whether the entry can be read, so a failure has
    // to undo it, unless the row was there before.
    if (!addResultItem(pDb, xResult, pDbRow)) {
        if (!bDbRowThere)
            dropEmptyDbRow(pDb->dbFilePath());
        return false;
    }
    pDbRow->setExpanded(true);
    return true;
}

void QSearchResList::dropEmptyDbRow(const QString& sDbFile)
{
    // Only a row without children is removed, so rows that came in meanwhile by another way are
    // not lost. takeTopLevelItem gives up ownership, hence the delete.
    QTreeWidgetItem* p = dbItemOf(sDbFile);
    if (p && p->childCount() == 0)
        delete takeTopLevelItem(indexOfTopLevelItem(p));
}

QTreeWidgetItem* QSearchResList::addDbItem(const QString& sDbFile)
{
    if (QTreeWidgetItem* p = dbItemOf(sDbFile))
        return p;
    auto* p = new QTreeWidgetEx::_CTreeWidgetItemBase(ItemTypeDb);
    // The name up to the first dot: "notes.old.db" shows as "notes". The full path is kept in the
    // user data, by which dbItemOf finds the row.
    p->setText(0, QFileInfo(sDbFile).fileName().section(QLatin1Char('.'), 0, 0));
    p->setIcon(0, commonIcons().m_icoListKvxDb);
    p->setData(0, Qt::UserRole, sDbFile);
    // Not selectable, so selectedItems consists of result rows, and the selected number in the
    // status text is a number of hits.
    p->setFlags(p->flags() & ~Qt::ItemIsSelectable);
    addTopLevelItem(p);
    // Has an effect only on an item that is in a tree, so it follows addTopLevelItem.
    p->setFirstColumnSpanned(true);
    return p;
}

QTreeWidgetItem* QSearchResList::makeResultItem(const _CDbItem* pDb, const _CQueryResult& xResult)
{
    auto* p = new _CTreeWidgetItem;
    // The hit goes in first because refreshResultItem reads it back from the row. That call fails
    // when the entry cannot be read, and the unattached row is then deleted here; a returned row
    // belongs to the caller.
    storeResult(p, xResult);
    if (!refreshResultItem(p, pDb)) {
        delete p;
        return nullptr;
    }
    return p;
}

QTreeWidgetItem* QSearchResList::makeListedItem(const _CDbItem* pDb, const _CQueryResult& xResult,
                                                const _CDbItem::_CListedHit& xRead)
{
    if (!acceptHit(xRead.nResult, xResult))
        return nullptr;
    // Apart from shortcuts, the row is made from the values that the chunk has brought, without a
    // further look at the storage. Texts, icons and labels come later, through data and
    // fillPendingRow.
    _CDbItem::_CHitEntry xEntry = xRead.xEntry;
    auto* p = new _CTreeWidgetItem;
    storeResult(p, xResult);
    // A shortcut's time and size are its target's: such a row is filled at once.
    if (xEntry.bShortcut) {
        if (!readHit(*pDb, xResult, xEntry)) {
            delete p;
            return nullptr;
        }
        fillRow(p, pDb, xResult, xEntry);
        return p;
    }
    p->setSortTime(quint64(xEntry.tModify));
    // -1 marks a hit in the item itself, which has no size. It sorts below a file of 0 bytes,
    // though both show "--".
    p->setSortSize(xEntry.bFile ? xEntry.nSize : -1);
    p->m_bFile = xEntry.bFile;
    p->m_bPending = true;
    return p;
}

void QSearchResList::fillPendingRow(_CTreeWidgetItem* pRow)
{
    // Lowered before anything else is done: data calls this method for a pending row, so a read of
    // the row further down could otherwise lead back here.
    pRow->m_bPending = false;
    // The view is reading this row: it needs no word of the change.
    const QSignalBlocker xQuiet(model());
    const QTreeWidgetItem* pParent = pRow->parent();
    const _CDbItem* pDb = isDbItem(pParent) ? openDbOf(pParent->data(0, Qt::UserRole).toString()) : nullptr;
    _CQueryResult x;
    _CDbItem::_CHitEntry xEntry;
    // Nothing is logged or removed here, as the view may be reading the row at this moment. When
    // the database is not open or the entry is gone, the row shows what the listing had noted.
    if (!pDb || !getResultData(pRow, x) ||
        pDb->readHitEntry(x.m_sItemPath, x.m_sEntryName, xEntry) != _CDbItem::_THitEntry::Found) {
        fillFromListed(pRow, pDb);
        return;
    }
    // The time and size the row was sorted by, whatever changed since.
    xEntry.tModify = qint64(pRow->m_tSortTime);
    // Keeps the shown values and the order in agreement: a sort may have used these numbers
    // already, and new ones would leave the row out of place, as the model's signals are blocked.
    xEntry.nSize = pRow->m_bFile ? pRow->m_nSortSize : -1;
    if (m_pListing && m_pListing->pDb == pDb) {
        fillRow(pRow, pDb, x, xEntry);
        return;
    }
    // Rows read one after the other, as when the view paints a screen of them, share one
    // _CListing. The timer drops it once control is back in the event loop, so that titles and
    // today's date do not grow old. A change of database replaces the object without starting a
    // second timer.
    if (!m_pShownRows || !m_pShownRows->isOf(pDb)) {
        if (!m_pShownRows)
            QTimer::singleShot(0, this, [this] { m_pShownRows.reset(); });
        m_pShownRows = std::make_unique<_CListing>(*pDb);
    }
    _CListing* pOuter = m_pListing;
    // fillRow and timeText look at m_pListing, so the shared object takes its place for this one
    // call. An outer listing of another database gets its own back.
    m_pListing = m_pShownRows.get();
    fillRow(pRow, pDb, x, xEntry);
    m_pListing = pOuter;
}

void QSearchResList::fillFromListed(_CTreeWidgetItem* pRow, const _CDbItem* pDb)
{
    _CQueryResult x;
    getResultData(pRow, x);
    _CRowCells xCells;
    xCells.vText[ColTitle] = pDb ? pDb->getHint(x.m_sItemPath) : QString();
    if (xCells.vText[ColTitle].isEmpty())
        xCells.vText[ColTitle] = QStringLiteral("....");
    if (pDb)
        xCells.vText[ColLocation] = pDb->getLocationText(x.m_sItemPath, QStringLiteral("/"));
    xCells.vText[ColOccurrence] = occurrenceText(pRow->m_bFile, x.m_sEntryName);
    xCells.tTime = pRow->m_tSortTime;
    xCells.nSize = pRow->m_nSortSize;
    xCells.vText[ColModified] = xCells.tTime != 0 ? timeText(xCells.tTime) : QStringLiteral("--");
    xCells.vText[ColSize] = sizeCellText(xCells.nSize);
    xCells.vText[ColCalendar] = QStringLiteral("--");
    applyCells(pRow, xCells);
}

int QSearchResList::fillPendingRows(const _CDbItem* pDb)
{
    // Ends the waiting of pending rows while their database can still be read: once it is closed,
    // only fillFromListed would be left for them. A null pDb stands for the rows of all databases.
    int n = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* pDbRow = topLevelItem(i);
        if (pDb && pDbRow != dbItemOf(pDb))
            continue;
        for (int k = 0; k < pDbRow->childCount(); ++k) {
            auto* pRow = dynamic_cast<_CTreeWidgetItem*>(pDbRow->child(k));
            if (pRow && pRow->m_bPending) {
                fillPendingRow(pRow);
                ++n;
            }
        }
    }
    // What the rows shared may belong to the database that goes.
    m_pShownRows.reset();
    // fillPendingRow blocks the model's signals, so the view learns of the new texts only by this
    // repaint.
    if (n > 0)
        viewport()->update();
    return n;
}

bool QSearchResList::addResultItem(const _CDbItem* pDb, const _CQueryResult& xResult, QTreeWidgetItem* pDbRow)
{
    if (!pDb || !pDbRow)
        return false;
    QTreeWidgetItem* p = makeResultItem(pDb, xResult);
    if (p)
        pDbRow->addChild(p);
    return p != nullptr;
}

bool QSearchResList::hasEntry(const _CDbItem* pDb, const _CQueryResult& xResult) const
{
    const QTreeWidgetItem* pDbRow = dbItemOf(pDb);
    if (!pDbRow)
        return false;
    _CQueryResult x;
    for (int i = 0; i < pDbRow->childCount(); ++i) {
        if (getResultData(pDbRow->child(i), x) && x == xResult)
            return true;
    }
    return false;
}

int QSearchResList::delist(const _CDbItem* pDb, const _CQueryResults& vResults)
{
    return delist(pDb, std::vector<_CQueryResult>(vResults.begin(), vResults.end()));
}

int QSearchResList::delist(const _CDbItem* pDb, const std::vector<_CQueryResult>& vResults)
{
    QTreeWidgetItem* pDbRow = dbItemOf(pDb);
    if (!pDbRow || vResults.empty())
        return 0;
    int n = 0;
    _CQueryResult x;
    for (int i = 0; i < pDbRow->childCount();) {
        QTreeWidgetItem* pRow = pDbRow->child(i);
        bool bRemove = false;
        if (getResultData(pRow, x)) {
            for (const _CQueryResult& e : vResults) {
                // A hit without an entry name stands for a whole item, so the rows of items below
                // it go as well: the item "a/" also takes the row of "a/b/". A hit with a name
                // takes only rows equal to it.
                if (e == x ||
                    (e.m_sEntryName.isEmpty() && _CLocalFile::isDescendantOf(x.m_sItemPath, e.m_sItemPath))) {
                    bRemove = true;
                    break;
                }
            }
        }
        if (bRemove) {
            // The index stays after a removal because the next row moves into the gap: with row 2
            // gone, the former row 3 is the new row 2. The database row itself stays, even without
            // children.
            delete pDbRow->takeChild(i);
            ++n;
        } else {
            ++i;
        }
    }
    return n;
}

bool QSearchResList::refreshResultItem(QTreeWidgetItem* pRow, const _CDbItem* pDb)
{
    if (!pDb) {
        // Without pDb the database is taken from the parent row, so a row that is not in the list
        // yet must come with pDb, as makeResultItem gives it.
        QTreeWidgetItem* pParent = pRow ? pRow->parent() : nullptr;
        if (!isDbItem(pParent))
            return false;
        pDb = openDbOf(pParent->data(0, Qt::UserRole).toString());
        if (!pDb)
            return false;
    }
    _CQueryResult x;
    if (!getResultData(pRow, x))
        return false;
    _CDbItem::_CHitEntry xEntry;
    if (!readHit(*pDb, x, xEntry))
        return false;
    fillRow(pRow, pDb, x, xEntry);
    return true;
}

void QSearchResList::fillRow(QTreeWidgetItem* pRow, const _CDbItem* pDb, const _CQueryResult& x,
                             const _CDbItem::_CHitEntry& xEntry)
{
    // The flag goes down before the cells are written: a read of the row in between would
    // otherwise start a second fill through data.
    if (auto* p = dynamic_cast<_CTreeWidgetItem*>(pRow))
        p->m_bPending = false;
    const QString sPath = _CLocalFile::concatenate(x.m_sItemPath, x.m_sEntryName);
    const bool bFile = xEntry.bFile;

    // Outside a listing of this database the titles are read for this row alone.
    std::unique_ptr<_CFolderTitles> pOwnTitles;
    _CFolderTitles* pTitles = nullptr;
    if (m_pListing && m_pListing->pDb == pDb) {
        pTitles = &m_pListing->xTitles;
    } else {
        pOwnTitles = std::make_unique<_CFolderTitles>(*pDb);
        pTitles = pOwnTitles.get();
    }
    pTitles->remember(x.m_sItemPath, xEntry.sTitle);
    QString sTitle = xEntry.sTitle;
    if (sTitle.isEmpty())
        sTitle = QStringLiteral("....");
    const QString sLocation = pTitles->locationText(x.m_sItemPath, QStringLiteral("/"));
    const QString sOccur = occurrenceText(bFile, x.m_sEntryName);
    const qint64 nId = pDb->idOfQsfPathReadonly(x.m_sItemPath);
    const QIcon xItemIcon = pDb->getItemIconSmart(
        xEntry.hFolder, nId, x.m_sItemPath, true, g_xOpt.m_bNavOutlineIndicateNewItems, false,
        m_pListing && m_pListing->pDb == pDb ? &m_pListing->mRootChild : nullptr);
    QIcon xFileIcon;
    quint64 tTime = 0;
    qint64 nSize = -1;
    QString sTime = QStringLiteral("--"), sSize = QStringLiteral("--");
    bool bTimeAndSize = true;
    if (bFile) {
        _CDbItem::_CShortcutInfo xShortcut;
        // xEntry only tells that the file is a shortcut; where it leads is asked here. If that
        // fails, the file counts as an ordinary one and shows its own time and size.
        const bool bShortcut = xEntry.bShortcut && pDb->retrieveShortcutInfo(sPath, xShortcut);
        if (!isDefNoteFn(x.m_sEntryName, true))
            xFileIcon = pDb->getAttachmentFileIcon(sPath);
        if (bShortcut) {
            if (xShortcut.m_sEvalPath.isEmpty()) {
                // A shortcut without a target path and one whose target is no file end alike: time
                // 0 and size -1 for sorting, "--" in both cells.
                bTimeAndSize = false;
            } else {
                const QFileInfo fi(xShortcut.m_sEvalPath);
                if (fi.isFile()) {
                    tTime = quint64(fi.lastModified().toSecsSinceEpoch());
                    nSize = fi.size();
                }
            }
        } else {
            tTime = quint64(xEntry.tModify);
            nSize = xEntry.nSize;
        }
    } else {
        tTime = quint64(xEntry.tModify);
    }
    if (bTimeAndSize) {
        if (tTime != 0)
            sTime = timeText(tTime);
        sSize = sizeCellText(nSize);
    }

    QStringList vLabels;
    const _CLabelRoot* pLabels = _CDbTableOps::labels(*pDb);
    if (nId != -1 && pLabels)
        pLabels->listLabelsOfItem(nId, vLabels);
    _CCalendarItem xCal;
    const bool bCal = pDb->selectCalendarByInfoItem(x.m_sItemPath, xCal);

    _CRowCells xCells;
    xCells.vText[ColTitle] = sTitle;
    xCells.vText[ColOccurrence] = sOccur;
    xCells.vText[ColModified] = sTime;
    xCells.vText[ColSize] = sSize;
    xCells.vText[ColLabels] = vLabels.join(QStringLiteral("; "));
    xCells.vText[ColCalendar] = bCal ? xCal.displayText() : QStringLiteral("--");
    xCells.vText[ColLocation] = sLocation;
    xCells.tTime = tTime;
    xCells.nSize = nSize;
    xCells.dCalendar = bCal ? xCal.m_dStart : QDate();
    xCells.xItemIcon = xItemIcon;
    xCells.xFileIcon = xFileIcon;
    applyCells(pRow, xCells);
}

int QSearchResList::refreshResultItems(const _CDbItem* pDb, const QStringList& vQsfPath)
{
    m_pShownRows.reset(); // titles may have changed
    // The result is the number of database rows gone through, not of result rows refreshed. An
    // empty path list stands for all rows.
    int nDbRows = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* pDbRow = topLevelItem(i);
        const _CDbItem* pRowDb = openDbOf(pDbRow->data(0, Qt::UserRole).toString());
        if (!pRowDb || (pDb && pDb != pRowDb))
            continue;
        ++nDbRows;
        _CQueryResult x;
        for (int k = 0; k < pDbRow->childCount(); ++k) {
            QTreeWidgetItem* pRow = pDbRow->child(k);
            const auto* pListed = dynamic_cast<const _CTreeWidgetItem*>(pRow);
            // A pending row reads its entry when it is first shown, so its texts come out fresh
            // without work here.
            if (pListed && pListed->isPending())
                continue;
            if (getResultData(pRow, x) && (vQsfPath.isEmpty() || vQsfPath.contains(x.m_sItemPath)))
                refreshResultItem(pRow, pRowDb);
        }
    }
    return nDbRows;
}

// --- reading ---

int QSearchResList::posOf(const QString& sDbFile) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // Compares the paths as plain strings, case and separators included, so callers must pass
        // the path in the form in which addDbItem stored it.
        if (topLevelItem(i)->data(0, Qt::UserRole).toString() == sDbFile)
            return i;
    }
    return -1;
}

QTreeWidgetItem* QSearchResList::dbItemOf(const QString& sDbFile) const
{
    const int i = sDbFile.isEmpty() ? -1 : posOf(sDbFile);
    return i < 0 ? nullptr : topLevelItem(i);
}

QTreeWidgetItem* QSearchResList::dbItemOf(const _CDbItem* pDb) const
{
    return pDb ? dbItemOf(pDb->dbFilePath()) : nullptr;
}

bool QSearchResList::isDbItem(const QTreeWidgetItem* pItem)
{
    return pItem && pItem->type() == ItemTypeDb;
}

bool QSearchResList::isResultItem(const QTreeWidgetItem* pItem)
{
    return pItem && pItem->type() == ItemTypeResult;
}

bool QSearchResList::getResultData(const QTreeWidgetItem* pRow, _CQueryResult& xOut)
{
    if (!isResultItem(pRow))
        return false;
    // A row of the list's own class gives its hit without a QVariant being made, which counts
    // because searches through the list call this for row after row. Other result items answer
    // through data.
    if (const auto* p = dynamic_cast<const _CTreeWidgetItem*>(pRow); p && p->m_bHasResult) {
        xOut = p->m_xResult;
        return true;
    }
    const QVariant v = pRow->data(0, Qt::UserRole);
    if (!v.canConvert<_CQueryResult>())
        return false;
    xOut = v.value<_CQueryResult>();
    return true;
}

bool QSearchResList::getResultData(const QTreeWidgetItem* pRow, _CQueryResult2& xOut)
{
    _CQueryResult x;
    // A hit with neither path nor name is refused here, though the overload above gives it out.
    // The database path comes from the parent, so a row outside the list has no complete result.
    if (!getResultData(pRow, x) || (x.m_sItemPath.isEmpty() && x.m_sEntryName.isEmpty()))
        return false;
    const QString sDb = pRow->parent() ? pRow->parent()->data(0, Qt::UserRole).toString() : QString();
    if (sDb.isEmpty())
        return false;
    xOut = _CQueryResult2(x.m_sItemPath, x.m_sEntryName, sDb);
    return true;
}

int QSearchResList::getCount(bool bInclDbItems) const
{
    int n = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        n += topLevelItem(i)->childCount();
    return bInclDbItems ? n + topLevelItemCount() : n;
}

bool QSearchResList::getCurrentSearchResult(_CQueryResult2& xOut) const
{
    return getResultData(currentItem(), xOut);
}

int QSearchResList::getSelectedSearchResults(std::vector<_CQueryResult2>& vOut) const
{
    int n = 0;
    _CQueryResult2 x;
    for (const QTreeWidgetItem* p : selectedItems()) {
        if (getResultData(p, x)) {
            vOut.push_back(x);
            ++n;
        }
    }
    return n;
}

int QSearchResList::getSearchResults(const _CDbItem* pDb, std::vector<_CQueryResult2>& vOut) const
{
    int n = 0;
    _CQueryResult2 x;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pDbRow = topLevelItem(i);
        if (pDb && pDbRow != dbItemOf(pDb))
            continue;
        for (int k = 0; k < pDbRow->childCount(); ++k) {
            if (getResultData(pDbRow->child(k), x)) {
                vOut.push_back(x);
                ++n;
            }
        }
    }
    return n;
}

bool QSearchResList::stepQueryResult(int nDir)
{
    QTreeWidgetItem* p = currentItem();
    if (!p)
        return false;
    // itemAbove and itemBelow go by the rows as displayed, in sorted order and without those under
    // a closed database row. Database rows are stepped over: with both open, a step up from the
    // first hit of the second database leads to the last hit of the first.
    do
        p = nDir < 0 ? itemAbove(p) : itemBelow(p);
    while (p && isDbItem(p));
    if (!p)
        return false;
    setCurrentItem(p);
    _CQueryResult x;
    return getResultData(p, x);
}

bool QSearchResList::previousQueryResult()
{
    return stepQueryResult(-1);
}

bool QSearchResList::nextQueryResult()
{
    return stepQueryResult(+1);
}

QString QSearchResList::getTooltipForResultEntry(const QTreeWidgetItem* pRow, int nColumn) const
{
    _CQueryResult2 x;
    if (!pRow || !getResultData(pRow, x))
        return QString();
    const _CDbItem* pDb = openDbOf(x.m_sDbPath);
    if (!pDb)
        return QString();
    switch (nColumn) {
    case ColTitle:
        return pDb->getTooltipForInfoItem(x.m_sItemPath, m_sHighlight);
    case ColOccurrence:
        return pDb->getTooltipForAttachment(_CLocalFile::concatenate(x.m_sItemPath, x.m_sEntryName),
                                            m_sHighlight);
    case ColModified: {
        const quint32 t = quint32(pRow->data(ColModified, Qt::UserRole).toULongLong());
        return QLocale().toString(QDateTime::fromSecsSinceEpoch(t), QLocale::LongFormat);
    }
    case ColSize: {
        const qint64 n = pRow->data(ColSize, Qt::UserRole).toLongLong();
        // Hits in the item itself have no size and get no detailed text; data then falls back on
        // the cell's "--".
        if (n < 0)
            return QString();
        return _CFileSizeScale::thousandths(n, QString()) + QLatin1Char(' ') +
               searchMsg("Info.Hint.Bytes", "Bytes");
    }
    default:
        return pRow->text(nColumn);
    }
}

void QSearchResList::updateStatusMsg()
{
    const int nTotal = getCount(false);
    const int nSel = selectedItems().size();
    QString s = searchMsg("Info.Status.QueryResults", "Query Results");
    // With two of fifteen rows selected, the English text reads "Query Results: 2 / 15"; without a
    // selection only the total is added, and an empty list shows the caption alone.
    if (nTotal > 0)
        s += nSel == 0 ? QStringLiteral(": %1").arg(nTotal)
                       : QStringLiteral(": %1 / %2").arg(nSel).arg(nTotal);
    emit statusMsgChanged(s);
}

// --- follow-ups ---

QList<QTreeWidgetItem*> QSearchResList::resultRowsOf(const QString& sDbFile) const
{
    // The pointers are collected beforehand because callers change and delete rows while they go
    // through them: a change can move a row in the sorted list, so that counting by index would
    // skip or repeat rows.
    QList<QTreeWidgetItem*> v;
    if (const QTreeWidgetItem* pDbRow = dbItemOf(sDbFile)) {
        for (int i = 0; i < pDbRow->childCount(); ++i)
            v << pDbRow->child(i);
    }
    return v;
}

void QSearchResList::storeResult(QTreeWidgetItem* pRow, const _CQueryResult& x)
{
    // A row of the list's own class keeps the hit in a member: no value is made for it.
    if (typeid(*pRow) == typeid(_CTreeWidgetItem))
        static_cast<_CTreeWidgetItem*>(pRow)->setResult(x);
    else
        pRow->setData(0, Qt::UserRole, QVariant::fromValue(x));
}

void QSearchResList::onInfoItemMoved(const QString& sDbFile, const QString& sFrom, const QString& sTo)
{
    // The closing slash makes the prefix test stop at a whole folder name: "a/b/" does not match
    // "a/bc/".
    const QString f = _CLocalFile::ensureTrailingSlash(sFrom), t = _CLocalFile::ensureTrailingSlash(sTo);
    m_pShownRows.reset();
    _CQueryResult x;
    for (QTreeWidgetItem* pRow : resultRowsOf(sDbFile)) {
        if (!getResultData(pRow, x))
            continue;
        const QString p = _CLocalFile::ensureTrailingSlash(x.m_sItemPath);
        if (!p.startsWith(f))
            continue;
        // The part below the moved folder is kept: with "a/" moved to "z/a/", the row of "a/k/"
        // becomes "z/a/" plus "k/". The moved item's own row has nothing left after the prefix and
        // takes the new path as it is.
        x.m_sItemPath = t + p.mid(f.size());
        storeResult(pRow, x);
        refreshResultItem(pRow, nullptr);
    }
}

void QSearchResList::onAttachmentMoved(const QString& sDbFile, const QString& sFnOld, const QString& sFnNew)
{
    m_pShownRows.reset();
    _CQueryResult x;
    for (QTreeWidgetItem* pRow : resultRowsOf(sDbFile)) {
        if (!getResultData(pRow, x) || x.m_sEntryName.isEmpty() ||
            !_CLocalFile::isEquivalent(_CLocalFile::concatenate(x.m_sItemPath, x.m_sEntryName), sFnOld))
            continue;
        // An empty new name stands for a removed attachment. Deleting an item takes it out of the
        // tree as well.
        if (sFnNew.isEmpty()) {
            delete pRow;
            continue;
        }
        // A new name with a slash is a full path and may put the file into another item:
        // "a/b/x.txt" gives the item path "a/b/" and the name "x.txt". Without a slash the file
        // stays in its item.
        if (sFnNew.contains(QLatin1Char('/'))) {
            x.m_sItemPath = _CLocalFile::dirOf(sFnNew, true);
            x.m_sEntryName = _CLocalFile::leafOf(sFnNew);
        } else {
            x.m_sEntryName = sFnNew;
        }
        storeResult(pRow, x);
        refreshResultItem(pRow, nullptr);
    }
}

// --- clicks, status, header ---

void QSearchResList::onItemClicked(QTreeWidgetItem* pItem, int)
{
    if (g_xOpt.m_bResultsListSingleClickToTrigger)
        onTriggerSearchResultItem(pItem);
}

void QSearchResList::onItemDoubleClicked(QTreeWidgetItem* pItem, int)
{
    onTriggerSearchResultItem(pItem);
}

void QSearchResList::onItemSelectionChanged()
{
    updateStatusMsg();
}

void QSearchResList::onTriggerSearchResultItem(QTreeWidgetItem* pItem)
{
    // Database rows do not trigger: one with hits stops here, one without fails in getResultData.
    if (!pItem || pItem->childCount() > 0)
        return;
    _CQueryResult2 x;
    if (getResultData(pItem, x))
        emit triggerSearchResultItem(x);
}

void QSearchResList::onHeaderSectionResized()
{
    QStringList v;
    for (int i = 0; i < header()->count(); ++i)
        v << QString::number(header()->sectionSize(i));
    g_xOpt.m_sResultsListColWidth = v.join(QLatin1Char(','));
}

void QSearchResList::onHeaderSectionMoved()
{
    QStringList v;
    // Goes by position from the left, each entry naming the column that stands there: "2,0,1"
    // means that column 2 comes first. The stored widths go by column number instead.
    for (int i = 0; i < header()->count(); ++i)
        v << QString::number(header()->logicalIndex(i));
    g_xOpt.m_sResultsListColPosition = v.join(QLatin1Char(','));
}

void QSearchResList::onHeaderContextMenu()
{
    QMenu xMenu(this);
    xMenu.setAttribute(Qt::WA_ShowWithoutActivating);
    // Column 0 is not offered, so the titles cannot be switched off from this menu.
    for (int i = 1; i < header()->count(); ++i) {
        QAction* p = xMenu.addAction(headerItem()->text(i));
        p->setCheckable(true);
        p->setChecked(!header()->isSectionHidden(i));
        p->setData(i);
        connect(p, &QAction::triggered, this, &QSearchResList::onToggleHeaderSection);
    }
    _CUiChoices::execMenu(&xMenu, QCursor::pos());
}

void QSearchResList::onToggleHeaderSection()
{
    const auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    const int nCol = pAction->data().toInt();
    header()->setSectionHidden(nCol, !header()->isSectionHidden(nCol));
    QStringList v;
    for (int i = 0; i < header()->count(); ++i) {
        if (header()->isSectionHidden(i))
            v << QString::number(i);
    }
    g_xOpt.m_sResultsListHiddenCols = v.join(QLatin1Char(','));
}

void QSearchResList::focusInEvent(QFocusEvent* pEvent)
{
    QTreeWidgetEx::focusInEvent(pEvent);
    g_xOpt.m_pFocusWidget = this;
    updateStatusMsg();
}

// --- drag and drop ---

QMimeData* QSearchResList::makeDragData(const QList<QTreeWidgetItem*>& vRows,
                                        QList<QPair<QString, QIcon>>& vPicture) const
{
    vPicture.clear();
    _CDbItem* pDb = _CMainWndDb::db(-1);
    if (!QMainWndBase::s_pMainWnd || !QMainWndBase::s_pMainWnd->dbView(-1) || !pDb ||
        !g_xOpt.m_bResultsListDragDrop)
        return nullptr;
    QStringList vItems, vFiles;
    QString sHtml;
    _CQueryResult2 x;
    for (const QTreeWidgetItem* pRow : vRows) {
        // Only hits of the database taken above travel: the item and file paths in the data name
        // no database, so a receiver could not tell others apart. Items that no longer exist are
        // left out.
        if (!getResultData(pRow, x) || !_CLocalFile::isEquivalent(x.m_sDbPath, pDb->dbFilePath()) ||
            !pDb->exists(x.m_sItemPath))
            continue;
        if (!vItems.contains(x.m_sItemPath))
            vItems << x.m_sItemPath;
        const QString sName = isDefNoteFn(x.m_sEntryName, true) ? QString() : x.m_sEntryName;
        if (!sName.isEmpty()) {
            const QString sFile = _CLocalFile::concatenate(x.m_sItemPath, sName);
            if (!vFiles.contains(sFile))
                vFiles << sFile;
        }
        QString sLabel = !sName.isEmpty() ? sName : pRow->text(ColTitle);
        if (sLabel.isEmpty())
            sLabel = QStringLiteral("....");
        vPicture << qMakePair(sLabel, pRow->icon(ColTitle));
        const QString sLink = pDb->makeHyperlinkOfQsfEntry(x.m_sDbPath, x.m_sItemPath, sName, sLabel, false);
        if (!sLink.isEmpty()) {
            const QString sAnchor =
                QStringLiteral("<a href='%1'>%2</a>").arg(sLink, _CHtmlUtils::encode(sLabel));
            sHtml +=
                vRows.size() >= 2 ? QStringLiteral("<div>") + sAnchor + QStringLiteral("</div>") : sAnchor;
        }
    }
    if (vItems.isEmpty())
        return nullptr;
    // Hands a new object to the caller, who must pass it on or delete it; performDrag gives it to
    // QDrag, which owns it from then on.
    auto* pData = new QMimeData;
    pData->setData(c_sMimeInfoItems, vItems.join(QLatin1Char('\n')).toUtf8());
    if (!sHtml.isEmpty())
        pData->setHtml(sHtml);
    if (!vFiles.isEmpty())
        pData->setData(c_sMimeAttachments, vFiles.join(QLatin1Char('\n')).toUtf8());
    return pData;
}

void QSearchResList::performDrag()
{
    QList<QPair<QString, QIcon>> vPicture;
    QMimeData* pData = makeDragData(m_vDragItems, vPicture);
    if (!pData)
        return;
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(pData);
    pDrag->setPixmap(_CStandardPixmapMaker::makeItemsImg(
        vPicture, font(),
        searchMsg("Info.Hint.InfoItemsToDrag", "Info items:") + QString::number(m_vDragItems.size()),
        iconSize(), 10, 0.7));
    pDrag->setHotSpot(QPoint(0, 0));
    qDebug().noquote() << "SearchResults/DragStart/MimeTypes:" << formatsText(pData);
    _CUiChoices::execDrag(pDrag, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

void QSearchResList::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (hasOurFormat(pData))
        pEvent->acceptProposedAction();
    if (pData && !pData->hasFormat(QStringLiteral("application/x-qt-mime-type-name")))
        qDebug().noquote() << "SearchResults/DragEnter/MimeTypes:" << formatsText(pData);
    QTreeWidgetEx::dragEnterEvent(pEvent);
}

void QSearchResList::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // The base handler runs first and may ignore the event; accepting afterwards overrides its
    // answer for the three formats known here.
    QTreeWidgetEx::dragMoveEvent(pEvent);
    if (hasOurFormat(pEvent->mimeData())) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
}

void QSearchResList::dropEvent(QDropEvent* pEvent)
{
    stopAutoScrolling();
    const QMimeData* pData = pEvent->mimeData();
    const bool bFiles = pData && pData->hasFormat(c_sMimeAttachments);
    // When a drag carries both formats, as makeDragData builds for hits in files, the attachments
    // are read and the item paths are not.
    if (pData && (bFiles || pData->hasFormat(c_sMimeInfoItems))) {
        if (const _CDbItem* pDb = _CMainWndDb::db(-1)) {
            const QStringList vLines =
                QString::fromUtf8(pData->data(bFiles ? c_sMimeAttachments : c_sMimeInfoItems))
                    .split(QLatin1Char('\n'));
            // Each line goes through the single-hit listOut, so an entry that is already listed is
            // not added twice.
            for (const QString& s : vLines) {
                if (s.isEmpty())
                    continue;
                // Item paths end with "/", as every row's does.
                if (bFiles)
                    listOut(pDb, _CQueryResult(_CLocalFile::dirOf(s, true), _CLocalFile::leafOf(s)));
                else
                    listOut(pDb, _CQueryResult(_CLocalFile::ensureTrailingSlash(s), QString()));
            }
            pEvent->acceptProposedAction();
        }
    } else if (pData && pData->hasFormat(c_sMimeQueryItem)) {
        QList<QPair<_TQueryID, QString>> vSearches;
        if (parseQueryItemDragData(pData->data(c_sMimeQueryItem), vSearches)) {
            // Searches are not run here; each goes out as a signal with its id and database path,
            // and the pane passes it on unless it is updating.
            for (const auto& x : vSearches)
                emit dragDropSearch(x.first, x.second);
            pEvent->acceptProposedAction();
        }
    }
    QTreeWidgetEx::dropEvent(pEvent);
}
