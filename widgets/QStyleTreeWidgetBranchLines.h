// Proxy style of the extended tree widget that draws theme-coloured connector lines and
// the theme's expand/collapse images in the branch area of tree rows.
#pragma once

#include <QProxyStyle>
#include <QSize>

class QIcon;
class QPen;
class QTreeWidgetEx;

class QStyleTreeWidgetBranchLines : public QProxyStyle
{
public:
    // pTree must outlive the style; the style does not own it.
    explicit QStyleTreeWidgetBranchLines(QTreeWidgetEx* pTree);

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget = nullptr) const override;

    // Colour, width and style from "App.UI.TreeLineColor/Width/PenStyle".
    void initBranchLinePen(QPen& xPen) const;
    void drawBranchLines(const QStyleOption* pOption, QPainter* pPainter) const;

    void drawBranchHorizontalLine(const QStyleOption* pOption, QPainter* pPainter) const;
    void drawBranchVerticalLine(const QStyleOption* pOption, QPainter* pPainter) const;
    void drawBranchLineOfFirstItem(const QStyleOption* pOption, QPainter* pPainter) const;
    void drawBranchOfLastItem(const QStyleOption* pOption, QPainter* pPainter) const;
    void drawBranchLineOfOrdinaryItems(const QStyleOption* pOption, QPainter* pPainter) const;
    void drawBranchIndicator(const QStyleOption* pOption, QPainter* pPainter) const;

    // The largest width and height among the available sizes of the expand and collapse
    // images; (0, 0) when they list none. The item delegates size their rows by it.
    static QSize iconSize();
    // The size an indicator image is drawn at: the badge size times the zoom level, raised
    // to the image's largest available size so that a fixed bitmap is never scaled down.
    static QSize indicatorSizeOf(const QIcon& xIcon);
    // Whether the settings give a usable pen (style 1 to 5, width >= 0, a valid colour).
    static bool linesEnabled();

private:
    QTreeWidgetEx* m_pTreeWidget; // not owned
};
