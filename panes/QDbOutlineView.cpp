// The outline tree: construction, the mapping between rows and storage paths, lazy
// loading (whose loads and long expansions run as walks, panes/OutlineWalk.cpp), the row
// display with its tooltips and status text, and the reactions to the tree widget's own
// notifications.
#include "panes/QDbOutlineView.h"

#include "core/Clock.h"
#include "core/DateTimeSmart.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/ColorUtils.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "panes/ItemPanes_p.h"
#include "panes/NavPaneUtils_p.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "settings/TextStyle.h"
#include "widgets/CalendarItem.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QStyledItemDelegateInfoItem.h"
#include "widgets/TreeBranches.h"
#include "widgets/TreeRowsLayout.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QMetaMethod>
#include <QResizeEvent>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {
void registerOutlineMetaTypes()
{
    static const bool s_bDone = [] {
        qRegisterMetaType<QDbOutlineView::_CItemData>("QDbOutlineView::_CItemData");
        qRegisterMetaType<QDbOutlineView::_CItemLinkIndicatorData>("QDbOutlineView::_CItemLinkIndicatorData");
        qRegisterMetaType<QDbOutlineView::_CAttachmentIndicatorData>(
            "QDbOutlineView::_CAttachmentIndicatorData");
        qRegisterMetaType<_TIconID>("_TIconID");
        return true;
    }();
    Q_UNUSED(s_bDone);
}

// Sets a role of column 0, or clears it when there is no value and it held one: the tree
// reports every value it is given as a change, also nothing given to a role that held
// nothing, and a new row would report a change of each role it has no value for.
void setRole(QTreeWidgetItem* pItem, int nRole, const QVariant& xValue)
{
    if (xValue.isValid() || pItem->data(0, nRole).isValid())
        pItem->setData(0, nRole, xValue);
}

// Sets a colour role, or clears it when there is no colour and it held one.
void setColorRole(QTreeWidgetItem* pItem, int nRole, const QColor& clr)
{
    if (clr.isValid())
        pItem->setData(0, nRole, clr);
    else if (pItem->data(0, nRole).value<QColor>().isValid())
        pItem->setData(0, nRole, QVariant());
}

bool isSep(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Appends the non-empty paths; the number appended.
int appendPaths(const QStringList& vFrom, QStringList& vTo)
{
    int n = 0;
    for (const QString& s : vFrom) {
        if (!s.isEmpty()) {
            vTo << s;
            ++n;
        }
    }
    return n;
}
} // namespace

// ---- storage paths ----

QString QDbOutlineView::childPath(const QString& sParentPath, const QString& sName)
{
    // In one block of the exact size. Built piece by piece, each path would take a block
    // grown to the next power of two; on a large selection those blocks, freed and taken
    // again, scatter the heap and slow every allocation after them.
    // A long one (deep in a chain) takes a block rounded up to 4 KiB: the path two levels
    // up, freed a moment before, then has the size the next one takes, and a walk down the
    // chain reuses two blocks instead of taking fresh memory for each level.
    const int nSize = sParentPath.size() + sName.size() + 1;
    QString s;
    s.reserve(nSize < 2048 ? nSize : (nSize + 2047) / 2048 * 2048);
    s += sParentPath;
    s += sName;
    s += QLatin1Char('/');
    return s;
}

bool QDbOutlineView::endsInOneSlash(const QString& s)
{
    const int n = s.size();
    return n > 0 && s[n - 1] == QLatin1Char('/') && (n == 1 || !isSep(s[n - 2]));
}

QString QDbOutlineView::listedChildPath(const QString& sParentPath, const QString& sName, bool& bPlain)
{
    bPlain = endsInOneSlash(sParentPath) && !sName.isEmpty() && !isSep(sName.front()) && !isSep(sName.back());
    if (bPlain)
        return childPath(sParentPath, sName);
    return _CLocalFile::ensureTrailingSlash(
        _CLocalFile::concatenate(sParentPath, sName, QStringLiteral("/")));
}

// ---- row item and delegate ----

quint64 QDbOutlineView::_CTreeWidgetItem::s_nDeleted = 0;
quint64 QDbOutlineView::_CTreeWidgetItem::s_nChanges = 0;

QDbOutlineView::_CTreeWidgetItem::~_CTreeWidgetItem()
{
    ++s_nDeleted;
    ++s_nChanges;
}

void QDbOutlineView::_CTreeWidgetItem::setData(int nColumn, int nRole, const QVariant& xValue)
{
    if (nColumn == 0 && nRole == Qt::UserRole)
        ++s_nChanges;
    if (nColumn != 0 || nRole != Qt::UserRole || !xValue.canConvert<_CItemData>()) {
        if (nColumn == 0 && nRole == Qt::UserRole)
            m_sName.clear();
        _CTreeWidgetItemBase::setData(nColumn, nRole, xValue);
        return;
    }
    // A copy of its own, made now, lies beside the row in memory (a name shared with the
    // listing stays wherever the listing put it); the payload shares that copy.
    const QString s = xValue.value<_CItemData>().m_sName;
    m_sName = s.isEmpty() ? QString() : QString(s.constData(), s.size());
    _CTreeWidgetItemBase::setData(nColumn, nRole, QVariant::fromValue(_CItemData{m_sName}));
}

QVariant QDbOutlineView::_CTreeWidgetItem::data(int nColumn, int nRole) const
{
    if (nRole != Qt::ToolTipRole || nColumn < 0 || nColumn > 2)
        return _CTreeWidgetItemBase::data(nColumn, nRole);
    auto* pTree = qobject_cast<QDbOutlineView*>(treeWidget());
    if (!pTree)
        return QVariant();
    auto* pThis = const_cast<_CTreeWidgetItem*>(this);
    static const QString sWrap = QStringLiteral("<html><body style='margin: 6px;'>%1</body></html>");
    if (nColumn == 0) {
        if (g_xOpt.m_bNavOutlineTooltipDetailed)
            return pTree->getInfoItemToolTipInfo(pThis);
        if (_CTreeWidgetItemBase::data(0, QStyledItemDelegateInfoItem::RoleTitleElided).toBool())
            // A title is plain text: escaped so that markup in it shows as typed.
            return QStringLiteral("<html><body>%1</body></html>")
                .arg(_CHtmlUtils::encode(pTree->titleOf(pThis)));
        return QVariant();
    }
    const QVariant v = _CTreeWidgetItemBase::data(nColumn, Qt::UserRole);
    if (nColumn == 1 && !v.isNull() && v.canConvert<_CAttachmentIndicatorData>())
        return sWrap.arg(pTree->getTooltipForAttachments(pThis));
    if (nColumn == 2 && !v.isNull() && v.canConvert<_CItemLinkIndicatorData>()) {
        QString s = pTree->getTooltipForItemLinks(pThis);
        if (s.isEmpty())
            s = QStringLiteral("<div style='white-space:pre; font-weight: bold;'>%1</div>")
                    .arg(g_xOpt.msgOf(QStringLiteral("Info.Hint.RelatedItemsCollapsed"),
                                      QStringLiteral("[Related items collapsed within]")));
        return sWrap.arg(s);
    }
    return QVariant();
}

QSize QDbOutlineView::_CItemDelegateOutlineTree::sizeHint(const QStyleOptionViewItem& xOption,
                                                          const QModelIndex& xIndex) const
{
    QSize xSize = QStyledItemDelegate::sizeHint(xOption, xIndex);
    if (xSize.height() % 2)
        xSize.setHeight(xSize.height() + 1);
    return xSize;
}

// ---- construction ----

QDbOutlineView::QDbOutlineView(QWidget* pParent, _CDbItem* pDb, bool bInclTrashed)
    : QTreeWidgetEx(pParent), m_pDb(pDb), m_bInclTrashed(bInclTrashed)
{
    registerOutlineMetaTypes();

    panes_p::setUpPaneTree(this);
    setMinimumWidth(50);
    setHeaderHidden(true);
    showLines(true);

    m_nDblClickAction = g_xOpt.m_bNavOutlineDblClickToExpand ? 0 : 1;

    setItemDelegate(new _CItemDelegateOutlineTree(this));
    auto* pDelegate = new QStyledItemDelegateInfoItem(this);
    setItemDelegateForColumn(0, pDelegate);
    connect(pDelegate, &QAbstractItemDelegate::closeEditor, this, &QTreeWidgetEx::onCloseEditor);

    m_bCurItemAlwaysSelected = true;
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connect(this, &QTreeWidget::itemExpanded, this, &QDbOutlineView::onItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &QDbOutlineView::onItemCollapsed);
    connect(this, &QTreeWidget::itemChanged, this, &QDbOutlineView::onItemChanged);
    connect(this, &QTreeWidget::itemPressed, this, &QDbOutlineView::onItemPressed);
    connect(this, &QTreeWidget::itemClicked, this, &QDbOutlineView::onItemSingleClicked);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &QDbOutlineView::onItemDoubleClicked);
    connect(this, &QTreeWidgetEx::itemTrigger, this, &QDbOutlineView::onItemTrigger);
    connect(this, &QTreeWidgetEx::itemEditBegin, this, &QDbOutlineView::onItemEditBegin);
    connect(this, &QTreeWidgetEx::itemEditEnd, this, &QDbOutlineView::onItemEditEnd);
    // Rows put in, taken out, moved or reordered: the row paths kept are void.
    const auto fnChange = [] { _CTreeWidgetItem::noteRowChange(); };
    QAbstractItemModel* pModel = model();
    connect(pModel, &QAbstractItemModel::rowsAboutToBeInserted, this, fnChange);
    connect(pModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, fnChange);
    connect(pModel, &QAbstractItemModel::rowsAboutToBeMoved, this, fnChange);
    connect(pModel, &QAbstractItemModel::layoutAboutToBeChanged, this, fnChange);
    connect(pModel, &QAbstractItemModel::modelAboutToBeReset, this, fnChange);

    auto makeAction = [this](const char* pszKey, const char* pszText) {
        return panes_p::popupAction(this, pszKey, pszText);
    };
    m_pActDropBefore = makeAction("Menu.Item.DropBefore", "Insert before");
    m_pActDropAfter = makeAction("Menu.Item.DropAfter", "Insert after");
    m_pActDropAsChild = makeAction("Menu.Item.DropAsChild", "Move as child item");
    m_pActDropAsItemLink = makeAction("Menu.Item.DropAsItemLink", "Make item link");
    m_pActDropAsSymLink = makeAction("Menu.Item.DropAsSymLink", "Make symbolic link");
    m_pActDropAsAttachment = makeAction("Menu.Item.DropAsAttachment", "Move attachments");
    m_pActDropCancel = makeAction("Menu.Action.Cancel", "Cancel|Cancel this menu");

    applyIconSize();
    refreshChildItems(nullptr, true, false);
}

QDbOutlineView::~QDbOutlineView()
{
    m_bDestroying = true;
}

void QDbOutlineView::applyIconSize()
{
    int nSide = 0;
    if (g_xOpt.m_bNavOutlineShowCustomIcons)
        nSide = int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    setIconSize(QSize(nSide, nSide));
}

void QDbOutlineView::refreshInterface()
{
    applyIconSize();
    refreshChildItems(nullptr, true, false);
}

bool QDbOutlineView::isReadonly() const
{
    return !m_pDb || m_pDb->isReadonly();
}

// ---- rows and paths ----

QDbOutlineView::_CItemData QDbOutlineView::itemDataOf(const QTreeWidgetItem* pItem)
{
    if (!pItem)
        return _CItemData();
    if (const _CTreeWidgetItem* pRow = _CTreeWidgetItem::of(pItem))
        return _CItemData{pRow->folderName()};
    const QVariant v = pItem->data(0, Qt::UserRole);
    return v.canConvert<_CItemData>() ? v.value<_CItemData>() : _CItemData();
}

QString QDbOutlineView::pathOf(QTreeWidgetItem* pItem) const
{
    if (!pItem)
        return QString();
    const quint64 nChanges = _CTreeWidgetItem::rowChanges();
    if (!m_bDestroying && m_xPathOf.pRow && m_xPathOf.nChanges == nChanges) {
        if (m_xPathOf.pRow == pItem)
            return m_xPathOf.sPath;
        // The parent, a child or a sibling of the row kept (the next row up or down a deep
        // chain): its path from the kept one, without the walk to the top.
        QString sNear;
        if (nearPathOf(pItem, sNear)) {
            m_xPathOf = {nChanges, pItem, sNear};
            return sNear;
        }
    }
    // Folder names hold no "/": the path is the names from the top down, each with "/"
    // after it (a placeholder's empty name adds nothing, so it has its parent's path). The
    // names are read in place and the path is made in one block.
    QVarLengthArray<QString, 32> vOther; // names of rows that are not this pane's own
    QVarLengthArray<const QString*, 32> vNames;
    int nSize = _CDbLayout::sDataRoot.size();
    for (QTreeWidgetItem* p = pItem; p; p = p->parent()) {
        const QString* pName;
        if (const _CTreeWidgetItem* pRow = _CTreeWidgetItem::of(p)) {
            pName = &pRow->folderName();
        } else {
            vOther.append(nameOf(p));
            pName = nullptr; // the array may move: looked up below
        }
        vNames.append(pName);
    }
    // The names of foreign rows, in the order the walk met them.
    int iOther = 0;
    for (const QString*& pName : vNames) {
        if (!pName)
            pName = &vOther[iOther++];
        if (!pName->isEmpty())
            nSize += pName->size() + 1;
    }
    QString sPath;
    sPath.reserve(nSize);
    sPath += _CDbLayout::sDataRoot;
    for (int i = vNames.size() - 1; i >= 0; --i) {
        if (!vNames[i]->isEmpty()) {
            sPath += *vNames[i];
            sPath += QLatin1Char('/');
        }
    }
    // A foreign row's name may change unseen.
    if (!m_bDestroying && vOther.isEmpty() && pItem->treeWidget() == this)
        m_xPathOf = {nChanges, pItem, sPath};
    return sPath;
}

bool QDbOutlineView::nearPathOf(const QTreeWidgetItem* pItem, QString& sPath) const
{
    // The kept row is one of the pane's own and lies in its tree; so must this one.
    const _CTreeWidgetItem* pRow = _CTreeWidgetItem::of(pItem);
    if (!pRow || pItem->treeWidget() != this)
        return false;
    const QTreeWidgetItem* pKept = m_xPathOf.pRow;
    const QString& sKept = m_xPathOf.sPath;
    const QString& sKeptName = _CTreeWidgetItem::of(pKept)->folderName();
    // The kept row's parent's path: its own without its name and "/" (a placeholder's is
    // its parent's).
    const auto fnKeptParentPath = [&] {
        return sKeptName.isEmpty() ? sKept : sKept.left(sKept.size() - sKeptName.size() - 1);
    };
    const QString& sName = pRow->folderName();
    if (pKept->parent() == pItem) {
        sPath = fnKeptParentPath();
        return true;
    }
    const bool bChild = pItem->parent() == pKept;
    if (!bChild && !(pItem->parent() && pItem->parent() == pKept->parent()))
        return false;
    const QString sParent = bChild ? sKept : fnKeptParentPath();
    sPath = sName.isEmpty() ? sParent : childPath(sParent, sName);
    return true;
}

QStringList QDbOutlineView::partsBelowDataRoot(const QString& sPath)
{
    // A path as pathOf makes it (the data root, then names each followed by one "/") needs
    // none of the normalising of changeRoot, which would give the same names: every
    // expansion looks the current row up by its path, so this is asked once per row.
    const QString& sRoot = _CDbLayout::sDataRoot;
    if (sPath.startsWith(sRoot) && !sPath.contains(QLatin1Char('\\'))) {
        const QStringList vParts = sPath.mid(sRoot.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!vParts.contains(QStringLiteral(".")) && !vParts.contains(QStringLiteral("..")))
            return vParts;
    }
    return _CLocalFile::changeRoot(sPath, sRoot, QString()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString QDbOutlineView::curPath() const
{
    return pathOf(currentItem());
}

QTreeWidgetItem* QDbOutlineView::itemOf(const QString& sQsfPath, bool bLoad)
{
    // Found again as it was while no row changed: everything on its way is loaded then, so
    // the walk would load nothing and end at the same row.
    if (!m_bDestroying && m_xItemOf.pRow && m_xItemOf.nChanges == _CTreeWidgetItem::rowChanges() &&
        m_xItemOf.sPath == sQsfPath)
        return const_cast<QTreeWidgetItem*>(m_xItemOf.pRow);
    const QStringList vParts = partsBelowDataRoot(sQsfPath);
    if (vParts.isEmpty())
        return nullptr;
    // The path of the row reached so far as pathOf gives it (its name is the part), made a
    // level at a time for the branches loaded on the way: walked up from each level, a
    // deep path would cost the square of its depth. The loads on the way are one walk's
    // (one wait cursor, one log line), each given the folder the load above it found.
    QString sCurPath = _CDbLayout::sDataRoot;
    _CDbEntry hCur = nullptr;
    std::unique_ptr<_COutlineWalk> pOwnWalk;
    bool bOwn = true;
    QTreeWidgetItem* pCur = nullptr;
    for (const QString& sPart : vParts) {
        QTreeWidgetItem* pHit = nullptr;
        int iHit = -1;
        if (!pCur) {
            for (int i = 0, n = topLevelItemCount(); i < n && !pHit; ++i) {
                if (nameOf(topLevelItem(i)) == sPart)
                    pHit = topLevelItem(i);
            }
        } else {
            _COutlineWalk* pWalk = nullptr;
            if (!childrenLoaded(pCur) && bLoad) {
                pWalk = loadingWalk();
                if (!pWalk) {
                    pOwnWalk = std::make_unique<_COutlineWalk>(this);
                    pWalk = pOwnWalk.get();
                }
                pWalk->load({_COutlineWalk::_CBranchLoad::kReload, pCur, sCurPath, false, nullptr, hCur});
            }
            if (!childrenLoaded(pCur))
                return nullptr;
            for (int i = 0, n = pCur->childCount(); i < n && !pHit; ++i) {
                if (nameOf(pCur->child(i)) == sPart) {
                    pHit = pCur->child(i);
                    iHit = i;
                }
            }
            hCur = pHit && pWalk ? pWalk->folderOfLoadedRow(pCur, iHit, pHit) : _CDbEntry(nullptr);
        }
        // A part that names no row ends the walk: the path has no row.
        if (!pHit)
            return nullptr;
        pCur = pHit;
        bOwn = bOwn && _CTreeWidgetItem::of(pHit);
        sCurPath += sPart;
        sCurPath += QLatin1Char('/');
    }
    if (!m_bDestroying && bOwn && pCur->treeWidget() == this) {
        const quint64 nChanges = _CTreeWidgetItem::rowChanges();
        m_xItemOf = {nChanges, pCur, sQsfPath};
        m_xPathOf = {nChanges, pCur, sCurPath};
    }
    return pCur;
}

QString QDbOutlineView::titleOf(QTreeWidgetItem* pItem) const
{
    if (!pItem)
        return QString();
    const QString s = pItem->text(0);
    return s.isEmpty() ? item_panes::untitled() : s;
}

QString QDbOutlineView::titleOf(const QString& sQsfPath)
{
    return titleOf(itemOf(sQsfPath, true));
}

QString QDbOutlineView::curTitle() const
{
    return titleOf(currentItem());
}

QIcon QDbOutlineView::iconOf(QTreeWidgetItem* pItem) const
{
    return pItem ? pItem->icon(0) : QIcon();
}

QIcon QDbOutlineView::iconOf(const QString& sQsfPath)
{
    return iconOf(itemOf(sQsfPath, true));
}

bool QDbOutlineView::childrenLoaded(QTreeWidgetItem* pItem) const
{
    if (!pItem || pItem->childCount() == 0)
        return true;
    return !nameOf(pItem->child(0)).isEmpty();
}

int QDbOutlineView::countOfChildren(QTreeWidgetItem* pItem, bool bRecursive)
{
    if (!pItem || !childrenLoaded(pItem))
        return 0;
    const int nCount = pItem->childCount();
    int nTotal = nCount;
    if (bRecursive) {
        for (int i = 0; i < nCount; ++i)
            nTotal += countOfChildren(pItem->child(i), true);
    }
    return nTotal;
}

void QDbOutlineView::ensureChildItems(QTreeWidgetItem* pItem, bool bRecursive)
{
    ensureChildItemsAt(pItem, pItem ? pathOf(pItem) : _CDbLayout::sDataRoot, bRecursive);
}

void QDbOutlineView::ensureChildItemsAt(QTreeWidgetItem* pItem, const QString& sParentPath, bool bRecursive,
                                        _CExpandedBranches::_CNode* pNode, _CDbEntry hFolder)
{
    loadBranch({_COutlineWalk::_CBranchLoad::kReload, pItem, sParentPath, bRecursive, pNode, hFolder});
}

void QDbOutlineView::doItemsLayout()
{
    // Laid out now, a deep chain being expanded would be walked up from each of its levels,
    // once per round of events the walk lets run. The layout stays asked for instead.
    if (m_pWalk && m_pWalk->holdsLayout()) {
        scheduleDelayedItemsLayout();
        return;
    }
    // In one pass over the rows: Qt's own layout walks a deep chain up from each of its levels.
    layOutTreeRows(*this);
}

_COutlineWalk* QDbOutlineView::loadingWalk() const
{
    return m_pWalk && !m_pWalk->isAway() ? m_pWalk : nullptr;
}

const _COutlineWalk::_CExpanding* QDbOutlineView::knownRow(const QTreeWidgetItem* pItem) const
{
    return m_pWalk && m_pWalk->expanding().pItem == pItem ? &m_pWalk->expanding() : nullptr;
}

_COutlineWalk* QDbOutlineView::statusHolder() const
{
    for (_COutlineWalk* p = m_pWalk; p; p = p->outer()) {
        if (p->holdsStatus())
            return p;
    }
    return nullptr;
}

void QDbOutlineView::loadBranch(_COutlineWalk::_CBranchLoad&& xBranch)
{
    // Within a walk a load is one of the walk's loads; else a walk of its own.
    if (_COutlineWalk* pWalk = loadingWalk()) {
        pWalk->load(std::move(xBranch));
        return;
    }
    _COutlineWalk xWalk(this);
    xWalk.load(std::move(xBranch));
}

void QDbOutlineView::ensureChildItems(const QString& sQsfPath, bool bRecursive)
{
    ensureChildItems(itemOf(sQsfPath, true), bRecursive);
}

void QDbOutlineView::loadChildItems(QTreeWidgetItem* pParent, const QString& sParentPath, bool bRecursive,
                                    _CProgressIndicator* pProgress)
{
    Q_UNUSED(pProgress);
    loadBranch({_COutlineWalk::_CBranchLoad::kRows, pParent, sParentPath, bRecursive, nullptr, nullptr});
}

QTreeWidgetItem* QDbOutlineView::createItem(QTreeWidgetItem* pParent, int nIndex, const _CItemData& xData)
{
    return createRow(pParent, nIndex, xData, nullptr);
}

QTreeWidgetItem* QDbOutlineView::createRow(QTreeWidgetItem* pParent, int nIndex, const _CItemData& xData,
                                           const QString* pPath, const QTreeWidgetItem* pLookOf,
                                           _CDbEntry hFolder)
{
    exitEditMode();
    // The row's path, when the caller knows it, spares the walk up to the top.
    auto fnRefresh = [&](QTreeWidgetItem* p) {
        if (pLookOf)
            return copyLook(p, pLookOf);
        return pPath ? refreshRow(p, *pPath, hFolder) : refreshItem(p);
    };
    auto* pItem = new _CTreeWidgetItem();
    pItem->m_pTreeWidgetEx = this;
    pItem->setData(0, Qt::UserRole, QVariant::fromValue(xData));
    if (pParent) {
        if (nIndex < 0)
            pParent->addChild(pItem);
        else
            pParent->insertChild(nIndex, pItem);
    } else if (nIndex < 0 || nIndex > topLevelItemCount()) {
        addTopLevelItem(pItem);
    } else {
        insertTopLevelItem(nIndex, pItem);
    }
    setUserCheckable(pItem, 0);
    fnRefresh(pItem);
    if (!xData.m_sName.isEmpty())
        emit infoItemsCountChanged(1);
    return pItem;
}

void QDbOutlineView::selectAll()
{
    const QAbstractItemView::SelectionMode nMode = selectionMode();
    if (nMode == QAbstractItemView::SingleSelection || nMode == QAbstractItemView::NoSelection)
        return;
    QItemSelection xSel;
    // One range per shown branch; the tree has one column, so each range holds whole rows.
    std::function<void(const QModelIndex&)> fnBranch = [&](const QModelIndex& xParent) {
        const int n = model()->rowCount(xParent);
        if (n == 0)
            return;
        xSel.append(QItemSelectionRange(model()->index(0, 0, xParent), model()->index(n - 1, 0, xParent)));
        for (int i = 0; i < n; ++i) {
            const QModelIndex x = model()->index(i, 0, xParent);
            // a row without children adds no range, expanded or not; asking the view
            // costs a persistent index per row
            if (model()->rowCount(x) > 0 && isExpanded(x))
                fnBranch(x);
        }
    };
    fnBranch(QModelIndex());
    selectionModel()->select(xSel, QItemSelectionModel::ClearAndSelect);
}

int QDbOutlineView::selectedInfoItems(QStringList& vPaths) const
{
    // Read straight from the selection's ranges, each a run of sibling rows: the parent's
    // path is built once per range, and neither a list of indexes nor a set of rows is made
    // (on a large selection those cost more than the paths themselves). The rows come in
    // the order selectedItems() gives them. The outline hides no rows.
    struct _CRun
    {
        QTreeWidgetItem* pParent;
        int nTop;
        int nBottom;
    };
    const QItemSelection xSel = selectionModel()->selection();
    std::vector<_CRun> vRuns;
    vRuns.reserve(size_t(xSel.size()));
    int nRows = 0;
    for (const QItemSelectionRange& x : xSel) {
        if (!x.isValid() || x.model() != model())
            continue;
        QTreeWidgetItem* pParent = itemFromIndex(x.parent());
        const int nCount = pParent ? pParent->childCount() : topLevelItemCount();
        const int nTop = qMax(x.top(), 0), nBottom = qMin(x.bottom(), nCount - 1);
        if (nTop > nBottom)
            continue;
        vRuns.push_back({pParent, nTop, nBottom});
        nRows += nBottom - nTop + 1;
    }
    // Ranges of one parent that overlap would list a row twice: the general way then.
    std::vector<_CRun> vSorted(vRuns);
    std::sort(vSorted.begin(), vSorted.end(), [](const _CRun& a, const _CRun& b) {
        return a.pParent != b.pParent ? std::less<QTreeWidgetItem*>()(a.pParent, b.pParent) : a.nTop < b.nTop;
    });
    for (size_t i = 1; i < vSorted.size(); ++i) {
        if (vSorted[i].pParent == vSorted[i - 1].pParent && vSorted[i].nTop <= vSorted[i - 1].nBottom)
            return appendPaths(pathsOf(selectedItems()), vPaths);
    }
    vPaths.reserve(vPaths.size() + nRows);
    int n = 0;
    for (const _CRun& x : vRuns) {
        const QString sParentPath = x.pParent ? pathOf(x.pParent) : _CDbLayout::sDataRoot;
        for (int i = x.nTop; i <= x.nBottom; ++i) {
            const QTreeWidgetItem* p = x.pParent ? x.pParent->child(i) : topLevelItem(i);
            const Qt::ItemFlags nFlags = p->flags();
            if (!(nFlags & Qt::ItemIsSelectable) || !(nFlags & Qt::ItemIsEnabled))
                continue;
            // the row's own name, read in place (a copy would write to the shared string)
            const _CTreeWidgetItem* pRow = _CTreeWidgetItem::of(p);
            const QString sOther = pRow ? QString() : nameOf(p);
            const QString& sName = pRow ? pRow->folderName() : sOther;
            vPaths << (sName.isEmpty() ? sParentPath : childPath(sParentPath, sName));
            ++n;
        }
    }
    return n;
}

void QDbOutlineView::refreshChildItems(QTreeWidgetItem* pItem, bool bRecursive, bool bLoad)
{
    const int nCount = pItem ? pItem->childCount() : topLevelItemCount();
    for (int i = 0; i < nCount; ++i) {
        QTreeWidgetItem* pChild = pItem ? pItem->child(i) : topLevelItem(i);
        refreshItem(pChild);
        if (!bRecursive)
            continue;
        if (bLoad && !childrenLoaded(pChild))
            ensureChildItems(pChild, false);
        if (childrenLoaded(pChild))
            refreshChildItems(pChild, true, bLoad);
    }
}

QList<QTreeWidgetItem*> QDbOutlineView::itemsOf(const QStringList& vPaths)
{
    QList<QTreeWidgetItem*> v;
    for (const QString& s : vPaths) {
        if (QTreeWidgetItem* p = itemOf(s, true))
            v << p;
    }
    return v;
}

QStringList QDbOutlineView::pathsOf(const QList<QTreeWidgetItem*>& vItems) const
{
    // Rows of one parent come one after another (a selection lists them by branch), so the
    // parent's path is built once for the run instead of being walked up from every row.
    QStringList v;
    v.reserve(vItems.size());
    QTreeWidgetItem* pParent = nullptr;
    QString sParentPath;
    bool bParentKnown = false;
    for (QTreeWidgetItem* p : vItems) {
        if (!p)
            continue;
        QTreeWidgetItem* pUp = p->parent();
        if (!bParentKnown || pUp != pParent) {
            pParent = pUp;
            sParentPath = pUp ? pathOf(pUp) : _CDbLayout::sDataRoot;
            bParentKnown = true;
        }
        const QString sName = nameOf(p);
        v << (sName.isEmpty() ? sParentPath : childPath(sParentPath, sName));
    }
    return v;
}

QDbOutlineView::_CSelectionByPath QDbOutlineView::holdSelection() const
{
    _CSelectionByPath x;
    x.sCurrent = curPath();
    x.vSelected = pathsOf(getSelItems());
    return x;
}

void QDbOutlineView::restoreSelection(const _CSelectionByPath& xHeld)
{
    QTreeWidgetItem* pCur = xHeld.sCurrent.isEmpty() ? nullptr : itemOf(xHeld.sCurrent, true);
    setCurItem(pCur, false);
    setSelectedItems(itemsOf(xHeld.vSelected));
}

void QDbOutlineView::takeOut(QTreeWidgetItem* pItem)
{
    if (QTreeWidgetItem* pParent = pItem->parent())
        pParent->removeChild(pItem);
    else
        takeTopLevelItem(indexOfTopLevelItem(pItem));
}

// ---- display ----

bool QDbOutlineView::refreshItem(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pDb)
        return false;
    return refreshItem(pItem, pathOf(pItem));
}

bool QDbOutlineView::refreshItem(QTreeWidgetItem* pItem, const QString& sPath)
{
    return refreshRow(pItem, sPath, nullptr);
}

bool QDbOutlineView::refreshRow(QTreeWidgetItem* pItem, const QString& sPath, _CDbEntry hFolder)
{
    if (!pItem || !m_pDb)
        return false;
    // The folder is looked up once (unless the caller found it) and read through its handle
    // (a folder's path names no file, so its entry is the folder); the item's id is looked
    // up once for the calendar, the style and the icon, and only when one of them has
    // entries to find it in (the icon looks it up itself when it needs it).
    if (!hFolder)
        hFolder = static_cast<const _CDbItem*>(m_pDb)->getFolder(sPath);
    if (!hFolder)
        return false;
    qint64 nItemId = _CDbItem::kIdNotLookedUp;
    const auto fnItemId = [&] {
        if (nItemId == _CDbItem::kIdNotLookedUp)
            nItemId = m_pDb->idOfQsfPathReadonly(sPath);
        return nItemId;
    };

    const QString sHint = m_pDb->getHint(hFolder);
    pItem->setData(0, Qt::DisplayRole, sHint.isEmpty() ? item_panes::untitled() : sHint);

    if (m_pDb->hasAttachment(hFolder, sPath, m_bInclTrashed))
        pItem->setData(0, QStyledItemDelegateInfoItem::RoleAttachments, 1);
    else
        setRole(pItem, QStyledItemDelegateInfoItem::RoleAttachments, QVariant());

    _CCalendarItem xCal;
    if (m_pDb->hasCalendarItems() && m_pDb->selectCalendarByItemId(fnItemId(), xCal) &&
        xCal.m_dStart.isValid())
        pItem->setData(0, QStyledItemDelegateInfoItem::RoleCalendar, QVariant::fromValue(xCal));
    else
        setRole(pItem, QStyledItemDelegateInfoItem::RoleCalendar, QVariant());

    const QFont xTreeFont = font();
    QFont xFont = xTreeFont;
    bool bFont = false;
    QColor clrText, clrBack;
    _CTextStyle xStyle;
    if (_CDbTableOps::hasItemStyles(*m_pDb) && _CDbTableOps::styleOfItemId(*m_pDb, fnItemId(), xStyle)) {
        if (xStyle.m_bFamilySet && !xStyle.m_sFontFamily.isEmpty()) {
            xFont = QFont(xStyle.m_sFontFamily);
            if (xTreeFont.pointSizeF() > 0)
                xFont.setPointSizeF(xTreeFont.pointSizeF());
            else
                xFont.setPixelSize(xTreeFont.pixelSize());
            bFont = true;
        }
        if (xStyle.m_bSizeSet && xStyle.m_dFontSize >= 1.0) {
            xFont.setPointSizeF(xStyle.m_dFontSize);
            bFont = true;
        }
        if (xStyle.m_bStyleSet) {
            xFont.setWeight(xStyle.m_bBold ? QFont::Bold : QFont::Normal);
            xFont.setItalic(xStyle.m_bItalic);
            xFont.setUnderline(xStyle.m_bUnderline);
            xFont.setStrikeOut(xStyle.m_bStrikeout);
            bFont = true;
        }
        if (xStyle.m_bForegroundSet)
            clrText = xStyle.m_clrForeground;
        if (xStyle.m_bBackgroundSet)
            clrBack = xStyle.m_clrBackground;
    } else if (g_xOpt.m_bNavOutlineIconHueAsBackground) {
        const qint64 nID = m_pDb->getAppDataAt(hFolder, 0, -1);
        const QIcon xIcon = nID >= 0 ? m_pDb->loadCustomIcon(nID, QIcon()) : QIcon();
        if (!xIcon.isNull()) {
            clrBack = _CColorUtils::hueForIcon(xIcon);
            clrText = clrBack.lightness() < 101 ? QColor(Qt::white) : QColor(Qt::black);
        }
    }
    setRole(pItem, Qt::FontRole, bFont ? QVariant(xFont) : QVariant());
    setColorRole(pItem, QStyledItemDelegateInfoItem::RoleTextColor, clrText);
    setColorRole(pItem, QStyledItemDelegateInfoItem::RoleBackColor, clrBack);

    const QIcon xIcon = g_xOpt.m_bNavOutlineShowCustomIcons
                            ? m_pDb->getItemIconSmart(hFolder, nItemId, sPath, true, m_bIndicateNewItems,
                                                      m_bInclTrashed, nullptr)
                            : QIcon();
    pItem->setData(0, Qt::DecorationRole, xIcon);
    return true;
}

bool QDbOutlineView::copyLook(QTreeWidgetItem* pItem, const QTreeWidgetItem* pFrom)
{
    // The roles in the order refreshItem sets them, so that the row reports the same changes.
    for (int nRole : {int(Qt::DisplayRole), int(QStyledItemDelegateInfoItem::RoleAttachments),
                      int(QStyledItemDelegateInfoItem::RoleCalendar), int(Qt::FontRole)})
        setRole(pItem, nRole, pFrom->data(0, nRole));
    for (int nRole :
         {int(QStyledItemDelegateInfoItem::RoleTextColor), int(QStyledItemDelegateInfoItem::RoleBackColor)})
        setColorRole(pItem, nRole, pFrom->data(0, nRole).value<QColor>());
    pItem->setData(0, Qt::DecorationRole, pFrom->data(0, Qt::DecorationRole));
    return true;
}

void QDbOutlineView::refreshInfoItems(const QStringList& vQsfPaths)
{
    for (const QString& s : vQsfPaths) {
        if (QTreeWidgetItem* p = itemOf(s, true)) {
            refreshItem(p);
            viewport()->update(visualItemRect(p));
        }
    }
}

int QDbOutlineView::clearIndicatedItems()
{
    if (columnCount() < 3)
        return 0;
    int n = 0;
    for (const QString& s : qAsConst(m_vIndicatedItems)) {
        if (QTreeWidgetItem* p = itemOf(s, true)) {
            p->setData(2, Qt::UserRole, QVariant());
            ++n;
        }
    }
    m_vIndicatedItems.clear();
    return n;
}

QString QDbOutlineView::getInfoItemToolTipInfo(QTreeWidgetItem* pItem) const
{
    const QString sPath = pathOf(pItem);
    if (sPath.isEmpty() || !m_pDb || !m_pDb->exists(sPath))
        return QString();
    return m_pDb->getTooltipForInfoItem(sPath, QString());
}

QString QDbOutlineView::getTooltipForItemLinks(QTreeWidgetItem* pItem) const
{
    const QString sPath = pathOf(pItem);
    if (sPath.isEmpty() || !m_pDb || !m_pDb->exists(sPath))
        return QString();
    return m_pDb->getTooltipForItemLinks(sPath);
}

QString QDbOutlineView::getTooltipForAttachments(QTreeWidgetItem* pItem) const
{
    const QString sPath = pathOf(pItem);
    if (sPath.isEmpty() || !m_pDb || !m_pDb->exists(sPath))
        return QString();
    return m_pDb->getTooltipForAttachments(sPath);
}

void QDbOutlineView::updateStatusMsg()
{
    for (_COutlineWalk* p = m_pWalk; p; p = p->outer())
        p->setStatusDue(false);
    QString sMsg;
    if (QTreeWidgetItem* pCur = currentItem()) {
        const int n = pCur->parent() ? pCur->parent()->childCount() : topLevelItemCount();
        const int m = childrenLoaded(pCur) ? pCur->childCount() : -1;
        sMsg = g_xOpt.msgOf(QStringLiteral("Info.Status.Outline"), QStringLiteral("Outline"));
        if (n > 0) {
            sMsg += m > 0 ? QStringLiteral(": %1 / %2").arg(n).arg(m) : QStringLiteral(": %1").arg(n);
            const QString sPath = pathOf(pCur);
            if (m_pDb && m_pDb->exists(sPath))
                sMsg += QStringLiteral(", ") + timeText(m_pDb->getModifyTime(sPath));
        }
    }
    emit statusMsgChanged(sMsg);
}

const QString& QDbOutlineView::timeText(qint64 nTime)
{
    // A walk that expands a deep branch refreshes the status once per row, for the same
    // current row: the local time of its change is worked out once while the day and the
    // locale stay.
    const QDate dToday = _CClock::currentDate();
    const QLocale xLocale;
    _CTimeText& x = m_xStatusTime;
    if (!x.bValid || x.nTime != nTime || x.dToday != dToday || x.xLocale != xLocale) {
        x.sText = _CDateTimeSmart(QDateTime::fromSecsSinceEpoch(nTime)).smartString(dToday);
        x.nTime = nTime;
        x.dToday = dToday;
        x.xLocale = xLocale;
        x.bValid = true;
    }
    return x.sText;
}

void QDbOutlineView::focusInEvent(QFocusEvent* pEvent)
{
    QTreeWidgetEx::focusInEvent(pEvent);
    updateStatusMsg();
}

void QDbOutlineView::resizeEvent(QResizeEvent* pEvent)
{
    QTreeWidgetEx::resizeEvent(pEvent);
}

// ---- the tree widget's notifications ----

void QDbOutlineView::onItemTrigger(QTreeWidgetItem* pCur, QTreeWidgetItem* pPrev)
{
    updateStatusMsg();
    emit itemTrigger(pathOf(pCur), pathOf(pPrev));
}

void QDbOutlineView::onItemExpanded(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    // A row that a walk expands comes with its path, its node in the expanded branches and
    // its folder.
    const _COutlineWalk::_CExpanding* pKnown = knownRow(pItem);
    const QString sPath = pKnown ? pKnown->sPath : pathOf(pItem);
    _CExpandedBranches::_CNode* pNode = pKnown ? pKnown->pNode : nullptr;
    if (!childrenLoaded(pItem)) {
        if (pKnown && pKnown->bByLoader) {
            // A row a load re-expands: the loader loads its branch next and then finishes
            // the expansion, instead of a load inside this call for every level of a deep
            // re-expanded branch.
            m_pWalk->loadExpansion(pItem, *pKnown);
            return;
        }
        ensureChildItemsAt(pItem, sPath, false, pNode, pKnown ? pKnown->hFolder : nullptr);
    }
    finishExpansion(sPath, pNode);
}

void QDbOutlineView::finishExpansion(const QString& sPath, _CExpandedBranches::_CNode* pNode)
{
    // The node stands for the path as it is; the list takes it with one trailing "/".
    if (!pNode || !endsInOneSlash(sPath))
        pNode = m_xExpandedBranches.nodeOf(_CLocalFile::ensureTrailingSlash(sPath), true);
    m_xExpandedBranches.add(pNode);
    if (_COutlineWalk* pHolder = statusHolder())
        pHolder->setStatusDue(true);
    else
        updateStatusMsg();
    emit itemExpanded(sPath);
}

void QDbOutlineView::onItemCollapsed(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    // A row that a walk collapses comes with its path and node, as in onItemExpanded.
    const _COutlineWalk::_CExpanding* pKnown = knownRow(pItem);
    const QString sPath = pKnown ? pKnown->sPath : pathOf(pItem);
    _CExpandedBranches::_CNode* pNode = pKnown ? pKnown->pNode : nullptr;
    if (!pNode || !endsInOneSlash(sPath))
        pNode = m_xExpandedBranches.nodeOf(_CLocalFile::ensureTrailingSlash(sPath), false);
    m_xExpandedBranches.removeAll(pNode);
    emit itemCollapsed(sPath);
}

void QDbOutlineView::onItemPressed(QTreeWidgetItem* pItem, int nCol)
{
    emit itemPressed(pathOf(pItem), nCol);
}

void QDbOutlineView::onItemChanged(QTreeWidgetItem* pItem, int nCol)
{
    if (!pItem)
        return;
    // Every refresh of a row reports its cells here; without a listener the path (a walk up
    // to the top) is not made.
    static const QMetaMethod xSignal = QMetaMethod::fromSignal(&QDbOutlineView::itemChanged);
    if (!isSignalConnected(xSignal))
        return;
    const int nState = pItem->data(0, Qt::CheckStateRole).toInt();
    emit itemChanged(pathOf(pItem), nCol, Qt::CheckState(nState));
}

void QDbOutlineView::onItemSingleClicked(QTreeWidgetItem* pItem, int nCol)
{
    // Only the indicator columns react; this tree has none.
    if (!pItem || nCol < 1 || nCol > 2 || columnCount() <= nCol)
        return;
    const QVariant v = pItem->data(nCol, Qt::UserRole);
    if (nCol == 1 && !v.isNull() && v.canConvert<_CAttachmentIndicatorData>())
        emit openAttachmentPane();
}

void QDbOutlineView::onItemDoubleClicked(QTreeWidgetItem* pItem, int nCol)
{
    emit itemDoubleClicked(pathOf(pItem), nCol);
}

void QDbOutlineView::onItemEditBegin(QTreeWidgetItem* pItem, int nCol, QString& sItemText, bool& bCancel)
{
    bCancel = true;
    if (!pItem || nCol != 0 || isReadonly())
        return;
    const QString sPath = pathOf(pItem);
    if (static_cast<const _CDbItem*>(m_pDb)->getFolder(sPath)) {
        sItemText = m_pDb->getHint(sPath);
        bCancel = false;
    }
}

void QDbOutlineView::onItemEditEnd(QTreeWidgetItem* pItem, QString& sItemText)
{
    if (!pItem || !m_pDb)
        return;
    const QString sPath = pathOf(pItem);
    setItemTitle(pItem, sItemText);
    sItemText = m_pDb->getHint(sPath, item_panes::untitled());
}

// ---- indicators, expansion, editing ----

void QDbOutlineView::markLinkedItem(QTreeWidgetItem* pItem, bool bMark, const QString& sQsfPath)
{
    Q_UNUSED(bMark);
    Q_UNUSED(sQsfPath);
    // The marks live in an item-link column; this one-column tree has none.
    if (!pItem || columnCount() < 3)
        return;
}

void QDbOutlineView::indicateLinkedItems(QTreeWidgetItem* pItem)
{
    // As markLinkedItem: nothing to mark in a one-column tree.
    if (!pItem || columnCount() < 3)
        return;
}

void QDbOutlineView::indicateLinkedItems(const QString& sQsfPath)
{
    if (QTreeWidgetItem* p = itemOf(sQsfPath, true))
        indicateLinkedItems(p);
}

bool QDbOutlineView::expandBranch(const QString& sQsfPath, bool bExpand, bool bRecursive)
{
    QTreeWidgetItem* p = itemOf(sQsfPath, true);
    if (!p)
        return false;
    expandItem(p, bExpand, bRecursive);
    return true;
}

bool QDbOutlineView::expandAllBelow(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return true;
    _CProgressIndicator xProgress(QStringLiteral("Expand all"), 0);
    _COutlineWalk xWalk(this, &xProgress);
    return xWalk.expandAllBelow(pItem);
}

void QDbOutlineView::keyPressEvent(QKeyEvent* pEvent)
{
    // The tree view's own "*" loads a deep branch level by level with no sign of progress
    // and no way to stop it; this expansion does the same rows in the same order with both.
    // The rest of the key's handling is the item view's, as after the tree view's.
    if (pEvent->key() == Qt::Key_Asterisk && currentItem() && itemsExpandable()) {
        expandAllBelow(currentItem());
        QAbstractItemView::keyPressEvent(pEvent);
        return;
    }
    QTreeWidgetEx::keyPressEvent(pEvent);
}

void QDbOutlineView::scrollTo(const QModelIndex& xIndex, ScrollHint nHint)
{
    // The tree view expands the collapsed rows above the row one by one, and for a row deep
    // in a chain each expansion would make its row's path, find its node and work out the
    // status text from the top again. When the row's parent is collapsed they are expanded
    // as one walk first, each with what the walk knows; the tree view then finds them open.
    QTreeWidgetItem* pItem = xIndex.isValid() && xIndex.model() == model() ? itemFromIndex(xIndex) : nullptr;
    if (!m_bDestroying && pItem && pItem->parent() && !pItem->parent()->isExpanded() && state() == NoState &&
        itemsExpandable()) {
        _COutlineWalk xWalk(this, nullptr, true);
        xWalk.expandAncestors(pItem);
    }
    QTreeWidgetEx::scrollTo(xIndex, nHint);
}

void QDbOutlineView::drawBranches(QPainter* pPainter, const QRect& rc, const QModelIndex& xIndex) const
{
    if (!drawTreeBranches(*this, viewOptions(), pPainter, rc, xIndex))
        QTreeWidgetEx::drawBranches(pPainter, rc, xIndex);
}

void QDbOutlineView::expandCollapse(const QString& sQsfPath, bool bRecursive)
{
    QStringList vPaths;
    if (sQsfPath.isEmpty())
        selectedInfoItems(vPaths);
    else
        vPaths << sQsfPath;
    if (!bRecursive) {
        for (const QString& s : qAsConst(vPaths)) {
            if (QTreeWidgetItem* p = itemOf(s, true))
                expandItem(p, !p->isExpanded(), false);
        }
        return;
    }
    // A whole branch may be deep and large: its rows are walked with progress, and Esc stops
    // the walk (the rows done so far stay as they are).
    _CProgressIndicator xProgress(QStringLiteral("Expand branches"), 0);
    _COutlineWalk xWalk(this, &xProgress);
    const QPointer<QDbOutlineView> pSelf(this);
    for (const QString& s : qAsConst(vPaths)) {
        QTreeWidgetItem* p = itemOf(s, true);
        if (p && !xWalk.walkBranch(p, !p->isExpanded()))
            return;
        if (!pSelf)
            return;
    }
}

bool QDbOutlineView::goEditMode(const QString& sQsfPath)
{
    if (sQsfPath.isEmpty())
        return false;
    QTreeWidgetItem* p = itemOf(sQsfPath, true);
    if (!p)
        return false;
    setCurItem(p, false);
    return QTreeWidgetEx::goEditMode(currentItem(), 0);
}
