// Item delegate of plain extended tree widgets: rows at least as high as the branch image.
#pragma once

#include <QStyledItemDelegate>

class QStyledItemDelegateTreeWidget : public QStyledItemDelegate
{
public:
    QStyledItemDelegateTreeWidget() = default;

    QSize sizeHint(const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const override;
};
