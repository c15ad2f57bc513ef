// Tool-button labels elided at the right to fit their button.
#include "widgets/QStyleToolBtnWithTextElided.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionToolButton>

// Shortens a tool button's text just before the base style draws the label, and passes other
// elements through unchanged. The button keeps its full text, as the cut is made in a copy of the
// option at each paint, so a wider button shows more.
void QStyleToolBtnWithTextElided::drawControl(ControlElement nElement, const QStyleOption* pOpt,
                                              QPainter* pPainter, const QWidget* pWidget) const
{
    if (nElement != CE_ToolButtonLabel) {
        QProxyStyle::drawControl(nElement, pOpt, pPainter, pWidget);
        return;
    }
    const auto* pBtnOpt = qstyleoption_cast<const QStyleOptionToolButton*>(pOpt);
    if (!pBtnOpt || pBtnOpt->version <= 0)
        return;
    pPainter->save();
    QStyleOptionToolButton xCopy(*pBtnOpt);
    xCopy.text = pBtnOpt->fontMetrics.elidedText(pBtnOpt->text, Qt::ElideRight, pBtnOpt->rect.width());
    QProxyStyle::drawControl(nElement, &xCopy, pPainter, pWidget);
    pPainter->restore();
}
