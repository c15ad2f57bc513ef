// Painting helpers shared by the item delegates.
#include "widgets/DelegatePaint_p.h"

#include "widgets/FontUtils.h"
#include "widgets/QTreeWidgetEx.h"

namespace delegate_paint {

// Measures texts and icons, reads colours from variants, works out row states and paints row
// backgrounds for item delegates. The functions keep no state and work from their arguments alone.
// paintRowHighlight takes its palette group from selectionGroupOf, and both accept the null that
// treeOf returns for other widgets.
QSize boundingSizeOfText(const QFont& xFont, const QString& sText)
{
    return _CFontUtils(xFont).boundingSizeOfText(sText);
}

QSize firstAvailableSize(const QIcon& xIcon)
{
    const QList<QSize> v = xIcon.availableSizes(QIcon::Normal, QIcon::Off);
    return v.isEmpty() ? QSize(0, 0) : v.first();
}

QColor colorOf(const QVariant& v)
{
    if (!v.isValid())
        return QColor();
    if (v.userType() == QMetaType::QColor)
        return v.value<QColor>();
    // Lets convertible values through as well, such as a string holding a colour name.
    if (v.canConvert<QColor>())
        return v.value<QColor>();
    return QColor();
}

QTreeWidgetEx* treeOf(const QStyleOptionViewItem& xOption)
{
    return qobject_cast<QTreeWidgetEx*>(const_cast<QWidget*>(xOption.widget));
}

QPalette::ColorGroup selectionGroupOf(const QWidget* pTree)
{
    return (pTree && pTree->hasFocus()) ? QPalette::Active : QPalette::Inactive;
}

bool paintRowHighlight(QPainter* pPainter, const QStyleOptionViewItem& xOption, QTreeWidgetEx* pTree,
                       QTreeWidgetItem* pItem)
{
    QBrush xBrush;
    // Tested before the selection, so a hovered row that is also selected gets the dense pattern,
    // in the Active colours whatever the focus.
    if (pTree && pItem && pTree->dragHoverItem() == pItem) {
        xBrush = xOption.palette.brush(QPalette::Active, QPalette::Highlight);
        xBrush.setStyle(Qt::Dense4Pattern);
    } else if (xOption.state & QStyle::State_Selected) {
        xBrush = xOption.palette.brush(selectionGroupOf(pTree), QPalette::Highlight);
    } else {
        return false;
    }
    // Clip and pen belong to the caller's painter; without save and restore they would affect what
    // is drawn next.
    pPainter->save();
    pPainter->setClipRect(xOption.rect);
    pPainter->setPen(Qt::NoPen);
    pPainter->fillRect(xOption.rect, xBrush);
    pPainter->restore();
    return true;
}

QIcon::Mode iconModeOf(const QStyleOptionViewItem& xOption)
{
    // Disabled wins over Selected when a row is both.
    if (!(xOption.state & QStyle::State_Enabled))
        return QIcon::Disabled;
    if (xOption.state & QStyle::State_Selected)
        return QIcon::Selected;
    return QIcon::Normal;
}

} // namespace delegate_paint
