// Small painting helpers shared by the item delegates of this folder (not for outside use).
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QModelIndex>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVariant>

class QTreeWidgetEx;
class QTreeWidgetItem;

namespace delegate_paint {

// Size of the text's bounding rectangle in the font (_CFontUtils::boundingSizeOfText),
// the way every delegate measures texts.
QSize boundingSizeOfText(const QFont& xFont, const QString& sText);

// The first of the icon's available sizes (normal, off), (0, 0) when it lists none.
QSize firstAvailableSize(const QIcon& xIcon);

// A colour when the value holds a QColor or converts to one; an invalid colour otherwise.
QColor colorOf(const QVariant& v);

// The tree the option paints for, or null when its widget is no extended tree widget.
QTreeWidgetEx* treeOf(const QStyleOptionViewItem& xOption);

// The row background of the tree delegates: the dense highlight for the drag-hover item,
// else the highlight (active group while the tree has focus) for a selected row. Returns
// whether it painted.
bool paintRowHighlight(QPainter* pPainter, const QStyleOptionViewItem& xOption, QTreeWidgetEx* pTree,
                       QTreeWidgetItem* pItem);

// The palette group of a selected row: Active while the tree has focus, else Inactive.
QPalette::ColorGroup selectionGroupOf(const QWidget* pTree);

// The icon's pixmap mode for the row state.
QIcon::Mode iconModeOf(const QStyleOptionViewItem& xOption);

} // namespace delegate_paint
