// A proxy style that paints the UI background colour (with its opacity setting) over
// menu bars, tool bars, status bars, headers and buttons.
#pragma once

#include <QProxyStyle>

class QStyledWidgetColor : public QProxyStyle
{
    Q_OBJECT

public:
    explicit QStyledWidgetColor(QStyle* pBase = nullptr) : QProxyStyle(pBase) {}

    void drawPrimitive(PrimitiveElement nElement, const QStyleOption* pOpt, QPainter* pPainter,
                       const QWidget* pWidget = nullptr) const override;
    void drawControl(ControlElement nElement, const QStyleOption* pOpt, QPainter* pPainter,
                     const QWidget* pWidget = nullptr) const override;
    void drawComplexControl(ComplexControl nControl, const QStyleOptionComplex* pOpt, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;

    // Fills the rectangle with the colour; nothing for an invalid colour.
    void drawBackground(QPainter* pPainter, const QRect& rc, const QColor& clr) const;
    // The "App.UI" background colour with the "App.UI.Background.Opacity" alpha; invalid
    // when unset.
    static QColor backgroundColor();
};
