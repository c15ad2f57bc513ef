// The label tree pane: construction, rows and label paths, loading and refreshing, the
// status text and find-next.
#include "panes/QDbLabelView.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/NavPaneUtils_p.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QStyledItemDelegateLabelItem.h"

#include <QAction>
#include <QDebug>
#include <QFocusEvent>
#include <QHeaderView>

namespace {
// Shows the labels of a database as a tree in which a row stores only its own name; its path is
// rebuilt by climbing to the top level. Loading resolves the starting label once and then walks
// its nodes, creating and filling rows on the way down. A later refresh goes the other way, from
// the row to its path and from there to the label node. Both end in showLabel(), which sets text
// and icon. Pressing, changing or moving to a row is reported to listeners by label path, so they
// need not know the rows.
void registerLabelMetaType()
{
    static const bool s_bDone = [] {
        qRegisterMetaType<QDbLabelView::_CItemData>("QDbLabelView::_CItemData");
        return true;
    }();
    Q_UNUSED(s_bDone);
}

// The components of a label path: normalised with "/" and split, empty parts skipped.
QStringList componentsOfLabelPath(const QString& sPath)
{
    // Because empty parts are dropped, "a//b/" and "a/b" both give a and b, which lets
    // exactItemOf() compare paths that are written differently.
    return _CLocalFile::qualifyFilePath(sPath, QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}
} // namespace

// ---- construction ----

QDbLabelView::QDbLabelView(QWidget* pParent, _CDbItem* pDb) : QTreeWidgetEx(pParent), m_pDb(pDb)
{
    registerLabelMetaType();

    panes_p::setUpPaneTree(this);
    setMinimumWidth(50);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    showLines(true);

    m_nDblClickAction = g_xOpt.m_bNavLabelDblClickToExpand ? 0 : 1;

    // A view does not take ownership of its delegate, so the tree is made its parent and deletes
    // it.
    auto* pDelegate = new QStyledItemDelegateLabelItem(this);
    setItemDelegateForColumn(0, pDelegate);
    connect(pDelegate, &QAbstractItemDelegate::closeEditor, this, &QTreeWidgetEx::onCloseEditor);

    setAllColumnsShowFocus(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connect(this, &QTreeWidget::itemExpanded, this, &QDbLabelView::onItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &QDbLabelView::onItemCollapsed);
    connect(this, &QTreeWidget::itemPressed, this, &QDbLabelView::onItemPressed);
    // QTreeWidget reports changes made by code as well, so filling a row with setData() also
    // reaches onItemChanged().
    connect(this, &QTreeWidget::itemChanged, this, &QDbLabelView::onItemChanged);
    connect(this, &QTreeWidgetEx::itemTrigger, this, &QDbLabelView::onItemTrigger);
    connect(this, &QTreeWidgetEx::itemEditBegin, this, &QDbLabelView::onItemEditBegin);
    connect(this, &QTreeWidgetEx::itemEditEnd, this, &QDbLabelView::onItemEditEnd);
    connect(this, &QTreeWidgetEx::itemEditFinished, this, &QDbLabelView::onItemEditFinished);

    auto makeAction = [this](const char* pszKey, const char* pszText) {
        return panes_p::popupAction(this, pszKey, pszText);
    };
    m_pActDropBefore = makeAction("Menu.Item.DropBefore", "Insert before");
    m_pActDropAfter = makeAction("Menu.Item.DropAfter", "Insert after");
    m_pActDropAsChild = makeAction("Menu.Item.DropAsChild", "Move as child item");
    m_pActDropCancel = makeAction("Menu.Action.Cancel", "Cancel|Cancel this menu");

    const int n = iconEdge();
    setIconSize(QSize(n, n));
    refreshChildItems(nullptr, true);
}

QDbLabelView::~QDbLabelView() = default;

bool QDbLabelView::isWritable() const
{
    // Without a database the pane counts as not writable.
    return m_pDb && !m_pDb->isReadonly();
}

int QDbLabelView::iconEdge() const
{
    // With custom icons off the edge is 0, so no room is kept for an icon in front of the text.
    return g_xOpt.m_bNavLabelShowCustomIcons ? panes_p::listIconEdge() : 0;
}

void QDbLabelView::refreshInterface()
{
    const int n = iconEdge();
    setIconSize(QSize(n, n));
    // The options affect both the count in the text and the icon, so all rows are rewritten. They
    // are kept and not reloaded, which preserves expansion and the current row.
    refreshChildItems(nullptr, true);
}

// ---- lookups ----

QString QDbLabelView::nameOf(const QTreeWidgetItem* pItem)
{
    if (!pItem)
        return QString();
    const QVariant v = pItem->data(0, Qt::UserRole);
    // The name comes from the payload because the shown text can differ: a row reading "Work (12)"
    // is named "Work", and an unnamed label shows a placeholder.
    if (v.userType() == qMetaTypeId<_CItemData>())
        return v.value<_CItemData>().m_sName;
    return v.canConvert<_CItemData>() ? v.value<_CItemData>().m_sName : QString();
}

QString QDbLabelView::pathOf(QTreeWidgetItem* pItem) const
{
    QStringList v;
    // Each parent's name is put in front, so the path starts at the top level and has no leading
    // slash. No row gives an empty path.
    for (QTreeWidgetItem* p = pItem; p; p = p->parent())
        v.prepend(nameOf(p));
    return v.join(QLatin1Char('/'));
}

QString QDbLabelView::curLabelPath() const
{
    return pathOf(currentItem());
}

QTreeWidgetItem* QDbLabelView::itemOf(const QString& sLabelPath)
{
    QTreeWidgetItem* pRow = nullptr;
    bool bFound = false;
    // A part that is not found is skipped and the search goes on below the last match. With a row
    // b under a, both "a/b/x" and "a/x/b" lead to that row. Null is returned only if no part
    // matched, so a caller that needs the label itself must use exactItemOf().
    for (const QString& sPart : componentsOfLabelPath(sLabelPath)) {
        const int n = pRow ? pRow->childCount() : topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* p = pRow ? pRow->child(i) : topLevelItem(i);
            if (nameOf(p) == sPart) {
                pRow = p;
                bFound = true;
                break;
            }
        }
    }
    return bFound ? pRow : nullptr;
}

QTreeWidgetItem* QDbLabelView::exactItemOf(const QString& sLabelPath)
{
    QTreeWidgetItem* p = itemOf(sLabelPath);
    if (!p)
        return nullptr;
    // Comparing the found row's own path with the requested one rejects partial matches: a search
    // for "a/b/x" that stopped at "a/b" gives null.
    return componentsOfLabelPath(pathOf(p)) == componentsOfLabelPath(sLabelPath) ? p : nullptr;
}

QIcon QDbLabelView::iconOf(const QString& sLabelPath)
{
    QTreeWidgetItem* p = itemOf(sLabelPath);
    return p ? p->icon(0) : QIcon();
}

// ---- loading and refreshing ----

void QDbLabelView::ensureChildLabels(QTreeWidgetItem* pItem)
{
    QString sPath;
    if (pItem) {
        // takeChildren() hands the rows over to the caller, so they have to be deleted here.
        const QList<QTreeWidgetItem*> v = pItem->takeChildren();
        qDeleteAll(v);
        sPath = pathOf(pItem);
        qDebug().noquote() << "Load label items:" << QStringLiteral(" (%1)").arg(pItem->text(0));
    } else {
        clear();
        qDebug().noquote() << "Load label items:" << QStringLiteral("[Root]");
    }
    _CWaitCursor xWait;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Repainting is held back while the rows are added. Both settings are undone after the load,
    // so a return added in between would leave the tree frozen.
    setUpdatesEnabled(false);
    loadChildItems(pItem, sPath, nullptr);
    setUpdatesEnabled(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void QDbLabelView::ensureChildLabels(const QString& sLabelPath)
{
    // A reload replaces rows: only the label itself, never one a partial match gives.
    if (QTreeWidgetItem* p = exactItemOf(sLabelPath))
        ensureChildLabels(p);
}

void QDbLabelView::loadChildItems(QTreeWidgetItem* pParent, const QString& sLabelPath,
                                  _CProgressIndicator* pProgress)
{
    const _CLabelRoot* pRoot = m_pDb ? _CDbTableOps::labels(*m_pDb) : nullptr;
    // Without a database, a label root or a matching label nothing is added, and the parent stays
    // without children.
    if (const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sLabelPath) : nullptr)
        loadChildRows(pParent, *pLabel, pProgress);
}

// The rows of a whole subtree from its label nodes: each row is filled from its node at
// once, so a reload looks no path up (a lookup per row would scan the siblings of every
// level again).
void QDbLabelView::loadChildRows(QTreeWidgetItem* pParent, const _CLabelItem& xLabel,
                                 _CProgressIndicator* pProgress)
{
    for (const _CLabelItem* pChild : xLabel) {
        // A false from stepIt() ends the loop on this level only. The levels above ask again
        // before their next row, and rows already created stay.
        if (pProgress &&
            !pProgress->stepIt(pChild->m_sName.isEmpty() ? panes_p::untitledName() : pChild->m_sName))
            break;
        // Position -1 appends, so the rows keep the order of the label nodes.
        QTreeWidgetItem* pRow = createRow(pParent, pChild->m_sName, -1);
        showLabel(pRow, *pChild);
        loadChildRows(pRow, *pChild, pProgress);
    }
}

QTreeWidgetItem* QDbLabelView::createItem(QTreeWidgetItem* pParent, const QString& sName, int nPos)
{
    QTreeWidgetItem* pRow = createRow(pParent, sName, nPos);
    // The label is looked up by the row's path. The row must therefore be in its place already,
    // and the label must exist in the label root, otherwise the row stays without text.
    refreshItem(pRow);
    return pRow;
}

QTreeWidgetItem* QDbLabelView::createRow(QTreeWidgetItem* pParent, const QString& sName, int nPos)
{
    // An open editor is closed before the structure of the tree changes.
    exitEditMode();
    // Made without the tree (that constructor appends a top-level row), then placed.
    auto* pRow = new _CTreeWidgetItemBase(0);
    // The constructor used above knows no tree, so the link back to this one is set by hand.
    pRow->m_pTreeWidgetEx = this;
    if (pParent) {
        // A negative position or one past the end appends. With 3 children, 3 still goes through
        // insertChild() and lands at the end, while 4 is out of range and appended.
        if (nPos < 0 || nPos > pParent->childCount())
            pParent->addChild(pRow);
        else
            pParent->insertChild(nPos, pRow);
    } else {
        if (nPos < 0 || nPos > topLevelItemCount())
            addTopLevelItem(pRow);
        else
            insertTopLevelItem(nPos, pRow);
    }
    pRow->setData(0, Qt::UserRole, QVariant::fromValue(_CItemData{sName}));
    setUserCheckable(pRow, 0);
    return pRow;
}

QString QDbLabelView::rowTextOf(const QString& sLabelPath) const
{
    const _CLabelRoot* pRoot = m_pDb ? _CDbTableOps::labels(*m_pDb) : nullptr;
    const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sLabelPath) : nullptr;
    // The root is no row of the tree, so it has no row text, just like an unknown path.
    if (!pLabel || pLabel == pRoot)
        return QString();
    return rowTextOf(*pLabel);
}

QString QDbLabelView::rowTextOf(const _CLabelItem& xLabel)
{
    QString s = xLabel.m_sName.isEmpty() ? panes_p::untitledName() : xLabel.m_sName;
    if (g_xOpt.m_bNavLabelCountingItems) {
        const QString sCount = xLabel.itemCountText();
        // A count text of "12" turns "Work" into "Work (12)"; an empty one adds no brackets.
        if (!sCount.isEmpty())
            s += QStringLiteral(" (%1)").arg(sCount);
    }
    return s;
}

void QDbLabelView::refreshItem(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pDb)
        return;
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(pathOf(pItem)) : nullptr;
    // A row whose label is not found keeps the text and icon it had.
    if (!pLabel || pLabel == pRoot)
        return;
    showLabel(pItem, *pLabel);
}

void QDbLabelView::showLabel(QTreeWidgetItem* pItem, const _CLabelItem& xLabel)
{
    pItem->setData(0, Qt::DisplayRole, rowTextOf(xLabel));
    QIcon xIcon;
    // The database is not checked here, because both callers get their label from it and so have
    // one. With icons off the empty icon is still stored, which removes an earlier one.
    if (g_xOpt.m_bNavLabelShowCustomIcons)
        xIcon = m_pDb->loadCustomIcon(xLabel.m_nIconId, commonIcons().m_icoListLabel);
    pItem->setData(0, Qt::DecorationRole, xIcon);
}

void QDbLabelView::refreshLabelItems(const QStringList& vLabelPaths)
{
    for (const QString& s : vLabelPaths)
        refreshItem(exactItemOf(s));
}

void QDbLabelView::refreshChildItems(QTreeWidgetItem* pItem, bool bRecursive)
{
    const int n = pItem ? pItem->childCount() : topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* p = pItem ? pItem->child(i) : topLevelItem(i);
        // Each row is looked up by its full path, which costs more than the node walk of
        // loadChildRows() but leaves the rows in place.
        refreshItem(p);
        if (bRecursive)
            refreshChildItems(p, true);
    }
}

// ---- navigation ----

void QDbLabelView::expandCollapse(const QString& sLabelPath, bool bRecursive)
{
    QTreeWidgetItem* p = sLabelPath.isEmpty() ? currentItem() : itemOf(sLabelPath);
    // The direction is the opposite of this row's own state; with bRecursive the same direction is
    // passed on for the rows below it.
    if (p)
        expandItem(p, !p->isExpanded(), bRecursive);
}

bool QDbLabelView::seekToNextMatch(const QString& sPhrase, const _CFindOptions& xOptions)
{
    // Names are searched through nameOf(), so digits in a shown count do not match.
    panes_p::seekToNextMatch(this, &QDbLabelView::nameOf, sPhrase, xOptions);
    return true;
}

void QDbLabelView::updateStatusMsg()
{
    QString sMsg;
    if (QTreeWidgetItem* p = currentItem()) {
        sMsg = g_xOpt.msgOf(QStringLiteral("Info.Status.Labels"), QStringLiteral("Labels"));
        if (p->childCount() > 0) {
            const int nLevel = p->parent() ? p->parent()->childCount() : topLevelItemCount();
            // The first number counts the rows on the current level, the current one included, and
            // the second its children: one of 4 siblings with 3 children gives ": 4 / 3". A row
            // without children shows the caption alone.
            sMsg += QStringLiteral(": %1 / %2").arg(nLevel).arg(p->childCount());
        }
    }
    // Without a current row an empty text is sent, which replaces the previous one.
    emit statusMsgChanged(sMsg);
}

void QDbLabelView::focusInEvent(QFocusEvent* pEvent)
{
    QTreeWidgetEx::focusInEvent(pEvent);
    updateStatusMsg();
}

// ---- the tree's notifications ----

void QDbLabelView::onItemExpanded(QTreeWidgetItem*)
{
    // Opening a branch can reveal rows that are deeper and wider, so the column is fitted again;
    // closing it does the same in reverse.
    resizeColumnToContents(0);
}

void QDbLabelView::onItemCollapsed(QTreeWidgetItem*)
{
    resizeColumnToContents(0);
}

void QDbLabelView::onItemPressed(QTreeWidgetItem* pItem, int nCol)
{
    emit itemPressed(pathOf(pItem), nCol);
}

void QDbLabelView::onItemChanged(QTreeWidgetItem* pItem, int nCol)
{
    // The state is read from column 0 whichever column changed. A row that has no check state
    // yields 0, which is Unchecked, the same as no row.
    const auto nState = pItem ? Qt::CheckState(pItem->data(0, Qt::CheckStateRole).toInt()) : Qt::Unchecked;
    emit itemChanged(pathOf(pItem), nCol, nState);
}

void QDbLabelView::onItemTrigger(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious)
{
    updateStatusMsg();
    // Either row may be null, for instance the previous one at the first move, and is then
    // reported as an empty path.
    emit itemTrigger(pathOf(pCurrent), pathOf(pPrevious));
}
