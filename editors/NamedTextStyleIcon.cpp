// Icons of named text styles.
#include "editors/NamedTextStyleIcon.h"

#include "settings/AppSettings.h"
#include "settings/NamedTextStyle.h"
#include "widgets/FontUtils.h"

#include <QPainter>
#include <QPixmap>

// Draws a named text style as a small swatch. makeIcon takes the colours from the style itself and
// gets font and text from makeIconFont and makeIconText, which use the same limit: a size below 1
// counts as no size.
QFont makeIconFont(const _CNamedTextStyle& xStyle)
{
    const QFont xBase = static_cast<const _CTextCharFormat&>(g_xOpt.m_xHtmlEditDefTxtFmt).font(QFont());
    QFont xFont = xStyle.font(xBase);
    // The style must bring its own size; a default format that happens to be HTML size 4 does not
    // shrink the text.
    const bool bHtmlSize4 =
        xStyle.m_dFontSize >= 1.0 && _CFontUtils::htmlFontSizeOf(xFont.pointSizeF(), 0) == 4;
    xFont.setPointSizeF(bHtmlSize4 ? 4.2 : 7);
    // Clears any weight, slant and lines that xFont holds, since this style does not set them.
    if (!xStyle.m_bStyleSet) {
        xFont.setWeight(QFont::Normal);
        xFont.setItalic(false);
        xFont.setUnderline(false);
        xFont.setStrikeOut(false);
    }
    return xFont;
}

QString makeIconText(const _CNamedTextStyle& xStyle)
{
    // Six significant digits without trailing zeros: 12.0 gives "12", 10.5 gives "10.5".
    return xStyle.m_dFontSize >= 1.0 ? QString::number(xStyle.m_dFontSize, 'g', 6) : QStringLiteral("A");
}

QIcon makeIcon(const _CNamedTextStyle& xStyle, const QSize& xSize)
{
    QSize xSide = xSize;
    if (xSide.width() <= 0 || xSide.height() <= 0) {
        // The zoom level is a percentage: size 16 at 150 gives 24.
        const int n = int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
        xSide = QSize(n, n);
    }
    QPixmap xPixmap(xSide);
    xPixmap.fill(Qt::transparent);

    // An unset colour becomes black for the pen and white for the brush; a fully transparent one
    // becomes the reverse.
    QColor clrPen = xStyle.m_clrForeground;
    if (!clrPen.isValid())
        clrPen = Qt::black;
    else if (clrPen.alpha() == 0)
        clrPen = Qt::white;
    QColor clrBrush = xStyle.m_clrBackground;
    if (!clrBrush.isValid())
        clrBrush = Qt::white;
    else if (clrBrush.alpha() == 0)
        clrBrush = Qt::black;

    QPainter xPainter(&xPixmap);
    xPainter.setRenderHint(QPainter::Antialiasing);
    xPainter.setPen(clrPen);
    xPainter.setBrush(QBrush(clrBrush, Qt::SolidPattern));
    // The outline is drawn on the far edges too, hence the 1 less in width; the 3 less in height
    // leaves two rows free at the bottom.
    const QRect rc(0, 0, xSide.width() - 1, xSide.height() - 3);
    xPainter.drawRoundedRect(rc, 2, 2);
    xPainter.setFont(makeIconFont(xStyle));
    xPainter.drawText(rc, Qt::AlignCenter, makeIconText(xStyle));
    xPainter.end();
    return QIcon(xPixmap);
}
