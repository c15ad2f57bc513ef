// Item delegate of a cell whose value (Qt::UserRole) is a QList<_CLabelDispAttr>: a row
// of coloured label chips.
#pragma once

#include <QStyledItemDelegate>

class QTreeWidgetEx;

class QStyledItemDelegateAppliedLabel : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QStyledItemDelegateAppliedLabel(QTreeWidgetEx* pParent);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
               const QModelIndex& xIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const override;
};
