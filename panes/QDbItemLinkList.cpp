// The item link list: loading the linked items, filling rows, sorting and the status text.
#include "panes/QDbItemLinkList.h"

#include "core/DateTimeSmart.h"
#include "model/DbItem.h"
#include "panes/ItemListHeader.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"

#include <QFocusEvent>
#include <QHeaderView>

#include <set>

using namespace item_panes;

namespace {
// Merges the links of several info items into one flat list. The linked paths are collected in a
// set, and each becomes a row that carries its path as _CItemData in the title column. updateRow()
// reads that path back to fill in title, date and location, so the payload must be set before it
// is called. Lookups, the selected items and the double-click signal also use this path and not
// the title shown. A changed selection or a gain of focus sends out a new status text.
enum { LinkColTitle = 0, LinkColDate = 1, LinkColLocation = 2 };

void registerLinkListMetaTypes()
{
    // A local static is initialised once, so the type is registered when the first list is built
    // and later lists skip it.
    static const bool s_bDone = [] {
        qRegisterMetaType<QDbItemLinkList::_CItemData>("QDbItemLinkList::_CItemData");
        return true;
    }();
    Q_UNUSED(s_bDone);
}
} // namespace

bool QDbItemLinkList::_CTreeWidgetItem::operator<(const QTreeWidgetItem& xOther) const
{
    const int nCol = treeWidget() ? treeWidget()->sortColumn() : 0;
    // The date column shows the text of smartString(), so its order is taken from the QDateTime
    // stored beside the text.
    if (nCol == LinkColDate)
        return data(LinkColDate, Qt::UserRole).toDateTime() <
               xOther.data(LinkColDate, Qt::UserRole).toDateTime();
    return bytewiseLess(text(nCol), xOther.text(nCol));
}

QDbItemLinkList::QDbItemLinkList(QWidget* pParent, _CDbItem* pDb) : QTreeWidgetEx(pParent), m_pDb(pDb)
{
    registerLinkListMetaTypes();
    setUpFlatList(*this);

    _CItemListHeader::setCaptions(
        *this, _CItemListHeader::captionsOf(QStringLiteral("List.Header.ItemLinks"),
                                            QStringLiteral("Related Items|Date Modified|Location")));
    _CItemListHeader::applyWidths(*header(), QStringLiteral("300,120,800"));

    connect(this, &QTreeWidget::itemSelectionChanged, this, &QDbItemLinkList::onItemSelectionChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &QDbItemLinkList::onItemDoubleClicked);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &QDbItemLinkList::onHeaderSectionClicked);
    connect(header(), &QHeaderView::sectionDoubleClicked, this,
            &QDbItemLinkList::onHeaderSectionDoubleClicked);
}

void QDbItemLinkList::loadItemLinks(const QStringList& vQsfPaths, bool bIndirect)
{
    // Clearing comes before the database check, so a list without a database ends up empty and
    // keeps no old rows.
    clear();
    if (!m_pDb)
        return;
    // The set drops repeats and sorts the paths: if two given items both link to a third, that one
    // gets a single row. The given items are not filtered out, so one that is linked with another
    // can appear as well.
    std::set<QString> vLinked;
    for (const QString& sPath : vQsfPaths) {
        QStringList v;
        m_pDb->selectItemLinks(sPath, v, bIndirect);
        for (const QString& s : qAsConst(v)) {
            if (!s.isEmpty())
                vLinked.insert(s);
        }
    }
    _CBulkFill xFill(this);
    for (const QString& sPath : vLinked) {
        auto* pItem = new _CTreeWidgetItem(this);
        // The payload goes in first, because updateRow() finds the item through pathOf().
        pItem->setData(LinkColTitle, Qt::UserRole, QVariant::fromValue(_CItemData{sPath}));
        updateRow(pItem);
    }
    // Three rows or fewer stay in one colour even when the option is on.
    setAlternatingRowColors(g_xOpt.m_xRelationItemLink.m_bAlternatingColors && topLevelItemCount() > 3);
}

void QDbItemLinkList::updateRow(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pDb)
        return;
    const QString sPath = pathOf(pItem);
    _CDbEntry h = static_cast<const _CDbItem*>(m_pDb)->getFolder(sPath);
    // If the path has no entry, the row keeps its payload but gets no texts or icon.
    if (!h)
        return;
    QString sTitle = m_pDb->getHint(h);
    if (sTitle.isEmpty())
        sTitle = untitled();
    const QDateTime tTime = timeOfSecs(m_pDb->getModifyTime(h));
    pItem->setIcon(LinkColTitle, commonIcons().m_icoListItemLink);
    // Only the editable flag is taken away; the row can still be selected.
    pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
    pItem->setText(LinkColTitle, sTitle);
    pItem->setText(LinkColDate, _CDateTimeSmart(tTime).smartString());
    pItem->setText(LinkColLocation, m_pDb->getLocationText(sPath, QStringLiteral("/")));
    // Stored as a QDateTime for operator<, since the text set above is meant for display.
    pItem->setData(LinkColDate, Qt::UserRole, tTime);
}

int QDbItemLinkList::getSelectedItems(QStringList& vPaths) const
{
    int n = 0;
    for (QTreeWidgetItem* p : selectedItems()) {
        const QString s = pathOf(p);
        // A row without a path is left out of both the list and the returned count.
        if (!s.isEmpty()) {
            vPaths << s;
            ++n;
        }
    }
    return n;
}

QString QDbItemLinkList::pathOf(QTreeWidgetItem* pItem) const
{
    // A row without the payload yields a default _CItemData and so an empty path, the same result
    // as for no row at all.
    return pItem ? pItem->data(LinkColTitle, Qt::UserRole).value<_CItemData>().sQsfPath : QString();
}

QTreeWidgetItem* QDbItemLinkList::itemOf(const QString& sQsfPath) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* p = topLevelItem(i);
        // Each path has one row after a load, so the first match is the only one.
        if (pathOf(p) == sQsfPath)
            return p;
    }
    return nullptr;
}

void QDbItemLinkList::updateStatusMsg()
{
    emit statusMsgChanged(
        countStatus(g_xOpt.msgOf(QStringLiteral("Info.Status.ItemLinks"), QStringLiteral("Related Items")),
                    topLevelItemCount(), selectedItems().size()));
}

void QDbItemLinkList::onItemSelectionChanged()
{
    updateStatusMsg();
}

void QDbItemLinkList::onItemDoubleClicked(QTreeWidgetItem* pItem, int)
{
    // The signal carries the path, because different items may have the same title.
    emit itemDoubleClicked(pathOf(pItem));
}

void QDbItemLinkList::onHeaderSectionClicked(int iLogicalIndex)
{
    _CItemListHeader::sortOnClick(*this, iLogicalIndex);
}

void QDbItemLinkList::onHeaderSectionDoubleClicked(int iLogicalIndex)
{
    _CItemListHeader::unsortOnDoubleClick(*this, iLogicalIndex);
}

void QDbItemLinkList::focusInEvent(QFocusEvent* pEvent)
{
    // The base class handles the focus first; the text is then sent again, even though the
    // selection has not changed.
    QTreeWidgetEx::focusInEvent(pEvent);
    updateStatusMsg();
}
