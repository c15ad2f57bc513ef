// The whole-tree row layout of a tree view in one pass over its shown rows.
#pragma once

class QTreeView;

// Lays the rows of the view out as QTreeView::doItemsLayout does, with the same rows, levels,
// counts and flags. Qt's own layout adds each expanded row's count of children to every row
// above it, up to the top, so a chain of n expanded levels costs about n * n / 2 steps; here a
// row's count of the rows below it is taken once, when its branch ends. A view whose rows are
// fetched on demand or have one height for all, or a Qt other than the one this was built
// against, is laid out by Qt's own code.
void layOutTreeRows(QTreeView& view);
