// Colour blocks and drag images of items.
#include "widgets/StandardPixmapMaker.h"

#include "settings/AppSettings.h"
#include "widgets/FontUtils.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// The box of both drag images: black outline, white to pale blue from top to bottom, drawn
// at the given opacity; the painter is left opaque with the text font set for the rows.
void drawItemBox(QPainter& xPainter, int W, int H, double dRadius, double dOpacity, const QFont& xFont)
{
    xPainter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    QLinearGradient xGrad(0, 0, 0, H);
    xGrad.setColorAt(0, Qt::white);
    xGrad.setColorAt(1, QColor(228, 229, 240));
    xPainter.setBrush(xGrad);
    // Opacity covers only the outline and the gradient; it goes back to 1.0 before returning, so
    // the icons and text drawn by the callers stay solid.
    xPainter.setOpacity(dOpacity);
    // The box ends one pixel short of W and H because the 1-pixel outline is drawn on the right
    // and bottom edge and would otherwise be clipped.
    xPainter.drawRoundedRect(QRectF(0, 0, W - 1, H - 1), dRadius, dRadius);
    xPainter.setOpacity(1.0);
    xPainter.setFont(xFont);
}

} // namespace

int _CStandardPixmapMaker::defaultIconSide()
{
    // The zoom is a percentage and the cast drops the fraction: size 15 at 125 gives 18.75, so 18.
    return int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
}

// An empty or negative icon size means the list items' icon size.
static QSize iconSizeOrDefault(QSize xIconSize)
{
    // One bad dimension is enough to replace both, so a size of 32 by 0 also becomes the default
    // square.
    if (xIconSize.width() <= 0 || xIconSize.height() <= 0)
        return QSize(_CStandardPixmapMaker::defaultIconSide(), _CStandardPixmapMaker::defaultIconSide());
    return xIconSize;
}

QPixmap _CStandardPixmapMaker::makeColorBlock(const QColor& clrFill, const QSize& xSize,
                                              Qt::BrushStyle nBrush, bool bNoBorder, const QColor& clrBorder,
                                              Qt::PenStyle nPen, bool bRounded, double dRadius)
{
    QPixmap xPix(xSize);
    // A new pixmap has undefined content, so it must be cleared before painting; this also leaves
    // the margin around the block transparent.
    xPix.fill(Qt::transparent);
    QPainter xPainter(&xPix);
    if (bNoBorder)
        xPainter.setPen(Qt::NoPen);
    else
        xPainter.setPen(QPen(QBrush(clrBorder), 1, nPen, Qt::SquareCap, Qt::BevelJoin));
    xPainter.setBrush(QBrush(clrFill, nBrush));
    const int W = xSize.width(), H = xSize.height();
    // Both branches use the same rectangle, since a QRect built from two corners includes both:
    // for a 16 by 16 block it starts at (1, 1) and is 14 by 14.
    if (bRounded)
        xPainter.drawRoundedRect(QRectF(1, 1, W - 2, H - 2), dRadius, dRadius);
    else
        xPainter.drawRect(QRect(QPoint(1, 1), QPoint(W - 2, H - 2)));
    return xPix;
}

QPixmap _CStandardPixmapMaker::makeItemImg(const QString& sTitle, const QIcon& xIcon, const QFont& xFont,
                                           QSize xIconSize, double dOpacity)
{
    xIconSize = iconSizeOrDefault(xIconSize);
    const QSize szText = _CFontUtils(xFont).boundingSizeOfText(sTitle);
    // The icon's width is reserved even without an icon. With a 16-pixel icon and text 60 wide, W
    // is 97 and the text is centred between 26 and 97, about 6 pixels clear on each side.
    const int W = szText.width() + xIconSize.width() + 21;
    const int H = qMax(xIconSize.height(), szText.height()) + 8;
    QPixmap xPix(W, H);
    xPix.fill(Qt::transparent);
    QPainter xPainter(&xPix);
    drawItemBox(xPainter, W, H, 3, dOpacity, xFont);
    if (!xIcon.isNull())
        xPainter.drawPixmap(10, (H - xIconSize.height()) / 2,
                            xIcon.pixmap(xIconSize, QIcon::Normal, QIcon::Off));
    xPainter.drawText(QRect(QPoint(xIconSize.width() + 10, 0), QPoint(W, H)), Qt::AlignCenter, sTitle);
    return xPix;
}

QPixmap _CStandardPixmapMaker::makeItemsImg(const QList<QPair<QString, QIcon>>& vItems, const QFont& xFont,
                                            const QString& sHeader, QSize xIconSize, int nMaxRows,
                                            double dOpacity)
{
    if (vItems.isEmpty())
        return QPixmap();
    // A single item gets neither the header nor the row limit.
    if (vItems.size() == 1)
        return makeItemImg(vItems.first().first, vItems.first().second, xFont, xIconSize, dOpacity);

    QList<QPair<QString, QIcon>> vRows;
    vRows << qMakePair(sHeader, QIcon());
    for (int i = 0; i < vItems.size(); ++i) {
        vRows << vItems.at(i);
        // The limit counts the header and is tested after adding an item, so at least one item is
        // shown. With a limit of 4 and ten items, the rows are the header, three items and the
        // dots, five in all; a negative limit shows everything.
        if (nMaxRows >= 0 && vRows.size() >= nMaxRows) {
            if (i != vItems.size() - 1)
                vRows << qMakePair(QStringLiteral("... ..."), QIcon());
            break;
        }
    }

    xIconSize = iconSizeOrDefault(xIconSize);
    const _CFontUtils xMeasure(xFont);
    QList<QSize> vSizes;
    // The 16 is the 8 pixels above the first row, where y starts, plus 8 below the last.
    int W = 0, H = 16;
    for (const auto& xRow : qAsConst(vRows)) {
        const QSize szText = xMeasure.boundingSizeOfText(xRow.first);
        const QSize sz(szText.width() + xIconSize.width() + 21,
                       qMax(szText.height(), xIconSize.height()) + 4);
        vSizes << sz;
        W = qMax(W, sz.width());
        H += sz.height();
    }

    QPixmap xPix(W, H);
    xPix.fill(Qt::transparent);
    QPainter xPainter(&xPix);
    drawItemBox(xPainter, W, H, 2, dOpacity, xFont);
    int y = 8;
    for (int i = 0; i < vRows.size(); ++i) {
        const QSize& sz = vSizes.at(i);
        const QIcon& xIcon = vRows.at(i).second;
        if (!xIcon.isNull())
            xPainter.drawPixmap(3, y + (sz.height() - xIconSize.height()) / 2,
                                xIcon.pixmap(xIconSize, QIcon::Normal, QIcon::Off));
        // Centring within the row's own width, not W, lines the texts up on the left: that width
        // grows with the text, so with 16-pixel icons every text starts near x = 32.
        xPainter.drawText(QRect(QPoint(xIconSize.width() + 10, y), QPoint(sz.width(), y + sz.height())),
                          Qt::AlignCenter, vRows.at(i).first);
        y += sz.height();
    }
    return xPix;
}
