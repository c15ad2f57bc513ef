// The branches of a tree view's row, drawn as QTreeView::drawBranches draws them, only where
// they can show.
#pragma once

class QModelIndex;
class QPainter;
class QRect;
class QStyleOptionViewItem;
class QTreeView;

// For a view's drawBranches override, with its arguments and its viewOptions(): draws the branches of the row
// being drawn with the same style calls, in the same order and with the same options as
// QTreeView::drawBranches, but leaves out the levels whose branch lies outside the painter's
// window. Qt's own draws one branch for each level of the row, and for a row deep in a chain
// nearly all of them lie far outside what is painted. False, with nothing drawn, when it
// cannot tell the row (or runs on a Qt other than the one it was built against): Qt's own is
// to draw then.
bool drawTreeBranches(const QTreeView& view, const QStyleOptionViewItem& xViewOptions, QPainter* pPainter,
                      const QRect& rect, const QModelIndex& index);
