// The attachment list: construction, loading and filling rows, sorting, tooltips, the
// status text and the header handlers.
#include "panes/QDbAttachmentList.h"

#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "panes/ItemListHeader.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"

#include <QAction>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>

#include <vector>

using namespace item_panes;

namespace {
// Fills the attachment rows from the database and keeps them sortable. reloadItems stores each
// file name as user data in ColName and passes the row to updateRow, which reads the entry and
// writes texts, icon and raw values. That stored name is the key of a row: pathOf, itemOf and the
// selection helpers read it, not the visible text. Sizes, dates and ratios also keep their raw
// value under Qt::UserRole, which sorting and tooltips use. The header handlers save the column
// layout in g_xOpt, from where the constructor restores it.
const QString kDefWidths = QStringLiteral("200,80,120,200,80,80,200");
constexpr int kAlignRight = Qt::AlignRight | Qt::AlignVCenter; // 130

QString attachSizeText(qint64 n)
{
    return _CFileSizeScale(n, QStringLiteral("-"), true)._format();
}
} // namespace

// ---- rows ----

QVariant QDbAttachmentList::_CTreeWidgetItem::data(int nColumn, int nRole) const
{
    // Only tooltips are computed here, on demand; other roles, including the raw values for
    // sorting, come from the stored data.
    if (nRole != Qt::ToolTipRole)
        return _CTreeWidgetItemBase::data(nColumn, nRole);
    auto* pList = qobject_cast<QDbAttachmentList*>(treeWidget());
    // A row that is not inside an attachment list has no one to ask for details, so it shows no
    // tooltip.
    if (!pList)
        return QVariant();
    QString s;
    if (g_xOpt.m_bRelationAttachmentTooltipDetailed)
        s = pList->getTooltipForAttachment(this, nColumn);
    // The fallback also serves when the detailed lookup finds nothing, for example because the
    // file has left the database.
    if (s.isEmpty())
        s = plainTooltip(_CTreeWidgetItemBase::data(nColumn, Qt::DisplayRole).toString());
    // An invalid QVariant tells the view that there is no tooltip at all.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Compares raw values for numbers and dates, since their texts would order wrongly: as text,
// "1000" comes before "900". The raw values are those that updateRow stores, so a row it has not
// filled compares as zero or as an invalid date.
bool QDbAttachmentList::_CTreeWidgetItem::operator<(const QTreeWidgetItem& xOther) const
{
    // A row outside a tree has no sort column and falls back to the name.
    const int nCol = treeWidget() ? treeWidget()->sortColumn() : 0;
    switch (nCol) {
    case ColSize:
    case ColPacked:
        return data(nCol, Qt::UserRole).toLongLong() < xOther.data(nCol, Qt::UserRole).toLongLong();
    case ColDate:
        return data(nCol, Qt::UserRole).toDateTime() < xOther.data(nCol, Qt::UserRole).toDateTime();
    case ColRatio:
        return data(nCol, Qt::UserRole).toDouble() < xOther.data(nCol, Qt::UserRole).toDouble();
    default:
        return bytewiseLess(text(nCol), xOther.text(nCol));
    }
}

// ---- construction ----

QDbAttachmentList::QDbAttachmentList(QWidget* pParent, _CDbItem* pDb, bool bInclTrashed, bool bModifiable)
    : QTreeWidgetEx(pParent), m_pDb(pDb), m_bInclTrashed(bInclTrashed)
{
    // Seven captions in the order of _TColumn, separated by bars. A translated text must keep the
    // same number and order, or captions and cell contents no longer match.
    m_sCaptions = g_xOpt.msgOf(QStringLiteral("List.Header.Attachments"),
                               QStringLiteral("File Name|Size|Date Modified|Comment|Packed|Ratio|File Type"));
    // One width for each column, from ColName to ColType.
    m_sDefWidths = kDefWidths;

    setUpFlatList(*this);
    m_bEditable = bModifiable;

    // Captions come first, because widths, order and hidden state apply to header sections that
    // must already exist.
    _CItemListHeader::setCaptions(*this, m_sCaptions.split(QLatin1Char('|')));
    _CItemListHeader::restoreWidths(*header(), m_sDefWidths, g_xOpt.m_sRelationAttachmentColWidth);
    _CItemListHeader::restoreOrder(*header(), g_xOpt.m_sRelationAttachmentColPosition);
    _CItemListHeader::restoreHidden(*header(), g_xOpt.m_sRelationAttachmentHiddenCols);

    // The signals are named through QTreeWidget because this class declares its own
    // itemDoubleClicked and itemPressed, which carry a path and hide the inherited ones.
    connect(this, &QTreeWidget::itemDoubleClicked, this, &QDbAttachmentList::onItemDoubleClicked);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &QDbAttachmentList::onItemSelectionChanged);
    connect(this, &QTreeWidget::itemPressed, this, &QDbAttachmentList::onItemPressed);
    connect(this, &QTreeWidgetEx::itemEditBegin, this, &QDbAttachmentList::onAboutToRenameAttachment);
    connect(this, &QTreeWidgetEx::itemEditEnd, this, &QDbAttachmentList::onRenameAttachment);
    QHeaderView* pHeader = header();
    // QHeaderView reports section clicks only when sections are clickable, and asks for a menu by
    // signal only under the custom policy set next.
    pHeader->setSectionsClickable(true);
    pHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pHeader, &QHeaderView::sectionClicked, this, &QDbAttachmentList::onHeaderSectionClicked);
    connect(pHeader, &QHeaderView::sectionDoubleClicked, this,
            &QDbAttachmentList::onHeaderSectionDoubleClicked);
    // Connected after the layout was restored, so that restoring does not call the handlers and
    // write a half-restored layout back to the settings.
    connect(pHeader, &QHeaderView::sectionResized, this, &QDbAttachmentList::onHeaderSectionResized);
    connect(pHeader, &QHeaderView::sectionMoved, this, &QDbAttachmentList::onHeaderSectionMoved);
    connect(pHeader, &QWidget::customContextMenuRequested, this, &QDbAttachmentList::onHeaderContextMenu);
}

QDbAttachmentList::~QDbAttachmentList() = default;

bool QDbAttachmentList::isReadonly() const
{
    // A missing database counts as read-only, so the editing methods that test this refuse without
    // a null check of their own.
    return !m_pDb || m_pDb->isReadonly();
}

// ---- loading and filling ----

void QDbAttachmentList::reloadItems(bool bShowDefNote)
{
    // Deletes all rows, so item pointers kept from before the call are no longer valid.
    clear();
    // With no item folder, no database or a vanished path, the list simply stays empty.
    if (m_sQsfPath.isEmpty() || !m_pDb || !m_pDb->exists(m_sQsfPath)) {
        setAlternatingRowColors(false);
        return;
    }
    std::vector<_CQsfEntryEx> vEntries;
    m_pDb->listFiles(m_sQsfPath, vEntries, m_bInclTrashed);
    // Rows are placed once at the end, not one by one.
    _CBulkFill xFill(this);
    for (const _CQsfEntryEx& x : vEntries) {
        if (!bShowDefNote && isDefNoteTitle(x.sName))
            continue;
        // An entry that cannot be opened gets no row; updateRow would return early and leave its
        // other cells blank.
        if (!m_pDb->getFile(_CLocalFile::concatenate(m_sQsfPath, x.sName, QStringLiteral("/")), false))
            continue;
        auto* pItem = new _CTreeWidgetItem(this);
        pItem->setText(ColName, x.sName);
        // Must come before updateRow, which finds the file through this stored name.
        setItemNameData(pItem, x.sName);
        updateRow(pItem);
    }
    // Stripes need the setting and at least four rows; a list of three stays plain.
    setAlternatingRowColors(g_xOpt.m_xRelationAttachment.m_bAlternatingColors && topLevelItemCount() > 3);
}

// Rebuilds the whole row from the database. It can be called again at any time; if the entry is
// gone, the row keeps its former contents.
void QDbAttachmentList::updateRow(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pDb)
        return;
    const QString sPath = pathOf(pItem);
    _CDbEntry h = m_pDb->getFile(sPath, false);
    if (!h)
        return;
    const QString sName = m_pDb->getName(h);
    QString sComment = m_pDb->getHint(h);
    qint64 nSize = m_pDb->getFileSize(h);
    const qint64 nPacked = m_pDb->getPackSize(h);
    QDateTime tTime = timeOfSecs(m_pDb->getModifyTime(h));
    const bool bTrashed = (m_pDb->getAttr(h) & _CDbLayout::nTrashedBit) != 0;
    // Percentage saved by packing: 2000 bytes packed to 500 give 1500 * 100 / 2000 = 75. An empty
    // file gets 0, which avoids dividing by zero. The result is negative when packing made the
    // file larger.
    double dRatio = nSize < 1 ? 0.0 : (nSize - nPacked) * 100.0 / nSize;

    const QString sExt = _CLocalFile::extOf(sName, false);
    const QSize szIcon(_CDbItem::itemIconSize(), _CDbItem::itemIconSize());
    const QSize szBadge(_CDbItem::badgeIconSize(), _CDbItem::badgeIconSize());
    QIcon xIcon = fileIconOf(sExt);
    // The trashed badge takes precedence: the shortcut badge further down is added only to files
    // that are not trashed.
    if (bTrashed)
        xIcon = _CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeTrashed, Qt::BottomRightCorner,
                                                szIcon, szBadge);

    _CDbItem::_CShortcutInfo xInfo;
    if (m_pDb->retrieveShortcutInfo(sPath, xInfo)) {
        // A shortcut may show the size of its target while the packed size stays that of the
        // database entry, so a ratio of the two would mean nothing.
        dRatio = 0.0;
        QString sTarget;
        // A local target has an evaluated path; otherwise the shortcut is shown by its link.
        if (!xInfo.m_sEvalPath.isEmpty()) {
            sTarget = xInfo.m_sLocalFile;
            const QFileInfo xFile(xInfo.m_sEvalPath);
            // If the target does not exist or is a folder, size and date remain those of the
            // database entry.
            if (xFile.isFile()) {
                nSize = xFile.size();
                tTime = xFile.lastModified();
            }
        } else {
            sTarget = xInfo.m_sLink;
        }
        if (!sTarget.isEmpty()) {
            if (!sComment.isEmpty())
                sComment += QLatin1Char(' ');
            // The target follows the comment in brackets: "draft" with target a.txt becomes "draft
            // (a.txt)", and without a comment only "(a.txt)" is shown.
            sComment += QStringLiteral("(%1)").arg(sTarget);
        }
        if (!bTrashed)
            xIcon = _CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeShortcut,
                                                    Qt::BottomLeftCorner, szIcon, szBadge);
    } else {
        // If an existing local file is recorded as the peer of this attachment, its date is shown
        // instead of the stored one. Size and ratio still describe the database entry.
        const QString sPeer = m_pDb->m_xExternOpens.peerOf(sPath);
        if (!sPeer.isEmpty() && QFileInfo(sPeer).isFile())
            tTime = QFileInfo(sPeer).lastModified();
    }

    pItem->setIcon(ColName, xIcon);
    // Without this flag Qt's own edit triggers leave the row alone; renaming starts through
    // goEditMode.
    pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
    pItem->setText(ColName, sName);
    pItem->setText(ColSize, attachSizeText(nSize));
    pItem->setText(ColDate, _CDateTimeSmart(tTime).smartString());
    pItem->setText(ColComment, sComment);
    pItem->setText(ColPacked, attachSizeText(nPacked));
    // Three significant digits, so 66.6667 is shown as "66.7%". Zero and negative ratios appear as
    // dashes, but the raw value below still sorts them.
    pItem->setText(ColRatio, dRatio > 0 ? QStringLiteral("%1%").arg(QString::number(dRatio, 'g', 3))
                                        : QStringLiteral("--"));
    pItem->setText(ColType, fileTypeOf(sExt));
    for (int nCol : {ColSize, ColPacked, ColRatio})
        pItem->setTextAlignment(nCol, kAlignRight);
    pItem->setTextAlignment(ColDate, kAlignCenter);
    // Raw values for operator< and the tooltips. The stored types must match the conversions made
    // there, so change both together.
    pItem->setData(ColSize, Qt::UserRole, qlonglong(nSize));
    pItem->setData(ColDate, Qt::UserRole, tTime);
    pItem->setData(ColPacked, Qt::UserRole, qlonglong(nPacked));
    pItem->setData(ColRatio, Qt::UserRole, dRatio);
}

void QDbAttachmentList::setItemNameData(QTreeWidgetItem* pItem, const QString& sName)
{
    if (pItem)
        pItem->setData(ColName, Qt::UserRole, sName);
}

QString QDbAttachmentList::nameOf(const QTreeWidgetItem* pItem) const
{
    // Changes only through setItemNameData, which a rename calls after the database has accepted
    // the new name. Until then the row still leads to the right file.
    return pItem ? pItem->data(ColName, Qt::UserRole).toString() : QString();
}

QString QDbAttachmentList::pathOf(const QTreeWidgetItem* pItem) const
{
    const QString sName = nameOf(pItem);
    // A row without a name gives an empty path, not the path of the item folder itself.
    return sName.isEmpty() ? QString() : _CLocalFile::concatenate(m_sQsfPath, sName, QStringLiteral("/"));
}

QTreeWidgetItem* QDbAttachmentList::itemOf(const QString& sPathOrName) const
{
    const QString sName = _CLocalFile::leafOf(sPathOrName);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* p = topLevelItem(i);
        // Exact comparison with the stored name; the first match wins.
        if (nameOf(p) == sName)
            return p;
    }
    return nullptr;
}

int QDbAttachmentList::posOf(const QString& sPathOrName) const
{
    QTreeWidgetItem* p = itemOf(sPathOrName);
    return p ? indexOfTopLevelItem(p) : -1;
}

QString QDbAttachmentList::curQsfName() const
{
    return nameOf(currentItem());
}

QString QDbAttachmentList::curQsfFn() const
{
    return pathOf(currentItem());
}

void QDbAttachmentList::setCurAttachmentItem(QTreeWidgetItem* pItem)
{
    setCurrentItem(pItem);
}

bool QDbAttachmentList::highlightFile(const QString& sPathOrName)
{
    QTreeWidgetItem* p = itemOf(sPathOrName);
    // When nothing matches, the current row is left as it was.
    if (p)
        setCurAttachmentItem(p);
    return p != nullptr;
}

int QDbAttachmentList::getSelectedItems(QStringList& vOut, bool bFullPath) const
{
    int n = 0;
    for (QTreeWidgetItem* p : selectedItems()) {
        const QString s = bFullPath ? pathOf(p) : nameOf(p);
        // Rows without a stored name are skipped and not counted.
        if (!s.isEmpty()) {
            vOut << s;
            ++n;
        }
    }
    return n;
}

QString QDbAttachmentList::getTooltipForAttachment(const QTreeWidgetItem* pItem, int nColumn) const
{
    if (!pItem || !m_pDb)
        return QString();
    const QString sPath = pathOf(pItem);
    // An empty result makes the row's data() fall back to the plain cell text.
    if (sPath.isEmpty() || !m_pDb->exists(sPath))
        return QString();
    switch (nColumn) {
    case ColName:
        return m_pDb->getTooltipForAttachment(sPath, QString());
    case ColSize:
    case ColPacked:
        // Works from the raw byte count, so the tooltip can be more exact than the scaled text in
        // the cell.
        return _CFileSizeScale::thousandths(pItem->data(nColumn, Qt::UserRole).toLongLong(),
                                            QStringLiteral("--"));
    case ColDate: {
        const QDateTime t = pItem->data(nColumn, Qt::UserRole).toDateTime();
        return t.isValid() ? t.toString(Qt::DefaultLocaleShortDate) : QString();
    }
    default:
        return plainTooltip(pItem->text(nColumn));
    }
}

void QDbAttachmentList::updateStatusMsg()
{
    emit statusMsgChanged(
        countStatus(g_xOpt.msgOf(QStringLiteral("Info.Status.Attachments"), QStringLiteral("Attachments")),
                    topLevelItemCount(), selectedItems().size()));
}

// ---- notifications ----

void QDbAttachmentList::onItemSelectionChanged()
{
    updateStatusMsg();
}

void QDbAttachmentList::onItemPressed(QTreeWidgetItem* pItem, int nCol)
{
    // Passes on a path, so receivers need not deal with row pointers that a reload would
    // invalidate.
    emit itemPressed(pathOf(pItem), nCol);
}

void QDbAttachmentList::onItemDoubleClicked(QTreeWidgetItem* pItem, int)
{
    emit itemDoubleClicked(pathOf(pItem));
}

void QDbAttachmentList::focusInEvent(QFocusEvent* pEvent)
{
    QTreeWidgetEx::focusInEvent(pEvent);
    // Sends the counts again on focus, so that a display shared with other panes can return to
    // this list.
    updateStatusMsg();
}

// ---- header ----

void QDbAttachmentList::onHeaderSectionClicked(int iLogicalIndex)
{
    _CItemListHeader::sortOnClick(*this, iLogicalIndex);
}

void QDbAttachmentList::onHeaderSectionDoubleClicked(int iLogicalIndex)
{
    // Removing the sort does not bring back the earlier row order, so the rows are loaded again in
    // the order the database lists them.
    if (_CItemListHeader::unsortOnDoubleClick(*this, iLogicalIndex))
        reloadItems(g_xOpt.m_bAppTweakRevealDefNoteFn);
}

void QDbAttachmentList::onHeaderSectionResized()
{
    // Runs for each width change, also while the user is still dragging, so the setting follows
    // the header.
    g_xOpt.m_sRelationAttachmentColWidth = _CItemListHeader::widthsOf(*header());
}

void QDbAttachmentList::onHeaderSectionMoved()
{
    g_xOpt.m_sRelationAttachmentColPosition = _CItemListHeader::positionsOf(*header());
}

void QDbAttachmentList::onHeaderContextMenu()
{
    // The slot is passed as a string and looked up at run time. Renaming onToggleHeaderSection
    // without changing this text compiles but breaks the menu.
    _CItemListHeader::execColumnsMenu(*this, this, SLOT(onToggleHeaderSection()));
}

void QDbAttachmentList::onToggleHeaderSection()
{
    // Relies on sender() being the menu action, so it works only when called by a signal; after a
    // direct call there is no action to read.
    if (_CItemListHeader::toggleSection(*header(), qobject_cast<QAction*>(sender())))
        g_xOpt.m_sRelationAttachmentHiddenCols = _CItemListHeader::hiddenOf(*header());
}
