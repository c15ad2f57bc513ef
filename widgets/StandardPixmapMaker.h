// Small generated images: colour blocks for colour menus and the drag images of items.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QSize>
#include <QString>

class _CStandardPixmapMaker
{
public:
    static QPixmap makeColorBlock(const QColor& clrFill, const QSize& xSize,
                                  Qt::BrushStyle nBrush = Qt::SolidPattern, bool bNoBorder = false,
                                  const QColor& clrBorder = Qt::black, Qt::PenStyle nPen = Qt::SolidLine,
                                  bool bRounded = false, double dRadius = 0);
    // An icon size of 0 or less means the list-item icon size.
    static QPixmap makeItemImg(const QString& sTitle, const QIcon& xIcon, const QFont& xFont, QSize xIconSize,
                               double dOpacity);
    // Header row, then at most nMaxRows items and a "... ..." row when some were left out;
    // null without items; one item makes makeItemImg.
    static QPixmap makeItemsImg(const QList<QPair<QString, QIcon>>& vItems, const QFont& xFont,
                                const QString& sHeader, QSize xIconSize, int nMaxRows, double dOpacity);
    // The default item icon side: the list-item icon size times the icon zoom.
    static int defaultIconSide();
};
