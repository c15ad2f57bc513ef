// The item label list: loading the applied labels, their counts and icons, sorting and the
// status text.
#include "panes/QDbCategoryList.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/NavPaneUtils_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"

#include <QFocusEvent>
#include <QHeaderView>

// Shows one row for each label found on a set of info items, with the label path in column 0 and
// its count in column 1. The count is stored twice, as text to show and as an int for this
// comparison, so that 9 sorts before 10. Rows stand in load order while sorting is off; switching
// it off again reloads the remembered items, since a sorted tree no longer knows that order. A
// changed selection or a gain of focus sends out a new status text.
bool QDbCategoryList::_CTreeWidgetItem::operator<(const QTreeWidgetItem& xOther) const
{
    const QTreeWidget* pTree = treeWidget();
    // A row that is in no tree has no sort column and is compared by its path.
    const int nCol = pTree ? pTree->sortColumn() : 0;
    if (nCol == 1)
        return data(1, Qt::UserRole).toInt() < xOther.data(1, Qt::UserRole).toInt();
    return qstrcmp(text(nCol).toLocal8Bit(), xOther.text(nCol).toLocal8Bit()) < 0;
}

QDbCategoryList::QDbCategoryList(QWidget* pParent, _CDbItem* pDb) : QTreeWidgetEx(pParent), m_pDb(pDb)
{
    panes_p::setUpPaneTree(this);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);

    const int nEdge = panes_p::listIconEdge();
    setIconSize(QSize(nEdge, nEdge));

    const QStringList vHeaders =
        g_xOpt.msgOf(QStringLiteral("List.Header.Labels"), QStringLiteral("Labels|Count of Items"))
            .split(QLatin1Char('|'));
    // The number of columns follows the parts of the caption text, so the width loop below stops
    // at whichever of the two lists is shorter.
    setColumnCount(vHeaders.size());
    setHeaderLabels(vHeaders);
    const QStringList vWidths = QStringLiteral("300,100").split(QLatin1Char(','));
    for (int i = 0; i < vWidths.size() && i < columnCount(); ++i)
        setColumnWidth(i, vWidths[i].toInt());

    connect(this, &QTreeWidget::itemSelectionChanged, this, &QDbCategoryList::onItemSelectionChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &QDbCategoryList::onItemDoubleClicked);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &QDbCategoryList::onHeaderSectionClicked);
    connect(header(), &QHeaderView::sectionDoubleClicked, this,
            &QDbCategoryList::onHeaderSectionDoubleClicked);
    setSortingEnabled(false);
}

void QDbCategoryList::loadCategories(const QStringList& vInfoItems)
{
    clear();
    // The items are kept for the reload in onHeaderSectionDoubleClicked(). That call passes this
    // very member, so it must not be emptied before this point; assigning the list to itself
    // changes nothing.
    m_vInfoItems = vInfoItems;
    QStringList vLabels;
    if (m_pDb)
        m_pDb->listAppliedLabels(vInfoItems, vLabels, 1);
    for (const QString& s : qAsConst(vLabels)) {
        auto* pRow = new _CTreeWidgetItem(this, 0); // appended as a top-level row
        // The path has to be in column 0 first, because updateRow() reads it from there.
        pRow->setText(0, s);
        updateRow(pRow);
    }
    // Alternating colours start at four rows, and only if the option is on.
    setAlternatingRowColors(g_xOpt.m_xRelationCategory.m_bAlternatingColors && topLevelItemCount() > 3);
}

void QDbCategoryList::updateRow(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pDb)
        return;
    const QString sPath = pItem->text(0);
    if (sPath.isEmpty())
        return;
    const int nCount = m_pDb->countOfLabelled(sPath, false);
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sPath) : nullptr;
    // Without a label node, or with the root itself, the row gets no icon but still shows its
    // count.
    if (pLabel && pLabel != pRoot)
        pItem->setIcon(0, m_pDb->loadCustomIcon(pLabel->m_nIconId, commonIcons().m_icoListLabel));
    pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
    // The text just read as the path is replaced by the result of this call, so labelOf(),
    // itemOf() and a later updateRow() work with that form and not with the one loaded.
    pItem->setText(0, _CLocalFile::eliminateBeginingSlashes(sPath));
    pItem->setText(1, QString::number(nCount));
    pItem->setData(1, Qt::UserRole, nCount);
}

QString QDbCategoryList::labelOf(QTreeWidgetItem* pItem) const
{
    return pItem ? pItem->text(0) : QString();
}

QTreeWidgetItem* QDbCategoryList::itemOf(const QString& sLabelPath) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // The comparison is exact and case-sensitive, and top-level rows are enough because the
        // list is flat.
        if (topLevelItem(i)->text(0) == sLabelPath)
            return topLevelItem(i);
    }
    return nullptr;
}

int QDbCategoryList::getSelectedItems(QStringList& vOut) const
{
    int n = 0;
    for (QTreeWidgetItem* p : selectedItems()) {
        const QString s = labelOf(p);
        // Rows with an empty label are neither added nor counted.
        if (!s.isEmpty()) {
            vOut << s;
            ++n;
        }
    }
    return n;
}

void QDbCategoryList::updateStatusMsg()
{
    QString sMsg = g_xOpt.msgOf(QStringLiteral("Info.Status.Tags"), QStringLiteral("Tags"));
    const int nRows = topLevelItemCount();
    if (nRows > 0) {
        // With 2 of 5 rows selected the text ends in ": 2 / 5", with none selected in ": 5"; an
        // empty list shows the caption alone.
        const int nSel = selectedItems().size();
        if (nSel > 0)
            sMsg += QStringLiteral(": %1 / %2").arg(nSel).arg(nRows);
        else
            sMsg += QStringLiteral(": %1").arg(nRows);
    }
    emit statusMsgChanged(sMsg);
}

void QDbCategoryList::focusInEvent(QFocusEvent* pEvent)
{
    QTreeWidgetEx::focusInEvent(pEvent);
    updateStatusMsg();
}

void QDbCategoryList::onItemSelectionChanged()
{
    updateStatusMsg();
}

void QDbCategoryList::onItemDoubleClicked(QTreeWidgetItem* pItem, int)
{
    emit itemDoubleClicked(labelOf(pItem));
}

void QDbCategoryList::onHeaderSectionClicked(int iLogicalIndex)
{
    // Acts only while sorting is off. Once it is on, the tree view sorts on header clicks by
    // itself, and sorting here too would force its descending order back to ascending.
    if (iLogicalIndex >= 0 && !isSortingEnabled()) {
        setSortingEnabled(true);
        sortByColumn(iLogicalIndex, Qt::AscendingOrder);
    }
}

void QDbCategoryList::onHeaderSectionDoubleClicked(int iLogicalIndex)
{
    if (iLogicalIndex >= 0 && isSortingEnabled()) {
        // Sorting goes off before the reload, otherwise the new rows would be put in sorted order
        // again.
        setSortingEnabled(false);
        loadCategories(m_vInfoItems);
        // setSortingEnabled(false) also makes the header sections unclickable, so they are made
        // clickable again for the next sort.
        header()->setSectionsClickable(true);
    }
}
