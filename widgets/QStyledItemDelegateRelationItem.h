// Item delegate of the relation list: applied-label rows as coloured label chips, every
// other row as the base delegate paints it.
#pragma once

#include <QStyledItemDelegate>

class QTreeWidgetEx;

class QStyledItemDelegateRelationItem : public QStyledItemDelegate
{
public:
    // pList (the relation list) is also the QObject parent.
    explicit QStyledItemDelegateRelationItem(QTreeWidgetEx* pList);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
               const QModelIndex& xIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const override;
    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& xOption,
                              const QModelIndex& xIndex) const override;
};
