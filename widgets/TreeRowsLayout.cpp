// The whole-tree row layout of a tree view in one pass over its shown rows. It fills the
// view's own row table (Qt's private part of the view) exactly as Qt's layout does.
#include "widgets/TreeRowsLayout.h"

#include <QHeaderView>
#include <QTreeView>
#include <QtWidgets/private/qtreeview_p.h>

#include <cstring>
#include <vector>

namespace {

// A branch being laid out: its row in the table (-1 for the top), its model index, the next
// child to look at, the number of children and the last child shown so far (-1 for none).
struct _CBranch
{
    int iItem;
    QModelIndex parent;
    int nNext;
    int nCount;
    int iLastShown;
};

// The number of children of the branch; -1 where it fetches its rows on demand.
int childCountOf(const QAbstractItemModel& model, const QModelIndex& parent)
{
    if (!model.hasChildren(parent))
        return 0;
    return model.canFetchMore(parent) ? -1 : model.rowCount(parent);
}

// Drops the indexes a removal left invalid, as Qt's layout does first.
void dropInvalid(QSet<QPersistentModelIndex>& indexes)
{
    for (auto it = indexes.begin(); it != indexes.end();) {
        if (!it->isValid())
            it = indexes.erase(it);
        else
            ++it;
    }
}

// Fills the table; false where a branch fetches its rows on demand (the table is then
// incomplete and Qt's layout is to run instead).
bool fillRows(QTreeView& view, QTreeViewPrivate& d, const QAbstractItemModel& model)
{
    QVector<QTreeViewItem>& vItems = d.viewItems;
    const QModelIndex root = view.rootIndex();
    std::vector<_CBranch> vBranches;
    const int nTop = childCountOf(model, root);
    if (nTop < 0)
        return false;
    vBranches.push_back({-1, root, 0, nTop, -1});
    while (!vBranches.empty()) {
        _CBranch& branch = vBranches.back();
        if (branch.nNext == branch.nCount) {
            if (branch.iItem >= 0) {
                QTreeViewItem& item = vItems[branch.iItem];
                item.total = uint(vItems.size() - 1 - branch.iItem);
                item.hasChildren = item.total > 0;
            }
            vBranches.pop_back();
            continue;
        }
        const QModelIndex current = model.index(branch.nNext++, 0, branch.parent);
        if (d.isRowHidden(current))
            continue;
        const int iItem = vItems.size();
        if (branch.iLastShown >= 0)
            vItems[branch.iLastShown].hasMoreSiblings = true;
        branch.iLastShown = iItem;
        QTreeViewItem item;
        item.index = current;
        item.parentItem = branch.iItem;
        item.level = uint(vBranches.size() - 1);
        item.spanning = view.isFirstColumnSpanned(current.row(), branch.parent);
        const bool bExpanded = d.isIndexExpanded(current);
        item.expanded = bExpanded;
        if (!bExpanded)
            item.hasChildren = d.hasVisibleChildren(current);
        vItems.append(item);
        if (bExpanded) {
            const int nCount = childCountOf(model, current);
            if (nCount < 0)
                return false;
            vBranches.push_back({iItem, current, 0, nCount, -1});
        }
    }
    return true;
}

} // namespace

void layOutTreeRows(QTreeView& view)
{
    // The row table is Qt's private part: filled only by the Qt this was built against.
    static const bool bBuiltQt = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    const QAbstractItemModel* pModel = view.model();
    if (!bBuiltQt || !pModel || view.uniformRowHeights()) {
        view.QTreeView::doItemsLayout();
        return;
    }
    auto& d = *static_cast<QTreeViewPrivate*>(QObjectPrivate::get(&view));
    if (!d.customIndent)
        d.updateIndentationFromStyle();
    if (d.hasRemovedItems) {
        d.hasRemovedItems = false;
        dropInvalid(d.expandedIndexes);
        dropInvalid(d.hiddenIndexes);
    }
    d.viewItems.clear();
    if (!fillRows(view, d, *pModel)) {
        view.QTreeView::doItemsLayout();
        return;
    }
    view.QAbstractItemView::doItemsLayout();
    view.header()->doItemsLayout();
}
