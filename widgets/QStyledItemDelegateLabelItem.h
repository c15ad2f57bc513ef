// Item delegate of the label tree: row background, check box, label icon and name.
#pragma once

#include <QStyledItemDelegate>

class QTreeWidgetEx;

class QStyledItemDelegateLabelItem : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // pTree is also the QObject parent.
    explicit QStyledItemDelegateLabelItem(QTreeWidgetEx* pTree);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
               const QModelIndex& xIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const override;
    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& xOption,
                              const QModelIndex& xIndex) const override;

    // The chip colour of a label colour: "Nav.Label.DefBackColor" for an invalid one,
    // Qt::darkGray for anything darker, then the background opacity; transparent when
    // "Nav.Label.ShowBackColor" is off.
    static QColor chipColorOf(const QColor& clrLabel);
    // Row background of the label and relation rows: drag hover, selection, or the
    // Qt::BackgroundRole colour as a rounded box.
    static void paintRowBackground(QPainter* pPainter, const QStyleOptionViewItem& xOption,
                                   QTreeWidgetEx* pTree, const QModelIndex& xIndex);

private:
    QTreeWidgetEx* m_pTreeWidget; // the owning tree (also the parent)
};
