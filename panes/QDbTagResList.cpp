// The tag result list: construction, the four listings and their repetition, filling
// rows, sorting, tooltips, the status text and opening items.
#include "panes/QDbTagResList.h"

#include "core/DateTimeSmart.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/ItemListHeader.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "widgets/CalendarItem.h"
#include "widgets/ProgressIndicator.h"

#include <QAction>
#include <QDebug>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLocale>

#include <set>

using namespace item_panes;

namespace {

// Runs a flat, sortable list of info items from one database. A load method stores its argument,
// lets beginListing record the kind and empty the rows, then passes the paths it found to
// appendItem, where refreshItem fills the columns. reloadItems repeats the last listing from the
// stored kind and argument. The path in column 0 under Qt::UserRole is a row's identity: finding,
// refreshing, tooltips and opening go through it. Column widths, order and visibility are restored
// from g_xOpt by the constructor and written back when the header changes.
void registerTagResMetaTypes()
{
    // The initialiser of a function static runs once, on the first call, so later lists skip this
    // registration.
    static const bool s_bDone = [] {
        qRegisterMetaType<QDbTagResList::_CItemData>("QDbTagResList::_CItemData");
        return true;
    }();
    Q_UNUSED(s_bDone);
    // the period travels in queued signals of the calendar pane too
    _CCalendarPeriod::registerMetaType();
}

// The period as the listing's log line names it (system locale).
QString loggedPeriodText(const _CCalendarPeriod& x)
{
    const QLocale xLocale = QLocale::system();
    // A period of one day is written with its single date, a longer one as "[first ~ last]".
    if (x.m_dFirst == x.m_dLast)
        return QStringLiteral("[%1]").arg(xLocale.toString(x.m_dFirst, QLocale::ShortFormat));
    return QStringLiteral("[%1 ~ %2]")
        .arg(xLocale.toString(x.m_dFirst, QLocale::ShortFormat),
             xLocale.toString(x.m_dLast, QLocale::ShortFormat));
}
} // namespace

// ---- rows ----

QVariant QDbTagResList::_CTreeWidgetItem::data(int nColumn, int nRole) const
{
    if (nRole != Qt::ToolTipRole)
        return _CTreeWidgetItemBase::data(nColumn, nRole);
    QString s;
    // The detailed text describes the whole item and so belongs to the title; other columns repeat
    // their cell text, which helps when a cell is cut off.
    if (nColumn == ColTitle && g_xOpt.m_bResultsListTooltipDetailed) {
        if (auto* pList = qobject_cast<QDbTagResList*>(treeWidget()))
            s = pList->getTooltipForResultEntry(this);
    }
    if (s.isEmpty())
        s = plainTooltip(_CTreeWidgetItemBase::data(nColumn, Qt::DisplayRole).toString());
    return s.isEmpty() ? QVariant() : QVariant(s);
}

bool QDbTagResList::_CTreeWidgetItem::operator<(const QTreeWidgetItem& xOther) const
{
    const int nCol = treeWidget() ? treeWidget()->sortColumn() : 0;
    // Compares the stored times, since the smart date text in the cell need not sort by time.
    if (nCol == ColDate)
        return data(ColDate, Qt::UserRole).toDateTime() < xOther.data(ColDate, Qt::UserRole).toDateTime();
    if (nCol == ColLabels) {
        // Joins the labels with the separator that the cell shows, so the order matches what the
        // user reads.
        const QString sSep = QStringLiteral("; ");
        return bytewiseLess(data(ColLabels, Qt::UserRole).toStringList().join(sSep),
                            xOther.data(ColLabels, Qt::UserRole).toStringList().join(sSep));
    }
    return bytewiseLess(text(nCol), xOther.text(nCol));
}

// ---- construction ----

QDbTagResList::QDbTagResList(QWidget* pParent, _CDbItem* pDb, bool bEditable)
    : QTreeWidgetEx(pParent), m_pDb(pDb)
{
    registerTagResMetaTypes();
    // The captions are split at "|" and must follow the order of _TColumn; a translated message
    // has to keep both.
    m_sCaptions = g_xOpt.msgOf(QStringLiteral("List.Header.InfoItems"),
                               QStringLiteral("Info Item|Date Modified|Labels|Calendar|Location"));
    m_sDefWidths = QStringLiteral("200,120,250,220,400");

    setUpFlatList(*this);
    setSortingEnabled(true);
    m_bEditable = bEditable;
    m_nDblClickAction = 1;

    _CItemListHeader::setCaptions(*this, m_sCaptions.split(QLatin1Char('|')));
    _CItemListHeader::restoreWidths(*header(), m_sDefWidths, g_xOpt.m_sTagResultsListColWidth);
    _CItemListHeader::restoreOrder(*header(), g_xOpt.m_sTagResultsListColPosition);
    _CItemListHeader::restoreHidden(*header(), g_xOpt.m_sTagResultsListHiddenCols);
    // Newest items come first until the user picks another column. Sorting is already on, so rows
    // added later are sorted in.
    sortByColumn(ColDate, Qt::DescendingOrder);

    connect(this, &QTreeWidget::itemSelectionChanged, this, &QDbTagResList::onItemSelectionChanged);
    connect(this, &QTreeWidget::itemClicked, this, &QDbTagResList::onItemClicked);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &QDbTagResList::onItemDoubleClicked);
    connect(this, &QTreeWidgetEx::itemEditBegin, this, &QDbTagResList::onAboutToRenameInfoItem);
    connect(this, &QTreeWidgetEx::itemEditEnd, this, &QDbTagResList::onRenameInfoItem);
    QHeaderView* pHeader = header();
    pHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    // Connected after the widths, order and hidden columns have been restored; otherwise restoring
    // them would call these slots and write half-restored settings back to g_xOpt.
    connect(pHeader, &QHeaderView::sectionResized, this, &QDbTagResList::onHeaderSectionResized);
    connect(pHeader, &QHeaderView::sectionMoved, this, &QDbTagResList::onHeaderSectionMoved);
    connect(pHeader, &QWidget::customContextMenuRequested, this, &QDbTagResList::onHeaderContextMenu);
}

QDbTagResList::~QDbTagResList() = default;

bool QDbTagResList::isReadonly() const
{
    // A list without a database counts as read-only.
    return !m_pDb || m_pDb->isReadonly();
}

// ---- listings ----

void QDbTagResList::beginListing(_TListKind nKind)
{
    // The kind is recorded even if the listing then finds nothing, so reloadItems can try the same
    // listing again later.
    m_nKind = nKind;
    // Deletes the rows, so pointers to items from an earlier listing are no longer valid.
    clear();
}

void QDbTagResList::appendItems(const QStringList& vPaths)
{
    item_panes::_CBulkFill xFill(this);
    for (const QString& s : vPaths)
        appendItem(s);
}

void QDbTagResList::loadInfoItems(const QStringList& vQsfPaths)
{
    m_vPaths = vQsfPaths;
    beginListing(ListInfoItems);
    // An empty argument still leaves the list cleared and marked as this kind.
    if (vQsfPaths.isEmpty())
        return;
    item_panes::_CBulkFill xFill(this);
    _CProgressIndicator xProgress(QStringLiteral("List info items"), vQsfPaths.size());
    for (const QString& s : vQsfPaths) {
        (void)xProgress.stepIt(s, false); // no events run: the listing cannot be cancelled
        appendItem(s);
    }
}

void QDbTagResList::loadLabelledItems(const QString& sLabelPath)
{
    // Stored before any check, so listedLabel() names the requested label even when there is no
    // database to list from.
    m_sLabelPath = sLabelPath;
    beginListing(ListLabel);
    if (sLabelPath.isEmpty() || !m_pDb)
        return;
    _CWaitCursor xWait;
    QStringList vPaths;
    // The option for sublabels is read at each listing, so a reload after it changed can give
    // other rows for the same label.
    m_pDb->listLabelledPaths(sLabelPath, vPaths, g_xOpt.m_bNavLabelSearchSubLabels);
    qDebug().noquote() << "List labelled items:" << QStringLiteral("<%1>").arg(sLabelPath);
    appendItems(vPaths);
}

void QDbTagResList::loadThreadedItems(const QString& sThreads)
{
    m_sThreads = sThreads;
    beginListing(ListThreads);
    if (sThreads.isEmpty() || !m_pDb)
        return;
    // The string is passed on whole; splitting it into threads, if it names several, is not done
    // here.
    const QStringList vPaths = _CDbTableOps::listInfoItemsByThread(*m_pDb, sThreads);
    qDebug().noquote() << "List threaded items:" << QStringLiteral("<%1>").arg(sThreads);
    appendItems(vPaths);
}

void QDbTagResList::loadDatedItems(const QList<_CCalendarPeriod>& vPeriods)
{
    m_vPeriods = vPeriods;
    beginListing(ListPeriods);
    if (!m_pDb)
        return;
    _CWaitCursor xWait;
    // Merges the periods: an item reported for both 1 to 10 May and 5 to 15 May gets one row. The
    // set's order does not matter for display, as the list sorts by its own column.
    std::set<QString> vPaths;
    QStringList vTexts;
    for (const _CCalendarPeriod& x : vPeriods) {
        // A period with a missing end is skipped, and the others are still listed.
        if (!x.m_dFirst.isValid() || !x.m_dLast.isValid())
            continue;
        m_pDb->selectInfoItemsInPeriod(x.m_dFirst, x.m_dLast, [&vPaths](const QString& s) {
            if (!s.isEmpty())
                vPaths.insert(s);
        });
        vTexts << loggedPeriodText(x);
    }
    // Nothing found: the list stays empty and no log line is written.
    if (vPaths.empty())
        return;
    qDebug().noquote() << "List canlendar items:" << vTexts.join(QStringLiteral(", "));
    appendItems(QStringList(vPaths.begin(), vPaths.end()));
}

void QDbTagResList::reloadItems()
{
    // A list that was never filled has kind ListNone and is left as it is.
    switch (m_nKind) {
    case ListInfoItems:
        // Passes a copy, here and below: the load methods take a reference and assign to the same
        // member, so the argument must not be that member itself.
        loadInfoItems(QStringList(m_vPaths));
        break;
    case ListLabel:
        loadLabelledItems(QString(m_sLabelPath));
        break;
    case ListThreads:
        loadThreadedItems(QString(m_sThreads));
        break;
    case ListPeriods:
        loadDatedItems(QList<_CCalendarPeriod>(m_vPeriods));
        break;
    default:
        break;
    }
}

// ---- rows ----

QTreeWidgetItem* QDbTagResList::appendItem(const QString& sQsfPath)
{
    if (!m_pDb || !m_pDb->exists(sQsfPath))
        return nullptr;
    // Giving the list as parent inserts the row at once and makes the tree its owner.
    auto* pItem = new _CTreeWidgetItem(this);
    // Has to come before refreshItem, which learns from this payload which entry the row stands
    // for.
    pItem->setData(ColTitle, Qt::UserRole, QVariant::fromValue(_CItemData{sQsfPath}));
    refreshItem(pItem);
    return pItem;
}

// Gathers the values from the database first and writes to the row afterwards, so a return of
// false leaves no half-updated row.
bool QDbTagResList::refreshItem(QTreeWidgetItem* pItem)
{
    const QString sPath = pathOf(pItem);
    if (sPath.isEmpty() || !m_pDb)
        return false;
    _CDbEntry h = static_cast<const _CDbItem*>(m_pDb)->getFolder(sPath);
    if (!h)
        return false;
    QString sTitle = m_pDb->getHint(h);
    // An entry without a title still gets a visible text to click on.
    if (sTitle.isEmpty())
        sTitle = untitled();
    const QDateTime tTime = timeOfSecs(_CDbTableOps::getDisplayModifyTime(*m_pDb, sPath));
    const QString sLocation = m_pDb->getLocationText(sPath, QStringLiteral("/"));
    QStringList vLabels;
    const qint64 nId = m_pDb->idOfQsfPathReadonly(sPath);
    const _CLabelRoot* pLabels = _CDbTableOps::labels(static_cast<const _CDbItem&>(*m_pDb));
    // With an id of -1 or no label data the labels stay empty, and the row is filled in all the
    // same.
    if (nId != -1 && pLabels)
        pLabels->listLabelsOfItem(nId, vLabels);
    _CCalendarItem xCal;
    // An entry without a valid start date is treated as no calendar entry; the cell then shows
    // "--".
    const bool bCal = m_pDb->selectCalendarByInfoItem(sPath, xCal) && xCal.m_dStart.isValid();
    const QIcon xIcon = m_pDb->getItemIconSmart(sPath, true, g_xOpt.m_bNavOutlineIndicateNewItems, true);

    pItem->setText(ColTitle, sTitle);
    pItem->setIcon(ColTitle, xIcon);
    pItem->setData(ColTitle, Qt::UserRole, QVariant::fromValue(_CItemData{sPath}));
    // The whole calendar entry sits next to the path. The invalid variant matters on a refresh: it
    // removes an entry that the item no longer has.
    pItem->setData(ColTitle, Qt::UserRole + 1, bCal ? QVariant::fromValue(xCal) : QVariant());
    pItem->setText(ColDate, _CDateTimeSmart(tTime).smartString());
    // The sort key for operator<, which does not use the text of this column.
    pItem->setData(ColDate, Qt::UserRole, tTime);
    pItem->setTextAlignment(ColDate, kAlignCenter);
    pItem->setText(ColLabels, vLabels.join(QStringLiteral("; ")));
    pItem->setData(ColLabels, Qt::UserRole, vLabels);
    pItem->setText(ColCalendar, bCal ? xCal.displayText() : QStringLiteral("--"));
    pItem->setData(ColCalendar, Qt::UserRole, bCal ? xCal.m_dStart : QDate());
    pItem->setText(ColLocation, sLocation);
    return true;
}

void QDbTagResList::refreshItems()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        refreshItem(topLevelItem(i));
}

void QDbTagResList::refreshItems(const QStringList& vQsfPaths)
{
    // Paths that have no row are passed over, so callers may hand in changed items that this list
    // does not show.
    for (const QString& s : vQsfPaths) {
        if (QTreeWidgetItem* p = itemOf(s))
            refreshItem(p);
    }
}

QString QDbTagResList::pathOf(const QTreeWidgetItem* pItem) const
{
    // A null row gives an empty path, which the callers take as "no item".
    return pItem ? pItem->data(ColTitle, Qt::UserRole).value<_CItemData>().sQsfPath : QString();
}

// Searches the rows from the top and compares with isEquivalent rather than letter by letter. The
// cost grows with the number of rows, and refreshItems repeats the search for each path.
QTreeWidgetItem* QDbTagResList::itemOf(const QString& sQsfPath) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* p = topLevelItem(i);
        if (_CLocalFile::isEquivalent(pathOf(p), sQsfPath))
            return p;
    }
    return nullptr;
}

QString QDbTagResList::curInfoItem() const
{
    // The current row, which need not be part of the selection.
    return pathOf(currentItem());
}

int QDbTagResList::getSelectedInfoItems(QStringList& vPaths) const
{
    for (QTreeWidgetItem* p : selectedItems())
        vPaths << pathOf(p);
    return vPaths.size();
}

QTreeWidgetItem* QDbTagResList::takeItem(QTreeWidgetItem* pItem)
{
    // A null row or one that is not at the top level of this list gives -1, and nothing is
    // removed. This is also how an unknown path ends in the overload below.
    const int i = pItem ? indexOfTopLevelItem(pItem) : -1;
    return i >= 0 ? takeTopLevelItem(i) : nullptr;
}

QTreeWidgetItem* QDbTagResList::takeItem(const QString& sQsfPath)
{
    return takeItem(itemOf(sQsfPath));
}

QString QDbTagResList::getTooltipForResultEntry(const QTreeWidgetItem* pItem) const
{
    const QString sPath = pathOf(pItem);
    // The empty result makes data() show the title text instead.
    if (sPath.isEmpty() || !m_pDb)
        return QString();
    return m_pDb->getTooltipForInfoItem(sPath, QString());
}

void QDbTagResList::updateStatusMsg()
{
    // Sends the number of rows and the number selected. The load methods do not call this; it runs
    // on a selection change, on focus, or when a caller asks.
    emit statusMsgChanged(
        countStatus(g_xOpt.msgOf(QStringLiteral("Info.Status.TaggedItems"), QStringLiteral("Tagged Items")),
                    topLevelItemCount(), selectedItems().size()));
}

// ---- notifications ----

void QDbTagResList::onItemSelectionChanged()
{
    updateStatusMsg();
}

void QDbTagResList::onItemClicked(QTreeWidgetItem* pItem, int)
{
    if (g_xOpt.m_bResultsListSingleClickToTrigger)
        onTriggerTagResultItem(pItem);
}

void QDbTagResList::onItemDoubleClicked(QTreeWidgetItem* pItem, int)
{
    onTriggerTagResultItem(pItem);
}

void QDbTagResList::onTriggerTagResultItem(QTreeWidgetItem* pItem)
{
    const QString sPath = pathOf(pItem);
    // The list opens nothing itself; it announces the path, and a row without one stays silent.
    if (!sPath.isEmpty())
        emit itemTrigger(sPath);
}

void QDbTagResList::focusInEvent(QFocusEvent* pEvent)
{
    QTreeWidgetEx::focusInEvent(pEvent);
    // Puts this list's counts back when the focus returns, as the receiver may have shown another
    // message meanwhile.
    updateStatusMsg();
}

// ---- header ----

void QDbTagResList::onHeaderSectionResized()
{
    // Stores the widths of the whole header on each resize step, in the form that the constructor
    // passes to restoreWidths.
    g_xOpt.m_sTagResultsListColWidth = _CItemListHeader::widthsOf(*header());
}

void QDbTagResList::onHeaderSectionMoved()
{
    g_xOpt.m_sTagResultsListColPosition = _CItemListHeader::positionsOf(*header());
}

void QDbTagResList::onHeaderContextMenu()
{
    // The slot is named as a string, so it must remain a declared slot without arguments; the
    // compiler does not check this.
    _CItemListHeader::execColumnsMenu(*this, this, SLOT(onToggleHeaderSection()));
}

void QDbTagResList::onToggleHeaderSection()
{
    // sender() is the menu action whose signal led here, so this works as a slot and not as a
    // plain call. The hidden columns are saved just when toggleSection reports success.
    if (_CItemListHeader::toggleSection(*header(), qobject_cast<QAction*>(sender())))
        g_xOpt.m_sTagResultsListHiddenCols = _CItemListHeader::hiddenOf(*header());
}
