// HTML font sizes, standard sizes and text measuring.
#include "widgets/FontUtils.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

namespace {
// Converts between HTML font sizes and points, measures texts and fits a text to a box. Each bound
// lies just above the point size at the same index, so the points of sizes 1 to 7 convert back to
// the same size. createFontBySize measures with boundingSizeOfText at one pixel size after another
// until a limit is reached.
const double s_vHtmlPoints[7] = {7, 10, 12, 13.5, 18, 24, 36};
const double s_vHtmlBounds[6] = {7.000001, 10.000001, 12.000001, 13.500001, 18.000001, 24.000001};
} // namespace

QStringList _CFontUtils::standardFontSizes()
{
    QStringList v;
    const QList<int> vSizes = QFontDatabase::standardSizes();
    for (int n : vSizes)
        v << QString::number(n);
    return v;
}

double _CFontUtils::cssPointSizeOf(int nHtmlSize, double dDef)
{
    return (nHtmlSize >= 1 && nHtmlSize <= 7) ? s_vHtmlPoints[nHtmlSize - 1] : dDef;
}

int _CFontUtils::htmlFontSizeOf(double dPoints, int nDef)
{
    if (dPoints < 1)
        return nDef;
    for (int i = 0; i < 6; ++i) {
        // Sizes between two entries go up to the next: 11 points stops at the 12 point bound, i =
        // 2, and gives HTML size 3.
        if (dPoints <= s_vHtmlBounds[i])
            return i + 1;
    }
    return 7;
}

QSize _CFontUtils::boundingSizeOfText(const QString& sText) const
{
    // Gives the painter a device to measure on; nothing is drawn, so one pixel is enough.
    QPixmap xPix(1, 1);
    xPix.fill(Qt::transparent);
    QPainter xPainter(&xPix);
    xPainter.setFont(*this);
    return xPainter.boundingRect(QRect(), Qt::AlignCenter, sText).size();
}

QFont _CFontUtils::createFontBySize(const QString& sText, int nMaxWidth, int nMaxHeight, QSize* pFitted) const
{
    QFont xFit(*this);
    QSize szFit(-1, -1);
    _CFontUtils xTry(*this);
    for (int nPx = 1;; ++nPx) {
        xTry.setPixelSize(nPx);
        const QSize sz = xTry.boundingSizeOfText(sText);
        // Reaching a limit already fails: with nMaxHeight 20, a text 20 high is refused and the
        // previous size is kept.
        if (sz.width() >= nMaxWidth || sz.height() >= nMaxHeight)
            break;
        xFit = xTry;
        szFit = sz;
        if (nPx > 4096)
            break; // an empty text never reaches the limits
    }
    if (pFitted)
        *pFitted = szFit;
    return xFit;
}
