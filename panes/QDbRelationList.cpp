// The relation list: construction, the five group rows, adding rows and reloading each
// group from the current item.
#include "panes/QDbRelationList.h"

#include "core/ColorUtils.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/ItemListHeader.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QStyledItemDelegateRelationItem.h"
#include "widgets/RelationItemData.h"

#include <QHeaderView>

using namespace item_panes;

namespace {
// The widgets' relation delegate reads its stand-in payload through this converter.
_CRelationItemData relationItemDataOf(const QDbRelationList::_CItemData& x)
{
    // Copies kind, name and colour field by field. A field added to the row payload reaches the
    // delegate only if it is also added here.
    _CRelationItemData y;
    y.m_nType = x.iType;
    y.m_sText = x.sName;
    y.m_clr = x.xColor;
    return y;
}

void registerRelationMetaTypes()
{
    // The static initialiser runs once per process, however many lists are created. Qt refuses a
    // second converter for the same pair of types with a warning, so this must not run per
    // instance.
    static const bool s_bDone = [] {
        qRegisterMetaType<QDbRelationList::_CItemData>("QDbRelationList::_CItemData");
        QMetaType::registerConverter<QDbRelationList::_CItemData, _CRelationItemData>(&relationItemDataOf);
        return true;
    }();
    Q_UNUSED(s_bDone);
}

} // namespace

QDbRelationList::QDbRelationList(QWidget* pParent, _CDbItem* pDb) : QTreeWidgetEx(pParent), m_pDbItem(pDb)
{
    // Comes before addGroupItems at the end of the constructor, which stores the first payloads as
    // variants.
    registerRelationMetaTypes();

    setFocusPolicy(Qt::WheelFocus);
    setMinimumWidth(50);
    setAcceptDrops(true);
    setAnimated(false);
    setHeaderHidden(false);
    setAlternatingRowColors(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    // Taken once at construction. A null database counts as read-only, so such a list is not
    // editable.
    m_bEditable = !isReadonly();
    const int nSide = _CDbItem::itemIconSize();
    setIconSize(QSize(nSide, nSide));
    setSortingEnabled(false);
    showLines(true);
    // 0 makes a double-click expand or collapse the row, 1 reports it. This is the list's default;
    // group, label and thread rows override it with setDblClickAction.
    m_nDblClickAction = g_xOpt.m_bRelationListDblClickToExpand ? 0 : 1;
    setAllColumnsShowFocus(true);
    // The list is the parent because setItemDelegate takes no ownership.
    auto* pDelegate = new QStyledItemDelegateRelationItem(this);
    setItemDelegate(pDelegate);
    // the base tree watched the delegate it was built with; in-place renaming needs this one
    connect(pDelegate, &QAbstractItemDelegate::closeEditor, this, &QTreeWidgetEx::onCloseEditor);

    connect(this, &QTreeWidget::itemDoubleClicked, this, &QDbRelationList::onItemDoubleClicked);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &QDbRelationList::onItemSelectionChanged);
    connect(this, &QTreeWidgetEx::itemEditBegin, this, &QDbRelationList::onAboutToRenameAttachment);
    connect(this, &QTreeWidgetEx::itemEditEnd, this, &QDbRelationList::onRenameAttachment);
    // The signal is overloaded, so the cast is needed to pick the version that takes an item.
    connect(this,
            static_cast<void (QTreeWidgetEx::*)(QTreeWidgetItem*)>(&QTreeWidgetEx::itemContextMenuRequest),
            this, &QDbRelationList::onItemContextMenuRequest);
    // Expansion by the user and by setExpanded in addSubItem both raise this signal, which makes
    // it the one hook for rows whose children come later.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* pItem) { onExpanded(pItem); });

    const QStringList vCaptions = _CItemListHeader::captionsOf(
        QStringLiteral("List.Header.Relation"), QStringLiteral("Relation List|Size|Date modified"));
    // The count is fixed at three and surplus captions are dropped. The columns must exist before
    // the saved order and hidden state are applied to the header.
    setColumnCount(3);
    setHeaderLabels(vCaptions.mid(0, 3));
    _CItemListHeader::restoreOrder(*header(), g_xOpt.m_sRelationListColPosition);
    _CItemListHeader::restoreHidden(*header(), g_xOpt.m_sRelationListHiddenCols);
    // setSortingEnabled(false) above also turns off clickable sections. Turning them on again
    // afterwards is what lets sectionClicked fire.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &QDbRelationList::onHeaderSectionClicked);
    connect(header(), &QHeaderView::sectionDoubleClicked, this,
            &QDbRelationList::onHeaderSectionDoubleClicked);

    // Runs last, once the delegate, columns and connections are in place for the first rows.
    addGroupItems();
}

QDbRelationList::~QDbRelationList() = default;

bool QDbRelationList::isReadonly() const
{
    // No database is treated as read-only, so a caller that checks this first needs no null test
    // of its own before writing.
    return !m_pDbItem || m_pDbItem->isReadonly();
}

// ---- groups ----

int QDbRelationList::groupOf(int nKind)
{
    // Gives the kind of the row that a row of this kind sits under; a group gives itself.
    // Second-level kinds lead to their direct parent: a labeled item gives _Label, which is not a
    // top-level row. groupItemOf then finds nothing, so addSubItem cannot be used to add such
    // rows.
    switch (nKind) {
    case _GroupAttachments:
    case _Attachment:
        return _GroupAttachments;
    case _GroupLabels:
    case _Label:
        return _GroupLabels;
    case _LabeledItem:
        return _Label;
    case _GroupItemLinks:
    case _ItemLink:
        return _GroupItemLinks;
    case _GroupSymLinks:
    case _SymLink:
        return _GroupSymLinks;
    case _GroupThreads:
    case _Thread:
        return _GroupThreads;
    case _ThreadedItem:
        return _Thread;
    default:
        return -1;
    }
}

QString QDbRelationList::nameOf(int nKind)
{
    auto msg = [](const char* pszKey, const char* pszDefault) {
        return g_xOpt.msgOf(QLatin1String(pszKey), QLatin1String(pszDefault));
    };
    switch (nKind) {
    case _GroupAttachments:
        return msg("Info.Hint.AttachedFiles", "Attachments");
    case _GroupLabels:
        return msg("Info.Hint.AppliedLabels", "Labels");
    case _LabeledItem:
        return msg("Info.Hint.LabeledItems", "Labeled Items");
    case _GroupItemLinks:
        return msg("Info.Hint.ItemLinks", "Item Links");
    case _GroupSymLinks:
        return msg("Info.Hint.SymbolicLinks", "Symbolic Links");
    case _GroupThreads:
        return msg("Info.Hint.Threads", "Threads");
    case _ThreadedItem:
        return msg("Info.Hint.ThreadedItems", "Threaded Items");
    default:
        // Kinds without a caption of their own, such as a single attachment or label, end up here.
        return QStringLiteral("***");
    }
}

QTreeWidgetItem* QDbRelationList::groupItemOf(int nKind) const
{
    // Finds a group by the item type that createItem gave it, not by position, so the result does
    // not depend on the order in which addGroupItems made the groups.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* p = topLevelItem(i);
        if (p->type() == nKind)
            return p;
    }
    return nullptr;
}

QTreeWidgetItem* QDbRelationList::createItem(QTreeWidgetItem* pParent, const _CItemData& xData)
{
    // Ends in-place editing before the tree changes, so no editor stays open while rows are
    // inserted.
    exitEditMode();
    // The kind becomes the item type, which cannot be changed later, and is stored again inside
    // the payload. A null parent makes a top-level row.
    _CTreeWidgetItem* pItem =
        pParent ? new _CTreeWidgetItem(pParent, xData.iType) : new _CTreeWidgetItem(this, xData.iType);
    pItem->m_pTreeWidgetEx = this;
    pItem->setData(0, Qt::UserRole, QVariant::fromValue(xData));
    setUserCheckable(pItem, 0);
    return pItem;
}

QTreeWidgetItem* QDbRelationList::addGroupItem(int nKind)
{
    QTreeWidgetItem* p = createItem(nullptr, _CItemData{nKind, QString(), QColor()});
    p->setFlags(p->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEditable));
    p->setFirstColumnSpanned(true);
    refreshItem(p);
    setDblClickAction(p, 0); // a group toggles, whatever the setting says
    return p;
}

void QDbRelationList::addGroupItems()
{
    for (int n : {_GroupAttachments, _GroupLabels, _GroupItemLinks, _GroupSymLinks, _GroupThreads})
        addGroupItem(n);
    expandAll();
}

QList<QTreeWidgetItem*> QDbRelationList::addSubItem(const QStringList& vNames, int nKind)
{
    QList<QTreeWidgetItem*> vNew;
    QTreeWidgetItem* pGroup = groupItemOf(groupOf(nKind));
    // The list of new rows is empty when the group does not exist or there is no database.
    if (!pGroup || !m_pDbItem)
        return vNew;
    const _CLabelRoot* pLabels = _CDbTableOps::labels(static_cast<const _CDbItem&>(*m_pDbItem));
    for (const QString& sName : vNames) {
        _CItemData xData{nKind, sName, QColor()};
        if (nKind == _Label && pLabels) {
            // A label's colour is the hue of its icon, or the option's default if the icon is null
            // or yields no valid hue. A name the label table does not know keeps an invalid
            // colour.
            if (const _CLabelItem* pLabel = pLabels->itemOf(sName)) {
                const QIcon xIcon =
                    m_pDbItem->loadCustomIcon(pLabel->m_nIconId, commonIcons().m_icoListLabel);
                if (!xIcon.isNull())
                    xData.xColor = _CColorUtils::hueForIcon(xIcon);
                if (!xData.xColor.isValid())
                    xData.xColor = g_xOpt.m_clrNavLabelDefBackColor;
            }
        }
        // The payload is copied into the item here, so the colour has to be settled before this
        // call.
        QTreeWidgetItem* pItem = createItem(pGroup, xData);
        refreshItem(pItem);
        vNew << pItem;
        if (nKind == _Label || nKind == _Thread) {
            // A row without children shows no expand arrow, so the placeholder is what lets the
            // user open it and trigger onExpanded. It must be added before the automatic expansion
            // below.
            createItem(pItem, _CItemData{_Placeholder, QString(), QColor()});
            setDblClickAction(pItem, 1); // label and thread rows always report double-clicks
            const bool bAutoLoad = nKind == _Label ? g_xOpt.m_bRelationListAutoLoadLabelledItems
                                                   : g_xOpt.m_bRelationListAutoLoadThreadedItems;
            if (bAutoLoad)
                pItem->setExpanded(true);
        }
    }
    // Holds one row per name; the placeholder children are not included.
    return vNew;
}

// ---- reloading ----

void QDbRelationList::reloadGroup(int nGroup, int nKind, const QStringList& vNames)
{
    QTreeWidgetItem* pGroup = groupItemOf(nGroup);
    if (!pGroup)
        return;
    // Stays in scope to the end of the method, so removal, filling and the group refresh all
    // happen within one bulk fill.
    _CBulkFill xFill(this);
    // The detached rows belong to the caller. Deleting a row also deletes its children,
    // placeholders included.
    qDeleteAll(pGroup->takeChildren());
    // addSubItem finds the group from nKind on its own, so nKind must belong to nGroup. A
    // mismatched pair would empty one group and fill another.
    addSubItem(vNames, nKind);
    // Refreshed last, when the group already has its new children.
    refreshItem(pGroup);
}

void QDbRelationList::reloadAttachments(bool bRevealDefNote)
{
    // Checked early to spare the database queries when there is no group to fill.
    if (!groupItemOf(_GroupAttachments))
        return;
    QStringList vNames;
    if (m_pDbItem) {
        std::vector<_CQsfEntryEx> vEntries;
        m_pDbItem->listFiles(m_sQsfPath, vEntries, false);
        for (const _CQsfEntryEx& x : vEntries) {
            // The default note lives among the attachments and is left out unless the caller asks
            // for it.
            if (!bRevealDefNote && isDefNoteTitle(x.sName))
                continue;
            // A listed name is shown only if its entry can also be fetched by full path.
            if (m_pDbItem->getFile(attachmentPathOf(x.sName), false))
                vNames << x.sName;
        }
    }
    reloadGroup(_GroupAttachments, _Attachment, vNames);
}

void QDbRelationList::reloadLabels()
{
    QStringList vNames;
    // The query takes a list of paths, so the current item is passed as a list of one. Without a
    // database the group is simply emptied.
    if (m_pDbItem)
        m_pDbItem->listAppliedLabels(QStringList{m_sQsfPath}, vNames, 1);
    reloadGroup(_GroupLabels, _Label, vNames);
}

void QDbRelationList::reloadItemLinks()
{
    if (!groupItemOf(_GroupItemLinks))
        return;
    QStringList vDirect, vNames;
    // The direct links are remembered whichever way the option is set, so they stay known even
    // when the rows also contain indirect ones. Clearing first means a list without a database
    // does not keep old links.
    m_vDirectLinks.clear();
    if (m_pDbItem) {
        m_pDbItem->selectItemLinks(m_sQsfPath, vDirect, false);
        m_vDirectLinks.assign(vDirect.begin(), vDirect.end());
        if (g_xOpt.m_bRelationListShowIndirectLinks)
            m_pDbItem->selectItemLinks(m_sQsfPath, vNames, true);
        else
            vNames = vDirect;
    }
    reloadGroup(_GroupItemLinks, _ItemLink, vNames);
}

void QDbRelationList::reloadSymbolicLinks()
{
    QStringList vNames;
    if (m_pDbItem)
        m_pDbItem->selectCloneItems(m_sQsfPath, vNames);
    reloadGroup(_GroupSymLinks, _SymLink, vNames);
}

void QDbRelationList::reloadThreads()
{
    QStringList vNames;
    if (m_pDbItem)
        vNames = _CDbTableOps::listThreadsByInfoItem(*m_pDbItem, m_sQsfPath, true, true);
    reloadGroup(_GroupThreads, _Thread, vNames);
}

void QDbRelationList::autoResizeColumns()
{
    // Runs over logical columns, so an order changed by the user makes no difference.
    for (int i = 0; i < header()->count(); ++i)
        resizeColumnToContents(i);
}

QString QDbRelationList::attachmentPathOf(const QString& sName) const
{
    // The item's own path serves as the folder of its attachments, the same path reloadAttachments
    // lists. The separator is given explicitly as "/" and so does not vary with the platform.
    return _CLocalFile::concatenate(m_sQsfPath, sName, QStringLiteral("/"));
}
