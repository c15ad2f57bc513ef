// Item delegate of the outline tree: icon, title in the item's font and colours, a back-
// colour box, the attachment indicator and the calendar date with its reminder badge.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class QTreeWidgetEx;
class _CCalendarItem;

class QStyledItemDelegateInfoItem : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Data roles the outline pane writes on column 0 of its rows.
    enum TRole {
        RoleCalendar = Qt::UserRole + 1,    // _CCalendarItem
        RoleBackColor = Qt::UserRole + 2,   // QColor
        RoleTextColor = Qt::UserRole + 3,   // QColor
        RoleTitleElided = Qt::UserRole + 4, // bool, written by paint
        RoleAttachments = Qt::UserRole + 5, // int, above 0 with attachments
    };

    // pTree is also the QObject parent.
    explicit QStyledItemDelegateInfoItem(QTreeWidgetEx* pTree);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
               const QModelIndex& xIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const override;
    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& xOption,
                              const QModelIndex& xIndex) const override;

    // Empty when the start date is invalid; otherwise by repeat kind (see the .cpp).
    QString textOfCalendar(const _CCalendarItem& xCal) const;
    // The index's font, else the owning tree's font.
    QFont selectFontForTitleText(const QModelIndex& xIndex) const;
    // baseFont at 80 % of the title's point size when baseFont is not smaller than it.
    QFont selectCalendarFontSize(const QFont& xTitleFont, const QFont& xBaseFont) const;

private:
    QTreeWidgetEx* m_pTreeWidget; // the owning tree (also the parent)
};
