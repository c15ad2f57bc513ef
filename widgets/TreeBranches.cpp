// The branches of a tree row as the tree view draws them, the levels outside the painter's
// window left out. It reads the view's own row table (Qt's private part of the view) as
// Qt's drawing does.
#include "widgets/TreeBranches.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTransform>
#include <QTreeView>
#include <QtWidgets/private/qtreeview_p.h>

#include <cstring>

namespace {

// Whether a branch drawn in a rectangle can leave a mark in the painter's window: a style may
// draw a little beyond the branch's rectangle, never as far again as the rectangle is large.
// Asked once per level of a row, so the window is taken back to the painter's own
// coordinates once, where the painter only moves what it draws.
class _CShown
{
public:
    explicit _CShown(const QPainter& xPainter) : m_xPainter(xPainter), m_rcWindow(xPainter.window())
    {
        const QTransform& t = xPainter.worldTransform();
        m_bMoved = xPainter.worldMatrixEnabled() && t.type() > QTransform::TxNone;
        m_bPlain = !m_bMoved || t.type() == QTransform::TxTranslate;
        if (m_bMoved && m_bPlain)
            m_rcWindow.translate(-qRound(t.dx()), -qRound(t.dy()));
    }
    bool operator()(const QRect& rc) const
    {
        if (m_bPlain) {
            // QRect::intersects on the widened rectangle, in a few comparisons.
            const int w = rc.width(), h = rc.height();
            return w > 0 && h > 0 && !m_rcWindow.isEmpty() && rc.left() - w <= m_rcWindow.right() &&
                   rc.right() + w >= m_rcWindow.left() && rc.top() - h <= m_rcWindow.bottom() &&
                   rc.bottom() + h >= m_rcWindow.top();
        }
        const QRect rcAround = rc.adjusted(-rc.width(), -rc.height(), rc.width(), rc.height());
        return m_xPainter.worldTransform().mapRect(rcAround).intersects(m_xPainter.window());
    }

private:
    const QPainter& m_xPainter;
    QRect m_rcWindow; // in the painter's own coordinates where m_bPlain
    bool m_bMoved;
    bool m_bPlain;
};

} // namespace

bool drawTreeBranches(const QTreeView& view, const QStyleOptionViewItem& xViewOptions, QPainter* pPainter,
                      const QRect& rect, const QModelIndex& index)
{
    // The row table is Qt's private part: read only by the Qt this was built against.
    static const bool bBuiltQt = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    if (!bBuiltQt || !pPainter || !pPainter->isActive() || !index.isValid())
        return false;
    const auto& d = *static_cast<const QTreeViewPrivate*>(QObjectPrivate::get(const_cast<QTreeView*>(&view)));
    const int item = d.current;
    if (item < 0 || item >= d.viewItems.size() || !d.selectionModel)
        return false;
    const QTreeViewItem& viewItem = d.viewItems.at(item);
    // The row being drawn is the one the view's drawing is at.
    if (viewItem.index.row() != index.row() || viewItem.index.internalId() != index.internalId())
        return false;

    const bool reverse = view.isRightToLeft();
    const int indent = d.indent;
    const int outer = d.rootDecoration ? 0 : 1;
    int level = int(viewItem.level);
    QRect primitive(reverse ? rect.left() : rect.right() + 1, rect.top(), indent, rect.height());

    QStyleOptionViewItem opt = xViewOptions;
    QStyle::State extraFlags = QStyle::State_None;
    if (view.isEnabled())
        extraFlags |= QStyle::State_Enabled;
    if (view.window()->isActiveWindow())
        extraFlags |= QStyle::State_Active;
    const QPoint oldBO = pPainter->brushOrigin();
    if (view.verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        pPainter->setBrushOrigin(QPoint(0, view.verticalScrollBar()->value()));
    if (d.alternatingColors)
        opt.features.setFlag(QStyleOptionViewItem::Alternate, d.current & 1);

    // A hovered row passes the hover on to its branches when its decoration shows selected.
    const bool hoverRow = view.selectionBehavior() == QAbstractItemView::SelectRows &&
                          opt.showDecorationSelected && index.parent() == d.hover.parent() &&
                          index.row() == d.hover.row();
    if (d.selectionModel->isSelected(index))
        extraFlags |= QStyle::State_Selected;
    const bool bMouseOver = hoverRow || item == d.hoverBranch;
    QStyle* pStyle = view.style();
    const _CShown fnShows(*pPainter);

    if (level >= outer) {
        // the innermost branch first
        primitive.moveLeft(reverse ? primitive.left() : primitive.left() - indent);
        if (fnShows(primitive)) {
            opt.rect = primitive;
            opt.state = QStyle::State_Item | extraFlags |
                        (viewItem.hasMoreSiblings ? QStyle::State_Sibling : QStyle::State_None) |
                        (viewItem.hasChildren ? QStyle::State_Children : QStyle::State_None) |
                        (viewItem.expanded ? QStyle::State_Open : QStyle::State_None);
            opt.state.setFlag(QStyle::State_MouseOver, bMouseOver);
            pStyle->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, pPainter, &view);
        }
    }
    // then out level by level, the row above at each one found in the table
    int iCurrent = viewItem.parentItem;
    for (--level; level >= outer && iCurrent >= 0; --level) {
        primitive.moveLeft(reverse ? primitive.left() + indent : primitive.left() - indent);
        const QTreeViewItem& currentItem = d.viewItems.at(iCurrent);
        if (fnShows(primitive)) {
            opt.rect = primitive;
            opt.state = extraFlags;
            bool moreSiblings = false;
            if (d.hiddenIndexes.isEmpty()) {
                const QModelIndex ancestor = currentItem.parentItem >= 0
                                                 ? d.viewItems.at(currentItem.parentItem).index
                                                 : view.rootIndex();
                moreSiblings = d.model->rowCount(ancestor) - 1 > currentItem.index.row();
            } else {
                int successor = item + int(viewItem.total) + 1;
                while (successor < d.viewItems.size() && d.viewItems.at(successor).level >= uint(level)) {
                    const QTreeViewItem& successorItem = d.viewItems.at(successor);
                    if (successorItem.level == uint(level)) {
                        moreSiblings = true;
                        break;
                    }
                    successor += int(successorItem.total) + 1;
                }
            }
            if (moreSiblings)
                opt.state |= QStyle::State_Sibling;
            opt.state.setFlag(QStyle::State_MouseOver, bMouseOver);
            pStyle->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, pPainter, &view);
        }
        iCurrent = currentItem.parentItem;
    }
    pPainter->setBrushOrigin(oldBO);
    return true;
}
