// The database overview: fixed property rows filled from the database, the storage
// library and the files on disk, and the storage statistics rebuilt on every load.
#include "panes/QDbOverviewList.h"

#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"
#include "core/LocalFile.h"
#include "core/QLibraryEx.h"
#include "model/CalendarItems.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/IndexEngine.h"
#include "model/LabelRoot.h"
#include "settings/AppSettings.h"
#include "settings/UiIcons.h"
#include "widgets/QStyledItemDelegateTreeWidget.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>

namespace {
// These indexes match the order of the header captions "Item/Name|Value|Remark" and of the default
// widths, so the three must be changed together.
enum { ColName = 0, ColValue = 1, ColRemark = 2 };

// Text comes from the settings by key, with the built-in English default handed along. Both
// strings are read as Latin-1, so a key or default written here must stay within that character
// set.
QString msg(const char* pszKey, const char* pszDefault)
{
    return g_xOpt.msgOf(QLatin1String(pszKey), QLatin1String(pszDefault));
}

QString overviewSizeText(qint64 n)
{
    return _CFileSizeScale(n, QString(), true)._format();
}

// The path with its extension in lower case.
QString lowerExt(const QString& sPath)
{
    // A path without an extension goes back unchanged. Otherwise just the extension is rewritten,
    // for example "Storage.DLL" is shown as "Storage.dll", while the case of folders and base name
    // is kept.
    const QString sExt = _CLocalFile::extOf(sPath, false);
    return sExt.isEmpty() ? sPath : _CLocalFile::changeExtension(sPath, sExt.toLower());
}
} // namespace

// Each name is both the key passed to getStatInfo and the text shown in the first column. A name
// containing "SizeOf" also gets a readable size in the remark column, so the spelling matters.
// loadOverview asks for several of these statistics by its own literals; a renamed key has to be
// changed there as well.
const QStringList& QDbOverviewList::statisticKeys()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QStringList s_v = {
        QStringLiteral("nSizeOfStorageHeader"),
        QStringLiteral("nPosOfDataStart"),
        QStringLiteral("nPosOfDataEnd"),
        QStringLiteral("nSizeOfRecycleTable"),
        QStringLiteral("nCountOfDataExtents"),
        QStringLiteral("nSizeOfDataExtents"),
        QStringLiteral("nCountOfSuperBlocks"),
        QStringLiteral("nSizeOfSuperBlocks"),
        QStringLiteral("nSuperBlockSpacing"),
        QStringLiteral("bWriteExtentTag"),
        QStringLiteral("bWriteSuperBlock"),
        QStringLiteral("bPackTableData"),
        QStringLiteral("bWipeTrashData"),
        QStringLiteral("nDigestOfAuthKey"),
        QStringLiteral("nCountOfFiles"),
        QStringLiteral("nCountOfFolders"),
        QStringLiteral("nSizeOfFiles"),
        QStringLiteral("nSizeOfFilesPacked"),
        QStringLiteral("nSizeOfFolders"),
        QStringLiteral("nSizeOfFoldersPacked"),
        QStringLiteral("nCountOfRecycleProtected"),
        QStringLiteral("nSizeOfRecycleProtected"),
        QStringLiteral("nCountOfRecycleRealloc"),
        QStringLiteral("nSizeOfRecycleRealloc"),
        QStringLiteral("nCountOfRecycleRewrite"),
        QStringLiteral("nSizeOfRecycleRewrite"),
    };
    return s_v;
}

QDbOverviewList::QDbOverviewList(QWidget* pParent, _CDbItem* pDb) : QTreeWidgetEx(pParent), m_pDb(pDb)
{
    // Focus arrives by click, tab or wheel, and each time focusInEvent puts this list's message in
    // the status line.
    setFocusPolicy(Qt::WheelFocus);
    setMinimumWidth(50);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    // With this policy Qt emits customContextMenuRequested and leaves building the menu to whoever
    // is connected.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAlternatingRowColors(false);
    setAcceptDrops(false);
    setHeaderHidden(false);
    const int nSide = _CDbItem::itemIconSize();
    setIconSize(QSize(nSide, nSide));
    setItemDelegate(new QStyledItemDelegateTreeWidget);
    // setItemDelegate does not take ownership. Making the list the parent lets the delegate be
    // deleted together with it.
    itemDelegate()->setParent(this);
    showLines(true);

    const QStringList vCaptions =
        msg("List.Header.Overview", "Item/Name|Value|Remark").split(QLatin1Char('|'));
    // The column count follows the caption text, which may come from a translation. The width loop
    // below stops at the shorter of the two lists, so a caption more or less does not index past
    // the end.
    setColumnCount(vCaptions.size());
    setHeaderLabels(vCaptions);
    const QStringList vWidths = QStringLiteral("180,180,250").split(QLatin1Char(','));
    for (int i = 0; i < vWidths.size() && i < columnCount(); ++i)
        header()->resizeSection(i, vWidths.at(i).toInt());

    // Groups and rows appear in the order of these calls. The item pointers are kept because
    // loadOverview writes its values straight into them; the rows themselves belong to the tree.
    m_pGrpDatabase = addGroup("Info.Overview.Database", "Database", "Overview.Item.Database");
    m_pDbFile = addValue(m_pGrpDatabase, "Info.Overview.DbFile", "Database File");
    m_pIndexFile = addValue(m_pGrpDatabase, "Info.Overview.IndexFile", "Index File");
    m_pGrpAttributes = addGroup("Info.Overview.Attributes", "Attributes", "Overview.Item.Attributes");
    m_pOpenMode = addValue(m_pGrpAttributes, "Info.Overview.OpenMode", "Open Mode");
    m_pSecurity = addValue(m_pGrpAttributes, "Info.Overview.Security", "Security");
    m_pCompression = addValue(m_pGrpAttributes, "Info.Overview.Compression", "Compression");
    m_pEncoding = addValue(m_pGrpAttributes, "Info.Overview.Encoding", "Encoding");
    m_pGrpStorage = addGroup("Info.Overview.Storage", "Storage", "Overview.Item.Storage");
    m_pBlocks = addValue(m_pGrpStorage, "Info.Overview.Blocks", "Data Blocks");
    m_pDataSize = addValue(m_pGrpStorage, "Info.Overview.DataSize", "Data Size");
    m_pStorageSize = addValue(m_pGrpStorage, "Info.Overview.StorageSize", "Storage Size");
    m_pFragmentSize = addValue(m_pGrpStorage, "Info.Overview.FragmentSize", "Fragment Size");
    m_pGrpEntries = addGroup("Info.Overview.Entries", "Entries", "Overview.Item.Entries");
    m_pInfoItems = addValue(m_pGrpEntries, "Info.Overview.InfoItems", "Info Items (Loaded)");
    m_pLabelItems = addValue(m_pGrpEntries, "Info.Overview.LabelItems", "Label Items");
    m_pItemLinks = addValue(m_pGrpEntries, "Info.Overview.ItemLinks", "Item Links");
    m_pSymLinks = addValue(m_pGrpEntries, "Info.Overview.SymLinks", "Symbolic Links");
    m_pCalendarItems = addValue(m_pGrpEntries, "Info.Overview.CalendarItems", "Calendar Items");
    m_pBookmarkItems = addValue(m_pGrpEntries, "Info.Overview.BookmarkItems", "Bookmark Items");
    m_pGrpModules = addGroup("Info.Overview.Modules", "Modules", "Overview.Item.Modules");
    m_pQsfDll = addValue(m_pGrpModules, "Info.Overview.QSFDLL", "Storage");
    m_pIndexer = addValue(m_pGrpModules, "Info.Overview.Indexer", "Indexer");
    m_pGrpStatistics = addGroup("Info.Overview.Statistics", "Statistics", "Overview.Item.Statistics");
    // The option decides just the initial state. The statistics rows are filled on every load even
    // while the group is hidden, so showDetail can reveal them without loading again.
    m_pGrpStatistics->setHidden(!g_xOpt.m_bNavOverviewShowStgStats);
    expandAll();
}

QDbOverviewList::~QDbOverviewList() = default;

QTreeWidgetItem* QDbOverviewList::addGroup(const char* pszKey, const char* pszDefault, const char* pszIconKey)
{
    // Constructing the item with the tree as parent inserts it at once. That has to come first,
    // because spanning and expanding act through the view and do nothing on an item outside a
    // tree.
    auto* p = new QTreeWidgetEx::_CTreeWidgetItemBase(this);
    p->setText(ColName, msg(pszKey, pszDefault));
    p->setFirstColumnSpanned(true);
    // A heading cannot be selected, which also keeps it out of the lines built by
    // getSelectedOverviewItems.
    p->setFlags(p->flags() & ~Qt::ItemIsSelectable);
    if (g_xOpt.m_bNavOverviewShowIcons) {
        const int n = g_xOpt.m_nAppUIIconSizeCommon;
        p->setIcon(ColName, _CUiIcons::iconByKey(g_xOpt, QLatin1String(pszIconKey), QSize(n, n)));
    }
    p->setExpanded(true);
    return p;
}

QTreeWidgetItem* QDbOverviewList::addValue(QTreeWidgetItem* pGroup, const char* pszKey,
                                           const char* pszDefault)
{
    auto* p = new QTreeWidgetEx::_CTreeWidgetItemBase(pGroup, QTreeWidgetItem::Type);
    p->setText(ColName, msg(pszKey, pszDefault));
    return p;
}

void QDbOverviewList::setCell(QTreeWidgetItem* pItem, int nCol, const QString& sText)
{
    // The tooltip repeats the full text, so a value cut off by a narrow column can still be read.
    pItem->setText(nCol, sText);
    pItem->setToolTip(nCol, sText);
}

void QDbOverviewList::setFileRow(QTreeWidgetItem* pItem, const QString& sPath)
{
    // An empty path leaves the cells as they are, blank if nothing was written before.
    // loadOverview relies on this for a library that is not loaded.
    if (sPath.isEmpty())
        return;
    // The cell shows the bare file name and the tooltip the whole path, which is why setCell, with
    // its single text for both, is not used here.
    pItem->setText(ColValue, _CLocalFile::leafOf(sPath));
    pItem->setToolTip(ColValue, sPath);
    const QFileInfo xInfo(sPath);
    // isFile is false for a missing file and also for a folder. The name stays visible in both
    // cases and the remark says "N/A".
    if (!xInfo.isFile()) {
        setCell(pItem, ColRemark, QStringLiteral("N/A"));
        return;
    }
    // All three texts go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a file name containing something like "%3" could itself be taken for a
    // marker.
    setCell(pItem, ColRemark,
            QStringLiteral("%1, %2 ( %3 )")
                .arg(_CDateTimeSmart(xInfo.lastModified()).smartString(),
                     _CFileSizeScale(xInfo.size(), QStringLiteral("-- Byte"), true)._format(), sPath));
}

void QDbOverviewList::setSizeRow(QTreeWidgetItem* pItem, qint64 nSize)
{
    // The exact number goes into the value column and the scaled form into the remark, so rounding
    // in the latter loses nothing.
    setCell(pItem, ColValue, QString::number(nSize));
    setCell(pItem, ColRemark, overviewSizeText(nSize));
}

void QDbOverviewList::loadOverview()
{
    // Without a database the rows keep their captions and blank values. This check also covers
    // loadStatistics, which is called from here and uses m_pDb without testing it.
    if (!m_pDb)
        return;
    setFileRow(m_pDbFile, m_pDb->dbFilePath());
    setFileRow(m_pIndexFile, m_pDb->makeIndexFileName());

    setCell(m_pOpenMode, ColValue,
            m_pDb->isReadonly() ? msg("Info.Overview.Readonly", "Readonly")
                                : msg("Info.Overview.Writable", "Read/Write"));
    const quint32 nDigest = m_pDb->defaultAuthDigest();
    const int nAlgorithm = m_pDb->defaultEncryptAlgorithm();
    // "N/A" remains unless the digest is non-zero and the algorithm is 1 or 127. For example,
    // digest 0 with algorithm 127 still shows "N/A", as does a non-zero digest with some other
    // algorithm.
    QString sSecurity = msg("Info.Overview.NoAuth", "N/A");
    // Algorithm 1 is XOR scrambling of the contents, not encryption.
    if (nDigest != 0 && nAlgorithm == 1)
        sSecurity = msg("Info.Overview.Encryption", "Scrambled (XOR)");
    else if (nDigest != 0 && nAlgorithm == 127)
        sSecurity = msg("Info.Overview.PasswdAuth", "Authentication");
    setCell(m_pSecurity, ColValue, sSecurity);
    setCell(m_pCompression, ColValue, QStringLiteral("ZLIB/%1").arg(m_pDb->defaultCompressLevel()));
    setCell(m_pEncoding, ColValue, m_pDb->isUtf8Paths() ? QStringLiteral("UTF-8") : QStringLiteral("ANSI"));

    // Passes -1 as the second argument, as loadStatistics does, so both places ask for a statistic
    // in the same way.
    auto stat = [this](const char* pszKey) { return m_pDb->getStatInfo(QLatin1String(pszKey), -1); };
    setCell(m_pBlocks, ColValue, QString::number(stat("nCountOfDataExtents")));
    const qint64 nDataEnd = stat("nPosOfDataEnd");
    setSizeRow(m_pStorageSize, nDataEnd);
    setSizeRow(m_pDataSize, stat("nSizeOfFilesPacked") + stat("nSizeOfFoldersPacked"));
    // Fragments are the protected plus the reallocatable recycle space; the rewrite share is not
    // counted. With 2000 and 3000 bytes and a data end of 200000, the share is 5000 * 100.0 /
    // 200000 = 2.5, shown as "5000 (2.5%)". The factor 100.0 makes the calculation floating point,
    // so small shares are not cut to zero, and the result is given with two significant digits.
    const qint64 nFragments = stat("nSizeOfRecycleProtected") + stat("nSizeOfRecycleRealloc");
    // Without a data end there is no share to give.
    const QString sShare = nDataEnd > 0
                               ? QString::number(nFragments * 100.0 / nDataEnd, 'g', 2) + QLatin1Char('%')
                               : QStringLiteral("--");
    setCell(m_pFragmentSize, ColValue, QStringLiteral("%1 (%2)").arg(nFragments).arg(sShare));
    setCell(m_pFragmentSize, ColRemark, overviewSizeText(nFragments));

    // Either pointer may be null; the label and calendar rows then show 0.
    const _CLabelRoot* pLabels = _CDbTableOps::labels(static_cast<const _CDbItem&>(*m_pDb));
    const _CCalendarItems* pCalendar = _CDbTableOps::calendar(static_cast<const _CDbItem&>(*m_pDb));
    setCell(m_pInfoItems, ColValue, QString::number(m_pDb->m_nInfoItems));
    setCell(m_pLabelItems, ColValue, QString::number(pLabels ? pLabels->countOfLabels() : 0));
    setCell(m_pItemLinks, ColValue, QString::number(m_pDb->m_xItemLinks.count()));
    setCell(m_pSymLinks, ColValue, QString::number(m_pDb->m_xSymLinks.count()));
    setCell(m_pCalendarItems, ColValue, QString::number(pCalendar ? pCalendar->m_vItems.size() : 0));
    setCell(m_pBookmarkItems, ColValue, QString::number(m_pDb->countOfBookmarks()));

    setFileRow(m_pQsfDll, g_xQsfDll.isLoaded() ? lowerExt(g_xQsfDll.path()) : QString());
    // the engine answers "N/A" rather than a path while no indexer is loaded: the row stays empty
    const QString sIndexer = g_xIndexEngine.pathToIndexer();
    // isAbsolute judges the text alone and does not look at the disk. An indexer whose file has
    // gone therefore still shows its name, with "N/A" from setFileRow as the remark.
    setFileRow(m_pIndexer, QFileInfo(sIndexer).isAbsolute() ? lowerExt(sIndexer) : QString());

    loadStatistics();
}

void QDbOverviewList::loadStatistics()
{
    // takeChildren detaches the rows and hands them to the caller, so they must be deleted here.
    // Without this step each reload would add a second set below the first.
    for (QTreeWidgetItem* p : m_pGrpStatistics->takeChildren())
        delete p;
    for (const QString& sKey : statisticKeys()) {
        const qint64 n = m_pDb->getStatInfo(sKey, -1);
        auto* p = new QTreeWidgetEx::_CTreeWidgetItemBase(m_pGrpStatistics, QTreeWidgetItem::Type);
        p->setText(ColName, sKey);
        p->setText(ColValue, QString::number(n));
        // The match ignores case because the keys spell it "SizeOf". With a value of 2048,
        // "nSizeOfFiles" gets a size text and "nCountOfFiles" does not; zero and negative values
        // leave the remark blank.
        if (n > 0 && sKey.contains(QLatin1String("sizeOf"), Qt::CaseInsensitive))
            p->setText(ColRemark, overviewSizeText(n));
    }
}

void QDbOverviewList::showDetail(bool bShow)
{
    m_pGrpStatistics->setHidden(!bShow);
}

bool QDbOverviewList::isDetailShown() const
{
    // Reads the hidden flag of the group row itself, so the answer does not depend on whether the
    // list is on screen.
    return !m_pGrpStatistics->isHidden();
}

int QDbOverviewList::getSelectedOverviewItems(QStringList& vLines) const
{
    int n = 0;
    // Rows come in the order the selection reports them, which need not be their order on screen.
    // Existing entries of vLines are kept and not counted.
    for (QTreeWidgetItem* p : selectedItems()) {
        QStringList vCells;
        // Blank cells are joined too, so each line has the same number of tabs. With three
        // columns, a row without a remark ends in a tab.
        for (int i = 0; i < columnCount(); ++i)
            vCells << p->text(i);
        vLines << vCells.join(QLatin1Char('\t'));
        ++n;
    }
    return n;
}

void QDbOverviewList::updateStatusMsg()
{
    emit statusMsgChanged(msg("Info.Status.Overview", "Overview Info"));
}

void QDbOverviewList::focusInEvent(QFocusEvent* pEvent)
{
    // The base class handles the event first, so its own focus handling is complete before
    // listeners hear of the new status text.
    QTreeWidgetEx::focusInEvent(pEvent);
    updateStatusMsg();
}
