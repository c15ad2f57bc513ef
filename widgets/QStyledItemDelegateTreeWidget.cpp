// Minimum row height of plain extended tree widgets.
#include "widgets/QStyledItemDelegateTreeWidget.h"

#include "widgets/QStyleTreeWidgetBranchLines.h"

#include <algorithm>

// Raises a row's height to at least that of the branch image, then adds 2 pixels: 16 against 20
// gives 22.
QSize QStyledItemDelegateTreeWidget::sizeHint(const QStyleOptionViewItem& xOption,
                                              const QModelIndex& xIndex) const
{
    QSize sz = QStyledItemDelegate::sizeHint(xOption, xIndex);
    sz.setHeight(std::max(sz.height(), QStyleTreeWidgetBranchLines::iconSize().height()) + 2);
    return sz;
}
